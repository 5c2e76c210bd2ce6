// Form1 as it opens, and the promises of each toolkit operation, on the real widgets.

#include <QButtonGroup>
#include <QFontDatabase>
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

#include "form1.h"
#include "form1_layout.h"
#include "handlers.h"
#include "helpers.h"
#include "question_bank.h"

namespace {

// Opens a real Form1 for each test function and data row, then reads its widgets to check
// geometry, fonts, colours, stacking, tab order, message boxes, the clock and the way the window
// ends. Expected values come partly from the Form1Controls table, with the helpers here turning
// its rows into pixels and fonts, and partly from literals that check the table itself. The form
// is reached both through its own operations, such as SetCaption and SetValue, and through the Qt
// widgets beneath them, so the two views must agree. The form is replaced between tests, while the
// random source is shared by them all.
QRect PixelRect(int left, int top, int width, int height) {
  // Each of the four numbers is rounded by itself, so a width is the rounded width and not the
  // distance between two rounded edges. A left of 14000 gives 933.33, hence pixel 933; a top of
  // 10000 gives 666.67, hence 667.
  return QRect(qRound(left / 15.0), qRound(top / 15.0), qRound(width / 15.0),
               qRound(height / 15.0));
}

// A missing family is drawn by the metric-compatible one; DejaVu Sans is too wide for the captions.
QString DrawingFamily(std::string_view family) {
  return QFontDatabase::hasFamily(Text(family)) ? Text(family) : QString("Liberation Sans");
}

// The text the widget itself holds, not what GetCaption reports. A widget that is neither a label
// nor a group box must be a button, since the last cast is used without a null check.
QString CaptionShown(QWidget* widget) {
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
  if (auto* frame = qobject_cast<QGroupBox*>(widget)) return frame->title();
  return qobject_cast<QAbstractButton*>(widget)->text();
}

// Later children are drawn above earlier ones.
bool Above(QWidget* upper, QWidget* lower) {
  // Both widgets must share a parent: the search covers only the siblings of upper, and a widget
  // not among them would get index -1 and count as beneath everything.
  const QObjectList& siblings = upper->parentWidget()->children();
  return siblings.indexOf(upper) > siblings.indexOf(lower);
}

// The result is in the window's coordinates, as childAt expects, even for a control nested in a
// frame. The window must be an ancestor of the widget.
QPoint CentreIn(QWidget* window, QWidget* widget) {
  return widget->mapTo(window, widget->rect().center());
}

}  // namespace

// QtTest runs the private slots as tests. A slot whose name ends in _data fills the table for its
// namesake, which then runs once per row, with init and cleanup around each run.
class Form1OpenTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs once, ahead of the first init, so the look is in place before any form is built.
  void initTestCase() { SetUpLook(); }

  void init() {
    form_ = std::make_unique<Form1>(random_);
    form_->show();
    // Waits until the window system has exposed the window, because visibility, focus and childAt
    // are read from a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
  }

  void cleanup() { form_.reset(); }

  void windowAsItOpens() {
    Form1& form = *form_;
    // The title starts with a space, which the comparison includes.
    QCOMPARE(form.windowTitle(),
             QString(" Единицы измерения информации. Количество информации. Тест 2"));
    // geometry() leaves out the window frame, so this is the place of the client area. Equal
    // minimum and maximum sizes below keep the user from resizing it.
    QCOMPARE(form.geometry(), QRect(117, 169, 794, 428));
    QCOMPARE(form.minimumSize(), QSize(794, 428));
    QCOMPARE(form.maximumSize(), QSize(794, 428));
    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(form.windowState(), Qt::WindowNoState);
    QCOMPARE(form.palette().color(QPalette::Window), QColor(192, 255, 192));
    QVERIFY(form.windowIcon().availableSizes().contains(QSize(48, 48)));
    QCOMPARE(form.style()->name(), QString("windows"));
  }

  // Walks the layout table and holds each widget against its row. The control's name goes with
  // each check, since a bare failure inside the loop would not tell which row broke.
  void everyControlAsItsRowGivesIt() {
    Form1& form = *form_;
    // The colour expected of rows that give no text colour of their own.
    const QColor standard = QApplication::palette().color(QPalette::WindowText);
    for (const ControlRow& row : Form1Controls) {
      const QByteArray name = NameTag(row.control);
      QWidget* widget = form.widget(row.control);
      QVERIFY2(widget != nullptr, name);
      QVERIFY2(widget->parentWidget() == form.widget(row.container), name);
      QVERIFY2(widget->geometry() == PixelRect(row.left, row.top, row.width, row.height), name);
      // isVisible() is also false when a parent is hidden, so shown must hold the effective state.
      // A control merely covered by another still counts as visible.
      QVERIFY2(widget->isVisible() == row.shown, name);
      QVERIFY2(widget->isEnabled(), name);
      // A picture box has no caption, font or text colour to compare; its own test looks at its
      // picture and border.
      if (row.kind == Kind::PictureBox) continue;

      QVERIFY2(CaptionShown(widget) == Text(row.caption), name);
      // The same caption read back through the form, which must return the table's text whatever
      // form the widget stores it in.
      QVERIFY2(form.GetCaption(row.control) == row.caption, name);

      // QFontInfo describes the font actually matched, whereas widget->font() would only repeat
      // the request and hide a substitution.
      const QFontInfo font(widget->font());
      QVERIFY2(font.family() == DrawingFamily(row.font.family),
               name + " " + font.family().toUtf8());
      // Points become pixels at 96 to the inch: 12 points must come out as 16 pixels.
      QVERIFY2(font.pixelSize() == qRound(row.font.points * 96 / 72), name);
      QVERIFY2(font.weight() == (row.font.bold ? QFont::Bold : QFont::Normal), name);
      QVERIFY2(!font.italic() && !font.underline(), name);

      const QColor text = row.textColor ? Color(*row.textColor) : standard;
      const QPalette& palette = widget->palette();
      const QPalette::ColorRole textRole =
          row.kind == Kind::CommandButton ? QPalette::ButtonText : QPalette::WindowText;
      QVERIFY2(palette.color(textRole) == text, name);
      // Rows that reach this line must give a background, as it is dereferenced unconditionally;
      // only the text colour may be left empty.
      QVERIFY2(palette.color(widget->backgroundRole()) == Color(*row.background), name);
      // Without autoFillBackground a child widget does not paint its palette's background, and the
      // colour checked above would never show.
      if (row.kind != Kind::CommandButton) QVERIFY2(widget->autoFillBackground(), name);

      if (auto* label = qobject_cast<QLabel*>(widget)) {
        const Qt::Alignment horizontal = row.alignment == Alignment::Centre  ? Qt::AlignHCenter
                                         : row.alignment == Alignment::Right ? Qt::AlignRight
                                                                             : Qt::AlignLeft;
        // Compared as a whole, so the vertical centring that QLabel has by default would fail
        // here.
        QVERIFY2(label->alignment() == (horizontal | Qt::AlignTop), name);
        QVERIFY2(label->focusPolicy() == Qt::NoFocus, name);
      }
    }
    // The group box title follows Text, not WindowText, in this style.
    QCOMPARE(form.widget(Control::Frame1)->palette().color(QPalette::Text), QColor(128, 0, 128));
  }

  // Literal pixels, worked out independently of PixelRect: the table test would not notice a wrong
  // number in the table, as it takes its expectation from there. Places are relative to the parent
  // widget.
  void placesInPixels_data() {
    QTest::addColumn<int>("control");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("Label1") << int(Control::Label1) << QRect(40, 72, 737, 73);
    QTest::newRow("Frame1") << int(Control::Frame1) << QRect(64, 152, 673, 177);
    QTest::newRow("Option4") << int(Control::Option4) << QRect(24, 24, 633, 25);
    QTest::newRow("Picture1") << int(Control::Picture1) << QRect(48, 80, 697, 249);
    QTest::newRow("Command1") << int(Control::Command1) << QRect(344, 360, 137, 33);
    QTest::newRow("Command4") << int(Control::Command4) << QRect(304, 360, 201, 33);
    QTest::newRow("Label15") << int(Control::Label15) << QRect(8, 400, 289, 17);
    QTest::newRow("Label9") << int(Control::Label9) << QRect(528, 400, 249, 17);
  }

  void placesInPixels() {
    QFETCH(int, control);
    QFETCH(QRect, expected);
    QCOMPARE(form_->widget(static_cast<Control>(control))->geometry(), expected);
  }

  void tabOrderFollowsTheTabIndexes() {
    Form1& form = *form_;
    std::vector<const ControlRow*> rows;
    for (const ControlRow& row : Form1Controls) rows.push_back(&row);
    // The sort is not stable, so tab indexes must be unique for the expected order to be definite.
    std::ranges::sort(rows, {}, &ControlRow::tabIndex);
    QList<QWidget*> expected;
    for (const ControlRow* row : rows) expected.push_back(form.widget(row->control));

    QList<QWidget*> chain;
    QList<QWidget*> tabStops;
    // The focus chain is a ring through the form, so the walk ends on coming back to it. Widgets
    // outside the layout table are passed over; hidden ones stay in.
    for (QWidget* w = form.nextInFocusChain(); w != &form; w = w->nextInFocusChain()) {
      if (!expected.contains(w)) continue;
      chain.push_back(w);
      if (w->focusPolicy() & Qt::TabFocus) tabStops.push_back(w);
    }
    // Guards the rotation below: an index of -1 would put its middle before the start of the list.
    QVERIFY(chain.indexOf(form.widget(Control::Label1)) >= 0);
    // A ring has no first element of its own, so the chain is turned to start at Label1, which
    // must therefore have the lowest tab index.
    std::rotate(chain.begin(), chain.begin() + chain.indexOf(form.widget(Control::Label1)),
                chain.end());
    QCOMPARE(chain, expected);

    const QList<QWidget*> stops = {form.widget(Control::Command1), form.widget(Control::Option1),
                                   form.widget(Control::Option2),  form.widget(Control::Option3),
                                   form.widget(Control::Option4),  form.widget(Control::Command2),
                                   form.widget(Control::Command3), form.widget(Control::Picture1),
                                   form.widget(Control::Command4)};
    // tabStops was not rotated, so Command1 must also be the first stop reached from the form
    // itself.
    QCOMPARE(tabStops, stops);
    QCOMPARE(form.focusWidget(), form.widget(Control::Command1));
  }

  void stacking() {
    Form1& form = *form_;
    QWidget* picture = form.widget(Control::Picture1);
    QWidget* frame = form.widget(Control::Frame1);
    QWidget* label1 = form.widget(Control::Label1);
    // The title picture covers every part of the answer frame and most of the question.
    QVERIFY(picture->geometry().contains(frame->geometry()));
    // Containing the frame is not enough: the picture must also come later among the siblings. In
    // pixels it spans 48 to 745 across and 80 to 329 down, the frame 64 to 737 and 152 to 329, so
    // their bottom edges just meet.
    QVERIFY(Above(picture, frame));
    QCOMPARE(form.childAt(CentreIn(&form, frame)), picture);
    QCOMPARE(form.childAt(CentreIn(&form, label1)), picture);
    // Label1 starts at y 72 and the picture at y 80, so y 75 falls in the narrow strip of the
    // question left uncovered.
    QCOMPARE(form.childAt(QPoint(100, 75)), label1);
    const QRect covered = label1->geometry() & picture->geometry();
    // The overlap is 697 by 65, or 45305 pixels, against four fifths of 737 by 73, which is 43040.
    QVERIFY(covered.width() * covered.height() > label1->width() * label1->height() * 4 / 5);

    QVERIFY(Above(form.widget(Control::Command4), form.widget(Control::Command1)));
    QCOMPARE(form.childAt(QPoint(700, 15)), form.widget(Control::Label8));

    // Wherever a label overlaps another kind of control in the same container, the label must lie
    // beneath. Pairs of labels are not compared, and different containers are skipped because
    // neither geometry nor sibling order can be compared across parents.
    for (const ControlRow& label : Form1Controls) {
      if (label.kind != Kind::Label) continue;
      for (const ControlRow& other : Form1Controls) {
        if (other.kind == Kind::Label || other.container != label.container) continue;
        QWidget* upper = form.widget(other.control);
        QWidget* lower = form.widget(label.control);
        if (!upper->geometry().intersects(lower->geometry())) continue;
        QVERIFY2(Above(upper, lower),
                 QByteArray(NameTag(other.control)) + " beneath " + NameTag(label.control));
      }
    }
  }

  void pictureShowsTheTitleUnscaledWithASunkenBorder() {
    auto* picture = qobject_cast<QLabel*>(form_->widget(Control::Picture1));
    QVERIFY(picture != nullptr);
    // The picture is larger than its control, 699 by 253 against 697 by 249. Unscaled and aligned
    // to the top left, it loses its right and bottom edges rather than shrinking.
    QCOMPARE(picture->pixmap().size(), QSize(699, 253));
    QVERIFY(!picture->hasScaledContents());
    QCOMPARE(picture->alignment(), Qt::AlignLeft | Qt::AlignTop);
    QCOMPARE(picture->frameShadow(), QFrame::Sunken);
    QVERIFY(picture->frameWidth() > 0 && picture->frameWidth() <= 2);
    QVERIFY(picture->focusPolicy() & Qt::TabFocus);
  }

  // Clipped captions would hide what the pupil must read.
  void captionsFitTheirControls_data() {
    QTest::addColumn<int>("control");
    QTest::addColumn<QString>("caption");
    for (const ControlRow& row : Form1Controls) {
      if (!row.caption.empty())
        QTest::newRow(NameTag(row.control)) << int(row.control) << Text(row.caption);
    }
    // Captions that are set while the test runs and so do not stand in the layout table.
    QTest::newRow("Frame1 after the start")
        << int(Control::Frame1) << QString("Выберите ответ (изменения вносите до ПРОВЕРКИ)");
    QTest::newRow("Label8 after the start") << int(Control::Label8) << QString("из 22");
    QTest::newRow("Label6 at the last question") << int(Control::Label6) << QString("22");
    QTest::newRow("Label4 with every answer wrong") << int(Control::Label4) << QString("22");
    QTest::newRow("Label7 after a check") << int(Control::Label7) << QString("Ответ принят");
    QTest::newRow("Label14 with a grade") << int(Control::Label14) << QString("Ваша оценка: 5");
    QTest::newRow("Label11 after an hour") << int(Control::Label11) << QString("60");
    QTest::newRow("Label13 at most") << int(Control::Label13) << QString("59");
  }

  void captionsFitTheirControls() {
    QFETCH(int, control);
    QFETCH(QString, caption);
    QWidget* widget = form_->widget(static_cast<Control>(control));
    const QFontMetrics metrics(widget->font());
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
      // sizeHint covers the button's present text plus the style's padding, so the caption column
      // is not used here; a row for a push button only makes sense with its opening caption.
      QVERIFY2(button->sizeHint().width() <= button->width(),
               QByteArray::number(button->sizeHint().width()));
      QVERIFY(button->sizeHint().height() <= button->height());
    } else if (auto* frame = qobject_cast<QGroupBox*>(widget)) {
      // Keeps more than 20 pixels of the frame's width free of the title: on Frame1, 673 wide, the
      // title must stay under 653.
      QVERIFY(metrics.horizontalAdvance(caption) < frame->width() - 20);
    } else {
      // One line, and every glyph inside the label.
      QVERIFY2(metrics.horizontalAdvance(caption) <= widget->width(),
               QByteArray::number(metrics.horizontalAdvance(caption)));
      // tightBoundingRect measures from the baseline, with negative y above it. Moving it down by
      // the ascent gives its place in a label aligned to the top. bottom() is the last row inside,
      // so a label 17 high allows up to 16.
      const QRect ink = metrics.tightBoundingRect(caption).translated(0, metrics.ascent());
      QVERIFY2(ink.top() >= 0 && ink.bottom() < widget->height(), QByteArray::number(ink.bottom()));
    }
  }

  void answerTextsFitTheOptionButtons() {
    // Option1 stands for all four options, which holds as long as they share one size and font.
    auto* option = qobject_cast<QRadioButton*>(form_->widget(Control::Option1));
    const QFontMetrics metrics(option->font());
    QStyleOptionButton style;
    style.initFrom(option);
    // The area the style leaves for the text beside the round indicator, which is narrower than
    // the button.
    const QRect contents =
        option->style()->subElementRect(QStyle::SE_RadioButtonContents, &style, option);
    for (const QuestionEntry& entry : QuestionBank) {
      for (std::string_view text : entry.OptionText) {
        QVERIFY2(metrics.horizontalAdvance(Text(text)) <= contents.width(), Text(text).toUtf8());
        QVERIFY2(metrics.height() <= contents.height(), Text(text).toUtf8());
      }
    }
  }

  void questionTextsFitTheirLabel() {
    QWidget* label = form_->widget(Control::Label1);
    const QFontMetrics metrics(label->font());
    for (const QuestionEntry& entry : QuestionBank) {
      // Wraps at the label's width within a height no question reaches, so the result is the full
      // height needed and can be held against the label's.
      const QRect used = metrics.boundingRect(QRect(0, 0, label->width(), 10000), Qt::TextWordWrap,
                                              Text(entry.QuestionText));
      QVERIFY2(used.height() <= label->height(), Text(entry.QuestionText).toUtf8());
    }
  }

  void labelsShowPlainTextAsGiven() {
    Form1& form = *form_;
    auto* label = qobject_cast<QLabel*>(form.widget(Control::Label1));
    const QRect place = label->geometry();
    // Tags, runs of spaces, an ampersand and a trailing space: each would be changed or lost if
    // the label took the text as markup or the form trimmed it.
    const std::string text = "<b>Это</b>  не разметка:    четыре пробела, & и в конце ";
    form.SetCaption(Control::Label1, text);
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->text(), Text(text));
    QCOMPARE(form.GetCaption(Control::Label1), text);
    QVERIFY(label->wordWrap());
    QCOMPARE(label->geometry(), place);
    form.SetCaption(Control::Label4, "");
    QCOMPARE(form.GetCaption(Control::Label4), std::string());
  }

  void buttonCaptionsCarryNoAccessKey() {
    Form1& form = *form_;
    // Qt reads a single & in a button's text as marking a shortcut letter and && as a literal &.
    // The caption must come back unchanged with no shortcut made from it.
    form.SetCaption(Control::Option1, "A & B && C");
    QCOMPARE(form.GetCaption(Control::Option1), std::string("A & B && C"));
    auto* option = qobject_cast<QAbstractButton*>(form.widget(Control::Option1));
    QVERIFY(option->shortcut().isEmpty());
    form.SetCaption(Control::Frame1, "&Frame");
    QCOMPARE(form.GetCaption(Control::Frame1), std::string("&Frame"));
    for (Control button :
         {Control::Command1, Control::Command2, Control::Command3, Control::Command4}) {
      auto* push = qobject_cast<QPushButton*>(form.widget(button));
      QVERIFY(push->shortcut().isEmpty());
    }
  }

  void optionsFormOneGroupThatCanBeCleared_data() {
    QTest::addColumn<int>("selected");
    for (Control option :
         {Control::Option1, Control::Option2, Control::Option3, Control::Option4}) {
      QTest::newRow(NameTag(option)) << int(option);
    }
  }

  void optionsFormOneGroupThatCanBeCleared() {
    QFETCH(int, selected);
    Form1& form = *form_;
    const std::array<Control, 4> options = {Control::Option1, Control::Option2, Control::Option3,
                                            Control::Option4};
    for (Control option : options) form.SetVisible(option, true);
    // Starts from a selected Option1, so a click on another option has something to clear; in the
    // Option1 row the click must leave it selected.
    form.SetValue(Control::Option1, true);
    qobject_cast<QAbstractButton*>(form.widget(static_cast<Control>(selected)))->click();
    for (Control option : options) {
      QCOMPARE(form.GetValue(option), option == static_cast<Control>(selected));
    }
    // An exclusive button group ignores an attempt to uncheck its checked button, so SetValue has
    // to do more than pass false on for this loop to succeed.
    for (Control option : options) form.SetValue(option, false);
    for (Control option : options) QVERIFY2(!form.GetValue(option), NameTag(option));
    // The group is exclusive again afterwards.
    form.SetValue(Control::Option2, true);
    form.SetValue(Control::Option3, true);
    QVERIFY(!form.GetValue(Control::Option2) && form.GetValue(Control::Option3));
  }

  // Setting a command button's value runs its click handler before SetValue returns, even though
  // the button is hidden, so the results can be read on the next line without running events.
  void command4ValueRunsItsClickNestedWhileHidden() {
    Form1& form = *form_;
    QVERIFY(!form.widget(Control::Command4)->isVisible());
    form.SetValue(Control::Command4, true);
    QCOMPARE(form.state().QuestionNumber, 1);
    QCOMPARE(form.GetCaption(Control::Label6), std::string("1"));
    QVERIFY(form.widget(Control::Command4)->isVisible());
    QVERIFY(!form.widget(Control::Command1)->isVisible());
  }

  void moveKeepsTheSize() {
    Form1& form = *form_;
    form.Move(Control::Picture1, 14000, 10000);
    // Move takes only a position, so the size stays 697 by 249. At 933, 667 the picture lies
    // wholly outside the 794 by 428 window.
    QCOMPARE(form.widget(Control::Picture1)->geometry(), QRect(933, 667, 697, 249));
    QVERIFY(!form.rect().intersects(form.widget(Control::Picture1)->geometry()));
  }

  void clockRunsFromTheOpeningUntilDisabled() {
    Form1& form = *form_;
    const QList<QTimer*> timers = form.findChildren<QTimer*>();
    QCOMPARE(timers.size(), 1);
    QTimer* timer = timers.front();
    QCOMPARE(timer->interval(), 1000);
    QVERIFY(timer->isActive());
    QCOMPARE(form.GetCaption(Control::Label13), std::string());
    // Runs the event loop while it waits, without which the timer could not fire. The limit leaves
    // a second to spare beyond the first tick.
    QTRY_COMPARE_WITH_TIMEOUT(form.GetCaption(Control::Label13), std::string("1"), 2000);
    QCOMPARE(form.GetCaption(Control::Label11), std::string("0"));
    form.SetEnabled(Control::Timer1, false);
    QVERIFY(!timer->isActive());
  }

  void messageBoxes_data() {
    QTest::addColumn<QString>("prompt");
    // The enums travel as int columns and are cast back in the test.
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("icon");
    QTest::newRow("no answer selected")
        << "Выберите ответ" << int(MsgBoxStyle::Question) << int(QMessageBox::Question);
    QTest::newRow("moving on unchecked")
        << "Нажмите кнопку ПРОВЕРИТЬ" << int(MsgBoxStyle::Question) << int(QMessageBox::Question);
    // The four trailing spaces belong to the prompt, and the box must show them unchanged.
    QTest::newRow("finishing unchecked")
        << "Нажмите кнопку ПРОВЕРИТЬ    " << int(MsgBoxStyle::Information)
        << int(QMessageBox::Information);
    QTest::newRow("grade shown") << "Покажите результат учителю" << int(MsgBoxStyle::Question)
                                 << int(QMessageBox::Question);
  }

  void messageBoxes() {
    QFETCH(QString, prompt);
    QFETCH(int, style);
    QFETCH(int, icon);
    Form1& form = *form_;
    const std::vector<BoxSeen> boxes = ClosingBoxes(
        [&] { form.MsgBox(prompt.toStdString(), static_cast<MsgBoxStyle>(style), "Внимание!"); });
    QCOMPARE(boxes.size(), std::size_t{1});
    const BoxSeen& box = boxes.front();
    QCOMPARE(box.title, QString("Внимание!"));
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
      if (byCloseBox) {
        form.close();
      } else {
        qobject_cast<QAbstractButton*>(form.widget(Control::Command3))->click();
      }
    });
    QVERIFY(boxes.empty());
    QVERIFY(!form.isVisible());
    QVERIFY(!form.findChild<QTimer*>()->isActive());
    // click() still works on a button whose window is hidden, so only the form's own check for the
    // end keeps the handler from running. The state must equal a newly made one.
    qobject_cast<QAbstractButton*>(form.widget(Control::Command1))->click();
    QCOMPARE(form.state(), TestState{});
  }

  void closingInEveryPhaseAsksNothing_data() {
    QTest::addColumn<int>("questions");
    QTest::newRow("during the test") << 1;
    QTest::newRow("grade shown") << 5;
  }

  void closingInEveryPhaseAsksNothing() {
    QFETCH(int, questions);
    Form1& form = *form_;
    // Each click goes through ClosingBoxes, because a handler may open a modal box that would
    // otherwise hold up the test.
    auto click = [&](Control control) {
      return ClosingBoxes([&] { qobject_cast<QAbstractButton*>(form.widget(control))->click(); });
    };
    click(Control::Command1);
    // Checks each question and moves on between them: five questions take five checks and four
    // moves, leaving the last one on display, evaluated. Option1 is chosen whether or not it is
    // right, so the grade itself is not tested.
    for (int n = 1; n <= questions; ++n) {
      form.SetValue(Control::Option1, true);
      click(Control::Command2);
      if (n < questions) click(Control::Command4);
    }
    if (questions >= 5) {
      QCOMPARE(click(Control::Command3).size(), std::size_t{1});
      QVERIFY(form.widget(Control::Label14)->isVisible());
    }
    // Taken before closing, so that the click on Command3 afterwards can be shown to change
    // nothing.
    const TestState before = form.state();
    const std::vector<BoxSeen> boxes = ClosingBoxes([&] { form.close(); });
    QVERIFY(boxes.empty());
    QVERIFY(!form.isVisible());
    click(Control::Command3);
    QCOMPARE(form.state(), before);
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
    auto* start = qobject_cast<QAbstractButton*>(form.widget(Control::Command1));
    auto* finish = qobject_cast<QAbstractButton*>(form.widget(Control::Command3));
    // Delayed until exec() is running, since a request to quit made earlier would have no loop to
    // leave. The lambda may refer to locals because exec() returns before they go out of scope.
    QTimer::singleShot(0, &form, [&] {
      // Queued ahead of the end, so the click on Command1 is still pending when the window closes.
      QMetaObject::invokeMethod(start, &QAbstractButton::click, Qt::QueuedConnection);
      if (byCloseBox) {
        form.close();
      } else {
        finish->click();
      }
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // Turns a loop that never ends into a failure: after five seconds exec() returns 1 instead of
    // 0.
    connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    watchdog.start(5000);
    QCOMPARE(QApplication::exec(), 0);
    // Delivers whatever is still queued, so the unchanged StartCount below shows that the click
    // was ignored and not merely left waiting.
    QCoreApplication::processEvents();
    QVERIFY(!form.isVisible());
    QCOMPARE(form.state().StartCount, 0);
  }

 private:
  // With no scripted draws, numbers come from the seeded generator, which never runs out. One
  // sequence serves all tests in turn, so what a test draws depends on those run before it and no
  // check should rely on a particular order of questions. Declared before form_, it is also
  // destroyed after it.
  ScriptedRandom random_{{}, SeededDraws(1)};
  std::unique_ptr<Form1> form_;
};

// Supplies main with the QApplication that the widgets and the exec() call above need. The moc
// include after it is required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(Form1OpenTest)
#include "form1_open_test.moc"
