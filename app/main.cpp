#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "qt/form1.h"

// Qt's screen-reader bridge asks libdbus for the session bus. With none named, libdbus starts one
// itself (dbus-launch --autolaunch, which writes ~/.dbus/ and leaves a daemon running): unless the
// user's bus is at its usual place, name a bus that leads nowhere, so that nothing starts.
static void StartNoSessionBus() {
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS")) return;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::error_code error;
  if (runtime && std::filesystem::is_socket(std::string(runtime) + "/bus", error)) return;
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}

// Natively under Wayland the window cannot place itself, GNOME opens its message boxes beside it
// and lets the keyboard go back to it behind them, and the title bar gains buttons the window does
// not have. Where the session has an X server (Xwayland, as GNOME and KDE start), the window runs
// there as on X11, also where the session asks Qt for Wayland; a session without one, or whose
// DISPLAY leads nowhere, gets Wayland. Any other platform asked for is kept.
static void ChoosePlatform() {
  const char* display = std::getenv("DISPLAY");
  const char* asked = std::getenv("QT_QPA_PLATFORM");
  const bool waylandOrNone = asked == nullptr || std::string_view(asked).starts_with("wayland") ||
                             std::string_view(asked).empty();
  if (display && *display && waylandOrNone) setenv("QT_QPA_PLATFORM", "xcb;wayland", 1);
}

// A desktop's platform theme (GNOME's GTK one, KDE's) would give the message boxes its own icons,
// a mnemonic on OK and its sizes, and the window its fonts: the plain one keeps them as drawn. Qt
// would load the desktop's theme plugin before any built-in theme, even one named here, unless it
// is told not to follow the desktop.
static void ChoosePlainTheme() {
  QApplication::setDesktopSettingsAware(false);
  setenv("QT_QPA_PLATFORMTHEME", "generic", 1);
}

int main(int, char* argv[]) {
  StartNoSessionBus();
  ChoosePlatform();
  ChoosePlainTheme();
  // The program takes no arguments: Qt is shown none of them either.
  int argc = 1;
  QApplication application(argc, argv);
  qtui::SetUpLook();
  ClockRandom random;
  qtui::Form1 form(random);
  form.show();
  return QApplication::exec();
}
