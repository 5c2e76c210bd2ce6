#include <QApplication>
#include <thread>

#include "form1.h"

int main(int, char* argv[]) {
  std::thread fonts(ReadFontConfiguration);
  // The program takes no arguments: Qt is shown none of them either.
  int argc = 1;
  QApplication application(argc, argv);
  fonts.join();
  SetUpLook();
  ClockRandom random;
  Form1 form(random);
  form.show();
  return QApplication::exec();
}
