#pragma once

#include "forms_toolkit.h"
#include "texts.h"
#include "window.h"

// The record's terms in the engine's, for comparing what the engine hands a window.

inline MsgBoxStyle StyleOf(expected::Icon icon) {
  return icon == expected::Icon::Question ? MsgBoxStyle::Question : MsgBoxStyle::Information;
}

inline Rgb RgbOf(expected::Colour colour) {
  return {static_cast<std::uint8_t>(colour.red), static_cast<std::uint8_t>(colour.green),
          static_cast<std::uint8_t>(colour.blue)};
}
