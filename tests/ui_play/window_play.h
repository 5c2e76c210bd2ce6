#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "play.h"

// Plays lists of pupil events on a new Form1 as a pupil would, and on the reference model side by
// side: mouse clicks where the controls are seen, Space on the focused Command4, ticks of the
// window's own timer, and every message box closed by a click on its OK button. Checks the window
// after every event. The window draws the seed's numbers, as the model does.
//
// Events the model finds unreachable are passed over, so any sublist of a run can be replayed.
// With a trace, every played event adds a line: what the model saw it do.
std::optional<Failure> PlayOnWindow(std::uint64_t seed, const std::vector<Event>& events,
                                    std::string* trace = nullptr);
