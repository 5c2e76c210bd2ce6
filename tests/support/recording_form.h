#pragma once

#include <array>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "form1_runtime.h"
#include "scripted_random.h"

// What a control shows in the recording window.
struct ControlProperties {
  std::string caption;
  bool visible = true;
  bool value = false;  // option buttons: selected
  bool enabled = true;
  Rgb backColor{0, 0, 0};
  int left = 0;
  int top = 0;
};

struct MessageBoxShown {
  std::string prompt;
  MsgBoxStyle style;
  std::string title{};
  friend bool operator==(const MessageBoxShown&, const MessageBoxShown&) = default;
};

// One call that reached the window (or its random source), as a value. Only the fields its
// operation uses are set.
struct WindowCall {
  enum class Op { Caption, Selected, Visible, BackColor, Place, Enabled, MsgBox, Randomize, Close };
  Op op;
  Control control = Control::Form1;
  std::string text{};  // a caption, a message box's prompt
  bool on = false;     // selected, visible, enabled
  Rgb color{0, 0, 0};
  int left = 0;
  int top = 0;
  MsgBoxStyle style = MsgBoxStyle::Information;
  std::string title{};
  friend bool operator==(const WindowCall&, const WindowCall&) = default;
};
// The one printer, which failure messages show.
std::ostream& operator<<(std::ostream& out, const WindowCall& call);

inline WindowCall CaptionCall(Control control, std::string_view text) {
  return {.op = WindowCall::Op::Caption, .control = control, .text = std::string(text)};
}
inline WindowCall SelectedCall(Control option, bool selected) {
  return {.op = WindowCall::Op::Selected, .control = option, .on = selected};
}
inline WindowCall VisibleCall(Control control, bool visible) {
  return {.op = WindowCall::Op::Visible, .control = control, .on = visible};
}
inline WindowCall EnabledCall(Control control, bool enabled) {
  return {.op = WindowCall::Op::Enabled, .control = control, .on = enabled};
}
inline WindowCall BackColorCall(Control control, Rgb color) {
  return {.op = WindowCall::Op::BackColor, .control = control, .color = color};
}
inline WindowCall MoveCall(Control control, int left, int top) {
  return {.op = WindowCall::Op::Place, .control = control, .left = left, .top = top};
}
inline WindowCall MsgBoxCall(std::string_view prompt, MsgBoxStyle style, std::string_view title) {
  return {.op = WindowCall::Op::MsgBox,
          .text = std::string(prompt),
          .style = style,
          .title = std::string(title)};
}
inline WindowCall RandomizeCall() { return {.op = WindowCall::Op::Randomize}; }
inline WindowCall CloseCall() { return {.op = WindowCall::Op::Close}; }

// A window in memory on the one runtime, opened as Form1's layout gives it: it records every draw
// the runtime makes and every seeding of its random source; draws come from a script. Everything
// else (the test run, the handlers, nested clicks, the end gate) is the runtime's, as in the real
// windows.
class RecordingForm final : public form1::WindowDrawing, private RandomSource {
 public:
  RecordingForm();

  // What the pupil does, through the runtime.
  void Click(Control button) { runtime_.Click(button); }
  void Tick() { runtime_.Tick(); }
  void Closed() { runtime_.Closed(); }
  void Select(Control option);  // clears the other three, raises nothing

  const TestState& State() const { return runtime_.State(); }
  // For calling a handler directly, on a state of the test's own.
  form1::Form1Runtime& Runtime() { return runtime_; }
  const form1::Form1Runtime& Runtime() const { return runtime_; }
  bool IsSelected(Control option) const override;

  // Draws handed out by Rnd, first in first out. Running out fails the test.
  void ScriptDraws(const std::vector<double>& draws) { random_.Script(draws); }
  // Every draw after the script is taken from this source instead (for long random plays).
  void DrawFrom(std::function<double()> source) { random_.Then(std::move(source)); }

  ControlProperties operator[](Control control) const;
  const std::vector<WindowCall>& Log() const { return log_; }
  void ClearLog() { log_.clear(); }
  // Off: calls are no longer written to Log (long random plays); the rest keeps working.
  void SetLogging(bool on) { logging_ = on; }
  const std::vector<MessageBoxShown>& MessageBoxes() const { return boxes_; }
  // What a screen reader was told, apart from the log of draws.
  const std::vector<std::string>& Announcements() const { return announcements_; }
  // Runs while a message box is open, before the handler that showed it goes on.
  void WhileMessageBoxOpen(std::function<void(const MessageBoxShown&)> hook) {
    whileBoxOpen_ = std::move(hook);
  }
  bool Ended() const { return runtime_.Ended(); }
  bool WindowClosed() const { return closed_; }
  // Calls that reached the window or its random source after it closed: each is a fault.
  int CallsAfterEnd() const { return callsAfterEnd_; }
  int DrawsTaken() const { return random_.Taken(); }
  int Seedings() const { return random_.Seedings(); }
  int DrawsBeforeSeeding() const { return random_.TakenBeforeSeeding(); }

 private:
  void DrawCaption(Control control, std::string_view text) override;
  void DrawSelected(Control option, bool selected) override;
  void DrawVisible(Control control, bool visible) override;
  void DrawBackColor(Control control, Rgb color) override;
  void DrawPlace(Control control, int left, int top) override;
  void DrawEnabled(Control control, bool enabled) override;
  void ShowMessageBox(std::string_view prompt, MsgBoxStyle style, std::string_view title) override;
  void Announce(std::string_view text) override;
  void CloseWindow() override;
  void Randomize() override;
  double Next() override;

  void Record(WindowCall call);

  ScriptedRandom random_;
  form1::Form1Runtime runtime_;
  std::array<bool, 4> selected_{};
  std::vector<WindowCall> log_;
  std::vector<MessageBoxShown> boxes_;
  std::vector<std::string> announcements_;
  std::function<void(const MessageBoxShown&)> whileBoxOpen_;
  bool closed_ = false;
  int callsAfterEnd_ = 0;
  bool logging_ = true;
};
