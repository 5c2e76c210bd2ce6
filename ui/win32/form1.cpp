#include "win32/form1.h"

#include <uxtheme.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "form1_rules.h"
#include "win32/resources.h"
#include "win32/unicode.h"

namespace win32ui {

namespace {

constexpr wchar_t WindowClass[] = L"InformationUnitsTest.Form1";
// Child window identifiers: clear of IDOK and IDCANCEL, which Enter and Esc would stand for.
constexpr int FirstControlId = 100;

int IdOf(Control control) { return FirstControlId + static_cast<int>(control); }

// Windows 8's event, raised on 7 as well: a reader that knows it reads it there too.
constexpr DWORD LiveRegionChanged = 0x8019;

// What a screen reader says of a control besides its caption; empty where nothing.
std::wstring DescriptionOf(Control control) {
  const form1::Spoken* spoken = form1::SpokenOf(control);
  return spoken == nullptr ? std::wstring() : Wide(spoken->description);
}

int Pixels(int twips, UINT dpi) { return form1::Pixels(twips, static_cast<int>(dpi)); }

COLORREF ColorOf(Rgb color) { return RGB(color.red, color.green, color.blue); }

// A caption as the control's class shows it: buttons and group boxes read "&" as an access key.
std::wstring Shown(Kind kind, std::string_view text) {
  return Wide(kind == Kind::Label ? std::string(text) : form1::EscapeAccessKeys(text));
}

// What Windows 7 lacks is looked up at run time: per-monitor DPI came with Windows 10.
template <typename Function>
Function User32(const char* name) {
  const FARPROC found = GetProcAddress(GetModuleHandleW(L"user32.dll"), name);
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

UINT DpiOf(HWND window) {
  static const auto getDpiForWindow = User32<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
  // 0 when it fails.
  if (getDpiForWindow != nullptr && window != nullptr) {
    if (const UINT dpi = getDpiForWindow(window); dpi != 0) return dpi;
  }
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return static_cast<UINT>(dpi);
}

RECT WindowRectFor(RECT client, DWORD style, UINT dpi) {
  static const auto adjustForDpi =
      User32<BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT)>("AdjustWindowRectExForDpi");
  if (adjustForDpi != nullptr) {
    adjustForDpi(&client, style, FALSE, 0, dpi);
  } else {
    AdjustWindowRectEx(&client, style, FALSE, 0);
  }
  return client;
}

// Fixed border with a close box: no minimise or maximise box, no sizing frame.
constexpr DWORD WindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;

DWORD StyleOf(const ControlRow& row) {
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (row.shown ? WS_VISIBLE : 0);
  switch (row.kind) {
    case Kind::Label:
      style |= SS_NOPREFIX;
      if (row.alignment == Alignment::Centre) return style | SS_CENTER;
      if (row.alignment == Alignment::Right) return style | SS_RIGHT;
      return style | SS_LEFT;
    case Kind::Frame:
      return style | WS_CLIPCHILDREN | BS_GROUPBOX;
    case Kind::CommandButton:
      return style | BS_OWNERDRAW;
    case Kind::OptionButton:
      return style | BS_AUTORADIOBUTTON | (row.control == Control::Option1 ? WS_GROUP : 0);
    case Kind::PictureBox:
      return style | SS_OWNERDRAW;
  }
  return style;
}

}  // namespace

class Form1::Drawing final : public form1::WindowDrawing {
 public:
  explicit Drawing(Form1& form) : form_(form) {}

  void DrawCaption(Control control, std::string_view text) override {
    const ControlWindow& target = form_.At(control);
    SetWindowTextW(target.window, Shown(target.row->kind, text).c_str());
  }

  bool IsSelected(Control option) const override { return form_.IsSelected(option); }

  void DrawSelected(Control option, bool selected) override {
    if (selected) {
      CheckRadioButton(form_.At(Control::Frame1).window, IdOf(Control::Option1),
                       IdOf(Control::Option4), IdOf(option));
    } else {
      SendMessageW(form_.At(option).window, BM_SETCHECK, BST_UNCHECKED, 0);
    }
  }

  void DrawVisible(Control control, bool visible) override {
    const HWND window = form_.At(control).window;
    // A hidden control would keep the keyboard, and Space would still press it.
    if (!visible && GetFocus() == window) form_.Focus(1);
    ShowWindow(window, visible ? SW_SHOWNA : SW_HIDE);
  }

  void DrawBackColor(Control control, Rgb color) override {
    ControlWindow& target = form_.At(control);
    DeleteObject(target.brush);
    target.brush = CreateSolidBrush(ColorOf(color));
    InvalidateRect(target.window, nullptr, TRUE);
  }

  // The runtime holds the place, which Place reads.
  void DrawPlace(Control control, int, int) override { form_.Place(control); }

  void DrawEnabled(Control control, bool enabled) override {
    if (control != Control::Timer1) {
      EnableWindow(form_.At(control).window, enabled);
    } else if (enabled) {
      form_.timerRunning_ = SetTimer(form_.window_, Timer1Id, Timer1Interval, nullptr) != 0;
    } else {
      KillTimer(form_.window_, Timer1Id);
      form_.timerRunning_ = false;
    }
  }

  void ShowMessageBox(std::string_view prompt, MsgBoxStyle style, std::string_view title) override {
    UINT icon = 0;
    switch (style) {
      case MsgBoxStyle::Question:
        icon = MB_ICONQUESTION;
        break;
      case MsgBoxStyle::Information:
        icon = MB_ICONINFORMATION;
        break;
    }
    MessageBoxW(form_.window_, Wide(prompt).c_str(), Wide(title).c_str(), MB_OK | icon);
  }

  // The announcer's new name, raised as a live region's change: what readers on Windows 7 to 11
  // read out at once, wherever the focus is.
  void Announce(std::string_view text) override {
    SetWindowTextW(form_.announcer_, Wide(text).c_str());
    NotifyWinEvent(LiveRegionChanged, form_.announcer_, OBJID_CLIENT, CHILDID_SELF);
  }

  // The window goes from the screen at once; it is destroyed with Form1.
  void CloseWindow() override {
    DrawEnabled(Control::Timer1, false);
    ShowWindow(form_.window_, SW_HIDE);
    PostQuitMessage(0);
  }

 private:
  Form1& form_;
};

Form1::Form1(RandomSource& random)
    : drawing_(std::make_unique<Drawing>(*this)), runtime_(*drawing_, random) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  dpi_ = DpiOf(nullptr);
  background_ = CreateSolidBrush(ColorOf(Form1BackColor));
  title_ = static_cast<HBITMAP>(
      LoadImageW(instance, MAKEINTRESOURCEW(IDB_TITLE), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  if (title_ == nullptr) return;
  icon_ =
      static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_FORM1), IMAGE_ICON,
                                    GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
  smallIcon_ = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_FORM1), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXSMICON),
                                             GetSystemMetrics(SM_CYSMICON), 0));

  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = icon_;
  windowClass.hIconSm = smallIcon_;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = background_;
  windowClass.lpszClassName = WindowClass;
  registered_ = RegisterClassExW(&windowClass) != 0;
  // Another window procedure would be given this window's messages.
  if (!registered_) return;

  const auto outer = [](UINT dpi) {
    const RECT client{Pixels(Form1ScreenLeft, dpi), Pixels(Form1ScreenTop, dpi),
                      Pixels(Form1ScreenLeft + Form1ClientWidth, dpi),
                      Pixels(Form1ScreenTop + Form1ClientHeight, dpi)};
    return WindowRectFor(client, WindowStyle, dpi);
  };
  RECT place = outer(dpi_);
  window_ = CreateWindowExW(0, WindowClass, Wide(Form1Caption).c_str(), WindowStyle, place.left,
                            place.top, place.right - place.left, place.bottom - place.top, nullptr,
                            nullptr, instance, this);
  if (window_ == nullptr) return;

  At(Control::Form1) = {nullptr, window_, nullptr};
  // Under Wine each later move, restacking or caption of a child is another call to its server.
  const bool controlsMade =
      std::ranges::all_of(CreationOrder(), [this](const ControlRow* row) { return Create(*row); });
  // Shown but of no size: a screen reader passes over what is hidden, a pupil sees nothing.
  if (controlsMade) {
    announcer_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_NOPREFIX, 0, 0, 0, 0,
                                 window_, nullptr, instance, nullptr);
  }
  // A window without one of its controls would show a test that cannot be taken.
  if (announcer_ == nullptr) {
    DestroyWindow(window_);
    window_ = nullptr;
    return;
  }
  // On a monitor of another scale than the system's, the window learns its own only now.
  if (const UINT dpi = DpiOf(window_); dpi != dpi_) {
    place = outer(dpi);
    SetWindowPos(window_, nullptr, place.left, place.top, place.right - place.left,
                 place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
    Scale(dpi);
  }
  drawing_->DrawEnabled(Control::Timer1, true);
}

Form1::~Form1() {
  if (window_ != nullptr) DestroyWindow(window_);
  if (registered_) UnregisterClassW(WindowClass, GetModuleHandleW(nullptr));
  for (const auto& [key, font] : fonts_) DeleteObject(font);
  for (const ControlWindow& control : controls_) {
    if (control.brush != nullptr) DeleteObject(control.brush);
  }
  DeleteObject(background_);
  DeleteObject(title_);
  DestroyIcon(icon_);
  DestroyIcon(smallIcon_);
}

// Each child is made in its final place, size, caption and font, and lies beneath those made
// before it: the top of the stacking first. The options come after their frame.
std::vector<const ControlRow*> Form1::CreationOrder() {
  std::vector<const ControlRow*> order;
  for (Control container : {Control::Form1, Control::Frame1}) {
    const std::vector<Control> stacking = form1::StackingBottomToTop(container);
    for (auto control = stacking.rbegin(); control != stacking.rend(); ++control) {
      order.push_back(FindControlRow(*control));
    }
  }
  return order;
}

bool Form1::Create(const ControlRow& row) {
  const wchar_t* windowClass =
      row.kind == Kind::Label || row.kind == Kind::PictureBox ? L"STATIC" : L"BUTTON";
  const DWORD extended = row.kind == Kind::PictureBox ? WS_EX_STATICEDGE : 0;
  const std::wstring caption =
      row.kind == Kind::PictureBox ? Wide(TitlePictureText) : Shown(row.kind, row.caption);
  const form1::ControlState& state = runtime_[row.control];
  const HWND window = CreateWindowExW(
      extended, windowClass, caption.c_str(), StyleOf(row), Pixels(state.left, dpi_),
      Pixels(state.top, dpi_), Pixels(row.width, dpi_), Pixels(row.height, dpi_),
      At(row.container).window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IdOf(row.control))),
      GetModuleHandleW(nullptr), nullptr);
  if (window == nullptr) return false;
  At(row.control) = {&row, window, CreateSolidBrush(ColorOf(state.backColor))};
  // With visual styles the group box and the options would draw their text in the theme's colour
  // (under Wine in its font too), not in the table's. A class list that names no theme's class
  // gives them the classic look, in the colour and font the window gives; Wine reads empty names
  // as none given and keeps the theme.
  if (row.kind == Kind::Frame || row.kind == Kind::OptionButton) SetWindowTheme(window, L" ", L" ");
  // Subclassed in place of the class's procedure, not through SetWindowSubclass, whose data Wine
  // keeps as a window property: one round trip to wineserver at every message, some hundred
  // before the first frame. A control's GWLP_USERDATA is the program's own.
  if (row.kind == Kind::Frame || row.kind == Kind::CommandButton ||
      !DescriptionOf(row.control).empty()) {
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    At(row.control).original = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ControlProc)));
  }
  // Not drawn yet: the window is shown only once every control is made.
  if (!row.font.family.empty()) {
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(row.font)), FALSE);
  }
  return true;
}

void Form1::Scale(UINT dpi) {
  dpi_ = dpi;
  for (const auto& [key, font] : fonts_) DeleteObject(font);
  fonts_.clear();
  for (const ControlRow& row : Form1Controls) {
    Place(row.control);
    if (!row.font.family.empty()) {
      SendMessageW(At(row.control).window, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(row.font)),
                   TRUE);
    }
  }
}

void Form1::Place(Control control) {
  const form1::ControlState& place = runtime_[control];
  const ControlRow& row = *At(control).row;
  SetWindowPos(At(control).window, nullptr, Pixels(place.left, dpi_), Pixels(place.top, dpi_),
               Pixels(row.width, dpi_), Pixels(row.height, dpi_), SWP_NOZORDER | SWP_NOACTIVATE);
}

HFONT Form1::FontOf(const FontSpec& given) {
  HFONT& font = fonts_[{given.family, given.points, given.bold}];
  if (font == nullptr) {
    const int height = form1::FontPixels(given.points, static_cast<int>(dpi_));
    font = CreateFontW(-height, 0, 0, 0, given.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                       RUSSIAN_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, Wide(given.family).c_str());
  }
  return font;
}

void Form1::Show() {
  ShowWindow(window_, SW_SHOWNORMAL);
  UpdateWindow(window_);
  focus_ = At(Control::Command1).window;
  SetFocus(focus_);
}

HWND Form1::Window(Control control) const {
  return control == Control::Timer1 ? nullptr : At(control).window;
}

Form1::ControlWindow* Form1::Find(HWND window) {
  const auto found = std::ranges::find(controls_, window, &ControlWindow::window);
  return found == controls_.end() || found->row == nullptr ? nullptr : &*found;
}

LRESULT CALLBACK Form1::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* form = static_cast<Form1*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    form->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  auto* form = reinterpret_cast<Form1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (form == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  return form->Handle(message, wParam, lParam);
}

// Frame1 is the options' parent, command buttons take a double click as a second click, and a
// described control tells a screen reader its description.
LRESULT CALLBACK Form1::ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<Form1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  const WNDPROC original = self->Find(window)->original;
  switch (message) {
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return reinterpret_cast<LRESULT>(
          self->Brush(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)));
    case WM_COMMAND:
      return self->Handle(message, wParam, lParam);
    case WM_ERASEBKGND:
      if (window != self->At(Control::Frame1).window) break;
      return 1;
    case WM_PAINT:
      if (window != self->At(Control::Frame1).window) break;
      self->PaintFrame();
      return 0;
    case WM_LBUTTONDBLCLK:
      if (window == self->At(Control::Frame1).window) break;
      return CallWindowProcW(original, window, WM_LBUTTONDOWN, wParam, lParam);
    case WM_GETOBJECT: {
      if (static_cast<DWORD>(lParam) != static_cast<DWORD>(OBJID_CLIENT)) break;
      const ControlWindow* control = self->Find(window);
      if (control == nullptr) break;
      if (std::wstring description = DescriptionOf(control->row->control); !description.empty()) {
        if (const LRESULT object =
                self->accessible_.DescribedObject(window, wParam, std::move(description));
            object > 0) {
          return object;
        }
      }
      break;
    }
    default:
      break;
  }
  return CallWindowProcW(original, window, message, wParam, lParam);
}

LRESULT Form1::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED) {
        const ControlWindow* control = Find(reinterpret_cast<HWND>(lParam));
        if (control != nullptr && form1::Form1Runtime::TakesClicks(control->row->control)) {
          runtime_.Click(control->row->control);
        }
      }
      return 0;
    case WM_TIMER:
      if (wParam == Timer1Id) runtime_.Tick();
      return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return reinterpret_cast<LRESULT>(
          Brush(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)));
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item.CtlType == ODT_STATIC) {
        DrawPicture(item);
      } else {
        DrawButton(item);
      }
      return TRUE;
    }
    case WM_ACTIVATE:
      // A plain window forgets which control had the focus when another window takes it.
      if (LOWORD(wParam) == WA_INACTIVE) {
        if (HWND focus = GetFocus(); focus != nullptr && IsChild(window_, focus)) focus_ = focus;
        return 0;
      }
      if (focus_ == nullptr) break;
      // Hidden meanwhile (while a message box had the keyboard): the next stop instead.
      if (IsWindowVisible(focus_)) {
        SetFocus(focus_);
      } else {
        Focus(1);
      }
      return 0;
    case WM_DPICHANGED: {
      Scale(HIWORD(wParam));
      const auto& suggested = *reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(window_, nullptr, suggested.left, suggested.top,
                   suggested.right - suggested.left, suggested.bottom - suggested.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_CLOSE:
      runtime_.Closed();
      drawing_->CloseWindow();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

HBRUSH Form1::Brush(HDC dc, HWND window) {
  const ControlWindow* control = Find(window);
  if (control == nullptr) return background_;
  const std::optional<Rgb> text = control->row->textColor;
  SetTextColor(dc, text ? ColorOf(*text) : GetSysColor(COLOR_BTNTEXT));
  SetBkColor(dc, ColorOf(runtime_[control->row->control].backColor));
  return control->brush;
}

// The face in the button's own colour, the caption in the standard one; raised, or sunken while
// pressed, with the focus rectangle inside.
void Form1::DrawButton(const DRAWITEMSTRUCT& item) {
  const ControlWindow* control = Find(item.hwndItem);
  if (control == nullptr) return;
  const bool pressed = (item.itemState & ODS_SELECTED) != 0;
  RECT face = item.rcItem;
  DrawEdge(item.hDC, &face, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST);
  FillRect(item.hDC, &face, control->brush);
  RECT caption = face;
  if (pressed) OffsetRect(&caption, 1, 1);
  const HGDIOBJ oldFont = SelectObject(item.hDC, FontOf(control->row->font));
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, GetSysColor(COLOR_BTNTEXT));
  const std::wstring text = WindowText(item.hwndItem);
  DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &caption,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(item.hDC, oldFont);
  if ((item.itemState & ODS_FOCUS) != 0 && (item.itemState & ODS_NOFOCUSRECT) == 0) {
    const int inset = Pixels(30, dpi_);
    InflateRect(&face, -inset, -inset);
    DrawFocusRect(item.hDC, &face);
  }
}

// The group box itself, since neither its classic nor its themed look draws the caption in the
// colour the window gives it on every system. Its inside too: the parent does not paint beneath
// its children.
void Form1::PaintFrame() {
  const ControlWindow& frame = At(Control::Frame1);
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(frame.window, &paint);
  RECT inside;
  GetClientRect(frame.window, &inside);
  FillRect(dc, &inside, frame.brush);
  const HGDIOBJ oldFont = SelectObject(dc, FontOf(frame.row->font));
  TEXTMETRICW metrics;
  GetTextMetricsW(dc, &metrics);
  RECT edge = inside;
  edge.top += metrics.tmHeight / 2;
  DrawEdge(dc, &edge, EDGE_ETCHED, BF_RECT);
  if (const std::wstring caption = WindowText(frame.window); !caption.empty()) {
    const int indent = MulDiv(8, static_cast<int>(dpi_), 96);
    RECT place{indent, 0, inside.right - indent, metrics.tmHeight};
    // The caption's "&&" are its "&": drawn as the button class would, with no access key.
    constexpr UINT Format = DT_SINGLELINE | DT_HIDEPREFIX | DT_END_ELLIPSIS;
    DrawTextW(dc, caption.c_str(), -1, &place, Format | DT_CALCRECT);
    place.right = std::min(place.right, inside.right - indent);
    RECT gap = place;
    InflateRect(&gap, 2, 0);
    FillRect(dc, &gap, frame.brush);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(
        dc, frame.row->textColor ? ColorOf(*frame.row->textColor) : GetSysColor(COLOR_BTNTEXT));
    DrawTextW(dc, caption.c_str(), -1, &place, Format);
  }
  SelectObject(dc, oldFont);
  EndPaint(frame.window, &paint);
}

// The title picture at the inner top-left corner, cut off at the border. On a scaled monitor each
// pixel grows with the scale; at whole scales into a square of pixels, between them smoothed.
void Form1::DrawPicture(const DRAWITEMSTRUCT& item) {
  BITMAP bitmap{};
  GetObjectW(title_, sizeof bitmap, &bitmap);
  const HDC source = CreateCompatibleDC(item.hDC);
  const HGDIOBJ old = SelectObject(source, title_);
  const int width = MulDiv(bitmap.bmWidth, static_cast<int>(dpi_), 96);
  const int height = MulDiv(bitmap.bmHeight, static_cast<int>(dpi_), 96);
  if (dpi_ % 96 == 0) {
    SetStretchBltMode(item.hDC, COLORONCOLOR);
  } else {
    SetStretchBltMode(item.hDC, HALFTONE);
    SetBrushOrgEx(item.hDC, 0, 0, nullptr);
  }
  StretchBlt(item.hDC, 0, 0, width, height, source, 0, 0, bitmap.bmWidth, bitmap.bmHeight, SRCCOPY);
  SelectObject(source, old);
  DeleteDC(source);
}

bool Form1::TranslateKey(const MSG& message) {
  if (message.message != WM_KEYDOWN ||
      (message.hwnd != window_ && !IsChild(window_, message.hwnd))) {
    return false;
  }
  const HWND focus = GetFocus();
  const ControlWindow* focused = Find(focus);
  const Kind kind = focused != nullptr ? focused->row->kind : Kind::Label;
  switch (message.wParam) {
    case VK_TAB:
      Focus(GetKeyState(VK_SHIFT) < 0 ? -1 : 1);
      return true;
    case VK_UP:
    case VK_LEFT:
    case VK_DOWN:
    case VK_RIGHT:
      if (kind != Kind::OptionButton) return false;
      MoveWithinOptions(message.wParam == VK_UP || message.wParam == VK_LEFT ? -1 : 1);
      return true;
    case VK_RETURN:
      // As Space does; where no button has the focus, Enter does nothing.
      if (kind == Kind::CommandButton) SendMessageW(focus, BM_CLICK, 0, 0);
      return true;
    case VK_ESCAPE:
      return true;
    default:
      return false;
  }
}

// The dialog manager's Tab follows the stacking; this one the tab order, passing over labels, the
// frame and whatever is hidden. The four options are one stop: the selected one, or the first.
void Form1::Focus(int step) {
  std::vector<std::vector<HWND>> stops;
  for (const std::vector<Control>& stop : form1::TabStops()) {
    stops.emplace_back();
    for (Control control : stop) stops.back().push_back(At(control).window);
  }
  const auto target = [](const std::vector<HWND>& stop) -> HWND {
    HWND first = nullptr;
    for (HWND window : stop) {
      if (!IsWindowVisible(window) || !IsWindowEnabled(window)) continue;
      if (SendMessageW(window, BM_GETCHECK, 0, 0) == BST_CHECKED) return window;
      if (first == nullptr) first = window;
    }
    return first;
  };

  const HWND focus = GetFocus();
  const int count = static_cast<int>(stops.size());
  int current = step > 0 ? -1 : count;
  for (int i = 0; i < count; ++i) {
    if (std::ranges::find(stops[static_cast<std::size_t>(i)], focus) !=
        stops[static_cast<std::size_t>(i)].end()) {
      current = i;
    }
  }
  for (int n = 1; n <= count; ++n) {
    const int next = ((current + step * n) % count + count) % count;
    if (HWND window = target(stops[static_cast<std::size_t>(next)])) {
      SetFocus(window);
      return;
    }
  }
}

// Up and Down select the option above or below on the screen.
void Form1::MoveWithinOptions(int step) {
  std::vector<HWND> shown;
  for (Control option : form1::OptionsInPlaceOrder(runtime_)) {
    if (IsWindowVisible(At(option).window)) shown.push_back(At(option).window);
  }
  const auto current = std::ranges::find(shown, GetFocus());
  if (current == shown.end()) return;
  const auto index = (current - shown.begin() + step + static_cast<long>(shown.size())) %
                     static_cast<long>(shown.size());
  const HWND next = shown[static_cast<std::size_t>(index)];
  SetFocus(next);
  SendMessageW(next, BM_CLICK, 0, 0);
}

std::string Form1::Caption(Control control) const {
  const ControlWindow& target = At(control);
  switch (target.row->kind) {
    case Kind::Label:
      return Utf8(WindowText(target.window));
    case Kind::Frame:
    case Kind::OptionButton:
    case Kind::CommandButton:
      return form1::UnescapeAccessKeys(Utf8(WindowText(target.window)));
    case Kind::PictureBox:
      break;
  }
  return {};
}

bool Form1::IsSelected(Control option) const {
  return SendMessageW(At(option).window, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

int RunMessageLoop(Form1& form) {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (form.TranslateKey(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace win32ui
