#include "first_frame.h"

#include <cstdio>
#include <cstring>

void ReportFirstFrame(FrameWatch& app, int argc, char** argv) {
  const bool stay = argc > 1 && std::strcmp(argv[1], "--stay") == 0;
  app.onFrame = [&app, stay] {
    if (app.Frames() != 1) return;
    const long long now = MonotonicNs();
    std::printf("first_frame_ns %lld\nvmhwm_kib %ld\n", now, PeakResidentKib());
    std::fflush(stdout);
    if (!stay) app.exit(0);
  };
}
