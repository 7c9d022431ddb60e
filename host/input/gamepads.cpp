/*
 * Keeps the open gamepads in four slots and turns their SDL state into console pads. Start opens
 * the pads already present; after that each poll first handles queued hot-plug events, then
 * converts its slot. The slots, pump time and SDL interface share one state object behind a mutex
 * that isn't recursive, so the helpers that open and pump don't lock but rely on their caller's
 * lock. The title profile's hooks run outside that lock, after a poll's conversion and before a
 * rumble reaches SDL.
 */
#include "host/input/gamepads.h"

#include <array>
#include <mutex>
#include <utility>

#include "host/shell/title_profile.h"
#include "host/shell/log.h"

namespace input {
namespace {

struct Module {
  std::mutex mutex;  // the input mutex
  std::unique_ptr<GamepadApi> api;
  // Null marks an empty slot. A pad keeps its slot until it is removed, so other players' ports
  // never shift.
  std::array<Gamepad, kSlotCount> slots{};
  bool started = false;
  uint64_t lastPump = 0;  // SDL tick of the last pump
};

Module& M() {
  static Module* m = new Module;  // used by threads until the process ends
  return *m;
}

// Creates the real interface only if none is installed, which lets a test put its fake in first.
GamepadApi& Api() {
  Module& m = M();
  if (!m.api) m.api = MakeSdlApi();
  return *m.api;
}

// Bit i of the digital buttons.
constexpr std::pair<uint16_t, SdlButton> kDigital[] = {
    {kPadUp, SdlButton::DpadUp},           {kPadDown, SdlButton::DpadDown},
    {kPadLeft, SdlButton::DpadLeft},       {kPadRight, SdlButton::DpadRight},
    {kPadStart, SdlButton::Start},         {kPadBack, SdlButton::Back},
    {kPadLeftThumb, SdlButton::LeftStick}, {kPadRightThumb, SdlButton::RightStick},
};
// Analog buttons 0..5 in the console's order.
constexpr SdlButton kAnalogButtons[] = {SdlButton::South, SdlButton::East,          SdlButton::West,
                                        SdlButton::North, SdlButton::RightShoulder, SdlButton::LeftShoulder};

// Scales 0..32767 to 0..255: 127 gives 0, 128 gives 1, 32767 gives 255. The sign test matters,
// because -5 >> 7 is -1 and would become 255.
uint8_t Trigger(int16_t v) { return v > 0 ? uint8_t(v >> 7) : 0; }

// Takes every queued SDL event; acts on gamepads added and removed. Input mutex held.
void PumpHotPlug(Module& m, GamepadApi& api) {
  api.PumpEvents();
  // Drains the whole queue, dropping event types other than the two handled here.
  while (std::optional<SdlEvent> e = api.NextEvent()) {
    if (e->type == kSdlEventGamepadRemoved) {
      for (int slot = 0; slot < kSlotCount; ++slot) {
        if (m.slots[slot] && api.Id(m.slots[slot]) == e->which) {
          api.Close(m.slots[slot]);
          m.slots[slot] = nullptr;
          log::Print(log::kDetail, "input: controller %d unplugged", slot + 1);
        }
      }
    } else if (e->type == kSdlEventGamepadAdded) {
      // An id that already has a slot is harmless here, as OpenGamepad returns early on it.
      OpenGamepad(e->which);
    }
  }
}

}  // namespace

void Start() {
  GamepadApi& api = Api();
  // Windows.Gaming.Input on SDL's own joystick thread, with events also while the window
  // is in the background.
  for (const auto& [name, value] : kSdlHints) api.SetHint(name, value);
  // A failed start leaves started false, so polls never pump and every slot stays empty.
  if (!api.Init(kSdlInitGamepad)) {
    log::Print(log::kError, "input: SDL failed to start, no controllers: %s", api.Error().c_str());
    return;
  }
  // The version packs three numbers into one: 3002010 prints as 3.2.10.
  int v = api.Version();
  log::Print(log::kDetail, "input: SDL %d.%d.%d", v / 1000000, (v / 1000) % 1000, v % 1000);
  Module& m = M();
  std::lock_guard lock(m.mutex);
  m.started = true;
  // SDL's list order decides the ports: the first id gets slot 0, the next slot 1.
  for (uint32_t id : api.Gamepads()) OpenGamepad(id);
}

void OpenGamepad(uint32_t joystickId) {
  Module& m = M();
  GamepadApi& api = Api();
  for (Gamepad pad : m.slots)
    if (pad && api.Id(pad) == joystickId) return;
  int slot = 0;
  while (slot < kSlotCount && m.slots[slot]) ++slot;
  if (slot == kSlotCount) return;  // a fifth gamepad is ignored
  // A failed open stores null, so the slot stays free for the next gamepad.
  m.slots[slot] = api.Open(joystickId);
  if (m.slots[slot])
    log::Print(log::kDetail, "input: controller %d %s: %s", slot + 1, "plugged in",
               api.Name(m.slots[slot]).c_str());
  else
    log::Print(log::kDetail, "input: controller %d %s: %s", slot + 1, "failed to open", api.Error().c_str());
}

PadState ConvertGamepad(GamepadApi& api, Gamepad pad) {
  PadState s;
  s.connected = 1;
  int type = api.Type(pad);
  // Every type outside the three PlayStation ones, unknown ones included, counts as an Xbox pad.
  s.kind = (type == kSdlTypePs3 || type == kSdlTypePs4 || type == kSdlTypePs5) ? kKindPlayStation : kKindXbox;
  for (auto [bit, button] : kDigital)
    if (api.Button(pad, button)) s.buttons |= bit;
  // SDL reports these buttons as pressed or not, so the console's pressure value is either 255 or
  // 0.
  for (int i = 0; i < 6; ++i) s.analog[i] = api.Button(pad, kAnalogButtons[i]) ? 255 : 0;
  s.analog[kAnalogLeftTrigger] = Trigger(api.Axis(pad, SdlAxis::LeftTrigger));
  s.analog[kAnalogRightTrigger] = Trigger(api.Axis(pad, SdlAxis::RightTrigger));
  s.thumb_lx = api.Axis(pad, SdlAxis::LeftX);
  s.thumb_rx = api.Axis(pad, SdlAxis::RightX);
  // The complement, not the negation: SDL's downward-positive axis becomes the console's
  // upward-positive one without overflow (-32768 -> 32767).
  s.thumb_ly = int16_t(~api.Axis(pad, SdlAxis::LeftY));
  // A centred stick therefore reads -1 rather than 0, and 127 becomes -128.
  s.thumb_ry = int16_t(~api.Axis(pad, SdlAxis::RightY));
  return s;
}

// Clears out first, so an empty or out-of-range slot yields a disconnected pad instead of stale
// values. The inner block ends the lock before the hook, which still runs for such slots and may
// fill the pad itself.
PadState& PollGamepad(PadState& out, int slot) {
  out = PadState{};
  {
    Module& m = M();
    std::lock_guard lock(m.mutex);
    GamepadApi& api = Api();
    if (m.started) {
      uint64_t now = api.Ticks();
      if (now != m.lastPump) {  // at most once per SDL millisecond
        m.lastPump = now;
        PumpHotPlug(m, api);
      }
    }
    if (slot >= 0 && slot < kSlotCount && m.slots[slot]) out = ConvertGamepad(api, m.slots[slot]);
  }
  if (auto& hook = shell::Profile().controllerState) hook(slot, out);
  return out;
}

// The hook comes first and may change both speeds; it also runs for slots without a pad.
void SetRumble(int slot, uint16_t low, uint16_t high) {
  if (auto& hook = shell::Profile().rumble) hook(slot, low, high);
  Module& m = M();
  std::lock_guard lock(m.mutex);
  if (slot >= 0 && slot < kSlotCount && m.slots[slot]) Api().Rumble(m.slots[slot], low, high, 0);
}

// Drops the handles without closing them, since they belong to the interface being replaced.
void ResetForTests(std::unique_ptr<GamepadApi> api) {
  Module& m = M();
  std::lock_guard lock(m.mutex);
  m.api = std::move(api);
  m.slots = {};
  m.started = false;
  m.lastPump = 0;
}

// fn must not call Start, PollGamepad, SetRumble or ResetForTests: each locks the same mutex and
// would deadlock.
void UnderInputMutexForTests(const std::function<void()>& fn) {
  std::lock_guard lock(M().mutex);
  fn();
}

}  // namespace input
