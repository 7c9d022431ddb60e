#pragma once
// The SDL3 calls of the gamepads, one virtual operation each, so that the mapping of
// gamepad state, hot-plugging and rumble are tested with a fake. The program's
// implementation (sdl_win32.cpp) is a one-line forward per operation. Every operation is
// called with the input mutex held.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace input {

// SDL's gamepad buttons and axes, with SDL's numbers.
enum class SdlButton : int {
  South = 0,
  East = 1,
  West = 2,
  North = 3,
  Back = 4,
  Guide = 5,
  Start = 6,
  LeftStick = 7,
  RightStick = 8,
  LeftShoulder = 9,
  RightShoulder = 10,
  DpadUp = 11,
  DpadDown = 12,
  DpadLeft = 13,
  DpadRight = 14,
};
enum class SdlAxis : int { LeftX = 0, LeftY = 1, RightX = 2, RightY = 3, LeftTrigger = 4, RightTrigger = 5 };

// SDL's gamepad types that are PlayStation pads.
inline constexpr int kSdlTypePs3 = 4, kSdlTypePs4 = 5, kSdlTypePs5 = 6;
// SDL's event types for hot-plugging.
inline constexpr uint32_t kSdlEventGamepadAdded = 0x653;
inline constexpr uint32_t kSdlEventGamepadRemoved = 0x654;
// The hints set before SDL starts, in this order: pads are read through Windows.Gaming.Input
// alone, on SDL's own joystick thread, with events also while the window is in the background.
struct SdlHint {
  const char* name;
  const char* value;
};
inline constexpr SdlHint kSdlHints[] = {
    {"SDL_JOYSTICK_THREAD", "1"},   {"SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1"},
    {"SDL_JOYSTICK_WGI", "1"},      {"SDL_JOYSTICK_RAWINPUT", "0"},
    {"SDL_XINPUT_ENABLED", "0"},    {"SDL_JOYSTICK_DIRECTINPUT", "0"},
};

// SDL_INIT_GAMEPAD.
inline constexpr uint32_t kSdlInitGamepad = 0x2000;

struct SdlEvent {
  uint32_t type = 0;
  uint32_t which = 0;  // the joystick id of gamepad events
};

using Gamepad = void*;  // an open SDL_Gamepad

class GamepadApi {
 public:
  virtual ~GamepadApi() = default;
  virtual void SetHint(const char* name, const char* value) = 0;  // SDL_SetHint
  virtual bool Init(uint32_t flags) = 0;                          // SDL_Init
  virtual int Version() = 0;                                      // SDL_GetVersion
  virtual std::string Error() = 0;                                // SDL_GetError
  // SDL_GetGamepads, the list copied and freed with SDL_free.
  virtual std::vector<uint32_t> Gamepads() = 0;
  virtual Gamepad Open(uint32_t id) = 0;  // SDL_OpenGamepad; null on failure
  virtual void Close(Gamepad pad) = 0;    // SDL_CloseGamepad
  virtual uint32_t Id(Gamepad pad) = 0;   // SDL_GetGamepadID
  // SDL_GetGamepadName; empty when SDL has none.
  virtual std::string Name(Gamepad pad) = 0;
  virtual int Type(Gamepad pad) = 0;                   // SDL_GetGamepadType
  virtual bool Button(Gamepad pad, SdlButton b) = 0;   // SDL_GetGamepadButton
  virtual int16_t Axis(Gamepad pad, SdlAxis a) = 0;    // SDL_GetGamepadAxis
  virtual bool Rumble(Gamepad pad, uint16_t low, uint16_t high, uint32_t ms) = 0;  // SDL_RumbleGamepad
  virtual uint64_t Ticks() = 0;                        // SDL_GetTicks
  virtual void PumpEvents() = 0;                       // SDL_PumpEvents
  // SDL_PeepEvents(one event, SDL_GETEVENT, types 0..0xFFFF); empty when none is left.
  virtual std::optional<SdlEvent> NextEvent() = 0;
};

// The program's implementation: SDL3 on Windows; elsewhere one whose start fails.
std::unique_ptr<GamepadApi> MakeSdlApi();

}  // namespace input
