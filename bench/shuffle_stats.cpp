// Plays many starts on the program's own random source and prints, one "key value" per line, how
// many draws a shuffle takes and how evenly the orders and layouts come out.
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "clock_random.h"
#include "handlers.h"

namespace {

// The window stripped to what a start needs: the random source, and Command4's nested Click.
class StartOnlyForm : public FormsToolkit {
 public:
  explicit StartOnlyForm(TestState& state) : state_(state) {}

  void SetCaption(Control, std::string_view) override {}
  std::string GetCaption(Control) const override { return {}; }
  bool GetValue(Control) const override { return false; }
  void SetValue(Control control, bool value) override {
    if (Handler click = ClickHandlerOf(control); value && click != nullptr) click(state_, *this);
  }
  void SetVisible(Control, bool) override {}
  void SetBackColor(Control, Rgb) override {}
  void Move(Control, int, int) override {}
  void SetEnabled(Control, bool) override {}
  void MsgBox(std::string_view, MsgBoxStyle, std::string_view) override { std::abort(); }
  void Randomize() override { random_.Randomize(); }
  double Rnd() override {
    ++draws_;
    return random_.Next();
  }
  void End() override { std::abort(); }

  long Draws() const { return draws_; }

 private:
  TestState& state_;
  ClockRandom random_;
  long draws_ = 0;
};

// Upper tail of chi-square (Wilson-Hilferty); close enough to judge a 0.001 level.
double ChiSquareTail(double statistic, double degrees) {
  const double scale = 2.0 / (9.0 * degrees);
  const double z = (std::cbrt(statistic / degrees) - (1.0 - scale)) / std::sqrt(scale);
  return 0.5 * std::erfc(z / std::sqrt(2.0));
}

int LayoutOf(int roll) { return roll < 100 ? 0 : roll < 150 ? 1 : 2; }

}  // namespace

int main(int argc, char** argv) {
  const long starts = argc > 1 ? std::atol(argv[1]) : 100000;
  constexpr int n = QuestionCount;
  std::array<std::array<long, n>, n> atPosition{};  // [position][question]
  std::array<long, 3> layouts{};
  std::set<std::string> orders;
  double draws = 0;
  for (long s = 0; s < starts; ++s) {
    TestState state;
    StartOnlyForm form(state);
    Command1_Click(state, form);
    draws += static_cast<double>(form.Draws() - 1);  // the last draw is the layout's
    std::string order;
    std::array<bool, n + 1> seen{};
    for (int p = 1; p <= n; ++p) {
      const int q = state.QuestionOrder[p];
      if (q < 1 || q > n || seen[q]) {
        std::fprintf(stderr, "start %ld: the order is not a permutation of 1 to %d\n", s, n);
        return 2;
      }
      seen[q] = true;
      ++atPosition[p - 1][q - 1];
      order += static_cast<char>(q);
    }
    orders.insert(order);
    ++layouts[LayoutOf(state.LayoutRoll)];
  }

  // Position p is drawn until one of the n - p + 1 free questions comes: a geometric count.
  double expectedDraws = 0;
  double drawsVariance = 0;
  for (int free = 1; free <= n; ++free) {
    const double hit = static_cast<double>(free) / n;
    expectedDraws += 1 / hit;
    drawsVariance += (1 - hit) / (hit * hit);
  }
  const double meanDraws = draws / static_cast<double>(starts);
  const double drawsZ =
      (meanDraws - expectedDraws) / std::sqrt(drawsVariance / static_cast<double>(starts));

  // Each row of the table is multinomial; the whole table, from permutations, has (n-1)^2
  // degrees of freedom once its statistic is scaled by (n-1)/n.
  const double expectedCell = static_cast<double>(starts) / n;
  double table = 0;
  double worstPosition = 0;
  for (const auto& row : atPosition) {
    double position = 0;
    for (long count : row) {
      position += std::pow(static_cast<double>(count) - expectedCell, 2) / expectedCell;
    }
    table += position;
    worstPosition = std::max(worstPosition, position);
  }
  const double tableScaled = table * (n - 1) / n;
  const double expectedLayout = static_cast<double>(starts) / 3;
  double layoutStatistic = 0;
  for (long count : layouts) {
    layoutStatistic += std::pow(static_cast<double>(count) - expectedLayout, 2) / expectedLayout;
  }

  std::printf("starts %ld\n", starts);
  std::printf("draws_mean %.4f\n", meanDraws);
  std::printf("draws_expected %.4f\n", expectedDraws);
  std::printf("draws_z %.3f\n", drawsZ);
  std::printf("draws_p %.6f\n", std::erfc(std::fabs(drawsZ) / std::sqrt(2.0)));
  std::printf("table_chi2 %.2f\n", tableScaled);
  std::printf("table_df %d\n", (n - 1) * (n - 1));
  std::printf("table_p %.6f\n", ChiSquareTail(tableScaled, (n - 1) * (n - 1)));
  std::printf("position_chi2_worst %.2f\n", worstPosition);
  std::printf("position_df %d\n", n - 1);
  // Bonferroni over the n positions.
  std::printf("position_p_worst %.6f\n", std::min(1.0, n * ChiSquareTail(worstPosition, n - 1)));
  std::printf("layout_counts %ld %ld %ld\n", layouts[0], layouts[1], layouts[2]);
  std::printf("layout_chi2 %.3f\n", layoutStatistic);
  std::printf("layout_p %.6f\n", ChiSquareTail(layoutStatistic, 2));
  std::printf("repeated_orders %ld\n", starts - static_cast<long>(orders.size()));
  return 0;
}
