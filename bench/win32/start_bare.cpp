// The references for the Windows program's start-up: a bare window of the same client size and
// border, with its background brush, in the same kind of process; built with ONE_LABEL, the same
// window with one label, which is what drawing any text at all costs (under Wine: its font
// system, which reads every installed font).
#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam)
                                WINAPI -> LRESULT {
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(window, message, wParam, lParam);
  };
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = CreateSolidBrush(RGB(192, 255, 192));
  windowClass.lpszClassName = L"Bare";
  RegisterClassExW(&windowClass);
  constexpr DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
  RECT outer{117, 169, 117 + 794, 169 + 428};
  AdjustWindowRectEx(&outer, style, FALSE, 0);
  const HWND window =
      CreateWindowExW(0, L"Bare", L"Bare", style, outer.left, outer.top, outer.right - outer.left,
                      outer.bottom - outer.top, nullptr, nullptr, instance, nullptr);
#ifdef ONE_LABEL
  const HWND label = CreateWindowExW(0, L"STATIC", L"Начать тест", WS_CHILD | WS_VISIBLE, 0, 0, 137,
                                     33, window, nullptr, instance, nullptr);
  const HFONT font =
      CreateFontW(-16, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, RUSSIAN_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Arial");
  SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
#endif
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
