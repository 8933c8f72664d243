// In-memory registry of the kernel stand-in: the hardware key of each
// physical device and the device map, with the value-query layout the
// driver reads.
#pragma once

#include "platform/wdm/io.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

constexpr std::uint32_t REG_SZ = 1;
constexpr std::uint32_t REG_BINARY = 3;
constexpr std::uint32_t REG_DWORD = 4;
constexpr std::uint32_t PLUGPLAY_REGKEY_DEVICE = 1;
constexpr std::uint32_t RTL_REGISTRY_DEVICEMAP = 4;
constexpr std::uint32_t KEY_READ = 0x20019;
constexpr std::uint32_t KEY_ALL_ACCESS = 0xF003F;

namespace sq5::wdm {

using KeyHandle = void*;

// Full value information: five 32-bit fields, then the name; the data follow
// at DataOffset (4-byte aligned).
struct KeyValueFullInformation {
  std::uint32_t TitleIndex;
  std::uint32_t Type;
  std::uint32_t DataOffset;
  std::uint32_t DataLength;
  std::uint32_t NameLength;
  char16_t Name[1];
};
constexpr std::uint32_t kKeyValueFullHeader = 20;

NTSTATUS OpenDeviceRegistryKey(DeviceObject* pdo, std::uint32_t which, std::uint32_t access,
                               KeyHandle* key);
void CloseKey(KeyHandle key);
// STATUS_OBJECT_NAME_NOT_FOUND, STATUS_BUFFER_TOO_SMALL (less than the fixed
// part), STATUS_BUFFER_OVERFLOW (fixed part only) or STATUS_SUCCESS.
NTSTATUS QueryValueFull(KeyHandle key, const UnicodeString& name, void* buffer,
                        std::uint32_t length, std::uint32_t* resultLength);
NTSTATUS WriteRegistryValue(std::uint32_t relativeTo, const char16_t* path, const char16_t* valueName,
                            std::uint32_t type, const void* data, std::uint32_t length);
NTSTATUS DeleteRegistryValue(std::uint32_t relativeTo, const char16_t* path, const char16_t* valueName);

// Test side.
void SetHardwareValue(DeviceObject* pdo, const std::string& name, std::uint32_t type,
                      const std::vector<std::uint8_t>& data);
void SetHardwareDword(DeviceObject* pdo, const std::string& name, std::uint32_t value);
void SetHardwareString(DeviceObject* pdo, const std::string& name, const std::string& text);
struct RegistryValue {
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
};
std::optional<RegistryValue> DeviceMapValue(const std::string& path, const std::u16string& name);
int DeviceMapValueCount(const std::string& path);
// Registry keys opened and not closed.
int OpenKeyCount();
// Times a value was written under the device map.
int DeviceMapWriteCount();

}  // namespace sq5::wdm
