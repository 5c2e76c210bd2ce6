/*
 * Takes the place of the real window for the runtime and writes down what it is asked to do. Most
 * calls pass through Record into the log; message boxes are also kept in a list of their own, and
 * announcements only in theirs. Captions, visibility and places are read back from the runtime,
 * but the selected option is held here, because IsSelected has to answer for it. After CloseWindow
 * further calls are still accepted, but each is counted in callsAfterEnd_.
 */
#include "recording_form.h"

#include <ostream>

#include "window.h"

namespace {

// Needs the option enumerators to be consecutive. Another control gives an index out of range,
// which at() then rejects.
std::size_t Slot(Control option) {
  return static_cast<std::size_t>(option) - static_cast<std::size_t>(Control::Option1);
}

const char* TrueFalse(bool on) { return on ? "True" : "False"; }

}  // namespace

std::ostream& operator<<(std::ostream& out, const WindowCall& call) {
  const std::string name = NameOf(call.control);
  switch (call.op) {
    case WindowCall::Op::Caption:
      return out << "Caption " << name << " \"" << call.text << "\"";
    case WindowCall::Op::Selected:
      return out << "Selected " << name << " " << TrueFalse(call.on);
    case WindowCall::Op::Visible:
      return out << "Visible " << name << " " << TrueFalse(call.on);
    case WindowCall::Op::Enabled:
      return out << "Enabled " << name << " " << TrueFalse(call.on);
    case WindowCall::Op::BackColor:
      return out << "BackColor " << name << " " << int{call.color.red} << ","
                 << int{call.color.green} << "," << int{call.color.blue};
    case WindowCall::Op::Place:
      return out << "Place " << name << " " << call.left << " " << call.top;
    case WindowCall::Op::MsgBox:
      return out << "MsgBox \"" << call.text << "\" " << static_cast<int>(call.style) << " \""
                 << call.title << "\"";
    case WindowCall::Op::Randomize:
      return out << "Randomize";
    case WindowCall::Op::Close:
      return out << "Close";
  }
  return out << "?";
}

RecordingForm::RecordingForm() : runtime_(*this, *this) {}

void RecordingForm::Select(Control option) {
  // Clearing the whole group first leaves one option selected at most.
  selected_ = {};
  selected_.at(Slot(option)) = true;
}

ControlProperties RecordingForm::operator[](Control control) const {
  const form1::ControlState& shown = runtime_[control];
  // IsOption is tested first, so Slot is not evaluated for a control outside the group.
  return {
      shown.caption, shown.visible,   expected::IsOption(control) && selected_.at(Slot(control)),
      shown.enabled, shown.backColor, shown.left,
      shown.top};
}

void RecordingForm::Record(WindowCall call) {
  // Counted before the logging switch is looked at, so a late call is noticed even while logging
  // is off.
  if (closed_) ++callsAfterEnd_;
  if (logging_) log_.push_back(std::move(call));
}

void RecordingForm::DrawCaption(Control control, std::string_view text) {
  Record(CaptionCall(control, text));
}

bool RecordingForm::IsSelected(Control option) const { return selected_.at(Slot(option)); }

void RecordingForm::DrawSelected(Control option, bool selected) {
  Record(SelectedCall(option, selected));
  // Turning one option on turns the others off, but turning it off selects no other and may leave
  // the group empty.
  if (selected) {
    Select(option);
  } else {
    selected_.at(Slot(option)) = false;
  }
}

void RecordingForm::DrawVisible(Control control, bool visible) {
  Record(VisibleCall(control, visible));
}

void RecordingForm::DrawBackColor(Control control, Rgb color) {
  Record(BackColorCall(control, color));
}

void RecordingForm::DrawPlace(Control control, int left, int top) {
  Record(MoveCall(control, left, top));
}

void RecordingForm::DrawEnabled(Control control, bool enabled) {
  Record(EnabledCall(control, enabled));
}

void RecordingForm::ShowMessageBox(std::string_view prompt, MsgBoxStyle style,
                                   std::string_view title) {
  Record(MsgBoxCall(prompt, style, title));
  boxes_.push_back({std::string(prompt), style, std::string(title)});
  // Runs before this function returns, so whatever it does happens while the box still counts as
  // open.
  if (whileBoxOpen_) whileBoxOpen_(boxes_.back());
}

void RecordingForm::Announce(std::string_view text) {
  if (closed_) ++callsAfterEnd_;
  announcements_.emplace_back(text);
}

void RecordingForm::CloseWindow() {
  Record(CloseCall());
  // Set after recording, so the Close itself is not counted as a late call.
  closed_ = true;
}

void RecordingForm::Randomize() {
  Record(RandomizeCall());
  random_.Randomize();
}

double RecordingForm::Next() {
  // Draws never enter the log, so this count is their only trace after the end.
  if (closed_) ++callsAfterEnd_;
  return random_.Next();
}
