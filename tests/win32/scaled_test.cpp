// The window on a scaled monitor (WIN32_TEST_DPI dots per inch, set in the prefix before the run):
// the window asks for per-monitor DPI, so every place, size and font follows the scale, and the
// text is drawn in fonts of that size instead of being stretched.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>

#include "scripted_random.h"
#include "win32_pupil.h"
#include "window.h"

using win32ui::Form1;

namespace {

int Scaled(int twips, int dpi) { return static_cast<int>(std::lround(twips * dpi / 1440.0)); }

TEST(Win32WindowScaled, PlacesSizesAndFontsFollowTheMonitorsScale) {
  const char* given = std::getenv("WIN32_TEST_DPI");
  ASSERT_NE(given, nullptr);
  const int dpi = std::atoi(given);
  ScriptedRandom random({}, SeededDraws(3));
  Form1 form(random);
  Win32Pupil pupil(form);
  form.Show();
  pupil.Settle();

  using UserDpi = UINT(WINAPI*)(HWND);
  const auto dpiOf = reinterpret_cast<UserDpi>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  ASSERT_NE(dpiOf, nullptr);
  EXPECT_EQ(static_cast<int>(dpiOf(form.Window())), dpi) << "the window is aware of the scale";

  const expected::Rect client = expected::Window.clientTwips;
  RECT inside;
  GetClientRect(form.Window(), &inside);
  POINT origin{0, 0};
  ClientToScreen(form.Window(), &origin);
  EXPECT_EQ((expected::Rect{origin.x, origin.y, inside.right, inside.bottom}),
            (expected::Rect{Scaled(client.left, dpi), Scaled(client.top, dpi),
                            Scaled(client.width, dpi), Scaled(client.height, dpi)}));
  for (const expected::ControlLook& look : expected::Controls) {
    SCOPED_TRACE(NameOf(look.control));
    const HWND control = form.Window(look.control);
    EXPECT_EQ(RectOf(control),
              (expected::Rect{Scaled(look.twips.left, dpi), Scaled(look.twips.top, dpi),
                              Scaled(look.twips.width, dpi), Scaled(look.twips.height, dpi)}));
    if (!look.font) continue;
    LOGFONTW font{};
    ASSERT_TRUE(GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)),
                           sizeof font, &font));
    EXPECT_EQ(font.lfHeight, -std::lround(look.font->points * dpi / 72));
  }

  // The title picture grows with the scale; its lettering grows by the square of it.
  // As soon as the screen shows the picture.
  const expected::Rect picture = RectOf(form.Window(Control::Picture1));
  const Shot shot = ShotWhen(pupil, form.Window(), [&](const Shot& seen) {
    return seen.Count(picture, expected::TitleLettering) > 0;
  });
  const char* version = std::getenv("WIN32_TEST_VERSION");
  shot.Save(std::string("win32-") + (version != nullptr ? version : "windows") + "-" + given +
            "dpi-open.bmp");
  EXPECT_EQ(shot.At(picture.left + picture.width / 2, picture.top + 5), expected::TitleBackground);
  const double scale = dpi / 96.0;
  EXPECT_GT(shot.Count(picture, expected::TitleLettering), static_cast<int>(500 * scale * scale));
  EXPECT_EQ(shot.At(5, inside.bottom / 2), expected::LightGreen);
  const expected::Rect command1 = RectOf(form.Window(Control::Command1));
  EXPECT_EQ(shot.At(command1.left + Scaled(120, dpi), command1.top + command1.height / 2),
            expected::Yellow);
}

}  // namespace
