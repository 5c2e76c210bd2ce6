#pragma once

#include <array>
#include <string>
#include <string_view>

#include "clock_random.h"
#include "forms_toolkit.h"
#include "test_state.h"

namespace form1 {

// What a toolkit's window does for the runtime: it draws what the engine sets and tells what the
// pupil selected. The runtime has checked every control it is handed: each call names one that
// the operation takes (see Form1Runtime).
class WindowDrawing {
 public:
  virtual ~WindowDrawing() = default;
  virtual void DrawCaption(Control control, std::string_view text) = 0;
  // Option buttons: whether the pupil has this one selected.
  virtual bool IsSelected(Control option) const = 0;
  // Option buttons: selecting one clears the other three; nothing is raised.
  virtual void DrawSelected(Control option, bool selected) = 0;
  virtual void DrawVisible(Control control, bool visible) = 0;
  virtual void DrawBackColor(Control control, Rgb color) = 0;
  // Twips within the container; width and height stay.
  virtual void DrawPlace(Control control, int left, int top) = 0;
  // Timer1: its Timer events start or stop; a command button: it takes clicks or not.
  virtual void DrawEnabled(Control control, bool enabled) = 0;
  // Modal: returns when the pupil has closed it. The clock goes on meanwhile.
  virtual void ShowMessageBox(std::string_view prompt, MsgBoxStyle style,
                              std::string_view title) = 0;
  // Read out to a screen reader at once (the caption of a control that is announced when set).
  virtual void Announce(std::string_view text) = 0;
  // The program has ended: the window goes, its event loop ends.
  virtual void CloseWindow() = 0;
};

// What the runtime knows of a control: what the engine last set, the layout's where it set
// nothing.
struct ControlState {
  std::string caption;
  bool visible = true;
  bool enabled = true;
  int left = 0;  // twips within the container
  int top = 0;
  Rgb backColor{0, 0, 0};
};

// The one test run of a window, above every toolkit: it owns the TestState and the random source,
// runs the engine's handlers for the window's events and keeps the end gate. The window hands it
// its events and draws what it is told.
//
// The controls each operation takes (anything else throws std::invalid_argument, on every window):
//   SetCaption, GetCaption  labels, Frame1, option buttons, command buttons
//   GetValue              option buttons
//   SetValue              option buttons (True selects, False unselects); command buttons, True
//                         only: runs the button's Click nested, hidden or not
//   SetVisible            labels, option buttons, command buttons
//   SetBackColor          option buttons
//   Move                  option buttons, command buttons, Picture1
//   SetEnabled            Timer1, command buttons
class Form1Runtime final : public FormsToolkit {
 public:
  Form1Runtime(WindowDrawing& window, RandomSource& random);
  Form1Runtime(const Form1Runtime&) = delete;
  Form1Runtime& operator=(const Form1Runtime&) = delete;

  // The controls whose clicks the window hands to Click: the command buttons.
  static bool TakesClicks(Control control);
  // The pupil's click on a command button (mouse or keyboard). A button that is hidden or
  // disabled takes none; after the end nothing is handled.
  void Click(Control button);
  // Timer1's event: handled while the timer is enabled and the program has not ended.
  void Tick();
  // The user closed the window: from here on nothing is handled.
  void Closed();

  bool Ended() const { return ended_; }
  const TestState& State() const { return state_; }
  const ControlState& operator[](Control control) const;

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
  ControlState& At(Control control);

  WindowDrawing& window_;
  RandomSource& random_;
  TestState state_;
  std::array<ControlState, ControlNames.size()> controls_;
  bool ended_ = false;
};

}  // namespace form1
