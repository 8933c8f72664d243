// sq5-replay SCRIPT: runs the editor's real main frame (offscreen unless a
// platform is given in QT_QPA_PLATFORM) and plays a text script, one action
// a line, as a user would: commands are pressed through their menu or
// toolbar action, clicks and keys are sent to the view as mouse and key
// events, message boxes and dialogs are answered from the script. The
// syntax is in tools/README.md.
//
// Exit status: 0 every line ran and every expectation held; 1 a line
// failed (the line and why on stderr); 2 the script is bad (it is read
// whole before anything runs) or the editor could not start.
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/child_process.h"
#include "replay.h"
#include "replay_run.h"
#include "replay_script.h"

namespace fs = std::filesystem;
using namespace replay;

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sq5-replay SCRIPT\n");
    return 2;
  }
  const std::string script = argv[1];
  std::vector<Line> lines;
  try {
    lines = ReadScript(script);
  } catch (const BadScript& bad) {
    std::fprintf(stderr, "%s:%d: %s\n", script.c_str(), bad.line, bad.why.c_str());
    return 2;
  }
  const std::string folder = sq5::MakePrivateFolder("/tmp", "sq5-replay-");
  if (folder.empty()) {
    std::fprintf(stderr, "sq5-replay: no temporary folder\n");
    return 2;
  }
  const fs::path work(folder);
  // The run's folder is the home of this run: what the editor keeps in the
  // user's folders (the first start's data folder) stays in the run.
  const fs::path home = work / "home";
  fs::create_directories(home);
  ::setenv("HOME", home.c_str(), 1);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  int status = 0;
  {
    EditorRun run(ProgramFolder(argv[0]), work);
    std::string error;
    if (!run.Start(&error)) {
      std::fprintf(stderr, "sq5-replay: %s\n", error.c_str());
      run.End();
      fs::remove_all(work);
      return 2;
    }
    RunAbort abort{script, work, {}, {}};
    LineClock clock(&abort);
    {
      Replay replay(&run, &abort, fs::absolute(script).parent_path(), work / "files");
      fs::create_directories(work / "files");
      for (const Line& line : lines) {
        clock.Start(line.number);
        try {
          replay.Run(line);
        } catch (const Failure& failure) {
          std::fprintf(stderr, "%s:%d: %s\n", script.c_str(), line.number, failure.why.c_str());
          status = 1;
          break;
        }
        clock.Stop();
      }
      clock.Stop();
      if (status == 0 && replay.PendingAnswers() != 0) {
        std::fprintf(stderr, "%s: %zu answers were never asked for\n", script.c_str(),
                     replay.PendingAnswers());
        status = 1;
      }
    }
    run.End();
  }
  fs::remove_all(work);
  return status;
}
