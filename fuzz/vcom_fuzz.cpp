// Drives the virtual COM-port driver with an arbitrary script against a
// simulated lower USB device on the virtual clock: bytes arriving on the
// receive pipe, reads of any length under any time-outs, writes, purges,
// every serial device control with arbitrary input and output sizes, and
// time passing. At the end the port is closed and the device removed; a
// request never completed, memory not freed or a kernel rule broken stops
// the run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/wdm/io.h"
#include "platform/wdm/kernel.h"
#include "platform/wdm/pool.h"
#include "platform/wdm/registry.h"
#include "platform/wdm/serial.h"
#include "tests/vcom/app_port.h"
#include "tests/vcom/sim_usb_device.h"
#include "vcom/vcom.h"

using namespace sq5::wdm;
using sq5::test::AppPort;
using sq5::test::Request;
using sq5::test::SimUsbDevice;

namespace {

// Reads the script: each step takes what it needs, 0 past the end.
struct Script {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool More() const { return at < size; }
  uint8_t Byte() { return at < size ? data[at++] : 0; }
  uint32_t Word() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t{Byte()} << (8 * i);
    return v;
  }
  std::vector<uint8_t> Bytes(size_t n) {
    std::vector<uint8_t> v;
    while (n-- > 0 && More()) v.push_back(Byte());
    return v;
  }
};

NTSTATUS SendPnp(DeviceObject* device, std::uint8_t minor) {
  Irp* irp = AllocateIrp(device->StackSize);
  irp->IoStatus.Status = STATUS_NOT_SUPPORTED;
  StackLocation* next = NextStack(irp);
  next->MajorFunction = IRP_MJ_PNP;
  next->MinorFunction = minor;
  CallDriver(device, irp);
  const NTSTATUS status = irp->IoStatus.Status;
  if (!irp->Completed.load()) std::abort();
  FreeIrp(irp);
  return status;
}

void Fail(const std::string& what) {
  std::fprintf(stderr, "vcom_fuzz: %s\n", what.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetKernel(Mode::Virtual);
  NTSTATUS status = STATUS_UNSUCCESSFUL;
  DriverObject* driver = LoadDriver(DriverEntry, "KOVAvcom", &status);
  if (status != STATUS_SUCCESS) Fail("driver did not load");
  auto sim = std::make_unique<SimUsbDevice>("\\Device\\USBPDO-0");
  SetHardwareString(sim->Pdo(), "PortName", "COM7");
  SetHardwareDword(sim->Pdo(), "EndPointCaps", 1);
  Script script{data, size};
  // The first byte picks the transmit engine and the packet sizes.
  const uint8_t setup = script.Byte();
  SetHardwareDword(sim->Pdo(), "TxAsync", setup & 1);
  if (setup & 2) sim->SetPacketSize("PIPE01", 1 + (setup >> 4));
  if (driver->AddDevice(driver, sim->Pdo()) != STATUS_SUCCESS) Fail("device not added");
  DeviceObject* device = sim->Pdo()->AttachedDevice;
  auto port = std::make_unique<AppPort>(device);
  if (SendPnp(device, IRP_MN_START_DEVICE) != STATUS_SUCCESS) Fail("device not started");
  if (port->Open() != STATUS_SUCCESS) Fail("port not opened");

  std::vector<std::unique_ptr<Request>> pending;
  int steps = 0;
  while (script.More() && ++steps < 64) {
    switch (script.Byte() % 9) {
      case 0: sim->Inject(script.Bytes(script.Byte())); break;
      case 1: pending.push_back(port->Read(script.Word() % 8192)); break;
      case 2: pending.push_back(port->Write(script.Bytes(script.Byte()))); break;
      case 3: {  // a serial control by number, with input and output sizes
        const uint32_t code = 0x1B0000 + 4 * (script.Byte() % 42);
        const std::vector<uint8_t> in = script.Bytes(script.Byte() % 64);
        pending.push_back(port->Send(IRP_MJ_DEVICE_CONTROL, code, in, script.Byte() % 96));
        break;
      }
      case 4: {  // any control code
        const uint32_t code = script.Word();
        pending.push_back(port->Send(IRP_MJ_DEVICE_CONTROL, code, script.Bytes(8), 16));
        break;
      }
      case 5: {
        SERIAL_TIMEOUTS t{};
        t.ReadIntervalTimeout = script.Word();
        t.ReadTotalTimeoutMultiplier = script.Byte();
        t.ReadTotalTimeoutConstant = script.Word() % 100000;
        t.WriteTotalTimeoutMultiplier = script.Byte();
        t.WriteTotalTimeoutConstant = script.Word() % 100000;
        port->SetCommTimeouts(t);
        break;
      }
      case 6: Advance(script.Byte() * 4); break;
      case 7: sim->SetStatusByte(script.Byte()); break;
      case 8: port->PurgeComm(script.Byte() & 0x0F); break;
    }
    RunPending();
  }

  port->Cleanup();
  port->Close();
  Advance(100000);
  for (const auto& request : pending) {
    if (!request->Done()) Fail("a request was never completed");
  }
  pending.clear();
  SendPnp(device, IRP_MN_REMOVE_DEVICE);
  UnloadDriverObject(driver);
  RunPending();
  port.reset();
  sim.reset();
  for (const Allocation& a : OutstandingAllocations()) {
    Fail("not freed: " + std::to_string(a.size) + " bytes of tag " + a.tag);
  }
  for (const std::string& v : TakeViolations()) Fail("kernel rule broken: " + v);
  if (OpenKeyCount() != 0) Fail("registry key left open");
  ShutdownKernel();
  for (const std::string& v : TakeViolations()) Fail("kernel rule broken: " + v);
  return 0;
}
