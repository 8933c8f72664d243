/*
 * Stands in for the USB driver below the one under test: it answers requests sent to its device
 * object from scripted state and records what arrived. Dispatch finds the object through the
 * device extension, and Handle sorts requests into reads, control codes and the rest. Requests
 * that cannot finish at once wait in pendingReads_ or held_ and leave by Inject, ReleaseHeld, an
 * abort or CancelPending. The mutex m_ covers the queues and the records, and is dropped before a
 * request is completed, since completion can send the next request straight back here.
 */
#include "tests/vcom/sim_usb_device.h"

#include "vcom/usb_lower.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace sq5::test {

using namespace sq5::wdm;

namespace {

// Gives the pipe name that keys the maps and log lines: a file name of \PIPE01 becomes PIPE01. A
// request without a file object yields an empty name.
std::string PipeOf(Irp* irp) {
  StackLocation* loc = CurrentStack(irp);
  if (!loc || !loc->File) return "";
  std::string name = Narrow(loc->File->FileName);
  if (!name.empty() && name[0] == '\\') name.erase(0, 1);
  return name;
}

// Both IoStatus fields must be set before CompleteRequest, after which the owner may already have
// freed the IRP. Callers therefore return a status kept in a local and do not read it back from
// the IRP.
void Finish(Irp* irp, NTSTATUS status, std::uintptr_t information) {
  irp->IoStatus.Status = status;
  irp->IoStatus.Information = information;
  CompleteRequest(irp, IO_NO_INCREMENT);
}

// Requests that were pending complete later, from the device's own
// deferred work: at dispatch level.
void FinishLater(Irp* irp, NTSTATUS status, std::uintptr_t information) {
  // The max keeps a caller that is already at or above dispatch level where it is, as raising must
  // not lower the level.
  KIRQL old = RaiseIrql(std::max<KIRQL>(CurrentIrql(), DISPATCH_LEVEL));
  Finish(irp, status, information);
  LowerIrql(old);
}

// Takes a pending request back from its cancel routine; false when a cancel
// already owns it.
bool Reclaim(Irp* irp) { return SetCancelRoutine(irp, nullptr) != nullptr; }

// Each byte takes a blank, two digits and the terminator, which fills buf exactly. The bytes 0A FF
// give " 0A FF", and the leading blank separates them from the CMD prefix.
std::string Hex(const std::uint8_t* bytes, std::size_t n) {
  std::string s;
  char buf[4];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, " %02X", bytes[i]);
    s += buf;
  }
  return s;
}

}  // namespace

// Puts Dispatch in every major function slot, so that request kinds Handle has no case for still
// arrive and get logged. The device extension holds only a pointer back to this object. A failed
// creation aborts, because a constructor has no status to return.
SimUsbDevice::SimUsbDevice(const std::string& name) {
  driver_ = LoadDriver(nullptr, "usbsim", nullptr);
  for (auto& entry : driver_->MajorFunction) entry = Dispatch;
  std::u16string wide = ToU16(name);
  UnicodeString us = ConstString(wide.c_str());
  if (CreateDevice(driver_, sizeof(SimUsbDevice*), &us, FILE_DEVICE_UNKNOWN, 0, false, &pdo_) != STATUS_SUCCESS) {
    std::fprintf(stderr, "simulated device %s cannot be created\n", name.c_str());
    std::abort();
  }
  *static_cast<SimUsbDevice**>(pdo_->DeviceExtension) = this;
  pdo_->Flags = DO_POWER_PAGABLE | DO_DIRECT_IO;
}

SimUsbDevice::~SimUsbDevice() {
  // Each DPC carries a pointer into later_, so timers and DPCs are withdrawn before the list is
  // destroyed. The timer goes first, as it could otherwise queue its DPC again.
  for (Later& l : later_) {
    CancelTimer(l.timer);
    RemoveQueuedDpc(l.dpc);
  }
}

// Takes no lock itself: callers hold m_, which is not recursive.
void SimUsbDevice::Note(const std::string& line) { log_.push_back(line); }

NTSTATUS SimUsbDevice::Dispatch(DeviceObject* device, Irp* irp) {
  return (*static_cast<SimUsbDevice**>(device->DeviceExtension))->Handle(irp);
}

// Runs as the cancel routine with the system's cancel spin lock held, and lets go of it before
// taking m_. It is not told which queue holds the request, so it searches them all. A request that
// Inject or AbortPipe has already dropped from its queue is not found, but is still completed
// here.
void SimUsbDevice::CancelPending(DeviceObject* device, Irp* irp) {
  ReleaseCancelSpinLock(irp->CancelIrql);
  SimUsbDevice* self = *static_cast<SimUsbDevice**>(device->DeviceExtension);
  {
    std::lock_guard<std::mutex> g(self->m_);
    for (auto& [pipe, q] : self->pendingReads_) q.erase(std::remove(q.begin(), q.end(), irp), q.end());
    self->held_.erase(std::remove(self->held_.begin(), self->held_.end(), irp), self->held_.end());
  }
  Finish(irp, STATUS_CANCELLED, 0);
}

// Parks a request with CancelPending as its cancel routine. It is marked pending before it is
// queued, because another thread may complete it from then on. Queueing and setting the routine
// share one hold of m_, so Inject, AbortPipe and ReleaseHeld cannot meet the request before its
// routine is set.
NTSTATUS SimUsbDevice::Pend(Irp* irp, std::deque<Irp*>& queue) {
  MarkPending(irp);
  std::unique_lock<std::mutex> lk(m_);
  queue.push_back(irp);
  SetCancelRoutine(irp, CancelPending);
  // A cancel that came before the routine was set found nothing to call, so it is caught here. If
  // Reclaim fails, CancelPending is already on its way and completes the request. The result is
  // STATUS_PENDING either way, as the request was marked so.
  if (irp->Cancel.load() && Reclaim(irp)) {
    queue.erase(std::remove(queue.begin(), queue.end(), irp), queue.end());
    lk.unlock();
    Finish(irp, STATUS_CANCELLED, 0);
  }
  return STATUS_PENDING;
}

NTSTATUS SimUsbDevice::Handle(Irp* irp) {
  StackLocation* loc = CurrentStack(irp);
  const std::string pipe = PipeOf(irp);
  switch (loc->MajorFunction) {
    case IRP_MJ_CREATE: {
      NTSTATUS status = STATUS_SUCCESS;
      {
        std::lock_guard<std::mutex> g(m_);
        Note("CREATE " + pipe);
        // A status set by FailCreate stays in force for later creates of that pipe, and a failed
        // create does not mark the pipe open.
        auto it = createFailure_.find(pipe);
        if (it != createFailure_.end()) status = it->second;
        if (NT_SUCCESS(status)) open_[pipe] = true;
      }
      Finish(irp, status, 0);
      return status;
    }
    case IRP_MJ_CLOSE: {
      {
        std::lock_guard<std::mutex> g(m_);
        Note("CLOSE " + pipe);
        open_[pipe] = false;
      }
      Finish(irp, STATUS_SUCCESS, 0);
      return STATUS_SUCCESS;
    }
    case IRP_MJ_READ:
      return HandleRead(irp, pipe);
    case IRP_MJ_DEVICE_CONTROL:
      return HandleControl(irp, pipe);
    case IRP_MJ_PNP: {
      {
        std::lock_guard<std::mutex> g(m_);
        Note("PNP " + std::to_string(loc->MinorFunction));
      }
      // Start always succeeds; other minors keep the status the IRP came with, so one that arrives
      // as STATUS_NOT_SUPPORTED leaves as that.
      const NTSTATUS status =
          loc->MinorFunction == IRP_MN_START_DEVICE || irp->IoStatus.Status == STATUS_SUCCESS ? STATUS_SUCCESS
                                                                                             : irp->IoStatus.Status;
      Finish(irp, status, 0);
      return status;
    }
    case IRP_MJ_POWER: {
      NTSTATUS status;
      {
        std::lock_guard<std::mutex> g(m_);
        Note("POWER " + std::to_string(loc->MinorFunction) + " " + std::to_string(loc->PowerState));
        // Taken and reset under one lock, so a status from FailPower hits one power request.
        status = powerFailure_;
        powerFailure_ = STATUS_SUCCESS;
      }
      Finish(irp, status, 0);
      return status;
    }
    default: {
      {
        std::lock_guard<std::mutex> g(m_);
        Note("OTHER " + std::to_string(loc->MajorFunction));
      }
      Finish(irp, STATUS_SUCCESS, 0);
      return STATUS_SUCCESS;
    }
  }
}

// Moves up to Length bytes from rx_ and leaves the rest for the next read: with 100 bytes waiting
// and a Length of 64, 64 go out and 36 stay. The count travels in IoStatus.Information, which the
// callers pass on to completion.
void SimUsbDevice::FillRead(Irp* irp) {
  const std::uint32_t length = CurrentStack(irp)->Length;
  auto* to = static_cast<std::uint8_t*>(irp->MdlAddress->Address);
  std::size_t n = std::min<std::size_t>(length, rx_.size());
  for (std::size_t i = 0; i < n; ++i) {
    to[i] = rx_.front();
    rx_.pop_front();
  }
  irp->IoStatus.Information = n;
}

// Tries the outcomes in a fixed order: scripted failure, status byte, waiting bytes, pending. A
// scripted failure therefore hits status reads too, and leaves rx_ untouched for the next read.
NTSTATUS SimUsbDevice::HandleRead(Irp* irp, const std::string& pipe) {
  if (!irp->MdlAddress || !irp->MdlAddress->Locked) {
    Finish(irp, STATUS_INVALID_PARAMETER, 0);
    return STATUS_INVALID_PARAMETER;
  }
  std::unique_lock<std::mutex> lk(m_);
  // With logReads_ off, a read is logged only if no other read of its pipe is pending.
  if (logReads_ || pendingReads_[pipe].empty()) Note("READ " + pipe);
  auto failure = readFailure_.find(pipe);
  if (failure != readFailure_.end() && failure->second.second > 0) {
    const NTSTATUS status = failure->second.first;
    --failure->second.second;
    lk.unlock();
    Finish(irp, status, 0);
    return status;
  }
  if (pipe == "PIPE02") {
    *static_cast<std::uint8_t*>(irp->MdlAddress->Address) = statusByte_;
    lk.unlock();
    Finish(irp, STATUS_SUCCESS, 1);
    return STATUS_SUCCESS;
  }
  if (!rx_.empty()) {
    FillRead(irp);
    lk.unlock();
    const std::uintptr_t n = irp->IoStatus.Information;
    Finish(irp, STATUS_SUCCESS, n);
    return STATUS_SUCCESS;
  }
  lk.unlock();
  return Pend(irp, pendingReads_[pipe]);
}

// A hold is checked before scripted failures and the limit, so a held transfer uses up no failure
// count. For transfers finished here transferSizes_ gets the requested length and written_ the
// accepted bytes: 100 bytes under a limit of 64 record a size of 100 and 64 bytes written.
NTSTATUS SimUsbDevice::HandleTransmit(Irp* irp) {
  StackLocation* loc = CurrentStack(irp);
  std::unique_lock<std::mutex> lk(m_);
  // No cancel routine is set, so a cancel cannot end this transfer. The entry in uncancellable_
  // tells release and abort that they may take it without Reclaim.
  if (hold_ && !holdCancellable_) {
    MarkPending(irp);
    held_.push_back(irp);
    uncancellable_.insert(irp);
    return STATUS_PENDING;
  }
  if (hold_) {
    lk.unlock();
    return Pend(irp, held_);
  }
  if (transferFailures_ > 0) {
    --transferFailures_;
    const NTSTATUS status = transferFailure_;
    transferSizes_.push_back(loc->InputBufferLength);
    lk.unlock();
    Finish(irp, status, 0);
    return status;
  }
  std::uint32_t n = loc->InputBufferLength;
  if (transferLimit_ && n > transferLimit_) n = transferLimit_;
  const auto* from = static_cast<const std::uint8_t*>(irp->SystemBuffer);
  if (n) written_.insert(written_.end(), from, from + n);
  transferSizes_.push_back(loc->InputBufferLength);
  lk.unlock();
  Finish(irp, STATUS_SUCCESS, n);
  return STATUS_SUCCESS;
}

NTSTATUS SimUsbDevice::HandleControl(Irp* irp, const std::string& pipe) {
  StackLocation* loc = CurrentStack(irp);
  switch (loc->IoControlCode) {
    case IOCTL_LOWER_PACKET_SIZE: {
      std::uint32_t size;
      {
        std::lock_guard<std::mutex> g(m_);
        Note("PACKETSIZE " + pipe);
        auto it = packetSize_.find(pipe);
        size = it == packetSize_.end() ? 64 : it->second;
      }
      std::memcpy(irp->SystemBuffer, &size, 4);
      Finish(irp, STATUS_SUCCESS, 4);
      return STATUS_SUCCESS;
    }
    case IOCTL_LOWER_ABORT_PIPE:
      {
        std::lock_guard<std::mutex> g(m_);
        Note("ABORT " + pipe);
      }
      // AbortPipe takes m_ itself, so the lock for the log line must be gone by now. The requests
      // it takes are completed before the abort request is.
      AbortPipe(pipe);
      Finish(irp, STATUS_SUCCESS, 0);
      return STATUS_SUCCESS;
    case IOCTL_LOWER_RESET_PIPE: {
      std::lock_guard<std::mutex> g(m_);
      Note("RESET " + pipe);
      // Leaving the block frees m_ before the shared Finish below runs.
      break;
    }
    case IOCTL_LOWER_CONTROL_COMMAND: {
      NTSTATUS status;
      {
        std::lock_guard<std::mutex> g(m_);
        const auto* bytes = static_cast<const std::uint8_t*>(irp->SystemBuffer);
        // The bytes are recorded even if the command then fails. The scripted failure serves one
        // command and is reset.
        commands_.emplace_back(bytes, bytes + loc->InputBufferLength);
        Note("CMD" + Hex(bytes, loc->InputBufferLength));
        status = commandFailure_;
        commandFailure_ = STATUS_SUCCESS;
      }
      Finish(irp, status, NT_SUCCESS(status) ? loc->InputBufferLength : 0);
      return status;
    }
    case IOCTL_LOWER_TRANSMIT:
      return HandleTransmit(irp);
    default: {
      std::lock_guard<std::mutex> g(m_);
      Note("IOCTL? " + std::to_string(loc->IoControlCode));
      break;
    }
  }
  Finish(irp, STATUS_SUCCESS, 0);
  return STATUS_SUCCESS;
}

// Collects requests under the lock and completes them after it. A request whose Reclaim fails is
// left to CancelPending, although it leaves the queue here as well.
void SimUsbDevice::AbortPipe(const std::string& pipe) {
  std::vector<Irp*> taken;
  {
    std::lock_guard<std::mutex> g(m_);
    auto& q = pendingReads_[pipe];
    for (Irp* irp : q)
      if (Reclaim(irp)) taken.push_back(irp);
    q.clear();
    if (pipe == "PIPE00") {
      // For an uncancellable transfer the erase returns 1 and skips Reclaim, which would fail as
      // there is no cancel routine to take back.
      for (Irp* irp : held_)
        if (uncancellable_.erase(irp) || Reclaim(irp)) taken.push_back(irp);
      held_.clear();
    }
  }
  for (Irp* irp : taken) FinishLater(irp, STATUS_CANCELLED, 0);
}

// Appends the bytes and completes at most one pending read on PIPE01; what does not fit stays in
// rx_ for later reads. An empty vector still completes a pending read, with 0 bytes if rx_ is
// empty.
void SimUsbDevice::Inject(const std::vector<std::uint8_t>& bytes) {
  Irp* read = nullptr;
  {
    std::lock_guard<std::mutex> g(m_);
    rx_.insert(rx_.end(), bytes.begin(), bytes.end());
    auto& q = pendingReads_["PIPE01"];
    // Reads that a cancel already owns are dropped from the queue and the next one is tried.
    while (!q.empty() && !read) {
      Irp* candidate = q.front();
      q.pop_front();
      if (Reclaim(candidate)) read = candidate;
    }
    if (read) FillRead(read);
  }
  if (read) FinishLater(read, STATUS_SUCCESS, read->IoStatus.Information);
}

void SimUsbDevice::InjectLater(std::int64_t ms, const std::vector<std::uint8_t>& bytes) {
  // The DPC keeps the address of this entry, which a std::list leaves valid as more are added.
  // Entries stay until the destructor.
  Later& l = later_.emplace_back();
  l.self = this;
  l.bytes = bytes;
  InitTimer(l.timer);
  InitDpc(l.dpc, LaterDpc, &l);
  SetTimer(l.timer, RelativeMs(ms), &l.dpc);
}

void SimUsbDevice::LaterDpc(Dpc*, void* context, void*, void*) {
  auto* l = static_cast<Later*>(context);
  l->self->Inject(l->bytes);
}

void SimUsbDevice::SetStatusByte(std::uint8_t value) {
  std::lock_guard<std::mutex> g(m_);
  statusByte_ = value;
}

std::vector<std::string> SimUsbDevice::Log() {
  std::lock_guard<std::mutex> g(m_);
  return log_;
}

// Clears the log lines and commands only; Written and TransferSizes go on accumulating.
void SimUsbDevice::ClearLog() {
  std::lock_guard<std::mutex> g(m_);
  log_.clear();
  commands_.clear();
}

std::vector<std::vector<std::uint8_t>> SimUsbDevice::Commands() {
  std::lock_guard<std::mutex> g(m_);
  return commands_;
}

std::vector<std::uint8_t> SimUsbDevice::Written() {
  std::lock_guard<std::mutex> g(m_);
  return written_;
}

std::vector<std::uint32_t> SimUsbDevice::TransferSizes() {
  std::lock_guard<std::mutex> g(m_);
  return transferSizes_;
}

int SimUsbDevice::PendingReads(const std::string& pipe) {
  std::lock_guard<std::mutex> g(m_);
  return static_cast<int>(pendingReads_[pipe].size());
}

int SimUsbDevice::HeldTransfers() {
  std::lock_guard<std::mutex> g(m_);
  return static_cast<int>(held_.size());
}

int SimUsbDevice::OpenPipeCount() {
  std::lock_guard<std::mutex> g(m_);
  int n = 0;
  // A closed pipe keeps its entry with the value false, so the map's size would count too many.
  for (auto& [pipe, open] : open_) n += open ? 1 : 0;
  return n;
}

void SimUsbDevice::SetPacketSize(const std::string& pipe, std::uint32_t size) {
  std::lock_guard<std::mutex> g(m_);
  packetSize_[pipe] = size;
}

void SimUsbDevice::FailCreate(const std::string& pipe, NTSTATUS status) {
  std::lock_guard<std::mutex> g(m_);
  createFailure_[pipe] = status;
}

void SimUsbDevice::FailNextCommand(NTSTATUS status) {
  std::lock_guard<std::mutex> g(m_);
  commandFailure_ = status;
}

void SimUsbDevice::FailReads(const std::string& pipe, NTSTATUS status, int count) {
  std::lock_guard<std::mutex> g(m_);
  readFailure_[pipe] = {status, count};
}

// Affects new transfers only: turning the hold off leaves held ones waiting for ReleaseHeld, and
// ReleaseHeld leaves the hold on.
void SimUsbDevice::HoldTransfers(bool hold, bool cancellable) {
  std::lock_guard<std::mutex> g(m_);
  hold_ = hold;
  holdCancellable_ = cancellable;
}

// Ends the held transfers in arrival order, each with its full length on success; the limit and
// scripted failures do not apply. A failing status writes no bytes but still records the size. The
// buffer is copied before completion, after which it belongs to the sender again.
void SimUsbDevice::ReleaseHeld(NTSTATUS status) {
  std::vector<Irp*> taken;
  {
    std::lock_guard<std::mutex> g(m_);
    for (Irp* irp : held_)
      if (uncancellable_.erase(irp) || Reclaim(irp)) taken.push_back(irp);
    held_.clear();
  }
  for (Irp* irp : taken) {
    StackLocation* loc = CurrentStack(irp);
    std::uint32_t n = NT_SUCCESS(status) ? loc->InputBufferLength : 0;
    {
      std::lock_guard<std::mutex> g(m_);
      const auto* from = static_cast<const std::uint8_t*>(irp->SystemBuffer);
      if (n) written_.insert(written_.end(), from, from + n);
      transferSizes_.push_back(loc->InputBufferLength);
    }
    FinishLater(irp, status, n);
  }
}

void SimUsbDevice::FailTransfers(NTSTATUS status, int count) {
  std::lock_guard<std::mutex> g(m_);
  transferFailure_ = status;
  transferFailures_ = count;
}

// Zero means no limit.
void SimUsbDevice::LimitTransfers(std::uint32_t maxBytes) {
  std::lock_guard<std::mutex> g(m_);
  transferLimit_ = maxBytes;
}

void SimUsbDevice::FailPower(NTSTATUS status) {
  std::lock_guard<std::mutex> g(m_);
  powerFailure_ = status;
}

}  // namespace sq5::test
