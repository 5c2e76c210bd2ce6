#include "clock_random.h"

#include <chrono>

void ClockRandom::Randomize() {
  // Nanoseconds, so two copies started in the same second still draw different tests.
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  generator_.seed(static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
}

double ClockRandom::Next() { return unit_(generator_); }
