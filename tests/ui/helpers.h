#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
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

inline QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline QColor Color(Rgb rgb) { return QColor(rgb.red, rgb.green, rgb.blue); }

// The same draws on every run of a test, uniform in [0, 1).
inline std::function<double()> SeededDraws(std::uint64_t seed) {
  return [bits = std::mt19937_64(seed)]() mutable {
    return std::uniform_real_distribution<double>(0.0, 1.0)(bits);
  };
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
