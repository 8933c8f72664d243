// Steps shared by the two transmit engines.
#pragma once

#include "vcom/vcom.h"
#include "vcom/vcom_internal.h"

void WriteTimeoutDpcSync(sq5::wdm::Dpc* dpc, void* context, void* arg1, void* arg2);
void WriteTimeoutDpcAsync(sq5::wdm::Dpc* dpc, void* context, void* arg1, void* arg2);
void StartNextWriteSync(ComDeviceExtension* ext);
void StartNextWriteAsync(ComDeviceExtension* ext);
void CancelAllWrites(ComDeviceExtension* ext);

namespace sq5::vcom {
// Who claimed the synchronous engine's transfer: its write time-out, or a
// stop (purge, cleanup, close, power-down). A transfer a stop cancelled
// ends as cancelled, not as timed out.
constexpr std::int32_t kClaimedByTimeout = 3;
constexpr std::int32_t kClaimedByStop = 4;
std::uint32_t WriteLength(sq5::wdm::Irp* irp);
// Completes a write and takes its length off the bytes still to send.
void CompleteWrite(ComDeviceExtension* ext, sq5::wdm::Irp* irp, NTSTATUS status, std::uintptr_t count,
                   std::int8_t boost);
void ArmWriteTimer(ComDeviceExtension* ext);
void CancelWriteTimer(ComDeviceExtension* ext);
bool RefuseWrite(ComDeviceExtension* ext, sq5::wdm::Irp* irp, NTSTATUS* result);
}  // namespace sq5::vcom
