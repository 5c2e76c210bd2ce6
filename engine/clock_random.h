#pragma once

#include <random>

// Where a window's random numbers come from: the clock-seeded source below in use, a scripted one
// in the tests.
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // Starts another sequence on each call.
  virtual void Randomize() = 0;
  // Uniform in [0, 1).
  virtual double Next() = 0;
};

// The program's random source: seeded from the clock, uniform in [0, 1).
class ClockRandom final : public RandomSource {
 public:
  void Randomize() override;
  double Next() override;

 private:
  std::mt19937_64 generator_;
  std::uniform_real_distribution<double> unit_{0.0, 1.0};
};
