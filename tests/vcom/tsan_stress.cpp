// Stress run of the driver with timers and deferred calls on real threads:
// the simulated machine sends and reads while application threads read,
// write and wait for events, for both transmit engines and with the
// converter's scheduler thread. Built with ThreadSanitizer; exits non-zero
// on lost data, leaks or broken kernel rules.
#include "platform/wdm/io.h"
#include "platform/wdm/kernel.h"
#include "platform/wdm/pool.h"
#include "platform/wdm/registry.h"
#include "tests/vcom/app_port.h"
#include "tests/vcom/sim_usb_device.h"
#include "vcom/vcom.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

namespace {

using namespace sq5::wdm;
using sq5::test::AppPort;
using sq5::test::Request;
using sq5::test::SimUsbDevice;

// A plain int is enough: while the threads run only the writer calls Check, and the main thread
// touches the count before they start and after they are joined.
int g_failures = 0;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "stress: %s\n", what);
    ++g_failures;
  }
}

// Polls because requests complete on other threads. The 30 s bound turns a lost completion into a
// failed check later instead of a hang.
void WaitDone(Request& r) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!r.Done() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::microseconds(50));
}

// Reads the status right after CallDriver, so it relies on the request being complete on return.
NTSTATUS Pnp(DeviceObject* device, std::uint8_t minor) {
  Irp* irp = AllocateIrp(device->StackSize);
  StackLocation* next = NextStack(irp);
  next->MajorFunction = IRP_MJ_PNP;
  next->MinorFunction = minor;
  CallDriver(device, irp);
  const NTSTATUS status = irp->IoStatus.Status;
  FreeIrp(irp);
  return status;
}

// Fixed seeds give the same bytes on each run, so only the thread timing varies.
std::vector<std::uint8_t> Pattern(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> v(n);
  for (auto& b : v) b = static_cast<std::uint8_t>(rng());
  return v;
}

// Builds the kernel, driver and device, runs four threads against the port, then takes everything
// down and looks for leaks. The registry values are written before AddDevice, so they are there
// whenever the driver reads them.
void RunOnce(bool async, bool converter) {
  ResetKernel(Mode::Threaded);
  NTSTATUS status;
  DriverObject* driver = LoadDriver(DriverEntry, "KOVAvcom", &status);
  auto sim = std::make_unique<SimUsbDevice>("\\Device\\USBPDO-stress");
  SetHardwareString(sim->Pdo(), "PortName", "COM9");
  SetHardwareDword(sim->Pdo(), "EndPointCaps", 1);
  SetHardwareDword(sim->Pdo(), "CtlPollPeriod", 1);
  SetHardwareDword(sim->Pdo(), "TxAsync", async ? 1 : 0);
  SetHardwareDword(sim->Pdo(), "TxKickThreshold", 512);
  if (converter) {
    // Reads go out one at a time, 10 ms apart: fewer, larger receives.
    SetHardwareDword(sim->Pdo(), "UsbComConverter", 1);
    // Replaces the poll period of 1 set above.
    SetHardwareDword(sim->Pdo(), "CtlPollPeriod", 0);
    SetHardwareDword(sim->Pdo(), "RxReqSize", 1024);
  }
  Check(driver->AddDevice(driver, sim->Pdo()) == STATUS_SUCCESS, "device not added");
  DeviceObject* device = sim->Pdo()->AttachedDevice;
  Check(Pnp(device, IRP_MN_START_DEVICE) == STATUS_SUCCESS, "start failed");
  AppPort port(device);
  Check(port.Open() == STATUS_SUCCESS, "open failed");
  // With these values a read returns as soon as it has some bytes, or empty after 20 ms, so the
  // reader has to loop. The zeros leave writes without a time-out.
  Check(port.SetCommTimeouts({0xFFFFFFFFu, 0xFFFFFFFFu, 20, 0, 0}), "time-outs refused");
  Check(port.SetCommMask(SERIAL_EV_RXCHAR | SERIAL_EV_CTS | SERIAL_EV_TXEMPTY), "mask refused");

  // The converter run gets a sixth of the bytes, since its receives are spaced 10 ms apart.
  const auto incoming = Pattern(converter ? 20000 : 120000, 1);
  const auto outgoing = Pattern(60000, 2);
  std::atomic<bool> stop{false};

  std::thread machine([&] {
    std::mt19937 rng(3);
    std::size_t pos = 0;
    while (pos < incoming.size()) {
      // Chunks are 1 to 300 bytes long, and the min cuts the last one to what is left. Each thread
      // has its own generator, so they share no random state.
      std::size_t n = std::min<std::size_t>(incoming.size() - pos, 1 + rng() % 300);
      sim->Inject(std::vector<std::uint8_t>(incoming.begin() + pos, incoming.begin() + pos + n));
      pos += n;
      if (rng() % 8 == 0) sim->SetStatusByte(static_cast<std::uint8_t>(rng() & 0x0F));
      std::this_thread::sleep_for(std::chrono::microseconds(rng() % 200));
    }
  });
  std::vector<std::uint8_t> received;
  std::thread reader([&] {
    // If bytes are lost the loop ends after 60 s, and the comparison after the joins reports it.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (received.size() < incoming.size() && std::chrono::steady_clock::now() < until) {
      auto r = port.Read(700);
      WaitDone(*r);
      received.insert(received.end(), r->buffer.begin(), r->buffer.begin() + r->Count());
    }
  });
  std::thread writer([&] {
    std::mt19937 rng(4);
    std::size_t pos = 0;
    while (pos < outgoing.size()) {
      std::size_t n = std::min<std::size_t>(outgoing.size() - pos, 1 + rng() % 2000);
      auto w = port.Write(std::vector<std::uint8_t>(outgoing.begin() + pos, outgoing.begin() + pos + n));
      WaitDone(*w);
      Check(w->Count() == n, "write not complete");
      pos += n;
    }
  });
  std::thread waiter([&] {
    while (!stop.load()) {
      auto w = port.WaitCommEvent();
      WaitDone(*w);
    }
  });

  machine.join();
  reader.join();
  writer.join();
  // Set before the mask changes, so that a waiter woken by the change sees it and leaves its loop.
  stop = true;
  port.SetCommMask(SERIAL_EV_RXCHAR);  // ends a pending wait
  waiter.join();

  Check(received == incoming, "received bytes differ from what the machine sent");
  // A completed write is not taken as proof that its bytes reached the device, so they get up to
  // 10 s. Written returns a copy made under the device's lock, which makes polling it from here
  // possible.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (sim->Written().size() < outgoing.size() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  Check(sim->Written() == outgoing, "written bytes differ from what the application wrote");

  // The order matters: the port is closed before the device is removed, the driver unloaded after
  // that, and the kernel shut down before leaks are counted, so that nothing still in use is
  // reported.
  Check(port.Cleanup() == STATUS_SUCCESS, "cleanup failed");
  Check(port.Close() == STATUS_SUCCESS, "close failed");
  Check(Pnp(device, IRP_MN_REMOVE_DEVICE) == STATUS_SUCCESS, "removal failed");
  UnloadDriverObject(driver);
  sim.reset();
  ShutdownKernel();
  for (const auto& a : OutstandingAllocations()) {
    std::fprintf(stderr, "stress: not freed: %zu bytes of tag %s\n", a.size, a.tag.c_str());
    ++g_failures;
  }
  for (const auto& v : TakeViolations()) {
    std::fprintf(stderr, "stress: kernel rule broken: %s\n", v.c_str());
    ++g_failures;
  }
}

}  // namespace

// Runs the synchronous engine, the asynchronous one, and the asynchronous one with the converter.
// The summary is all or nothing: one failed check in any run reports all three as failed.
int main() {
  RunOnce(false, false);
  RunOnce(true, false);
  RunOnce(true, true);
  std::printf("stress: %d passed, %d failed\n", g_failures == 0 ? 3 : 0, g_failures == 0 ? 0 : 3);
  return g_failures == 0 ? 0 : 1;
}
