// Linked into a program, reports its first painted frame on standard output: when
// (CLOCK_MONOTONIC, "first_frame_ns") and the peak resident memory so far ("vmhwm_kib"); then it
// ends the program, unless FIRST_FRAME_STAY is set. The program's own code is left as it is.
#include <QCoreApplication>
#include <QEvent>
#include <cstdio>
#include <cstdlib>

#include "frame_watch.h"

namespace {

class FirstFrame : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      // Queued: runs once the event that paints the frame has been handled, which flushes the
      // backing store to the window system.
      QMetaObject::invokeMethod(this, &FirstFrame::Report, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  void Report() {
    const long long now = MonotonicNs();
    std::printf("first_frame_ns %lld\nvmhwm_kib %ld\n", now, PeakResidentKib());
    std::fflush(stdout);
    if (std::getenv("FIRST_FRAME_STAY") == nullptr) QCoreApplication::exit(0);
  }

  bool seen_ = false;
};

void Watch() { qApp->installEventFilter(new FirstFrame(qApp)); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(Watch)
