// Reads under the serial time-out rules and the receive loop's hold and
// resume at the ring's marks.
#include "tests/vcom/vcom_fixture.h"

#include <numeric>

namespace sq5::test {
namespace {

using namespace sq5::wdm;
// In the read time-outs this largest value is a special mark, not a length of time: in both of the
// first two fields, with a finite constant, it selects read mode 2.
constexpr std::uint32_t kMax = 0xFFFFFFFFu;

class ReadTest : public VcomTest {
 protected:
  // The time-outs stay as the driver sets them at creation, under which reads return at once. A
  // test that needs a pending read must set its own after this call.
  void OpenPort(const PortSetup& setup = PortSetup()) {
    Load(setup);
    ASSERT_EQ(port_->Open(), STATUS_SUCCESS);
  }
  // The bytes step by 7, and each block of 256 is shifted by one: v[0] is 0 and v[256] is 1792 +
  // 1, cut to 1. A lost, repeated or swapped block therefore shows in the comparison, which a
  // plain repeating pattern would hide.
  std::vector<std::uint8_t> Sequence(std::size_t n) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    return v;
  }
};

TEST_F(ReadTest, AfterCreationReadsReturnAtOnceWithWhatIsThere) {
  OpenPort();
  // An empty ring gives success with no bytes, not a time-out.
  auto empty = port_->Read(10);
  ASSERT_TRUE(empty->Done());
  EXPECT_EQ(empty->Status(), STATUS_SUCCESS);
  EXPECT_EQ(empty->Count(), 0u);
  sim_->Inject("abc");
  auto read = port_->Read(10);
  ASSERT_TRUE(read->Done());
  EXPECT_EQ(read->Text(), "abc");
  EXPECT_EQ(read->Boost(), IO_SERIAL_INCREMENT);
}

TEST_F(ReadTest, FirstBytesOrTheConstantTimeOut) {
  OpenPort();
  // The read ends with whatever arrives first, or after 1000 ms with nothing.
  ASSERT_TRUE(port_->SetCommTimeouts({kMax, kMax, 1000, 0, 0}));
  EXPECT_EQ(Ext()->ReadMode, 2);
  auto read = port_->Read(10);
  EXPECT_FALSE(read->Done());
  Advance(300);
  sim_->Inject("xy");
  // Two of the ten bytes asked for are enough to end the read, 300 ms in.
  ASSERT_TRUE(read->Done());
  EXPECT_EQ(read->Text(), "xy");

  auto late = port_->Read(10);
  // 999 ms and then 1 ms pin the time-out to exactly 1000 ms.
  Advance(999);
  EXPECT_FALSE(late->Done());
  Advance(1);
  ASSERT_TRUE(late->Done());
  EXPECT_EQ(late->Status(), STATUS_TIMEOUT);
  EXPECT_EQ(late->Count(), 0u);
}

TEST_F(ReadTest, WithoutTimeOutsAReadEndsOnlyWhenFull) {
  OpenPort();
  ASSERT_TRUE(port_->SetCommTimeouts({0, 0, 0, 0, 0}));
  // Mode -1 stands for no time-out at all: a whole minute with two of four bytes changes nothing.
  EXPECT_EQ(Ext()->ReadMode, -1);
  auto first = port_->Read(4);
  auto second = port_->Read(3);
  sim_->Inject("ab");
  Advance(60000);
  EXPECT_FALSE(first->Done());
  // Five more bytes serve both reads in the order they were queued: "cd" fills the first and "efg"
  // goes to the second, without a new call.
  sim_->Inject("cdefg");
  ASSERT_TRUE(first->Done());
  EXPECT_EQ(first->Text(), "abcd");
  ASSERT_TRUE(second->Done());
  EXPECT_EQ(second->Text(), "efg");
}

TEST_F(ReadTest, TotalAndIntervalTimeOuts) {
  OpenPort();
  // Total: 10 bytes x 10 ms + 50 ms.
  ASSERT_TRUE(port_->SetCommTimeouts({0, 10, 50, 0, 0}));
  EXPECT_EQ(Ext()->ReadMode, 0);
  auto total = port_->Read(10);
  // These two bytes neither end the read nor extend its total time, and they are still handed over
  // with STATUS_TIMEOUT.
  sim_->Inject("12");
  Advance(149);
  EXPECT_FALSE(total->Done());
  Advance(1);
  ASSERT_TRUE(total->Done());
  EXPECT_EQ(total->Status(), STATUS_TIMEOUT);
  EXPECT_EQ(total->Text(), "12");

  // Interval: 20 ms after the last byte, however long the read has run.
  ASSERT_TRUE(port_->SetCommTimeouts({20, 0, 0, 0, 0}));
  auto interval = port_->Read(10);
  Advance(500);
  EXPECT_FALSE(interval->Done());  // no byte yet: the interval has not begun
  // The interval starts at "a", 500 ms in. "b" at 515 ms starts it afresh, so the read is still
  // open at 530 ms and ends at 535 ms, which is 515 + 20.
  sim_->Inject("a");
  Advance(15);
  sim_->Inject("b");
  Advance(15);
  EXPECT_FALSE(interval->Done());
  Advance(5);
  ASSERT_TRUE(interval->Done());
  EXPECT_EQ(interval->Status(), STATUS_TIMEOUT);
  EXPECT_EQ(interval->Text(), "ab");
}

TEST_F(ReadTest, CancelledReadKeepsTheBytesItTook) {
  OpenPort();
  ASSERT_TRUE(port_->SetCommTimeouts({0, 0, 0, 0, 0}));
  auto read = port_->Read(10);
  // The first read is already collecting bytes while this one waits behind it; the cancel must end
  // the first and let this one move up.
  auto queued = port_->Read(2);
  sim_->Inject("12345");
  ASSERT_FALSE(read->Done());
  EXPECT_TRUE(IoCancelIrp(read->irp));
  ASSERT_TRUE(read->Done());
  EXPECT_EQ(read->Status(), STATUS_CANCELLED);
  EXPECT_EQ(read->Text(), "12345");  // reported, not lost
  // The five bytes left with the cancelled read and are not put back, so the queued read starts
  // with the bytes that come next.
  sim_->Inject("67");
  ASSERT_TRUE(queued->Done());
  EXPECT_EQ(queued->Text(), "67");
}

TEST_F(ReadTest, StaleTimeOutDoesNotEndTheNextRead) {
  OpenPort();
  ASSERT_TRUE(port_->SetCommTimeouts({0, 0, 100, 0, 0}));
  // The device's bytes arrive on a timer set before the read's own
  // time-out, due at the same instant: the data complete the first read
  // first, then the first read's time-out comes due.
  sim_->InjectLater(100, {'a', 'b', 'c', 'd'});
  auto first = port_->Read(4);
  auto second = port_->Read(4);
  Advance(100);
  ASSERT_TRUE(first->Done());
  EXPECT_EQ(first->Status(), STATUS_SUCCESS);
  EXPECT_EQ(first->Text(), "abcd");
  EXPECT_FALSE(second->Done());  // its own 100 ms have not passed
  // The second read became current at 100 ms, so its own time-out falls at 200 ms.
  Advance(100);
  ASSERT_TRUE(second->Done());
  EXPECT_EQ(second->Status(), STATUS_TIMEOUT);
}

TEST_F(ReadTest, ReceptionHoldsNearFullAndResumesWhenDrained) {
  OpenPort();
  ASSERT_TRUE(port_->SetCommMask(SERIAL_EV_RX80FULL));
  auto data = Sequence(4000);
  // Of the 4000 bytes the ring takes 3584, which is 4096 less 512. The other 416 wait at the
  // device until reception resumes.
  sim_->Inject(data);
  EXPECT_EQ(Ext()->ReceiveRing.Count, 3584u);  // 512 bytes free: held
  EXPECT_EQ(Ext()->RxAllowed.load(), 0);
  // The ring passed 80 percent before this wait was made, so the remembered event completes it at
  // once.
  auto wait = port_->WaitCommEvent();
  ASSERT_TRUE(wait->Done());
  EXPECT_EQ(wait->Word(), SERIAL_EV_RX80FULL);

  auto part = port_->Read(1500);
  Advance(50);
  EXPECT_EQ(Ext()->RxAllowed.load(), 0);  // 2084 left: still above the resume mark
  // 100 bytes more leave 1984. The resume mark lies between 1984 and 2084, and crossing it opens
  // reception again.
  auto more = port_->Read(100);
  Advance(50);
  EXPECT_EQ(Ext()->RxAllowed.load(), 1);
  // This read finds the 1984 bytes left plus the 416 held back, 2400 in all. Each buffer is cut to
  // its Count before joining, since the reads may ask for more than they get.
  auto rest = port_->Read(4000);
  std::vector<std::uint8_t> got(part->buffer.begin(), part->buffer.begin() + part->Count());
  got.insert(got.end(), more->buffer.begin(), more->buffer.begin() + more->Count());
  got.insert(got.end(), rest->buffer.begin(), rest->buffer.begin() + rest->Count());
  EXPECT_EQ(got, data);
}

TEST_F(ReadTest, FullRingKeepsHeldBytesUntilThereIsRoom) {
  PortSetup setup;
  // Receives of 300 bytes do not divide 4096 evenly, so one of them must straddle the end of the
  // free space: 14 make 4200, which is 104 too many.
  setup.dwords = {{"EndPointCaps", 1}, {"RxReqSize", 300}};
  Load(setup);
  sim_->SetPacketSize("PIPE01", 100);
  ASSERT_EQ(port_->Open(), STATUS_SUCCESS);
  SERIAL_HANDFLOW hf{};
  ASSERT_EQ(port_->Get(IOCTL_SERIAL_GET_HANDFLOW, &hf), STATUS_SUCCESS);
  hf.XoffLimit = 0;  // hold only when the ring is full
  ASSERT_EQ(port_->Set(IOCTL_SERIAL_SET_HANDFLOW, hf), STATUS_SUCCESS);
  auto data = Sequence(4500);
  sim_->Inject(data);
  EXPECT_EQ(Ext()->ReceiveRing.Count, 4096u);
  // The 104 bytes already taken from the device but without room in the ring are kept aside and
  // must go in ahead of later data.
  EXPECT_EQ(Ext()->RxHeld, 104u);
  std::vector<std::uint8_t> got;
  // The limit of ten rounds makes lost bytes a failed comparison, not an endless loop. Each pause
  // gives the driver time to store the held bytes and receive more.
  for (int i = 0; i < 10 && got.size() < data.size(); ++i) {
    auto r = port_->Read(1500);
    got.insert(got.end(), r->buffer.begin(), r->buffer.begin() + r->Count());
    Advance(30);
  }
  EXPECT_EQ(got, data);
}

TEST_F(ReadTest, ReceiveErrorDoesNotEndReceptionForGood) {
  OpenPort();
  sim_->FailReads("PIPE01", STATUS_UNSUCCESSFUL, 1);
  sim_->Inject("");  // the pending receive comes back empty; the next one fails
  // After the failed receive none is outstanding, so "late" stays at the device until the loop
  // tries again.
  EXPECT_EQ(sim_->PendingReads("PIPE01"), 0);
  sim_->Inject("late");
  Advance(200);  // the loop tries again
  auto read = port_->Read(10);
  ASSERT_TRUE(read->Done());
  EXPECT_EQ(read->Text(), "late");
}

TEST_F(ReadTest, PurgeOfTheReceiveSide) {
  OpenPort();
  ASSERT_TRUE(port_->SetCommTimeouts({0, 0, 0, 0, 0}));
  auto pending = port_->Read(10);
  sim_->Inject("abc");
  // RXABORT ends the waiting read, which keeps the bytes it had taken. RXCLEAR below is the one
  // that empties the ring.
  ASSERT_TRUE(port_->PurgeComm(SERIAL_PURGE_RXABORT));
  ASSERT_TRUE(pending->Done());
  EXPECT_EQ(pending->Status(), STATUS_CANCELLED);
  EXPECT_EQ(pending->Text(), "abc");
  // With no read waiting these bytes go to the ring, where the clear has to find them.
  sim_->Inject("def");
  ASSERT_TRUE(port_->PurgeComm(SERIAL_PURGE_RXCLEAR));
  SERIAL_STATUS st{};
  ASSERT_TRUE(port_->ClearCommError(&st));
  EXPECT_EQ(st.AmountInInQueue, 0u);
  // Neither purge may stop reception: new bytes arrive as before, with no trace of "def".
  sim_->Inject("ghij");
  auto after = port_->Read(4);
  ASSERT_TRUE(after->Done());
  EXPECT_EQ(after->Text(), "ghij");
}

TEST_F(ReadTest, ReadsAndWritesAfterSurpriseRemovalAreRefused) {
  OpenPort();
  auto pending = port_->Send(IRP_MJ_READ, 0, {}, 0, 5);
  EXPECT_EQ(Pnp(IRP_MN_SURPRISE_REMOVAL), STATUS_SUCCESS);
  auto read = port_->Read(5);
  // Without the state check this read would succeed with no bytes, as reads do on an empty ring
  // after creation.
  EXPECT_EQ(read->Status(), STATUS_DELETE_PENDING);
  auto write = port_->Write("x");
  EXPECT_EQ(write->Status(), STATUS_DELETE_PENDING);
}

}  // namespace
}  // namespace sq5::test
