// Object name space, devices, drivers, interfaces and the registry.
#include "platform/wdm/io.h"
#include "platform/wdm/kernel_internal.h"
#include "platform/wdm/registry.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <set>

namespace sq5::wdm {
namespace {

// Folds a to z only and leaves other characters alone. Names, links and registry values are stored
// and looked up through this, which is what makes them case-insensitive; a lookup that skips it
// would miss.
std::u16string Upper(std::u16string s) {
  for (char16_t& c : s)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  return s;
}

// What a registry handle points to: it only remembers the device whose hardware values are read.
struct Key {
  DeviceObject* pdo;
};

// All objects of the simulated system behind one mutex. devices holds every live device, names
// only those with a name. The mutex is not recursive, so functions here must not call each other
// while holding it. It may be held when the kernel mutex is taken, as FreeDevice does, so the
// opposite order must be avoided.
struct Store {
  std::mutex m;
  std::map<std::u16string, DeviceObject*> names;
  std::set<DeviceObject*> devices;
  std::map<std::u16string, std::u16string> links;
  std::vector<InterfaceRecord> interfaces;
  std::map<DeviceObject*, std::map<std::u16string, RegistryValue>> hardware;
  std::map<std::string, std::map<std::u16string, RegistryValue>> deviceMap;
  // Handles are checked for membership here before they are dereferenced, so a closed handle is
  // refused without touching its memory.
  std::set<Key*> openKeys;
  // Owns the drivers until the next reset, so a DriverObject pointer stays valid after its unload
  // routine has run.
  std::vector<std::unique_ptr<DriverObject>> drivers;
  int deviceMapWrites = 0;
};

Store& S() {
  static Store* s = new Store;
  return *s;
}

std::string UpperAscii(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

void FreeDevice(DeviceObject* d) {
  // Has to come before the memory is released: it drops timers and deferred calls that lie in the
  // extension, which the kernel would otherwise still point to.
  CheckNoKernelObjectsIn(d->DeviceExtension, d->ExtensionSize);
  ::operator delete(d->DeviceExtension, std::align_val_t(64));
  delete d;
}

}  // namespace

// Frees devices and open keys before their containers are emptied, since those hold plain
// pointers. ResetKernel calls this after it has cleared the timers, so leftovers of the old kernel
// are not reported here.
void ResetObjectStore() {
  Store& s = S();
  {
    std::lock_guard<std::mutex> g(s.m);
    for (DeviceObject* d : s.devices) FreeDevice(d);
    s.devices.clear();
    s.names.clear();
    s.links.clear();
    s.interfaces.clear();
    s.hardware.clear();
    s.deviceMap.clear();
    for (Key* k : s.openKeys) delete k;
    s.openKeys.clear();
    s.drivers.clear();
    s.deviceMapWrites = 0;
  }
  ResetPool();
}

// ---- devices --------------------------------------------------------------
NTSTATUS CreateDevice(DriverObject* driver, std::size_t extensionSize, const UnicodeString* name,
                      std::uint32_t type, std::uint32_t characteristics, bool exclusive,
                      DeviceObject** out) {
  *out = nullptr;
  NTSTATUS fault;
  // Tested before anything is allocated or stored, so an injected failure leaves the store
  // unchanged and the output null.
  if (TakeFault("CreateDevice", &fault)) return fault;
  Store& s = S();
  std::lock_guard<std::mutex> g(s.m);
  std::u16string key;
  if (name) {
    // The folded name is the key, so two names that differ only in case collide. Devices without a
    // name skip this and cannot be found by FindDevice.
    key = Upper(ToU16(*name));
    if (s.names.count(key)) return STATUS_OBJECT_NAME_COLLISION;
  }
  auto* d = new DeviceObject;
  d->Driver = driver;
  d->ExtensionSize = extensionSize;
  // A size of 0 still gets one byte. The block is zeroed and aligned to 64 bytes, and FreeDevice
  // must pass the same alignment when it releases it.
  d->DeviceExtension = ::operator new(extensionSize ? extensionSize : 1, std::align_val_t(64));
  std::memset(d->DeviceExtension, 0, extensionSize ? extensionSize : 1);
  d->DeviceType = type;
  d->Characteristics = characteristics;
  d->Exclusive = exclusive;
  d->Flags = DO_DEVICE_INITIALIZING | (exclusive ? DO_EXCLUSIVE : 0);
  // A device on its own counts as a stack of one; AttachDeviceToDeviceStack raises this.
  d->StackSize = 1;
  if (name) {
    // The device keeps the spelling it was given; only the key is folded, so DeleteDevice has to
    // fold the name again to erase it.
    d->Name = ToU16(*name);
    s.names[key] = d;
  }
  s.devices.insert(d);
  *out = d;
  return STATUS_SUCCESS;
}

void DeleteDevice(DeviceObject* device) {
  Store& s = S();
  std::lock_guard<std::mutex> g(s.m);
  // Compares the pointer only, so deleting a device twice is reported without reading freed
  // memory.
  if (!s.devices.count(device)) {
    Violation("delete of a device that does not exist");
    return;
  }
  // The upper device has to be detached from the one below before it is deleted. The violation
  // does not stop the deletion.
  if (device->AttachedTo) Violation("device deleted while still attached");
  if (!device->Name.empty()) s.names.erase(Upper(device->Name));
  s.devices.erase(device);
  FreeDevice(device);
}

// Attaches above whatever is on top now, so the result can differ from target. With A alone at
// size 1, attaching B to A gives B size 2; attaching C to A then lands on B, gives C size 3 and
// returns B.
DeviceObject* AttachDeviceToDeviceStack(DeviceObject* source, DeviceObject* target) {
  std::lock_guard<std::mutex> g(S().m);
  DeviceObject* top = target;
  while (top->AttachedDevice) top = top->AttachedDevice;
  top->AttachedDevice = source;
  source->AttachedTo = top;
  source->StackSize = static_cast<std::int8_t>(top->StackSize + 1);
  return top;
}

// Takes the lower device, the one AttachDeviceToDeviceStack returned, and not the one being
// removed. With nothing attached it changes nothing.
void DetachDevice(DeviceObject* lower) {
  std::lock_guard<std::mutex> g(S().m);
  if (DeviceObject* up = lower->AttachedDevice) up->AttachedTo = nullptr;
  lower->AttachedDevice = nullptr;
}

// Returns the device registered under the name itself, not the top of its stack. The pointer holds
// no reference, so it is good only until the device is deleted.
DeviceObject* FindDevice(const std::u16string& name) {
  Store& s = S();
  std::lock_guard<std::mutex> g(s.m);
  auto it = s.names.find(Upper(name));
  return it == s.names.end() ? nullptr : it->second;
}

int DeviceObjectCount() {
  std::lock_guard<std::mutex> g(S().m);
  return static_cast<int>(S().devices.size());
}

// ---- links and interfaces -------------------------------------------------
NTSTATUS CreateSymbolicLink(const UnicodeString& link, const UnicodeString& target) {
  NTSTATUS fault;
  if (TakeFault("CreateSymbolicLink", &fault)) return fault;
  Store& s = S();
  std::lock_guard<std::mutex> g(s.m);
  auto key = Upper(ToU16(link));
  if (s.links.count(key)) return STATUS_OBJECT_NAME_COLLISION;
  // The target is stored as given and need not exist yet; it is looked up when the link is opened.
  s.links[key] = ToU16(target);
  return STATUS_SUCCESS;
}

NTSTATUS DeleteSymbolicLink(const UnicodeString& link) {
  Store& s = S();
  std::lock_guard<std::mutex> g(s.m);
  return s.links.erase(Upper(ToU16(link))) ? STATUS_SUCCESS : STATUS_OBJECT_NAME_NOT_FOUND;
}

// An empty result means there is no such link, which ResolveForOpen relies on to fall back to the
// name itself.
std::u16string SymbolicLinkTarget(const std::u16string& link) {
  Store& s = S();
  std::lock_guard<std::mutex> g(s.m);
  auto it = s.links.find(Upper(link));
  return it == s.links.end() ? std::u16string() : it->second;
}

DeviceObject* ResolveForOpen(const std::u16string& name) {
  // Follows one link at most, then climbs to the top of the stack, so an open reaches the
  // uppermost attached device. Both lookups lock the store themselves and so come before the lock
  // below.
  std::u16string target = SymbolicLinkTarget(name);
  DeviceObject* d = FindDevice(target.empty() ? name : target);
  if (!d) return nullptr;
  std::lock_guard<std::mutex> g(S().m);
  while (d->AttachedDevice) d = d->AttachedDevice;
  return d;
}

// The text is 38 characters: 32 lower-case hex digits, four hyphens and two braces, which fits the
// buffer with its terminator.
static std::u16string GuidText(const Guid& g) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}", g.Data1, g.Data2,
                g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5],
                g.Data4[6], g.Data4[7]);
  return ToU16(std::string(buf));
}

NTSTATUS RegisterDeviceInterface(DeviceObject* pdo, const Guid& guid, const UnicodeString* reference,
                                 UnicodeString* linkName) {
  NTSTATUS fault;
  if (TakeFault("RegisterDeviceInterface", &fault)) return fault;
  std::u16string text = u"\\??\\KOVA#" + (pdo->Name.empty() ? std::u16string(u"PDO") : pdo->Name) + u"#" +
                        GuidText(guid);
  if (reference) text += u"\\" + ToU16(*reference);
  for (char16_t& c : text)
    if (c == u'\\' && &c != &text[0] && &c != &text[3]) c = u'#';
  // Sized in bytes with room for one more character: 60 characters take 122 bytes, with Length 120
  // and MaximumLength 122. The caller owns the buffer and gives it back through FreeUnicodeString,
  // which uses the same tag.
  auto* buf = static_cast<char16_t*>(AllocatePool(PagedPool, (text.size() + 1) * 2, PoolTag("Strg")));
  if (!buf) return STATUS_INSUFFICIENT_RESOURCES;
  for (std::size_t i = 0; i < text.size(); ++i) buf[i] = text[i];
  linkName->Buffer = buf;
  linkName->Length = static_cast<std::uint16_t>(text.size() * 2);
  linkName->MaximumLength = static_cast<std::uint16_t>(text.size() * 2 + 2);
  Store& s = S();
  std::lock_guard<std::mutex> g(s.m);
  // Registering the same interface again succeeds and keeps the enabled state of the existing
  // record; the caller still gets a string of its own.
  for (auto& r : s.interfaces)
    if (r.link == text) return STATUS_SUCCESS;
  // A new interface starts disabled until SetDeviceInterfaceState turns it on.
  s.interfaces.push_back({text, pdo, false});
  return STATUS_SUCCESS;
}

NTSTATUS SetDeviceInterfaceState(const UnicodeString& linkName, bool enable) {
  NTSTATUS fault;
  if (TakeFault("SetDeviceInterfaceState", &fault)) return fault;
  Store& s = S();
  std::lock_guard<std::mutex> g(s.m);
  // Links are compared exactly, without case folding, so callers should pass the string that
  // registration returned.
  for (auto& r : s.interfaces)
    if (r.link == ToU16(linkName)) {
      r.enabled = enable;
      return STATUS_SUCCESS;
    }
  return STATUS_OBJECT_NAME_NOT_FOUND;
}

// Only for strings whose buffer came from the pool under this tag. Emptying the string afterwards
// makes a second call harmless.
void FreeUnicodeString(UnicodeString& s) {
  if (s.Buffer) FreePool(s.Buffer, PoolTag("Strg"));
  s = UnicodeString{};
}

std::vector<InterfaceRecord> DeviceInterfaces() {
  std::lock_guard<std::mutex> g(S().m);
  return S().interfaces;
}

// ---- drivers --------------------------------------------------------------
DriverObject* LoadDriver(DriverEntryRoutine entry, const std::string& name, NTSTATUS* status) {
  auto driver = std::make_unique<DriverObject>();
  driver->name = name;
  DriverObject* d = driver.get();
  {
    // The driver is stored before its entry routine runs, and the lock is released first because
    // that routine will usually create devices, which takes the same lock.
    std::lock_guard<std::mutex> g(S().m);
    S().drivers.push_back(std::move(driver));
  }
  std::u16string path = u"\\Registry\\Machine\\System\\CurrentControlSet\\Services\\" + ToU16(name);
  UnicodeString reg = ConstString(path.c_str());
  // A null entry counts as success. The registry path is a local, so the routine must not keep the
  // pointer to it. The driver is returned even if the routine fails, so callers have to look at
  // status.
  NTSTATUS s = entry ? entry(d, &reg) : STATUS_SUCCESS;
  if (status) *status = s;
  return d;
}

// Runs the unload routine and nothing more: devices the driver leaves behind stay in the store.
void UnloadDriverObject(DriverObject* driver) {
  if (driver->DriverUnload) driver->DriverUnload(driver);
}

// ---- work items -----------------------------------------------------------
struct WorkItem {
  DeviceObject* device = nullptr;
};

WorkItem* AllocateWorkItem(DeviceObject* device) {
  // No status is asked for, since callers learn of the failure from the null result.
  if (TakeFault("workitem", nullptr)) return nullptr;
  void* p = AllocatePool(NonPagedPool, sizeof(WorkItem), PoolTag("Work"));
  if (!p) return nullptr;
  auto* item = new (p) WorkItem;
  item->device = device;
  return item;
}

void FreeWorkItem(WorkItem* item) { FreePool(item, PoolTag("Work")); }

// Called by QueueWorkItem while it holds the kernel mutex, so it must not take a lock that could
// be held while waiting for that one.
DeviceObject* WorkItemDevice(WorkItem* item) { return item->device; }

// ---- registry -------------------------------------------------------------
NTSTATUS OpenDeviceRegistryKey(DeviceObject* pdo, std::uint32_t which, std::uint32_t, KeyHandle* key) {
  NTSTATUS fault;
  if (TakeFault("OpenDeviceRegistryKey", &fault)) return fault;
  // Only the device key is supported. A device without any values still opens; its queries then
  // find nothing.
  if (which != PLUGPLAY_REGKEY_DEVICE || !pdo) return STATUS_INVALID_PARAMETER;
  Store& s = S();
  std::lock_guard<std::mutex> g(s.m);
  // Each open makes its own handle, so closing one leaves others on the same device usable.
  auto* k = new Key{pdo};
  s.openKeys.insert(k);
  *key = k;
  return STATUS_SUCCESS;
}

void CloseKey(KeyHandle key) {
  Store& s = S();
  std::lock_guard<std::mutex> g(s.m);
  auto* k = static_cast<Key*>(key);
  // Erasing by pointer value detects a second close without reading the freed key.
  if (!s.openKeys.erase(k)) {
    Violation("close of a registry key that is not open");
    return;
  }
  delete k;
}

NTSTATUS QueryValueFull(KeyHandle key, const UnicodeString& name, void* buffer, std::uint32_t length,
                        std::uint32_t* resultLength) {
  Store& s = S();
  std::lock_guard<std::mutex> g(s.m);
  auto* k = static_cast<Key*>(key);
  if (!s.openKeys.count(k)) return STATUS_INVALID_HANDLE;
  auto& values = s.hardware[k->pdo];
  auto it = values.find(Upper(ToU16(name)));
  if (it == values.end()) return STATUS_OBJECT_NAME_NOT_FOUND;
  const std::uint32_t nameBytes = name.Length;
  // Rounds the end of the name up to a multiple of 4 so the data starts aligned: if header and
  // name take 34 bytes, (34 + 3) & ~3 is 36.
  const std::uint32_t dataOffset = (kKeyValueFullHeader + nameBytes + 3u) & ~3u;
  const auto dataLength = static_cast<std::uint32_t>(it->second.data.size());
  const std::uint32_t needed = dataOffset + dataLength;
  // Set before the size checks, so a caller can ask with a short buffer and retry with the size it
  // learns here.
  if (resultLength) *resultLength = needed;
  if (length < kKeyValueFullHeader) return STATUS_BUFFER_TOO_SMALL;
  auto* info = static_cast<std::uint8_t*>(buffer);
  std::uint32_t header[5] = {0, it->second.type, dataOffset, dataLength, nameBytes};
  std::memcpy(info, header, sizeof header);
  // A buffer that holds the header but not the whole value gets the type, offset and lengths only,
  // with neither name nor data.
  if (length < needed) return STATUS_BUFFER_OVERFLOW;
  std::memcpy(info + kKeyValueFullHeader, name.Buffer, nameBytes);
  // An empty vector may return a null pointer, which memcpy must not be given.
  if (dataLength) std::memcpy(info + dataOffset, it->second.data.data(), dataLength);
  return STATUS_SUCCESS;
}

NTSTATUS WriteRegistryValue(std::uint32_t relativeTo, const char16_t* path, const char16_t* valueName,
                            std::uint32_t type, const void* data, std::uint32_t length) {
  NTSTATUS fault;
  if (TakeFault("WriteRegistryValue", &fault)) return fault;
  if (relativeTo != RTL_REGISTRY_DEVICEMAP) return STATUS_INVALID_PARAMETER;
  Store& s = S();
  std::lock_guard<std::mutex> g(s.m);
  RegistryValue v;
  v.type = type;
  auto* p = static_cast<const std::uint8_t*>(data);
  v.data.assign(p, p + length);
  // Path and value name are both folded to upper case, and an existing value is replaced.
  s.deviceMap[UpperAscii(Narrow(std::u16string(path)))][Upper(valueName)] = v;
  // Counts successful writes, including ones that replace a value; deletes do not lower it.
  ++s.deviceMapWrites;
  return STATUS_SUCCESS;
}

NTSTATUS DeleteRegistryValue(std::uint32_t relativeTo, const char16_t* path, const char16_t* valueName) {
  if (relativeTo != RTL_REGISTRY_DEVICEMAP) return STATUS_INVALID_PARAMETER;
  Store& s = S();
  std::lock_guard<std::mutex> g(s.m);
  auto& m = s.deviceMap[UpperAscii(Narrow(std::u16string(path)))];
  // Erase returns how many entries went, so 0 means the value was not there.
  return m.erase(Upper(valueName)) ? STATUS_SUCCESS : STATUS_OBJECT_NAME_NOT_FOUND;
}

// Sets up what QueryValueFull will read for this device, replacing any value of the same name. The
// lock is taken here, so the two helpers below must not hold it.
void SetHardwareValue(DeviceObject* pdo, const std::string& name, std::uint32_t type,
                      const std::vector<std::uint8_t>& data) {
  std::lock_guard<std::mutex> g(S().m);
  S().hardware[pdo][Upper(ToU16(name))] = RegistryValue{type, data};
}

void SetHardwareDword(DeviceObject* pdo, const std::string& name, std::uint32_t value) {
  std::vector<std::uint8_t> d(4);
  // The four bytes go in as the machine stores them, so a reader can copy them straight back into
  // an integer.
  std::memcpy(d.data(), &value, 4);
  SetHardwareValue(pdo, name, REG_DWORD, d);
}

void SetHardwareString(DeviceObject* pdo, const std::string& name, const std::string& text) {
  std::vector<std::uint8_t> d;
  // Widens each byte to a 16-bit unit, low byte first, and ends with a zero unit: "AB" becomes 41
  // 00 42 00 00 00. Input outside ASCII is not decoded, as each byte becomes one unit.
  for (unsigned char c : text) {
    d.push_back(c);
    d.push_back(0);
  }
  d.push_back(0);
  d.push_back(0);
  SetHardwareValue(pdo, name, REG_SZ, d);
}

std::optional<RegistryValue> DeviceMapValue(const std::string& path, const std::u16string& name) {
  Store& s = S();
  std::lock_guard<std::mutex> g(s.m);
  auto& m = s.deviceMap[UpperAscii(path)];
  auto it = m.find(Upper(name));
  if (it == m.end()) return std::nullopt;
  // Returns a copy, so the result stays good after the value is changed or deleted.
  return it->second;
}

// Counts the values directly under this path. A path that was never written gives 0.
int DeviceMapValueCount(const std::string& path) {
  std::lock_guard<std::mutex> g(S().m);
  return static_cast<int>(S().deviceMap[UpperAscii(path)].size());
}

// Handles opened and not yet closed; a test can compare it with 0 to find a missing CloseKey.
int OpenKeyCount() {
  std::lock_guard<std::mutex> g(S().m);
  return static_cast<int>(S().openKeys.size());
}

int DeviceMapWriteCount() {
  std::lock_guard<std::mutex> g(S().m);
  return S().deviceMapWrites;
}

}  // namespace sq5::wdm
