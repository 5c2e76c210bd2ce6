// Whole tests as a pupil takes them: real mouse clicks and keys on the window of a virtual X
// screen, message boxes closed with OK, and what the screen shows.

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QtTest>
#include <algorithm>
#include <memory>

#include "form1.h"
#include "helpers.h"
#include "question_bank.h"

namespace {

// Kept in slot order, since OptionOf turns a slot into an index here. The order on the screen is
// another matter and comes from OptionsFromTheTop.
constexpr std::array<Control, 4> Options = {Control::Option1, Control::Option2, Control::Option3,
                                            Control::Option4};

// Slots count from 1, so slot 1 is index 0 and slot 4 is index 3. A slot outside 1 to 4 makes at()
// throw; slot 0 becomes a huge index instead of a negative one.
Control OptionOf(int slot) { return Options.at(static_cast<std::size_t>(slot - 1)); }

// Flattens each box to title, space, text and icon mark, so a test can compare a whole list of
// boxes in one QCOMPARE. The mark is [i] for the Information icon and [?] for any other.
QStringList Shown(const std::vector<BoxSeen>& boxes) {
  QStringList shown;
  for (const BoxSeen& box : boxes) {
    shown.push_back(box.title + " " + box.text +
                    (box.icon == QMessageBox::Information ? "[i]" : "[?]"));
  }
  return shown;
}

// The expected strings follow the format of Shown exactly, the mark included; the four spaces
// before [i] in the next one are part of the compared text.
const QString Unchecked = "Внимание! Нажмите кнопку ПРОВЕРИТЬ[?]";
const QString UncheckedAtTheEnd = "Внимание! Нажмите кнопку ПРОВЕРИТЬ    [i]";
const QString NoAnswer = "Внимание! Выберите ответ[?]";
const QString ShowTheTeacher = "Внимание! Покажите результат учителю[?]";

// The pupil at the window: clicks where the control is seen, presses keys, and closes every
// message box with its OK button.
class Pupil {
 public:
  // Keeps only a reference, so the form must outlive the pupil.
  explicit Pupil(Form1& form) : form_(form) {}

  // False when no part of the control can be clicked where it stands: hidden, covered or moved
  // out of the window.
  bool Click(Control control) {
    QWidget* widget = form_.widget(control);
    // In window coordinates, because the click goes to the window and Qt itself finds the widget
    // under the point, as with a real mouse.
    const QPoint at = widget->mapTo(&form_, ClickPoint(widget));
    // Cleared before the early return, so that after a refused click Boxes() doesn't repeat the
    // boxes of the step before.
    boxes_.clear();
    // childAt gives the topmost visible child at the point, so a hidden or covered control yields
    // another widget or null. The rect test catches controls that are still visible but stand
    // outside the window.
    if (!form_.rect().contains(at) || form_.childAt(at) != widget) return false;
    boxes_ = ClosingBoxes(
        [&] { QTest::mouseClick(form_.windowHandle(), Qt::LeftButton, Qt::NoModifier, at); });
    return true;
  }

  // The key is sent to the window, which passes it to whichever widget has the focus. Each press
  // replaces the recorded boxes, so Boxes() speaks of the last click or press only.
  void Press(Qt::Key key) {
    boxes_ = ClosingBoxes([&] { QTest::keyClick(form_.windowHandle(), key); });
  }

  // Tab until the control has the focus; false if it never comes.
  bool TabTo(Control control) {
    // The focus is looked at before each press, so a control that already has it gets no Tab. The
    // bound ends the search when the control is no tab stop at all.
    for (int presses = 0; presses < 12; ++presses) {
      if (QApplication::focusWidget() == form_.widget(control)) return true;
      Press(Qt::Key_Tab);
    }
    return false;
  }

  // The group of options is one tab stop; the arrow keys move the selection within it.
  bool SelectWithKeys(Control option) {
    for (int presses = 0; presses < 12 && !OptionWidgets().contains(QApplication::focusWidget());
         ++presses) {
      Press(Qt::Key_Tab);
    }
    if (!OptionWidgets().contains(QApplication::focusWidget())) return false;
    // Space selects the option that Tab landed on, which gives the arrows a selected button to
    // start from.
    Press(Qt::Key_Space);
    // Three steps span four options. If the target lies above the start, the Down presses miss it
    // and Up then climbs to it: from the second row, Down to the last, then three Up to the first.
    // Both loops stop as soon as the target is selected.
    for (Qt::Key arrow : {Qt::Key_Down, Qt::Key_Up}) {
      for (int presses = 0; presses < 3 && !form_.GetValue(option); ++presses) Press(arrow);
    }
    return form_.GetValue(option) && QApplication::focusWidget() == form_.widget(option);
  }

  QStringList Boxes() const { return Shown(boxes_); }

 private:
  // An option button takes clicks on its mark and its caption, not on the empty rest.
  static QPoint ClickPoint(QWidget* widget) {
    if (auto* option = qobject_cast<QRadioButton*>(widget)) {
      QStyleOptionButton style;
      style.initFrom(option);
      return option->style()
          ->subElementRect(QStyle::SE_RadioButtonIndicator, &style, option)
          .center();
    }
    return widget->rect().center();
  }

  QList<QWidget*> OptionWidgets() const {
    QList<QWidget*> options;
    for (Control option : Options) options.push_back(form_.widget(option));
    return options;
  }

  Form1& form_;
  std::vector<BoxSeen> boxes_;
};

// Sorts by y within the frame that holds all four options, so the first element is the option in
// the top row.
std::vector<Control> OptionsFromTheTop(const Form1& form) {
  std::vector<Control> order(Options.begin(), Options.end());
  std::ranges::sort(order, {}, [&](Control option) { return form.widget(option)->y(); });
  return order;
}

bool NoneSelected(const Form1& form) {
  return std::ranges::none_of(Options, [&](Control option) { return form.GetValue(option); });
}

// QuestionOrder is indexed by the place in the test and leads to the entry of the bank, so the
// test must have been started. Texts are compared by slot, not by row, which makes the check
// independent of the layout on the screen. Label6 must show the place in the test.
bool Shows(const Form1& form, int questionNumber) {
  const QuestionEntry& entry = *FindQuestion(form.state().QuestionOrder[questionNumber]);
  bool shown = form.GetCaption(Control::Label1) == entry.QuestionText;
  for (int slot = 1; slot <= 4; ++slot) {
    shown = shown && form.GetCaption(OptionOf(slot)) == entry.OptionText.at(slot - 1);
  }
  return shown && form.GetCaption(Control::Label6) == std::to_string(questionNumber);
}

Control RightOption(const Form1& form, int questionNumber) {
  return OptionOf(FindQuestion(form.state().QuestionOrder[questionNumber])->AnswerSlot);
}

// Option2 when the right slot is 1, Option1 when it is 2, 3 or 4, so it never equals the right
// one.
Control WrongOption(const Form1& form, int questionNumber) {
  return RightOption(form, questionNumber) == Control::Option1 ? Control::Option2
                                                               : Control::Option1;
}

// Grabs the screen rather than rendering the widget, so the image holds what was really painted. A
// later shot of the same name overwrites the file in the temporary directory.
QImage Screenshot(Form1& form, const QString& name) {
  const QImage shot = form.screen()->grabWindow(form.winId()).toImage();
  shot.save(QDir::temp().filePath("informatics-test-" + name + ".png"));
  return shot;
}

// Both ends are inclusive because QRect's bottom() and right() are the last row and column inside.
// Only exact matches count, so blended pixels at the edges of letters are left out.
int PixelsOf(const QImage& shot, const QRect& area, QColor color) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) count += shot.pixelColor(x, y) == color;
  }
  return count;
}

const QColor LightGreen(192, 255, 192);

}  // namespace

class Form1RunTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpLook(); }

  // Runs before each test function. Waiting for exposure matters, since the clicks need a native
  // window and the screenshots a window that is on the screen.
  void init() {
    form_ = std::make_unique<Form1>(random_);
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
  }

  // Runs after each test, a failed one too, so that no window stays open over the next one.
  void cleanup() { form_.reset(); }

  void wholeTestWithTheMouse() {
    Form1& form = *form_;
    Pupil pupil(form);
    // Before the start the options and Command4 cannot be clicked, while Command2 can be but
    // brings up no reminder.
    QVERIFY(!pupil.Click(Control::Option1));
    QVERIFY(!pupil.Click(Control::Command4));
    QVERIFY(pupil.Click(Control::Command2));
    QCOMPARE(pupil.Boxes(), QStringList());

    QVERIFY(pupil.Click(Control::Command1));
    QCOMPARE(pupil.Boxes(), QStringList());
    // Picture1 is moved, not hidden: x 933 lies beyond the window's width of 794.
    QCOMPARE(form.widget(Control::Picture1)->geometry(), QRect(933, 667, 697, 249));
    QVERIFY(!pupil.Click(Control::Command1));
    QVERIFY(form.widget(Control::Command4)->isVisible());
    QCOMPARE(form.GetCaption(Control::Label8), std::string("из 22"));
    QCOMPARE(form.GetCaption(Control::Frame1),
             std::string("Выберите ответ (изменения вносите до ПРОВЕРКИ)"));
    QCOMPARE(form.GetCaption(Control::Label7), std::string());
    QVERIFY(NoneSelected(form));
    QVERIFY(Shows(form, 1));

    // The roll picks one of three layouts: below 100, 100 to 149, and 150 upwards. A roll of 120
    // puts Option3 at the top.
    const int roll = form.state().LayoutRoll;
    const std::vector<Control> expectedOrder =
        roll < 100
            ? std::vector{Control::Option4, Control::Option1, Control::Option2, Control::Option3}
        : roll < 150
            ? std::vector{Control::Option3, Control::Option2, Control::Option4, Control::Option1}
            : std::vector{Control::Option2, Control::Option3, Control::Option1, Control::Option4};
    const std::vector<Control> order = OptionsFromTheTop(form);
    QCOMPARE(order, expectedOrder);
    // Positions belong to rows, not to options; the top row stands one pixel further right than
    // the others.
    const std::array<QPoint, 4> rows = {QPoint(24, 24), QPoint(23, 60), QPoint(23, 100),
                                        QPoint(23, 140)};
    for (std::size_t row = 0; row < rows.size(); ++row) {
      QCOMPARE(form.widget(order[row])->pos(), rows[row]);
      QCOMPARE(form.widget(order[row])->size(), QSize(633, 25));
    }

    // Refused until the question on display has been checked.
    QVERIFY(pupil.Click(Control::Command4));
    QCOMPARE(pupil.Boxes(), QStringList{Unchecked});
    QVERIFY(pupil.Click(Control::Command3));
    QCOMPARE(pupil.Boxes(), QStringList{UncheckedAtTheEnd});
    // Checking with nothing selected is refused and doesn't count as a check, so the next click on
    // Command4 still gets the reminder.
    QVERIFY(pupil.Click(Control::Command2));
    QCOMPARE(pupil.Boxes(), QStringList{NoAnswer});
    QVERIFY(pupil.Click(Control::Command4));
    QCOMPARE(pupil.Boxes(), QStringList{Unchecked});
    QCOMPARE(form.state().QuestionNumber, 1);

    // Three wrong answers of 22.
    for (int n = 1; n <= QuestionCount; ++n) {
      const Control choice = n <= 3 ? WrongOption(form, n) : RightOption(form, n);
      QVERIFY(pupil.Click(choice));
      for (Control option : Options) QCOMPARE(form.GetValue(option), option == choice);
      QVERIFY(pupil.Click(Control::Command2));
      QCOMPARE(pupil.Boxes(), QStringList());
      QCOMPARE(form.GetCaption(Control::Label7), std::string("Ответ принят"));
      // Label4 counts the wrong answers: 1, 2, 3, and then 3 to the end.
      QCOMPARE(form.GetCaption(Control::Label4), std::to_string(std::min(n, 3)));
      if (n == QuestionCount) break;

      QVERIFY(pupil.Click(Control::Command4));
      QCOMPARE(pupil.Boxes(), QStringList());
      QVERIFY2(NoneSelected(form), qPrintable(QString::number(n)));
      QVERIFY(Shows(form, n + 1));
      QCOMPARE(form.GetCaption(Control::Label7), std::string());
    }
    // After the last question Command4 counts as visible but stands outside the window, so it is
    // Click's rect test that refuses it.
    QCOMPARE(form.widget(Control::Command4)->geometry(), QRect(933, 667, 201, 33));
    QVERIFY(form.widget(Control::Command4)->isVisible());
    QVERIFY(!pupil.Click(Control::Command4));

    // The first click on Command3 grades, here 19 right of 22, and leaves the window open; the
    // second one below closes it.
    QVERIFY(pupil.Click(Control::Command3));
    QCOMPARE(pupil.Boxes(), QStringList{ShowTheTeacher});
    QVERIFY(form.widget(Control::Label14)->isVisible());
    QCOMPARE(form.GetCaption(Control::Label14), std::string("Ваша оценка: 4"));
    QVERIFY(!form.widget(Control::Command4)->isVisible());
    QVERIFY(!form.widget(Control::Label7)->isVisible());
    QVERIFY(!form.findChild<QTimer*>()->isActive());
    const QRect grade = form.widget(Control::Label14)->geometry();
    // Painting follows the change of the label with a delay, so a new screenshot is taken on every
    // try.
    QTRY_VERIFY(PixelsOf(Screenshot(form, "graded"), grade, QColor(128, 0, 0)) > 50);

    // The whole state can be compared, seconds included, because the clock has stopped.
    const TestState graded = form.state();
    QVERIFY(pupil.Click(Control::Command2));
    QCOMPARE(pupil.Boxes(), QStringList());
    QCOMPARE(form.state(), graded);
    QVERIFY(pupil.Click(Control::Command3));
    QCOMPARE(pupil.Boxes(), QStringList());
    QVERIFY(!form.isVisible());
  }

  void endBeforeTheStart() {
    Pupil pupil(*form_);
    QVERIFY(pupil.Click(Control::Command3));
    QCOMPARE(pupil.Boxes(), QStringList());
    QVERIFY(!form_->isVisible());
  }

  // Four checked answers end without a grade or a box; the keyboard test shows that five bring a
  // grade.
  void endBelowFiveQuestions() {
    Form1& form = *form_;
    Pupil pupil(form);
    QVERIFY(pupil.Click(Control::Command1));
    for (int n = 1; n <= 4; ++n) {
      QVERIFY(pupil.Click(RightOption(form, n)));
      QVERIFY(pupil.Click(Control::Command2));
      if (n < 4) QVERIFY(pupil.Click(Control::Command4));
    }
    QVERIFY(pupil.Click(Control::Command3));
    QCOMPARE(pupil.Boxes(), QStringList());
    QVERIFY(!form.isVisible());
    QVERIFY(!form.widget(Control::Label14)->isVisible());
  }

  void wholeTestWithTheKeyboard() {
    Form1& form = *form_;
    Pupil pupil(form);
    // Without an active window no widget has the keyboard focus.
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(QApplication::focusWidget(), form.widget(Control::Command1));

    // Tab passes labels and the frame, and the hidden buttons.
    const std::array<Control, 4> stops = {Control::Command2, Control::Command3, Control::Picture1,
                                          Control::Command1};
    for (Control stop : stops) {
      pupil.Press(Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), form.widget(stop));
    }
    // Enter and Esc where no button has the focus do nothing.
    QVERIFY(pupil.TabTo(Control::Picture1));
    pupil.Press(Qt::Key_Return);
    pupil.Press(Qt::Key_Enter);
    pupil.Press(Qt::Key_Escape);
    QCOMPARE(pupil.Boxes(), QStringList());
    QCOMPARE(form.state(), TestState{});
    QVERIFY(form.isVisible());

    QVERIFY(pupil.TabTo(Control::Command1));
    pupil.Press(Qt::Key_Space);
    QCOMPARE(form.state().StartCount, 1);

    for (int n = 1; n <= 5; ++n) {
      QVERIFY(pupil.SelectWithKeys(RightOption(form, n)));
      // With the focus on an option, Enter and Esc must neither check the answer nor close the
      // window.
      pupil.Press(Qt::Key_Return);
      pupil.Press(Qt::Key_Escape);
      QCOMPARE(pupil.Boxes(), QStringList());
      QVERIFY(pupil.TabTo(Control::Command2));
      pupil.Press(Qt::Key_Return);
      QCOMPARE(form.GetCaption(Control::Label7), std::string("Ответ принят"));
      if (n == 5) break;
      QVERIFY(pupil.TabTo(Control::Command4));
      // Alternates the keys, Enter for questions 1 and 3 and Space for 2 and 4, so that both are
      // tried on Command4.
      pupil.Press(n % 2 == 0 ? Qt::Key_Space : Qt::Key_Return);
      QVERIFY(Shows(form, n + 1));
    }
    QVERIFY(pupil.TabTo(Control::Command3));
    pupil.Press(Qt::Key_Return);
    QCOMPARE(pupil.Boxes(), QStringList{ShowTheTeacher});
    QCOMPARE(form.GetCaption(Control::Label14), std::string("Ваша оценка: 5"));
    // A window manager gives the window the keyboard back from the closed box; here is none.
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QVERIFY(pupil.TabTo(Control::Command3));
    pupil.Press(Qt::Key_Space);
    QVERIFY(!form.isVisible());
  }

  void screenshots() {
    Form1& form = *form_;
    // A point 8 pixels in from the left edge at half height, to sample the button's fill and not
    // the caption in its middle.
    const auto face = [&](Control button) {
      const QRect place = form.widget(button)->geometry();
      return QPoint(place.left() + 8, place.center().y());
    };
    const QRect picture = form.widget(Control::Picture1)->geometry();
    QImage shot;
    // Waits until the button has its colour; shot then keeps the image of the last try, and the
    // checks below read that one image.
    QTRY_VERIFY((shot = Screenshot(form, "open")).pixelColor(face(Control::Command2)) ==
                QColor(128, 255, 128));
    QCOMPARE(shot.size(), QSize(794, 428));
    QCOMPARE(shot.pixelColor(5, 200), LightGreen);
    QCOMPARE(shot.pixelColor(face(Control::Command1)), QColor(255, 255, 128));
    QCOMPARE(shot.pixelColor(face(Control::Command3)), QColor(128, 255, 128));
    QCOMPARE(shot.pixelColor(picture.topLeft() + QPoint(10, 10)), QColor(153, 255, 153));
    QVERIFY(PixelsOf(shot, picture, QColor(0, 102, 0)) > 500);
    QVERIFY(PixelsOf(shot, form.widget(Control::Label15)->geometry(), Qt::black) > 50);
    QVERIFY(PixelsOf(shot, form.widget(Control::Label12)->geometry(), QColor(0, 64, 0)) > 2);

    Pupil pupil(form);
    QVERIFY(pupil.Click(Control::Command1));
    QVERIFY(pupil.Click(RightOption(form, 1)));
    QVERIFY(pupil.Click(Control::Command2));
    QTRY_VERIFY((shot = Screenshot(form, "started")).pixelColor(face(Control::Command4)) ==
                QColor(128, 255, 128));
    const QRect frame = form.widget(Control::Frame1)->geometry();
    // The rectangle was taken before the start, so this looks at the place that Picture1 has left.
    QVERIFY(PixelsOf(shot, picture, QColor(153, 255, 153)) == 0);
    QCOMPARE(shot.pixelColor(frame.right() - 10, frame.bottom() - 10), LightGreen);
    // Leaves the top 20 rows of the frame, where its title is drawn: the height less itself plus
    // 20.
    QVERIFY(PixelsOf(shot, frame.adjusted(0, 0, 0, -frame.height() + 20), QColor(128, 0, 128)) >
            50);
    for (Control option : Options) {
      // An option's geometry is relative to the frame, while the screenshot is in window
      // coordinates.
      const QRect row = form.widget(option)->geometry().translated(frame.topLeft());
      QVERIFY2(PixelsOf(shot, row, QColor(0, 64, 0)) > 10, NameTag(option));
    }
    QVERIFY(PixelsOf(shot, form.widget(Control::Label1)->geometry(), QColor(0, 64, 0)) > 50);
    QVERIFY(PixelsOf(shot, form.widget(Control::Label7)->geometry(), QColor(192, 0, 0)) > 20);
  }

 private:
  // Declared before form_, so it is destroyed after the form that was built with it.
  ScriptedRandom random_{{}, SeededDraws(1)};
  std::unique_ptr<Form1> form_;
};

// Supplies main with a QApplication. The moc file has to be included below because the Q_OBJECT
// class is defined in a source file, not in a header.
QTEST_MAIN(Form1RunTest)
#include "form1_run_test.moc"
