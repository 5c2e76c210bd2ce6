// Linked with the program's own entry: before it starts, this process sees to it that the window
// cannot be made whole, as WINDOW_REFUSED says: "class", its class taken for another window
// procedure; "control N", the Nth child window made inside it refused. The entry is to say so in a
// message box with the error icon and end with a non-zero status; that box is read here and
// closed. Any other box, or none, ends the process with status 0, which the test takes for a
// failure; a window shown instead keeps it running to the test's timeout.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr wchar_t FormClass[] = L"InformationUnitsTest.Form1";

bool boxSeen = false;
int refusedChild = 0;  // counting from 1; 0: none
int childrenMade = 0;

std::wstring TextOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

void Fail(const char* why) {
  std::fprintf(stderr, "%s\n", why);
  std::fflush(stderr);
  ExitProcess(0);
}

bool InsideTheForm(HWND parent) {
  wchar_t name[64] = {};
  GetClassNameW(GetAncestor(parent, GA_ROOT), name, 64);
  return std::wstring(name) == FormClass;
}

// The refused child is not made; the first window activated, which is to be the box: its title,
// text and icon, then OK.
LRESULT CALLBACK Watch(int code, WPARAM window, LPARAM lParam) {
  if (code == HCBT_CREATEWND && refusedChild > 0) {
    const CREATESTRUCTW& made = *reinterpret_cast<const CBT_CREATEWNDW*>(lParam)->lpcs;
    if ((made.style & WS_CHILD) != 0 && made.hwndParent != nullptr &&
        InsideTheForm(made.hwndParent) && ++childrenMade == refusedChild) {
      return 1;
    }
  }
  // What is activated once the box has gone is none of the entry's.
  if (code == HCBT_ACTIVATE && !boxSeen) {
    const auto box = reinterpret_cast<HWND>(window);
    wchar_t name[16] = {};
    GetClassNameW(box, name, 16);
    if (std::wstring(name) != L"#32770") Fail("a window other than a message box opened");
    boxSeen = true;
    if (TextOf(box) != L"Ошибка") Fail("the box's title");
    if (TextOf(GetDlgItem(box, 0xFFFF)) !=
        L"Не удалось открыть окно теста. Программа будет закрыта.") {
      Fail("the box's text");
    }
    HICON icon = nullptr;
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
      if ((GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
        icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
      }
    }
    if (icon != LoadIconW(nullptr, IDI_ERROR)) Fail("the box's icon is not the error icon");
    if (GetDlgItem(box, IDOK) == nullptr) Fail("the box has no OK button");
    PostMessageW(box, WM_COMMAND, IDOK, 0);
  }
  return CallNextHookEx(nullptr, code, window, lParam);
}

struct Refuse {
  Refuse() {
    const char* how = std::getenv("WINDOW_REFUSED");
    if (how == nullptr) Fail("WINDOW_REFUSED is not set");
    if (std::string_view(how) == "class") {
      WNDCLASSEXW other{};
      other.cbSize = sizeof other;
      other.lpfnWndProc = DefWindowProcW;
      other.hInstance = GetModuleHandleW(nullptr);
      other.lpszClassName = FormClass;
      if (RegisterClassExW(&other) == 0) Fail("the class could not be taken");
    } else if (std::sscanf(how, "control %d", &refusedChild) != 1 || refusedChild < 1) {
      Fail("WINDOW_REFUSED is neither \"class\" nor \"control N\"");
    }
    if (SetWindowsHookExW(WH_CBT, Watch, nullptr, GetCurrentThreadId()) == nullptr) {
      Fail("no hook");
    }
    std::atexit([] {
      if (!boxSeen) Fail("the program ended without a message box");
    });
  }
} refuse;

}  // namespace
