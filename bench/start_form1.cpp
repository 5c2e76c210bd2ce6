// The window's start-up, made as the program makes it, up to its first painted frame.
#include "first_frame.h"
#include "form1.h"

int main(int argc, char** argv) {
  // As the program does: Qt is shown no arguments.
  int qtArgc = 1;
  FrameWatch app(qtArgc, argv);
  ReportFirstFrame(app, argc, argv);
  SetUpLook();
  Form1 form;
  form.show();
  return app.exec();
}
