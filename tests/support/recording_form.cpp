#include "recording_form.h"

#include <array>
#include <stdexcept>

#include "form1_layout.h"
#include "handlers.h"

RecordingForm::RecordingForm(TestState& state) : state_(state) {
  for (const ControlRow& row : Form1Controls) {
    controls_[row.control] = {std::string(row.caption),
                              row.shown,
                              false,
                              true,
                              row.background.value_or(Rgb{0, 0, 0}),
                              row.left,
                              row.top};
  }
  controls_[Control::Form1] = {
      std::string(Form1Caption), true,          false, true, Form1BackColor,
      Form1ScreenLeft,           Form1ScreenTop};
  controls_[Control::Timer1] = {"", false, false, true, {0, 0, 0}, 0, 0};
}

void RecordingForm::Click(Control button) {
  const Handler handler = ClickHandlerOf(button);
  if (handler == nullptr) throw std::logic_error(NameOf(button) + " has no Click handler");
  handler(state_, *this);
}

void RecordingForm::Tick() {
  if (controls_.at(Control::Timer1).enabled) Timer1_Timer(state_, *this);
}

void RecordingForm::Select(Control option) {
  for (Control other : {Control::Option1, Control::Option2, Control::Option3, Control::Option4}) {
    controls_.at(other).value = other == option;
  }
}

void RecordingForm::ScriptDraws(const std::vector<double>& draws) { random_.Script(draws); }

void RecordingForm::DrawFrom(std::function<double()> source) { random_.Then(std::move(source)); }

void RecordingForm::SetCaption(Control control, std::string_view text) {
  Record([&] { return "SetCaption " + NameOf(control) + " \"" + std::string(text) + "\""; });
  controls_.at(control).caption = text;
}

std::string RecordingForm::GetCaption(Control control) const {
  return controls_.at(control).caption;
}

bool RecordingForm::GetValue(Control control) const { return controls_.at(control).value; }

void RecordingForm::SetValue(Control control, bool value) {
  Record([&] { return "SetValue " + NameOf(control) + (value ? " True" : " False"); });
  if (const Handler handler = ClickHandlerOf(control)) {
    if (value) handler(state_, *this);
    return;
  }
  if (value) {
    Select(control);
  } else {
    controls_.at(control).value = false;
  }
}

void RecordingForm::SetVisible(Control control, bool visible) {
  Record([&] { return "SetVisible " + NameOf(control) + (visible ? " True" : " False"); });
  controls_.at(control).visible = visible;
}

void RecordingForm::SetBackColor(Control control, Rgb color) {
  Record([&] {
    return "SetBackColor " + NameOf(control) + " " + std::to_string(color.red) + "," +
           std::to_string(color.green) + "," + std::to_string(color.blue);
  });
  controls_.at(control).backColor = color;
}

void RecordingForm::Move(Control control, int left, int top) {
  Record([&] {
    return "Move " + NameOf(control) + " " + std::to_string(left) + " " + std::to_string(top);
  });
  controls_.at(control).left = left;
  controls_.at(control).top = top;
}

void RecordingForm::SetEnabled(Control control, bool enabled) {
  Record([&] { return "SetEnabled " + NameOf(control) + (enabled ? " True" : " False"); });
  controls_.at(control).enabled = enabled;
}

void RecordingForm::MsgBox(std::string_view prompt, MsgBoxStyle style, std::string_view title) {
  Record([&] {
    return "MsgBox \"" + std::string(prompt) + "\" " + std::to_string(static_cast<int>(style)) +
           " \"" + std::string(title) + "\"";
  });
  boxes_.push_back({std::string(prompt), style, std::string(title)});
  if (whileBoxOpen_) whileBoxOpen_(boxes_.back());
}

void RecordingForm::Randomize() {
  Record([] { return "Randomize"; });
  random_.Randomize();
}

double RecordingForm::Rnd() {
  if (ended_) ++callsAfterEnd_;
  return random_.Next();
}

void RecordingForm::End() {
  Record([] { return "End"; });
  ended_ = true;
}
