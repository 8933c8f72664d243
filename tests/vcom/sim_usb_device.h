// A simulated lower USB driver of the machine link: three pipes, pending
// reads fed by injected bytes, recorded transfers and command bytes, and
// held, failed and partial completions, abort and reset.
#pragma once

#include "platform/wdm/io.h"

#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace sq5::test {

class SimUsbDevice {
 public:
  // Creates the lower driver and its physical device object.
  explicit SimUsbDevice(const std::string& name = "\\Device\\USBPDO-0");
  ~SimUsbDevice();
  SimUsbDevice(const SimUsbDevice&) = delete;
  SimUsbDevice& operator=(const SimUsbDevice&) = delete;

  wdm::DeviceObject* Pdo() const { return pdo_; }

  // Bytes from the machine: they complete a pending receive or wait for one.
  void Inject(const std::vector<std::uint8_t>& bytes);
  void Inject(const std::string& text) { Inject(std::vector<std::uint8_t>(text.begin(), text.end())); }
  // Bytes that arrive `ms` from now (a timer of the simulated device).
  void InjectLater(std::int64_t ms, const std::vector<std::uint8_t>& bytes);
  // The line-status byte returned by status reads.
  void SetStatusByte(std::uint8_t value);

  // What the driver sent.
  std::vector<std::string> Log();
  void ClearLog();
  std::vector<std::vector<std::uint8_t>> Commands();
  std::vector<std::uint8_t> Written();
  std::vector<std::uint32_t> TransferSizes();  // transmit transfers, in order
  int PendingReads(const std::string& pipe);
  int HeldTransfers();
  int OpenPipeCount();

  // Behaviour.
  void SetPacketSize(const std::string& pipe, std::uint32_t size);
  void FailCreate(const std::string& pipe, NTSTATUS status);
  void FailNextCommand(NTSTATUS status);
  void FailReads(const std::string& pipe, NTSTATUS status, int count);
  // Transmits stay pending until released; a held transfer that ignores
  // cancel ends only by release or abort.
  void HoldTransfers(bool hold, bool cancellable = true);
  void ReleaseHeld(NTSTATUS status = STATUS_SUCCESS);
  void FailTransfers(NTSTATUS status, int count);
  void LimitTransfers(std::uint32_t maxBytes);  // partial completions
  void FailPower(NTSTATUS status);
  // Logs every receive/status read (off by default: they repeat).
  void LogReads(bool on) { logReads_ = on; }

 private:
  static NTSTATUS Dispatch(wdm::DeviceObject* device, wdm::Irp* irp);
  static void CancelPending(wdm::DeviceObject* device, wdm::Irp* irp);
  NTSTATUS Handle(wdm::Irp* irp);
  NTSTATUS HandleRead(wdm::Irp* irp, const std::string& pipe);
  NTSTATUS HandleControl(wdm::Irp* irp, const std::string& pipe);
  NTSTATUS HandleTransmit(wdm::Irp* irp);
  NTSTATUS Pend(wdm::Irp* irp, std::deque<wdm::Irp*>& queue);
  void AbortPipe(const std::string& pipe);
  void FillRead(wdm::Irp* irp);  // mutex held
  void Note(const std::string& line);

  struct Later {
    wdm::Timer timer;
    wdm::Dpc dpc;
    SimUsbDevice* self;
    std::vector<std::uint8_t> bytes;
  };
  static void LaterDpc(wdm::Dpc*, void* context, void*, void*);
  std::list<Later> later_;

  wdm::DriverObject* driver_ = nullptr;
  wdm::DeviceObject* pdo_ = nullptr;
  std::mutex m_;
  std::vector<std::string> log_;
  std::vector<std::vector<std::uint8_t>> commands_;
  std::vector<std::uint8_t> written_;
  std::vector<std::uint32_t> transferSizes_;
  std::deque<std::uint8_t> rx_;
  std::uint8_t statusByte_ = 0x07;
  std::map<std::string, std::deque<wdm::Irp*>> pendingReads_;
  std::deque<wdm::Irp*> held_;
  std::set<wdm::Irp*> uncancellable_;
  std::map<std::string, std::uint32_t> packetSize_;
  std::map<std::string, NTSTATUS> createFailure_;
  std::map<std::string, std::pair<NTSTATUS, int>> readFailure_;
  std::map<std::string, bool> open_;
  NTSTATUS commandFailure_ = STATUS_SUCCESS;
  bool hold_ = false;
  bool holdCancellable_ = true;
  NTSTATUS transferFailure_ = STATUS_SUCCESS;
  int transferFailures_ = 0;
  std::uint32_t transferLimit_ = 0;
  NTSTATUS powerFailure_ = STATUS_SUCCESS;
  bool logReads_ = false;
};

}  // namespace sq5::test
