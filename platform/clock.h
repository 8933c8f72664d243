// The time source of the serial protocols: what they sleep and what they
// measure their time-outs with. The program uses the system clock; tests
// install a faster one so that time-outs of seconds take milliseconds.
#pragma once

#include <cstdint>
#include <ctime>

namespace sq5 {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary start, never going back.
  virtual int64_t NowMs() = 0;
  // Sleeps about `ms` milliseconds of this clock's time.
  virtual void SleepMs(int64_t ms) = 0;
};

// The steady system clock.
Clock& SystemClock();

// The calendar time `t` in the system's time zone (what dates written into
// patterns show).
std::tm LocalTime(std::time_t t);

// The CPU time all the program's threads have used, in milliseconds (the
// paint log, the benchmarks).
double ProcessCpuMs();
// The CPU time the calling thread has used, in milliseconds.
double ThreadCpuMs();

// A clock that runs `factor` times faster than the system clock: a sleep of
// N ms takes N / factor real milliseconds (but at least `minSleepMicros`,
// so that a poll loop still gives a peer thread time to answer) and NowMs
// reports real time times the factor. Thread-safe; used by tests.
class FastClock : public Clock {
 public:
  explicit FastClock(int factor, int minSleepMicros = 0);
  int64_t NowMs() override;
  void SleepMs(int64_t ms) override;

 private:
  int factor_;
  int minSleepMicros_;
};

}  // namespace sq5
