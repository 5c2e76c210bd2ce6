#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <string>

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

int main(int, char* argv[]) {
  StartNoSessionBus();
  // The program takes no arguments: Qt is shown none of them either.
  int argc = 1;
  QApplication application(argc, argv);
  qtui::SetUpLook();
  ClockRandom random;
  qtui::Form1 form(random);
  form.show();
  return QApplication::exec();
}
