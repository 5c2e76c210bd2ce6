// Form1 as it opens, and the promises of each toolkit operation, on the real widgets.

#include <QButtonGroup>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QtTest>
#include <algorithm>
#include <memory>

#include "bank.h"
#include "handlers.h"
#include "helpers.h"
#include "qt/form1.h"
#include "texts.h"
#include "toolkit_terms.h"
#include "window.h"
#include "window_fixture.h"

using qtui::Form1;

namespace {

// Every family is drawn by the font the program carries (Liberation Sans, renamed), never by the
// machine's: DejaVu Sans, where Liberation is missing, is too wide for the captions.
const QString DrawingFamily = "Informatics Sans";

QString CaptionShown(QWidget* widget) {
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
  if (auto* frame = qobject_cast<QGroupBox*>(widget)) return frame->title();
  return qobject_cast<QAbstractButton*>(widget)->text();
}

// Later children are drawn above earlier ones.
bool Above(QWidget* upper, QWidget* lower) {
  // Widgets with different parents have no common child list to compare, so the answer is false
  // whichever way round they are passed. With a shared parent both are in the list, and the higher
  // index is drawn later.
  if (upper->parentWidget() != lower->parentWidget()) return false;
  const QObjectList& siblings = upper->parentWidget()->children();
  return siblings.indexOf(upper) > siblings.indexOf(lower);
}

// The result is in the window's coordinates, which childAt expects. The mapping also holds for a
// widget inside a container, whose own geometry counts from that container.
QPoint CentreIn(QWidget* window, QWidget* widget) {
  return widget->mapTo(window, widget->rect().center());
}

}  // namespace

// Qt Test runs the private slots one by one on the window the fixture holds in form_. A slot
// ending in _data fills a table, and the slot of the same name then runs once for each row. A
// failed QVERIFY or QCOMPARE leaves only the slot or row it stands in, so later lines of a slot
// may rely on the checks before them.
class Form1OpenTest : public WindowTest {
  Q_OBJECT

 private slots:
  void windowAsItOpens() {
    Form1& form = *form_;
    const expected::WindowLook& window = expected::Window;
    QCOMPARE(form.windowTitle(), Text(window.caption));
    // geometry() leaves out the window frame, so it is the client area that is compared. Equal
    // minimum and maximum sizes mean that the pupil cannot resize the window.
    QCOMPARE(form.geometry(), Rect(window.clientPixels));
    QCOMPARE(form.minimumSize(), Rect(window.clientPixels).size());
    QCOMPARE(form.maximumSize(), Rect(window.clientPixels).size());
    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QCOMPARE(flags.testFlag(Qt::WindowMinimizeButtonHint), window.minimiseBox);
    QCOMPARE(flags.testFlag(Qt::WindowMaximizeButtonHint), window.maximiseBox);
    QCOMPARE(form.windowState(), Qt::WindowNoState);
    QCOMPARE(form.palette().color(QPalette::Window), Color(window.background));
    QVERIFY(
        form.windowIcon().availableSizes().contains(QSize(window.iconPixels, window.iconPixels)));
    QCOMPARE(form.style()->name(), QString("windows"));
  }

  // Walks the table of expected looks and holds each real widget against its record: parent,
  // visibility, caption, font, colours and, for labels, alignment. The control's name goes into
  // each message, because one loop covers them all.
  void everyControlAsTheRecordGivesIt() {
    Form1& form = *form_;
    // Expected for every control whose record gives no text colour of its own.
    const QColor standard = QApplication::palette().color(QPalette::WindowText);
    for (const expected::ControlLook& look : expected::Controls) {
      const QByteArray name = NameTag(look.control);
      QWidget* widget = form.Widget(look.control);
      QVERIFY2(widget != nullptr, name);
      QVERIFY2(widget->parentWidget() == form.Widget(look.container), name);
      // isVisible() is also false while a parent is hidden, so this compares what is effectively
      // on screen and needs the form to be shown already.
      QVERIFY2(widget->isVisible() == look.shown, name);
      QVERIFY2(widget->isEnabled(), name);
      // Picture boxes must leave here: the font and the background of the record are dereferenced
      // further down, and there is no caption to compare.
      if (look.kind == expected::PictureBox) continue;

      // The clock's captions depend on how many ticks have arrived, so the comparison needs the
      // elapsed seconds. No event is processed between this read and the two caption checks, so
      // the value cannot go stale.
      const int elapsed = form.State().ElapsedSeconds;
      QVERIFY2(CaptionAgrees(look, CaptionShown(widget), elapsed),
               name + " " + CaptionShown(widget).toUtf8());
      // The same caption once more, this time as the form reports it, so that the widget and the
      // form's own reading cannot drift apart.
      QVERIFY2(CaptionAgrees(look, Text(form.Caption(look.control)), elapsed), name);

      // QFontInfo describes the font that was really matched, while QFont only repeats the
      // request. A substituted family or size would therefore go unnoticed if widget->font() were
      // asked directly.
      const QFontInfo font(widget->font());
      QVERIFY2(font.family() == DrawingFamily, name + " " + font.family().toUtf8());
      QVERIFY2(font.pixelSize() == look.font->pixels,
               name + " pixel size " + QByteArray::number(font.pixelSize()));
      QVERIFY2(font.weight() == look.font->weight,
               name + " weight " + QByteArray::number(font.weight()));
      QVERIFY2(!font.italic() && !font.underline(), name);

      const QColor text = look.textColour ? Color(*look.textColour) : standard;
      const QPalette& palette = widget->palette();
      // Push buttons draw their text in the ButtonText role, the other kinds are compared in
      // WindowText. Looking in the wrong role would compare a colour that the control does not
      // use.
      const QPalette::ColorRole textRole =
          look.kind == expected::CommandButton ? QPalette::ButtonText : QPalette::WindowText;
      QVERIFY2(palette.color(textRole) == text,
               name + " text colour " + palette.color(textRole).name().toUtf8());
      QVERIFY2(palette.color(widget->backgroundRole()) == Color(*look.background),
               name + " background " + palette.color(widget->backgroundRole()).name().toUtf8());
      // A child widget leaves its background to its parent unless autoFillBackground is set.
      // Without this check the palette colour could be right and still not be painted.
      if (look.kind != expected::CommandButton) QVERIFY2(widget->autoFillBackground(), name);

      // Picture1 is a QLabel too, but it has left the loop above, so only text labels get here.
      if (auto* label = qobject_cast<QLabel*>(widget)) {
        const Qt::Alignment horizontal = look.alignment == expected::Centre  ? Qt::AlignHCenter
                                         : look.alignment == expected::Right ? Qt::AlignRight
                                                                             : Qt::AlignLeft;
        QVERIFY2(label->alignment() == (horizontal | Qt::AlignTop), name);
        QVERIFY2(label->focusPolicy() == Qt::NoFocus, name);
      }
    }
    // The group box title follows Text, not WindowText, in this style.
    QCOMPARE(form.Widget(Control::Frame1)->palette().color(QPalette::Text),
             Color(*expected::Look(Control::Frame1).textColour));
  }

  void placesInPixels_data() {
    QTest::addColumn<int>("control");
    QTest::addColumn<QRect>("expected");
    for (const expected::ControlLook& look : expected::Controls) {
      // One row for each control: a misplaced control fails its own row and the others are still
      // checked.
      QTest::newRow(NameTag(look.control)) << int(look.control) << Rect(look.pixels);
    }
  }

  void placesInPixels() {
    QFETCH(int, control);
    QFETCH(QRect, expected);
    // geometry() counts from the parent widget, so the expected pixels are relative to the
    // control's container and not to the window.
    QCOMPARE(form_->Widget(static_cast<Control>(control))->geometry(), expected);
  }

  void tabOrderFollowsTheTabIndexes() {
    Form1& form = *form_;
    // The expected order is simply the order of the table, so the entries of expected::Controls
    // must stay in tab order.
    QList<QWidget*> expected;
    for (const expected::ControlLook& look : expected::Controls) {
      expected.push_back(form.Widget(look.control));
    }

    QList<QWidget*> chain;
    QList<QWidget*> tabStops;
    // The focus chain is a ring that passes through the form, so coming back to the form ends the
    // walk. Widgets that are not in the table are skipped.
    for (QWidget* w = form.nextInFocusChain(); w != &form; w = w->nextInFocusChain()) {
      if (!expected.contains(w)) continue;
      chain.push_back(w);
      if (w->focusPolicy() & Qt::TabFocus) tabStops.push_back(w);
    }
    // Guards the rotation below: indexOf gives -1 for a missing widget, and the iterator would
    // then point before the start of the list.
    QVERIFY(chain.indexOf(expected.front()) >= 0);
    // Where the ring is entered does not matter, only the order round it. A chain of C, A, B with
    // A expected first has A at index 1 and becomes A, B, C.
    std::rotate(chain.begin(), chain.begin() + chain.indexOf(expected.front()), chain.end());
    QCOMPARE(chain, expected);

    // The labels and the frame are in the chain but must not stop the Tab key, so the stops are
    // listed separately.
    const QList<QWidget*> stops = {form.Widget(Control::Command1), form.Widget(Control::Option1),
                                   form.Widget(Control::Option2),  form.Widget(Control::Option3),
                                   form.Widget(Control::Option4),  form.Widget(Control::Command2),
                                   form.Widget(Control::Command3), form.Widget(Control::Picture1),
                                   form.Widget(Control::Command4)};
    QCOMPARE(tabStops, stops);
    QCOMPARE(form.focusWidget(), form.Widget(Control::Command1));
  }

  void stacking() {
    Form1& form = *form_;
    QWidget* picture = form.Widget(Control::Picture1);
    QWidget* frame = form.Widget(Control::Frame1);
    QWidget* label1 = form.Widget(Control::Label1);
    // The title picture covers every part of the answer frame and most of the question.
    QVERIFY(picture->geometry().contains(frame->geometry()));
    // childAt returns the topmost visible child at a point. Getting the picture at the centre of
    // the frame and of the question shows that it really hides them, while the point (100, 75)
    // lies on the part of the question left uncovered.
    QCOMPARE(form.childAt(CentreIn(&form, frame)), picture);
    QCOMPARE(form.childAt(CentreIn(&form, label1)), picture);
    QCOMPARE(form.childAt(QPoint(100, 75)), label1);
    const QRect covered = label1->geometry() & picture->geometry();
    // Strictly more than four fifths of the label's area must be covered. The multiplication comes
    // before the integer division: a label of 200 by 50 has 10000 pixels, so the covered part
    // would have to exceed 8000.
    QVERIFY(covered.width() * covered.height() > label1->width() * label1->height() * 4 / 5);

    for (const expected::Overlap& overlap : expected::Stacking) {
      QWidget* upper = form.Widget(overlap.above);
      QWidget* lower = form.Widget(overlap.below);
      const QByteArray what = NameTag(overlap.above) + " above " + NameTag(overlap.below);
      QVERIFY2(upper->geometry().intersects(lower->geometry()), what);
      QVERIFY2(Above(upper, lower), what);
      // Where both are shown, the upper one is what the pupil sees in their common part.
      if (upper->isVisible() && lower->isVisible()) {
        // The common rectangle is in the parent's coordinates and goes to form.childAt as it is,
        // which fits controls that stand directly on the form.
        const QRect common = upper->geometry() & lower->geometry();
        QVERIFY2(form.childAt(common.center()) == upper, what);
      }
    }

    // The general rule besides the listed pairs: wherever a label and a control of another kind
    // overlap in the same container, the other control lies on top.
    for (const expected::ControlLook& label : expected::Controls) {
      if (label.kind != expected::Label) continue;
      for (const expected::ControlLook& other : expected::Controls) {
        // Controls of different containers are left out, since their geometries have different
        // origins and Above would answer false for them.
        if (other.kind == expected::Label || other.container != label.container) continue;
        QWidget* upper = form.Widget(other.control);
        QWidget* lower = form.Widget(label.control);
        if (!upper->geometry().intersects(lower->geometry())) continue;
        QVERIFY2(Above(upper, lower),
                 QByteArray(NameTag(other.control)) + " beneath " + NameTag(label.control));
      }
    }
  }

  void pictureShowsTheTitleUnscaledWithASunkenBorder() {
    auto* picture = qobject_cast<QLabel*>(form_->Widget(Control::Picture1));
    QVERIFY(picture != nullptr);
    // The pixmap has the title's full size and the label does not scale its contents, so together
    // these two checks mean that the title is drawn pixel for pixel.
    QCOMPARE(picture->pixmap().size(), QSize(expected::TitleWidth, expected::TitleHeight));
    QVERIFY(!picture->hasScaledContents());
    QCOMPARE(picture->alignment(), Qt::AlignLeft | Qt::AlignTop);
    QCOMPARE(picture->frameShadow(), QFrame::Sunken);
    QVERIFY(picture->frameWidth() > 0 && picture->frameWidth() <= 2);
    // A QLabel takes no focus by default, so the picture's place among the tab stops has to be set
    // explicitly.
    QVERIFY(picture->focusPolicy() & Qt::TabFocus);
  }

  // Clipped captions would hide what the pupil must read.
  void captionsFitTheirControls_data() {
    QTest::addColumn<int>("control");
    QTest::addColumn<QString>("caption");
    for (const expected::ControlLook& look : expected::Controls) {
      // Label9's author line as the window shows it (a null caption here).
      if (!look.caption.empty())
        QTest::newRow(NameTag(look.control))
            << int(look.control)
            << (look.control == Control::Label9 ? QString() : Text(look.caption));
    }
    // Captions that a control gets only later are measured on the freshly opened window as well.
    // The row name adds when the caption appears, which keeps it apart from the control's opening
    // caption.
    for (const expected::LaterCaption& later : expected::LongestCaptions) {
      QTest::newRow(NameTag(later.control) + " " + QByteArray(later.when.data(), later.when.size()))
          << int(later.control) << Text(later.caption);
    }
  }

  void captionsFitTheirControls() {
    QFETCH(int, control);
    QFETCH(QString, caption);
    QWidget* widget = form_->Widget(static_cast<Control>(control));
    // Null and empty differ here: a null caption asks for the text the widget shows at this
    // moment, as in Label9's row.
    if (caption.isNull()) caption = CaptionShown(widget);
    const QFontMetrics metrics(widget->font());
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
      // The size hint covers the text the button carries now together with the margins the style
      // puts round it, so the measured text width alone would be too lenient.
      QVERIFY2(button->sizeHint().width() <= button->width(),
               QByteArray::number(button->sizeHint().width()));
      QVERIFY(button->sizeHint().height() <= button->height());
    } else if (auto* frame = qobject_cast<QGroupBox*>(widget)) {
      QVERIFY(metrics.horizontalAdvance(caption) < frame->width() - 20);
    } else {
      // One line, and every glyph inside the label.
      QVERIFY2(metrics.horizontalAdvance(caption) <= widget->width(),
               QByteArray::number(metrics.horizontalAdvance(caption)));
      // tightBoundingRect counts from the baseline, with negative values above it. Adding the
      // ascent moves it to a line that starts at the top of the label: with an ascent of 12, ink
      // that begins at -9 begins at row 3. bottom() is the last row itself, so it must be strictly
      // less than the height.
      const QRect ink = metrics.tightBoundingRect(caption).translated(0, metrics.ascent());
      QVERIFY2(ink.top() >= 0 && ink.bottom() < widget->height(), QByteArray::number(ink.bottom()));
    }
  }

  void answerTextsFitTheOptionButtons() {
    auto* option = qobject_cast<QRadioButton*>(form_->Widget(Control::Option1));
    const QFontMetrics metrics(option->font());
    // The round indicator takes part of the button's width. Only the style knows how much, so it
    // is asked for the rectangle left for the text. Option1 is measured on behalf of all four
    // buttons.
    QStyleOptionButton style;
    style.initFrom(option);
    const QRect contents =
        option->style()->subElementRect(QStyle::SE_RadioButtonContents, &style, option);
    for (const expected::Question& question : expected::Bank()) {
      for (const std::string& text : question.optionText) {
        QVERIFY2(metrics.horizontalAdvance(Text(text)) <= contents.width(), Text(text).toUtf8());
        QVERIFY2(metrics.height() <= contents.height(), Text(text).toUtf8());
      }
    }
  }

  void questionTextsFitTheirLabel() {
    QWidget* label = form_->Widget(Control::Label1);
    const QFontMetrics metrics(label->font());
    for (const expected::Question& question : expected::Bank()) {
      // The label's width sets where lines break, while the height of 10000 is just ample room.
      // The height really used by the wrapped text is what gets compared.
      const QRect used = metrics.boundingRect(QRect(0, 0, label->width(), 10000), Qt::TextWordWrap,
                                              Text(question.questionText));
      QVERIFY2(used.height() <= label->height(), Text(question.questionText).toUtf8());
    }
  }

  void labelsShowPlainTextAsGiven() {
    Form1& form = *form_;
    auto* label = qobject_cast<QLabel*>(form.Widget(Control::Label1));
    // Remembered before the caption changes: a longer text must not make the label grow or move.
    const QRect place = label->geometry();
    // The tags, the runs of spaces, the ampersand and the trailing space would each come out
    // differently if the label took the text as markup.
    const std::string text = "<b>Это</b>  не разметка:    четыре пробела, & и в конце ";
    form.Runtime().SetCaption(Control::Label1, text);
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->text(), Text(text));
    QCOMPARE(form.Caption(Control::Label1), text);
    QVERIFY(label->wordWrap());
    QCOMPARE(label->geometry(), place);
    // An empty caption must clear the label and read back as an empty string.
    form.Runtime().SetCaption(Control::Label4, "");
    QCOMPARE(form.Caption(Control::Label4), std::string());
  }

  void buttonCaptionsCarryNoAccessKey() {
    Form1& form = *form_;
    // Qt reads a single ampersand in a button's text as the mark of an access key. The caption
    // must come back exactly as it was set, while the button gets no shortcut from it.
    form.Runtime().SetCaption(Control::Option1, "A & B && C");
    QCOMPARE(form.Caption(Control::Option1), std::string("A & B && C"));
    auto* option = qobject_cast<QAbstractButton*>(form.Widget(Control::Option1));
    QVERIFY(option->shortcut().isEmpty());
    form.Runtime().SetCaption(Control::Frame1, "&Frame");
    QCOMPARE(form.Caption(Control::Frame1), std::string("&Frame"));
    for (Control button :
         {Control::Command1, Control::Command2, Control::Command3, Control::Command4}) {
      auto* push = qobject_cast<QPushButton*>(form.Widget(button));
      QVERIFY(push->shortcut().isEmpty());
    }
  }

  void optionsFormOneGroupThatCanBeCleared_data() {
    QTest::addColumn<int>("selected");
    for (Control option : expected::Options) QTest::newRow(NameTag(option)) << int(option);
  }

  void optionsFormOneGroupThatCanBeCleared() {
    QFETCH(int, selected);
    Form1& form = *form_;
    const auto& options = expected::Options;
    for (Control option : options) form.Runtime().SetVisible(option, true);
    // Starting from a selected Option1, the click has to clear it as well as select its own
    // button. In Option1's own row the click falls on a button that is already selected, which
    // must stay so.
    form.Runtime().SetValue(Control::Option1, true);
    qobject_cast<QAbstractButton*>(form.Widget(static_cast<Control>(selected)))->click();
    for (Control option : options) {
      QCOMPARE(form.IsSelected(option), option == static_cast<Control>(selected));
    }
    // An exclusive QButtonGroup ignores an attempt to uncheck its checked button, so clearing all
    // four works only if the group's exclusiveness is lifted for the moment. The lines after this
    // check that it has been put back.
    for (Control option : options) form.Runtime().SetValue(option, false);
    for (Control option : options) QVERIFY2(!form.IsSelected(option), NameTag(option));
    // The group is exclusive again afterwards.
    form.Runtime().SetValue(Control::Option2, true);
    form.Runtime().SetValue(Control::Option3, true);
    QVERIFY(!form.IsSelected(Control::Option2) && form.IsSelected(Control::Option3));
  }

  // Setting Command4's value acts as a press even though the button is hidden. The state is read
  // straight afterwards with no event loop between, so the handler must have finished inside the
  // SetValue call.
  void command4ValueRunsItsClickNestedWhileHidden() {
    Form1& form = *form_;
    QVERIFY(!form.Widget(Control::Command4)->isVisible());
    form.Runtime().SetValue(Control::Command4, true);
    QCOMPARE(form.State().QuestionNumber, 1);
    QCOMPARE(form.Caption(Control::Label6), std::string("1"));
    QVERIFY(form.Widget(Control::Command4)->isVisible());
    QVERIFY(!form.Widget(Control::Command1)->isVisible());
  }

  void moveKeepsTheSize() {
    Form1& form = *form_;
    // The target is passed in the toolkit's units and the widget is then compared in pixels, so
    // the conversion is covered too. Width and height must still be those of the opening record.
    form.Runtime().Move(Control::Picture1, expected::OutOfSight.left, expected::OutOfSight.top);
    const expected::Rect size = expected::Look(Control::Picture1).pixels;
    QCOMPARE(form.Widget(Control::Picture1)->geometry(),
             QRect(expected::OutOfSightPixels.left, expected::OutOfSightPixels.top, size.width,
                   size.height));
    // The moved picture must not leave even an edge inside the client area.
    QVERIFY(!form.rect().intersects(form.Widget(Control::Picture1)->geometry()));
  }

  void clockRunsFromTheOpeningUntilDisabled() {
    Form1& form = *form_;
    const QList<QTimer*> timers = form.findChildren<QTimer*>();
    // With exactly one timer in the form, it can only be the clock, and findChild elsewhere in
    // this class can find no other.
    QCOMPARE(timers.size(), 1);
    QTimer* timer = timers.front();
    QCOMPARE(timer->interval(), expected::TimerIntervalMs);
    QVERIFY(timer->isActive());
    // Empty until the first tick, which a busy machine may deliver before the test looks.
    if (form.State().ElapsedSeconds == 0) QCOMPARE(form.Caption(Control::Label13), std::string());
    // The wait processes events, which lets the tick arrive. The count is read only afterwards,
    // and nothing runs between that read and the caption checks.
    QTRY_VERIFY_WITH_TIMEOUT(form.State().ElapsedSeconds > 0, ReactionMs);
    const int elapsed = form.State().ElapsedSeconds;
    // Whole minutes and the remaining seconds, both without leading zeros: 75 seconds show as 1
    // and 15, and 5 seconds as 0 and 5.
    QCOMPARE(form.Caption(Control::Label11), std::to_string(elapsed / 60));
    QCOMPARE(form.Caption(Control::Label13), std::to_string(elapsed % 60));
    form.Runtime().SetEnabled(Control::Timer1, false);
    QVERIFY(!timer->isActive());
  }

  void messageBoxes_data() {
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("icon");
    for (const expected::Message& message :
         {expected::ChooseAnAnswer, expected::PressCheck, expected::PressCheckBeforeExit,
          expected::ShowTheTeacher}) {
      const QString prompt = Text(message.prompt);
      // The prompt serves as the row name. The style is what MsgBox is given and the icon is what
      // the box must then show; every message whose icon is not Question expects Information.
      QTest::newRow(("\"" + prompt + "\"").toUtf8())
          << prompt << int(StyleOf(message.icon))
          << int(message.icon == expected::Icon::Question ? QMessageBox::Question
                                                          : QMessageBox::Information);
    }
  }

  void messageBoxes() {
    QFETCH(QString, prompt);
    QFETCH(int, style);
    QFETCH(int, icon);
    Form1& form = *form_;
    // MsgBox is called from within ClosingBoxes, which hands back a record of the boxes seen. The
    // checks below work on that record, as the box itself is no longer open by then.
    const std::vector<BoxSeen> boxes = ClosingBoxes([&] {
      form.Runtime().MsgBox(prompt.toStdString(), static_cast<MsgBoxStyle>(style),
                            expected::AttentionTitle);
    });
    QCOMPARE(boxes.size(), std::size_t{1});
    const BoxSeen& box = boxes.front();
    QCOMPARE(box.title, Text(expected::AttentionTitle));
    QCOMPARE(box.text, prompt);
    QCOMPARE(box.format, Qt::PlainText);
    QCOMPARE(int(box.icon), icon);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.modality, Qt::ApplicationModal);
    QCOMPARE(box.parent, &form);
  }

  void endedWindowHandlesNothing_data() {
    QTest::addColumn<bool>("byCloseBox");
    QTest::newRow("Command3 before the start") << false;
    QTest::newRow("close box") << true;
  }

  void endedWindowHandlesNothing() {
    QFETCH(bool, byCloseBox);
    Form1& form = *form_;
    std::vector<BoxSeen> boxes = ClosingBoxes([&] {
      // Both ways out are taken before the test has started, where Command3 ends the program at
      // once with no box and no grade.
      if (byCloseBox) {
        form.close();
      } else {
        qobject_cast<QAbstractButton*>(form.Widget(Control::Command3))->click();
      }
    });
    QVERIFY(boxes.empty());
    QVERIFY(!form.isVisible());
    QVERIFY(!form.findChild<QTimer*>()->isActive());
    // click() works on a hidden button as long as it is enabled, so the click does reach the ended
    // window. The state must still equal a fresh TestState; it goes through Unclocked first
    // because ticks may have come in before the end.
    qobject_cast<QAbstractButton*>(form.Widget(Control::Command1))->click();
    QCOMPARE(Unclocked(form.State()), TestState{});
  }

  void closingInEveryPhaseAsksNothing_data() {
    QTest::addColumn<int>("questions");
    QTest::newRow("during the test") << 1;
    // Five answered questions are enough for Command3 to give a grade, so this row reaches the
    // phase in which the grade is on show.
    QTest::newRow("grade shown") << 5;
  }

  void closingInEveryPhaseAsksNothing() {
    QFETCH(int, questions);
    Form1& form = *form_;
    auto click = [&](Control control) { return ClickClosingBoxes(form, control); };
    click(Control::Command1);
    // Every question is answered and checked, and Command4 is pressed only between questions. With
    // 1 question it is not pressed at all, with 5 it is pressed four times. Whether Option1 is the
    // right answer does not matter here.
    for (int n = 1; n <= questions; ++n) {
      form.Runtime().SetValue(Control::Option1, true);
      click(Control::Command2);
      if (n < questions) click(Control::Command4);
    }
    if (questions >= 5) {
      // The first press shows the grade with one message box and leaves the window open, so
      // closing it is still to be tested.
      QCOMPARE(click(Control::Command3).size(), std::size_t{1});
      QVERIFY(form.Widget(Control::Label14)->isVisible());
    }
    // A copy taken before closing. The later Command3 press would count as the one after the
    // grade, so an unchanged state shows that the handler did not run.
    const TestState before = form.State();
    const std::vector<BoxSeen> boxes = ClosingBoxes([&] { form.close(); });
    QVERIFY(boxes.empty());
    QVERIFY(!form.isVisible());
    click(Control::Command3);
    QCOMPARE(form.State(), before);
  }

  // The end leaves the running event loop with code 0, and what was already queued runs no handler.
  void endLeavesTheEventLoop_data() {
    QTest::addColumn<bool>("byCloseBox");
    QTest::newRow("End") << false;
    QTest::newRow("close box") << true;
  }

  void endLeavesTheEventLoop() {
    QFETCH(bool, byCloseBox);
    Form1& form = *form_;
    auto* start = qobject_cast<QAbstractButton*>(form.Widget(Control::Command1));
    auto* finish = qobject_cast<QAbstractButton*>(form.Widget(Control::Command3));
    // Runs only once exec() below is turning, because leaving an event loop can be tested only
    // from inside it.
    QTimer::singleShot(0, &form, [&] {
      // The start click is queued before the window ends, so it is still waiting at that moment.
      // It stands for input that was already on its way.
      QMetaObject::invokeMethod(start, &QAbstractButton::click, Qt::QueuedConnection);
      if (byCloseBox) {
        form.close();
      } else {
        finish->click();
      }
    });
    // If the end does not leave the loop, this does so with code 1 after ReactionMs. The
    // comparison with 0 then fails and the run does not hang.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    watchdog.start(ReactionMs);
    QCOMPARE(QApplication::exec(), 0);
    // Gives the queued click its chance to be delivered after the loop has ended. Without this,
    // StartCount could be 0 merely because the click was still waiting.
    QCoreApplication::processEvents();
    QVERIFY(!form.isVisible());
    QCOMPARE(form.State().StartCount, 0);
  }
};

QTEST_MAIN(Form1OpenTest)
#include "form1_open_test.moc"
