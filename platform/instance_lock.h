// The number of a running copy of the program and the lock that tells a
// starting copy whether other copies run, built on file locks in a shared
// folder:
//   "hPrevInstance.lock"  held shared by every running copy for its whole
//                         life; a starting copy that can lock it exclusively
//                         knows that no other copy runs;
//   "MCNT.TMP"            the last number given out, four decimal digits;
//                         locked exclusively while a copy takes its number,
//                         so copies that start at the same moment queue;
//   "instNNN.lock"        held by the copy with number NNN, so two running
//                         copies never share a number, even when the counter
//                         file was lost and its mirror is stale.
// The counter is mirrored by the caller (the settings file); a lost counter
// file is rebuilt from the mirror. When the folder cannot be written or a
// lock cannot be had in time, the number is taken from the per-number locks
// in a fallback folder, and as the last resort from the process id: the
// start never hangs.
#pragma once

#include <functional>
#include <string>

namespace sq5 {

class InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  struct Options {
    std::string folder;          // shared folder of the lock files
    std::string fallbackFolder;  // used when `folder` fails; may be empty
    int timeoutMs = 5000;
    std::function<int()> readMirror;         // last number given out
    std::function<void(int)> writeMirror;    // records a number given out
  };

  // Gives this process its number (1 for the only running copy). Always
  // returns a number >= 1.
  int Acquire(const Options& options);
  // Drops every lock this copy holds (the end of the application).
  void Release();

  int number() const { return number_; }
  // True when this copy found no other running copy.
  bool first() const { return first_; }
  // True when the number came from the shared counter (not a fallback).
  bool counted() const { return counted_; }

 private:
  int AcquireCounted(const Options& options);
  int ClaimNumber(const std::string& folder, int candidate);
  int ClaimAnyNumber(const std::string& folder);

  int mutexFd_ = -1;
  int numberFd_ = -1;
  int number_ = 0;
  bool first_ = false;
  bool counted_ = false;
};

}  // namespace sq5
