// The floor of the Windows window's start-up: the same window as it opens, written the plainest
// way the Win32 API allows, from the layout table's values only. Same child windows of the same
// classes, places, texts, fonts, colours, icon and title picture; no engine, no clock, nothing for
// a screen reader. floor_check holds its screen to the program's.
#include <windows.h>

#include <array>
#include <cmath>
#include <string>

#include "form1_layout.h"

namespace {

constexpr int TitlePicture = 101;
constexpr int FirstId = 100;  // clear of IDOK and IDCANCEL

std::array<HBRUSH, Form1Controls.size()> brushes{};
HBITMAP title = nullptr;

int Px(int twips) { return MulDiv(twips, 96, 1440); }

std::wstring Wide(std::string_view text) {
  std::wstring wide(static_cast<std::size_t>(MultiByteToWideChar(
                        CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0)),
                    L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                      static_cast<int>(wide.size()));
  return wide;
}

COLORREF Colour(Rgb rgb) { return RGB(rgb.red, rgb.green, rgb.blue); }

// The row of a child window, by its identifier.
std::size_t RowOf(HWND control) {
  return static_cast<std::size_t>(GetDlgCtrlID(control) - FirstId);
}

// A command button: its face in its own colour, raised, the caption in the standard colour.
void DrawButton(const DRAWITEMSTRUCT& item) {
  RECT face = item.rcItem;
  const bool pressed = (item.itemState & ODS_SELECTED) != 0;
  DrawEdge(item.hDC, &face, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST);
  FillRect(item.hDC, &face, brushes[RowOf(item.hwndItem)]);
  wchar_t caption[64];
  GetWindowTextW(item.hwndItem, caption, 64);
  RECT text = face;
  if (pressed) OffsetRect(&text, 1, 1);
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, GetSysColor(COLOR_BTNTEXT));
  SelectObject(item.hDC, reinterpret_cast<HFONT>(SendMessageW(item.hwndItem, WM_GETFONT, 0, 0)));
  DrawTextW(item.hDC, caption, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if ((item.itemState & ODS_FOCUS) != 0 && (item.itemState & ODS_NOFOCUSRECT) == 0) {
    InflateRect(&face, -2, -2);
    DrawFocusRect(item.hDC, &face);
  }
}

// The title picture at the top left, cut off at the border.
void DrawPicture(const DRAWITEMSTRUCT& item) {
  const HDC picture = CreateCompatibleDC(item.hDC);
  SelectObject(picture, title);
  BitBlt(item.hDC, 0, 0, item.rcItem.right, item.rcItem.bottom, picture, 0, 0, SRCCOPY);
  DeleteDC(picture);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      const ControlRow& row = Form1Controls[RowOf(reinterpret_cast<HWND>(lParam))];
      const auto dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, row.textColor ? Colour(*row.textColor) : GetSysColor(COLOR_BTNTEXT));
      SetBkColor(dc, Colour(row.background.value_or(Form1BackColor)));
      return reinterpret_cast<LRESULT>(brushes[RowOf(reinterpret_cast<HWND>(lParam))]);
    }
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item.CtlType == ODT_STATIC) {
        DrawPicture(item);
      } else {
        DrawButton(item);
      }
      return TRUE;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

HWND Make(const ControlRow& row, HWND parent) {
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (row.shown ? WS_VISIBLE : 0);
  const wchar_t* windowClass = L"BUTTON";
  DWORD extended = 0;
  switch (row.kind) {
    case Kind::Label:
      windowClass = L"STATIC";
      style |= SS_NOPREFIX | (row.alignment == Alignment::Centre  ? SS_CENTER
                              : row.alignment == Alignment::Right ? SS_RIGHT
                                                                  : SS_LEFT);
      break;
    case Kind::Frame:
      style |= BS_GROUPBOX;
      break;
    case Kind::CommandButton:
      style |= BS_OWNERDRAW;
      break;
    case Kind::OptionButton:
      style |= BS_AUTORADIOBUTTON | (row.control == Control::Option1 ? WS_GROUP : 0);
      break;
    case Kind::PictureBox:
      windowClass = L"STATIC";
      style |= SS_OWNERDRAW;
      extended = WS_EX_STATICEDGE;
      break;
  }
  const std::size_t index = static_cast<std::size_t>(&row - Form1Controls.data());
  brushes[index] = CreateSolidBrush(Colour(row.background.value_or(Form1BackColor)));
  const HWND control = CreateWindowExW(
      extended, windowClass, Wide(row.caption).c_str(), style, Px(row.left), Px(row.top),
      Px(row.width), Px(row.height), parent,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(FirstId + static_cast<int>(index))),
      GetModuleHandleW(nullptr), nullptr);
  if (!row.font.family.empty()) {
    const HFONT font =
        CreateFontW(-static_cast<int>(std::lround(row.font.points * 96 / 72)), 0, 0, 0,
                    row.font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, RUSSIAN_CHARSET,
                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                    DEFAULT_PITCH | FF_DONTCARE, Wide(row.font.family).c_str());
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  return control;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  title = LoadBitmapW(instance, MAKEINTRESOURCEW(TitlePicture));
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = CreateSolidBrush(Colour(Form1BackColor));
  windowClass.lpszClassName = L"Floor";
  RegisterClassExW(&windowClass);

  constexpr DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  RECT outer{Px(Form1ScreenLeft), Px(Form1ScreenTop), Px(Form1ScreenLeft + Form1ClientWidth),
             Px(Form1ScreenTop + Form1ClientHeight)};
  AdjustWindowRectEx(&outer, style, FALSE, 0);
  const HWND window = CreateWindowExW(0, L"Floor", Wide(Form1Caption).c_str(), style, outer.left,
                                      outer.top, outer.right - outer.left, outer.bottom - outer.top,
                                      nullptr, nullptr, instance, nullptr);

  // A new child lies beneath those made before it: the top of the stacking first. Labels lie
  // beneath every other control, and of the rest the later row lies above.
  HWND frame = nullptr;
  HWND focus = nullptr;
  for (const bool labels : {false, true}) {
    for (auto row = Form1Controls.rbegin(); row != Form1Controls.rend(); ++row) {
      if ((row->kind == Kind::Label) != labels || row->container != Control::Form1) continue;
      const HWND control = Make(*row, window);
      if (row->control == Control::Frame1) frame = control;
      if (row->control == Control::Command1) focus = control;
    }
  }
  // The options are hidden as the window opens: the frame need not pass their colours on.
  for (const ControlRow& row : Form1Controls) {
    if (row.container == Control::Frame1) Make(row, frame);
  }

  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  SetFocus(focus);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
