// Plug and Play states, removal (surprise or orderly) while the port is
// open, power-down and power-up, and the converter's one-read-at-a-time
// scheduling.
#include "tests/vcom/vcom_fixture.h"

#include <algorithm>

namespace sq5::test {
namespace {

using namespace sq5::wdm;
using Bytes = std::vector<std::uint8_t>;

// PnpState is 1 while the device runs. A remove query moves it to 4 and a stop query to 2, and the
// matching cancel brings it back to 1.
TEST_F(VcomTest, QueryAndCancelRestoreTheEarlierState) {
  Load();
  EXPECT_EQ(Pnp(IRP_MN_QUERY_REMOVE_DEVICE), STATUS_SUCCESS);
  EXPECT_EQ(Ext()->PnpState, 4);
  EXPECT_EQ(Pnp(IRP_MN_CANCEL_REMOVE_DEVICE), STATUS_SUCCESS);
  EXPECT_EQ(Ext()->PnpState, 1);
  // A cancel with no query before it must succeed and leave the running state alone, so a stray
  // cancel cannot disturb the port.
  EXPECT_EQ(Pnp(IRP_MN_CANCEL_STOP_DEVICE), STATUS_SUCCESS);
  EXPECT_EQ(Ext()->PnpState, 1);
  EXPECT_EQ(Pnp(IRP_MN_QUERY_STOP_DEVICE), STATUS_SUCCESS);
  EXPECT_EQ(Ext()->PnpState, 2);
  EXPECT_EQ(Pnp(IRP_MN_CANCEL_STOP_DEVICE), STATUS_SUCCESS);
  EXPECT_EQ(Ext()->PnpState, 1);
  EXPECT_EQ(Pnp(IRP_MN_QUERY_CAPABILITIES), STATUS_NOT_SUPPORTED);  // passed down unchanged
}

TEST_F(VcomTest, SurpriseRemovalWhileOpen) {
  Load();
  ASSERT_EQ(port_->Open(), STATUS_SUCCESS);
  // With every time-out zero the read cannot end by itself, so it is still pending when the
  // removal comes.
  ASSERT_TRUE(port_->SetCommTimeouts({0, 0, 0, 0, 0}));
  ASSERT_TRUE(port_->SetCommMask(SERIAL_EV_RXCHAR));
  auto read = port_->Read(10);
  auto wait = port_->WaitCommEvent();
  ASSERT_FALSE(read->Done());

  // Surprise removal has to do its work at once, while the handle is still open: take away the COM
  // name and the registry value and cancel both pending requests. The device object itself goes
  // later, in Remove().
  EXPECT_EQ(Pnp(IRP_MN_SURPRISE_REMOVAL), STATUS_SUCCESS);
  EXPECT_EQ(Ext()->PnpState, 5);
  EXPECT_TRUE(SymbolicLinkTarget(u"\\DosDevices\\COM7").empty());
  EXPECT_EQ(DeviceMapValueCount("SERIALCOMM"), 0);
  ASSERT_TRUE(read->Done());
  EXPECT_EQ(read->Status(), STATUS_CANCELLED);
  ASSERT_TRUE(wait->Done());
  EXPECT_EQ(wait->Status(), STATUS_CANCELLED);
  // From here the state alone refuses requests. A new open fails with the same status as reads,
  // writes and controls on the old handle.
  EXPECT_EQ(port_->Read(1)->Status(), STATUS_DELETE_PENDING);
  EXPECT_EQ(port_->Write("x")->Status(), STATUS_DELETE_PENDING);
  EXPECT_EQ(port_->Ioctl(IOCTL_SERIAL_SET_DTR), STATUS_DELETE_PENDING);
  EXPECT_EQ(port_->Open(), STATUS_DELETE_PENDING);

  // Removal waits for the application to close its handle.
  std::vector<std::string> order;
  // Remove() blocks until the port is closed, so the close has to come from this hook, which runs
  // during the wait. Once OpenCount is 0 the hook returns false, as it has nothing left to do. The
  // order list then proves that the close came before the end of the removal.
  SetIdleHook([&] {
    if (Ext()->OpenCount.load() == 0) return false;
    order.push_back("close");
    port_->Cleanup();
    port_->Close();
    return true;
  });
  EXPECT_EQ(Remove(), STATUS_SUCCESS);
  order.push_back("removed");
  EXPECT_EQ(order, (std::vector<std::string>{"close", "removed"}));
  EXPECT_EQ(sim_->OpenPipeCount(), 0);
}

TEST_F(VcomTest, RemovalOfAnOpenPortWaitsForTheClose) {
  Load();
  ASSERT_EQ(port_->Open(), STATUS_SUCCESS);
  bool closed = false;
  // The flag lets the hook close the port a single time; a second call reports that there is no
  // more work.
  SetIdleHook([&] {
    if (closed) return false;
    closed = true;
    EXPECT_EQ(port_->Cleanup(), STATUS_SUCCESS);
    EXPECT_EQ(port_->Close(), STATUS_SUCCESS);
    return true;
  });
  EXPECT_EQ(Remove(), STATUS_SUCCESS);
  EXPECT_TRUE(closed);
  EXPECT_EQ(FindDevice(u"\\Device\\KOVAvcom0"), nullptr);
}

TEST_F(VcomTest, PowerDownAndUpReappliesTheSettings) {
  Load();
  ASSERT_EQ(port_->Open(), STATUS_SUCCESS);
  ASSERT_EQ(port_->Set(IOCTL_SERIAL_SET_BAUD_RATE, std::uint32_t{19200}), STATUS_SUCCESS);
  ASSERT_TRUE(port_->SetCommTimeouts({0, 0, 0, 0, 0}));
  // This read stays queued across the whole power cycle and is the proof at the end that reception
  // started again.
  auto read = port_->Read(4);
  sim_->ClearLog();
  EXPECT_EQ(Power(IRP_MN_QUERY_POWER, DevicePowerState, PowerDeviceD3), STATUS_SUCCESS);
  EXPECT_EQ(Ext()->PortPowerState.load(), 1);  // a query stops nothing
  EXPECT_EQ(Power(IRP_MN_SET_POWER, DevicePowerState, PowerDeviceD3), STATUS_SUCCESS);
  EXPECT_EQ(Ext()->PortPowerState.load(), 2);
  // The driver takes back its own receive from the in pipe before the device loses power, while
  // the application's read stays in the queue.
  EXPECT_EQ(sim_->PendingReads("PIPE01"), 0);
  EXPECT_FALSE(read->Done());  // queued reads stay
  // While the port is powered down a direct attempt to restart reception must be refused, or a
  // transfer would go to a sleeping device.
  EXPECT_EQ(KickReceive(Ext()), STATUS_POWER_STATE_INVALID);

  sim_->ClearLog();
  EXPECT_EQ(Power(IRP_MN_SET_POWER, DevicePowerState, PowerDeviceD0), STATUS_SUCCESS);
  EXPECT_EQ(Ext()->PortPowerState.load(), 1);
  // Power-up sends the settings again, in this order. The last command carries the 19200 baud set
  // before power-down.
  EXPECT_EQ(sim_->Commands(), (std::vector<Bytes>{{3, 1}, {1, 3}, {0, 0x05}}));
  // Four bytes fill the four-byte read, so it completes without any new request from the
  // application.
  sim_->Inject("data");
  ASSERT_TRUE(read->Done());
  EXPECT_EQ(read->Text(), "data");
}

TEST_F(VcomTest, RefusedPowerChangeLeavesThePortWorking) {
  Load();
  ASSERT_EQ(port_->Open(), STATUS_SUCCESS);
  // The device below refuses the change, so the port must stay in power state 1, with both
  // reception and writing still working.
  sim_->FailPower(STATUS_UNSUCCESSFUL);
  EXPECT_EQ(Power(IRP_MN_SET_POWER, DevicePowerState, PowerDeviceD2), STATUS_UNSUCCESSFUL);
  EXPECT_EQ(Ext()->PortPowerState.load(), 1);
  sim_->Inject("still");
  auto read = port_->Read(10);
  EXPECT_EQ(read->Text(), "still");
  auto write = port_->Write("ok");
  EXPECT_EQ(write->Count(), 2u);
}

// With no open handle there is nothing to set up again, so the return to full power sends no
// commands.
TEST_F(VcomTest, FullPowerWhileClosedOnlyMarksTheState) {
  Load();
  EXPECT_EQ(Power(IRP_MN_SET_POWER, DevicePowerState, PowerDeviceD3), STATUS_SUCCESS);
  EXPECT_EQ(Ext()->PortPowerState.load(), 2);
  sim_->ClearLog();
  EXPECT_EQ(Power(IRP_MN_SET_POWER, DevicePowerState, PowerDeviceD0), STATUS_SUCCESS);
  EXPECT_EQ(Ext()->PortPowerState.load(), 1);
  EXPECT_TRUE(sim_->Commands().empty());
  EXPECT_EQ(Power(IRP_MN_SET_POWER, SystemPowerState, 1), STATUS_SUCCESS);
}

TEST_F(VcomTest, ConverterSendsReadsOneAtATimeAlternating) {
  PortSetup setup;
  setup.dwords = {{"EndPointCaps", 1}, {"UsbComConverter", 1}, {"CtlPollPeriod", 0}};
  Load(setup);
  // Reads must be logged from before the open, since the check below counts the READ lines.
  sim_->LogReads(true);
  ASSERT_EQ(port_->Open(), STATUS_SUCCESS);
  Advance(15);
  // One byte every 25 ms gives the scheduler time for several turns; at no step may a second
  // receive be queued on the in pipe.
  for (char c : std::string("abcd")) {
    sim_->Inject(std::string(1, c));
    Advance(25);
    EXPECT_LE(sim_->PendingReads("PIPE01"), 1);
  }
  std::vector<std::string> reads;
  for (const auto& l : sim_->Log())
    if (l.rfind("READ", 0) == 0) reads.push_back(l);
  // After the open's own status read: receive, status, receive, ...
  ASSERT_GE(reads.size(), 8u);
  // Index 0, the read made by the open, is left out. With 8 entries i runs from 1 to 6 and
  // compares the pairs 1-2 up to 6-7; two equal neighbours would mean that one pipe had two turns
  // in a row.
  for (std::size_t i = 1; i + 1 < reads.size(); ++i) EXPECT_NE(reads[i], reads[i + 1]) << i;
  auto read = port_->Read(10);
  EXPECT_EQ(read->Text(), "abcd");
  EXPECT_EQ(port_->Close(), STATUS_SUCCESS);
  // Close must stop the worker and clear its pointer, so that the next open can start another one.
  EXPECT_EQ(Ext()->Worker.load(), nullptr);
  ASSERT_EQ(port_->Open(), STATUS_SUCCESS);  // a new scheduler
  EXPECT_NE(Ext()->Worker.load(), nullptr);
}

}  // namespace
}  // namespace sq5::test
