#pragma once

#include <array>
#include <cstdint>

inline constexpr int QuestionCount = 22;

// Addressed by position 1 to QuestionCount; any other position is a defect and throws
// std::out_of_range rather than touching memory outside the table.
class QuestionOrderTable {
 public:
  std::uint8_t& operator[](int position) { return entries_.at(Index(position)); }
  std::uint8_t operator[](int position) const { return entries_.at(Index(position)); }
  friend bool operator==(const QuestionOrderTable&, const QuestionOrderTable&) = default;

 private:
  // Position 0 wraps to a huge index, so at() rejects it along with those above QuestionCount.
  static std::size_t Index(int position) { return static_cast<std::size_t>(position) - 1; }
  std::array<std::uint8_t, QuestionCount> entries_{};
};

// The one test run of a window. Created with every field 0 and never reset.
struct TestState {
  std::int32_t QuestionNumber = 0;
  std::int32_t ErrorCount = 0;
  std::int32_t CheckedCount = 0;
  std::int32_t EmptyCheckCount = 0;
  std::int32_t ExitPressCount = 0;
  std::int32_t LayoutRoll = 0;
  std::int32_t StartCount = 0;
  QuestionOrderTable QuestionOrder;
  std::int32_t ElapsedSeconds = 0;
  friend bool operator==(const TestState&, const TestState&) = default;
};
