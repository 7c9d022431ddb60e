// The gamepads' SDL3 calls (see gamepad_api.h): each operation forwards to one SDL call.
#include <SDL3/SDL.h>

#include "host/input/gamepad_api.h"

namespace input {
namespace {

// Button and axis values are cast straight to SDL's enums below, with no table between them. These
// checks stop the build if sampled values, the pad types, the event numbers or the init flag
// differ from SDL's.
static_assert(int(SdlButton::South) == SDL_GAMEPAD_BUTTON_SOUTH);
static_assert(int(SdlButton::Back) == SDL_GAMEPAD_BUTTON_BACK);
static_assert(int(SdlButton::Start) == SDL_GAMEPAD_BUTTON_START);
static_assert(int(SdlButton::LeftShoulder) == SDL_GAMEPAD_BUTTON_LEFT_SHOULDER);
static_assert(int(SdlButton::DpadRight) == SDL_GAMEPAD_BUTTON_DPAD_RIGHT);
static_assert(int(SdlAxis::LeftY) == SDL_GAMEPAD_AXIS_LEFTY);
static_assert(int(SdlAxis::RightTrigger) == SDL_GAMEPAD_AXIS_RIGHT_TRIGGER);
static_assert(kSdlTypePs3 == SDL_GAMEPAD_TYPE_PS3 && kSdlTypePs4 == SDL_GAMEPAD_TYPE_PS4 &&
              kSdlTypePs5 == SDL_GAMEPAD_TYPE_PS5);
static_assert(kSdlEventGamepadAdded == SDL_EVENT_GAMEPAD_ADDED);
static_assert(kSdlEventGamepadRemoved == SDL_EVENT_GAMEPAD_REMOVED);
static_assert(kSdlInitGamepad == SDL_INIT_GAMEPAD);

// Undoes the pointer conversion made in Open, so it is valid only for a pad that Open returned.
SDL_Gamepad* G(Gamepad pad) { return static_cast<SDL_Gamepad*>(pad); }

class SdlApi final : public GamepadApi {
 public:
  void SetHint(const char* name, const char* value) override { SDL_SetHint(name, value); }
  bool Init(uint32_t flags) override { return SDL_Init(flags); }
  int Version() override { return SDL_GetVersion(); }
  std::string Error() override {
    const char* e = SDL_GetError();
    // A std::string must not be built from a null pointer, so null becomes an empty text.
    return e ? e : "";
  }
  std::vector<uint32_t> Gamepads() override {
    int count = 0;
    SDL_JoystickID* ids = SDL_GetGamepads(&count);
    std::vector<uint32_t> list;
    // The array is null on failure, and a count below zero is taken as zero so that the end never
    // precedes the start.
    if (ids) list.assign(ids, ids + (count > 0 ? count : 0));
    // The caller owns SDL's array, so it is freed once copied; freeing null does nothing.
    SDL_free(ids);
    return list;
  }
  Gamepad Open(uint32_t id) override { return SDL_OpenGamepad(id); }
  void Close(Gamepad pad) override { SDL_CloseGamepad(G(pad)); }
  uint32_t Id(Gamepad pad) override { return SDL_GetGamepadID(G(pad)); }
  std::string Name(Gamepad pad) override {
    const char* n = SDL_GetGamepadName(G(pad));
    return n ? n : "";
  }
  int Type(Gamepad pad) override { return int(SDL_GetGamepadType(G(pad))); }
  bool Button(Gamepad pad, SdlButton b) override {
    return SDL_GetGamepadButton(G(pad), SDL_GamepadButton(int(b)));
  }
  int16_t Axis(Gamepad pad, SdlAxis a) override { return SDL_GetGamepadAxis(G(pad), SDL_GamepadAxis(int(a))); }
  bool Rumble(Gamepad pad, uint16_t low, uint16_t high, uint32_t ms) override {
    return SDL_RumbleGamepad(G(pad), low, high, ms);
  }
  uint64_t Ticks() override { return SDL_GetTicks(); }
  void PumpEvents() override { SDL_PumpEvents(); }
  std::optional<SdlEvent> NextEvent() override {
    SDL_Event e;
    // Takes one event of any type off the queue without pumping, so new events appear only after
    // PumpEvents. An empty queue (0) and a failure (-1) both end the caller's loop.
    if (SDL_PeepEvents(&e, 1, SDL_GETEVENT, 0, 0xFFFF) != 1) return std::nullopt;
    SdlEvent out{e.type, 0};
    // SDL_Event is a union, so gdevice is read only for the two types that fill it; other events
    // carry 0.
    if (e.type == SDL_EVENT_GAMEPAD_ADDED || e.type == SDL_EVENT_GAMEPAD_REMOVED) out.which = e.gdevice.which;
    return out;
  }
};

}  // namespace

std::unique_ptr<GamepadApi> MakeSdlApi() { return std::make_unique<SdlApi>(); }

}  // namespace input
