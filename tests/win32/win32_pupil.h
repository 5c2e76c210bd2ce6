#pragma once

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "win32/form1.h"
#include "window.h"

using win32ui::Form1;

// A message box as the test found it, before it pressed OK.
struct BoxSeen {
  std::string title;
  std::string text;
  HICON icon;
  std::vector<std::string> buttons;  // captions, in the box's own order
  bool okOnly;                       // one button, IDOK
  bool ownedByForm;
};

// The pupil's hands on a Form1 of this process: real input through the system's queue
// (SendInput: the mouse goes where the control is seen, keys to the window with the focus),
// with the window's messages run in between as the program's own loop runs them. Every message
// box that opens is read and closed by a click on its OK button.
class Win32Pupil {
 public:
  // Between two actions the window's messages run until none has come for quietMs.
  explicit Win32Pupil(Form1& form, DWORD quietMs = 40);
  ~Win32Pupil();
  Win32Pupil(const Win32Pupil&) = delete;
  Win32Pupil& operator=(const Win32Pupil&) = delete;

  // Runs the window's messages until none has come for a while.
  void Settle();
  // A left click at the middle of the control, or at a point of the screen.
  void Click(Control control);
  void ClickAt(POINT screen);
  void Press(WORD key, bool shift = false);
  // Runs once, while the next message box that opens is open, before it is closed.
  void WhileBoxOpen(std::function<void()> action) { whileOpen_ = std::move(action); }
  // The boxes seen since the last call; trouble says what went wrong closing one.
  std::vector<BoxSeen> TakeBoxes();
  const std::string& Trouble() const { return trouble_; }
  // The program's message loop would have ended, with this exit code.
  bool Quit() const { return quit_; }
  int ExitCode() const { return exitCode_; }
  // The Timer1 ticks that the window received from the system so far, and when each came.
  int RealTicks() const { return static_cast<int>(tickTimes_.size()); }
  const std::vector<std::chrono::steady_clock::time_point>& TickTimes() const { return tickTimes_; }

 private:
  static void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD);
  static LRESULT CALLBACK CountTicks(int code, WPARAM removed, LPARAM message);
  void Look();

  Form1& form_;
  DWORD quietMs_;
  UINT_PTR watch_;
  HHOOK hook_;
  HWND box_ = nullptr;
  int clicksOnOk_ = 0;
  std::vector<BoxSeen> boxes_;
  std::function<void()> whileOpen_;
  std::string trouble_;
  bool quit_ = false;
  int exitCode_ = -1;
  std::vector<std::chrono::steady_clock::time_point> tickTimes_;
};

// What the screen shows of the window's client area.
class Shot {
 public:
  static Shot Of(HWND window);
  int Width() const { return width_; }
  int Height() const { return height_; }
  expected::Colour At(int x, int y) const;
  // Pixels of this colour within the rectangle of the client area.
  int Count(expected::Rect area, expected::Colour colour) const;
  // A 32-bit BMP, for a person to look at.
  void Save(const std::string& name) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> pixels_;  // top-down, 0x00RRGGBB
};

// The window's client area once the screen shows what `ready` looks for, or as it is after a
// minute: the X server may lag behind Wine on a busy machine. The window's messages run meanwhile.
template <typename Ready>
Shot ShotWhen(Win32Pupil& pupil, HWND window, Ready ready) {
  const auto patience = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  Shot shot = Shot::Of(window);
  while (!ready(shot) && std::chrono::steady_clock::now() < patience) {
    pupil.Settle();
    shot = Shot::Of(window);
  }
  return shot;
}

// A control's rectangle in its container's client area.
expected::Rect RectOf(HWND control);
std::string TextOf(HWND window);
