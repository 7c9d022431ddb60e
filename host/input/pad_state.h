#pragma once
// One console pad as the title's peripheral library sees it. The gamepads fill it, the
// title profile's controller hook (keyboard and mouse, the diagnostic pad) may change it
// for player 1, and the peripheral overrides turn it into the title's input state.

#include <array>
#include <cstdint>

namespace input {

// Digital button bits (bits 8..15 stay 0).
enum PadButton : uint16_t {
  kPadUp = 0x01,
  kPadDown = 0x02,
  kPadLeft = 0x04,
  kPadRight = 0x08,
  kPadStart = 0x10,
  kPadBack = 0x20,
  kPadLeftThumb = 0x40,
  kPadRightThumb = 0x80,
};

// Analog buttons in the console's order.
enum PadAnalog : uint8_t {
  kAnalogA = 0,
  kAnalogB = 1,
  kAnalogX = 2,
  kAnalogY = 3,
  kAnalogBlack = 4,
  kAnalogWhite = 5,
  kAnalogLeftTrigger = 6,
  kAnalogRightTrigger = 7,
};

// Device kinds (also the button-layout numbers of the prompts they call for).
inline constexpr uint8_t kKindXbox = 3;
inline constexpr uint8_t kKindPlayStation = 4;
inline constexpr uint8_t kKindKeyboardMouse = 5;

struct PadState {
  uint8_t connected = 0;
  uint16_t buttons = 0;
  std::array<uint8_t, 8> analog{};
  int16_t thumb_lx = 0, thumb_ly = 0, thumb_rx = 0, thumb_ry = 0;
  uint8_t kind = kKindXbox;

  bool operator==(const PadState&) const = default;
};

}  // namespace input
