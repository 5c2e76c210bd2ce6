#pragma once

#include <windows.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "clock_random.h"
#include "form1_layout.h"
#include "form1_runtime.h"
#include "win32/accessible.h"

namespace win32ui {

// The program's one window on the plain Win32 API: builds its controls, child windows of the
// standard classes, from Form1Controls, draws what the runtime tells it and hands it the pupil's
// clicks and the timer's ticks.
class Form1 final {
 public:
  // The WM_TIMER of Timer1.
  static constexpr UINT_PTR Timer1Id = 1;

  // Made() says whether the window came to be with every control and the title picture; if not,
  // it has no window at all.
  explicit Form1(RandomSource& random);
  ~Form1();
  Form1(const Form1&) = delete;
  Form1& operator=(const Form1&) = delete;

  bool Made() const { return window_ != nullptr; }
  // Opens the window in the normal state, the focus on Command1.
  void Show();
  HWND Window() const { return window_; }
  HWND Announcer() const { return announcer_; }
  // nullptr for Timer1, which has no window.
  HWND Window(Control control) const;
  form1::Form1Runtime& Runtime() { return runtime_; }
  const TestState& State() const { return runtime_.State(); }
  bool TimerRunning() const { return timerRunning_; }
  // What the window shows, read back from its controls.
  std::string Caption(Control control) const;
  bool IsSelected(Control option) const;
  // The keys the window handles itself before a control sees them: Tab and Shift+Tab in tab order,
  // the arrows within the options, Enter on a focused button, Esc. True when the key was used.
  bool TranslateKey(const MSG& message);

 private:
  class Drawing;  // what the runtime has the window draw (form1.cpp)

  // A control's window; its place and colours are the runtime's.
  struct ControlWindow {
    const ControlRow* row;
    HWND window;
    HBRUSH brush;                // of the runtime's background colour
    WNDPROC original = nullptr;  // the class's procedure, where ControlProc took its place
  };

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  ControlWindow* Find(HWND window);
  ControlWindow& At(Control control) { return controls_.at(static_cast<std::size_t>(control)); }
  const ControlWindow& At(Control control) const {
    return controls_.at(static_cast<std::size_t>(control));
  }
  static std::vector<const ControlRow*> CreationOrder();
  // False when the control's window could not be made.
  bool Create(const ControlRow& row);
  // Places, sizes and fonts for the monitor's dots per inch.
  void Scale(UINT dpi);
  void Place(Control control);
  HFONT FontOf(const FontSpec& font);
  HBRUSH Brush(HDC dc, HWND control);
  void DrawButton(const DRAWITEMSTRUCT& item);
  void DrawPicture(const DRAWITEMSTRUCT& item);
  void PaintFrame();
  void Focus(int step);
  void MoveWithinOptions(int step);

  // Before the runtime, which keeps a reference to it: made first, gone last.
  std::unique_ptr<Drawing> drawing_;
  form1::Form1Runtime runtime_;
  HWND window_ = nullptr;
  std::array<ControlWindow, ControlNames.size()> controls_{};
  HBRUSH background_ = nullptr;
  HBITMAP title_ = nullptr;
  HICON icon_ = nullptr;
  HICON smallIcon_ = nullptr;
  UINT dpi_ = 96;
  std::map<std::tuple<std::string_view, double, bool>, HFONT> fonts_;
  // The object whose name is what a screen reader is to read out at once.
  HWND announcer_ = nullptr;
  AccessibleObjects accessible_;
  bool registered_ = false;
  HWND focus_ = nullptr;  // the control that gets the focus back when the window is activated
  bool timerRunning_ = false;
};

// Runs the window's messages until the program ends; the exit code.
int RunMessageLoop(Form1& form);

}  // namespace win32ui
