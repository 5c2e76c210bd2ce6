// The reference for the window's start-up: a bare window of the same size in the same kind of
// process.
#include <QWidget>

#include "first_frame.h"

int main(int argc, char** argv) {
  int qtArgc = 1;
  FrameWatch app(qtArgc, argv);
  ReportFirstFrame(app, argc, argv);
  QWidget window;
  window.resize(794, 428);
  window.show();
  return app.exec();
}
