#pragma once

// Whether a clock's ticks keep to its second, judged by the moments they came. A loaded machine
// delivers a tick late, never early, and a late tick puts the ones after it no later: a timer
// that runs fast shows in an early tick, one that runs slow or loses ticks in ticks that stay
// behind.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace ticks {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

// Ticks a test watches. A clock that gains or loses a second a minute is 17 ms off each tick:
// ahead by 34 ms at the second tick, behind by 420 ms at the last ones.
inline constexpr int Watched = 30;
// A tick may come this much before its second: the timer's clock and the test's are read apart.
inline constexpr Ms Early{20};
// Of the last few ticks at least one comes within this of its second, however busy the machine.
inline constexpr int Settled = 5;
inline constexpr Ms Behind{300};
// How long past the last tick's second a test waits for it.
inline constexpr std::chrono::seconds Patience{60};

inline std::string Millis(Ms ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f ms", ms.count());
  return text;
}

// The ticks as a person reads them: milliseconds after the timer was enabled.
inline std::string Describe(Clock::time_point enabled, const std::vector<Clock::time_point>& seen) {
  if (seen.empty()) return "no tick";
  std::string text = "ticks at";
  for (const Clock::time_point tick : seen) {
    text += ' ';
    text += Millis(tick - enabled);
  }
  return text;
}

// What is wrong with the ticks of a timer of `interval` that was enabled after `from` and before
// `to`; empty when they keep to the second. Tick k is due k intervals after the enabling.
inline std::string Fault(Clock::time_point from, Clock::time_point to,
                         const std::vector<Clock::time_point>& seen, Ms interval) {
  const auto due = [&](std::size_t k, Clock::time_point start) {
    return start + std::chrono::duration_cast<Clock::duration>(interval * static_cast<double>(k));
  };
  const std::string ticks = " (" + Describe(from, seen) + ")";
  for (std::size_t k = 1; k <= seen.size(); ++k) {
    const Ms early = due(k, from) - seen[k - 1];
    if (early > Early) {
      return "tick " + std::to_string(k) + " came " + Millis(early) +
             " before its second: the clock runs fast" + ticks;
    }
    const Ms late = seen[k - 1] - due(k, to);
    if (late >= interval) {
      return "tick " + std::to_string(k) + " came " + Millis(late) +
             " after its second: the clock lost a second" + ticks;
    }
  }
  if (seen.size() < static_cast<std::size_t>(Watched)) {
    return std::to_string(seen.size()) + " of " + std::to_string(Watched) + " ticks came" + ticks;
  }
  Ms least = interval;
  for (std::size_t k = seen.size() - Settled + 1; k <= seen.size(); ++k) {
    least = std::min<Ms>(least, seen[k - 1] - due(k, to));
  }
  if (least > Behind) {
    return "each of the last " + std::to_string(Settled) + " ticks came " + Millis(least) +
           " or more after its second: the clock runs slow" + ticks;
  }
  return {};
}

}  // namespace ticks
