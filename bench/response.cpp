// Clicks through whole tests in one process and times each click on Command2 and Command4 from
// the press to the end of the repaint it causes. Beside them, as the reference, clicks on a
// plain button that sets the text of a plain label. Prints one line of milliseconds per kind.
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "frame_watch.h"
#include "qt/form1.h"

using qtui::Form1;

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::exit(1);
}

// From the press to the end of the last frame that the click brought about. A button repaints
// itself at once on press and on release; what the handler changed is painted from the event loop.
double TimeClick(FrameWatch& app, QWidget* widget, QPoint at = {}) {
  const int seen = app.Frames();
  const auto start = std::chrono::steady_clock::now();
  QTest::mouseClick(widget, Qt::LeftButton, {}, at);
  int painted = 0;
  do {
    painted = app.Frames();
    app.processEvents();
  } while (app.Frames() != painted);
  const auto end = std::chrono::steady_clock::now();
  if (app.Frames() == seen) Fail("a click repainted nothing");
  return std::chrono::duration<double, std::milli>(end - start).count();
}

void Show(FrameWatch& app, QWidget& window) {
  const int seen = app.Frames();
  window.show();
  if (!app.WaitForFrame(seen)) Fail("a window painted no first frame");
  app.processEvents();
}

// One test from the start to the last question: every question is answered, checked, checked
// again (ignored) and left for the next one. No click here may raise a message box.
void PlayTest(FrameWatch& app, std::vector<double>& command2, std::vector<double>& ignored,
              std::vector<double>& command4) {
  ClockRandom random;
  Form1 form(random);
  Show(app, form);
  TimeClick(app, form.Widget(Control::Command1));
  constexpr Control Options[] = {Control::Option1, Control::Option2, Control::Option3,
                                 Control::Option4};
  for (int question = 1; question <= QuestionCount; ++question) {
    const Control option = Options[question % 4];
    QWidget* mark = form.Widget(option);
    TimeClick(app, mark, QPoint(8, mark->height() / 2));  // on the round mark
    if (!form.IsSelected(option)) Fail("the click on an option did not select it");
    command2.push_back(TimeClick(app, form.Widget(Control::Command2)));
    if (form.State().CheckedCount != question) Fail("Command2 did not evaluate the answer");
    ignored.push_back(TimeClick(app, form.Widget(Control::Command2)));
    if (form.State().CheckedCount != question) Fail("a second Command2 was not ignored");
    if (question == QuestionCount) break;  // Command4 is out of the window now
    command4.push_back(TimeClick(app, form.Widget(Control::Command4)));
    if (form.State().QuestionNumber != question + 1) Fail("Command4 did not move on");
  }
}

void PlayReference(FrameWatch& app, std::vector<double>& reference) {
  QWidget window;
  window.resize(794, 428);
  auto* button = new QPushButton("Проверить", &window);
  button->setGeometry(136, 360, 129, 33);
  auto* label = new QLabel(&window);
  label->setGeometry(328, 392, 161, 17);
  QObject::connect(button, &QPushButton::clicked, label,
                   [label] { label->setText(QString::number(label->text().toInt() + 1)); });
  Show(app, window);
  for (int i = 0; i < 2 * QuestionCount; ++i) reference.push_back(TimeClick(app, button));
}

void Print(const char* kind, const std::vector<double>& samples) {
  std::string line = kind;
  for (double ms : samples) line += " " + std::to_string(ms);
  std::puts(line.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const int tests = argc > 1 ? std::atoi(argv[1]) : 50;
  int qtArgc = 1;
  FrameWatch app(qtArgc, argv);
  qtui::SetUpLook();
  // A message box would hold a click inside its own event loop: that is a fault of the run.
  QTimer guard;
  guard.callOnTimeout([] {
    if (QApplication::activeModalWidget() != nullptr) Fail("a message box opened");
  });
  guard.start(50);

  std::vector<double> reference, command2, ignored, command4;
  for (int i = 0; i < tests; ++i) {
    PlayTest(app, command2, ignored, command4);
    PlayReference(app, reference);
  }
  Print("reference", reference);
  Print("command2", command2);
  Print("command2_ignored", ignored);
  Print("command4", command4);
  return 0;
}
