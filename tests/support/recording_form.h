#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "forms_toolkit.h"
#include "scripted_random.h"
#include "test_state.h"

struct ControlProperties {
  std::string caption;
  bool visible = true;
  bool value = false;
  bool enabled = true;
  Rgb backColor{0, 0, 0};
  int left = 0;
  int top = 0;
};

struct MessageBoxShown {
  std::string prompt;
  MsgBoxStyle style;
  std::string title;
  friend bool operator==(const MessageBoxShown&, const MessageBoxShown&) = default;
};

// A window of controls in memory, opened as Form1's layout gives it, that records every call
// the engine makes. Setting Value of a command button to True runs its bound Click handler
// nested, as the real window does; draws come from a script.
class RecordingForm : public FormsToolkit {
 public:
  explicit RecordingForm(TestState& state);

  // What the pupil does: these run the bound handlers, like the real window.
  void Click(Control button);
  void Tick();
  void Select(Control option);  // clears the other three, raises nothing

  // Draws handed out by Rnd, first in first out. Running out fails the test.
  void ScriptDraws(const std::vector<double>& draws);
  // Every draw after the script is taken from this source instead (for long random plays).
  void DrawFrom(std::function<double()> source);

  const ControlProperties& operator[](Control control) const { return controls_.at(control); }
  const std::vector<std::string>& Log() const { return log_; }
  void ClearLog() { log_.clear(); }
  // Off: calls are no longer written to Log (long random plays); the rest keeps working.
  void SetLogging(bool on) { logging_ = on; }
  const std::vector<MessageBoxShown>& MessageBoxes() const { return boxes_; }
  // Runs while a message box is open, before the handler that showed it goes on.
  void WhileMessageBoxOpen(std::function<void(const MessageBoxShown&)> hook) {
    whileBoxOpen_ = std::move(hook);
  }
  bool Ended() const { return ended_; }
  // Calls that reached the window after End: each is a fault.
  int CallsAfterEnd() const { return callsAfterEnd_; }
  int DrawsTaken() const { return random_.Taken(); }

  void SetCaption(Control control, std::string_view text) override;
  std::string GetCaption(Control control) const override;
  bool GetValue(Control control) const override;
  void SetValue(Control control, bool value) override;
  void SetVisible(Control control, bool visible) override;
  void SetBackColor(Control control, Rgb color) override;
  void Move(Control control, int left, int top) override;
  void SetEnabled(Control control, bool enabled) override;
  void MsgBox(std::string_view prompt, MsgBoxStyle style, std::string_view title) override;
  void Randomize() override;
  double Rnd() override;
  void End() override;

 private:
  // Counts a call after End; builds the log entry only while logging.
  template <typename Describe>
  void Record(Describe describe) {
    if (ended_) ++callsAfterEnd_;
    if (logging_) log_.push_back(describe());
  }

  TestState& state_;
  std::map<Control, ControlProperties> controls_;
  std::vector<std::string> log_;
  std::vector<MessageBoxShown> boxes_;
  ScriptedRandom random_;
  std::function<void(const MessageBoxShown&)> whileBoxOpen_;
  bool ended_ = false;
  int callsAfterEnd_ = 0;
  bool logging_ = true;
};
