// Linked into a Windows program, reports its first painted frame on standard output once every
// window of the thread has painted: "first_frame" and the peak working set so far
// ("peak_kib"); then it ends the program. The program's own code is left as it is.
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <cstdio>

namespace {

HHOOK sentHook = nullptr;
HHOOK retrievedHook = nullptr;

// Posted behind each paint: posted messages come before the next WM_PAINT, so when this one
// arrives with no paint due, every window has painted.
constexpr UINT PaintDone = WM_APP + 0x3a7;

void AfterPaint() { PostThreadMessageW(GetCurrentThreadId(), PaintDone, 0, 0); }

void Report() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  std::printf("first_frame\npeak_kib %llu\n",
              static_cast<unsigned long long>(counters.PeakWorkingSetSize / 1024));
  std::fflush(stdout);
  ExitProcess(0);
}

// UpdateWindow sends the window its first WM_PAINT.
LRESULT CALLBACK Sent(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION && reinterpret_cast<const CWPRETSTRUCT*>(lParam)->message == WM_PAINT) {
    AfterPaint();
  }
  return CallNextHookEx(sentHook, code, wParam, lParam);
}

// The controls' WM_PAINT come through the message loop.
LRESULT CALLBACK Retrieved(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION && wParam == PM_REMOVE) {
    const auto* message = reinterpret_cast<const MSG*>(lParam);
    if (message->message == WM_PAINT) AfterPaint();
    if (message->message == PaintDone && message->hwnd == nullptr &&
        HIWORD(GetQueueStatus(QS_PAINT)) == 0) {
      Report();
    }
  }
  return CallNextHookEx(retrievedHook, code, wParam, lParam);
}

// Before the program's entry, on the thread that makes its windows.
const bool watching = [] {
  sentHook = SetWindowsHookExW(WH_CALLWNDPROCRET, Sent, nullptr, GetCurrentThreadId());
  retrievedHook = SetWindowsHookExW(WH_GETMESSAGE, Retrieved, nullptr, GetCurrentThreadId());
  return sentHook != nullptr && retrievedHook != nullptr;
}();

}  // namespace
