#pragma once

#include <QWidget>
#include <map>

#include "clock_random.h"
#include "forms_toolkit.h"
#include "handlers.h"
#include "test_state.h"

class Announcement;
class QButtonGroup;
class QTimer;

// What every window of the program shares: the style, its palette, the fonts standing in for
// missing ones and the icon. Call once, after the QApplication and before Form1.
void SetUpLook();

// Twips to Qt's device-independent pixels.
int Pixels(int twips);

// The program's one window. Builds its controls from Form1Controls, owns the one test run and
// runs the engine's handlers on it. Its random numbers come from `random`, which outlives it.
class Form1 : public QWidget, public FormsToolkit {
 public:
  explicit Form1(RandomSource& random);

  // nullptr for Timer1, which has no widget.
  QWidget* widget(Control control) const;
  const TestState& state() const { return state_; }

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

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // Every event reaches the engine here, and nothing gets through once the program has ended.
  void Run(Handler handler);
  void Announce(Control control, const QString& caption);

  TestState state_;
  RandomSource& random_;
  std::map<Control, QWidget*> widgets_;
  QButtonGroup* options_;
  QTimer* timer_;
  Announcement* announcement_;
  bool ended_ = false;
};
