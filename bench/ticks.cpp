// The window left open with its clock ticking: prints, for every frame painted, the widgets it
// repainted ("frame Label13"), and at the end how many ticks there were.
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "frame_watch.h"
#include "qt/form1.h"

using qtui::Form1;

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 60.5;
  int qtArgc = 1;
  FrameWatch app(qtArgc, argv);
  qtui::SetUpLook();
  ClockRandom random;
  Form1 form(random);
  form.show();
  if (!app.WaitForFrame(0)) {
    std::fprintf(stderr, "the window painted no first frame\n");
    return 1;
  }
  // What follows the first frame at once (activation, focus) is part of opening, not of a
  // tick; the first tick comes a second after the window opened.
  app.processEvents();

  std::set<std::string> painted;
  // The window's controls by their names, any other widget by its class.
  app.onPaint = [&](QWidget* widget) {
    const QString name = widget->objectName();
    painted.insert(name.isEmpty() ? widget->metaObject()->className() : name.toStdString());
  };
  app.onFrame = [&] {
    std::string line = "frame";
    for (const std::string& name : painted) line += " " + name;
    std::puts(line.c_str());
    painted.clear();
  };
  const int ticksBefore = form.State().ElapsedSeconds;
  QTimer::singleShot(static_cast<int>(seconds * 1000), &app, &QApplication::quit);
  app.exec();
  std::printf("ticks %d\n", form.State().ElapsedSeconds - ticksBefore);
  return 0;
}
