#include "qt/form1.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QGroupBox>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <vector>

#include "form1_layout.h"
#include "form1_rules.h"

namespace qtui {

namespace {

QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Qt's device-independent pixels are those of a 96 dpi screen.
int Pixels(int twips) { return form1::Pixels(twips, 96); }

QColor ToQColor(Rgb color) { return QColor(color.red, color.green, color.blue); }

// The window's one font, inside the program (SetUpLook): Liberation Sans, which has the metrics of
// Arial, cut to the program's characters and renamed as its licence asks. It draws "Arial" and
// "MS Sans Serif" alike (no font at hand is closer to MS Sans Serif), on every Linux the same,
// whatever fonts it has.
constexpr auto EmbeddedFamily = "Informatics Sans";

// Every size in points is a whole number of pixels at 96 dots per inch, the scale of the places:
// set in pixels, the text keeps its proportion to the controls whatever the screen reports.
QFont FontOf(const FontSpec& given) {
  QFont font(EmbeddedFamily);
  font.setPixelSize(form1::FontPixels(given.points, 96));
  font.setBold(given.bold);
  return font;
}

Qt::Alignment AlignmentOf(Alignment alignment) {
  switch (alignment) {
    case Alignment::Centre:
      return Qt::AlignHCenter;
    case Alignment::Right:
      return Qt::AlignRight;
    case Alignment::None:
    case Alignment::Left:
      break;
  }
  return Qt::AlignLeft;
}

// Text colours go to every role a widget may draw its text with, depending on kind and style.
void Paint(QWidget* widget, std::optional<Rgb> text, std::optional<Rgb> background) {
  QPalette palette = widget->palette();
  if (text) {
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
      palette.setColor(role, ToQColor(*text));
    }
  }
  if (background) {
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button}) {
      palette.setColor(role, ToQColor(*background));
    }
  }
  widget->setPalette(palette);
}

// Qt scales a label's picture smoothly to a scaled screen, which blurs the title's letters. At a
// whole scale each pixel of the picture becomes a square of device pixels instead; between whole
// scales no copy is exact, and smoothing keeps the strokes of the letters even.
class PictureBox : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    drawFrame(&painter);
    const qreal scale = devicePixelRatio();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, scale != std::floor(scale));
    painter.setClipRect(contentsRect());
    painter.drawPixmap(contentsRect().topLeft(), pixmap());
  }
};

// The format is named, so that Qt does not load every image plugin to guess it.
QImage Decode(const char* path, const char* format) {
  QImageReader reader(QString::fromLatin1(path), format);
  reader.setAutoDetectImageFormat(false);
  return reader.read();
}

// Decoded once for all windows, into the format the screen's pixmaps have, which they then share.
const QImage& TitlePicture() {
  static const QImage picture =
      Decode(":/assets/title.gif", "gif").convertToFormat(QImage::Format_RGB32);
  return picture;
}

const QImage& Icon() {
  static const QImage icon = Decode(":/assets/icon48.png", "png");
  return icon;
}

QWidget* Create(const ControlRow& row, QWidget* container) {
  switch (row.kind) {
    case Kind::Label: {
      auto* label = new QLabel(container);
      label->setTextFormat(Qt::PlainText);
      label->setWordWrap(true);
      label->setAlignment(AlignmentOf(row.alignment) | Qt::AlignTop);
      label->setAutoFillBackground(true);
      return label;
    }
    case Kind::Frame: {
      auto* frame = new QGroupBox(container);
      frame->setAutoFillBackground(true);
      return frame;
    }
    case Kind::CommandButton: {
      auto* button = new QPushButton(container);
      // Outside a dialog this only lets Enter press the focused button, as it does Space.
      button->setAutoDefault(true);
      return button;
    }
    case Kind::OptionButton: {
      auto* option = new QRadioButton(container);
      option->setAutoFillBackground(true);
      return option;
    }
    case Kind::PictureBox: {
      auto* picture = new PictureBox(container);
      picture->setPixmap(QPixmap::fromImage(TitlePicture()));
      picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      picture->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
      picture->setFocusPolicy(Qt::StrongFocus);
      picture->setAccessibleName(ToQString(TitlePictureText));
      // Above a scale of 1 the style draws the sunken border in thinner lines; filled, the box
      // keeps Frame1 beneath it from showing between them.
      picture->setAutoFillBackground(true);
      return picture;
    }
  }
  return nullptr;
}

// A plain top-level widget tells a screen reader it is a client area; this one is the window, whose
// title the reader gives when it is activated.
QAccessibleInterface* WindowAccessible(const QString&, QObject* object) {
  auto* form = dynamic_cast<Form1*>(object);
  return form == nullptr ? nullptr : new QAccessibleWidget(form, QAccessible::Window);
}

}  // namespace

// Orca reads a label's new text only while the label has the focus, which labels never take, and
// Qt 6.4 has no announcement event yet. What Orca does read out at once is a notification that
// shows: this one has no widget of its own and shows once for every announcement.
class Announcer : public QAccessibleObject {
 public:
  Announcer(QObject* carrier, QWidget* window) : QAccessibleObject(carrier), window_(window) {}

  void Show(const QString& text) {
    text_ = text;
    QAccessibleEvent event(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&event);
  }

  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(window_);
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name ? text_ : QString();
  }
  QAccessible::Role role() const override { return QAccessible::Notification; }
  QAccessible::State state() const override { return {}; }

 private:
  QWidget* window_;
  QString text_;
};

void SetUpLook() {
  // The built-in Windows style paints a button face flat in its palette colour, on every desktop.
  QApplication::setStyle("Windows");
  QApplication::setPalette(QApplication::style()->standardPalette());
  QFontDatabase::addApplicationFont(":/fonts/InformaticsSans-Regular.ttf");
  QFontDatabase::addApplicationFont(":/fonts/InformaticsSans-Bold.ttf");
  // The message boxes' text, so that it does not follow the desktop either.
  QApplication::setFont(FontOf({"MS Sans Serif", 8.25, false}));
  // The 48-pixel image only: every size given here is sent to the window system before the first
  // frame, and the menu entry's icon theme has the larger ones.
  QApplication::setWindowIcon(QIcon(QPixmap::fromImage(Icon())));
}

class Form1::Drawing final : public form1::WindowDrawing {
 public:
  explicit Drawing(Form1& form) : form_(form) {}

  void DrawCaption(Control control, std::string_view text) override {
    QWidget* widget = form_.Widget(control);
    switch (FindControlRow(control)->kind) {
      case Kind::Label:
        static_cast<QLabel*>(widget)->setText(ToQString(text));
        break;
      case Kind::Frame:
        static_cast<QGroupBox*>(widget)->setTitle(ToQString(form1::EscapeAccessKeys(text)));
        break;
      case Kind::CommandButton:
      case Kind::OptionButton:
        static_cast<QAbstractButton*>(widget)->setText(ToQString(form1::EscapeAccessKeys(text)));
        break;
      case Kind::PictureBox:
        break;
    }
  }

  bool IsSelected(Control option) const override { return form_.IsSelected(option); }

  void DrawSelected(Control option, bool selected) override {
    auto* button = static_cast<QAbstractButton*>(form_.Widget(option));
    if (selected) {
      button->setChecked(true);
      return;
    }
    // The selected button of an exclusive group ignores a plain uncheck.
    form_.options_->setExclusive(false);
    button->setChecked(false);
    form_.options_->setExclusive(true);
  }

  void DrawVisible(Control control, bool visible) override {
    form_.Widget(control)->setVisible(visible);
  }

  void DrawBackColor(Control control, Rgb color) override {
    Paint(form_.Widget(control), std::nullopt, color);
  }

  void DrawPlace(Control control, int left, int top) override {
    form_.Widget(control)->move(Pixels(left), Pixels(top));
  }

  void DrawEnabled(Control control, bool enabled) override {
    if (control != Control::Timer1) {
      form_.Widget(control)->setEnabled(enabled);
    } else if (enabled) {
      form_.timer_->start();
    } else {
      form_.timer_->stop();
    }
  }

  void ShowMessageBox(std::string_view prompt, MsgBoxStyle style, std::string_view title) override {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (style) {
      case MsgBoxStyle::Question:
        icon = QMessageBox::Question;
        break;
      case MsgBoxStyle::Information:
        icon = QMessageBox::Information;
        break;
    }
    QMessageBox box(icon, ToQString(title), QString(), QMessageBox::Ok, &form_);
    box.setTextFormat(Qt::PlainText);
    box.setText(ToQString(prompt));
    box.exec();
  }

  // Every accepted answer sets the error count, so the pupil hears it after each check, as one who
  // sees the window sees "Ответ принят" appear.
  void Announce(std::string_view text) override { form_.announcer_->Show(ToQString(text)); }

  void CloseWindow() override {
    form_.timer_->stop();
    form_.close();
    QCoreApplication::quit();
  }

 private:
  Form1& form_;
};

Form1::Form1(RandomSource& random)
    : drawing_(std::make_unique<Drawing>(*this)),
      runtime_(*drawing_, random),
      options_(new QButtonGroup(this)),
      timer_(new QTimer(this)),
      announcer_(new Announcer(new QObject(this), this)) {
  // Qt keeps every factory installed, so once for all windows.
  [[maybe_unused]] static const bool factoryInstalled =
      (QAccessible::installFactory(WindowAccessible), true);
  // From here the accessibility cache owns it, and deletes it with its carrier.
  QAccessible::registerAccessibleInterface(announcer_);
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setWindowTitle(ToQString(Form1Caption));
  Paint(this, std::nullopt, Form1BackColor);
  setFixedSize(Pixels(Form1ClientWidth), Pixels(Form1ClientHeight));
  setGeometry(Pixels(Form1ScreenLeft), Pixels(Form1ScreenTop), width(), height());

  setObjectName(QString::fromStdString(NameOf(Control::Form1)));
  widgets_.at(static_cast<std::size_t>(Control::Form1)) = this;
  for (const ControlRow& row : Form1Controls) {
    QWidget* widget = Create(row, this->Widget(row.container));
    widget->setObjectName(QString::fromStdString(NameOf(row.control)));
    widgets_.at(static_cast<std::size_t>(row.control)) = widget;
    widget->setGeometry(Pixels(row.left), Pixels(row.top), Pixels(row.width), Pixels(row.height));
    if (!row.font.family.empty()) widget->setFont(FontOf(row.font));
    if (const form1::Spoken* spoken = form1::SpokenOf(row.control)) {
      widget->setAccessibleDescription(ToQString(spoken->description));
    }
    Paint(widget, row.textColor, row.background);
    drawing_->DrawCaption(row.control, row.caption);
    widget->setVisible(row.shown);
    if (row.kind == Kind::OptionButton) options_->addButton(static_cast<QRadioButton*>(widget));
    if (form1::Form1Runtime::TakesClicks(row.control)) {
      connect(static_cast<QPushButton*>(widget), &QPushButton::clicked, this,
              [this, control = row.control] { runtime_.Click(control); });
    }
  }

  for (Control container : {Control::Form1, Control::Frame1}) {
    for (Control control : form1::StackingBottomToTop(container)) this->Widget(control)->raise();
  }

  QWidget* previous = nullptr;
  for (const std::vector<Control>& stop : form1::TabStops()) {
    for (Control control : stop) {
      if (previous != nullptr) setTabOrder(previous, this->Widget(control));
      previous = this->Widget(control);
    }
  }
  this->Widget(Control::Command1)->setFocus();

  // Precise: a coarse timer may fire up to 5 % early, and the clock would run fast.
  timer_->setTimerType(Qt::PreciseTimer);
  timer_->setInterval(Timer1Interval);
  connect(timer_, &QTimer::timeout, this, [this] { runtime_.Tick(); });
  timer_->start();
}

Form1::~Form1() = default;

QWidget* Form1::Widget(Control control) const {
  return widgets_.at(static_cast<std::size_t>(control));
}

std::string Form1::Caption(Control control) const {
  QWidget* widget = this->Widget(control);
  switch (FindControlRow(control)->kind) {
    case Kind::Label:
      return static_cast<QLabel*>(widget)->text().toStdString();
    case Kind::Frame:
      return form1::UnescapeAccessKeys(static_cast<QGroupBox*>(widget)->title().toStdString());
    case Kind::CommandButton:
    case Kind::OptionButton:
      return form1::UnescapeAccessKeys(static_cast<QAbstractButton*>(widget)->text().toStdString());
    case Kind::PictureBox:
      break;
  }
  return {};
}

bool Form1::IsSelected(Control option) const {
  return static_cast<const QAbstractButton*>(Widget(option))->isChecked();
}

void Form1::closeEvent(QCloseEvent* event) {
  runtime_.Closed();
  timer_->stop();
  QWidget::closeEvent(event);
}

}  // namespace qtui
