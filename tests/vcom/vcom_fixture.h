// A loaded driver with one simulated lower device, started, on the virtual
// clock; at the end the device is removed, the driver unloaded and the
// kernel checked for leaks and rule violations.
#pragma once

#include "platform/wdm/io.h"
#include "platform/wdm/kernel.h"
#include "platform/wdm/registry.h"
#include "tests/vcom/app_port.h"
#include "tests/vcom/sim_usb_device.h"
#include "vcom/vcom.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace sq5::test {

struct PortSetup {
  std::string portName = "COM7";
  std::map<std::string, std::uint32_t> dwords = {{"EndPointCaps", 1}};
  std::map<std::string, std::vector<std::uint8_t>> binaries;
  bool start = true;
  bool reset = true;  // a fresh kernel first
  wdm::Mode mode = wdm::Mode::Virtual;
};

class VcomTest : public ::testing::Test {
 protected:
  void Load(const PortSetup& setup = PortSetup());
  void TearDown() override;

  // Plug and Play and power requests as the system sends them.
  NTSTATUS Pnp(std::uint8_t minor);
  NTSTATUS Power(std::uint8_t minor, POWER_STATE_TYPE type, int state);
  // Removes the device (the port must be closed, or closed meanwhile).
  NTSTATUS Remove();
  ComDeviceExtension* Ext() const { return static_cast<ComDeviceExtension*>(device_->DeviceExtension); }
  void CheckClean();

  wdm::DriverObject* driver_ = nullptr;
  std::unique_ptr<SimUsbDevice> sim_;
  wdm::DeviceObject* device_ = nullptr;
  std::unique_ptr<AppPort> port_;
  bool removed_ = false;
};

}  // namespace sq5::test
