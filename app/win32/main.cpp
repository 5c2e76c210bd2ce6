#include <windows.h>

#include "clock_random.h"
#include "win32/form1.h"

// The program takes no arguments and reads none.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  ClockRandom random;
  win32ui::Form1 form(random);
  // Never a process without a window: the pupil would see nothing, and the installer would take it
  // for an open program.
  if (!form.Made()) {
    MessageBoxW(nullptr, L"Не удалось открыть окно теста. Программа будет закрыта.", L"Ошибка",
                MB_OK | MB_ICONERROR);
    return 1;
  }
  form.Show();
  return win32ui::RunMessageLoop(form);
}
