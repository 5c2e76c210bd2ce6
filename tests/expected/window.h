#pragma once

// What Form1 must look like when it opens, written out from the program's description on its own,
// apart from the layout table the windows are built from, so that a slip in either shows up as a
// difference. Places are twips as described and the pixels they make at 96 DPI (twips / 15,
// rounded), both written out; the checks at the end hold the two together.

#include <array>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "forms_toolkit.h"  // Control only

namespace expected {

struct Colour {
  int red;
  int green;
  int blue;
  friend constexpr bool operator==(Colour, Colour) = default;
};

struct Rect {
  int left;
  int top;
  int width;
  int height;
  friend constexpr bool operator==(Rect, Rect) = default;
};

enum class Kind { Label, Frame, OptionButton, CommandButton, PictureBox };
enum class Align { Left, Centre, Right };

inline constexpr int Normal = 400;
inline constexpr int Bold = 700;

struct Font {
  std::string_view family;
  double points;
  int pixels;  // at 96 DPI: points * 96 / 72, rounded
  int weight;  // Normal or Bold; never italic or underlined
};

struct ControlLook {
  Control control;
  Kind kind;
  Control container;  // Form1, or Frame1 for the option buttons
  Rect twips;         // within the container
  Rect pixels;        // the same at 96 DPI
  // Exact, spaces included. Label9 is the author line: AuthorLineStart, a name, AuthorLineEnd.
  std::string_view caption;
  std::optional<Font> font;          // none: the picture box
  std::optional<Colour> textColour;  // none: the system's colour for control text
  std::optional<Colour> background;  // none: the picture box
  std::optional<Align> alignment;    // none: the frame and the picture box
  bool shown;
  int tabIndex;
};

inline constexpr Colour LightGreen{192, 255, 192};
inline constexpr Colour DarkGreen{0, 64, 0};
inline constexpr Colour Purple{128, 0, 128};
inline constexpr Colour Yellow{255, 255, 128};
inline constexpr Colour ButtonGreen{128, 255, 128};
inline constexpr Colour StatusRed{192, 0, 0};
inline constexpr Colour GradeRed{128, 0, 0};
inline constexpr Colour Black{0, 0, 0};

inline constexpr std::string_view Arial = "Arial";
inline constexpr std::string_view SansSerif = "MS Sans Serif";

inline constexpr Font Arial14{Arial, 14.25, 19, Normal};
inline constexpr Font Arial14Bold{Arial, 14.25, 19, Bold};
inline constexpr Font Arial12Bold{Arial, 12, 16, Bold};
inline constexpr Font Arial11{Arial, 11.25, 15, Normal};
inline constexpr Font Arial9{Arial, 9, 12, Normal};
inline constexpr Font Sans12{SansSerif, 12, 16, Normal};
inline constexpr Font Sans12Bold{SansSerif, 12, 16, Bold};
inline constexpr Font Sans9{SansSerif, 9.75, 13, Normal};
inline constexpr Font Sans9Bold{SansSerif, 9.75, 13, Bold};

inline constexpr std::string_view AuthorLineStart = "автор: ";
inline constexpr std::string_view AuthorLineEnd = " январь 2010 г.";

using enum Kind;
using enum Align;
using C = Control;

// In tab order: the index of each row is its tab index.
// clang-format off
inline constexpr std::array<ControlLook, 25> Controls = {{
  {C::Label1,   Label,         C::Form1,  {600, 1080, 11055, 1095}, {40, 72, 737, 73},   "",                    Arial14,     DarkGreen,    LightGreen,  Left,         true,  0},
  {C::Frame1,   Frame,         C::Form1,  {960, 2280, 10095, 2655}, {64, 152, 673, 177}, "",                    Sans12Bold,  Purple,       LightGreen,  std::nullopt, true,  1},
  {C::Command1, CommandButton, C::Form1,  {5160, 5400, 2055, 495},  {344, 360, 137, 33}, "Начать тест",         Sans12Bold,  std::nullopt, Yellow,      Centre,       true,  2},
  {C::Label2,   Label,         C::Form1,  {840, 240, 2055, 495},    {56, 16, 137, 33},   "2009-2010 уч. год",   Sans9,       std::nullopt, LightGreen,  Centre,       true,  3},
  {C::Option1,  OptionButton,  C::Frame1, {360, 360, 9500, 375},    {24, 24, 633, 25},   "",                    Arial14,     DarkGreen,    LightGreen,  Left,         false, 4},
  {C::Option2,  OptionButton,  C::Frame1, {360, 360, 9500, 375},    {24, 24, 633, 25},   "",                    Arial14,     DarkGreen,    LightGreen,  Left,         false, 5},
  {C::Option3,  OptionButton,  C::Frame1, {360, 360, 9500, 375},    {24, 24, 633, 25},   "",                    Arial14,     DarkGreen,    LightGreen,  Left,         false, 6},
  {C::Option4,  OptionButton,  C::Frame1, {360, 360, 9500, 375},    {24, 24, 633, 25},   "",                    Arial14,     DarkGreen,    LightGreen,  Left,         false, 7},
  {C::Label3,   Label,         C::Form1,  {8880, 480, 1095, 255},   {592, 32, 73, 17},   "Ошибок:",             Sans12,      std::nullopt, LightGreen,  Left,         true,  8},
  {C::Command2, CommandButton, C::Form1,  {2040, 5400, 1935, 495},  {136, 360, 129, 33}, "Проверить",           Arial12Bold, std::nullopt, ButtonGreen, Centre,       true,  9},
  {C::Label4,   Label,         C::Form1,  {10080, 480, 615, 255},   {672, 32, 41, 17},   "",                    Sans12,      std::nullopt, LightGreen,  Left,         true,  10},
  {C::Command3, CommandButton, C::Form1,  {8160, 5400, 1935, 495},  {544, 360, 129, 33}, "Выход",               Arial12Bold, std::nullopt, ButtonGreen, Centre,       true,  11},
  {C::Label5,   Label,         C::Form1,  {8880, 120, 1095, 375},   {592, 8, 73, 25},    "Вопрос:",             Sans12,      std::nullopt, LightGreen,  Left,         true,  12},
  {C::Label6,   Label,         C::Form1,  {10080, 120, 615, 375},   {672, 8, 41, 25},    "",                    Sans12,      std::nullopt, LightGreen,  Left,         true,  13},
  {C::Label7,   Label,         C::Form1,  {4920, 5880, 2415, 255},  {328, 392, 161, 17}, "",                    Sans9Bold,   StatusRed,    LightGreen,  Centre,       true,  14},
  {C::Picture1, PictureBox,    C::Form1,  {720, 1200, 10455, 3735}, {48, 80, 697, 249},  "",                    std::nullopt, std::nullopt, std::nullopt, std::nullopt, true, 15},
  {C::Command4, CommandButton, C::Form1,  {4560, 5400, 3015, 495},  {304, 360, 201, 33}, "Следующий вопрос",    Arial12Bold, std::nullopt, ButtonGreen, Centre,       false, 16},
  {C::Label8,   Label,         C::Form1,  {10440, 120, 855, 375},   {696, 8, 57, 25},    "",                    Sans12,      std::nullopt, LightGreen,  Left,         true,  17},
  {C::Label9,   Label,         C::Form1,  {7920, 6000, 3735, 255},  {528, 400, 249, 17}, AuthorLineStart,       Arial11,     std::nullopt, LightGreen,  Left,         true,  18},
  {C::Label10,  Label,         C::Form1,  {5400, 120, 1335, 255},   {360, 8, 89, 17},    "мин  :  сек",         Arial9,      std::nullopt, LightGreen,  Centre,       true,  19},
  {C::Label11,  Label,         C::Form1,  {5280, 480, 735, 255},    {352, 32, 49, 17},   "",                    Arial12Bold, DarkGreen,    LightGreen,  Right,        true,  20},
  {C::Label12,  Label,         C::Form1,  {6000, 480, 255, 375},    {400, 32, 17, 25},   ":",                   Arial12Bold, DarkGreen,    LightGreen,  Centre,       true,  21},
  {C::Label13,  Label,         C::Form1,  {6240, 480, 735, 255},    {416, 32, 49, 17},   "",                    Arial12Bold, DarkGreen,    LightGreen,  Left,         true,  22},
  {C::Label14,  Label,         C::Form1,  {3240, 4920, 5775, 375},  {216, 328, 385, 25}, "",                    Arial14Bold, GradeRed,     LightGreen,  Centre,       false, 23},
  {C::Label15,  Label,         C::Form1,  {120, 6000, 4335, 255},   {8, 400, 289, 17},   "За ответ на 5 и более вопросов - оценка", Arial11, Black, LightGreen, Left, true, 24},
}};
// clang-format on

constexpr const ControlLook& Look(Control control) {
  for (const ControlLook& look : Controls) {
    if (look.control == control) return look;
  }
  throw std::out_of_range("Form1 and Timer1 have no row");
}

// Where two controls overlap, which one is seen. Option buttons lie inside Frame1, above it.
struct Overlap {
  Control above;
  Control below;
};
inline constexpr std::array<Overlap, 4> Stacking = {{
    {C::Picture1, C::Frame1},
    {C::Picture1, C::Label1},
    {C::Command4, C::Command1},
    {C::Label8, C::Label6},
}};
// Besides: every label lies beneath every control that is not a label.

struct WindowLook {
  std::string_view caption;  // 60 characters, the first a space
  Rect clientTwips;          // on the screen: left and top of the client area
  Rect clientPixels;
  Colour background;
  bool resizable;
  bool minimiseBox;
  bool maximiseBox;
  int iconPixels;  // square
};

inline constexpr WindowLook Window{
    " Единицы измерения информации. Количество информации. Тест 2",
    {1755, 2535, 11910, 6420},
    {117, 169, 794, 428},
    LightGreen,
    false,
    false,
    false,
    48,
};

// The title picture Picture1 shows at its top-left inner corner, unscaled: light green, with
// dark green lettering.
inline constexpr int TitleWidth = 699;
inline constexpr int TitleHeight = 253;
inline constexpr Colour TitleBackground{153, 255, 153};
inline constexpr Colour TitleLettering{0, 102, 0};
// Its five lines, top to bottom, which a screen reader names it by: the subject, the class, the
// test's number and the two topics of the window's caption.
inline constexpr std::array<std::string_view, 5> TitleLines = {
    "Информатика", "8 класс", "Тест 2", "Единицы измерения информации", "Количество информации"};

// The five lines as one text, a line to a line.
inline std::string TitleText() {
  std::string text;
  for (std::string_view line : TitleLines) {
    if (!text.empty()) text += '\n';
    text += line;
  }
  return text;
}

// Timer1: never drawn, enabled when the window opens.
inline constexpr int TimerIntervalMs = 1000;

// Where the start puts things, twips within the container.
struct Place {
  int left;
  int top;
  friend constexpr bool operator==(Place, Place) = default;
};
inline constexpr Place OutOfSight{14000, 10000};  // Picture1 at the start, Command4 at question 22
inline constexpr Place OutOfSightPixels{933, 667};
inline constexpr int MovedOptionLeft = 350;  // the unmoved one keeps Left 360, Top 360
inline constexpr std::array<int, 3> MovedOptionTops = {900, 1500, 2100};
inline constexpr int MovedOptionLeftPixels = 23;
inline constexpr std::array<int, 3> MovedOptionTopsPixels = {60, 100, 140};

// The option buttons by the answer they show: Option1 the first, Option4 the fourth.
inline constexpr std::array<Control, 4> Options = {C::Option1, C::Option2, C::Option3, C::Option4};
constexpr Control OptionAt(int slot) { return Options.at(static_cast<std::size_t>(slot - 1)); }
constexpr bool IsOption(Control control) {
  for (Control option : Options) {
    if (option == control) return true;
  }
  return false;
}

// The three arrangements of the options, by LayoutRoll: the options in rows from the top.
struct Arrangement {
  int firstRoll;
  int lastRoll;
  std::array<Control, 4> rows;
};
inline constexpr std::array<Arrangement, 3> Arrangements = {{
    {50, 99, {C::Option4, C::Option1, C::Option2, C::Option3}},
    {100, 149, {C::Option3, C::Option2, C::Option4, C::Option1}},
    {150, 199, {C::Option2, C::Option3, C::Option1, C::Option4}},
}};

// Characters, not bytes, of a UTF-8 text.
constexpr int Characters(std::string_view text) {
  int count = 0;
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

// The record's own slips: every pixel figure is its twips / 15, rounded, and every font's pixels
// its points at 96 DPI.
constexpr int Pixels(int twips) { return (twips * 2 + 15) / 30; }
constexpr bool PixelsAgree(Rect twips, Rect pixels) {
  return pixels ==
         Rect{Pixels(twips.left), Pixels(twips.top), Pixels(twips.width), Pixels(twips.height)};
}
constexpr bool RecordAgrees() {
  for (std::size_t i = 0; i < Controls.size(); ++i) {
    const ControlLook& look = Controls[i];
    if (look.tabIndex != static_cast<int>(i)) return false;
    if (!PixelsAgree(look.twips, look.pixels)) return false;
    if (look.font && look.font->pixels != static_cast<int>(look.font->points * 96 / 72 + 0.5)) {
      return false;
    }
  }
  return PixelsAgree(Window.clientTwips, Window.clientPixels) &&
         OutOfSightPixels == Place{Pixels(OutOfSight.left), Pixels(OutOfSight.top)} &&
         MovedOptionLeftPixels == Pixels(MovedOptionLeft) &&
         MovedOptionTopsPixels[0] == Pixels(MovedOptionTops[0]) &&
         MovedOptionTopsPixels[1] == Pixels(MovedOptionTops[1]) &&
         MovedOptionTopsPixels[2] == Pixels(MovedOptionTops[2]);
}
static_assert(RecordAgrees());
static_assert(Characters(Window.caption) == 60 && Window.caption.front() == ' ');

}  // namespace expected
