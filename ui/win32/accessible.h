#pragma once

#include <windows.h>

#include <string>

namespace win32ui {

// The window's own answers to screen readers. The OLE libraries they need, and COM on this
// thread, are started only when a reader first asks: a pupil without one never loads them.
class AccessibleObjects {
 public:
  AccessibleObjects() = default;
  ~AccessibleObjects();
  AccessibleObjects(const AccessibleObjects&) = delete;
  AccessibleObjects& operator=(const AccessibleObjects&) = delete;

  // The answer to WM_GETOBJECT for `window`'s client area: the system's own accessible object of
  // the control, telling `description` as well. Windows 7 has no other way to describe a control
  // that Wine implements (its IAccPropServices annotations are stubs). 0 where it cannot be made,
  // as when the libraries are missing: the system then answers, without the description.
  LRESULT DescribedObject(HWND window, WPARAM wParam, std::wstring description);

 private:
  bool comTried_ = false;
  bool comStarted_ = false;
};

}  // namespace win32ui
