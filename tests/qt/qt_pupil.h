#pragma once

#include <QKeySequence>
#include <QPoint>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "helpers.h"
#include "qt/form1.h"

// The pupil's hands on a Form1 of this process: mouse clicks where the controls are seen, keys to
// the window with the focus, and every message box that opens closed by a click on its OK button.
// A box that could not be closed so is trouble; trouble no test took fails the test.
class QtPupil {
 public:
  // `aimSeed` draws the points that ClickSomewhereOn aims at.
  explicit QtPupil(qtui::Form1& form, std::uint64_t aimSeed = 0);
  ~QtPupil();
  QtPupil(const QtPupil&) = delete;
  QtPupil& operator=(const QtPupil&) = delete;

  // Seen where it stands, inside the window, and not covered there: the centre of a command
  // button, the middle of an option button's mark.
  bool CanClick(Control control) const;
  // Shown, enabled and a stop of the Tab key, wherever it stands.
  bool CanPressKeyOn(Control control) const;

  // A click at the point CanClick looks at; false, and no click, where it cannot be made.
  bool Click(Control control);
  // A click at a point of the window: for a command button its centre, for an option button a
  // point of its mark or of its caption, the parts that take clicks.
  void ClickSomewhereOn(Control control);
  void Press(Qt::Key key);
  // The control takes the focus as the Tab key would give it, then the key.
  void PressOn(Control control, Qt::Key key);
  // Tab until the control has the focus; false if it never comes.
  bool TabTo(Control control);
  // The group of options is one tab stop; the arrow keys move the selection within it.
  bool SelectWithKeys(Control option);

  // The event the timer's event loop sends when an interval has passed; a stopped timer sends none.
  // It closes no box: it may come while one is open.
  void Tick();
  int TicksSent() const { return ticksSent_; }

  // Runs the action as one of the pupil's, closing the boxes it opens.
  void Act(const std::function<void()>& action);
  // Runs once, while the first message box of the next action is open, before it is closed.
  void WhileBoxOpen(std::function<void()> action) { whileOpen_ = std::move(action); }
  // What the boxes of the last action showed, in order.
  const std::vector<BoxSeen>& Boxes() const { return boxes_; }
  // What went wrong closing a box since the last call.
  std::string TakeTrouble() { return std::exchange(trouble_, {}); }

 private:
  QPoint ClickPoint(Control control) const;

  qtui::Form1& form_;
  std::mt19937_64 aim_;
  std::function<void()> whileOpen_;
  std::vector<BoxSeen> boxes_;
  std::string trouble_;
  int ticksSent_ = 0;
};
