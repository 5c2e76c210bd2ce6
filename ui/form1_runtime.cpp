/*
 * Holds the state of one run between the window and the handlers. Click and Tick start a handler
 * with state_ and this object, and the handler acts through the setters, which check the control,
 * store the new value and then draw it. Which option is selected is not stored here but asked of
 * the window. Once ended_ is set it stays set and no further handler starts, though one already
 * running goes on to its end.
 */
#include "form1_runtime.h"

#include <algorithm>
#include <stdexcept>

#include "form1_layout.h"
#include "form1_rules.h"
#include "handlers.h"

namespace form1 {

namespace {

// A control without a row has no kind: nullopt equals no Kind and IsOneOf is false for it, so
// SetEnabled has to name Timer1 itself.
std::optional<Kind> KindOf(Control control) {
  if (const ControlRow* row = FindControlRow(control)) return row->kind;
  return std::nullopt;
}

bool IsOneOf(Control control, std::initializer_list<Kind> kinds) {
  const std::optional<Kind> kind = KindOf(control);
  return kind && std::find(kinds.begin(), kinds.end(), *kind) != kinds.end();
}

// A control that the operation does not take is a fault of the caller: the same refusal on
// every window, before any toolkit sees it.
void Require(bool taken, std::string_view operation, Control control) {
  if (!taken) {
    throw std::invalid_argument(std::string(operation) + " does not take " + NameOf(control));
  }
}

}  // namespace

// Only fills the stored state and calls nothing on the window, so a window may build its runtime
// before its widgets, as qtui::Form1 does. Both references must outlive the runtime.
Form1Runtime::Form1Runtime(WindowDrawing& window, RandomSource& random)
    : window_(window), random_(random) {
  for (const ControlRow& row : Form1Controls) {
    At(row.control) = {std::string(row.caption),
                       row.shown,
                       true,
                       row.left,
                       row.top,
                       row.background.value_or(Form1BackColor)};
  }
  At(Control::Form1) = {std::string(Form1Caption), true,           true,
                        Form1ScreenLeft,           Form1ScreenTop, Form1BackColor};
  // Enabled from the start, so ticks are handled before any SetEnabled.
  At(Control::Timer1) = {"", false, true, 0, 0, Form1BackColor};
}

const ControlState& Form1Runtime::operator[](Control control) const {
  return controls_.at(static_cast<std::size_t>(control));
}

ControlState& Form1Runtime::At(Control control) {
  return controls_.at(static_cast<std::size_t>(control));
}

bool Form1Runtime::TakesClicks(Control control) { return KindOf(control) == Kind::CommandButton; }

void Form1Runtime::Click(Control button) {
  Require(TakesClicks(button), "Click", button);
  const ControlState& buttonState = (*this)[button];
  // A wrong kind of control throws above, but a click on a hidden or disabled button is dropped
  // quietly.
  if (ended_ || !buttonState.visible || !buttonState.enabled) return;
  ClickHandlerOf(button)(state_, *this);
}

void Form1Runtime::Tick() {
  if (ended_ || !(*this)[Control::Timer1].enabled) return;
  Timer1_Timer(state_, *this);
}

// Reached from End and from the window's close event; a second call changes nothing.
void Form1Runtime::Closed() {
  ended_ = true;
  At(Control::Timer1).enabled = false;
}

void Form1Runtime::SetCaption(Control control, std::string_view text) {
  Require(IsOneOf(control, {Kind::Label, Kind::Frame, Kind::OptionButton, Kind::CommandButton}),
          "SetCaption", control);
  At(control).caption = text;
  window_.DrawCaption(control, text);
  std::string_view introduction;
  // The introducing caption is read as it is stored now, so a new one must be set before the
  // caption it introduces. With "Errors" in Label3, setting Label4 to "2" announces "Errors 2".
  // The same text set again is announced again.
  if (const Spoken* spoken = SpokenOf(control); spoken != nullptr && spoken->introducedBy) {
    introduction = (*this)[*spoken->introducedBy].caption;
  }
  if (const auto spokenText = Announcement(control, text, introduction)) {
    window_.Announce(*spokenText);
  }
}

std::string Form1Runtime::GetCaption(Control control) const {
  Require(IsOneOf(control, {Kind::Label, Kind::Frame, Kind::OptionButton, Kind::CommandButton}),
          "GetCaption", control);
  return (*this)[control].caption;
}

bool Form1Runtime::GetValue(Control control) const {
  Require(KindOf(control) == Kind::OptionButton, "GetValue", control);
  // The pupil changes the selection without the runtime being told, so only the window knows it.
  return window_.IsSelected(control);
}

void Form1Runtime::SetValue(Control control, bool value) {
  // False for a command button falls through to Require and throws.
  if (KindOf(control) == Kind::CommandButton && value) {
    // Nested, hidden or not: the handler runs to its end before the setting returns.
    if (!ended_) ClickHandlerOf(control)(state_, *this);
    return;
  }
  Require(KindOf(control) == Kind::OptionButton, "SetValue", control);
  window_.DrawSelected(control, value);
}

void Form1Runtime::SetVisible(Control control, bool visible) {
  Require(IsOneOf(control, {Kind::Label, Kind::OptionButton, Kind::CommandButton}), "SetVisible",
          control);
  At(control).visible = visible;
  window_.DrawVisible(control, visible);
}

void Form1Runtime::SetBackColor(Control control, Rgb color) {
  Require(KindOf(control) == Kind::OptionButton, "SetBackColor", control);
  At(control).backColor = color;
  window_.DrawBackColor(control, color);
}

void Form1Runtime::Move(Control control, int left, int top) {
  Require(IsOneOf(control, {Kind::OptionButton, Kind::CommandButton, Kind::PictureBox}), "Move",
          control);
  // OptionsInPlaceOrder reads these stored twips, so the arrow-key order follows a move.
  At(control).left = left;
  At(control).top = top;
  window_.DrawPlace(control, left, top);
}

void Form1Runtime::SetEnabled(Control control, bool enabled) {
  Require(control == Control::Timer1 || KindOf(control) == Kind::CommandButton, "SetEnabled",
          control);
  // Tick and Click check this flag, so an event that still arrives after disabling is dropped.
  At(control).enabled = enabled;
  window_.DrawEnabled(control, enabled);
}

void Form1Runtime::MsgBox(std::string_view prompt, MsgBoxStyle style, std::string_view title) {
  // The window's timer goes on while the box is open, so Tick may run inside this call and state_
  // may differ when it returns.
  window_.ShowMessageBox(prompt, style, title);
}

void Form1Runtime::Randomize() { random_.Randomize(); }

double Form1Runtime::Rnd() { return random_.Next(); }

void Form1Runtime::End() {
  // Also leaves here when the user has already closed the window, so CloseWindow is not called
  // then.
  if (ended_) return;
  // Comes before CloseWindow, whose close event may call Closed again. It clears only the stored
  // timer flag, so the window's own timer is stopped by the next call.
  Closed();
  window_.DrawEnabled(Control::Timer1, false);
  window_.CloseWindow();
}

}  // namespace form1
