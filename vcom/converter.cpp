// With a USB-to-serial converter below, the receive and status reads go out
// one at a time from a scheduler in a system worker thread.
#include "vcom/vcom.h"
#include "vcom/vcom_internal.h"

#include <algorithm>

using namespace sq5::wdm;

namespace {

struct WorkerContext {
  std::uint32_t RequestWord;  // first: the extension's Worker points here
  ComDeviceExtension* Extension;
  WorkItem* Item;
  SpinLock RequestLock;
  Event RequestEvent;
  Event StopEvent;
};

constexpr std::uint32_t kContextTag = PoolTag("rthd");
constexpr std::size_t kContextBytes = std::max<std::size_t>(80, sizeof(WorkerContext));
constexpr unsigned kReceive = 1;
constexpr unsigned kStatus = 2;

// Valid only while RequestWord is the first member, at offset 0.
WorkerContext* ContextOf(std::uint32_t* word) { return reinterpret_cast<WorkerContext*>(word); }

// Sends the candidate read; a read that cannot go out counts as come back.
void SendCandidate(ComDeviceExtension* ext, unsigned candidate) {
  // Sleeps before each send, so this may run only in a thread that is allowed to block, never
  // under a spin lock.
  DelayExecution(RelativeMs(10));
  NTSTATUS status;
  if (candidate == kReceive) {
    status = IssueReceive(ext);
    if (!NT_SUCCESS(status)) PostWorkerRequest(ext, sq5::vcom::kReceiveBack);
  } else {
    status = IssueStatusRead(ext);
    if (!NT_SUCCESS(status)) PostWorkerRequest(ext, sq5::vcom::kStatusBack);
  }
}

// Keeps at most one read outstanding. Bits 0 and 1 ask for a receive or a status read; bits 2 and
// 3 report one as back. Each kind's bits favour the other kind, so neither starves. From idle with
// bits 0 and 1 set, the receive goes out and the status read stays wanted; bit 2 then sends the
// status read, even if another receive is wanted by then.
void ConverterScheduler(DeviceObject*, void* context) {
  auto* ctx = static_cast<WorkerContext*>(context);
  ComDeviceExtension* ext = ctx->Extension;
  unsigned outstanding = 0, wanted = 0;
  for (;;) {
    DispatcherHeader* objects[2] = {&ctx->RequestEvent.header, &ctx->StopEvent.header};
    if (WaitForAny(objects, 2) == STATUS_WAIT_0 + 1) break;
    // Fetching and clearing under one lock keeps a bit posted meanwhile from being lost. Several
    // posts may share one wake-up, so all bits taken are worked through.
    KIRQL old = AcquireSpinLock(ctx->RequestLock);
    const std::uint32_t bits = ctx->RequestWord;
    ctx->RequestWord = 0;
    ReleaseSpinLock(ctx->RequestLock, old);
    for (unsigned bit = 0; bit < 4; ++bit) {
      if (!(bits & (1u << bit))) continue;
      unsigned candidate = 0;
      if (bit == 0 || bit == 2) {
        if (bit == 2) outstanding &= ~kReceive;
        if (bit == 0) wanted |= kReceive;
        candidate = (wanted & kStatus) ? kStatus : (wanted & kReceive) ? kReceive : 0;
      } else {
        if (bit == 3) outstanding &= ~kStatus;
        if (bit == 1) wanted |= kStatus;
        candidate = (wanted & kReceive) ? kReceive : (wanted & kStatus) ? kStatus : 0;
      }
      if (outstanding == 0 && candidate) {
        outstanding |= candidate;
        wanted &= ~candidate;
        SendCandidate(ext, candidate);
      }
    }
    // Failed sends posted their own "came back" bits; they are taken at the
    // next turn of the loop.
    if (outstanding & kReceive) {
      ClearEvent(ext->WorkerRxIdleEvent);
    } else {
      SetEvent(ext->WorkerRxIdleEvent);
    }
    if (outstanding & kStatus) {
      ClearEvent(ext->WorkerStatusIdleEvent);
    } else {
      SetEvent(ext->WorkerStatusIdleEvent);
    }
  }
  FreeWorkItem(ctx->Item);
  // The ended event lives in the extension, not in the context, and is set last:
  // StopConverterScheduler returns only once the work item and context are freed.
  Event* ended = &ext->WorkerEndedEvent;
  FreePool(ctx, kContextTag);
  SetEvent(*ended);
}

}  // namespace

NTSTATUS StartConverterScheduler(ComDeviceExtension* ext) {
  auto* ctx = static_cast<WorkerContext*>(AllocatePool(sq5::vcom::g_PoolType, kContextBytes, kContextTag));
  if (!ctx) return STATUS_NO_MEMORY;
  ctx->Extension = ext;
  ctx->RequestWord = 0;
  InitSpinLock(ctx->RequestLock, sq5::vcom::kWorkerLockRank, "worker requests");
  InitEvent(ctx->RequestEvent, SynchronizationEvent, false);
  InitEvent(ctx->StopEvent, SynchronizationEvent, false);
  // Cleared before the worker is queued, so that a stop cannot be satisfied by a signal left from
  // an earlier run. The idle events start set because no read is out yet.
  ClearEvent(ext->WorkerEndedEvent);
  SetEvent(ext->WorkerRxIdleEvent);
  SetEvent(ext->WorkerStatusIdleEvent);
  ctx->Item = AllocateWorkItem(ext->Self);
  if (!ctx->Item) {
    FreePool(ctx, kContextTag);
    return STATUS_NO_MEMORY;
  }
  // Published only when nothing can fail any more; on the error paths above, Worker is left as it
  // was.
  ext->Worker = &ctx->RequestWord;
  QueueWorkItem(ctx->Item, ConverterScheduler, ctx);
  return STATUS_SUCCESS;
}

NTSTATUS PostWorkerRequest(ComDeviceExtension* ext, unsigned bit) { return PostWorkerRequests(ext, 1u << bit); }

// Bits are merged into the word, so the same request posted twice before the scheduler wakes
// counts once. Without a scheduler the post is refused.
NTSTATUS PostWorkerRequests(ComDeviceExtension* ext, std::uint32_t bits) {
  std::uint32_t* word = ext->Worker.load();
  if (!word) return STATUS_UNSUCCESSFUL;
  WorkerContext* ctx = ContextOf(word);
  KIRQL old = AcquireSpinLock(ctx->RequestLock);
  ctx->RequestWord |= bits;
  ReleaseSpinLock(ctx->RequestLock, old);
  SetEvent(ctx->RequestEvent);
  return STATUS_SUCCESS;
}

// Blocks until the worker has ended, so it must be called where waiting is allowed, and not from
// the worker itself, which would wait for its own end.
void StopConverterScheduler(ComDeviceExtension* ext) {
  std::uint32_t* word = ext->Worker.load();
  if (!ext->UsbComConverter || !word) return;
  ext->Worker = nullptr;  // later posts find no scheduler
  SetEvent(ContextOf(word)->StopEvent);
  WaitForObject(&ext->WorkerEndedEvent.header);
}
