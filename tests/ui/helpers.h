#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <random>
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

// Runs the action and closes every message box it opens by clicking its OK button, as the pupil
// would; returns what the boxes showed, in order.
template <typename Action>
std::vector<BoxSeen> ClosingBoxes(Action action) {
  std::vector<BoxSeen> boxes;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&boxes] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    boxes.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                     box->textFormat(), box->windowModality(), box->parentWidget()});
    if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
      ok->click();
    } else {
      box->reject();
    }
  });
  poll.start();
  action();
  return boxes;
}
