#include <windows.h>

#include "clock_random.h"
#include "form1.h"

// The program takes no arguments and reads none.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  ClockRandom random;
  Form1 form(random);
  form.Show();
  return RunMessageLoop(form);
}
