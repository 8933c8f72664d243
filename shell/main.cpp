// Entry point of the SQ-5 pattern editor.
#include "shell/app_object.h"

int main(int argc, char* argv[]) {
  CVRD42KApp app(argc, argv);
  return app.Run();
}
