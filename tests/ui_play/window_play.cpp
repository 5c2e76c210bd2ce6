#include "window_play.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QTimerEvent>
#include <QtTest>
#include <memory>
#include <random>
#include <stdexcept>
#include <utility>

#include "helpers.h"
#include "play.h"
#include "qt/form1.h"
#include "scripted_random.h"
#include "window.h"

using qtui::Form1;

namespace {

constexpr std::array<Control, 4> CommandButtons = {Control::Command1, Control::Command2,
                                                   Control::Command3, Control::Command4};

// The pupil's hands on the window.
class Hands {
 public:
  Hands(Form1& form, QTimer& clock, std::uint64_t seed)
      : form_(form), clock_(clock), aim_(AimBits(seed)) {}

  // Where a click on the control goes, in the window: the centre of a command button; on an
  // option button a point of its mark or of its caption, the parts that take clicks.
  QPoint AimAt(Control control) {
    QWidget* widget = form_.widget(control);
    QPoint at = widget->rect().center();
    if (auto* option = qobject_cast<QRadioButton*>(widget)) {
      const QRect caption = Area(option, QStyle::SE_RadioButtonFocusRect);
      const bool onCaption = (aim_() & 1) != 0 && caption.isValid();
      const QRect part = onCaption ? caption : Area(option, QStyle::SE_RadioButtonIndicator);
      at = part.topLeft() + QPoint(static_cast<int>(aim_() % static_cast<unsigned>(part.width())),
                                   static_cast<int>(aim_() % static_cast<unsigned>(part.height())));
    }
    return widget->mapTo(&form_, at);
  }

  // Seen where it stands, inside the window, and not covered there: the centre of a command
  // button, the middle of an option button's mark.
  bool CanClick(Control control) const {
    QWidget* widget = form_.widget(control);
    QPoint at = widget->rect().center();
    if (auto* option = qobject_cast<QRadioButton*>(widget)) {
      at = Area(option, QStyle::SE_RadioButtonIndicator).center();
    }
    at = widget->mapTo(&form_, at);
    return form_.isVisible() && widget->isVisibleTo(&form_) && form_.rect().contains(at) &&
           form_.childAt(at) == widget;
  }

  // Shown, enabled and a stop of the Tab key, wherever it stands.
  bool CanPressKeyOn(Control control) const {
    QWidget* widget = form_.widget(control);
    return form_.isVisible() && widget->isVisibleTo(&form_) && widget->isEnabled() &&
           (widget->focusPolicy() & Qt::TabFocus) != 0;
  }

  void Click(QPoint at) {
    QTest::mouseClick(form_.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
  }

  void PressSpaceOn(Control control) {
    QWidget* widget = form_.widget(control);
    widget->setFocus(Qt::TabFocusReason);
    QTest::keyClick(widget, Qt::Key_Space);
  }

  // The event the timer's event loop sends when an interval has passed; a stopped timer sends none.
  void Tick() {
    if (!clock_.isActive()) return;
    QTimerEvent due(clock_.timerId());
    QCoreApplication::sendEvent(&clock_, &due);
    ++ticksSent_;
  }
  int TicksSent() const { return ticksSent_; }

  void Do(Event event) {
    for (const MouseTarget& target : MouseTargets) {
      if (target.event == event) return Click(AimAt(target.control));
    }
    if (event == Event::Command4Key) return PressSpaceOn(Control::Command4);
    if (event == Event::Tick) return Tick();
  }

 private:
  static QRect Area(QRadioButton* option, QStyle::SubElement part) {
    QStyleOptionButton style;
    style.initFrom(option);
    style.text = option->text();
    return option->style()->subElementRect(part, &style, option);
  }

  Form1& form_;
  QTimer& clock_;
  std::mt19937_64 aim_;
  int ticksSent_ = 0;
};

std::string CaptionOf(QWidget* widget) {
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text().toStdString();
  if (auto* frame = qobject_cast<QGroupBox*>(widget)) return frame->title().toStdString();
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text().toStdString();
  return {};
}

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
    const QList<QTimer*> timers = form_.findChildren<QTimer*>(Qt::FindDirectChildrenOnly);
    if (timers.size() != 1) {
      throw std::runtime_error("it has " + std::to_string(timers.size()) + " timers");
    }
    clock_ = timers.front();
    QObject::connect(clock_, &QTimer::timeout, clock_, [this] { ++timeouts_; });
    hands_ = std::make_unique<Hands>(form_, *clock_, seed);
    played_.start();
  }

  const char* Side() const override { return "window"; }

  std::vector<BoxRead> Do(Event event, int ticksInBox) override {
    return Read(ClosingBoxes([&] { hands_->Do(event); },
                             [&] {
                               for (int t = 0; t < ticksInBox; ++t) hands_->Tick();
                             },
                             trouble_));
  }

  // Command1 only before the start: a second start would shuffle into a full table for ever.
  std::vector<BoxRead> PressAfterTheEnd() override {
    const bool started = form_.state().StartCount != 0;
    return Read(ClosingBoxes(
        [&] {
          for (Control button : CommandButtons) {
            if (button == Control::Command1 && started) continue;
            qobject_cast<QAbstractButton*>(form_.widget(button))->click();
          }
          QTimerEvent due(clock_->timerId());
          QCoreApplication::sendEvent(clock_, &due);
        },
        [] {}, trouble_));
  }

  // The window's timer keeps running while a run is played.
  int OwnTicks() override {
    const int late = timeouts_ - hands_->TicksSent() - realTicks_;
    if (late <= 0) return 0;
    realTicks_ += late;
    return late;
  }

  std::string Trouble() override {
    if (trouble_.empty() && realTicks_ > played_.elapsed() / 1000 + 1) {
      trouble_ = Text(realTicks_) + " ticks of the window's timer in " +
                 Text(static_cast<int>(played_.elapsed())) + " ms";
    }
    return std::exchange(trouble_, {});
  }

  const TestState& State() const override { return form_.state(); }
  bool Shown(Control control) const override {
    return control == Control::Form1 ? form_.isVisible()
                                     : form_.widget(control)->isVisibleTo(&form_);
  }
  std::string Caption(Control control) const override { return CaptionOf(form_.widget(control)); }
  bool Selected(Control option) const override {
    return qobject_cast<QAbstractButton*>(form_.widget(option))->isChecked();
  }
  PlaceRead Place(Control control) const override {
    const QWidget* widget = form_.widget(control);
    return {widget->x(), widget->y(), widget->width(), widget->height()};
  }
  int FromTwips(int twips) const override { return expected::Pixels(twips); }
  bool Clickable(Control control) const override { return hands_->CanClick(control); }
  bool ReachableByKey(Control control) const override { return hands_->CanPressKeyOn(control); }
  bool TimerRunning() const override { return clock_->isActive(); }
  // The window's quit does nothing without a running event loop, and the test's runs none: the
  // end its runtime keeps stands for it.
  bool Ended() const override { return const_cast<Form1&>(form_).runtime().Ended(); }
  int DrawsTaken() const override { return random_.Taken(); }
  int Seedings() const override { return random_.Seedings(); }
  int DrawsBeforeSeeding() const override { return random_.TakenBeforeSeeding(); }

 private:
  ScriptedRandom random_;
  Form1 form_;
  QTimer* clock_ = nullptr;
  int timeouts_ = 0;
  std::unique_ptr<Hands> hands_;
  QElapsedTimer played_;
  int realTicks_ = 0;
  std::string trouble_;
};

}  // namespace

std::unique_ptr<WindowProbe> OpenQtWindow(std::uint64_t seed) {
  return std::make_unique<QtProbe>(seed);
}
