// Glue between the parts of the kernel stand-in; not for driver code.
#pragma once

#include <cstddef>

namespace sq5::wdm {

// Forgets every device, name, link, interface, registry key and allocation
// of the previous kernel (called by ResetKernel).
void ResetObjectStore();
void ResetPool();
struct WorkItem;
struct DeviceObject;
DeviceObject* WorkItemDevice(WorkItem* item);
// Records a violation for every timer or deferred call that lies in memory
// about to be freed, and forgets it.
void CheckNoKernelObjectsIn(const void* begin, std::size_t size);

}  // namespace sq5::wdm
