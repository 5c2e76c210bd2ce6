#pragma once

#include <QWidget>
#include <array>
#include <memory>

#include "clock_random.h"
#include "form1_runtime.h"

class QButtonGroup;
class QTimer;

namespace qtui {

class Announcer;

// What every window of the program shares: the style, its palette, the fonts standing in for
// missing ones and the icon. Call once, after the QApplication and before Form1.
void SetUpLook();

// The program's one window on Qt Widgets: builds its controls from Form1Controls, draws what the
// runtime tells it and hands it the pupil's clicks and the timer's ticks. Its random numbers come
// from `random`, which outlives it.
class Form1 : public QWidget {
 public:
  explicit Form1(RandomSource& random);
  ~Form1() override;

  // nullptr for Timer1, which has no widget.
  QWidget* Widget(Control control) const;
  form1::Form1Runtime& Runtime() { return runtime_; }
  const TestState& State() const { return runtime_.State(); }
  // What the window shows, read back from its widgets.
  std::string Caption(Control control) const;
  bool IsSelected(Control option) const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  class Drawing;  // what the runtime has the window draw (form1.cpp)

  // Before the runtime, which keeps a reference to it: made first, gone last.
  std::unique_ptr<Drawing> drawing_;
  form1::Form1Runtime runtime_;
  std::array<QWidget*, ControlNames.size()> widgets_{};
  QButtonGroup* options_;
  QTimer* timer_;
  Announcer* announcer_;
};

}  // namespace qtui
