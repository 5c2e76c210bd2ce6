// The floor of the window's start-up: the same window as it opens, written the plainest way Qt
// Widgets allows, from the layout table's values only. Same controls of the same kinds, places,
// texts, fonts, colours and title picture; no engine, no clock, nothing for a screen reader.
// floor_check holds its screen to the program's.
#include <QApplication>
#include <QFontDatabase>
#include <QGroupBox>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <cmath>

#include "form1_layout.h"

namespace {

int Px(int twips) { return static_cast<int>(std::lround(twips / 15.0)); }

QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QColor Colour(Rgb rgb) { return QColor(rgb.red, rgb.green, rgb.blue); }

// Of the named format only: detecting it would load every image plugin.
QPixmap Picture(const char* path, const char* format) {
  QImageReader reader(QString::fromLatin1(path), format);
  reader.setAutoDetectImageFormat(false);
  return QPixmap::fromImage(reader.read());
}

// Every family of the layout is drawn by the font the program carries, loaded the same way.
QFont Font(const FontSpec& wanted) {
  QFont font(QStringLiteral("Informatics Sans"));
  font.setPixelSize(static_cast<int>(std::lround(wanted.points * 96 / 72)));
  font.setBold(wanted.bold);
  return font;
}

QWidget* Make(const ControlRow& row, QWidget* parent) {
  const QString caption = Text(row.caption);
  switch (row.kind) {
    case Kind::Label: {
      auto* label = new QLabel(caption, parent);
      const Qt::Alignment across = row.alignment == Alignment::Centre  ? Qt::AlignHCenter
                                   : row.alignment == Alignment::Right ? Qt::AlignRight
                                                                       : Qt::AlignLeft;
      label->setAlignment(across | Qt::AlignTop);
      label->setWordWrap(true);
      return label;
    }
    case Kind::Frame:
      return new QGroupBox(caption, parent);
    case Kind::CommandButton: {
      auto* button = new QPushButton(caption, parent);
      button->setAutoDefault(true);
      return button;
    }
    case Kind::OptionButton:
      return new QRadioButton(caption, parent);
    case Kind::PictureBox: {
      auto* picture = new QLabel(parent);
      picture->setPixmap(Picture(":/title.gif", "gif"));
      picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      picture->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
      return picture;
    }
  }
  return nullptr;
}

}  // namespace

int main(int, char* argv[]) {
  int argc = 1;
  QApplication application(argc, argv);
  // The look of the window: flat button faces in their own colour, on every desktop.
  QApplication::setStyle("Windows");
  QApplication::setPalette(QApplication::style()->standardPalette());
  QApplication::setWindowIcon(Picture(":/icon48.png", "png"));
  QFontDatabase::addApplicationFont(":/fonts/InformaticsSans-Regular.ttf");
  QFontDatabase::addApplicationFont(":/fonts/InformaticsSans-Bold.ttf");

  QWidget window;
  window.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowCloseButtonHint);
  window.setWindowTitle(Text(Form1Caption));
  QPalette background = window.palette();
  background.setColor(QPalette::Window, Colour(Form1BackColor));
  window.setPalette(background);
  window.setFixedSize(Px(Form1ClientWidth), Px(Form1ClientHeight));
  window.setGeometry(Px(Form1ScreenLeft), Px(Form1ScreenTop), window.width(), window.height());

  // Labels first, since they lie beneath every other control; of the rest the later lies above.
  QWidget* frame = nullptr;
  QWidget* focus = nullptr;
  for (const bool labels : {true, false}) {
    for (const ControlRow& row : Form1Controls) {
      if ((row.kind == Kind::Label) != labels) continue;
      QWidget* widget = Make(row, row.container == Control::Frame1 ? frame : &window);
      if (row.control == Control::Frame1) frame = widget;
      if (row.control == Control::Command1) focus = widget;
      widget->setGeometry(Px(row.left), Px(row.top), Px(row.width), Px(row.height));
      if (!row.font.family.empty()) widget->setFont(Font(row.font));
      QPalette palette = widget->palette();
      if (row.textColor) {
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
          palette.setColor(role, Colour(*row.textColor));
        }
      }
      if (row.background) {
        palette.setColor(QPalette::Window, Colour(*row.background));
        palette.setColor(QPalette::Button, Colour(*row.background));
      }
      widget->setPalette(palette);
      widget->setVisible(row.shown);
    }
  }
  focus->setFocus();
  window.show();
  return QApplication::exec();
}
