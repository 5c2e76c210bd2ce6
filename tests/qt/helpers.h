#pragma once

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QTest>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "forms_toolkit.h"
#include "scripted_random.h"
#include "test_state.h"
#include "window.h"

// How long a test waits for the window or the desktop to answer (exposure, a paint, a tick, the
// screen reader's bus): milliseconds as a rule, seconds for a sanitizer build on a busy machine.
// Every wait ends as soon as the answer comes.
inline constexpr int ReactionMs = 60000;

inline QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline QColor Color(expected::Colour colour) {
  return QColor(colour.red, colour.green, colour.blue);
}

inline QRect Rect(expected::Rect rect) {
  return QRect(rect.left, rect.top, rect.width, rect.height);
}

// The caption a control must show; Label9's author line only by its start and its end. Once
// `elapsed` seconds have been counted the clock's labels show them: a busy machine may deliver a
// tick before a test looks at the window it has just opened.
inline bool CaptionAgrees(const expected::ControlLook& look, const QString& shown, int elapsed) {
  if (elapsed > 0 && look.control == Control::Label11)
    return shown == QString::number(elapsed / 60);
  if (elapsed > 0 && look.control == Control::Label13)
    return shown == QString::number(elapsed % 60);
  if (look.control != Control::Label9) return shown == Text(look.caption);
  const QString start = Text(expected::AuthorLineStart);
  const QString end = Text(expected::AuthorLineEnd);
  return shown.size() > start.size() + end.size() && shown.startsWith(start) &&
         shown.endsWith(end) &&
         !shown.mid(start.size(), shown.size() - start.size() - end.size()).trimmed().isEmpty();
}

// Keeps a screenshot in the temporary folder as informatics-test-NAME.png, for a look at what the
// pupil saw; returns it.
inline QImage Saved(const QImage& shot, const QString& name) {
  shot.save(QDir::temp().filePath("informatics-test-" + name + ".png"));
  return shot;
}

// Pixels of this colour within the area.
inline int PixelsOf(const QImage& shot, const QRect& area, QColor color) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) count += shot.pixelColor(x, y) == color;
  }
  return count;
}

// The state but for the clock, which ticks on by itself while a test takes its steps.
inline TestState Unclocked(TestState state) {
  state.ElapsedSeconds = 0;
  return state;
}

// For failure messages and test rows.
inline QByteArray NameTag(Control control) { return QByteArray::fromStdString(NameOf(control)); }

struct BoxSeen {
  QString title;
  QString text;
  QMessageBox::Icon icon;
  QMessageBox::StandardButtons buttons;
  Qt::TextFormat format;
  Qt::WindowModality modality;
  QWidget* parent;
};

// Runs the action and closes every message box it opens with a click on its OK button, as the
// pupil would; whileFirstOpen runs once the first box is up. Returns what the boxes showed, in
// order. A box that a few clicks on OK do not close, or that has no OK, is closed by force and
// reported in trouble.
template <typename Action, typename WhileOpen>
std::vector<BoxSeen> ClosingBoxes(Action action, WhileOpen whileFirstOpen, std::string& trouble) {
  constexpr int ClicksOnOk = 3;
  std::vector<BoxSeen> boxes;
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
      boxes.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                       box->textFormat(), box->windowModality(), box->parentWidget()});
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

// The same where nothing is to happen while a box is open; trouble fails the test.
template <typename Action>
std::vector<BoxSeen> ClosingBoxes(Action action) {
  std::string trouble;
  std::vector<BoxSeen> boxes = ClosingBoxes(
      action, [] {}, trouble);
  if (!trouble.empty()) QTest::qFail(trouble.c_str(), __FILE__, __LINE__);
  return boxes;
}

// A click on the button, as a program makes it, closing the boxes it opens.
template <typename Form>
std::vector<BoxSeen> ClickClosingBoxes(Form& form, Control button) {
  return ClosingBoxes([&] { qobject_cast<QAbstractButton*>(form.Widget(button))->click(); });
}
