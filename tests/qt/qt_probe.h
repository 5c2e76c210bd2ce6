#pragma once

#include <cstdint>
#include <memory>

#include "probe.h"

// A new Form1 of this process under a play, as a pupil would use it: mouse clicks where the
// controls are seen, Space on the focused Command4, ticks of the window's own timer, and every
// message box closed by a click on its OK button. The window draws the seed's numbers, as the
// model does.
std::unique_ptr<WindowProbe> OpenQtWindow(std::uint64_t seed);
