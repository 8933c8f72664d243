// Loading, naming, opening and closing the port: the requests the lower
// driver sees and the names the system sees.
#include "tests/vcom/vcom_fixture.h"

#include "platform/wdm/pool.h"

#include <algorithm>

namespace sq5::test {
namespace {

using namespace sq5::wdm;
using Lines = std::vector<std::string>;

// Compared as a whole, so order counts: the pipes are created and reset before the commands go
// out, and the reads start last.
const Lines kOpenSequence = {
    "CREATE PIPE00", "CREATE PIPE01", "CREATE PIPE02", "RESET PIPE00",  "RESET PIPE01", "RESET PIPE02",
    "PACKETSIZE PIPE00", "PACKETSIZE PIPE01", "CMD 03 01", "CMD 01 03", "READ PIPE01", "READ PIPE02"};

// Each pipe is aborted before it is reset, and no pipe is closed until the last command has been
// sent.
const Lines kCloseSequence = {"ABORT PIPE00", "RESET PIPE00", "ABORT PIPE01", "RESET PIPE01", "ABORT PIPE02",
                              "RESET PIPE02", "CMD 03 00",    "CLOSE PIPE00", "CLOSE PIPE01", "CLOSE PIPE02"};

// Drops the lines that start with READ. The status loop issues reads as time advances, so their
// number depends on timing and would upset an exact comparison.
Lines WithoutReads(const Lines& log) {
  Lines out;
  for (const auto& l : log)
    if (l.rfind("READ", 0) != 0) out.push_back(l);
  return out;
}

TEST_F(VcomTest, StartPublishesTheComName) {
  Load();
  EXPECT_EQ(Narrow(Ext()->DeviceName), "\\Device\\KOVAvcom0");
  EXPECT_EQ(Narrow(SymbolicLinkTarget(u"\\DosDevices\\COM7")), "\\Device\\KOVAvcom0");
  auto value = DeviceMapValue("SERIALCOMM", u"\\Device\\KOVAvcom0");
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(value->type, REG_SZ);
  // The string is stored as UTF-16 with its terminator: four characters and a null make ten bytes.
  EXPECT_EQ(value->data, (std::vector<std::uint8_t>{'C', 0, 'O', 0, 'M', 0, '7', 0, 0, 0}));
  auto interfaces = DeviceInterfaces();
  ASSERT_EQ(interfaces.size(), 1u);
  EXPECT_TRUE(interfaces[0].enabled);
  EXPECT_NE(Narrow(interfaces[0].link).find("{86e0d1e0-8089-11d0-9ce4-08003e301f73}"), std::string::npos);
  EXPECT_EQ(device_->DeviceType, FILE_DEVICE_SERIAL_PORT);
  EXPECT_TRUE(device_->Flags & DO_BUFFERED_IO);
  EXPECT_TRUE(device_->Flags & DO_POWER_PAGABLE);
  // The system refuses to open a device while this flag is set, so the driver must have cleared it
  // by now.
  EXPECT_FALSE(device_->Flags & DO_DEVICE_INITIALIZING);
  EXPECT_EQ(ResolveForOpen(u"\\DosDevices\\COM7"), device_);
}

TEST_F(VcomTest, RemovalWithdrawsTheNameAndFreesEverything) {
  Load();
  EXPECT_EQ(Remove(), STATUS_SUCCESS);
  EXPECT_TRUE(SymbolicLinkTarget(u"\\DosDevices\\COM7").empty());
  EXPECT_EQ(DeviceMapValueCount("SERIALCOMM"), 0);
  // The interface stays registered after removal and is only disabled, so the entry can still be
  // indexed.
  EXPECT_FALSE(DeviceInterfaces()[0].enabled);
  EXPECT_EQ(FindDevice(u"\\Device\\KOVAvcom0"), nullptr);
}

TEST_F(VcomTest, NextDeviceTakesTheLowestFreeNumber) {
  ResetKernel();
  DeviceObject* other = nullptr;
  UnicodeString taken = ConstString(u"\\Device\\KOVAvcom0");
  ASSERT_EQ(CreateDevice(nullptr, 0, &taken, FILE_DEVICE_UNKNOWN, 0, false, &other), STATUS_SUCCESS);
  PortSetup setup;
  // The kernel was reset above by hand; a second reset inside Load would drop the device that
  // holds number 0.
  setup.reset = false;
  Load(setup);
  EXPECT_EQ(Narrow(Ext()->DeviceName), "\\Device\\KOVAvcom1");
  Remove();
  // This device was created by the test and not by the driver, so removing the port does not
  // delete it.
  DeleteDevice(other);
}

// Numbers 0 to 999 are occupied, so the search for a free name runs out. AddDevice is called
// directly because its failure is the expected result, and the lower device must be left with
// nothing attached.
TEST_F(VcomTest, AllThousandNamesTakenRefusesTheDevice) {
  ResetKernel();
  std::vector<DeviceObject*> others;
  for (int n = 0; n < 1000; ++n) {
    std::u16string name = u"\\Device\\KOVAvcom" + ToU16(std::to_string(n));
    UnicodeString us = ConstString(name.c_str());
    DeviceObject* d = nullptr;
    ASSERT_EQ(CreateDevice(nullptr, 0, &us, FILE_DEVICE_UNKNOWN, 0, false, &d), STATUS_SUCCESS);
    others.push_back(d);
  }
  NTSTATUS status;
  driver_ = LoadDriver(DriverEntry, "KOVAvcom", &status);
  sim_ = std::make_unique<SimUsbDevice>();
  EXPECT_EQ(driver_->AddDevice(driver_, sim_->Pdo()), STATUS_OBJECT_NAME_COLLISION);
  EXPECT_EQ(sim_->Pdo()->AttachedDevice, nullptr);
  for (DeviceObject* d : others) DeleteDevice(d);
}

// Each round makes one step of device creation fail and expects the earlier steps to be rolled
// back. The fault is set after the driver is loaded, so it strikes in AddDevice.
TEST_F(VcomTest, FailuresDuringCreationUndoEverything) {
  const char* sites[] = {"RegisterDeviceInterface", "pool:init", "pool:circ"};
  for (const char* site : sites) {
    SCOPED_TRACE(site);
    ResetKernel();
    NTSTATUS status;
    driver_ = LoadDriver(DriverEntry, "KOVAvcom", &status);
    sim_ = std::make_unique<SimUsbDevice>();
    InjectFault(site, STATUS_INSUFFICIENT_RESOURCES);
    EXPECT_EQ(driver_->AddDevice(driver_, sim_->Pdo()), STATUS_INSUFFICIENT_RESOURCES);
    EXPECT_EQ(sim_->Pdo()->AttachedDevice, nullptr);
    EXPECT_EQ(DeviceObjectCount(), 1);  // the lower device only
    // The lower device is the one object still alive here; it has to go before the check for
    // leftovers.
    sim_.reset();
    CheckClean();
  }
  driver_ = nullptr;
}

TEST_F(VcomTest, MissingPortNameFailsTheStartWithoutLinks) {
  PortSetup setup;
  setup.portName = "";
  setup.start = false;
  Load(setup);
  EXPECT_EQ(Pnp(IRP_MN_START_DEVICE), STATUS_OBJECT_NAME_NOT_FOUND);
  EXPECT_EQ(DeviceMapValueCount("SERIALCOMM"), 0);
  // A null buffer shows that the failed start kept no link name that a later removal would try to
  // withdraw.
  EXPECT_EQ(Ext()->DosName.Buffer, nullptr);
}

TEST_F(VcomTest, PortNameThatCannotBePublishedFailsTheStart) {
  const std::string names[] = {"", std::string(120, 'X'), std::string(200, 'Y')};
  for (const std::string& name : names) {
    SCOPED_TRACE(name.size());
    PortSetup setup;
    setup.start = false;
    setup.portName = "";
    Load(setup);
    // Written between load and start, so the start is what meets the name under test.
    SetHardwareString(sim_->Pdo(), "PortName", name);
    // Only failure is required, since the names may be refused for different reasons with
    // different codes.
    EXPECT_NE(Pnp(IRP_MN_START_DEVICE), STATUS_SUCCESS);
    EXPECT_EQ(DeviceMapValueCount("SERIALCOMM"), 0);
    EXPECT_EQ(Ext()->DosName.Buffer, nullptr);
    Remove();
    CheckClean();
  }
}

TEST_F(VcomTest, StopAndRestartKeepTheFirstLink) {
  Load();
  // Counted after the first start; an unchanged count after the restart proves that the name was
  // not published a second time.
  const int writes = DeviceMapWriteCount();
  EXPECT_EQ(Pnp(IRP_MN_STOP_DEVICE), STATUS_SUCCESS);
  EXPECT_EQ(Ext()->PnpState, 3);
  EXPECT_EQ(Pnp(IRP_MN_START_DEVICE), STATUS_SUCCESS);
  EXPECT_EQ(Ext()->PnpState, 1);
  EXPECT_EQ(DeviceMapWriteCount(), writes);
  EXPECT_EQ(Narrow(SymbolicLinkTarget(u"\\DosDevices\\COM7")), "\\Device\\KOVAvcom0");
}

TEST_F(VcomTest, TunablesAreReadWithTheirDefaultsAndLimits) {
  struct Case {
    std::map<std::string, std::uint32_t> dwords;
    std::uint32_t kick;
    std::int32_t ctl;
    std::uint32_t allowNull;
  };
  // A missing threshold stays 0, while an explicit 0 is raised to 1. The value 5000 is over the
  // limit and becomes 2048, not the nearest legal value, whereas 4095 is accepted as it is. The
  // poll period is kept signed, so 0xFFFFFFFF reads back as -1.
  const Case cases[] = {
      {{}, 0, 10, 1},
      {{{"TxKickThreshold", 0}}, 1, 10, 1},
      {{{"TxKickThreshold", 5000}}, 2048, 10, 1},
      {{{"TxKickThreshold", 4095}, {"CtlPollPeriod", 0xFFFFFFFFu}, {"TxAllowNullPacket", 0}}, 4095, -1, 0},
  };
  for (const Case& c : cases) {
    PortSetup setup;
    setup.dwords = c.dwords;
    // The device is never started here, so the values must already be in place before the start
    // request.
    setup.start = false;
    Load(setup);
    EXPECT_EQ(Ext()->TxKickThreshold, c.kick);
    EXPECT_EQ(Ext()->CtlPollPeriod, c.ctl);
    EXPECT_EQ(Ext()->TxAllowNullPacket, c.allowNull);
    EXPECT_EQ(Ext()->EndPointCaps, 0u);
    EXPECT_EQ(Ext()->BaudRate, 115200u);
    EXPECT_EQ(Ext()->ReadMode, 1);
    EXPECT_EQ(Ext()->Timeouts.ReadIntervalTimeout, 0xFFFFFFFFu);
    EXPECT_EQ(Ext()->LineControl.WordLength, 8);
    Remove();
    CheckClean();
    removed_ = false;
  }
  removed_ = true;
}

TEST_F(VcomTest, BinaryValueIsTakenAsItsFirstFourBytes) {
  PortSetup setup;
  setup.binaries = {{"RxReqSize", {0x00, 0x01, 0x00, 0x00}}};
  setup.start = false;
  Load(setup);
  // The bytes are taken in little-endian order: 00 01 00 00 is 0x00000100, which is 256.
  EXPECT_EQ(Ext()->RxReqSize, 256u);
}

TEST_F(VcomTest, OpenAndCloseSendTheirSequences) {
  Load();
  sim_->ClearLog();
  ASSERT_EQ(port_->Open(), STATUS_SUCCESS);
  EXPECT_EQ(sim_->Log(), kOpenSequence);
  EXPECT_EQ(Ext()->OpenCount.load(), 1);
  EXPECT_EQ(Ext()->ModemLines, 3);
  // 0xB0 is 0x10 for CTS, 0x20 for DSR and 0x80 for DCD; the ring bit 0x40 stays clear.
  EXPECT_EQ(Ext()->ModemStatus.load(), 0xB0u);  // the simulated machine reports 0x07
  EXPECT_EQ(sim_->PendingReads("PIPE01"), 1);

  // One handle at a time: the second open changes nothing.
  sim_->ClearLog();
  EXPECT_EQ(port_->Open(), STATUS_ACCESS_DENIED);
  EXPECT_TRUE(sim_->Log().empty());
  EXPECT_EQ(Ext()->OpenCount.load(), 1);

  Advance(50);  // the status loop polls meanwhile
  sim_->ClearLog();
  ASSERT_EQ(port_->Close(), STATUS_SUCCESS);
  // Reads issued while the clock advanced may appear in the log, so they are filtered out first.
  EXPECT_EQ(WithoutReads(sim_->Log()), kCloseSequence);
  EXPECT_EQ(Ext()->OpenCount.load(), 0);
  EXPECT_EQ(sim_->OpenPipeCount(), 0);
  // Close gives back the receive buffers, and the null pointers let the next open allocate them
  // afresh.
  EXPECT_EQ(Ext()->ReceiveRing.Storage, nullptr);
  EXPECT_EQ(Ext()->RxBuffer, nullptr);

  // The port opens again.
  ASSERT_EQ(port_->Open(), STATUS_SUCCESS);
  ASSERT_EQ(port_->Close(), STATUS_SUCCESS);
}

// Cleanup stops the transfers but keeps the pipes open; Close then finishes the job. Together they
// pin down which half does what.
TEST_F(VcomTest, CleanupStopsTheLoopsUntilClose) {
  Load();
  ASSERT_EQ(port_->Open(), STATUS_SUCCESS);
  sim_->ClearLog();
  EXPECT_EQ(port_->Cleanup(), STATUS_SUCCESS);
  Lines log = WithoutReads(sim_->Log());
  EXPECT_EQ(log, (Lines{"ABORT PIPE01", "RESET PIPE01", "ABORT PIPE02", "RESET PIPE02", "ABORT PIPE00",
                        "RESET PIPE00"}));
  EXPECT_EQ(sim_->PendingReads("PIPE01"), 0);
  auto read = port_->Read(4);  // a read after cleanup does not restart the loop
  EXPECT_EQ(sim_->PendingReads("PIPE01"), 0);
  sim_->ClearLog();
  ASSERT_EQ(port_->Close(), STATUS_SUCCESS);
  // PIPE01 and PIPE02 were stopped by the cleanup, so close aborts and resets PIPE00 alone before
  // it closes all three.
  EXPECT_EQ(sim_->Log(), (Lines{"ABORT PIPE00", "RESET PIPE00", "CMD 03 00", "CLOSE PIPE00", "CLOSE PIPE01",
                                "CLOSE PIPE02"}));
}

// This one status counts as a device without a usable status pipe, not as a failed open. The poll
// period becomes -1 and the modem lines are reported as on. The setting outlasts the close, so the
// second open does not try to create the pipe.
TEST_F(VcomTest, StatusPipeRefusedWithInvalidHandleIsSwitchedOff) {
  Load();
  sim_->FailCreate("PIPE02", STATUS_INVALID_HANDLE);
  sim_->ClearLog();
  ASSERT_EQ(port_->Open(), STATUS_SUCCESS);
  EXPECT_EQ(Ext()->CtlPollPeriod, -1);
  EXPECT_EQ(Ext()->ModemStatus.load(), 0xB0u);  // CTS, DSR and DCD on
  Lines log = sim_->Log();
  EXPECT_EQ(std::count(log.begin(), log.end(), "READ PIPE02"), 0);
  ASSERT_EQ(port_->Close(), STATUS_SUCCESS);
  sim_->ClearLog();
  ASSERT_EQ(port_->Open(), STATUS_SUCCESS);
  log = sim_->Log();
  EXPECT_EQ(std::count(log.begin(), log.end(), "CREATE PIPE02"), 0);
}

TEST_F(VcomTest, FailedOpenClosesWhatItOpenedAndLeavesThePortClosed) {
  Load();
  sim_->FailCreate("PIPE02", STATUS_ACCESS_DENIED);
  sim_->ClearLog();
  EXPECT_EQ(port_->Open(), STATUS_ACCESS_DENIED);
  // The third create fails, so just the two pipes already open are closed, and no reset or command
  // is sent.
  EXPECT_EQ(sim_->Log(), (Lines{"CREATE PIPE00", "CREATE PIPE01", "CREATE PIPE02", "CLOSE PIPE00", "CLOSE PIPE01"}));
  EXPECT_EQ(Ext()->OpenCount.load(), 0);
  EXPECT_EQ(sim_->OpenPipeCount(), 0);
  InjectFault("pool:crea", STATUS_INSUFFICIENT_RESOURCES);
  // Setting success lifts the earlier refusal, so the injected allocation failure alone decides
  // the second attempt.
  sim_->FailCreate("PIPE02", STATUS_SUCCESS);
  EXPECT_EQ(port_->Open(), STATUS_INSUFFICIENT_RESOURCES);
  EXPECT_EQ(sim_->OpenPipeCount(), 0);
  EXPECT_EQ(Ext()->ReceiveRing.Storage, nullptr);
}

TEST_F(VcomTest, TransferSizesFollowThePacketSizes) {
  PortSetup setup;
  setup.dwords = {{"EndPointCaps", 1}, {"TxKickThreshold", 100}};
  Load(setup);
  sim_->SetPacketSize("PIPE01", 512);
  ASSERT_EQ(port_->Open(), STATUS_SUCCESS);
  EXPECT_EQ(Ext()->TxPacketSize, 64u);
  // The threshold is rounded up to whole packets: 100 bytes need two packets of 64, which makes
  // 128.
  EXPECT_EQ(Ext()->TxKickThreshold, 128u);
  EXPECT_EQ(Ext()->RxReqSize, 512u);
  // Against the 4096-byte queue of a new open, these limits are one half and one eighth.
  EXPECT_EQ(Ext()->HandFlow.XonLimit, 2048);
  EXPECT_EQ(Ext()->HandFlow.XoffLimit, 512);
}

// A size set by the application belongs to that one open; the next open goes back to 4096 bytes.
TEST_F(VcomTest, QueueSizeDoesNotSurviveANewOpen) {
  Load();
  ASSERT_EQ(port_->Open(), STATUS_SUCCESS);
  ASSERT_TRUE(port_->SetupComm(32767, 32767));
  EXPECT_EQ(Ext()->ReceiveRing.Size, 32767u);
  ASSERT_EQ(port_->Close(), STATUS_SUCCESS);
  ASSERT_EQ(port_->Open(), STATUS_SUCCESS);
  EXPECT_EQ(Ext()->ReceiveRing.Size, 4096u);
  EXPECT_EQ(Ext()->InQueueSize, 4096u);
}

TEST_F(VcomTest, PoolTypeFollowsTheSystemVersion) {
  ResetKernel();
  // Version 6.1 has no non-executable pool type; it came with 6.2. The driver has to choose at run
  // time, and asking for the new type on the old system would be wrong.
  SetSystemVersion(0x06010000);
  PortSetup setup;
  // Load must not reset the kernel, or the version set above would be lost.
  setup.reset = false;
  Load(setup);
  for (const Allocation& a : AllocationHistory()) {
    if (a.tag == "circ" || a.tag == "crea") {
      EXPECT_EQ(a.type, NonPagedPool);
    }
  }
  Remove();
  removed_ = false;
  SetSystemVersion(0x0A000000);
  Load(setup);
  // The history can still hold entries from the first load, so one matching allocation of the new
  // type is enough; demanding it of every entry would fail on the old ones.
  bool sawNx = false;
  for (const Allocation& a : AllocationHistory())
    if (a.tag == "circ") sawNx = sawNx || a.type == NonPagedPoolNx;
  EXPECT_TRUE(sawNx);
}

}  // namespace
}  // namespace sq5::test
