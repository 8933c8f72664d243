// Deferred-call routines and steps shared between the driver's modules.
#pragma once

#include "vcom/vcom.h"

void ReceivePollDpc(sq5::wdm::Dpc* dpc, void* context, void* arg1, void* arg2);
void StatusPollDpc(sq5::wdm::Dpc* dpc, void* context, void* arg1, void* arg2);
void ReadTotalTimeoutDpc(sq5::wdm::Dpc* dpc, void* context, void* arg1, void* arg2);
void ReadIntervalTimeoutDpc(sq5::wdm::Dpc* dpc, void* context, void* arg1, void* arg2);
void KickTimerDpc(sq5::wdm::Dpc* dpc, void* context, void* arg1, void* arg2);

namespace sq5::vcom {

// The DOS link, its name, the device-map value and the interface, withdrawn
// when they exist (surprise removal, stop and removal).
void WithdrawComName(ComDeviceExtension* ext);
void FreeDeviceName(ComDeviceExtension* ext);
// Completes a request with a status, a count and a boost.
void Complete(sq5::wdm::Irp* irp, NTSTATUS status, std::uintptr_t information, std::int8_t boost);
// Adds to or takes from the bytes still to send of the comm status.
void AddOutQueue(ComDeviceExtension* ext, std::int64_t delta);
// Fills the current read from the ring (under the cancel spin lock taken
// inside).
void FillCurrentReadLocked(ComDeviceExtension* ext);
void FillCurrentRead(ComDeviceExtension* ext);
// Stores held receive bytes into the ring and raises the events.
void StoreHeldBytes(ComDeviceExtension* ext, bool raiseRxChar);
// Resumes the receive side when the ring has room again.
void ResumeReceiveIfLow(ComDeviceExtension* ext);
// Request bits of the converter scheduler.
constexpr unsigned kWantReceive = 0;
constexpr unsigned kWantStatus = 1;
constexpr unsigned kReceiveBack = 2;
constexpr unsigned kStatusBack = 3;

}  // namespace sq5::vcom
