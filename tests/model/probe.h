#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "forms_toolkit.h"
#include "reference_model.h"
#include "test_state.h"

// A window under a random play: the pupil's hands on it and what the play reads back, in the
// model's terms and no toolkit's. Each window (the recording one, Qt's, Win32's, ...) implements
// it; the play, its checks and the seed loop are the same for every window.

// A message box as the window showed it, read before the pupil closed it.
struct BoxRead {
  std::string title;
  std::string text;
  std::optional<MsgBoxStyle> icon;  // none: an icon that is neither of the two
  bool okOnly = false;              // one button, OK
};

// A control's rectangle in its container, in the window's own units.
struct PlaceRead {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

class WindowProbe {
 public:
  virtual ~WindowProbe() = default;

  // What the play's failures call this window: "engine" or "window".
  virtual const char* Side() const = 0;

  // The pupil does the event (a mouse click where the control is seen, Space on Command4, a tick
  // of Timer1 while it runs); ticksInBox ticks reach the window while the first message box the
  // event opens is open. Every box is closed by a click on its OK button; returns those shown.
  virtual std::vector<BoxRead> Do(Event event, int ticksInBox) = 0;
  // Once the program has ended: presses of the buttons that could still reach it (Command1 only
  // before the start) and a tick that was already due. Returns the boxes they showed.
  virtual std::vector<BoxRead> PressAfterTheEnd() = 0;
  // Ticks of the window's own timer since the last call, each one second on the clock: a real
  // window's clock runs while the play is played.
  virtual int OwnTicks() = 0;
  // What went wrong since the last call that the reads below do not show (a box that would not
  // close, calls after the window closed, ...); empty when nothing did.
  virtual std::string Trouble() = 0;

  virtual const TestState& State() const = 0;
  // Form1: the window is on screen.
  virtual bool Shown(Control control) const = 0;
  virtual std::string Caption(Control control) const = 0;
  virtual bool Selected(Control option) const = 0;
  virtual PlaceRead Place(Control control) const = 0;
  // A length in twips in the window's own units.
  virtual int FromTwips(int twips) const = 0;
  // Seen where it stands, inside the window and not covered there.
  virtual bool Clickable(Control control) const = 0;
  // Shown, enabled and a stop of the Tab key.
  virtual bool ReachableByKey(Control control) const = 0;
  virtual bool TimerRunning() const = 0;
  // The program's end: its event loop would have ended.
  virtual bool Ended() const = 0;
  virtual int DrawsTaken() const = 0;
  virtual int Seedings() const = 0;
  virtual int DrawsBeforeSeeding() const = 0;
};

// Opens a fresh window whose random source draws the seed's draws; throws when it cannot.
using OpenWindow = std::unique_ptr<WindowProbe> (*)(std::uint64_t seed);

// The seed's draws, the same the model reads, for the random source a probe's window is handed.
inline std::function<double()> SeedDraws(std::uint64_t seed) {
  return [stream = DrawStream(seed)]() mutable { return stream.Next(); };
}

// Where within a control a probe's click lands: bits of the seed's own, apart from the pupil's and
// the window's draws.
inline std::mt19937_64 AimBits(std::uint64_t seed) {
  return std::mt19937_64(seed ^ 0x5851F42D4C957F2D);
}
