#include <windows.h>

#include "clock_random.h"
#include "win32/form1.h"

// The program takes no arguments and reads none.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  ClockRandom random;
  win32ui::Form1 form(random);
  form.Show();
  return win32ui::RunMessageLoop(form);
}
