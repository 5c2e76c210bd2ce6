// The Win32 window in this process, on a virtual X screen under Wine: every control against the
// independent record, the screen's pixels, and whole tests with real clicks and keys.

#include <gtest/gtest.h>
#include <oleacc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>

#include "bank.h"
#include "scripted_random.h"
#include "texts.h"
#include "ticks.h"
#include "win32/unicode.h"
#include "win32_pupil.h"
#include "window.h"

using win32ui::Form1;

namespace {

using expected::Colour;
using expected::ControlLook;
using expected::Kind;

Colour ColourOf(COLORREF colour) {
  return {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}

std::string ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  std::string found = Utf8(name);
  std::ranges::transform(found, found.begin(), [](char c) { return std::toupper(c); });
  return found;
}

LONG_PTR Style(HWND window) { return GetWindowLongPtrW(window, GWL_STYLE); }

// Screenshots go beside the test, named by the Windows version the prefix reports.
std::string ShotName(const char* what) {
  const char* version = std::getenv("WIN32_TEST_VERSION");
  return std::string("win32-") + (version != nullptr ? version : "windows") + "-" + what + ".bmp";
}

// From the first to the last column that holds a pixel of `colour` within `area`; 0 where none.
int SpanOf(const Shot& shot, expected::Rect area, Colour colour) {
  int first = area.width;
  int last = -1;
  for (int x = 0; x < area.width; ++x) {
    for (int y = 0; y < area.height; ++y) {
      if (shot.At(area.left + x, area.top + y) != colour) continue;
      first = std::min(first, x);
      last = std::max(last, x);
    }
  }
  return last < first ? 0 : last - first + 1;
}

// How wide `text` is in the recorded font, at 96 DPI.
int TextWidth(const std::string& text, const expected::Font& font) {
  const HFONT made = CreateFontW(-font.pixels, 0, 0, 0, font.weight, FALSE, FALSE, FALSE,
                                 RUSSIAN_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                 DEFAULT_QUALITY, DEFAULT_PITCH, Wide(font.family).c_str());
  const HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ old = SelectObject(dc, made);
  const std::wstring wide = Wide(text);
  SIZE size{};
  GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(made);
  return size.cx;
}

// The state but for the clock, which ticks on by itself while a test takes its steps.
TestState Unclocked(TestState state) {
  state.ElapsedSeconds = 0;
  return state;
}

class Win32Window : public ::testing::Test {
 protected:
  void SetUp() override {
    form_.Show();
    pupil_.Settle();
  }

  HWND Of(Control control) const { return form_.Window(control); }

  int RightSlot() const {
    const TestState& s = form_.State();
    return expected::Bank()
        .at(static_cast<std::size_t>(s.QuestionOrder[s.QuestionNumber]) - 1)
        .answerSlot;
  }

  // What the window tells a control's text and background to be when it paints.
  struct Painted {
    Colour text;
    Colour background;
    Colour brush;
  };
  Painted PaintOf(HWND control) const {
    HDC dc = CreateCompatibleDC(nullptr);
    const auto brush = reinterpret_cast<HBRUSH>(SendMessageW(GetParent(control), WM_CTLCOLORSTATIC,
                                                             reinterpret_cast<WPARAM>(dc),
                                                             reinterpret_cast<LPARAM>(control)));
    LOGBRUSH logBrush{};
    GetObjectW(brush, sizeof logBrush, &logBrush);
    const Painted painted{ColourOf(GetTextColor(dc)), ColourOf(GetBkColor(dc)),
                          ColourOf(logBrush.lbColor)};
    DeleteDC(dc);
    return painted;
  }

  // The screen as soon as it shows what the window has drawn.
  template <typename Ready>
  Shot ShotWhen(Ready ready) {
    return ::ShotWhen(pupil_, form_.Window(), ready);
  }

  bool Shows(int n) const {
    return form_.Caption(Control::Label6) == std::to_string(n) && form_.State().QuestionNumber == n;
  }

  ScriptedRandom random_{{}, SeededDraws(7)};
  Form1 form_{random_};
  Win32Pupil pupil_{form_};
};

TEST_F(Win32Window, EveryControlIsAChildWindowOfItsStandardClassAsRecorded) {
  const Colour standard = ColourOf(GetSysColor(COLOR_BTNTEXT));
  for (const ControlLook& look : expected::Controls) {
    const HWND control = Of(look.control);
    SCOPED_TRACE(NameOf(look.control));
    ASSERT_NE(control, nullptr);
    const bool isStatic = look.kind == Kind::Label || look.kind == Kind::PictureBox;
    EXPECT_EQ(ClassOf(control), isStatic ? "STATIC" : "BUTTON");
    EXPECT_EQ(GetParent(control), Of(look.container));
    EXPECT_EQ(RectOf(control), look.pixels);
    EXPECT_EQ(IsWindowVisible(control) != 0, look.shown);
    EXPECT_TRUE(IsWindowEnabled(control));
    if (look.kind == Kind::PictureBox) {
      EXPECT_EQ(TextOf(control), expected::TitleText()) << "what a screen reader names it by";
      EXPECT_NE(GetWindowLongPtrW(control, GWL_EXSTYLE) & WS_EX_STATICEDGE, 0);
      continue;
    }
    if (look.control == Control::Label9) {
      const std::string line = TextOf(control);
      EXPECT_TRUE(
          line.starts_with(expected::AuthorLineStart) && line.ends_with(expected::AuthorLineEnd) &&
          line.size() > expected::AuthorLineStart.size() + expected::AuthorLineEnd.size() + 1)
          << line;
    } else {
      // Once a second has been counted the clock's labels show it: a busy machine may deliver a
      // tick before the test looks at the window it has just opened.
      const int elapsed = form_.State().ElapsedSeconds;
      const std::string caption =
          elapsed > 0 && look.control == Control::Label11   ? std::to_string(elapsed / 60)
          : elapsed > 0 && look.control == Control::Label13 ? std::to_string(elapsed % 60)
                                                            : std::string(look.caption);
      EXPECT_EQ(form_.Caption(look.control), caption);
      EXPECT_EQ(TextOf(control), caption);
    }

    LOGFONTW font{};
    ASSERT_TRUE(GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)),
                           sizeof font, &font));
    EXPECT_EQ(Utf8(font.lfFaceName), look.font->family);
    EXPECT_EQ(font.lfHeight, -look.font->pixels) << "character height in pixels at 96 DPI";
    EXPECT_EQ(font.lfWeight, look.font->weight);
    EXPECT_EQ(font.lfCharSet, RUSSIAN_CHARSET);
    EXPECT_FALSE(font.lfItalic || font.lfUnderline || font.lfStrikeOut);

    const LONG_PTR style = Style(control);
    switch (look.kind) {
      case Kind::Label: {
        const LONG_PTR alignment = style & SS_TYPEMASK;
        EXPECT_EQ(alignment, look.alignment == expected::Centre  ? SS_CENTER
                             : look.alignment == expected::Right ? SS_RIGHT
                                                                 : SS_LEFT);
        EXPECT_NE(style & SS_NOPREFIX, 0);
        break;
      }
      case Kind::Frame:
        EXPECT_EQ(style & BS_TYPEMASK, BS_GROUPBOX);
        break;
      case Kind::OptionButton:
        EXPECT_EQ(style & BS_TYPEMASK, BS_AUTORADIOBUTTON);
        EXPECT_EQ((style & WS_GROUP) != 0, look.control == Control::Option1) << "one group";
        EXPECT_FALSE(form_.IsSelected(look.control));
        break;
      case Kind::CommandButton:
        EXPECT_NE(style & BS_TYPEMASK, BS_DEFPUSHBUTTON) << "no default button";
        break;
      case Kind::PictureBox:
        break;
    }
    // Command buttons paint their own faces: the screenshots check those.
    if (look.kind != Kind::CommandButton) {
      const Painted painted = PaintOf(control);
      EXPECT_EQ(painted.text, look.textColour.value_or(standard));
      EXPECT_EQ(painted.background, *look.background);
      EXPECT_EQ(painted.brush, *look.background);
    }
  }
}

TEST_F(Win32Window, TheWindowItselfAsRecorded) {
  const HWND window = form_.Window();
  EXPECT_EQ(TextOf(window), expected::Window.caption);
  const LONG_PTR style = Style(window);
  EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
  EXPECT_NE(style & WS_SYSMENU, 0);
  EXPECT_EQ(style & WS_THICKFRAME, 0) << "fixed size";
  EXPECT_EQ((style & WS_MINIMIZEBOX) != 0, expected::Window.minimiseBox);
  EXPECT_EQ((style & WS_MAXIMIZEBOX) != 0, expected::Window.maximiseBox);
  EXPECT_FALSE(IsIconic(window) || IsZoomed(window));
  RECT client;
  GetClientRect(window, &client);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  EXPECT_EQ((expected::Rect{origin.x, origin.y, client.right, client.bottom}),
            expected::Window.clientPixels);
  EXPECT_EQ(GetFocus(), Of(Control::Command1));
  EXPECT_EQ(GetForegroundWindow(), window);
  EXPECT_TRUE(form_.TimerRunning());

  LOGBRUSH background{};
  GetObjectW(reinterpret_cast<HBRUSH>(GetClassLongPtrW(window, GCLP_HBRBACKGROUND)),
             sizeof background, &background);
  EXPECT_EQ(ColourOf(background.lbColor), expected::Window.background);

  // The icon group: the 48-pixel image in 256 colours, and only larger ones beside it.
  EXPECT_NE(GetClassLongPtrW(window, GCLP_HICON), 0);
  const HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(1), RT_GROUP_ICON);
  ASSERT_NE(found, nullptr);
  const auto* group = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, found)));
  const int count = group[4] | (group[5] << 8);
  bool has48 = false;
  for (int i = 0; i < count; ++i) {
    const BYTE* entry = group + 6 + 14 * i;
    const int size = entry[0] == 0 ? 256 : entry[0];
    const int bits = entry[6] | (entry[7] << 8);
    EXPECT_GE(size, expected::Window.iconPixels);
    has48 = has48 || (size == expected::Window.iconPixels && bits == 8);
  }
  EXPECT_TRUE(has48);
}

TEST_F(Win32Window, StackingAsRecorded) {
  // Children of one parent, from the top of the stacking down.
  std::vector<HWND> topDown;
  for (HWND child = GetWindow(form_.Window(), GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    topDown.push_back(child);
  }
  const auto depth = [&](Control control) {
    return std::ranges::find(topDown, Of(control)) - topDown.begin();
  };
  for (const expected::Overlap& overlap : expected::Stacking) {
    SCOPED_TRACE(NameOf(overlap.above) + " over " + NameOf(overlap.below));
    EXPECT_LT(depth(overlap.above), depth(overlap.below));
  }
  for (const ControlLook& label : expected::Controls) {
    if (label.kind != Kind::Label) continue;
    for (const ControlLook& other : expected::Controls) {
      if (other.kind == Kind::Label || other.container != Control::Form1) continue;
      EXPECT_LT(depth(other.control), depth(label.control))
          << NameOf(label.control) << " beneath " << NameOf(other.control);
    }
  }
}

// The whole test with the mouse: every refusal and its message box on the way, to the grade and
// the end.
TEST_F(Win32Window, WholeTestWithClicksAndTheFourMessageBoxes) {
  const auto box = [&](const expected::Message& message) {
    const std::vector<BoxSeen> boxes = pupil_.TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u) << message.prompt;
    const BoxSeen& seen = boxes.front();
    EXPECT_EQ(seen.title, expected::AttentionTitle);
    EXPECT_EQ(seen.text, message.prompt);
    EXPECT_EQ(seen.icon,
              LoadIconW(nullptr,
                        message.icon == expected::Icon::Question ? IDI_QUESTION : IDI_INFORMATION));
    EXPECT_TRUE(seen.okOnly);
    EXPECT_TRUE(seen.ownedByForm) << "modal to the window";
    EXPECT_EQ(pupil_.Trouble(), "");
  };
  const auto noBox = [&] { EXPECT_TRUE(pupil_.TakeBoxes().empty()); };

  const Shot open = Shot::Of(form_.Window());
  open.Save(ShotName("open"));
  pupil_.Click(Control::Command1);
  noBox();
  EXPECT_TRUE(Shows(1));
  EXPECT_FALSE(IsWindowVisible(Of(Control::Command1)));
  EXPECT_TRUE(IsWindowVisible(Of(Control::Command4)));
  EXPECT_EQ(form_.Caption(Control::Label8), expected::OutOfQuestions);
  EXPECT_EQ(form_.Caption(Control::Frame1), expected::FrameCaption);
  EXPECT_EQ(RectOf(Of(Control::Picture1)).left, expected::OutOfSightPixels.left);

  pupil_.Click(Control::Command2);
  box(expected::ChooseAnAnswer);
  pupil_.Click(Control::Command4);
  box(expected::PressCheck);
  pupil_.Click(Control::Command3);
  box(expected::PressCheckBeforeExit);
  EXPECT_TRUE(Shows(1));

  for (int n = 1; n <= 5; ++n) {
    // The first two answers wrong, the rest right: 3 of 5 is grade 3.
    const int right = RightSlot();
    const int chosen = n <= 2 ? right % 4 + 1 : right;
    pupil_.Click(expected::OptionAt(chosen));
    for (int slot = 1; slot <= 4; ++slot)
      EXPECT_EQ(form_.IsSelected(expected::OptionAt(slot)), slot == chosen);
    if (n == 1) Shot::Of(form_.Window()).Save(ShotName("started"));
    pupil_.Click(Control::Command2);
    noBox();
    EXPECT_EQ(form_.Caption(Control::Label7), expected::AnswerAccepted);
    EXPECT_EQ(form_.Caption(Control::Label4), std::to_string(std::min(n, 2)));
    if (n == 5) break;
    pupil_.Click(Control::Command4);
    noBox();
    EXPECT_TRUE(Shows(n + 1));
    for (int slot = 1; slot <= 4; ++slot) EXPECT_FALSE(form_.IsSelected(expected::OptionAt(slot)));
  }
  pupil_.Click(Control::Command3);
  box(expected::ShowTheTeacher);
  EXPECT_EQ(form_.Caption(Control::Label14), expected::GradeText(3));
  EXPECT_TRUE(IsWindowVisible(Of(Control::Label14)));
  EXPECT_FALSE(IsWindowVisible(Of(Control::Command4)));
  EXPECT_FALSE(IsWindowVisible(Of(Control::Label7)));
  EXPECT_FALSE(form_.TimerRunning());
  const Shot graded = ShotWhen([](const Shot& shot) {
    return shot.Count(expected::Look(Control::Label14).pixels, expected::GradeRed) > 50;
  });
  graded.Save(ShotName("graded"));
  EXPECT_GT(graded.Count(expected::Look(Control::Label14).pixels, expected::GradeRed), 50);

  EXPECT_FALSE(pupil_.Quit());
  const TestState before = form_.State();
  pupil_.Click(Control::Command2);
  noBox();
  EXPECT_EQ(form_.State(), before);
  pupil_.Click(Control::Command3);
  noBox();
  EXPECT_TRUE(pupil_.Quit());
  EXPECT_EQ(pupil_.ExitCode(), 0);
  EXPECT_FALSE(IsWindowVisible(form_.Window()));
}

TEST_F(Win32Window, WhatTheScreenShows) {
  const auto face = [&](Control button) {
    const expected::Rect place = expected::Look(button).pixels;
    return std::pair{place.left + 8, place.top + place.height / 2};
  };
  const auto at = [](const Shot& shot, std::pair<int, int> point) {
    return shot.At(point.first, point.second);
  };
  const Shot open = ShotWhen(
      [&](const Shot& shot) { return at(shot, face(Control::Command2)) == expected::ButtonGreen; });
  ASSERT_EQ(open.Width(), expected::Window.clientPixels.width);
  ASSERT_EQ(open.Height(), expected::Window.clientPixels.height);
  EXPECT_EQ(open.At(5, 200), expected::LightGreen);
  EXPECT_EQ(at(open, face(Control::Command1)), expected::Yellow);
  EXPECT_EQ(at(open, face(Control::Command2)), expected::ButtonGreen);
  EXPECT_EQ(at(open, face(Control::Command3)), expected::ButtonGreen);
  // The picture inside its one-pixel border, unscaled: its plain margin, then its lettering.
  const expected::Rect picture = expected::Look(Control::Picture1).pixels;
  EXPECT_EQ(open.At(picture.left + 10, picture.top + 10), expected::TitleBackground);
  EXPECT_GT(open.Count(picture, expected::TitleLettering), 500);
  EXPECT_NE(open.At(picture.left, picture.top), expected::TitleBackground) << "the border";
  EXPECT_NE(open.At(picture.left + picture.width - 1, picture.top + picture.height - 1),
            expected::TitleBackground);
  EXPECT_GT(open.Count(expected::Look(Control::Label15).pixels, expected::Black), 50);
  EXPECT_GT(open.Count(expected::Look(Control::Label12).pixels, expected::DarkGreen), 2);
  EXPECT_EQ(open.Count(expected::Look(Control::Label1).pixels, expected::DarkGreen), 0);
  // The button captions in the standard text colour on their faces.
  for (Control button : {Control::Command1, Control::Command2, Control::Command3}) {
    EXPECT_GT(open.Count(expected::Look(button).pixels, expected::Black), 30) << NameOf(button);
  }

  pupil_.Click(Control::Command1);
  const Shot started = ShotWhen([&](const Shot& shot) {
    return shot.Count(picture, expected::TitleBackground) == 0 &&
           shot.Count(expected::Look(Control::Frame1).pixels, expected::Purple) > 0;
  });
  // Where the picture was, the frame with its caption in purple and the answers in dark green.
  EXPECT_EQ(started.Count(picture, expected::TitleBackground), 0);
  EXPECT_GT(started.Count(expected::Look(Control::Frame1).pixels, expected::Purple), 50);
  EXPECT_GT(started.Count(expected::Look(Control::Label1).pixels, expected::DarkGreen), 50);
  const expected::Rect frame = expected::Look(Control::Frame1).pixels;
  for (Control option : expected::Options) {
    expected::Rect place = RectOf(Of(option));
    place.left += frame.left;
    place.top += frame.top;
    EXPECT_GT(started.Count(place, expected::DarkGreen), 20) << NameOf(option);
    // In the option's own font, whatever the theme's is: its caption as wide as that font draws it.
    const int width = TextWidth(form_.Caption(option), *expected::Look(option).font);
    const int span = SpanOf(started, place, expected::DarkGreen);
    EXPECT_LE(span, width) << NameOf(option);
    EXPECT_GE(span, width - 4) << NameOf(option);
    EXPECT_EQ(started.At(place.left + place.width - 3, place.top + 2), expected::LightGreen);
  }
  EXPECT_EQ(at(started, face(Control::Command4)), expected::ButtonGreen);
}

// What a screen reader asks the window's accessible objects: each control's description, the
// title picture's text; and what it is told to read out at once while a pupil takes a test.
// EVENT_OBJECT_LIVEREGIONCHANGED, which the headers give from Windows 8 on.
constexpr DWORD LiveRegionChanged = 0x8019;

std::vector<std::string>& ReadOut() {
  static std::vector<std::string> names;
  return names;
}

std::string NameOf(IAccessible* object, VARIANT child) {
  BSTR name = nullptr;
  if (object->get_accName(child, &name) != S_OK || name == nullptr) return "(no name)";
  const std::string found = Utf8(name);
  SysFreeString(name);
  return found;
}

void CALLBACK Heard(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD, DWORD) {
  IAccessible* accessible = nullptr;
  VARIANT which;
  if (AccessibleObjectFromEvent(window, static_cast<DWORD>(object), static_cast<DWORD>(child),
                                &accessible, &which) != S_OK) {
    ReadOut().push_back("(no object)");
    return;
  }
  ReadOut().push_back(NameOf(accessible, which));
  accessible->Release();
}

TEST_F(Win32Window, WhatAScreenReaderIsTold) {
  const std::map<Control, std::string> described = {
      {Control::Label4, "число ошибок"},   {Control::Label6, "номер вопроса"},
      {Control::Label8, "всего вопросов"}, {Control::Label11, "минуты"},
      {Control::Label13, "секунды"},       {Control::Label14, "оценка"}};
  VARIANT self;
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  for (const ControlLook& look : expected::Controls) {
    SCOPED_TRACE(NameOf(look.control));
    IAccessible* object = nullptr;
    ASSERT_EQ(AccessibleObjectFromWindow(Of(look.control), static_cast<DWORD>(OBJID_CLIENT),
                                         __uuidof(IAccessible), reinterpret_cast<void**>(&object)),
              S_OK);
    BSTR description = nullptr;
    const HRESULT told = object->get_accDescription(self, &description);
    const auto wanted = described.find(look.control);
    if (wanted != described.end()) {
      ASSERT_EQ(told, S_OK);
      EXPECT_EQ(Utf8(description), wanted->second);
      // The rest as the system's own object of the control tells it.
      IAccessible* standard = nullptr;
      ASSERT_EQ(CreateStdAccessibleObject(Of(look.control), OBJID_CLIENT, __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&standard)),
                S_OK);
      VARIANT role{};
      VARIANT standardRole{};
      ASSERT_EQ(object->get_accRole(self, &role), S_OK);
      ASSERT_EQ(standard->get_accRole(self, &standardRole), S_OK);
      EXPECT_EQ(role.lVal, standardRole.lVal);
      EXPECT_EQ(NameOf(object, self), NameOf(standard, self));
      standard->Release();
      HWND window = nullptr;
      EXPECT_EQ(WindowFromAccessibleObject(object, &window), S_OK);
      EXPECT_EQ(window, Of(look.control));
    } else {
      EXPECT_TRUE(told != S_OK || description == nullptr || SysStringLen(description) == 0);
    }
    SysFreeString(description);
    if (look.control == Control::Picture1) {
      EXPECT_EQ(NameOf(object, self), expected::TitleText());
    }
    object->Release();
  }

  const HWINEVENTHOOK hook = SetWinEventHook(LiveRegionChanged, LiveRegionChanged, nullptr, Heard,
                                             GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
  ASSERT_NE(hook, nullptr);
  ReadOut().clear();
  std::vector<std::string> expected;
  const auto question = [&] {
    const TestState& s = form_.State();
    return expected::Bank()
        .at(static_cast<std::size_t>(s.QuestionOrder[s.QuestionNumber]) - 1)
        .questionText;
  };
  const std::string errors = std::string(expected::Look(Control::Label3).caption) + " ";
  pupil_.Click(Control::Command1);
  expected.push_back(question());
  for (int n = 1; n <= 5; ++n) {
    // One wrong answer: 4 of 5 is grade 4.
    pupil_.Click(expected::OptionAt(n == 1 ? RightSlot() % 4 + 1 : RightSlot()));
    pupil_.Click(Control::Command2);
    expected.push_back(errors + "1");
    if (n == 5) break;
    pupil_.Click(Control::Command4);
    expected.push_back(question());
  }
  pupil_.Click(Control::Command3);
  ASSERT_EQ(pupil_.TakeBoxes().size(), 1u);
  expected.push_back(std::string(expected::GradeText(4)));
  pupil_.Settle();
  UnhookWinEvent(hook);
  EXPECT_EQ(ReadOut(), expected);
  // Seen by a reader, of no size to a pupil.
  EXPECT_TRUE(IsWindowVisible(form_.Announcer()));
  EXPECT_EQ(RectOf(form_.Announcer()).width * RectOf(form_.Announcer()).height, 0);
}

// A hidden or disabled button takes no click, by message or by mouse: no handler runs.
TEST_F(Win32Window, HiddenAndDisabledButtonsTakeNoClick) {
  pupil_.Click(Control::Command1);
  ASSERT_TRUE(Shows(1));
  ASSERT_FALSE(IsWindowVisible(Of(Control::Command1)));
  form_.Runtime().SetEnabled(Control::Command2, false);
  ASSERT_FALSE(IsWindowEnabled(Of(Control::Command2)));
  const TestState before = form_.State();
  SendMessageW(Of(Control::Command1), BM_CLICK, 0, 0);
  SendMessageW(Of(Control::Command2), BM_CLICK, 0, 0);
  // As a button would tell it, were the system to let it.
  for (Control button : {Control::Command1, Control::Command2}) {
    SendMessageW(form_.Window(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(Of(button)), BN_CLICKED),
                 reinterpret_cast<LPARAM>(Of(button)));
  }
  pupil_.Click(Control::Command2);
  pupil_.Settle();
  EXPECT_EQ(form_.State(), before);
  EXPECT_TRUE(pupil_.TakeBoxes().empty());
  form_.Runtime().SetEnabled(Control::Command2, true);
  pupil_.Click(Control::Command2);
  EXPECT_EQ(pupil_.TakeBoxes().size(), 1u) << "enabled again, it takes clicks";
}

// At the last question Command4 stands out of sight and out of the mouse's reach; from the
// keyboard it still refuses before the check and does nothing after it.
TEST_F(Win32Window, TheLastQuestion) {
  pupil_.Click(Control::Command1);
  for (int n = 1; n < QuestionCount; ++n) {
    pupil_.Click(expected::OptionAt(RightSlot()));
    pupil_.Click(Control::Command2);
    pupil_.Click(Control::Command4);
  }
  ASSERT_TRUE(Shows(QuestionCount));
  const HWND next = Of(Control::Command4);
  EXPECT_EQ(RectOf(next).left, expected::OutOfSightPixels.left);
  EXPECT_EQ(RectOf(next).top, expected::OutOfSightPixels.top);
  EXPECT_TRUE(IsWindowVisible(next));
  RECT place;
  GetWindowRect(next, &place);
  EXPECT_NE(WindowFromPoint({place.left + 5, place.top + 5}), next);

  int presses = 0;
  while (GetFocus() != next && presses++ < 8) pupil_.Press(VK_TAB);
  ASSERT_EQ(GetFocus(), next) << "still a stop of the Tab key";
  pupil_.Press(VK_SPACE);
  const std::vector<BoxSeen> boxes = pupil_.TakeBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes.front().text, expected::PressCheck.prompt);
  pupil_.Click(expected::OptionAt(RightSlot()));
  pupil_.Click(Control::Command2);
  const TestState checked = form_.State();
  SetFocus(next);
  pupil_.Press(VK_SPACE);
  EXPECT_TRUE(pupil_.TakeBoxes().empty());
  EXPECT_EQ(Unclocked(form_.State()), Unclocked(checked));
  pupil_.Click(Control::Command3);
  ASSERT_EQ(pupil_.TakeBoxes().size(), 1u);
  EXPECT_EQ(form_.Caption(Control::Label14), expected::GradeText(5));
}

// Tab and Shift+Tab in the table's order over what is shown; Space and Enter press the button
// with the focus; Enter and Esc elsewhere do nothing; the arrows choose among the options.
TEST_F(Win32Window, TheKeyboard) {
  const std::array<Control, 4> stops = {Control::Command2, Control::Command3, Control::Picture1,
                                        Control::Command1};
  for (Control stop : stops) {
    pupil_.Press(VK_TAB);
    EXPECT_EQ(GetFocus(), Of(stop)) << NameOf(stop);
  }
  for (auto stop = stops.rbegin() + 1; stop != stops.rend(); ++stop) {
    pupil_.Press(VK_TAB, true);
    EXPECT_EQ(GetFocus(), Of(*stop)) << "Shift+Tab to " << NameOf(*stop);
  }
  pupil_.Press(VK_TAB, true);
  pupil_.Press(VK_TAB, true);
  ASSERT_EQ(GetFocus(), Of(Control::Picture1));
  for (WORD key : {VK_RETURN, VK_ESCAPE, VK_SPACE}) pupil_.Press(key);
  EXPECT_TRUE(pupil_.TakeBoxes().empty());
  EXPECT_EQ(Unclocked(form_.State()), TestState{});
  EXPECT_FALSE(pupil_.Quit());

  pupil_.Press(VK_TAB);
  ASSERT_EQ(GetFocus(), Of(Control::Command1));
  pupil_.Press(VK_SPACE);
  EXPECT_TRUE(Shows(1));
  EXPECT_EQ(form_.State().StartCount, 1);
  // Hidden with the focus, Command1 hands it on to the next stop.
  EXPECT_TRUE(IsWindowVisible(GetFocus()));

  for (int n = 1; n <= 5; ++n) {
    SCOPED_TRACE(n);
    // The options are one stop; the arrows move through them as they stand on the screen.
    int presses = 0;
    while (GetParent(GetFocus()) != Of(Control::Frame1) && presses++ < 8) pupil_.Press(VK_TAB);
    ASSERT_EQ(GetParent(GetFocus()), Of(Control::Frame1));
    const HWND right = Of(expected::OptionAt(RightSlot()));
    for (int steps = 0; steps < 4 && GetFocus() != right; ++steps) pupil_.Press(VK_DOWN);
    EXPECT_EQ(GetFocus(), right);
    EXPECT_TRUE(form_.IsSelected(expected::OptionAt(RightSlot())));
    pupil_.Press(VK_RETURN);
    pupil_.Press(VK_ESCAPE);
    EXPECT_TRUE(pupil_.TakeBoxes().empty());
    presses = 0;
    while (GetFocus() != Of(Control::Command2) && presses++ < 8) pupil_.Press(VK_TAB);
    pupil_.Press(VK_RETURN);
    EXPECT_EQ(form_.Caption(Control::Label7), expected::AnswerAccepted);
    if (n == 5) break;
    presses = 0;
    while (GetFocus() != Of(Control::Command4) && presses++ < 8) pupil_.Press(VK_TAB);
    pupil_.Press(n % 2 == 0 ? VK_SPACE : VK_RETURN);
    EXPECT_TRUE(Shows(n + 1));
  }
  EXPECT_EQ(form_.State().ErrorCount, 0);
  int presses = 0;
  while (GetFocus() != Of(Control::Command3) && presses++ < 8) pupil_.Press(VK_TAB);
  pupil_.Press(VK_RETURN);
  ASSERT_EQ(pupil_.TakeBoxes().size(), 1u);
  EXPECT_EQ(form_.Caption(Control::Label14), expected::GradeText(5));
  EXPECT_EQ(GetFocus(), Of(Control::Command3)) << "back from the message box";
  pupil_.Press(VK_SPACE);
  EXPECT_TRUE(pupil_.Quit());
  EXPECT_EQ(pupil_.ExitCode(), 0);
}

// The close box (the system's close command) ends the program at once in every phase, with no
// question; so does Command3 before the start.
TEST(Win32WindowEnd, ClosingEndsAtOnceInEveryPhase) {
  enum Phase { Waiting, Running, Graded, ExitBeforeTheStart };
  for (Phase phase : {Waiting, Running, Graded, ExitBeforeTheStart}) {
    SCOPED_TRACE(phase);
    ScriptedRandom random({}, SeededDraws(11));
    Form1 form(random);
    Win32Pupil pupil(form);
    form.Show();
    pupil.Settle();
    if (phase == Running || phase == Graded) pupil.Click(Control::Command1);
    if (phase == Graded) {
      for (int n = 1; n <= 5; ++n) {
        pupil.Click(expected::OptionAt(1));
        pupil.Click(Control::Command2);
        if (n < 5) pupil.Click(Control::Command4);
      }
      pupil.Click(Control::Command3);
      ASSERT_EQ(pupil.TakeBoxes().size(), 1u);
    }
    const TestState before = form.State();
    if (phase == ExitBeforeTheStart) {
      pupil.Click(Control::Command3);
    } else {
      PostMessageW(form.Window(), WM_SYSCOMMAND, SC_CLOSE, 0);
      pupil.Settle();
    }
    EXPECT_TRUE(pupil.Quit());
    EXPECT_EQ(pupil.ExitCode(), 0);
    EXPECT_FALSE(IsWindowVisible(form.Window()));
    EXPECT_TRUE(pupil.TakeBoxes().empty());
    EXPECT_FALSE(form.TimerRunning());
    // Nothing reaches the engine any more: not a press, not a tick.
    for (Control button : {Control::Command2, Control::Command3, Control::Command4}) {
      SendMessageW(form.Window(button), BM_CLICK, 0, 0);
    }
    SendMessageW(form.Window(), WM_TIMER, Form1::Timer1Id, 0);
    pupil.Settle();
    EXPECT_EQ(form.State(), before);
    EXPECT_TRUE(pupil.TakeBoxes().empty());
  }
}

// The window's own timer against the second, over half a minute: Timer1 enabled anew at a
// moment the test knows, as the window opens with it; each tick it delivers is a second on the
// clock.
TEST_F(Win32Window, TheClockKeepsToTheSecond) {
  form_.Runtime().SetEnabled(Control::Timer1, false);
  pupil_.Settle();
  const std::size_t before = pupil_.TickTimes().size();
  const ticks::Clock::time_point from = ticks::Clock::now();
  form_.Runtime().SetEnabled(Control::Timer1, true);
  const ticks::Clock::time_point to = ticks::Clock::now();
  const auto patience = to + std::chrono::seconds(ticks::Watched) + ticks::Patience;
  while (pupil_.TickTimes().size() - before < ticks::Watched && ticks::Clock::now() < patience) {
    pupil_.Settle();
  }
  const std::vector<ticks::Clock::time_point> seen(pupil_.TickTimes().begin() + before,
                                                   pupil_.TickTimes().end());
  const std::string fault = ticks::Fault(from, to, seen, ticks::Ms(expected::TimerIntervalMs));
  ASSERT_EQ(fault, "");
  std::printf("%s\n", ticks::Describe(from, seen).c_str());
  const int elapsed = pupil_.RealTicks();
  EXPECT_EQ(form_.State().ElapsedSeconds, elapsed);
  EXPECT_EQ(form_.Caption(Control::Label11), std::to_string(elapsed / 60));
  EXPECT_EQ(form_.Caption(Control::Label13), std::to_string(elapsed % 60));
}

}  // namespace

namespace {

// The prefix reports the Windows it was made for: the same tests run as on 7 and as on 10.
TEST(Win32Prefix, ReportsTheWindowsVersionItWasMadeFor) {
  const char* version = std::getenv("WIN32_TEST_VERSION");
  ASSERT_NE(version, nullptr);
  OSVERSIONINFOW reported{};
  reported.dwOSVersionInfoSize = sizeof reported;
  // Reported as it is only to a program whose manifest names that version.
  ASSERT_TRUE(GetVersionExW(&reported));
  const std::string seen =
      std::to_string(reported.dwMajorVersion) + "." + std::to_string(reported.dwMinorVersion);
  EXPECT_EQ(seen, std::string(version) == "win7" ? "6.1" : "10.0");
}

}  // namespace

namespace {

// What the window's font names come to in this prefix: Liberation Sans, which has Arial's metrics,
// for both, as the prefix is made; on Windows they are the fonts themselves.
TEST(Win32Prefix, TheWindowsFontNamesResolveToLiberationSans) {
  HDC dc = CreateCompatibleDC(nullptr);
  for (std::string_view family : {expected::Arial, expected::SansSerif}) {
    LOGFONTW wanted{};
    wanted.lfHeight = -16;
    wanted.lfCharSet = RUSSIAN_CHARSET;
    const std::wstring name = Wide(family);
    name.copy(wanted.lfFaceName, LF_FACESIZE - 1);
    const HFONT font = CreateFontIndirectW(&wanted);
    const HGDIOBJ old = SelectObject(dc, font);
    std::vector<char> metrics(GetOutlineTextMetricsW(dc, 0, nullptr));
    ASSERT_FALSE(metrics.empty()) << family << ": no outline font";
    auto* outline = reinterpret_cast<OUTLINETEXTMETRICW*>(metrics.data());
    GetOutlineTextMetricsW(dc, static_cast<UINT>(metrics.size()), outline);
    // The name of the face drawn; the family keeps the name asked for.
    const auto* realised = reinterpret_cast<const wchar_t*>(
        metrics.data() + reinterpret_cast<std::uintptr_t>(outline->otmpFaceName));
    EXPECT_EQ(Utf8(realised), "Liberation Sans") << family;
    EXPECT_EQ(outline->otmTextMetrics.tmCharSet, RUSSIAN_CHARSET) << family;
    SelectObject(dc, old);
    DeleteObject(font);
  }
  DeleteDC(dc);
}

}  // namespace
