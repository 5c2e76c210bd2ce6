/*
 * Pure functions over the layout table and, for the order of the options, the positions the
 * runtime holds now; none changes what it is given. A window takes its pixel sizes, tab chain,
 * stacking and escaped captions from here. Form1Runtime::SetCaption uses SpokenOf and Announcement
 * to decide what a screen reader hears.
 */
#include "form1_rules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "form1_runtime.h"

namespace form1 {

int Pixels(int twips, int dpi) {
  // The product is taken in double, so it cannot overflow int; halves round away from zero. At 96
  // dpi, 7 twips give 0.47 and so 0, 8 give 0.53 and so 1.
  return static_cast<int>(std::lround(static_cast<double>(twips) * dpi / 1440));
}

int FontPixels(double points, int dpi) { return static_cast<int>(std::lround(points * dpi / 72)); }

std::vector<std::vector<Control>> TabStops() {
  std::vector<const ControlRow*> order;
  for (const ControlRow& row : Form1Controls) order.push_back(&row);
  // Stable, so rows that share a tabIndex keep their table order.
  std::stable_sort(order.begin(), order.end(), [](const ControlRow* a, const ControlRow* b) {
    return a->tabIndex < b->tabIndex;
  });
  std::vector<std::vector<Control>> stops;
  bool inOptions = false;
  for (const ControlRow* row : order) {
    if (row->kind == Kind::Label || row->kind == Kind::Frame) continue;
    const bool option = row->kind == Kind::OptionButton;
    // A skipped label or frame leaves inOptions as it was, so it does not split the options around
    // it: button, option, label, option gives two stops. inOptions is true only after a push, so
    // back() exists.
    if (option && inOptions) {
      stops.back().push_back(row->control);
    } else {
      stops.push_back({row->control});
    }
    inOptions = option;
  }
  return stops;
}

std::array<Control, 4> OptionsInPlaceOrder(const Form1Runtime& runtime) {
  std::array<Control, 4> options = {Control::Option1, Control::Option2, Control::Option3,
                                    Control::Option4};
  const auto above = [&](Control a, Control b) {
    return std::pair(runtime[a].top, runtime[a].left) < std::pair(runtime[b].top, runtime[b].left);
  };
  // An insertion sort, stable and, for four, far smaller in the page's wasm than std::sort.
  for (auto next = options.begin() + 1; next != options.end(); ++next) {
    // Moves *next before the first sorted option that lies after it, so equal places keep their
    // order. Tops 300, 100, 200 become 100, 300, 200 and then 100, 200, 300.
    std::rotate(std::upper_bound(options.begin(), next, *next, above), next, next + 1);
  }
  return options;
}

std::vector<Control> StackingBottomToTop(Control container) {
  std::vector<Control> order;
  // Two passes over the table, labels first; a window that raises the controls in this order ends
  // with the last on top.
  for (bool labels : {true, false}) {
    for (const ControlRow& row : Form1Controls) {
      if (row.container == container && (row.kind == Kind::Label) == labels) {
        order.push_back(row.control);
      }
    }
  }
  return order;
}

std::string EscapeAccessKeys(std::string_view text) {
  std::string shown;
  for (char c : text) {
    shown += c;
    if (c == '&') shown += '&';
  }
  return shown;
}

std::string UnescapeAccessKeys(std::string_view shown) {
  std::string text;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    text += shown[i];
    // Skips the second of a pair; a single "&" stays, so "A && B" gives "A & B" and "&&&&" gives
    // "&&".
    if (shown[i] == '&' && i + 1 < shown.size() && shown[i + 1] == '&') ++i;
  }
  return text;
}

namespace {
constexpr std::array<Spoken, 7> SpokenControls = {{
    {Control::Label1, "", true, std::nullopt},
    {Control::Label4, "число ошибок", true, Control::Label3},
    {Control::Label6, "номер вопроса", false, std::nullopt},
    {Control::Label8, "всего вопросов", false, std::nullopt},
    {Control::Label11, "минуты", false, std::nullopt},
    {Control::Label13, "секунды", false, std::nullopt},
    {Control::Label14, "оценка", true, std::nullopt},
}};
}  // namespace

const Spoken* SpokenOf(Control control) {
  const auto found = std::find_if(SpokenControls.begin(), SpokenControls.end(),
                                  [control](const Spoken& s) { return s.control == control; });
  return found == SpokenControls.end() ? nullptr : &*found;
}

std::optional<std::string> Announcement(Control control, std::string_view caption,
                                        std::string_view introduction) {
  const Spoken* spoken = SpokenOf(control);
  // A caption set to empty is cleared silently.
  if (spoken == nullptr || !spoken->announced || caption.empty()) return std::nullopt;
  if (!spoken->introducedBy) return std::string(caption);
  return std::string(introduction) + ' ' + std::string(caption);
}

}  // namespace form1
