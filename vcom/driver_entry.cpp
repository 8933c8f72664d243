// Driver entry, device creation and publishing of the COM-port name.
#include "platform/wdm/registry.h"
#include "vcom/vcom.h"
#include "vcom/vcom_internal.h"

#include <cstring>
#include <new>

using namespace sq5::wdm;
using sq5::vcom::Ext;

namespace {

// Fills the driver's dispatch table, creates one named device per port and attaches it to the
// stack, then publishes or withdraws the COM name. AddComDevice runs CreateComDevice and then
// InitDeviceExtension. The symbolic link and the SERIALCOMM entry come later, when the device
// start calls CreateComPortLink, which relies on the Pdo and DeviceName stored here. Names live in
// the extension, and a null DosName buffer means that nothing is published, so withdrawing may be
// repeated.
constexpr std::uint32_t kInitTag = PoolTag("init");
constexpr Guid GUID_DEVINTERFACE_COMPORT = {
    0x86E0D1E0, 0x8089, 0x11D0, {0x9C, 0xE4, 0x08, 0x00, 0x3E, 0x30, 0x1F, 0x73}};
constexpr std::size_t kDosNameBytes = 256;
constexpr std::uint32_t kPortNameQueryBytes = 298;
constexpr std::size_t kPortNameChars = 129;

// Resetting the string after the free leaves a null Buffer, so a second call frees nothing.
void FreeName(UnicodeString& s) {
  if (s.Buffer) FreePool(s.Buffer, kInitTag);
  s = UnicodeString{};
}

void DisableInterface(ComDeviceExtension* ext) {
  // A null buffer means that no interface was registered. The string was allocated by
  // RegisterDeviceInterface, not under this file's pool tag, hence FreeUnicodeString instead of
  // FreeName.
  if (!ext->InterfaceName.Buffer) return;
  SetDeviceInterfaceState(ext->InterfaceName, false);
  FreeUnicodeString(ext->InterfaceName);
}

// Undoes a device creation after the extension was built.
void DestroyNewDevice(DeviceObject* device) {
  ComDeviceExtension* ext = Ext(device);
  // The extension was built by placement new inside memory owned by the device object, so its
  // destructor is called by hand, and before DeleteDevice takes that memory away.
  ext->~ComDeviceExtension();
  DeleteDevice(device);
}

}  // namespace

NTSTATUS DriverEntry(DriverObject* driver, const UnicodeString*) {
  sq5::vcom::ChoosePoolType();
  // Every slot first gets the pass-down handler, so request kinds this driver does not handle
  // still reach the lower driver. The assignments below replace it and must therefore follow the
  // loop.
  for (auto& entry : driver->MajorFunction) entry = PassDownIrp;
  driver->MajorFunction[IRP_MJ_CREATE] = CreateCloseDispatch;
  driver->MajorFunction[IRP_MJ_CLOSE] = CreateCloseDispatch;
  driver->MajorFunction[IRP_MJ_READ] = ReadWriteDispatch;
  driver->MajorFunction[IRP_MJ_WRITE] = ReadWriteDispatch;
  driver->MajorFunction[IRP_MJ_FLUSH_BUFFERS] = FlushDispatch;
  driver->MajorFunction[IRP_MJ_CLEANUP] = CleanupDispatch;
  driver->MajorFunction[IRP_MJ_DEVICE_CONTROL] = SerialIoctlDispatch;
  driver->MajorFunction[IRP_MJ_POWER] = PowerDispatch;
  driver->MajorFunction[IRP_MJ_PNP] = PnpDispatch;
  driver->AddDevice = AddComDevice;
  driver->DriverUnload = UnloadDriver;
  return STATUS_SUCCESS;
}

NTSTATUS AddComDevice(DriverObject* driver, DeviceObject* pdo) {
  std::uint32_t endPointCaps = 0;
  // The status is not checked. The initial 0 selects a port without a settings command in
  // ApplyLineSettings and without a status pipe in StatusPipeInUse.
  ReadDeviceRegistryDword(pdo, u"EndPointCaps", &endPointCaps);
  DeviceObject* device = nullptr;
  NTSTATUS status = CreateComDevice(driver, pdo, &device);
  if (!NT_SUCCESS(status)) return status;
  status = InitDeviceExtension(device, endPointCaps);
  if (!NT_SUCCESS(status)) {
    ComDeviceExtension* ext = Ext(device);
    // CreateComDevice has succeeded by now, so the interface, the name copy and the attachment all
    // exist and are undone here. The detach needs LowerDevice, so it precedes the destruction of
    // the extension.
    RingFree(&ext->TransmitRing);
    DisableInterface(ext);
    FreeName(ext->DeviceName);
    DetachDevice(ext->LowerDevice);
    DestroyNewDevice(device);
    return status;
  }
  // The I/O manager refuses opens while this flag is set, and a device created in an AddDevice
  // routine must clear it itself once it is ready.
  device->Flags &= ~DO_DEVICE_INITIALIZING;
  return STATUS_SUCCESS;
}

NTSTATUS CreateComDevice(DriverObject* driver, DeviceObject* pdo, DeviceObject** out) {
  char16_t nameBuffer[255];
  DeviceObject* device = nullptr;
  NTSTATUS status = STATUS_OBJECT_NAME_COLLISION;
  // Only a name collision moves on to the next number; success or another error ends the search.
  // If numbers 0 and 1 are taken, the third pass with n = 2 creates the device. After 1000
  // collisions the status is still the collision, and the check below returns it.
  for (unsigned long n = 0; n <= 999; ++n) {
    status = FormatNumbered(nameBuffer, 255, u"\\Device\\KOVAvcom", n);
    if (!NT_SUCCESS(status)) return status;
    UnicodeString name = ConstString(nameBuffer);
    status = CreateDevice(driver, sizeof(ComDeviceExtension), &name, FILE_DEVICE_SERIAL_PORT, 0, true, &device);
    if (status != STATUS_OBJECT_NAME_COLLISION) break;
  }
  if (!NT_SUCCESS(status)) return status;

  // Constructs the members in place in the memory that came with the device. From here on each
  // failure goes through DestroyNewDevice, so that the destructor runs.
  auto* ext = new (device->DeviceExtension) ComDeviceExtension();
  ext->Pdo = pdo;

  status = RegisterDeviceInterface(pdo, GUID_DEVINTERFACE_COMPORT, nullptr, &ext->InterfaceName);
  if (!NT_SUCCESS(status)) {
    DestroyNewDevice(device);
    return status;
  }
  // A failed enabling does not undo the device: the port works, only the
  // interface is not announced; the status is reported to the caller's log.
  const NTSTATUS enableStatus = SetDeviceInterfaceState(ext->InterfaceName, true);

  // nameBuffer lies on the stack, while the name is needed until removal as the link's target and
  // as the value name under SERIALCOMM, so it is copied to pool.
  UnicodeString name = ConstString(nameBuffer);
  auto* copy = static_cast<char16_t*>(AllocatePool(sq5::vcom::g_PoolType, name.MaximumLength, kInitTag));
  if (!copy) {
    DisableInterface(ext);
    DestroyNewDevice(device);
    return STATUS_INSUFFICIENT_RESOURCES;
  }
  std::memcpy(copy, nameBuffer, name.MaximumLength);
  ext->DeviceName.Buffer = copy;
  ext->DeviceName.Length = name.Length;
  ext->DeviceName.MaximumLength = name.MaximumLength;

  // Attaching is the last step that can fail here, so no error path in this function has to
  // detach.
  ext->LowerDevice = AttachDeviceToDeviceStack(device, pdo);
  if (!ext->LowerDevice) {
    DisableInterface(ext);
    FreeName(ext->DeviceName);
    DestroyNewDevice(device);
    return STATUS_NO_SUCH_DEVICE;
  }
  *out = device;
  (void)enableStatus;
  return STATUS_SUCCESS;
}

NTSTATUS ReadPortName(KeyHandle key, char16_t* name) {
  auto* info = static_cast<std::uint8_t*>(AllocatePool(PagedPool, kPortNameQueryBytes, kInitTag));
  if (!info) return STATUS_INSUFFICIENT_RESOURCES;
  UnicodeString valueName = ConstString(u"PortName");
  std::uint32_t result = 0;
  const NTSTATUS status = QueryValueFull(key, valueName, info, kPortNameQueryBytes, &result);
  if (NT_SUCCESS(status)) {
    // In the full value information, the data offset is at byte 8 and the data length at byte 12.
    // Data over 256 bytes is not copied: the name stays all zeros while the status is still
    // success, and the caller refuses the empty name. Exactly 256 bytes fill 128 characters and
    // leave the 129th as terminator.
    std::uint32_t offset, length;
    std::memcpy(&offset, info + 8, 4);
    std::memcpy(&length, info + 12, 4);
    std::memset(name, 0, kPortNameChars * 2);
    if (length <= 256 && offset + length <= kPortNameQueryBytes) std::memcpy(name, info + offset, length);
  }
  FreePool(info, kInitTag);
  return status;
}

NTSTATUS CreateComPortLink(DeviceObject* device) {
  ComDeviceExtension* ext = Ext(device);
  KeyHandle key = nullptr;
  NTSTATUS status = OpenDeviceRegistryKey(ext->Pdo, PLUGPLAY_REGKEY_DEVICE, KEY_READ, &key);
  if (!NT_SUCCESS(status)) return status;
  auto* dos = static_cast<char16_t*>(AllocatePool(sq5::vcom::g_PoolType, kDosNameBytes, kInitTag));
  if (!dos) {
    CloseKey(key);
    return STATUS_INSUFFICIENT_RESOURCES;
  }
  char16_t portName[kPortNameChars];
  status = ReadPortName(key, portName);
  CloseKey(key);
  if (!NT_SUCCESS(status)) {
    FreePool(dos, kInitTag);
    return status;
  }
  portName[kPortNameChars - 1] = 0;
  if (portName[0] == 0) {
    // An empty or oversized name would publish a link to nothing.
    FreePool(dos, kInitTag);
    return STATUS_INVALID_PARAMETER;
  }
  ext->DosName.Buffer = dos;
  ext->DosName.Length = 0;
  ext->DosName.MaximumLength = kDosNameBytes;
  // The prefix takes 12 of the buffer's 128 characters. For COM3 the link name becomes
  // \DosDevices\COM3, 16 characters or 32 bytes.
  UnicodeString prefix = ConstString(u"\\DosDevices\\");
  UnicodeString port = ConstString(portName);
  status = AppendString(ext->DosName, prefix);
  // A port name too long for the link buffer is refused rather than cut.
  if (NT_SUCCESS(status)) status = AppendString(ext->DosName, port);
  if (NT_SUCCESS(status)) status = CreateSymbolicLink(ext->DosName, ext->DeviceName);
  if (!NT_SUCCESS(status)) {
    // This also clears DosName, so a later WithdrawComName does not try to delete a link that was
    // never made.
    FreeName(ext->DosName);
    return status;
  }
  std::u16string valueName = ToU16(ext->DeviceName);
  // The value's name is the device name and its data the port name, which is how programs list
  // serial ports. The two extra bytes carry the terminator: COM3 is written as 8 + 2 = 10 bytes.
  status = WriteRegistryValue(RTL_REGISTRY_DEVICEMAP, u"SERIALCOMM", valueName.c_str(), REG_SZ, portName,
                              port.Length + 2);
  if (!NT_SUCCESS(status)) {
    // Link and map entry exist together or not at all, so a failed map write takes the link back.
    DeleteSymbolicLink(ext->DosName);
    FreeName(ext->DosName);
    return status;
  }
  return STATUS_SUCCESS;
}

void UnloadDriver(DriverObject*) {}

namespace sq5::vcom {

void WithdrawComName(ComDeviceExtension* ext) {
  // The buffer is set only while the name is published. The device name must still be present here
  // because it names the value to delete; FreeDeviceName therefore comes later.
  if (ext->DosName.Buffer) {
    DeleteSymbolicLink(ext->DosName);
    FreeName(ext->DosName);
    std::u16string valueName = ToU16(ext->DeviceName);
    DeleteRegistryValue(RTL_REGISTRY_DEVICEMAP, u"SERIALCOMM", valueName.c_str());
  }
  DisableInterface(ext);
}

void FreeDeviceName(ComDeviceExtension* ext) { FreeName(ext->DeviceName); }

}  // namespace sq5::vcom
