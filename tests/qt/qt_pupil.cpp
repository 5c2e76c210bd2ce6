/*
 * Turns what a pupil does into Qt events on a Form1. Clicks and keys go through Act, which lets
 * ClosingBoxes run them and keeps the boxes they opened until the next action; Tick goes straight
 * to the timer, so it can also run inside a box. Mouse clicks are sent to the window at a point in
 * form coordinates, so the widget standing there gets them.
 */
#include "qt_pupil.h"

#include <QApplication>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QTimerEvent>
#include <QtTest>

#include "probe.h"
#include "window.h"

namespace {

QRect Area(QRadioButton* option, QStyle::SubElement part) {
  QStyleOptionButton style;
  style.initFrom(option);
  style.text = option->text();
  return option->style()->subElementRect(part, &style, option);
}

}  // namespace

QtPupil::QtPupil(qtui::Form1& form, std::uint64_t aimSeed) : form_(form), aim_(AimBits(aimSeed)) {}

QtPupil::~QtPupil() {
  if (!trouble_.empty()) QTest::qFail(trouble_.c_str(), __FILE__, __LINE__);
}

QPoint QtPupil::ClickPoint(Control control) const {
  QWidget* widget = form_.Widget(control);
  QPoint at = widget->rect().center();
  if (auto* option = qobject_cast<QRadioButton*>(widget)) {
    at = Area(option, QStyle::SE_RadioButtonIndicator).center();
  }
  return widget->mapTo(&form_, at);
}

bool QtPupil::CanClick(Control control) const {
  QWidget* widget = form_.Widget(control);
  const QPoint at = ClickPoint(control);
  // childAt gives the topmost child at the point, so a control that is shown but lies under
  // another fails here.
  return form_.isVisible() && widget->isVisibleTo(&form_) && form_.rect().contains(at) &&
         form_.childAt(at) == widget;
}

bool QtPupil::CanPressKeyOn(Control control) const {
  QWidget* widget = form_.Widget(control);
  return form_.isVisible() && widget->isVisibleTo(&form_) && widget->isEnabled() &&
         (widget->focusPolicy() & Qt::TabFocus) != 0;
}

void QtPupil::Act(const std::function<void()>& action) {
  // Taken out before the action runs, so it serves this action only: it is dropped if no box
  // opens.
  const std::function<void()> whileOpen = std::exchange(whileOpen_, {});
  boxes_ = ClosingBoxes(
      action,
      [&] {
        if (whileOpen) whileOpen();
      },
      trouble_);
}

bool QtPupil::Click(Control control) {
  boxes_.clear();
  if (!CanClick(control)) return false;
  const QPoint at = ClickPoint(control);
  Act([&] { QTest::mouseClick(form_.windowHandle(), Qt::LeftButton, Qt::NoModifier, at); });
  return true;
}

void QtPupil::ClickSomewhereOn(Control control) {
  QWidget* widget = form_.Widget(control);
  QPoint at = widget->rect().center();
  if (auto* option = qobject_cast<QRadioButton*>(widget)) {
    const QRect caption = Area(option, QStyle::SE_RadioButtonFocusRect);
    // The low bit of one draw picks caption or mark. A caption without a valid rectangle is passed
    // over, as the modulus below needs a width and height above 0; with a width of 13, a draw of
    // 30 gives offset 4.
    const bool onCaption = (aim_() & 1) != 0 && caption.isValid();
    const QRect part = onCaption ? caption : Area(option, QStyle::SE_RadioButtonIndicator);
    at = part.topLeft() + QPoint(static_cast<int>(aim_() % static_cast<unsigned>(part.width())),
                                 static_cast<int>(aim_() % static_cast<unsigned>(part.height())));
  }
  at = widget->mapTo(&form_, at);
  Act([&] { QTest::mouseClick(form_.windowHandle(), Qt::LeftButton, Qt::NoModifier, at); });
}

void QtPupil::Press(Qt::Key key) {
  Act([&] { QTest::keyClick(form_.windowHandle(), key); });
}

void QtPupil::PressOn(Control control, Qt::Key key) {
  Act([&] {
    QWidget* widget = form_.Widget(control);
    widget->setFocus(Qt::TabFocusReason);
    // The key goes to the widget itself, so the control need not be where the mouse can reach it.
    QTest::keyClick(widget, key);
  });
}

bool QtPupil::TabTo(Control control) {
  for (int presses = 0; presses < 12; ++presses) {
    if (QApplication::focusWidget() == form_.Widget(control)) return true;
    Press(Qt::Key_Tab);
  }
  return false;
}

bool QtPupil::SelectWithKeys(Control option) {
  QList<QWidget*> options;
  for (Control each : expected::Options) options.push_back(form_.Widget(each));
  for (int presses = 0; presses < 12 && !options.contains(QApplication::focusWidget()); ++presses) {
    Press(Qt::Key_Tab);
  }
  if (!options.contains(QApplication::focusWidget())) return false;
  // Space selects the focused option, which gives the arrows a selection to move. Among four
  // options the wanted one is at most three moves away.
  Press(Qt::Key_Space);
  for (Qt::Key arrow : {Qt::Key_Down, Qt::Key_Up}) {
    for (int presses = 0; presses < 3 && !form_.IsSelected(option); ++presses) Press(arrow);
  }
  return form_.IsSelected(option) && QApplication::focusWidget() == form_.Widget(option);
}

void QtPupil::Tick() {
  auto* clock = form_.findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
  if (!clock->isActive()) return;
  QTimerEvent due(clock->timerId());
  QCoreApplication::sendEvent(clock, &due);
  // Counted only when sent, since the probe subtracts this from the timeouts it saw.
  ++ticksSent_;
}
