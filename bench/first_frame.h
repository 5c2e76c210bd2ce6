#pragma once

#include "frame_watch.h"

// Once the first frame is painted, prints when (CLOCK_MONOTONIC) and the peak resident memory
// so far, and ends the event loop; with "--stay" as the first argument the window stays open.
void ReportFirstFrame(FrameWatch& app, int argc, char** argv);
