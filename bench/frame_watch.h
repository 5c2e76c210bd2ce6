#pragma once

#include <QApplication>
#include <functional>

// An application that sees every event and so knows when a frame has been painted: the outermost
// event during which some widget was sent a Paint event has returned, and by then the backing
// store has been flushed to the window system.
class FrameWatch : public QApplication {
 public:
  using QApplication::QApplication;

  bool notify(QObject* receiver, QEvent* event) override;

  int Frames() const { return frames_; }
  // Processes events until a frame after the first `seen` frames has been painted; false when
  // none came within the timeout.
  bool WaitForFrame(int seen, int timeoutMs = 2000);

  // Told of every widget that is sent a Paint event.
  std::function<void(QWidget*)> onPaint;
  // Told when a frame has been painted.
  std::function<void()> onFrame;

 private:
  int depth_ = 0;
  bool painted_ = false;
  int frames_ = 0;
};

// Peak resident memory of this process so far, in KiB (VmHWM).
long PeakResidentKib();

// CLOCK_MONOTONIC in nanoseconds: comparable with a timestamp another process takes.
long long MonotonicNs();
