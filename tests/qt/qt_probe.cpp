/*
 * Plays a run's events on one shown Form1 and reads back what the window then shows, as plain
 * values that hold no Qt types. Do hands each event to a QtPupil, which makes the click, key or
 * timer event, and returns the boxes that event opened. The timer's timeouts are counted apart
 * from the ticks the pupil sent, so the difference is what the timer fired by itself. Trouble from
 * any step waits in one string until Trouble() hands it over.
 */
#include "qt_probe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QTimerEvent>
#include <QtTest>
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <utility>

#include "helpers.h"
#include "play.h"
#include "qt/form1.h"
#include "qt_pupil.h"
#include "scripted_random.h"
#include "window.h"

using qtui::Form1;

namespace {

constexpr std::array<Control, 4> CommandButtons = {Control::Command1, Control::Command2,
                                                   Control::Command3, Control::Command4};

std::string CaptionOf(QWidget* widget) {
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text().toStdString();
  if (auto* frame = qobject_cast<QGroupBox*>(widget)) return frame->title().toStdString();
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text().toStdString();
  return {};
}

// The icon stays empty for anything but the two named, so a warning cannot pass for either. The
// last field is true only if OK is the sole button.
BoxRead Read(const BoxSeen& box) {
  std::optional<MsgBoxStyle> icon;
  if (box.icon == QMessageBox::Information) icon = MsgBoxStyle::Information;
  if (box.icon == QMessageBox::Question) icon = MsgBoxStyle::Question;
  return {box.title.toStdString(), box.text.toStdString(), icon, box.buttons == QMessageBox::Ok};
}

std::vector<BoxRead> Read(const std::vector<BoxSeen>& shown) {
  std::vector<BoxRead> boxes;
  for (const BoxSeen& box : shown) boxes.push_back(Read(box));
  return boxes;
}

// A new Form1 of this process, shown, under the play.
class QtProbe final : public WindowProbe {
 public:
  explicit QtProbe(std::uint64_t seed) : random_({}, SeedDraws(seed)), form_(random_) {
    form_.show();
    if (!QTest::qWaitForWindowExposed(&form_, 60000))
      throw std::runtime_error("it was never shown");
    // The count must be exactly one, because both this probe and the pupil's Tick work on the
    // single timer they find among the form's direct children.
    const QList<QTimer*> timers = form_.findChildren<QTimer*>(Qt::FindDirectChildrenOnly);
    if (timers.size() != 1) {
      throw std::runtime_error("it has " + std::to_string(timers.size()) + " timers");
    }
    clock_ = timers.front();
    QObject::connect(clock_, &QTimer::timeout, clock_, [this] { ++timeouts_; });
    pupil_ = std::make_unique<QtPupil>(form_, seed);
    played_.start();
  }

  const char* Side() const override { return "window"; }

  std::vector<BoxRead> Do(Event event, int ticksInBox) override {
    pupil_->WhileBoxOpen([&] {
      for (int t = 0; t < ticksInBox; ++t) pupil_->Tick();
    });
    const auto target = std::ranges::find(MouseTargets, event, &MouseTarget::event);
    if (target != MouseTargets.end()) {
      pupil_->ClickSomewhereOn(target->control);
    } else if (event == Event::Command4Key) {
      pupil_->PressOn(Control::Command4, Qt::Key_Space);
    } else {
      // Goes through Act even for an event that does nothing here, so that Boxes() holds this
      // event's boxes and not those of the one before.
      pupil_->Act([&] {
        if (event == Event::Tick) pupil_->Tick();
      });
    }
    // TakeTrouble runs every time, which empties the pupil's own string, but only the first
    // trouble is kept.
    if (std::string trouble = pupil_->TakeTrouble(); trouble_.empty()) trouble_ = trouble;
    return Read(pupil_->Boxes());
  }

  // Command1 only before the start: a second start would shuffle into a full table for ever.
  std::vector<BoxRead> PressAfterTheEnd() override {
    const bool started = form_.State().StartCount != 0;
    return Read(ClosingBoxes(
        [&] {
          for (Control button : CommandButtons) {
            if (button == Control::Command1 && started) continue;
            // click() reaches a hidden button too, which no mouse click could.
            qobject_cast<QAbstractButton*>(form_.Widget(button))->click();
          }
          // Sent without asking whether the timer still runs, as the pupil's Tick would.
          QTimerEvent due(clock_->timerId());
          QCoreApplication::sendEvent(clock_, &due);
        },
        [] {}, trouble_));
  }

  // The window's timer keeps running while a run is played.
  int OwnTicks() override {
    // Each real tick is reported once: with 5 timeouts, 3 sent and 1 reported before, this returns
    // 1, and the next call 0.
    const int late = timeouts_ - pupil_->TicksSent() - realTicks_;
    if (late <= 0) return 0;
    realTicks_ += late;
    return late;
  }

  std::string Trouble() override {
    // One tick for each whole second and one over: after 2500 ms, 3 real ticks pass and a fourth
    // is trouble.
    if (trouble_.empty() && realTicks_ > played_.elapsed() / 1000 + 1) {
      trouble_ = Text(realTicks_) + " ticks of the window's timer in " +
                 Text(static_cast<int>(played_.elapsed())) + " ms";
    }
    return std::exchange(trouble_, {});
  }

  const TestState& State() const override { return form_.State(); }
  bool Shown(Control control) const override {
    return control == Control::Form1 ? form_.isVisible()
                                     : form_.Widget(control)->isVisibleTo(&form_);
  }
  std::string Caption(Control control) const override { return CaptionOf(form_.Widget(control)); }
  bool Selected(Control option) const override {
    return qobject_cast<QAbstractButton*>(form_.Widget(option))->isChecked();
  }
  PlaceRead Place(Control control) const override {
    const QWidget* widget = form_.Widget(control);
    return {widget->x(), widget->y(), widget->width(), widget->height()};
  }
  int FromTwips(int twips) const override { return expected::Pixels(twips); }
  bool Clickable(Control control) const override { return pupil_->CanClick(control); }
  bool ReachableByKey(Control control) const override { return pupil_->CanPressKeyOn(control); }
  bool TimerRunning() const override { return clock_->isActive(); }
  // The window's quit does nothing without a running event loop, and the test's runs none: the
  // end its runtime keeps stands for it.
  bool Ended() const override { return const_cast<Form1&>(form_).Runtime().Ended(); }
  int DrawsTaken() const override { return random_.Taken(); }
  int Seedings() const override { return random_.Seedings(); }
  int DrawsBeforeSeeding() const override { return random_.TakenBeforeSeeding(); }

 private:
  // The order of these members matters: form_ is built from random_, and pupil_ refers to form_,
  // so each must be destroyed before what it uses.
  ScriptedRandom random_;
  Form1 form_;
  QTimer* clock_ = nullptr;
  int timeouts_ = 0;
  std::unique_ptr<QtPupil> pupil_;
  QElapsedTimer played_;
  int realTicks_ = 0;
  std::string trouble_;
};

}  // namespace

std::unique_ptr<WindowProbe> OpenQtWindow(std::uint64_t seed) {
  return std::make_unique<QtProbe>(seed);
}
