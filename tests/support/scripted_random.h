#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

#include "clock_random.h"
#include "test_state.h"

// The draws that give these shuffle candidates (1 to QuestionCount) and then this layout roll
// (50 to 199): the middle of each value's interval, so the floor is beyond doubt.
inline std::vector<double> DrawsFor(const std::vector<int>& candidates, int layoutRoll) {
  std::vector<double> draws;
  for (int c : candidates) draws.push_back((c - 1 + 0.5) / QuestionCount);
  draws.push_back((layoutRoll - 50 + 0.5) / 150);
  return draws;
}

// The same draws on every run of a test, uniform in [0, 1).
inline std::function<double()> SeededDraws(std::uint64_t seed) {
  return [bits = std::mt19937_64(seed)]() mutable {
    return std::uniform_real_distribution<double>(0.0, 1.0)(bits);
  };
}

// A window's random source in the tests: the scripted draws first, then those of `more`; running
// out of both fails the test. Counts how the window asked for them.
class ScriptedRandom final : public RandomSource {
 public:
  explicit ScriptedRandom(std::vector<double> draws = {}, std::function<double()> more = {})
      : draws_(draws.begin(), draws.end()), more_(std::move(more)) {}

  void Script(const std::vector<double>& draws) {
    draws_.insert(draws_.end(), draws.begin(), draws.end());
  }
  void Then(std::function<double()> more) { more_ = std::move(more); }
  void Randomize() override { ++seedings_; }
  double Next() override {
    ++taken_;
    if (seedings_ == 0) ++takenUnseeded_;
    if (!draws_.empty()) {
      const double u = draws_.front();
      draws_.pop_front();
      return u;
    }
    if (more_) return more_();
    // Throwing rather than handing out a number: any number could keep the shuffle drawing forever.
    throw std::logic_error("the engine drew more numbers than the test scripted");
  }

  int Seedings() const { return seedings_; }
  int Taken() const { return taken_; }
  int TakenBeforeSeeding() const { return takenUnseeded_; }

 private:
  std::deque<double> draws_;
  std::function<double()> more_;
  int seedings_ = 0;
  int taken_ = 0;
  int takenUnseeded_ = 0;
};
