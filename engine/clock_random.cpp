#include "clock_random.h"

#include <chrono>
#include <cstdint>

void ClockRandom::Randomize() {
  // The clock alone repeats where it steps coarsely (a browser's in whole milliseconds, some
  // systems' in several): two windows opened within one step would draw the same test. The
  // system's random device tells them apart.
  const auto now =
      static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count());
  std::random_device device;
  std::seed_seq seed{static_cast<std::uint32_t>(now), static_cast<std::uint32_t>(now >> 32),
                     device(), device()};
  generator_.seed(seed);
}

double ClockRandom::Next() { return unit_(generator_); }
