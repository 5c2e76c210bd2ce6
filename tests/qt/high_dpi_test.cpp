// The window on a scaled screen (QT_SCALE_FACTOR set by the test's environment): the same places in
// device-independent pixels, every device pixel where the scale puts it, the title picture without
// blur and every caption whole.

#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QtTest>
#include <cmath>
#include <memory>

#include "bank.h"
#include "helpers.h"
#include "qt/form1.h"
#include "texts.h"
#include "window.h"
#include "window_fixture.h"

using qtui::Form1;

namespace {

const QColor LightGreen = Color(expected::Window.background);

QImage Grab(QWidget* widget) {
  return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QImage Screenshot(Form1& form, double scale, const QString& name) {
  return Saved(Grab(&form), QString("scale-%1-%2").arg(scale).arg(name));
}

// The bounding box of the pixels that pass the test.
template <typename Test>
QRect Ink(const QImage& image, const QRect& area, Test test) {
  QRect ink;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (test(image.pixelColor(x, y))) ink |= QRect(x, y, 1, 1);
    }
  }
  return ink;
}

// The picture between its pixels: the four nearest, weighted by distance.
QColor Mixed(const QImage& image, QPointF at) {
  const int left = static_cast<int>(std::floor(at.x()));
  const int top = static_cast<int>(std::floor(at.y()));
  const double right = at.x() - left;
  const double down = at.y() - top;
  auto channel = [&](int (QColor::*get)() const) {
    auto value = [&](int x, int y) {
      const QPoint inside(std::clamp(x, 0, image.width() - 1),
                          std::clamp(y, 0, image.height() - 1));
      return (image.pixelColor(inside).*get)();
    };
    return static_cast<int>(std::lround(
        (value(left, top) * (1 - right) + value(left + 1, top) * right) * (1 - down) +
        (value(left, top + 1) * (1 - right) + value(left + 1, top + 1) * right) * down));
  };
  return QColor(channel(&QColor::red), channel(&QColor::green), channel(&QColor::blue));
}

struct CaptionCase {
  Control control;
  QString caption;
};

// Every caption a control shows in a test, the longest ones included; the author line as the
// window shows it.
std::vector<CaptionCase> EveryCaption(const Form1& form) {
  std::vector<CaptionCase> cases;
  for (const expected::ControlLook& look : expected::Controls) {
    if (look.control == Control::Label9) {
      cases.push_back({look.control, Text(form.Caption(look.control))});
    } else if (!look.caption.empty()) {
      cases.push_back({look.control, Text(look.caption)});
    }
  }
  for (const expected::LaterCaption& later : expected::LongestCaptions) {
    cases.push_back({later.control, Text(later.caption)});
  }
  for (const expected::Question& question : expected::Bank()) {
    cases.push_back({Control::Label1, Text(question.questionText)});
    for (const std::string& option : question.optionText) {
      cases.push_back({Control::Option1, Text(option)});
    }
  }
  return cases;
}

}  // namespace

class HighDpiTest : public WindowTest {
  Q_OBJECT

 private slots:
  void initTestCase() {
    qtui::SetUpLook();
    scale_ = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble();
    QVERIFY2(scale_ > 1, "run with QT_SCALE_FACTOR above 1");
  }

  void windowKeepsItsProportions() {
    Form1& form = *form_;
    QCOMPARE(form.devicePixelRatio(), scale_);
    const QRect client = Rect(expected::Window.clientPixels);
    QCOMPARE(form.geometry(), client);
    for (const expected::ControlLook& look : expected::Controls) {
      QVERIFY2(form.Widget(look.control)->geometry() == Rect(look.pixels), NameTag(look.control));
    }

    const QImage shot = Screenshot(form, scale_, "open");
    QCOMPARE(QSizeF(shot.size()), QSizeF(client.size()) * scale_);

    // Each outer edge, found on the middle line of the control, lies where the scale puts it.
    for (Control control :
         {Control::Command1, Control::Command2, Control::Command3, Control::Picture1}) {
      QWidget* widget = form.Widget(control);
      // An auto-default button keeps room for the default frame around its bevel.
      const int inset = qobject_cast<QPushButton*>(widget)
                            ? widget->style()->pixelMetric(QStyle::PM_ButtonDefaultIndicator)
                            : 0;
      const QRectF place = QRectF(widget->geometry().adjusted(inset, inset, -inset, -inset));
      const QRectF scaled(place.topLeft() * scale_, place.size() * scale_);
      const int middleY = static_cast<int>(scaled.center().y());
      const int middleX = static_cast<int>(scaled.center().x());
      // Within three device pixels around it there is nothing else but the window's colour.
      auto drawn = [](QColor c) { return c != LightGreen; };
      const QRect row = Ink(shot,
                            QRect(static_cast<int>(scaled.left()) - 3, middleY,
                                  static_cast<int>(scaled.width()) + 6, 1),
                            drawn);
      const QRect column = Ink(shot,
                               QRect(middleX, static_cast<int>(scaled.top()) - 3, 1,
                                     static_cast<int>(scaled.height()) + 6),
                               drawn);
      const QByteArray name = NameTag(control);
      auto near = [](double found, double expected) { return std::abs(found - expected) <= 1; };
      QVERIFY2(
          near(row.left(), scaled.left()) && near(row.right() + 1, scaled.right()),
          name + " " + QByteArray::number(row.left()) + ".." + QByteArray::number(row.right()));
      QVERIFY2(near(column.top(), scaled.top()) && near(column.bottom() + 1, scaled.bottom()),
               name + " " + QByteArray::number(column.top()) + ".." +
                   QByteArray::number(column.bottom()));
    }
  }

  void colours() {
    Form1& form = *form_;
    const QImage shot = Screenshot(form, scale_, "open");
    auto at = [&](QPoint point) { return shot.pixelColor((QPointF(point) * scale_).toPoint()); };
    auto face = [&](Control button) {
      const QRect place = form.Widget(button)->geometry();
      return at(QPoint(place.left() + 8, place.center().y()));
    };
    QCOMPARE(at(QPoint(5, 200)), LightGreen);
    for (Control button : {Control::Command1, Control::Command2, Control::Command3}) {
      QVERIFY2(face(button) == Color(*expected::Look(button).background), NameTag(button));
    }
    const QRect picture = form.Widget(Control::Picture1)->geometry();
    QCOMPARE(at(picture.topLeft() + QPoint(10, 10)), Color(expected::TitleBackground));
    const QRect scaledPicture(picture.topLeft() * scale_, picture.size() * scale_);
    QVERIFY(PixelsOf(shot, scaledPicture, Color(expected::TitleLettering)) > 500 * scale_ * scale_);
  }

  // The thinner lines of the border at this scale leave gaps; nothing beneath shows through them.
  void pictureCoversWhatLiesBeneath() {
    Form1& form = *form_;
    QWidget* picture = form.Widget(Control::Picture1);
    const QImage shot = Screenshot(form, scale_, "open");
    const QImage alone = Grab(picture);
    const QPoint origin = (QPointF(picture->pos()) * scale_).toPoint();
    QCOMPARE(shot.copy(QRect(origin, alone.size())), alone);
  }

  // The question area after the start, in the colours of its texts.
  void afterTheStart() {
    Form1& form = *form_;
    auto click = [&](Control control) { return ClickClosingBoxes(form, control); };
    click(Control::Command1);
    const expected::Question& shown = expected::Bank().at(form.State().QuestionOrder[1] - 1u);
    form.Runtime().SetValue(expected::OptionAt(shown.answerSlot), true);
    click(Control::Command2);
    const QImage shot = Screenshot(form, scale_, "started");
    auto scaled = [&](Control control) {
      const QWidget* widget = form.Widget(control);
      const QRect place(widget->mapTo(&form, QPoint(0, 0)), widget->size());
      return QRect(place.topLeft() * scale_, place.size() * scale_);
    };
    const double area = scale_ * scale_;
    auto ink = [](Control control) { return Color(*expected::Look(control).textColour); };
    QVERIFY(PixelsOf(shot, scaled(Control::Label1), ink(Control::Label1)) > 50 * area);
    QVERIFY(PixelsOf(shot, scaled(Control::Label7), ink(Control::Label7)) > 20 * area);
    for (Control option : expected::Options) {
      QVERIFY2(PixelsOf(shot, scaled(option), ink(option)) > 10 * area, NameTag(option));
    }
    const QRect frame = scaled(Control::Frame1);
    QVERIFY(PixelsOf(shot, frame.adjusted(0, 0, 0, -frame.height() + 20 * scale_),
                     ink(Control::Frame1)) > 50 * area);
  }

  // At a whole scale every pixel of the picture is an exact square of device pixels; between
  // whole scales it is smoothed: each device pixel mixes the four picture pixels nearest to it.
  void titlePictureIsNotBlurred() {
    Form1& form = *form_;
    auto* picture = qobject_cast<QLabel*>(form.Widget(Control::Picture1));
    const QImage title = QImage(":/assets/title.gif").convertToFormat(QImage::Format_RGB32);
    const QImage shot = Screenshot(form, scale_, "open");
    const QRect contents = picture->contentsRect().translated(picture->pos());
    const QPointF origin = QPointF(contents.topLeft()) * scale_;
    const QRect area(std::ceil(origin.x()), std::ceil(origin.y()),
                     static_cast<int>(contents.width() * scale_) - 1,
                     static_cast<int>(contents.height() * scale_) - 1);
    const bool whole = scale_ == std::floor(scale_);
    int worst = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) {
        const QPointF at((x + 0.5 - origin.x()) / scale_, (y + 0.5 - origin.y()) / scale_);
        const QColor expected =
            whole ? title.pixelColor(static_cast<int>(at.x()), static_cast<int>(at.y()))
                  : Mixed(title, at - QPointF(0.5, 0.5));
        const QColor found = shot.pixelColor(x, y);
        worst = std::max({worst, std::abs(found.red() - expected.red()),
                          std::abs(found.green() - expected.green()),
                          std::abs(found.blue() - expected.blue())});
      }
    }
    // Qt mixes in fixed point: a few steps of a channel off the exact mix.
    QVERIFY2(worst <= (whole ? 0 : 3), QByteArray::number(worst));
  }

  // The letters are drawn for the device's pixels, not drawn at a scale of 1 and enlarged: the
  // blend at their edges stays one device pixel wide, so it is a smaller part of each letter.
  void textIsSharp() {
    Form1& form = *form_;
    for (Control control : {Control::Label15, Control::Label9, Control::Label3}) {
      QWidget* widget = form.Widget(control);
      const QColor background = widget->palette().color(QPalette::Window);
      const QColor text = widget->palette().color(QPalette::WindowText);
      auto edgeShare = [&](const QImage& image) {
        int ink = 0;
        int edge = 0;
        for (int y = 0; y < image.height(); ++y) {
          for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            ink += c != background;
            edge += c != background && c != text;
          }
        }
        return double(edge) / ink;
      };
      // Drawn at a scale of 1, about nine in ten of its pixels are blends; enlarged, all would be.
      QImage unscaled(widget->size(), QImage::Format_RGB32);
      widget->render(&unscaled);
      const double sharp = edgeShare(Grab(widget));
      QVERIFY2(sharp < edgeShare(unscaled) - 0.1, NameTag(control) + QByteArray::number(sharp));
    }
  }

  // Every caption is drawn whole: no ink on an edge where the control would cut it off.
  void captionsAreWhole() {
    Form1& form = *form_;
    for (const CaptionCase& seen : EveryCaption(form)) {
      form.Runtime().SetCaption(seen.control, seen.caption.toStdString());
      form.Widget(seen.control)->setVisible(true);
      QWidget* widget = form.Widget(seen.control);
      const QImage image = Grab(widget);
      const QByteArray what = NameTag(seen.control) + QByteArray(" ") + seen.caption.toUtf8();
      const QColor background = widget->palette().color(widget->backgroundRole());
      const expected::Kind kind = expected::Look(seen.control).kind;
      const int border = static_cast<int>(std::ceil(2 * scale_));
      if (kind == expected::CommandButton) {
        // Dark text on the face, inside the bevel.
        const QRect face = image.rect().adjusted(border, border, -border, -border);
        const QRect ink = Ink(image, face, [](QColor c) { return c.lightness() < 100; });
        QVERIFY2(!ink.isNull(), what);
        QVERIFY2(face.adjusted(1, 1, -1, -1).contains(ink), what);
      } else if (kind == expected::Frame) {
        const QRect ink = Ink(image, image.rect(), [](QColor c) {
          return c.red() > c.green() + 50 && c.blue() > c.green() + 50;
        });
        QVERIFY2(!ink.isNull(), what);
        QVERIFY2(ink.right() < image.width() - 2 * border, what);
      } else {
        auto drawn = [&](QColor c) { return c != background; };
        const QRect ink = Ink(image, image.rect(), drawn);
        QVERIFY2(!ink.isNull(), what);
        // Drawn again with room below, the caption is the same: no line and no descender was cut.
        widget->resize(widget->width(), widget->height() + 40);
        const QImage roomy = Grab(widget);
        widget->resize(widget->width(), widget->height() - 40);
        QVERIFY2(Ink(roomy, roomy.rect(), drawn).size() == ink.size(), what);
        const auto alignment = expected::Look(seen.control).alignment;
        if (alignment != expected::Right) {
          QVERIFY2(ink.right() < image.width() - 1, what + " " + QByteArray::number(ink.right()));
        }
        if (alignment != expected::Left) QVERIFY2(ink.left() > 0, what);
      }
    }
  }

 private:
  double scale_ = 1;
};

QTEST_MAIN(HighDpiTest)
#include "high_dpi_test.moc"
