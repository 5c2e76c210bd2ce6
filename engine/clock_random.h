#pragma once

#include <random>

// The program's random source: seeded from the clock, uniform in [0, 1).
class ClockRandom {
 public:
  void Randomize();
  double Next();

 private:
  std::mt19937_64 generator_;
  std::uniform_real_distribution<double> unit_{0.0, 1.0};
};
