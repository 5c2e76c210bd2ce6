// What a screen reader gets from the window through Qt's accessibility layer: the role, name and
// description of every control, and the events sent while a pupil takes a whole test. Runs with a
// real accessibility bus, so that Qt's bridge is active as it is under a screen reader; the events
// are taken off before they reach the bus.

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QtTest>
#include <memory>

#include "bank.h"
#include "handlers.h"
#include "helpers.h"
#include "qt/form1.h"
#include "texts.h"
#include "window.h"
#include "window_fixture.h"

using qtui::Form1;

namespace {

struct EventSeen {
  QAccessible::Event type;
  QObject* object;
  QAccessible::Role role;
  QString name;
};

std::vector<EventSeen>& EventsSeen() {
  static std::vector<EventSeen> events;
  return events;
}

void Record(QAccessibleEvent* event) {
  QAccessibleInterface* iface = event->accessibleInterface();
  EventsSeen().push_back({event->type(), event->object(),
                          iface ? iface->role() : QAccessible::NoRole,
                          iface ? iface->text(QAccessible::Name) : QString()});
}

QAccessibleInterface* Accessible(QObject* object) {
  return QAccessible::queryAccessibleInterface(object);
}

QString DescriptionOf(Control control) {
  switch (control) {
    case Control::Label4:
      return "число ошибок";
    case Control::Label6:
      return "номер вопроса";
    case Control::Label8:
      return "всего вопросов";
    case Control::Label11:
      return "минуты";
    case Control::Label13:
      return "секунды";
    case Control::Label14:
      return "оценка";
    default:
      return "";
  }
}

QAccessible::Role RoleOf(expected::Kind kind) {
  switch (kind) {
    case expected::Label:
      return QAccessible::StaticText;
    case expected::Frame:
      return QAccessible::Grouping;
    case expected::CommandButton:
      return QAccessible::Button;
    case expected::OptionButton:
      return QAccessible::RadioButton;
    case expected::PictureBox:
      return QAccessible::Graphic;
  }
  return QAccessible::NoRole;
}

const expected::Question& Displayed(const Form1& form) {
  return expected::Bank().at(form.State().QuestionOrder[form.State().QuestionNumber] - 1u);
}

// What a screen reader reads out for the error count: Label3's caption and the count.
QString ErrorsReadOut(int errors) {
  return Text(expected::Look(Control::Label3).caption) + " " + QString::number(errors);
}

}  // namespace

class AccessibilityTest : public WindowTest {
  Q_OBJECT

 private slots:
  void initTestCase() {
    qtui::SetUpLook();
    // Qt's bridge comes on once the accessibility bus is there, as a desktop starts it for a
    // screen reader.
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    QVERIFY2(bus != nullptr, "no session bus");
    QVERIFY(bus->startService("org.a11y.Bus").isValid());
    QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), ReactionMs);
    QAccessible::installUpdateHandler(Record);
  }

  void init() {
    WindowTest::init();
    EventsSeen().clear();
  }

  void everyControlHasItsRoleNameAndDescription() {
    Form1& form = *form_;
    QAccessibleInterface* window = Accessible(&form);
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), Text(expected::Window.caption));

    const QString lines = Text(expected::TitleText());
    for (const expected::ControlLook& look : expected::Controls) {
      const QByteArray name = NameTag(look.control);
      QAccessibleInterface* control = Accessible(form.Widget(look.control));
      QVERIFY2(control != nullptr, name);
      QVERIFY2(control->role() == RoleOf(look.kind), name);
      const QString read = control->text(QAccessible::Name);
      const bool agrees = look.kind == expected::PictureBox
                              ? read == lines
                              : CaptionAgrees(look, read, form.State().ElapsedSeconds);
      QVERIFY2(agrees, name + ": " + read.toUtf8());
      QVERIFY2(control->text(QAccessible::Description) == DescriptionOf(look.control), name);
      QVERIFY2(control->parent()->object() == form.Widget(look.container), name);
    }
  }

  // Names are the captions as shown, spaces and ampersands included, for every text of the bank.
  void namesAreTheCaptionsExactly() {
    Form1& form = *form_;
    for (const expected::Question& question : expected::Bank()) {
      form.Runtime().SetCaption(Control::Label1, question.questionText);
      QCOMPARE(Accessible(form.Widget(Control::Label1))->text(QAccessible::Name),
               Text(question.questionText));
      for (int slot = 1; slot <= 4; ++slot) {
        const std::string& text = question.optionText.at(static_cast<std::size_t>(slot - 1));
        form.Runtime().SetCaption(expected::OptionAt(slot), text);
        QCOMPARE(Accessible(form.Widget(expected::OptionAt(slot)))->text(QAccessible::Name),
                 Text(text));
      }
    }
    const bool longSpaceRun =
        std::ranges::any_of(expected::Bank(), [](const expected::Question& question) {
          return Text(question.questionText).contains(QString(28, ' '));
        });
    QVERIFY(longSpaceRun);

    const std::string captions[] = {"A & B && C", "&Начать", "x&", "&&&", "в конце  "};
    for (const std::string& caption : captions) {
      for (Control control : {Control::Frame1, Control::Option1, Control::Command1,
                              Control::Command4, Control::Label7}) {
        form.Runtime().SetCaption(control, caption);
        QVERIFY2(Accessible(form.Widget(control))->text(QAccessible::Name) == Text(caption),
                 NameTag(control) + QByteArray(" ") + caption.c_str());
      }
    }
  }

  // A screen reader reads out the question, the error count after every accepted answer and the
  // grade as they are set, and nothing else; the labels themselves report their new names.
  void announcementsOverAWholeTest() {
    Form1& form = *form_;
    auto click = [&](Control control) { return ClickClosingBoxes(form, control); };
    QStringList expected;
    QCOMPARE(click(Control::Command1).size(), std::size_t{0});
    for (int n = 1; n <= QuestionCount; ++n) {
      expected.push_back(Text(Displayed(form).questionText));
      // Three wrong answers, then right ones; one check with nothing selected first.
      if (n == 2) QCOMPARE(click(Control::Command2).size(), std::size_t{1});
      const int right = Displayed(form).answerSlot;
      form.Runtime().SetValue(expected::OptionAt(n <= 3 ? right % 4 + 1 : right), true);
      click(Control::Command2);
      expected.push_back(ErrorsReadOut(std::min(n, 3)));
      if (n < QuestionCount) click(Control::Command4);
    }
    QCOMPARE(click(Control::Command3).size(), std::size_t{1});
    const QString grade = Text(expected::GradeText(4));
    expected.push_back(grade);

    QStringList announced;
    QObject* announcer = nullptr;
    for (const EventSeen& event : EventsSeen()) {
      if (event.role != QAccessible::Notification) continue;
      QCOMPARE(event.type, QAccessible::ObjectShow);
      if (announcer == nullptr) announcer = event.object;
      QCOMPARE(event.object, announcer);
      announced.push_back(event.name);
    }
    QCOMPARE(announced, expected);

    QAccessibleInterface* notification = Accessible(announcer);
    QVERIFY(notification != nullptr);
    QCOMPARE(notification->parent()->object(), &form);
    QVERIFY(!notification->state().invisible);
    QCOMPARE(notification->text(QAccessible::Name), grade);

    // Each announcement follows the change of the label that it reads out.
    auto nameChangesOf = [&](Control control) {
      QStringList names;
      for (const EventSeen& event : EventsSeen()) {
        if (event.type == QAccessible::NameChanged && event.object == form.Widget(control)) {
          names.push_back(event.name);
        }
      }
      return names;
    };
    QCOMPARE(nameChangesOf(Control::Label1).size(), QuestionCount);
    QCOMPARE(nameChangesOf(Control::Label4), (QStringList{"1", "2", "3"}));
    QCOMPARE(nameChangesOf(Control::Label14), QStringList{grade});
    QCOMPARE(nameChangesOf(Control::Label6).size(), QuestionCount);
    // Each announcement reads out what its label already shows.
    std::map<QObject*, QString> shown;
    for (const EventSeen& event : EventsSeen()) {
      if (event.type == QAccessible::NameChanged) shown[event.object] = event.name;
      if (event.role != QAccessible::Notification) continue;
      const QStringList reading = {
          shown[form.Widget(Control::Label1)],
          Text(expected::Look(Control::Label3).caption) + " " + shown[form.Widget(Control::Label4)],
          shown[form.Widget(Control::Label14)]};
      QVERIFY2(reading.contains(event.name), qPrintable(event.name));
    }
  }

  // The clock changes every second: read out, it would drown everything else.
  void theClockIsNotReadOut() {
    Form1& form = *form_;
    // The next tick, whichever it is: a busy machine may deliver the first before the test looks.
    const int before = form.State().ElapsedSeconds;
    QTRY_VERIFY_WITH_TIMEOUT(form.State().ElapsedSeconds > before, ReactionMs);
    const QString shown = Text(form.Caption(Control::Label13));
    const bool ticked = std::ranges::any_of(EventsSeen(), [&](const EventSeen& event) {
      return event.type == QAccessible::NameChanged &&
             event.object == form.Widget(Control::Label13) && event.name == shown;
    });
    QVERIFY(ticked);
    QVERIFY(std::ranges::none_of(EventsSeen(), [](const EventSeen& event) {
      return event.role == QAccessible::Notification;
    }));
  }
};

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
