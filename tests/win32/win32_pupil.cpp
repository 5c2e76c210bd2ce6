/*
 * Plays a user on a window of this thread and reads back what it does. An action queues real input
 * with SendInput, then Settle pumps the thread's messages until they fall quiet. Meanwhile a 10 ms
 * thread timer looks for an open message box, records it in boxes_ and clicks its OK, while a hook
 * notes the window's own timer ticks. Both callbacks get no object from the system, so they reach
 * the pupil through one static pointer, which allows one pupil at a time. Shot copies the client
 * area from the screen for pixel checks.
 */
#include "win32_pupil.h"

#include <fstream>
#include <stdexcept>

#include "win32/unicode.h"

namespace {

Win32Pupil* watching = nullptr;
// Each look at an open box spends one click; the look after the third ends the box by force.
constexpr int ClicksOnOk = 3;
constexpr UINT SystemTimer = 0x118;

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

// The whole batch goes in one call, so no other input can come between a press and its release.
void Send(std::vector<INPUT> inputs) {
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

INPUT Key(WORD key, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return input;
}

INPUT Button(DWORD flags) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  return input;
}

// In screen coordinates, as SetCursorPos takes them.
POINT Middle(HWND window) {
  RECT place;
  GetWindowRect(window, &place);
  return {(place.left + place.right) / 2, (place.top + place.bottom) / 2};
}

}  // namespace

std::string TextOf(HWND window) { return Utf8(WindowText(window)); }

expected::Rect RectOf(HWND control) {
  RECT place;
  GetWindowRect(control, &place);
  // The rectangle is converted as two points. With the parent's client area starting at (100, 50),
  // a control from (110, 60) to (190, 85) gives {10, 10, 80, 25}.
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
  return {place.left, place.top, place.right - place.left, place.bottom - place.top};
}

Win32Pupil::Win32Pupil(Form1& form, DWORD quietMs)
    : form_(form),
      quietMs_(quietMs),
      watch_(SetTimer(nullptr, 0, 10, Watch)),
      hook_(SetWindowsHookExW(WH_GETMESSAGE, CountTicks, nullptr, GetCurrentThreadId())) {
  if (watching != nullptr) throw std::logic_error("one pupil at a time");
  watching = this;
}

Win32Pupil::~Win32Pupil() {
  KillTimer(nullptr, watch_);
  UnhookWindowsHookEx(hook_);
  watching = nullptr;
}

void Win32Pupil::Settle() {
  // Counting from now makes even an empty queue wait quietMs_, which gives input just sent time to
  // arrive.
  DWORD last = GetTickCount();
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      // Timers are no sign of life: the watch's own comes every few milliseconds, and the
      // system's, such as the one that tracks the mouse over a button, as often.
      if (message.message != WM_TIMER && message.message != SystemTimer) last = GetTickCount();
      // Only noted, so the pump runs on and the caller can still read the outcome.
      if (message.message == WM_QUIT) {
        quit_ = true;
        exitCode_ = static_cast<int>(message.wParam);
        continue;
      }
      if (form_.TranslateKey(message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    if (GetTickCount() - last >= quietMs_) return;
    // Sleeps instead of spinning, but 5 ms at most, so that the quiet time is checked again when
    // nothing comes.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

void Win32Pupil::Click(Control control) { ClickAt(Middle(form_.Window(control))); }

void Win32Pupil::ClickAt(POINT screen) {
  // The button events carry no position and act where the cursor is, so it moves first.
  SetCursorPos(screen.x, screen.y);
  Send({Button(MOUSEEVENTF_LEFTDOWN), Button(MOUSEEVENTF_LEFTUP)});
  Settle();
}

void Win32Pupil::Press(WORD key, bool shift) {
  std::vector<INPUT> keys;
  if (shift) keys.push_back(Key(VK_SHIFT, false));
  keys.push_back(Key(key, false));
  keys.push_back(Key(key, true));
  if (shift) keys.push_back(Key(VK_SHIFT, true));
  Send(keys);
  Settle();
}

std::vector<BoxSeen> Win32Pupil::TakeBoxes() {
  std::vector<BoxSeen> boxes;
  boxes.swap(boxes_);
  return boxes;
}

// Runs inside the message box's own loop, as every timer of the thread does.
void CALLBACK Win32Pupil::Watch(HWND, UINT, UINT_PTR, DWORD) {
  if (watching != nullptr) watching->Look();
}

LRESULT CALLBACK Win32Pupil::CountTicks(int code, WPARAM removed, LPARAM message) {
  const auto& got = *reinterpret_cast<const MSG*>(message);
  // A message peeked at without removal will be seen again, so only removal counts. The window and
  // identifier tests keep out the pupil's own watch timer, which has no window.
  if (code == HC_ACTION && removed == PM_REMOVE && watching != nullptr && got.message == WM_TIMER &&
      got.hwnd == watching->form_.Window() && got.wParam == Form1::Timer1Id) {
    watching->tickTimes_.push_back(std::chrono::steady_clock::now());
  }
  return CallNextHookEx(nullptr, code, removed, message);
}

void Win32Pupil::Look() {
  HWND box = nullptr;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM found) WINAPI -> BOOL {
        // #32770 is the system's window class for dialogs, message boxes among them.
        if (ClassOf(window) != L"#32770" || !IsWindowVisible(window)) return TRUE;
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&box));
  if (box == nullptr) return;
  HWND ok = nullptr;
  // A box is read and recorded at first sight only; later looks at the same handle just find its
  // OK button again.
  if (box != box_) {
    box_ = box;
    clicksOnOk_ = 0;
    BoxSeen seen{TextOf(box), TextOf(GetDlgItem(box, 0xFFFF)),           nullptr, {},
                 false,       GetWindow(box, GW_OWNER) == form_.Window()};
    int buttons = 0;
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
      // Windows and Wine give the icon different identifiers: it is the one icon of the box.
      if (ClassOf(child) == L"Static" &&
          (GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
        seen.icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
      }
      if (ClassOf(child) != L"Button" || !IsWindowVisible(child)) continue;
      seen.buttons.push_back(TextOf(child));
      ++buttons;
      if (GetDlgCtrlID(child) == IDOK) ok = child;
    }
    // OK beside Cancel counts two buttons and gives false; a lone Yes leaves ok null and gives
    // false too.
    seen.okOnly = buttons == 1 && ok != nullptr;
    boxes_.push_back(seen);
    if (whileOpen_) {
      std::function<void()> action;
      // Emptied before the call, so an action that pumps messages, and so comes back into Look,
      // does not run twice.
      action.swap(whileOpen_);
      action();
    }
  } else {
    ok = GetDlgItem(box, IDOK);
  }
  if (ok == nullptr || clicksOnOk_ == ClicksOnOk) {
    // The first trouble is kept; later ones do not overwrite it.
    if (trouble_.empty()) {
      trouble_ = ok == nullptr ? "a message box without an OK button"
                               : "a message box that clicks on OK did not close";
    }
    // Ends the box as if OK was pressed, so that the code waiting on it returns and the test can
    // go on to report the trouble.
    EndDialog(box, IDOK);
    return;
  }
  ++clicksOnOk_;
  SetCursorPos(Middle(ok).x, Middle(ok).y);
  // No Settle here: the loop that ran this timer goes on to handle the click.
  Send({Button(MOUSEEVENTF_LEFTDOWN), Button(MOUSEEVENTF_LEFTUP)});
}

Shot Shot::Of(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  Shot shot;
  shot.width_ = client.right;
  shot.height_ = client.bottom;
  shot.pixels_.resize(static_cast<std::size_t>(shot.width_) * shot.height_);
  // The screen's own context, so the copy has what is really seen, including anything that covers
  // the window.
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, shot.width_, shot.height_);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, shot.width_, shot.height_, screen, origin.x, origin.y, SRCCOPY);
  // GetDIBits requires that the bitmap is not selected into a context.
  SelectObject(memory, old);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = shot.width_;
  // A negative height asks for the top row first, so pixel (x, y) is at y * width_ + x.
  info.bmiHeader.biHeight = -shot.height_;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  GetDIBits(memory, bitmap, 0, static_cast<UINT>(shot.height_), shot.pixels_.data(), &info,
            DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return shot;
}

expected::Colour Shot::At(int x, int y) const {
  // No real colour equals this, so Count passes over the parts of a rectangle that lie outside the
  // shot. Inside, 0x00FF8000 gives {255, 128, 0}.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {-1, -1, -1};
  const std::uint32_t pixel = pixels_[static_cast<std::size_t>(y) * width_ + x];
  return {static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
          static_cast<int>(pixel & 0xFF)};
}

int Shot::Count(expected::Rect area, expected::Colour colour) const {
  int count = 0;
  for (int y = area.top; y < area.top + area.height; ++y) {
    // Only exact matches count; a pixel blended at a letter's edge does not.
    for (int x = area.left; x < area.left + area.width; ++x) count += At(x, y) == colour;
  }
  return count;
}

void Shot::Save(const std::string& name) const {
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = width_;
  header.biHeight = -height_;
  header.biPlanes = 1;
  header.biBitCount = 32;
  header.biCompression = BI_RGB;
  const DWORD bytes = static_cast<DWORD>(pixels_.size() * sizeof(std::uint32_t));
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;
  // The pixels follow both headers, 14 + 40 = 54 bytes in. A 10 by 5 shot has 200 bytes of pixels,
  // so its file is 254 bytes long.
  file.bfOffBits = sizeof file + sizeof header;
  file.bfSize = file.bfOffBits + bytes;
  std::ofstream out(name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&file), sizeof file);
  out.write(reinterpret_cast<const char*>(&header), sizeof header);
  out.write(reinterpret_cast<const char*>(pixels_.data()), bytes);
}
