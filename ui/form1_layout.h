/*
 * Describes the starting window as constants fixed at compile time: form-wide values first, then a
 * palette of fonts and colours, then one table row per control that refers to that palette by
 * short names. FindControlRow turns a Control into its row, and other code walks Form1Controls
 * directly. The short names, such as Red or Label, stay inside form1_layout; only the table is
 * brought out. Row order carries meaning of its own, since stacking follows it, while keyboard
 * order follows tabIndex.
 */
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "forms_toolkit.h"

// Form1 and its controls as they are when the window opens. Places and sizes in twips within the
// container; font sizes in points. Plain data, so the tests can hold a fake window to it as well.

enum class Kind { Label, Frame, CommandButton, OptionButton, PictureBox };
// None is for the rows that have no text to align, Frame1 and Picture1.
enum class Alignment { None, Left, Centre, Right };

// The family views a string literal, which lives as long as the program. A family built at run
// time would have to outlive the FontSpec.
struct FontSpec {
  std::string_view family;
  double points;
  bool bold;
};

// Rows are filled by position, so a new field must go into every row at the same place. The
// array's size is written out: a row too many fails to compile, but a row too few leaves a zeroed
// one at the end, so change the number with the rows.
struct ControlRow {
  Control control;
  Kind kind;
  // Form1 or a control with a row of its own. Option1 at left 360 in Frame1, itself at 960, starts
  // at 1320 on the form, so moving Frame1 moves its options too.
  Control container;
  int left;
  int top;
  int width;
  int height;
  std::string_view caption;
  FontSpec font;
  std::optional<Rgb> textColor;  // nullopt: the system's colour for control text
  std::optional<Rgb> background;
  Alignment alignment;
  // Only the state at opening. Command4 starts hidden because it covers Command1's place: it spans
  // 4560 to 7575 and Command1 5160 to 7215, both at top 5400.
  bool shown;
  // Unique, running from 0 to 24. Labels and the frame have a number too, though TabStops passes
  // over them. The four options hold 4 to 7; a button numbered between them would split their
  // group into two stops.
  int tabIndex;
};

// The leading space belongs to the title, so a comparison with the window's text must include it.
inline constexpr std::string_view Form1Caption =
    " Единицы измерения информации. Количество информации. Тест 2";
// The client area, without border and title bar. At 96 dpi it is 11910 * 96 / 1440 = 794 pixels
// wide and 428 high.
inline constexpr int Form1ClientWidth = 11910;
inline constexpr int Form1ClientHeight = 6420;
inline constexpr int Form1ScreenLeft = 1755;
inline constexpr int Form1ScreenTop = 2535;
// Equal to LightGreen, the background of the labels and the frame, which therefore blend into the
// form. Change the two together.
inline constexpr Rgb Form1BackColor{192, 255, 192};
// Timer1 has no place or size and so no row in the table; its one setting stands here. It gives
// one tick a second.
inline constexpr int Timer1Interval = 1000;  // milliseconds
// The title picture's five lines, for those who cannot see it.
inline constexpr std::string_view TitlePictureText =
    "Информатика\n8 класс\nТест 2\nЕдиницы измерения информации\nКоличество информации";

namespace form1_layout {
using enum Control;
using enum Kind;
using enum Alignment;
// The names drop the fraction: Arial14 is 14.25 points, Arial11 is 11.25 and Sans9 is 9.75. These
// quarter sizes give whole pixels at 96 dpi, as 14.25 * 96 / 72 = 19, so rounding them to the name
// would change the text's size.
inline constexpr FontSpec Arial14{"Arial", 14.25, false};
inline constexpr FontSpec Arial14Bold{"Arial", 14.25, true};
inline constexpr FontSpec Arial12Bold{"Arial", 12, true};
inline constexpr FontSpec Arial11{"Arial", 11.25, false};
inline constexpr FontSpec Arial9{"Arial", 9, false};
inline constexpr FontSpec Sans12{"MS Sans Serif", 12, false};
inline constexpr FontSpec Sans12Bold{"MS Sans Serif", 12, true};
inline constexpr FontSpec Sans9{"MS Sans Serif", 9.75, false};
inline constexpr FontSpec Sans9Bold{"MS Sans Serif", 9.75, true};
// Fills the font column for Picture1, the one row without a font. Its size of 0 is no usable
// height, so a font should not be created from it.
inline constexpr FontSpec NoFont{"", 0, false};
inline constexpr Rgb DarkGreen{0, 64, 0};
inline constexpr Rgb Purple{128, 0, 128};
inline constexpr Rgb Red{192, 0, 0};
inline constexpr Rgb DarkRed{128, 0, 0};
inline constexpr Rgb Black{0, 0, 0};
inline constexpr Rgb LightGreen{192, 255, 192};
inline constexpr Rgb Yellow{255, 255, 128};
inline constexpr Rgb Green{128, 255, 128};
// Lets a colour cell read as a word; it converts to an empty optional.
inline constexpr std::nullopt_t Standard = std::nullopt;

// clang-format off
inline constexpr std::array<ControlRow, 25> Form1Controls = {{
//  control   kind           in     left   top    width  height caption                                     font         text colour background  align   shown  tab
  {Label1,   Label,         Form1,   600,  1080, 11055,  1095, "",                                         Arial14,     DarkGreen,  LightGreen, Left,   true,   0},
  {Frame1,   Frame,         Form1,   960,  2280, 10095,  2655, "",                                         Sans12Bold,  Purple,     LightGreen, None,   true,   1},
  {Command1, CommandButton, Form1,  5160,  5400,  2055,   495, "Начать тест",                              Sans12Bold,  Standard,   Yellow,     Centre, true,   2},
  {Label2,   Label,         Form1,   840,   240,  2055,   495, "2009-2010 уч. год",                        Sans9,       Standard,   LightGreen, Centre, true,   3},
  {Option1,  OptionButton,  Frame1,  360,   360,  9500,   375, "",                                         Arial14,     DarkGreen,  LightGreen, Left,   false,  4},
  {Option2,  OptionButton,  Frame1,  360,   360,  9500,   375, "",                                         Arial14,     DarkGreen,  LightGreen, Left,   false,  5},
  {Option3,  OptionButton,  Frame1,  360,   360,  9500,   375, "",                                         Arial14,     DarkGreen,  LightGreen, Left,   false,  6},
  {Option4,  OptionButton,  Frame1,  360,   360,  9500,   375, "",                                         Arial14,     DarkGreen,  LightGreen, Left,   false,  7},
  {Label3,   Label,         Form1,  8880,   480,  1095,   255, "Ошибок:",                                  Sans12,      Standard,   LightGreen, Left,   true,   8},
  {Command2, CommandButton, Form1,  2040,  5400,  1935,   495, "Проверить",                                Arial12Bold, Standard,   Green,      Centre, true,   9},
  {Label4,   Label,         Form1, 10080,   480,   615,   255, "",                                         Sans12,      Standard,   LightGreen, Left,   true,  10},
  {Command3, CommandButton, Form1,  8160,  5400,  1935,   495, "Выход",                                    Arial12Bold, Standard,   Green,      Centre, true,  11},
  {Label5,   Label,         Form1,  8880,   120,  1095,   375, "Вопрос:",                                  Sans12,      Standard,   LightGreen, Left,   true,  12},
  {Label6,   Label,         Form1, 10080,   120,   615,   375, "",                                         Sans12,      Standard,   LightGreen, Left,   true,  13},
  {Label7,   Label,         Form1,  4920,  5880,  2415,   255, "",                                         Sans9Bold,   Red,        LightGreen, Centre, true,  14},
  {Picture1, PictureBox,    Form1,   720,  1200, 10455,  3735, "",                                         NoFont,      Standard,   std::nullopt, None, true,  15},
  {Command4, CommandButton, Form1,  4560,  5400,  3015,   495, "Следующий вопрос",                         Arial12Bold, Standard,   Green,      Centre, false, 16},
  {Label8,   Label,         Form1, 10440,   120,   855,   375, "",                                         Sans12,      Standard,   LightGreen, Left,   true,  17},
  {Label9,   Label,         Form1,  7920,  6000,  3735,   255, "автор: Петрова Н. В. январь 2010 г.",      Arial11,     Standard,   LightGreen, Left,   true,  18},
  {Label10,  Label,         Form1,  5400,   120,  1335,   255, "мин  :  сек",                              Arial9,      Standard,   LightGreen, Centre, true,  19},
  {Label11,  Label,         Form1,  5280,   480,   735,   255, "",                                         Arial12Bold, DarkGreen,  LightGreen, Right,  true,  20},
  {Label12,  Label,         Form1,  6000,   480,   255,   375, ":",                                        Arial12Bold, DarkGreen,  LightGreen, Centre, true,  21},
  {Label13,  Label,         Form1,  6240,   480,   735,   255, "",                                         Arial12Bold, DarkGreen,  LightGreen, Left,   true,  22},
  {Label14,  Label,         Form1,  3240,  4920,  5775,   375, "",                                         Arial14Bold, DarkRed,    LightGreen, Centre, false, 23},
  {Label15,  Label,         Form1,   120,  6000,  4335,   255, "За ответ на 5 и более вопросов - оценка", Arial11,     Black,      LightGreen, Left,   true,  24},
}};
// clang-format on
}  // namespace form1_layout

using form1_layout::Form1Controls;

// The row of a control of the table; nullptr for Form1 and Timer1.
constexpr const ControlRow* FindControlRow(Control control) {
  // A linear search is enough for 25 rows, and being constexpr it can also run in a static_assert.
  // The pointer refers to the table itself, so it stays valid for the whole run and must not be
  // freed.
  for (const ControlRow& row : Form1Controls) {
    if (row.control == control) return &row;
  }
  // Callers that pass a control which may be Form1 or Timer1 must test for this before reading the
  // row.
  return nullptr;
}
