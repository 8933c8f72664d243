// The online transfer against a simulated machine on a pseudo-terminal:
// files of several sizes arrive byte for byte, every injected fault is
// survived or ends with its message, and the port has one owner.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/message_ids.h"
#include "machinedata/online_frame.h"
#include "machinedata/online_transfer.h"
#include "platform/clock.h"
#include "serial/checked_port.h"
#include "serial/pty_pair.h"
#include "serial/simulated_machine.h"

namespace {

using sq5test::MachineFaults;
using sq5test::PtyPair;
using sq5test::SimulatedMachine;

// The seed is fixed, so a given size produces the same bytes in every run, and a shorter pattern
// is a prefix of a longer one. Expected data can therefore be rebuilt from the size alone.
std::vector<uint8_t> Pattern(size_t size) {
  std::vector<uint8_t> data(size);
  uint32_t x = 12345;
  for (auto& b : data) {
    x = x * 1103515245u + 12345u;
    // Bits 16 to 23 are used because the low bits of this kind of generator repeat after very few
    // steps.
    b = static_cast<uint8_t>(x >> 16);  // every value, control bytes and '/' included
  }
  return data;
}

// A snapshot copied out at the end of Transfer, so a test can check it after the pty, the
// simulated machine and the port are gone.
struct Outcome {
  OnlineResult result;
  std::vector<uint8_t> stored;
  int completed = 0;
  int pieceStarts = 0;
  int naksFromPc = 0;
  int callsAfterClose = 0;
  int threads = 0;
  uint32_t lastProgress = 0;
  bool lastReplyAcked = false;  // the machine got the PC's ACK of its last frame
};

// One transfer of `data` to a machine with `faults`, on the worker thread
// as the product runs it.
Outcome Transfer(const std::vector<uint8_t>& data, MachineFaults faults, OnlineSettings settings = {}) {
  // The locals below depend on this order: the machine works on the pty's descriptor, and the port
  // opener refers to the path and the use record. Each must be declared before its users so that
  // it is destroyed after them.
  PtyPair pty;
  EXPECT_TRUE(pty.ok());
  SimulatedMachine machine(pty.master(), faults);
  // Ten times real time: the reply time-out of 8 s takes 0.8 s, room
  // enough for a peer thread on a busy machine.
  sq5::FastClock clock(10);
  // CheckedPort keeps a bare pointer to this record, so it has to outlive every port the opener
  // creates. Its counts are read after the worker is gone.
  sq5test::PortUse use;
  const std::string path = pty.path();
  auto transfer = std::make_unique<OnlineTransfer>(
      [&]() -> std::unique_ptr<sq5::SerialPort> {
        auto port = sq5::OpenSerialDevice(path);
        // A failed open is passed on as null instead of being wrapped, because CheckedPort
        // forwards every call to the port it holds.
        if (!port) return nullptr;
        return std::make_unique<sq5test::CheckedPort>(std::move(port), &use);
      },
      clock, settings, data);
  Outcome run;
  // Atomic because the progress callback runs as part of the transfer on the worker's thread,
  // while this function reads the value from its own.
  std::atomic<uint32_t> progress{0};
  transfer->onProgress = [&](uint32_t sent, uint32_t total) {
    EXPECT_LE(sent, total);
    progress.store(sent);
  };
  // A plain object is enough here: the worker's callback writes it, and this thread reads it only
  // after Join has returned.
  OnlineResult result;
  {
    OnlineTransferWorker worker(std::move(transfer), [&](OnlineResult r) { result = r; });
    EXPECT_TRUE(worker.Start());
    worker.Join();
  }
  // What the PC wrote before it closed the port reaches the machine.
  for (int i = 0; i < 200 && machine.AwaitingAck(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The wait above gives up after 200 rounds of 5 ms, about one second, so false here means the
  // machine was still expecting the ACK by then. It is sampled before Stop ends the simulated
  // machine.
  run.lastReplyAcked = !machine.AwaitingAck();
  machine.Stop();
  run.result = result;
  run.stored = machine.Stored();
  run.completed = machine.completedFiles();
  run.pieceStarts = machine.pieceStarts();
  run.naksFromPc = machine.naksFromPc();
  run.callsAfterClose = use.callsAfterClose.load();
  run.threads = use.threadsSeen.load();
  run.lastProgress = progress.load();
  return run;
}

TEST(OnlineFrames, BuilderSizesAndPackets) {
  CMisOnlineForward forward;
  const std::vector<uint8_t> start = forward.BuildSessionStartFrame();
  // The 28 bytes are SOH, the kind, four length digits, STX, the 16-byte header, ETX and four
  // check digits. The length is hexadecimal and counts the payload only, hence B0010 for 16 bytes.
  ASSERT_EQ(start.size(), 28u);
  EXPECT_EQ(std::string(start.begin() + 1, start.begin() + 6), "B0010");
  // The check covers kind, length, STX, header and ETX: 23 bytes.
  EXPECT_EQ(CMisOnlineForward::FrameChecksum(start.data() + 1, 23),
            std::string(start.end() - 4, start.end()));

  // Both numbers in the begin record are hexadecimal, and the size includes the 16-byte header.
  // For 70000 bytes that is 70016, or 0x11180; divided into 512-byte packets and rounded up it
  // gives 137, or 0x89. Sizes 496 and 497 sit on either side of the one-packet limit, since 496 +
  // 16 is exactly 512.
  struct Case {
    size_t size;
    uint32_t packets;
    const char* begin;
  } cases[] = {{496, 1, "$B$M0000200$N0001"}, {497, 2, "$B$M0000201$N0002"},
               {1024, 3, "$B$M0000410$N0003"}, {70000, 137, "$B$M0011180$N0089"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const std::vector<uint8_t> data = Pattern(c.size);
    forward.SetData(data.data(), static_cast<uint32_t>(data.size()));
    EXPECT_EQ(forward.CountPackets(), c.packets);
    const std::vector<uint8_t> begin = forward.BuildBeginRecordFrame();
    // Seven bytes of frame head, 17 characters of record text, then ETX and four check digits make
    // 29.
    ASSERT_EQ(begin.size(), 29u);
    EXPECT_EQ(std::string(begin.begin() + 7, begin.begin() + 24), c.begin);
    // Packets are numbered from 1 up to and including the packet count, so zero and count + 1 are
    // both refused.
    EXPECT_FALSE(forward.BuildDataPacketFrame(0, 0, 0));
    EXPECT_FALSE(forward.BuildDataPacketFrame(c.packets + 1, 0, 0));
    // The packets carry the data in order: header + 496, then 512 each.
    std::vector<uint8_t> joined;
    for (uint32_t k = 1; k <= c.packets; ++k) {
      ASSERT_TRUE(forward.BuildDataPacketFrame(k, 0, 0));
      const std::vector<uint8_t>& f = forward.PacketFrame();
      // The largest frame is 7 bytes of head, 7 of packet prefix, 512 of content and 5 of ETX and
      // check: 531.
      ASSERT_LE(f.size(), 531u);
      // Skips the frame head and the packet prefix, and in packet 1 also the 16-byte header that
      // travels ahead of the file data. The 5 bytes cut from the end are ETX and the check digits.
      const size_t skip = 7 + 7 + (k == 1 ? 16 : 0);
      joined.insert(joined.end(), f.begin() + static_cast<long>(skip), f.end() - 5);
    }
    EXPECT_EQ(joined, data);
  }
  const std::vector<uint8_t> small = Pattern(496);
  forward.SetData(small.data(), 496);
  // A single-packet frame has no 7-byte packet prefix: 7 + 16 + 496 + 5 = 524.
  EXPECT_EQ(forward.BuildSinglePacketFrame(0, 0).size(), 524u);
  // A 497-byte piece: packet 2 holds the one byte left.
  const std::vector<uint8_t> odd = Pattern(497);
  forward.SetData(odd.data(), 497);
  forward.CountPackets();
  ASSERT_TRUE(forward.BuildDataPacketFrame(2, 0, 0));
  EXPECT_EQ(forward.PacketFrame().size(), 12u + 7u + 1u);
  EXPECT_EQ(SwapBytes16(0xF001), 0x01F0);
  EXPECT_EQ(SwapBytes32(0x01020304u), 0x04030201u);
}

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// A received frame with the given kind, raw payload bytes (escapes as they
// travel), decoded length and check digits in the given case.
std::vector<uint8_t> Received(char kind, const std::string& raw, int length, bool lower = false) {
  char head[8];
  std::snprintf(head, sizeof head, "%c%04X", kind, length);
  std::vector<uint8_t> f = {kOnlineSoh};
  f.insert(f.end(), head, head + 5);
  f.push_back(kOnlineStx);
  f.insert(f.end(), raw.begin(), raw.end());
  f.push_back(kOnlineEtx);
  // The sum starts after SOH and runs through ETX, so it must be computed before the check digits
  // are appended.
  std::string sum = CMisOnlineForward::FrameChecksum(f.data() + 1, f.size() - 1);
  if (lower)
    for (char& c : sum) c = static_cast<char>(std::tolower(c));
  f.insert(f.end(), sum.begin(), sum.end());
  return f;
}

TEST(OnlineFrames, ReceivedFramesAreCheckedInsideTheFrame) {
  ReceivedFrame frame;
  // "/A" decodes to 0x01 and the length counts decoded bytes.
  std::vector<uint8_t> f = Received('T', "/A/B$OK", 5, true);
  ASSERT_EQ(ScanReceivedFrame(f.data(), f.size(), true, 2, &frame), FrameScan::kValid);
  EXPECT_EQ(frame.payload, (std::vector<uint8_t>{1, 2, '$', 'O', 'K'}));
  // The frame size counts bytes as they travelled, 19 here, not the five decoded ones, so a caller
  // can tell where the frame ends in its buffer.
  EXPECT_EQ(frame.frameBytes, f.size());
  // '/' bytes after the frame do not move where its ETX is looked for.
  std::vector<uint8_t> trailing = f;
  for (const char c : std::string("////x")) trailing.push_back(static_cast<uint8_t>(c));
  EXPECT_EQ(ScanReceivedFrame(trailing.data(), trailing.size(), true, 2, &frame), FrameScan::kValid);
  // Without the grant, with a wrong check, a short payload: refused.
  EXPECT_EQ(ScanReceivedFrame(f.data(), f.size(), false, 2, &frame), FrameScan::kInvalid);
  std::vector<uint8_t> bad = f;
  // Picks a digit that is sure to differ from the current one, so the check is wrong whatever the
  // sum was.
  bad.back() = bad.back() == '0' ? '1' : '0';
  EXPECT_EQ(ScanReceivedFrame(bad.data(), bad.size(), true, 2, &frame), FrameScan::kInvalid);
  std::vector<uint8_t> shortOne = Received('B', "$O", 2);
  EXPECT_EQ(ScanReceivedFrame(shortOne.data(), shortOne.size(), true, 2, &frame), FrameScan::kInvalid);
  // The explicit length of 8 keeps the zero bytes, which would otherwise end the string early. The
  // last four bytes, high byte first, hold the status 4 expected below.
  std::vector<uint8_t> status = Received('B', std::string("\x02\x03\xF0\x01\0\0\0\x04", 8), 8);
  ASSERT_EQ(ScanReceivedFrame(status.data(), status.size(), true, 1, &frame), FrameScan::kValid);
  EXPECT_EQ(GetMachineStatus(frame.payload, 1), 4);
  EXPECT_EQ(GetMachineStatus(frame.payload, 3), 0);  // code 0xF001 is not a data status
  // Incomplete frames wait; a length the buffer cannot hold is refused at
  // once, before its bytes arrive.
  for (size_t n = 1; n < f.size(); ++n)
    EXPECT_EQ(ScanReceivedFrame(f.data(), n, true, 2, &frame), FrameScan::kNeedMore) << n;
  // The literal is split after \x01 because B is a hexadecimal digit and would be read as part of
  // the escape. The declared length, FFFF, is 65535 bytes.
  const std::vector<uint8_t> huge = Bytes("\x01" "BFFFF\x02");
  EXPECT_EQ(ScanReceivedFrame(huge.data(), huge.size(), true, 2, &frame), FrameScan::kInvalid);
  // Escapes that would carry the frame past the buffer: refused.
  std::string escaped;
  // The 2100 decoded bytes take 4200 on the line, 4212 with the framing, so a bound tested against
  // the declared length alone would miss this case.
  for (int i = 0; i < 2100; ++i) escaped += "/A";
  std::vector<uint8_t> long_ = Received('T', escaped, 2100);
  EXPECT_EQ(ScanReceivedFrame(long_.data(), long_.size(), true, 2, &frame), FrameScan::kInvalid);
  const std::vector<uint8_t> badDigits = Bytes("\x01TZZZZ\x02");
  EXPECT_EQ(ScanReceivedFrame(badDigits.data(), badDigits.size(), true, 2, &frame), FrameScan::kInvalid);
}

TEST(OnlineTransfer, FilesArriveByteForByte) {
  // The sizes cover the smallest file, a packet filled exactly, one byte spilling into a second
  // packet, a partly filled third packet (1023 + 16 = 1039), and a file of many packets.
  for (size_t size : {size_t{1}, size_t{496}, size_t{497}, size_t{1023}, size_t{70 * 1024}}) {
    SCOPED_TRACE(size);
    const std::vector<uint8_t> data = Pattern(size);
    const Outcome run = Transfer(data, {});
    EXPECT_TRUE(run.result.finished);
    EXPECT_EQ(run.result.message, 0);
    EXPECT_EQ(run.completed, 1);
    EXPECT_EQ(run.stored, data);
    // Progress counts file bytes only; the 16-byte header is not included in the final figure.
    EXPECT_EQ(run.lastProgress, size);
    EXPECT_TRUE(run.lastReplyAcked);
    EXPECT_EQ(run.callsAfterClose, 0);
    // Exactly 1 also proves that the port was used at all, since the count stays 0 until the first
    // recorded call.
    EXPECT_EQ(run.threads, 1);
  }
}

TEST(OnlineTransfer, FaultsTheLinkSurvives) {
  struct Case {
    const char* name;
    size_t size;
    MachineFaults faults;
  };
  std::vector<Case> cases;
  // Every case starts from default faults and changes only what its lambda sets, so a failure
  // points to one kind of fault.
  auto add = [&](const char* name, size_t size, auto change) {
    MachineFaults f;
    change(f);
    cases.push_back({name, size, f});
  };
  add("machine NAKs two frames", 2000, [](MachineFaults& f) { f.nakFrames = 2; });
  add("replies with a bad check", 2000, [](MachineFaults& f) { f.badChecksums = 2; });
  add("replies without DLE", 2000, [](MachineFaults& f) { f.missingDles = 2; });
  add("binary replies", 1500, [](MachineFaults& f) { f.binaryReplies = true; });
  add("junk behind every reply", 1500, [](MachineFaults& f) { f.garbageAfterReply = true; });
  add("status 8 after data repeats the piece", 1500, [](MachineFaults& f) { f.status8AfterData = 2; });
  // The file is 71680 bytes and the machine takes at most 40000 at once, so it can only get
  // through in more than one piece.
  add("$NO falls back to smaller blocks", 70 * 1024, [](MachineFaults& f) { f.largestPiece = 40000; });
  add("the PC's NAK does not replace its frame", 800, [](MachineFaults& f) { f.junkThenNak = 2; });
  add("junk and NAK read together", 800, [](MachineFaults& f) { f.junkWithNak = 2; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> data = Pattern(c.size);
    const Outcome run = Transfer(data, c.faults);
    EXPECT_TRUE(run.result.finished);
    EXPECT_EQ(run.result.message, 0);
    // Comparing the whole content also catches a repeated frame or piece being stored twice.
    EXPECT_EQ(run.stored, data);
    EXPECT_EQ(run.callsAfterClose, 0);
  }
}

TEST(OnlineTransfer, FailuresEndWithTheirMessage) {
  struct Case {
    const char* name;
    size_t size;
    MachineFaults faults;
    int message;
  };
  std::vector<Case> cases;
  auto add = [&](const char* name, size_t size, int message, auto change) {
    MachineFaults f;
    change(f);
    cases.push_back({name, size, f, message});
  };
  // Zero means the machine never answers, so the very first reply wait runs out.
  add("silence", 600, sq5::kMsgTimeout, [](MachineFaults& f) { f.silentAfterFrames = 0; });
  add("silence after the first packets", 5000, sq5::kMsgTimeout,
      [](MachineFaults& f) { f.silentAfterFrames = 4; });
  add("connection refused", 600, sq5::kMsgMachineRefused, [](MachineFaults& f) { f.refuseConnection = 1; });
  // Even the smallest block the sender falls back to exceeds 100 bytes, so the refusal becomes
  // final.
  add("$NO with no smaller block", 900, sq5::kMsgMachineFailed,
      [](MachineFaults& f) { f.largestPiece = 100; });
  add("$NO after $OK", 1500, sq5::kMsgMachineFailed, [](MachineFaults& f) { f.noAfterOk = 1; });
  add("unknown status", 300, sq5::kMsgMachineFailed, [](MachineFaults& f) { f.unknownStatus = 1; });
  // Two NAKs are survived in the test above; 100 is simply more than the sender will retry, which
  // turns the same fault into a link failure. The next two cases use 100 in the same way.
  add("every frame NAKed", 300, sq5::kMsgTransferLinkFailed, [](MachineFaults& f) { f.nakFrames = 100; });
  add("every reply damaged", 300, sq5::kMsgTransferLinkFailed, [](MachineFaults& f) { f.badChecksums = 100; });
  add("status 8 for ever", 300, sq5::kMsgTransferLinkFailed, [](MachineFaults& f) { f.status8AfterData = 100; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome run = Transfer(Pattern(c.size), c.faults);
    EXPECT_FALSE(run.result.finished);
    EXPECT_EQ(run.result.message, c.message);
    // A failed transfer must not leave the machine believing it holds a complete file.
    EXPECT_EQ(run.completed, 0);
    EXPECT_EQ(run.callsAfterClose, 0);
    EXPECT_EQ(run.threads, 1);
  }
}

TEST(OnlineTransfer, PortThatCannotBeOpened) {
  sq5::FastClock clock(20);
  // Run is called directly, without a worker or a progress callback. The opener returns no port,
  // and this has to come back as a message in the result.
  OnlineTransfer transfer([] { return sq5::OpenSerialDevice("/nonexistent/tty"); }, clock, {},
                          Pattern(10));
  const OnlineResult result = transfer.Run();
  EXPECT_FALSE(result.finished);
  EXPECT_EQ(result.message, sq5::kMsgComPortOpen);
}

TEST(OnlineTransfer, WorkerStoppedMidwayClosesThePortOnItsThread) {
  PtyPair pty;
  MachineFaults faults;
  // With a machine that never replies, the transfer is still waiting for its first answer when the
  // worker is destroyed.
  faults.silentAfterFrames = 0;
  SimulatedMachine machine(pty.master(), faults);
  sq5::SystemClock();
  // At twice real time the 8 s reply time-out still lasts 4 s, so the end seen here comes from the
  // stop and not from the time-out.
  sq5::FastClock clock(2);  // a long time-out: the stop comes first
  sq5test::PortUse use;
  const std::string path = pty.path();
  auto transfer = std::make_unique<OnlineTransfer>(
      [&]() -> std::unique_ptr<sq5::SerialPort> {
        return std::make_unique<sq5test::CheckedPort>(sq5::OpenSerialDevice(path), &use);
      },
      clock, OnlineSettings{}, Pattern(100));
  // Counted rather than flagged, so that a second call of the end callback would show up as well.
  std::atomic<int> ends{0};
  {
    // The inner scope makes the worker's destructor do the stopping. The checks after it rely on
    // the thread having ended by then.
    OnlineTransferWorker worker(std::move(transfer), [&](OnlineResult r) {
      EXPECT_FALSE(r.finished);
      ends.fetch_add(1);
    });
    ASSERT_TRUE(worker.Start());
    while (machine.framesSeen() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }  // the window goes: the worker is stopped and joined
  EXPECT_EQ(ends.load(), 1);
  // Together with the thread count below, this shows that the port was closed by the thread that
  // used it, because Close is recorded like any other call.
  EXPECT_TRUE(use.closed.load());
  EXPECT_EQ(use.callsAfterClose.load(), 0);
  EXPECT_EQ(use.threadsSeen.load(), 1);
}

TEST(OnlineTransfer, LoadingTheFile) {
  const std::string folder = ::testing::TempDir();
  std::vector<uint8_t> image;
  EXPECT_EQ(LoadSendFile(folder + "/missing.VDT", &image), sq5::kMsgNoFileStatus);
  const std::string empty = folder + "/empty.VDT";
  // Opening and closing the stream at once leaves an existing file of zero length, which has its
  // own message, distinct from that of a missing file.
  std::ofstream(empty).close();
  EXPECT_EQ(LoadSendFile(empty, &image), sq5::kMsgEmptySourceFile);
  const std::string big = folder + "/big.VDT";
  {
    std::ofstream out(big, std::ios::binary);
    // One byte over the limit, the smallest size that must be refused. The block closes the stream
    // so that all bytes are on disk before the file is loaded.
    out << std::string(kOnlineMaxFileSize + 1, 'x');
  }
  EXPECT_EQ(LoadSendFile(big, &image), sq5::kMsgTransferTooLarge);
  const std::string ok = folder + "/ok.VDT";
  {
    std::ofstream out(ok, std::ios::binary);
    out << "abc";
  }
  // Success is 0, the same value a finished transfer reports as its message.
  EXPECT_EQ(LoadSendFile(ok, &image), 0);
  EXPECT_EQ(image, Bytes("abc"));
  std::remove(empty.c_str());
  std::remove(big.c_str());
  std::remove(ok.c_str());
}

}  // namespace
