// The reference for the program's start-up: a bare window of the same size in the same kind of
// process.
#include <QApplication>
#include <QWidget>

int main(int, char* argv[]) {
  int argc = 1;
  QApplication application(argc, argv);
  QWidget window;
  window.resize(794, 428);
  window.show();
  return QApplication::exec();
}
