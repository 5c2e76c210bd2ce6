#include <QApplication>

#include "form1.h"

int main(int, char* argv[]) {
  // The program takes no arguments: Qt is shown none of them either.
  int argc = 1;
  QApplication application(argc, argv);
  SetUpLook();
  Form1 form;
  form.show();
  return QApplication::exec();
}
