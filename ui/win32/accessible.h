#pragma once

#include <windows.h>

#include <string>

namespace win32ui {

// The answer to WM_GETOBJECT for `window`'s client area: the system's own accessible object of the
// control, telling `description` as well. Windows 7 has no other way to describe a control that
// Wine implements (its IAccPropServices annotations are stubs).
LRESULT DescribedObject(HWND window, WPARAM wParam, std::wstring description);

}  // namespace win32ui
