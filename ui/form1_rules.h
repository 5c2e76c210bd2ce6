#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "form1_layout.h"

// The window's rules that every toolkit follows, worked out from the layout table once.
namespace form1 {

class Form1Runtime;

// Twips (1/1440 inch) to pixels at `dpi` dots per inch, to the nearest pixel: 15 twips a pixel at
// 96.
int Pixels(int twips, int dpi);
// A font size in points to whole pixels at `dpi`.
int FontPixels(double points, int dpi);

// The controls the Tab key stops at, in tab order: command buttons, the picture box and the four
// options as one stop (the stop lists them in tab order). Labels and the frame are passed over.
std::vector<std::vector<Control>> TabStops();

// The four options in the order the arrow keys go through them: as they stand in the frame now,
// from the top, of two at one height the left one first, of two in one place the table's first.
// Hidden ones keep their places.
std::array<Control, 4> OptionsInPlaceOrder(const Form1Runtime& runtime);

// The controls of one container from the bottom of the stacking to its top: of two overlapping
// controls the later row lies above, and labels lie beneath all others.
std::vector<Control> StackingBottomToTop(Control container);

// Buttons and frames read "&" as an access key. No caption has one, so every "&" is doubled to be
// shown, and read back single.
std::string EscapeAccessKeys(std::string_view text);
std::string UnescapeAccessKeys(std::string_view shown);

// What a screen reader is told of a control besides its caption: what a bare number counts, and
// whether a caption that is set is read out at once, after the caption of the control that
// introduces it.
struct Spoken {
  Control control;
  std::string_view description;
  bool announced;
  std::optional<Control> introducedBy;
};
// nullptr for a control that has nothing more to say.
const Spoken* SpokenOf(Control control);
// What is read out when `control`'s caption becomes `caption`, with the caption of the control
// that introduces it; nullopt where nothing is.
std::optional<std::string> Announcement(Control control, std::string_view caption,
                                        std::string_view introduction);

}  // namespace form1
