// The second reference for the program's start-up: the bare window with one line of text, which
// is what drawing any text at all costs in this toolkit (the font configuration, a font file,
// the text shaper).
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int, char* argv[]) {
  int argc = 1;
  QApplication application(argc, argv);
  QWidget window;
  window.resize(794, 428);
  QLabel label("Начать тест", &window);
  window.show();
  return QApplication::exec();
}
