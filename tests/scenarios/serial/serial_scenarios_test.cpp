// Scenario scripts that need a machine at the other end of a serial port:
// the test opens a pseudo-terminal, runs a simulated machine on its
// controlling side, and plays a script through sq5-replay whose `setting`
// lines name the terminal side as the port.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "serial/pty_pair.h"
#include "serial/simulated_machine.h"

namespace {

namespace fs = std::filesystem;
using sq5test::PtyPair;
using sq5test::SimulatedMachine;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Replace(std::string* text, const std::string& from, const std::string& to) {
  for (size_t at = text->find(from); at != std::string::npos; at = text->find(from, at + to.size()))
    text->replace(at, from.size(), to);
}

// Runs a program with the offscreen platform; its exit status (-1 when it
// did not exit).
int RunProgram(const std::string& command) {
  const std::string line = "QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 " + command;
  const int status = std::system(line.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class SerialScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/sq5-serial-scenario-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }

  // The script template with its place-holders filled, written beside the
  // test's files.
  fs::path Script(const std::string& name, const std::string& port, const std::string& model) {
    std::string text = ReadText(fs::path(SQ5_SOURCE_DIR) / "tests/scenarios/serial" / (name + ".replay.in"));
    Replace(&text, "@PORT@", port);
    Replace(&text, "@SENT@", (folder_ / "sent.sqd").string());
    Replace(&text, "@MODEL@", model);
    const fs::path script = folder_ / (name + ".replay");
    std::ofstream(script) << text;
    return script;
  }

  fs::path folder_;
  const std::string bin_ = std::string(SQ5_BINARY_DIR) + "/bin/";
};

// The online transfer of the pattern being edited reaches the machine as a
// whole vector file of the pattern: the port, the link and the time-out
// came from the script's settings.
TEST_F(SerialScenario, OnlineTransferSendsTheEditedPatternToThePortOfTheSettings) {
  PtyPair pty;
  ASSERT_TRUE(pty.ok());
  SimulatedMachine machine(pty.master(), {});
  const fs::path script = Script("online_send_current_pattern", pty.path(), "UXM-2516");
  ASSERT_EQ(RunProgram(bin_ + "sq5-replay " + script.string()), 0);
  machine.Stop();
  ASSERT_EQ(machine.completedFiles(), 1);
  const std::vector<uint8_t> stored = machine.Stored();
  ASSERT_FALSE(stored.empty());
  // What arrived is the vector file of the pattern the script drew: the
  // saved pattern written as a vector file by the same writer is the same
  // file, and it reads back.
  const fs::path received = folder_ / "received.VDT";
  std::ofstream(received, std::ios::binary)
      .write(reinterpret_cast<const char*>(stored.data()), static_cast<std::streamsize>(stored.size()));
  const fs::path written = folder_ / "written.VDT";
  ASSERT_EQ(RunProgram(bin_ + "sq5-convert " + (folder_ / "sent.sqd").string() + " " + written.string()), 0);
  EXPECT_EQ(ReadText(received), ReadText(written));
  EXPECT_EQ(RunProgram(bin_ + "sq5-convert --model UXM-2516 " + received.string() + " " +
                       (folder_ / "back.SQD").string()),
            0);
}

// A digitizer on the controlling side of a pty: 5-byte packets, the button
// pressed and released at one spot, then at another 10 mm beside it, in
// turn until stopped.
class PressingDigitizer {
 public:
  explicit PressingDigitizer(int fd) : fd_(fd), thread_([this] { Loop(); }) {}
  ~PressingDigitizer() {
    stop_ = true;
    thread_.join();
  }

 private:
  void Loop() {
    for (int step = 0; !stop_.load(); step = (step + 1) % 4) {
      const bool pressed = step % 2 == 0;
      const int x = step < 2 ? 300 : 400, y = 200;  // digitizer units (0.1 mm)
      const uint8_t packet[5] = {static_cast<uint8_t>(0x40 | (pressed ? 1 << 2 : 0)),
                                 static_cast<uint8_t>(x % 64), static_cast<uint8_t>(x / 64),
                                 static_cast<uint8_t>(y % 64), static_cast<uint8_t>(y / 64)};
      sq5test::WriteAll(fd_, packet, sizeof packet, stop_);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  int fd_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Digitizer input played offscreen: the main frame counts as the active
// window while the script runs, so the digitizer reader takes its packets,
// and throws them away after `deactivate`.
TEST_F(SerialScenario, DigitizerPacketsAreTakenOnlyWhileTheFrameCountsAsActive) {
  PtyPair pty;
  ASSERT_TRUE(pty.ok());
  PressingDigitizer digitizer(pty.master());
  const fs::path script = Script("digitizer_active_frame", pty.path(), "UXM-2516");
  EXPECT_EQ(RunProgram(bin_ + "sq5-replay " + script.string()), 0);
}

}  // namespace
