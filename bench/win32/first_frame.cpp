// Linked into a Windows program, reports its first painted frame on standard output once every
// window of the thread has painted: "first_frame" and the peak working set so far
// ("peak_kib"); then it ends the program, unless FIRST_FRAME_STAY is set. The program's own code is
// left as it is.
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <cstdio>

namespace {

HHOOK retrievedHook = nullptr;

// Posted at the start and behind each paint: posted messages come before the next WM_PAINT, so
// when this one arrives with a window shown and no paint due, every window has painted.
constexpr UINT PaintDone = WM_APP + 0x3a7;

void PostPaintDone() { PostThreadMessageW(GetCurrentThreadId(), PaintDone, 0, 0); }

bool AnyShown() {
  BOOL shown = FALSE;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM found) WINAPI -> BOOL {
        if (!IsWindowVisible(window)) return TRUE;
        *reinterpret_cast<BOOL*>(found) = TRUE;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&shown));
  return shown != FALSE;
}

void Report() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  std::printf("first_frame\npeak_kib %llu\n",
              static_cast<unsigned long long>(counters.PeakWorkingSetSize / 1024));
  std::fflush(stdout);
  if (GetEnvironmentVariableW(L"FIRST_FRAME_STAY", nullptr, 0) == 0) ExitProcess(0);
  UnhookWindowsHookEx(retrievedHook);
}

// Only what the message loop retrieves is watched: UpdateWindow has painted before the loop
// starts, and the controls' later WM_PAINT come through the loop. A hook on every sent message
// would cost a window of many controls more than a bare one: under Wine each hooked message is
// a call to its server.
LRESULT CALLBACK Retrieved(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION && wParam == PM_REMOVE) {
    const auto* message = reinterpret_cast<const MSG*>(lParam);
    if (message->message == WM_PAINT) PostPaintDone();
    if (message->message == PaintDone && message->hwnd == nullptr) {
      if (!AnyShown()) {
        PostPaintDone();
      } else if (HIWORD(GetQueueStatus(QS_PAINT)) == 0) {
        Report();
      }
    }
  }
  return CallNextHookEx(retrievedHook, code, wParam, lParam);
}

// Before the program's entry, on the thread that makes its windows.
const bool watching = [] {
  retrievedHook = SetWindowsHookExW(WH_GETMESSAGE, Retrieved, nullptr, GetCurrentThreadId());
  PostPaintDone();
  return retrievedHook != nullptr;
}();

}  // namespace
