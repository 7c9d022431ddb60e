/*
 * Scripted gamepad state sits behind the interface that the gamepads call, so a test writes plain
 * fields and the code under test reads them back through handles. Plugging or unplugging only
 * queues an event; the slots change when a later poll pumps and drains the queue. A handle is the
 * address of an entry in the pad map, whose nodes stay put while other pads are added.
 */
#pragma once
// A stand-in for SDL in the gamepad tests: joysticks that tests plug in, unplug and move.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/input/gamepad_api.h"
#include "host/input/gamepads.h"

namespace input {

class FakeGamepads final : public GamepadApi {
 public:
  struct Pad {
    uint32_t id = 0;
    std::string name;
    int type = 3;  // SDL_GAMEPAD_TYPE_XBOXONE
    std::map<SdlButton, bool> buttons;
    std::map<SdlAxis, int16_t> axes;
    bool openFails = false;
    int open = 0;  // handles open
    uint16_t low = 0, high = 0;
    int rumbles = 0;
    // Starts nonzero so that a test can tell a passed duration of 0 from no rumble call.
    uint32_t rumbleMs = 1;
  };

  // What the code under test did.
  std::vector<std::pair<std::string, std::string>> hints;
  uint32_t initFlags = 0;
  bool initFails = false;
  int pumps = 0;
  // Starts at 1 because the gamepads' last pump time is reset to 0: with equal values the first
  // poll would skip its pump.
  uint64_t ticks = 1;
  std::vector<uint32_t> connected;  // ids in SDL's order
  std::map<uint32_t, Pad> pads;
  std::vector<SdlEvent> queue;

  // Without the event the pad counts as present before the start, found through the id list alone.
  // A repeated id reuses its entry, keeping the buttons and open count, but is listed and queued
  // again.
  Pad& Plug(uint32_t id, int type = 3, std::string name = "Pad", bool event = true) {
    Pad& p = pads[id];
    p.id = id;
    p.type = type;
    p.name = std::move(name);
    connected.push_back(id);
    if (event) queue.push_back({kSdlEventGamepadAdded, id});
    return p;
  }
  void Unplug(uint32_t id) {
    // The entry in pads stays, since the removal handling still asks the open handle for its id
    // and then closes it.
    std::erase(connected, id);
    queue.push_back({kSdlEventGamepadRemoved, id});
  }

  void SetHint(const char* name, const char* value) override { hints.emplace_back(name, value); }
  bool Init(uint32_t flags) override {
    initFlags = flags;
    return !initFails;
  }
  int Version() override { return 3002010; }
  std::string Error() override { return "fake error"; }
  std::vector<uint32_t> Gamepads() override { return connected; }
  Gamepad Open(uint32_t id) override {
    auto it = pads.find(id);
    if (it == pads.end() || it->second.openFails) return nullptr;
    ++it->second.open;
    return &it->second;
  }
  void Close(Gamepad pad) override { --P(pad).open; }
  uint32_t Id(Gamepad pad) override { return P(pad).id; }
  std::string Name(Gamepad pad) override { return P(pad).name; }
  int Type(Gamepad pad) override { return P(pad).type; }
  // An unset button is inserted as false, so it reads as released.
  bool Button(Gamepad pad, SdlButton b) override { return P(pad).buttons[b]; }
  int16_t Axis(Gamepad pad, SdlAxis a) override { return P(pad).axes[a]; }
  bool Rumble(Gamepad pad, uint16_t low, uint16_t high, uint32_t ms) override {
    Pad& p = P(pad);
    p.low = low, p.high = high, p.rumbleMs = ms, ++p.rumbles;
    return true;
  }
  uint64_t Ticks() override { return ticks; }
  void PumpEvents() override { ++pumps; }
  std::optional<SdlEvent> NextEvent() override {
    if (queue.empty()) return std::nullopt;
    SdlEvent e = queue.front();
    queue.erase(queue.begin());
    return e;
  }

 private:
  static Pad& P(Gamepad pad) { return *static_cast<Pad*>(pad); }
};

// Installs a fresh fake as the gamepads' SDL and returns it (owned by the gamepads).
inline FakeGamepads& InstallFakeGamepads() {
  auto fake = std::make_unique<FakeGamepads>();
  // Taken before the move; it stays valid until the next reset destroys the fake.
  FakeGamepads& ref = *fake;
  ResetForTests(std::move(fake));
  return ref;
}

}  // namespace input
