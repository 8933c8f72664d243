// Entry point of the SQ-5 pattern editor.
#include "platform/memory_reuse.h"
#include "shell/app_object.h"

int main(int argc, char* argv[]) {
  // Freed pattern memory stays with the program for the next pattern read.
  sq5::KeepFreedMemoryForReuse();
  CVRD42KApp app(argc, argv);
  return app.Run();
}
