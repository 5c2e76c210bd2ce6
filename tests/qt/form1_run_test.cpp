// Whole tests as a pupil takes them: real mouse clicks and keys on the window of a virtual X
// screen, message boxes closed with OK, and what the screen shows.

#include <QGroupBox>
#include <QLabel>
#include <QScreen>
#include <QtTest>
#include <algorithm>
#include <memory>

#include "bank.h"
#include "helpers.h"
#include "qt/form1.h"
#include "qt_pupil.h"
#include "texts.h"
#include "window.h"
#include "window_fixture.h"

using qtui::Form1;

namespace {

// Flattens each box into one string, title, text and icon mark, so a single QCOMPARE of lists
// checks how many boxes opened, in which order and what they said. Only Information gets "[i]";
// all other icons share "[?]" and cannot be told apart here. An empty list means that no box
// opened.
QStringList Shown(const std::vector<BoxSeen>& boxes) {
  QStringList shown;
  for (const BoxSeen& box : boxes) {
    shown.push_back(box.title + " " + box.text +
                    (box.icon == QMessageBox::Information ? "[i]" : "[?]"));
  }
  return shown;
}

// Must build exactly the format of Shown, since the two are compared as strings. The title is
// fixed: each message passed here is expected under AttentionTitle.
QString Seen(const expected::Message& message) {
  return Text(expected::AttentionTitle) + " " + Text(message.prompt) +
         (message.icon == expected::Icon::Information ? "[i]" : "[?]");
}

const QString Unchecked = Seen(expected::PressCheck);
const QString UncheckedAtTheEnd = Seen(expected::PressCheckBeforeExit);
const QString NoAnswer = Seen(expected::ChooseAnAnswer);
const QString ShowTheTeacher = Seen(expected::ShowTheTeacher);

// Sorts by y within the parent, which is comparable because the options share one parent. The
// result says which option stands in which row, whatever the random layout was.
std::vector<Control> OptionsFromTheTop(const Form1& form) {
  std::vector<Control> order(expected::Options.begin(), expected::Options.end());
  std::ranges::sort(order, {}, [&](Control option) { return form.Widget(option)->y(); });
  return order;
}

bool NoneSelected(const Form1& form) {
  return std::ranges::none_of(expected::Options,
                              [&](Control option) { return form.IsSelected(option); });
}

// Two 1-based numberings meet here: QuestionOrder is indexed by the question's number in this test
// and holds the question's number in the bank. If QuestionOrder[1] is 7, question 1 is
// Bank().at(6).
const expected::Question& QuestionAt(const Form1& form, int questionNumber) {
  return expected::Bank().at(form.State().QuestionOrder[questionNumber] - 1u);
}

// Compares texts by option slot, not by row on the screen, so the result does not depend on the
// layout roll. Slots run from 1 to 4 while optionText starts at 0. Label6 must show the question's
// number as well.
bool Shows(const Form1& form, int questionNumber) {
  const expected::Question& question = QuestionAt(form, questionNumber);
  bool shown = form.Caption(Control::Label1) == question.questionText;
  for (int slot = 1; slot <= 4; ++slot) {
    shown = shown && form.Caption(expected::OptionAt(slot)) == question.optionText.at(slot - 1);
  }
  return shown && form.Caption(Control::Label6) == std::to_string(questionNumber);
}

Control RightOption(const Form1& form, int questionNumber) {
  return expected::OptionAt(QuestionAt(form, questionNumber).answerSlot);
}

// Takes Option1 unless that is the right one, then Option2, so the choice is wrong for any answer
// slot.
Control WrongOption(const Form1& form, int questionNumber) {
  return RightOption(form, questionNumber) == Control::Option1 ? Control::Option2
                                                               : Control::Option1;
}

// What the screen shows of the window.
QImage Screenshot(Form1& form, const QString& name) {
  // Reads the pixels from the screen, not from the widget, so a paint that has not arrived yet is
  // missing from the image. Callers therefore repeat the grab until an expected colour appears;
  // each repeat overwrites the saved file of that name.
  return Saved(form.screen()->grabWindow(form.winId()).toImage(), name);
}

const QColor LightGreen = Color(expected::Window.background);

// The colour is dereferenced unchecked: pass only controls whose expected look sets a text colour.
// The same holds for the background in FaceOf.
QColor InkOf(Control control) { return Color(*expected::Look(control).textColour); }
QColor FaceOf(Control button) { return Color(*expected::Look(button).background); }

// A control moved out of sight keeps its size.
QRect OutOfSight(Control control) {
  const expected::Rect size = expected::Look(control).pixels;
  return QRect(expected::OutOfSightPixels.left, expected::OutOfSightPixels.top, size.width,
               size.height);
}

}  // namespace

// QtTest runs each private slot as a test of its own, and each one relies on form_ being an open
// window whose test has not been started.
class Form1RunTest : public WindowTest {
  Q_OBJECT

 private slots:
  // Follows one test from the open window to its closing: start, every refusal on question 1, all
  // the questions with three wrong answers, the grade, and a second press of Command3 that closes
  // the window.
  void wholeTestWithTheMouse() {
    Form1& form = *form_;
    QtPupil pupil(form);
    // Before the start an option and Command4 must be out of the pupil's reach, while Command2
    // takes a click and answers it with nothing.
    QVERIFY(!pupil.Click(Control::Option1));
    QVERIFY(!pupil.Click(Control::Command4));
    QVERIFY(pupil.Click(Control::Command2));
    QCOMPARE(Shown(pupil.Boxes()), QStringList());

    QVERIFY(pupil.Click(Control::Command1));
    QCOMPARE(Shown(pupil.Boxes()), QStringList());
    QCOMPARE(form.Widget(Control::Picture1)->geometry(), OutOfSight(Control::Picture1));
    QVERIFY(!pupil.Click(Control::Command1));
    QVERIFY(form.Widget(Control::Command4)->isVisible());
    QCOMPARE(form.Caption(Control::Label8), std::string(expected::OutOfQuestions));
    QCOMPARE(form.Caption(Control::Frame1), std::string(expected::FrameCaption));
    QCOMPARE(form.Caption(Control::Label7), std::string());
    QVERIFY(NoneSelected(form));
    QVERIFY(Shows(form, 1));

    // The layout is random, so the test reads the roll and looks up the arrangement whose range,
    // both ends included, contains it. Any roll can be checked this way without fixing the random
    // numbers.
    const int roll = form.State().LayoutRoll;
    const auto arrangement = std::ranges::find_if(expected::Arrangements, [&](const auto& a) {
      return a.firstRoll <= roll && roll <= a.lastRoll;
    });
    // Must come before the iterator is dereferenced below; a failed QVERIFY leaves the test
    // function.
    QVERIFY(arrangement != expected::Arrangements.end());
    const std::vector<Control> order = OptionsFromTheTop(form);
    QCOMPARE(order, std::vector<Control>(arrangement->rows.begin(), arrangement->rows.end()));
    // The top one stays where all four open; the three moved ones stand a pixel further left.
    const expected::Rect opened = expected::Look(Control::Option1).pixels;
    const std::array<QPoint, 4> rows = {
        QPoint(opened.left, opened.top),
        QPoint(expected::MovedOptionLeftPixels, expected::MovedOptionTopsPixels[0]),
        QPoint(expected::MovedOptionLeftPixels, expected::MovedOptionTopsPixels[1]),
        QPoint(expected::MovedOptionLeftPixels, expected::MovedOptionTopsPixels[2])};
    for (std::size_t row = 0; row < rows.size(); ++row) {
      QCOMPARE(form.Widget(order[row])->pos(), rows[row]);
      QCOMPARE(form.Widget(order[row])->size(), QSize(opened.width, opened.height));
    }

    // Refused until the question on display has been checked.
    QVERIFY(pupil.Click(Control::Command4));
    QCOMPARE(Shown(pupil.Boxes()), QStringList{Unchecked});
    // Ending is refused too while the question is unchecked, with a message of its own. The box
    // lists do not add up: each comparison expects only what the latest click opened.
    QVERIFY(pupil.Click(Control::Command3));
    QCOMPARE(Shown(pupil.Boxes()), QStringList{UncheckedAtTheEnd});
    QVERIFY(pupil.Click(Control::Command2));
    QCOMPARE(Shown(pupil.Boxes()), QStringList{NoAnswer});
    // A check refused for want of an answer does not count as a check, so Command4 still refuses
    // and the question number stays at 1.
    QVERIFY(pupil.Click(Control::Command4));
    QCOMPARE(Shown(pupil.Boxes()), QStringList{Unchecked});
    QCOMPARE(form.State().QuestionNumber, 1);

    // Three wrong answers of 22.
    for (int n = 1; n <= QuestionCount; ++n) {
      // Label4 counts the wrong answers, hence min(n, 3) below: 1 after question 1, 3 after
      // question 3, and still 3 after question 10.
      const Control choice = n <= 3 ? WrongOption(form, n) : RightOption(form, n);
      QVERIFY(pupil.Click(choice));
      // Also proves that the options exclude one another: the choice is selected and the other
      // three are not.
      for (Control option : expected::Options) QCOMPARE(form.IsSelected(option), option == choice);
      QVERIFY(pupil.Click(Control::Command2));
      QCOMPARE(Shown(pupil.Boxes()), QStringList());
      QCOMPARE(form.Caption(Control::Label7), std::string(expected::AnswerAccepted));
      QCOMPARE(form.Caption(Control::Label4), std::to_string(std::min(n, 3)));
      // After the last question there is no next one to open; Command4 is checked separately
      // below.
      if (n == QuestionCount) break;

      QVERIFY(pupil.Click(Control::Command4));
      QCOMPARE(Shown(pupil.Boxes()), QStringList());
      QVERIFY2(NoneSelected(form), qPrintable(QString::number(n)));
      QVERIFY(Shows(form, n + 1));
      QCOMPARE(form.Caption(Control::Label7), std::string());
    }
    // Command4 is moved away here, not hidden. isVisible() tells only whether a widget is shown,
    // not where it stands, so it remains true although no click can land on the button.
    QCOMPARE(form.Widget(Control::Command4)->geometry(), OutOfSight(Control::Command4));
    QVERIFY(form.Widget(Control::Command4)->isVisible());
    QVERIFY(!pupil.Click(Control::Command4));

    QVERIFY(pupil.Click(Control::Command3));
    QCOMPARE(Shown(pupil.Boxes()), QStringList{ShowTheTeacher});
    QVERIFY(form.Widget(Control::Label14)->isVisible());
    QCOMPARE(form.Caption(Control::Label14), std::string(expected::GradeText(4)));
    // Grading, unlike the last question, really hides Command4, and the acceptance message in
    // Label7 with it.
    QVERIFY(!form.Widget(Control::Command4)->isVisible());
    QVERIFY(!form.Widget(Control::Label7)->isVisible());
    QVERIFY(!form.findChild<QTimer*>()->isActive());
    const QRect grade = form.Widget(Control::Label14)->geometry();
    // The label is already visible to Qt, but its paint may reach the screen later, so the
    // screenshot is retaken until enough pixels have the grade's colour.
    QTRY_VERIFY_WITH_TIMEOUT(
        PixelsOf(Screenshot(form, "graded"), grade, InkOf(Control::Label14)) > 50, ReactionMs);

    // With the timer stopped the seconds stand still, so the whole state can be compared without
    // Unclocked. Command2 must change nothing once the grade is given.
    const TestState graded = form.State();
    QVERIFY(pupil.Click(Control::Command2));
    QCOMPARE(Shown(pupil.Boxes()), QStringList());
    QCOMPARE(form.State(), graded);
    QVERIFY(pupil.Click(Control::Command3));
    QCOMPARE(Shown(pupil.Boxes()), QStringList());
    QVERIFY(!form.isVisible());
  }

  void endBeforeTheStart() {
    QtPupil pupil(*form_);
    QVERIFY(pupil.Click(Control::Command3));
    QCOMPARE(Shown(pupil.Boxes()), QStringList());
    QVERIFY(!form_->isVisible());
  }

  // Four checked questions are the upper edge of this case: Command3 closes the window with no
  // message and no grade. With five, as in the keyboard test, it shows both.
  void endBelowFiveQuestions() {
    Form1& form = *form_;
    QtPupil pupil(form);
    QVERIFY(pupil.Click(Control::Command1));
    for (int n = 1; n <= 4; ++n) {
      QVERIFY(pupil.Click(RightOption(form, n)));
      QVERIFY(pupil.Click(Control::Command2));
      // No step forward after the fourth: an open, unchecked fifth question would be on display
      // when Command3 is pressed.
      if (n < 4) QVERIFY(pupil.Click(Control::Command4));
    }
    QVERIFY(pupil.Click(Control::Command3));
    QCOMPARE(Shown(pupil.Boxes()), QStringList());
    QVERIFY(!form.isVisible());
    QVERIFY(!form.Widget(Control::Label14)->isVisible());
  }

  // A hidden or disabled button takes no click, whatever reaches it: a mouse click, Qt's click()
  // (which emits for a hidden button) or the clicked signal itself.
  void hiddenAndDisabledButtonsTakeNoClick() {
    Form1& form = *form_;
    QtPupil pupil(form);
    QVERIFY(pupil.Click(Control::Command1));
    const TestState started = form.State();
    auto* command1 = static_cast<QPushButton*>(form.Widget(Control::Command1));
    auto* command2 = static_cast<QPushButton*>(form.Widget(Control::Command2));
    QVERIFY(!command1->isVisible());

    // Command1 is hidden by the start, and Command2 is disabled by hand, so the action below
    // covers both conditions.
    form.Runtime().SetEnabled(Control::Command2, false);
    QVERIFY(!command2->isEnabled());
    // Should a click get through and open a modal box, ClosingBoxes closes it and reports it;
    // otherwise the test would hang in the box's event loop.
    const std::vector<BoxSeen> boxes = ClosingBoxes([&] {
      command1->click();
      emit command1->clicked();
      QTest::mouseClick(command2, Qt::LeftButton);
      emit command2->clicked();
    });
    QVERIFY(boxes.empty());
    QVERIFY(form.State() == started);

    // The counter-check: once enabled, the same button answers again, so the silence above came
    // from its being disabled.
    form.Runtime().SetEnabled(Control::Command2, true);
    QVERIFY(pupil.Click(Control::Command2));
    QCOMPARE(Shown(pupil.Boxes()), QStringList{NoAnswer});
  }

  void wholeTestWithTheKeyboard() {
    Form1& form = *form_;
    QtPupil pupil(form);
    form.activateWindow();
    // Qt reports a focus widget only for an active window, so the focus checks and key presses
    // must wait for the activation.
    QVERIFY(QTest::qWaitForWindowActive(&form, ReactionMs));
    QCOMPARE(QApplication::focusWidget(), form.Widget(Control::Command1));

    // Tab passes labels and the frame, and the hidden buttons.
    const std::array<Control, 4> stops = {Control::Command2, Control::Command3, Control::Picture1,
                                          Control::Command1};
    // The round starts at Command1, which has the focus on opening, and must come back to it after
    // four presses.
    for (Control stop : stops) {
      pupil.Press(Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), form.Widget(stop));
    }
    // Enter and Esc where no button has the focus do nothing.
    QVERIFY(pupil.TabTo(Control::Picture1));
    pupil.Press(Qt::Key_Return);
    pupil.Press(Qt::Key_Enter);
    pupil.Press(Qt::Key_Escape);
    QCOMPARE(Shown(pupil.Boxes()), QStringList());
    // The clock may have ticked since the window opened, so the seconds are cleared before the
    // comparison with a fresh state.
    QCOMPARE(Unclocked(form.State()), TestState{});
    QVERIFY(form.isVisible());

    QVERIFY(pupil.TabTo(Control::Command1));
    pupil.Press(Qt::Key_Space);
    QCOMPARE(form.State().StartCount, 1);

    for (int n = 1; n <= 5; ++n) {
      QVERIFY(pupil.SelectWithKeys(RightOption(form, n)));
      // The focus is on an option and the question is unchecked, so a key that reached Command4 or
      // Command3 would show itself by a refusal box.
      pupil.Press(Qt::Key_Return);
      pupil.Press(Qt::Key_Escape);
      QCOMPARE(Shown(pupil.Boxes()), QStringList());
      QVERIFY(pupil.TabTo(Control::Command2));
      pupil.Press(Qt::Key_Return);
      QCOMPARE(form.Caption(Control::Label7), std::string(expected::AnswerAccepted));
      if (n == 5) break;
      QVERIFY(pupil.TabTo(Control::Command4));
      // Alternates the two keys that press a focused button: Enter for questions 1 and 3, Space
      // for 2 and 4.
      pupil.Press(n % 2 == 0 ? Qt::Key_Space : Qt::Key_Return);
      QVERIFY(Shows(form, n + 1));
    }
    QVERIFY(pupil.TabTo(Control::Command3));
    pupil.Press(Qt::Key_Return);
    QCOMPARE(Shown(pupil.Boxes()), QStringList{ShowTheTeacher});
    QCOMPARE(form.Caption(Control::Label14), std::string(expected::GradeText(5)));
    // A window manager gives the window the keyboard back from the closed box; here is none.
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form, ReactionMs));
    QVERIFY(pupil.TabTo(Control::Command3));
    pupil.Press(Qt::Key_Space);
    QVERIFY(!form.isVisible());
  }

  void screenshots() {
    Form1& form = *form_;
    const auto face = [&](Control button) {
      // Samples 8 pixels in from the left edge at half height, to hit the button's face and not
      // its bevel.
      const QRect place = form.Widget(button)->geometry();
      return QPoint(place.left() + 8, place.center().y());
    };
    const QRect picture = form.Widget(Control::Picture1)->geometry();
    QImage shot;
    // The assignment inside the condition leaves the screenshot that passed in shot, and the
    // checks that follow read that same image.
    QTRY_VERIFY_WITH_TIMEOUT(
        (shot = Screenshot(form, "open")).pixelColor(face(Control::Command2)) ==
            FaceOf(Control::Command2),
        ReactionMs);
    QCOMPARE(shot.size(), Rect(expected::Window.clientPixels).size());
    QCOMPARE(shot.pixelColor(5, 200), LightGreen);
    QCOMPARE(shot.pixelColor(face(Control::Command1)), FaceOf(Control::Command1));
    QCOMPARE(shot.pixelColor(face(Control::Command3)), FaceOf(Control::Command3));
    QCOMPARE(shot.pixelColor(picture.topLeft() + QPoint(10, 10)), Color(expected::TitleBackground));
    // PixelsOf counts exact matches only, so the blended edges of letters do not count. The limits
    // here and below are low floors that show a text is there, not exact amounts.
    QVERIFY(PixelsOf(shot, picture, Color(expected::TitleLettering)) > 500);
    QVERIFY(PixelsOf(shot, form.Widget(Control::Label15)->geometry(), InkOf(Control::Label15)) >
            50);
    QVERIFY(PixelsOf(shot, form.Widget(Control::Label12)->geometry(), InkOf(Control::Label12)) > 2);

    QtPupil pupil(form);
    QVERIFY(pupil.Click(Control::Command1));
    // A right answer is checked before the next screenshot so that Label7 has a text to be found
    // in it.
    QVERIFY(pupil.Click(RightOption(form, 1)));
    QVERIFY(pupil.Click(Control::Command2));
    QTRY_VERIFY_WITH_TIMEOUT(
        (shot = Screenshot(form, "started")).pixelColor(face(Control::Command4)) ==
            FaceOf(Control::Command4),
        ReactionMs);
    const QRect frame = form.Widget(Control::Frame1)->geometry();
    // Not one pixel of the title's background may remain where the picture stood before the start.
    QVERIFY(PixelsOf(shot, picture, Color(expected::TitleBackground)) == 0);
    QCOMPARE(shot.pixelColor(frame.right() - 10, frame.bottom() - 10), LightGreen);
    // Keeps only the top 20 rows, where the frame's caption is: at a height of 200 the bottom edge
    // moves up by 180.
    QVERIFY(PixelsOf(shot, frame.adjusted(0, 0, 0, -frame.height() + 20), InkOf(Control::Frame1)) >
            50);
    for (Control option : expected::Options) {
      // An option's geometry is relative to the frame, but the screenshot covers the window. With
      // the frame at (10, 100), an option at (5, 30) is searched at (15, 130).
      const QRect row = form.Widget(option)->geometry().translated(frame.topLeft());
      QVERIFY2(PixelsOf(shot, row, InkOf(option)) > 10, NameTag(option));
    }
    QVERIFY(PixelsOf(shot, form.Widget(Control::Label1)->geometry(), InkOf(Control::Label1)) > 50);
    QVERIFY(PixelsOf(shot, form.Widget(Control::Label7)->geometry(), InkOf(Control::Label7)) > 20);
  }
};

// Supplies main() with a QApplication. The moc include after it is needed because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_MAIN(Form1RunTest)
#include "form1_run_test.moc"
