// A serial port that records misuse: a call after its Close, or calls from
// more than one thread (over all the ports that share one PortUse). Wraps the real port the product would use.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/serial_port.h"

namespace sq5test {

struct PortUse {
  std::atomic<int> callsAfterClose{0};
  std::atomic<int> threadsSeen{0};
  std::atomic<bool> closed{false};
  std::mutex mutex;
  std::thread::id owner;
};

class CheckedPort : public sq5::SerialPort {
 public:
  CheckedPort(std::unique_ptr<sq5::SerialPort> port, PortUse* use) : port_(std::move(port)), use_(use) {}
  bool IsOpen() const override { return port_->IsOpen(); }
  bool Configure(const sq5::SerialLineSettings& s) override { Note(); return port_->Configure(s); }
  bool Write(const void* d, int n) override { Note(); return port_->Write(d, n); }
  int BytesWaiting() override { Note(); return port_->BytesWaiting(); }
  int Read(void* b, int n) override { Note(); return port_->Read(b, n); }
  void SetDtr(bool on) override { Note(); port_->SetDtr(on); }
  void Drain(int timeoutMs) override { Note(); port_->Drain(timeoutMs); }
  void Purge() override { Note(); port_->Purge(); }
  void Close() override {
    Note();
    port_->Close();
    closed_ = true;
    use_->closed.store(true);
  }

 private:
  void Note() {
    if (closed_) use_->callsAfterClose.fetch_add(1);
    std::lock_guard<std::mutex> lock(use_->mutex);
    if (use_->owner == std::thread::id()) {
      use_->owner = std::this_thread::get_id();
      use_->threadsSeen.store(1);
    } else if (use_->owner != std::this_thread::get_id()) {
      use_->threadsSeen.store(2);
    }
  }
  std::unique_ptr<sq5::SerialPort> port_;
  PortUse* use_;
  bool closed_ = false;
};

}  // namespace sq5test
