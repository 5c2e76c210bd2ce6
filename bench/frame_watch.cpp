/*
 * Counts a frame when the outermost event delivery ends after a paint, and lets callers run the
 * event loop until that count grows; also reads peak memory and the clock.
 */
#include "frame_watch.h"

#include <QDeadlineTimer>
#include <QWidget>
#include <chrono>
#include <fstream>
#include <string>

bool FrameWatch::notify(QObject* receiver, QEvent* event) {
  if (event->type() == QEvent::Paint && receiver->isWidgetType()) {
    painted_ = true;
    if (onPaint) onPaint(static_cast<QWidget*>(receiver));
  }
  // A paint sent inside another event takes the depth 1, 2, 1, 0: one frame, however many widgets
  // painted.
  ++depth_;
  const bool result = QApplication::notify(receiver, event);
  if (--depth_ == 0 && painted_) {
    painted_ = false;
    ++frames_;
    if (onFrame) onFrame();
  }
  return result;
}

bool FrameWatch::WaitForFrame(int seen, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (frames_ <= seen && !deadline.hasExpired()) {
    processEvents(QEventLoop::WaitForMoreEvents, static_cast<int>(deadline.remainingTime()));
  }
  // The count decides, so a frame painted just as time ran out still counts.
  return frames_ > seen;
}

long PeakResidentKib() {
  std::ifstream status("/proc/self/status");
  for (std::string key; status >> key;) {
    if (key == "VmHWM:") {
      long kib = 0;
      status >> kib;
      return kib;
    }
  }
  return -1;
}

long long MonotonicNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
