/*
 * Builds and takes down the driver stack around each test. Load goes from the kernel up through
 * the driver, simulated device and port; TearDown undoes this in reverse and then checks for
 * leaks. Pnp and Power send requests to the top device and expect them complete on return. The
 * removed_ flag lets a test remove the device itself without TearDown doing it again.
 */
#include "tests/vcom/vcom_fixture.h"

#include "platform/wdm/pool.h"

namespace sq5::test {

using namespace sq5::wdm;

void VcomTest::Load(const PortSetup& setup) {
  // Without a reset the kernel state of an earlier Load survives. The running serial below keeps
  // device names distinct.
  if (setup.reset) ResetKernel(setup.mode);
  removed_ = false;
  NTSTATUS status = STATUS_UNSUCCESSFUL;
  driver_ = LoadDriver(DriverEntry, "KOVAvcom", &status);
  ASSERT_EQ(status, STATUS_SUCCESS);
  static int serial = 0;
  sim_ = std::make_unique<SimUsbDevice>("\\Device\\USBPDO-" + std::to_string(serial++));
  if (!setup.portName.empty()) SetHardwareString(sim_->Pdo(), "PortName", setup.portName);
  for (auto& [name, value] : setup.dwords) SetHardwareDword(sim_->Pdo(), name, value);
  for (auto& [name, value] : setup.binaries) SetHardwareValue(sim_->Pdo(), name, REG_BINARY, value);
  ASSERT_EQ(driver_->AddDevice(driver_, sim_->Pdo()), STATUS_SUCCESS);
  device_ = sim_->Pdo()->AttachedDevice;
  ASSERT_NE(device_, nullptr);
  port_ = std::make_unique<AppPort>(device_);
  if (setup.start) {
    ASSERT_EQ(Pnp(IRP_MN_START_DEVICE), STATUS_SUCCESS);
  }
}

NTSTATUS VcomTest::Pnp(std::uint8_t minor) {
  Irp* irp = AllocateIrp(device_->StackSize);
  // PnP requests start out as not supported, so a minor that no driver handles comes back with
  // this status.
  irp->IoStatus.Status = STATUS_NOT_SUPPORTED;
  StackLocation* next = NextStack(irp);
  next->MajorFunction = IRP_MJ_PNP;
  next->MinorFunction = minor;
  CallDriver(device_, irp);
  EXPECT_TRUE(irp->Completed.load());
  const NTSTATUS status = irp->IoStatus.Status;
  FreeIrp(irp);
  return status;
}

NTSTATUS VcomTest::Power(std::uint8_t minor, POWER_STATE_TYPE type, int state) {
  Irp* irp = AllocateIrp(device_->StackSize);
  StackLocation* next = NextStack(irp);
  next->MajorFunction = IRP_MJ_POWER;
  next->MinorFunction = minor;
  next->PowerType = type;
  next->PowerState = state;
  CallDriver(device_, irp);
  EXPECT_TRUE(irp->Completed.load());
  const NTSTATUS status = irp->IoStatus.Status;
  FreeIrp(irp);
  return status;
}

NTSTATUS VcomTest::Remove() {
  const NTSTATUS status = Pnp(IRP_MN_REMOVE_DEVICE);
  removed_ = true;
  return status;
}

void VcomTest::CheckClean() {
  for (const Allocation& a : OutstandingAllocations())
    ADD_FAILURE() << "not freed: " << a.size << " bytes of tag " << a.tag;
  for (const std::string& v : TakeViolations()) ADD_FAILURE() << "kernel rule broken: " << v;
  EXPECT_EQ(OpenKeyCount(), 0);
}

void VcomTest::TearDown() {
  if (device_ && !removed_) {
    // An open port must be closed first, or removal would wait for it.
    if (Ext()->OpenCount.load() > 0) {
      port_->Cleanup();
      port_->Close();
    }
    Remove();
  }
  if (driver_) UnloadDriverObject(driver_);
  // The hook may refer to locals of the finished test, so it goes before pending work is run.
  SetIdleHook(nullptr);
  // On the virtual clock deferred work runs only when driven, so what is left runs before the leak
  // check.
  if (KernelMode() == Mode::Virtual) RunPending();
  sim_.reset();
  CheckClean();
  ShutdownKernel();
  // CheckClean took the earlier violations; these come from the shutdown.
  for (const std::string& v : TakeViolations()) ADD_FAILURE() << "kernel rule broken: " << v;
}

}  // namespace sq5::test
