#pragma once

#include <windows.h>

#include <string>
#include <string_view>

// The engine's texts are UTF-8, Windows' own are UTF-16.
std::wstring Wide(std::string_view text);
std::string Utf8(std::wstring_view text);

std::wstring WindowText(HWND window);
