// Writes through the synchronous and the buffered transmit engines.
#include "tests/vcom/vcom_fixture.h"

#include <algorithm>

namespace sq5::test {
namespace {

using namespace sq5::wdm;

// Writes to a simulated serial device and compares what a request reports with what the device
// received. With TxAsync 0 a write stays pending until its transfer ends; with TxAsync 1 the bytes
// are copied into a ring, and a small write completes before its transfer does. OpenPort picks the
// engine and must come before the writes. The simulator can hold, fail or limit transfers, so a
// test can look at counts and statuses between the start of a transfer and its end, while Advance
// moves the clock by exact milliseconds.
class WriteTest : public VcomTest {
 protected:
  // The entries of extra are applied last, so one named TxAsync would override the async argument.
  // A failed ASSERT returns from this helper and not from the calling test.
  void OpenPort(bool async, std::map<std::string, std::uint32_t> extra = {}) {
    PortSetup setup;
    setup.dwords["TxAsync"] = async ? 1 : 0;
    for (auto& [k, v] : extra) setup.dwords[k] = v;
    Load(setup);
    ASSERT_EQ(port_->Open(), STATUS_SUCCESS);
  }
  // The pattern repeats after 251 bytes, which does not line up with transfer sizes: byte 4096 has
  // the value 80, not 0, so a lost or repeated block shows in a comparison.
  std::vector<std::uint8_t> Bytes(std::size_t n) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i % 251);
    return v;
  }
  // EXPECT is used because a fatal ASSERT needs a function that returns void.
  std::uint32_t OutQueue() {
    SERIAL_STATUS st{};
    EXPECT_TRUE(port_->ClearCommError(&st));
    return st.AmountInOutQueue;
  }
};

TEST_F(WriteTest, WritesWhileClosedOrEmptySucceedWithNothing) {
  Load();
  // Success does not mean that bytes were taken: a write to a closed port reports STATUS_SUCCESS
  // too, and the count of 0 is what tells the caller.
  auto closed = port_->Write("abc");
  EXPECT_EQ(closed->Status(), STATUS_SUCCESS);
  EXPECT_EQ(closed->Count(), 0u);
  ASSERT_EQ(port_->Open(), STATUS_SUCCESS);
  auto empty = port_->Write(std::vector<std::uint8_t>{});
  EXPECT_EQ(empty->Status(), STATUS_SUCCESS);
  EXPECT_EQ(empty->Count(), 0u);
}

TEST_F(WriteTest, SyncEngineSendsEachWriteWholeWithAZeroPacketOnABoundary) {
  OpenPort(false);
  auto a = port_->Write(Bytes(128));
  ASSERT_TRUE(a->Done());
  EXPECT_EQ(a->Status(), STATUS_SUCCESS);
  EXPECT_EQ(a->Count(), 128u);
  auto b = port_->Write(Bytes(100));
  EXPECT_EQ(b->Count(), 100u);
  // 128 bytes end on a packet boundary and need an empty transfer to mark their end; 100 bytes end
  // in a short packet and need none. The empty transfer adds nothing to the counts.
  EXPECT_EQ(sim_->TransferSizes(), (std::vector<std::uint32_t>{128, 0, 100}));
  EXPECT_EQ(sim_->Written().size(), 228u);
}

TEST_F(WriteTest, SyncEngineCountsQueuedBytesAndTimesOut) {
  OpenPort(false);
  sim_->HoldTransfers(true);
  auto w1 = port_->Write(Bytes(10));
  auto w2 = port_->Write(Bytes(10));
  auto w3 = port_->Write(Bytes(10));
  EXPECT_EQ(OutQueue(), 30u);
  // Holding goes off before the release; otherwise the transfers that start as earlier ones end
  // would be held in turn.
  sim_->HoldTransfers(false);
  sim_->ReleaseHeld();
  EXPECT_TRUE(w1->Done() && w2->Done() && w3->Done());
  EXPECT_EQ(OutQueue(), 0u);

  // The last two values are the write time-out per byte and the constant part: 0 x 20 + 100 = 100
  // ms, whatever the size of the write.
  ASSERT_TRUE(port_->SetCommTimeouts({0xFFFFFFFFu, 0, 0, 0, 100}));
  sim_->HoldTransfers(true);
  auto slow = port_->Write(Bytes(20));
  Advance(99);
  EXPECT_FALSE(slow->Done());
  Advance(1);
  ASSERT_TRUE(slow->Done());
  EXPECT_EQ(slow->Status(), STATUS_TIMEOUT);
  EXPECT_EQ(OutQueue(), 0u);
}

TEST_F(WriteTest, SyncTransferEndedByALowerDriverThatIgnoresCancel) {
  OpenPort(false);
  // Time-out: the transfer comes back cancelled only at the abort; it is
  // reported as timed out with what was sent.
  ASSERT_TRUE(port_->SetCommTimeouts({0xFFFFFFFFu, 0, 0, 0, 100}));
  // The second argument makes the held transfer ignore a cancel, so the write is still pending at
  // 200 ms although its limit was 100.
  sim_->HoldTransfers(true, false);
  auto slow = port_->Write(Bytes(20));
  Advance(200);
  EXPECT_FALSE(slow->Done());
  ASSERT_TRUE(port_->SetCommTimeouts({0xFFFFFFFFu, 0, 0, 0, 0}));
  auto queued = port_->Write(Bytes(5));
  ASSERT_TRUE(port_->PurgeComm(SERIAL_PURGE_TXABORT));
  ASSERT_TRUE(slow->Done());
  // The first reason stands: slow ran out of time before the purge ended its transfer, while
  // queued had no time-out and reports the purge.
  EXPECT_EQ(slow->Status(), STATUS_TIMEOUT);
  EXPECT_EQ(queued->Status(), STATUS_CANCELLED);
  // Stop: a purge that cancels the transfer reports it cancelled.
  auto purged = port_->Write(Bytes(20));
  ASSERT_TRUE(port_->PurgeComm(SERIAL_PURGE_TXABORT));
  ASSERT_TRUE(purged->Done());
  EXPECT_EQ(purged->Status(), STATUS_CANCELLED);
  sim_->HoldTransfers(false);
}

TEST_F(WriteTest, FlushGivesUpAfterThirtySeconds) {
  OpenPort(false);
  sim_->HoldTransfers(true);
  auto w = port_->Write(Bytes(10));
  const std::int64_t start = NowMs();
  // Flush returns success even when it gives up, so its status does not prove that the 10 bytes
  // were sent.
  EXPECT_EQ(port_->Flush(), STATUS_SUCCESS);
  EXPECT_EQ(NowMs() - start, 30000);
  sim_->ReleaseHeld();
}

TEST_F(WriteTest, BufferedSmallWriteCompletesBeforeItsTransfer) {
  OpenPort(true);
  ASSERT_TRUE(port_->SetCommMask(SERIAL_EV_TXEMPTY));
  sim_->HoldTransfers(true);
  auto w = port_->Write(Bytes(100));
  ASSERT_TRUE(w->Done());
  EXPECT_EQ(w->Count(), 100u);
  EXPECT_EQ(sim_->HeldTransfers(), 1);
  // The event was raised before this wait began and is remembered. It comes while the 100 bytes
  // are still in a held transfer, so it does not mean that the device has them.
  auto wait = port_->WaitCommEvent();
  ASSERT_TRUE(wait->Done());
  EXPECT_EQ(wait->Word(), SERIAL_EV_TXEMPTY);
  sim_->ReleaseHeld();
  EXPECT_EQ(sim_->Written(), Bytes(100));
}

TEST_F(WriteTest, BufferedLargeWriteIsSplitIntoTransfersOfAtMost4096) {
  OpenPort(true);
  sim_->HoldTransfers(true);
  auto data = Bytes(10000);
  auto w = port_->Write(data);
  EXPECT_FALSE(w->Done());  // 4096 bytes in the ring, the first transfer holds them
  // Holding stays on, so a pass lets the waiting transfer finish and the ring refill behind it.
  // The limit of ten passes ends the loop if the write gets stuck.
  for (int i = 0; i < 10 && !w->Done(); ++i) {
    sim_->ReleaseHeld();
    Advance(10);
  }
  ASSERT_TRUE(w->Done());
  EXPECT_EQ(w->Status(), STATUS_SUCCESS);
  EXPECT_EQ(w->Count(), 10000u);
  // The write is done once its last bytes are in the ring, so the rest must drain before the data
  // is compared.
  sim_->HoldTransfers(false);
  sim_->ReleaseHeld();
  Advance(50);
  EXPECT_EQ(sim_->Written(), data);
  auto sizes = sim_->TransferSizes();
  // 10000 = 2 x 4096 + 1808, so exactly two transfers are full.
  EXPECT_EQ(std::count(sizes.begin(), sizes.end(), 4096u), 2);
  EXPECT_TRUE(std::all_of(sizes.begin(), sizes.end(), [](std::uint32_t n) { return n <= 4096; }));
}

TEST_F(WriteTest, BufferedTransfersWaitForTheThresholdOrTheKickTimer) {
  OpenPort(true, {{"TxKickThreshold", 512}});
  sim_->HoldTransfers(true);
  auto first = port_->Write(Bytes(64));  // goes at once: nothing in flight
  auto small = port_->Write(Bytes(100));
  sim_->HoldTransfers(false);
  sim_->ReleaseHeld();
  EXPECT_EQ(sim_->TransferSizes().size(), 1u);  // 100 < 512: waits for the timer
  // Steps of 9 and 1 ms pin the timer to 10 ms.
  Advance(9);
  EXPECT_EQ(sim_->TransferSizes().size(), 1u);
  Advance(1);
  EXPECT_EQ(sim_->TransferSizes(), (std::vector<std::uint32_t>{64, 100}));

  sim_->HoldTransfers(true);
  auto third = port_->Write(Bytes(64));
  auto big = port_->Write(Bytes(600));
  sim_->HoldTransfers(false);
  sim_->ReleaseHeld();
  auto sizes = sim_->TransferSizes();
  EXPECT_EQ(sizes.back(), 600u);  // 600 >= 512: at once
}

TEST_F(WriteTest, FullTransferIsFollowedByAZeroLengthPacket) {
  OpenPort(true);
  sim_->HoldTransfers(true);
  // The single byte takes up the first transfer, so the 4096 bytes wait behind it and leave
  // together.
  auto a = port_->Write(Bytes(1));
  auto b = port_->Write(Bytes(4096));
  sim_->HoldTransfers(false);
  sim_->ReleaseHeld();
  Advance(20);
  auto sizes = sim_->TransferSizes();
  ASSERT_GE(sizes.size(), 3u);
  EXPECT_EQ(sizes[sizes.size() - 2], 4096u);
  EXPECT_EQ(sizes.back(), 0u);
}

TEST_F(WriteTest, BufferedEngineLosesNothingOnFailedOrPartialTransfers) {
  OpenPort(true);
  // The writer is told of success before the bytes are sent and cannot repeat them, so the engine
  // must keep them until a transfer succeeds.
  sim_->FailTransfers(STATUS_UNSUCCESSFUL, 2);
  auto w = port_->Write(Bytes(300));
  EXPECT_EQ(w->Count(), 300u);  // reported written...
  Advance(100);
  EXPECT_EQ(sim_->Written(), Bytes(300));  // ...and really sent
  sim_->LimitTransfers(64);
  auto big = port_->Write(Bytes(1000));
  Advance(500);
  auto all = Bytes(300);
  auto more = Bytes(1000);
  // The second write restarts the pattern: byte 299 is 48 and byte 300 is 0, so an error at the
  // seam shows.
  all.insert(all.end(), more.begin(), more.end());
  EXPECT_EQ(sim_->Written(), all);
}

TEST_F(WriteTest, SenderCancelsQueuedAndCurrentWrites) {
  OpenPort(false);
  sim_->HoldTransfers(true);
  auto inFlight = port_->Write(Bytes(10));
  auto queued = port_->Write(Bytes(20));
  EXPECT_TRUE(IoCancelIrp(queued->irp));
  ASSERT_TRUE(queued->Done());
  EXPECT_EQ(queued->Status(), STATUS_CANCELLED);
  // The cancelled write takes its 20 bytes out of the count at once; the 10 in flight remain.
  EXPECT_EQ(OutQueue(), 10u);
  // A write in flight is cancelled by the lower driver, which holds it.
  EXPECT_TRUE(IoCancelIrp(inFlight->irp));
  ASSERT_TRUE(inFlight->Done());
  EXPECT_EQ(inFlight->Status(), STATUS_CANCELLED);
  EXPECT_EQ(OutQueue(), 0u);
  sim_->HoldTransfers(false);
  auto after = port_->Write(Bytes(5));
  EXPECT_EQ(after->Count(), 5u);
}

TEST_F(WriteTest, BufferedWriteCancelAndTimeOut) {
  OpenPort(true);
  sim_->HoldTransfers(true);
  // The ring takes 4096 bytes; the other 904 keep this write pending, and next waits behind it.
  auto big = port_->Write(Bytes(5000));
  auto next = port_->Write(Bytes(30));
  EXPECT_TRUE(IoCancelIrp(next->irp));
  EXPECT_EQ(next->Status(), STATUS_CANCELLED);
  EXPECT_TRUE(IoCancelIrp(big->irp));
  EXPECT_EQ(big->Status(), STATUS_CANCELLED);
  // A cancelled write reports 0 although 4096 bytes had been taken; a timed-out one, below,
  // reports those bytes.
  EXPECT_EQ(big->Count(), 0u);
  EXPECT_EQ(OutQueue(), 0u);
  sim_->ReleaseHeld();
  EXPECT_EQ(sim_->Written(), std::vector<std::uint8_t>(Bytes(4096)));  // what had gone out stays sent

  ASSERT_TRUE(port_->SetCommTimeouts({0xFFFFFFFFu, 0, 0, 0, 100}));
  auto slow = port_->Write(Bytes(9000));
  Advance(99);
  EXPECT_FALSE(slow->Done());
  Advance(1);
  ASSERT_TRUE(slow->Done());
  EXPECT_EQ(slow->Status(), STATUS_TIMEOUT);
  EXPECT_EQ(slow->Count(), 4096u);  // the bytes that reached the ring
  sim_->HoldTransfers(false);
  sim_->ReleaseHeld();
}

TEST_F(WriteTest, PurgeAbortsWritesAndLetsTheNextOneThrough) {
  for (bool async : {false, true}) {
    SCOPED_TRACE(async ? "buffered" : "synchronous");
    OpenPort(async);
    {
    // The inner block destroys the requests before the port is closed and removed.
    sim_->HoldTransfers(true);
    // 5000 bytes exceed the 4096 the ring takes, so the buffered write is also still pending at
    // the purge.
    auto data = Bytes(5000);
    auto w1 = port_->Write(data);
    auto w2 = port_->Write(Bytes(10));
    ASSERT_TRUE(port_->PurgeComm(SERIAL_PURGE_TXABORT | SERIAL_PURGE_TXCLEAR));
    ASSERT_TRUE(w1->Done());
    ASSERT_TRUE(w2->Done());
    EXPECT_EQ(w1->Status(), STATUS_CANCELLED);  // a purged write is not reported as written
    EXPECT_EQ(w2->Status(), STATUS_CANCELLED);
    EXPECT_EQ(OutQueue(), 0u);
    EXPECT_TRUE(ReadEvent(Ext()->TransmitIdleEvent));
    sim_->HoldTransfers(false);
    auto next = port_->Write(Bytes(10));
    Advance(20);
    EXPECT_EQ(next->Count(), 10u);
    }
    port_->Cleanup();
    port_->Close();
    Remove();
    CheckClean();
  }
}

}  // namespace
}  // namespace sq5::test
