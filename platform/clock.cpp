/*
 * Supplies steady time, sleeping, calendar time and CPU time. Both clocks read the same steady
 * microsecond counter; FastClock scales it up for NowMs and scales sleeps down by the same factor,
 * so time-outs and sleeps stay in proportion.
 */
#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace sq5 {

namespace {

int64_t SteadyMicroseconds() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

class SteadyClock : public Clock {
 public:
  int64_t NowMs() override { return SteadyMicroseconds() / 1000; }
  void SleepMs(int64_t ms) override {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
};

}  // namespace

Clock& SystemClock() {
  static SteadyClock clock;
  return clock;
}

std::tm LocalTime(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  return local;
}

FastClock::FastClock(int factor, int minSleepMicros)
    : factor_(factor < 1 ? 1 : factor), minSleepMicros_(minSleepMicros) {}

// Multiplying before dividing keeps the fraction: 1500 microseconds at factor 10 give 15 ms, not
// 10.
int64_t FastClock::NowMs() { return SteadyMicroseconds() * factor_ / 1000; }

void FastClock::SleepMs(int64_t ms) {
  if (ms <= 0) return;
  // At factor 100, 5 ms become 50 microseconds, raised to minSleepMicros_ if that is larger.
  const int64_t micros = ms * 1000 / factor_;
  std::this_thread::sleep_for(std::chrono::microseconds(micros < minSleepMicros_ ? minSleepMicros_ : micros));
}

double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

}  // namespace sq5
