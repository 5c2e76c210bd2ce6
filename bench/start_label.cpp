// The second reference for the window's start-up: the bare window with one line of text, which
// is what drawing any text at all costs in this toolkit (the font configuration, a font file,
// the text shaper).
#include <QLabel>
#include <QWidget>

#include "first_frame.h"

int main(int argc, char** argv) {
  int qtArgc = 1;
  FrameWatch app(qtArgc, argv);
  ReportFirstFrame(app, argc, argv);
  QWidget window;
  window.resize(794, 428);
  QLabel label("Начать тест", &window);
  window.show();
  return app.exec();
}
