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
#include <bitset>
#include <cmath>
#include <exception>
#include <random>
#include <string_view>

#include "form1.h"
#include "recording_form.h"
#include "scripted_random.h"
#include "window.h"

// Beside the Qt types, so that the shared Verdict finds them.
static std::string Text(const QString& s) { return Text(s.toStdString()); }
static std::string Text(QPoint p) { return "(" + Text(p.x()) + ", " + Text(p.y()) + ")"; }
static std::string Text(QSize s) { return Text(s.width()) + "x" + Text(s.height()); }

namespace {

constexpr std::array<Control, 4> CommandButtons = {Control::Command1, Control::Command2,
                                                   Control::Command3, Control::Command4};

struct BoxShown {
  QString title;
  QString text;
  QMessageBox::Icon icon;
  QMessageBox::StandardButtons buttons;
};

// Runs the action and closes every message box it opens with a click on its OK button, as the
// pupil would; whileFirstOpen runs once the first box is up. A box that a few clicks on OK do not
// close, or that has no OK, is closed by force and reported in trouble.
template <typename Action, typename WhileOpen>
std::vector<BoxShown> ClosingBoxes(Action action, WhileOpen whileFirstOpen, std::string& trouble) {
  constexpr int ClicksOnOk = 3;
  std::vector<BoxShown> boxes;
  QPointer<QMessageBox> current;
  int clicks = 0;
  QTimer poll;
  poll.setInterval(0);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    if (box != current) {
      current = box;
      clicks = 0;
      boxes.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons()});
      if (boxes.size() == 1) whileFirstOpen();
    }
    QAbstractButton* ok = box->button(QMessageBox::Ok);
    if (ok == nullptr || clicks == ClicksOnOk) {
      if (trouble.empty()) {
        trouble = ok == nullptr ? "a message box without an OK button"
                                : "a message box that clicks on OK did not close";
      }
      box->done(QMessageBox::Ok);
      return;
    }
    ++clicks;
    QTest::mouseClick(box->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      ok->mapTo(box, ok->rect().center()));
  });
  poll.start();
  action();
  return boxes;
}

// The pupil's hands on the window.
class Hands {
 public:
  Hands(Form1& form, QTimer& clock, std::uint64_t seed)
      : form_(form), clock_(clock), aim_(seed ^ 0x5851F42D4C957F2D) {}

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

bool Selected(QWidget* widget) {
  auto* button = qobject_cast<QAbstractButton*>(widget);
  return button != nullptr && button->isChecked();
}

bool Places(Control control) {
  return control == Control::Option1 || control == Control::Option2 ||
         control == Control::Option3 || control == Control::Option4 ||
         control == Control::Command4 || control == Control::Picture1;
}

std::string Fields(const TestState& s) {
  return "QuestionNumber " + Text(s.QuestionNumber) + ", ErrorCount " + Text(s.ErrorCount) +
         ", CheckedCount " + Text(s.CheckedCount) + ", EmptyCheckCount " + Text(s.EmptyCheckCount) +
         ", ExitPressCount " + Text(s.ExitPressCount) + ", LayoutRoll " + Text(s.LayoutRoll) +
         ", StartCount " + Text(s.StartCount);
}

// All 0 before the start, each of 1 to 22 once after it.
bool OrderSound(const QuestionOrderTable& order, bool started) {
  std::bitset<QuestionCount + 1> seen;
  for (int p = 1; p <= QuestionCount; ++p) {
    const int id = order[p];
    if (!started && id != 0) return false;
    if (started && id >= 1 && id <= QuestionCount) seen.set(static_cast<std::size_t>(id));
  }
  return !started || seen.count() == QuestionCount;
}

// The invariants of the test's record between events, numbered as the record's rules number them.
void Invariants(const TestState& s, bool started, bool ended, Verdict& v) {
  const int n = s.QuestionNumber;
  const auto broken = [&](const char* which) {
    return [&s, which] { return std::string("invariant ") + which + " broken: " + Fields(s); };
  };
  v.Require(started ? n >= 1 && n <= QuestionCount : n == 0, broken("1 (QuestionNumber)"));
  v.Require(started ? s.StartCount == 1 && s.LayoutRoll >= 50 && s.LayoutRoll <= 199
                    : s.StartCount == 0 && s.LayoutRoll == 0,
            broken("2 (StartCount, LayoutRoll)"));
  v.Require(OrderSound(s.QuestionOrder, started), [started] {
    return std::string("invariant 3 broken: QuestionOrder ") +
           (started ? "is not a permutation of 1 to 22" : "filled before the start");
  });
  v.Require(started || (s.CheckedCount == 0 && s.EmptyCheckCount == 0 && s.ErrorCount == 0 &&
                        s.ExitPressCount == 0),
            broken("4 (counters before the start)"));
  v.Require(!started || s.CheckedCount == n - 1 || s.CheckedCount == n, broken("5 (CheckedCount)"));
  v.Require(s.EmptyCheckCount >= 0 && (s.EmptyCheckCount == 0 || s.CheckedCount == n),
            broken("6 (EmptyCheckCount)"));
  v.Require(0 <= s.ErrorCount && s.ErrorCount <= s.CheckedCount && s.CheckedCount <= n &&
                n <= QuestionCount,
            broken("7 (ErrorCount <= CheckedCount <= QuestionNumber <= 22)"));
  v.Require(ended || s.ExitPressCount == 0 || s.ExitPressCount == 1, broken("8 (ExitPressCount)"));
}

// Compares the window after every event: its record's invariants, the message boxes, the record
// and every watched control against the model, what the mouse and the keyboard can reach, the
// timer, the window's end and the draws it took.
class Checker {
 public:
  Checker(Form1& form, const QTimer& clock, const Hands& hands, const ScriptedRandom& random)
      : form_(form), clock_(clock), hands_(hands), random_(random) {
    for (std::size_t i = 0; i < Watched.size(); ++i) {
      names_[i] = NameOf(Watched[i]);
      widgets_[i] = form.widget(Watched[i]);
      sizes_[i] = widgets_[i]->size();
    }
  }

  std::optional<std::string> Check(const Model& m, const std::vector<BoxShown>& boxes) {
    Verdict v("window");
    Invariants(form_.state(), Started(m), m.ended, v);
    Boxes(m, boxes, v);
    SameState(form_.state(), m, v);
    Window(m, v);
    v.Same("draws taken", random_.Taken(), m.draws.Taken());
    v.Same("random source seeded", random_.Seedings(), Started(m) ? 1 : 0);
    v.Same("draws before the seeding", random_.TakenBeforeSeeding(), 0);
    return v.Failed();
  }

 private:
  static void Boxes(const Model& m, const std::vector<BoxShown>& boxes, Verdict& v) {
    v.Same("message boxes shown", static_cast<int>(boxes.size()), m.box ? 1 : 0);
    if (boxes.size() != 1 || !m.box) return;
    const BoxShown& box = boxes.front();
    const QMessageBox::Icon icon =
        m.box->style == MsgBoxStyle::Information ? QMessageBox::Information : QMessageBox::Question;
    v.Same("message box title", box.title, QString::fromUtf8(expected::AttentionTitle));
    v.Same("message box text", box.text, QString::fromUtf8(m.box->prompt));
    v.Same("message box icon", static_cast<int>(box.icon), static_cast<int>(icon));
    v.Same("message box buttons", static_cast<int>(box.buttons), static_cast<int>(QMessageBox::Ok));
  }

  void Window(const Model& m, Verdict& v) const {
    for (std::size_t i = 0; i < Watched.size(); ++i) {
      const std::string& name = names_[i];
      QWidget* widget = widgets_[i];
      const Shown model = Expected(m, Watched[i]);
      const std::string caption = CaptionOf(widget);
      v.Require(model.caption.Matches(caption), [&] {
        return name + " caption: window " + Text(caption) + ", model " + Text(model.caption.Text());
      });
      v.Same(name, "shown", widget->isVisibleTo(&form_), model.visible);
      v.Same(name, "selected", Selected(widget), model.selected);
      if (Places(Watched[i])) {
        v.Same(name, "place", widget->pos(),
               QPoint(expected::Pixels(model.left), expected::Pixels(model.top)));
        v.Same(name, "size", widget->size(), sizes_[i]);
      }
    }
    for (const MouseTarget& target : MouseTargets) {
      const bool reachable = Reachable(m, target.event);
      v.Require(hands_.CanClick(target.control) == reachable, [&] {
        return NameOf(target.control) + " within the mouse's reach: window " + Text(!reachable) +
               ", model " + Text(reachable);
      });
    }
    v.Same("Command4 within the keyboard's reach", hands_.CanPressKeyOn(Control::Command4),
           Reachable(m, Event::Command4Key));
    v.Same("Timer1 running", clock_.isActive(), TimerRunning(m) && !m.ended);
    v.Same("window shown", form_.isVisible(), !m.ended);
  }

  Form1& form_;
  const QTimer& clock_;
  const Hands& hands_;
  const ScriptedRandom& random_;
  std::array<std::string, Watched.size()> names_;
  std::array<QWidget*, Watched.size()> widgets_{};
  std::array<QSize, Watched.size()> sizes_{};
};

std::string Describe(const Model& m) {
  if (!Started(m)) return "waiting, clock " + Text(m.elapsed) + (m.ended ? ", ended" : "");
  const int id = m.order[static_cast<std::size_t>(m.question)];
  static constexpr std::array<const char*, 3> Checks = {"open", "refused", "evaluated"};
  std::string text = "question " + Text(m.question) + " (id " + Text(id) + ", right Option" +
                     Text(AnswerSlotOf(id)) + ") " + Checks[static_cast<std::size_t>(m.check)];
  if (m.check == Check::Refused) text += " " + Text(m.refusals);
  text += ", errors " + Text(m.errors) + ", selected " +
          (m.selected == 0 ? std::string("none") : "Option" + Text(m.selected)) + ", clock " +
          Text(m.elapsed);
  if (m.phase == Phase::GradeShown) text += ", grade " + Text(m.grade);
  if (m.ended) text += ", ended";
  return text;
}

// Once the window has ended, nothing that still reaches it runs a handler: presses of its buttons
// and a tick that was already due. Command1 only before the start: a second start would shuffle
// into a full table for ever.
std::optional<std::string> NothingAfterTheEnd(Form1& form, QTimer& clock,
                                              const ScriptedRandom& random) {
  const TestState atTheEnd = form.state();
  const int drawn = random.Taken();
  std::string trouble;
  const std::vector<BoxShown> boxes = ClosingBoxes(
      [&] {
        for (Control button : CommandButtons) {
          if (button == Control::Command1 && atTheEnd.StartCount != 0) continue;
          qobject_cast<QAbstractButton*>(form.widget(button))->click();
        }
        QTimerEvent due(clock.timerId());
        QCoreApplication::sendEvent(&clock, &due);
      },
      [] {}, trouble);
  if (form.state() == atTheEnd && boxes.empty() && random.Taken() == drawn) {
    return std::nullopt;
  }
  return "the window ran a handler after the end: " + Fields(form.state()) + ", " +
         Text(static_cast<int>(boxes.size())) + " message box(es)";
}

}  // namespace

std::optional<Failure> PlayOnWindow(std::uint64_t seed, const std::vector<Event>& events,
                                    std::string* trace) {
  // The seed's draws, so that a seed replays the same test and the model knows which.
  DrawStream draws(seed);
  ScriptedRandom random({}, [&draws] { return draws.Next(); });
  Model model(seed);
  int timeouts = 0;
  Form1 form(random);
  form.show();
  // Exposed in milliseconds, in seconds for a sanitizer build on a busy machine.
  if (!QTest::qWaitForWindowExposed(&form, 60000)) {
    return Failure{-1, "the window was not shown within a minute"};
  }
  const QList<QTimer*> timers = form.findChildren<QTimer*>(Qt::FindDirectChildrenOnly);
  if (timers.size() != 1) {
    return Failure{-1, "the window has " + Text(static_cast<int>(timers.size())) + " timers"};
  }
  QTimer& clock = *timers.front();
  QObject::connect(&clock, &QTimer::timeout, &clock, [&timeouts] { ++timeouts; });
  Hands hands(form, clock, seed);
  Checker checker(form, clock, hands, random);
  QElapsedTimer played;
  played.start();
  // Ticks of the window's own timer, which keeps running while a run is played: one second each
  // on the clock, as for the pupil.
  int realTicks = 0;

  const auto note = [&](std::size_t i, Event event, const std::string& what) {
    if (trace == nullptr) return;
    *trace += "  " + Text(static_cast<int>(i) + 1) + ". " + std::string(NameOf(event)) + ": " +
              what + "; " + Describe(model) + "\n";
  };

  if (auto failed = checker.Check(model, {})) return Failure{-1, *failed};
  std::size_t i = 0;
  for (; i < events.size() && !model.ended; ++i) {
    const Event event = events[i];
    if (!StartsTurn(model, event)) continue;
    const std::size_t last = TurnEnd(events, i);
    const std::size_t ticksInBox = last - i;
    std::optional<std::string> failed;
    std::string trouble;
    std::vector<BoxShown> boxes;
    try {
      boxes = ClosingBoxes([&] { hands.Do(event); },
                           [&] {
                             for (std::size_t t = 0; t < ticksInBox; ++t) hands.Tick();
                           },
                           trouble);
    } catch (const std::exception& error) {
      failed = std::string("the window threw: ") + error.what();
    }
    ApplyTurn(model, events, i, last, [&](std::size_t at, Event taken, Step step) {
      note(at, taken, std::string(NameOf(step)));
    });
    i = last;
    const int late = timeouts - hands.TicksSent() - realTicks;
    if (late > 0) {
      realTicks += late;
      model.elapsed += late;
      note(i, Event::Tick, Text(late) + " tick(s) of the window's own timer");
    }
    if (!failed && !trouble.empty()) failed = trouble;
    if (!failed && realTicks > played.elapsed() / 1000 + 1) {
      failed = Text(realTicks) + " ticks of the window's timer in " +
               Text(static_cast<int>(played.elapsed())) + " ms";
    }
    if (!failed) failed = checker.Check(model, boxes);
    if (failed) return Failure{static_cast<int>(i), *failed};
  }
  if (model.ended) {
    if (auto failed = NothingAfterTheEnd(form, clock, random)) {
      return Failure{static_cast<int>(i) - 1, *failed};
    }
  }
  return std::nullopt;
}
