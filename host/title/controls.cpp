/*
 * Collects keyboard and mouse input in one shared state and merges it into player 1's pad at each
 * poll. Key, MouseButton, MouseWheel and RawMouseMotion only record; OnControllerState then notes
 * gamepad activity, lets Merge turn the record into buttons and sticks, and passes the pad to
 * DiagnosticPad. The record is guarded by the controls mutex, while the last device, the layout
 * override and the started flag are atomics that can be read without it. InGame decides how
 * several inputs are interpreted and stays false until AnnounceLayout has run.
 */
#include "host/title/controls.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <mutex>

#include "host/runtime/globals.h"
#include "host/shell/log.h"
#include "host/shell/settings.h"
#include "host/shell/shell.h"
#include "host/title/diagnostic_pad.h"

namespace controls {

// Doubles as the layout number while the override is automatic, so the device kinds must keep the
// numbering of layouts 3, 4 and 5.
std::atomic<uint32_t> LastDeviceKind{input::kKindXbox};
std::atomic<uint32_t> LayoutOverride{kLayoutAuto};

namespace {

// Player 1's hero character (first player slot) and the front end's state word.
inline constexpr guest::Global<uint32_t, 0x44a88c> PlayerOneHero;
inline constexpr guest::Global<uint32_t, 0x46a394> FrontEndState;

// Windows virtual-key codes of the bound keys.
enum : uint32_t {
  kMouseLeft = 0x01, kMouseRight = 0x02, kMouseMiddle = 0x04,
  kTab = 0x09, kEnter = 0x0D, kAlt = 0x12, kEsc = 0x1B, kSpace = 0x20,
  kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28,
  kA = 0x41, kD = 0x44, kE = 0x45, kF = 0x46, kQ = 0x51, kS = 0x53, kW = 0x57, kZ = 0x5A,
  kLeftShift = 0xA0, kLeftAlt = 0xA4, kRightAlt = 0xA5,
};
// Keys whose press makes keyboard and mouse the last device. A key newly bound in Merge belongs
// here too, or pressing it would not switch the prompts. Alt is absent because it only suppresses
// Enter.
constexpr uint32_t kBoundKeys[] = {kTab, kEnter, kEsc, kSpace, kLeft, kUp, kRight, kDown, kA,
                                   kD,   kE,     kF,   kQ,     kS,    kW,  kZ,     kLeftShift};

constexpr int32_t kMotionLimit = 1000;
// Ten notches, so at 80 ms each a fast spin keeps the stick deflected for at most about 800 ms
// after the wheel stops.
constexpr int32_t kWheelLimit = 1200;
constexpr int32_t kWheelNotch = 120;
constexpr uint64_t kWheelPulseMs = 80;
constexpr uint64_t kSampleMs = 8;
constexpr int32_t kStickFull = 32767;
constexpr int32_t kStickDiagonal = 23170;  // 32767 / sqrt(2)

struct ControlsState {
  std::mutex mutex;  // the controls mutex
  // 1 while down, indexed by virtual-key code. Mouse buttons share the table under their own codes
  // 1, 2 and 4.
  std::array<uint8_t, 256> keys{};
  bool escAsB = false;
  // Horizontal counts since the last sample; vertical motion is not collected.
  int32_t motionSum = 0;
  // Held between samples, so polls less than 8 ms apart see a steady stick.
  int16_t mouseStick = 0;
  uint64_t lastSample = 0;
  int32_t wheelSum = 0;
  // Current deflection: 1 up, -1 down, 0 none; valid until wheelStepEnd.
  int32_t wheelStep = 0;
  uint64_t wheelStepEnd = 0;
  bool cursorHidden = false;
  // -1 matches neither menu value, so the first traced poll logs the state.
  int lastMenu = -1;
  input::PadState lastTraced;  // starts at rest
};
ControlsState& Controls() {
  // Allocated once and not destroyed, so a thread still polling while the process exits does not
  // lock a dead mutex.
  static ControlsState* s = new ControlsState;
  return *s;
}

// Guards the reads of guest memory: the hero and front-end words are read only once this is set.
std::atomic<bool> g_titleStarted{false};

struct Environment {
  bool trace = false;
  bool background = false;
};
Environment ReadEnvironment() {
  // Only the presence of a variable counts, so HVN_TRACE_CONTROLS=0 also turns tracing on.
  return {std::getenv("HVN_TRACE_CONTROLS") != nullptr,
          std::getenv("HVN_TEST_INPUT") != nullptr && std::getenv("HVN_PAD_COMMAND_FILE") != nullptr};
}
Environment& Env() {
  static Environment e = ReadEnvironment();
  return e;
}

// There is no bounds check: vk must be below 256.
bool KeyDown(const ControlsState& s, uint32_t vk) { return s.keys[vk] != 0; }

// The caller holds the controls mutex. Keys add to what the gamepad delivered, and a stick is
// replaced only when keys or mouse deflect it.
void Merge(ControlsState& s, input::PadState& pad, bool inGame, uint64_t now) {
  // Mouse sampling.
  if (now - s.lastSample >= kSampleMs) {
    // Capped at 40 ms so that motion after a pause is not averaged over the whole pause. 20 counts
    // in 8 ms give 20 * 12000 / 8 = 30000; after 100 ms the same counts give 6000 instead of 2400.
    int64_t elapsed = int64_t(std::min<uint64_t>(now - s.lastSample, 40));
    int64_t v = int64_t(s.motionSum) * 12000 / elapsed;
    s.mouseStick = int16_t(std::clamp<int64_t>(v, -kStickFull, kStickFull));
    // Sampling also runs in menus, so motion made there is used up and does not pile up for the
    // return to the game.
    s.motionSum = 0;
    s.lastSample = now;
  }
  pad.connected = 1;
  // Bindings: buttons are ORed in, analog bytes set while their key is down.
  if (KeyDown(s, kUp)) pad.buttons |= input::kPadUp;
  if (KeyDown(s, kDown)) pad.buttons |= input::kPadDown;
  if (KeyDown(s, kLeft)) pad.buttons |= input::kPadLeft;
  if (KeyDown(s, kRight)) pad.buttons |= input::kPadRight;
  if (KeyDown(s, kEsc)) {
    if (s.escAsB)
      pad.analog[input::kAnalogB] = 255;
    else
      pad.buttons |= input::kPadStart;
  }
  if (KeyDown(s, kTab)) pad.buttons |= input::kPadBack;
  if (KeyDown(s, kZ) || KeyDown(s, kMouseMiddle)) pad.buttons |= input::kPadLeftThumb;
  if (KeyDown(s, kQ)) pad.buttons |= input::kPadRightThumb;
  if (KeyDown(s, kMouseLeft)) pad.analog[input::kAnalogA] = 255;
  bool alt = KeyDown(s, kAlt) || KeyDown(s, kLeftAlt) || KeyDown(s, kRightAlt);
  // Enter confirms in menus only, and Alt+Enter is kept from pressing A.
  if (KeyDown(s, kEnter) && !alt && !inGame) pad.analog[input::kAnalogA] = 255;
  if (KeyDown(s, kMouseRight)) pad.analog[input::kAnalogB] = 255;
  if (KeyDown(s, kF)) pad.analog[input::kAnalogX] = 255;
  if (KeyDown(s, kSpace)) pad.analog[input::kAnalogY] = 255;
  if (KeyDown(s, kLeftShift)) pad.analog[input::kAnalogLeftTrigger] = 255;
  if (KeyDown(s, kE)) pad.analog[input::kAnalogRightTrigger] = 255;
  // Opposite keys cancel to 0, and with both axes at 0 the gamepad's left stick is left alone.
  int32_t x = int32_t(KeyDown(s, kD)) - int32_t(KeyDown(s, kA));
  int32_t y = int32_t(KeyDown(s, kW)) - int32_t(KeyDown(s, kS));
  if (x != 0 || y != 0) {
    // Two axes at full scale would make a vector longer than the stick's reach; 23170 on each
    // keeps the length near 32767.
    int32_t scale = (x != 0 && y != 0) ? kStickDiagonal : kStickFull;
    pad.thumb_lx = int16_t(scale * x);
    pad.thumb_ly = int16_t(scale * y);
  }
  // Wheel and mouse motion steer the right stick in the game only.
  if (inGame) {
    // One notch is spent per pulse and the remainder kept. A sum of 250 gives a step now, leaves
    // 130, gives another 80 ms later and leaves 10, too little for a third. The next pulse starts
    // in the poll that ends the last, so the stick does not centre between them.
    if (now >= s.wheelStepEnd) {
      s.wheelStep = 0;
      if (std::abs(s.wheelSum) >= kWheelNotch) {
        s.wheelStep = s.wheelSum > 0 ? 1 : -1;
        s.wheelSum -= kWheelNotch * s.wheelStep;
        s.wheelStepEnd = now + kWheelPulseMs;
      }
    }
    if (s.mouseStick != 0) pad.thumb_rx = s.mouseStick;
    if (s.wheelStep != 0) pad.thumb_ry = int16_t(kStickFull * s.wheelStep);
  } else {
    // Drops unfinished notches so that they are not played back on entering the game.
    s.wheelStep = 0;
    s.wheelSum = 0;
    s.wheelStepEnd = 0;
  }
}

// Compares only what the trace prints of the pad; kind and connected are ignored.
bool SameInput(const input::PadState& a, const input::PadState& b) {
  return a.buttons == b.buttons && a.analog == b.analog && a.thumb_lx == b.thumb_lx &&
         a.thumb_ly == b.thumb_ly && a.thumb_rx == b.thumb_rx && a.thumb_ry == b.thumb_ry;
}

}  // namespace

uint32_t ActiveLayout() {
  uint32_t layout = LayoutOverride.load();
  // The setting turns 2 into 3 in AnnounceLayout, but the override can also be set directly.
  if (layout == 2) return kLayoutXbox;
  if (layout >= 1 && layout <= 5) return layout;
  return LastDeviceKind.load();
}

void AnnounceLayout() {
  uint32_t layout;
  {
    std::lock_guard lock(shell::UiMutex());
    UserSettings& settings = settings::Get();
    // Writes the corrected value back to the settings: 7 becomes 0, and 2 becomes 3.
    if (settings.button_layout < 0 || settings.button_layout > 5) settings.button_layout = 0;
    if (settings.button_layout == 2) settings.button_layout = 3;
    layout = uint32_t(settings.button_layout);
  }
  LayoutOverride = layout;
  g_titleStarted = true;
  log::Print(log::kInfo, "Controls: layout %u; keyboard/mouse enabled on player 1", layout);
}

bool InGame() {
  // The flag must be tested first; the short circuit keeps guest memory unread before the title
  // has started.
  return g_titleStarted.load() && memory::LoadRelaxed32(PlayerOneHero.kAddress) != 0 &&
         memory::LoadRelaxed32(FrontEndState.kAddress) == 0;
}

bool BackgroundInput() { return Env().background; }

bool ClearInput() {
  ControlsState& s = Controls();
  std::lock_guard lock(s.mutex);
  // The releases of keys held at this moment may go to another window, which would leave them
  // stuck down.
  s.keys.fill(0);
  s.wheelStep = 0;
  s.wheelSum = 0;
  s.motionSum = 0;
  s.mouseStick = 0;
  s.wheelStepEnd = 0;
  bool wasHidden = s.cursorHidden;
  // Once cleared, CursorTick no longer reports a release, so the caller must act on the returned
  // value.
  s.cursorHidden = false;
  return wasHidden;
}

void MouseWheel(int32_t delta) {
  ControlsState& s = Controls();
  std::lock_guard lock(s.mutex);
  // Turns made in a menu are discarded, though they still count as use of the mouse.
  if (InGame()) s.wheelSum = std::clamp(s.wheelSum + delta, -kWheelLimit, kWheelLimit);
  LastDeviceKind = input::kKindKeyboardMouse;
}

void Key(uint32_t vk, bool down) {
  if (vk > 255) return;
  ControlsState& s = Controls();
  std::lock_guard lock(s.mutex);
  // The choice of START or B for Esc holds for the whole press.
  if (vk == kEsc && down && s.keys[kEsc] == 0) s.escAsB = !InGame();
  s.keys[vk] = down ? 1 : 0;
  if (down && std::find(std::begin(kBoundKeys), std::end(kBoundKeys), vk) != std::end(kBoundKeys))
    LastDeviceKind = input::kKindKeyboardMouse;
}

void MouseButton(uint32_t entry, bool down) {
  ControlsState& s = Controls();
  std::lock_guard lock(s.mutex);
  s.keys[entry & 0xFF] = down ? 1 : 0;
  if (down) LastDeviceKind = input::kKindKeyboardMouse;
}

void RawMouseMotion(int32_t dx, int32_t dy) {
  ControlsState& s = Controls();
  std::lock_guard lock(s.mutex);
  // Added in 64 bits so that an extreme dx cannot overflow before the clamp.
  s.motionSum = int32_t(std::clamp<int64_t>(int64_t(s.motionSum) + dx, -kMotionLimit, kMotionLimit));
  // A single count of movement, such as a nudged desk, does not take the prompts away from a
  // gamepad.
  if (std::abs(int64_t(dx)) + std::abs(int64_t(dy)) >= 2) LastDeviceKind = input::kKindKeyboardMouse;
}

CursorAction CursorTick(bool foreground) {
  ControlsState& s = Controls();
  std::lock_guard lock(s.mutex);
  CursorAction action;
  if (foreground && LastDeviceKind.load() == input::kKindKeyboardMouse && InGame()) {
    action.confine = true;
    // Taken before the flag is set, so hide is true only on the first tick, while confine is
    // repeated on each one.
    action.hide = !s.cursorHidden;
    s.cursorHidden = true;
  } else if (s.cursorHidden) {
    action.release = true;
    s.cursorHidden = false;
  }
  return action;
}

void OnControllerState(int slot, input::PadState& pad) {
  if (slot == 0) {
    pad.connected = 1;  // player 1 is always present
    // Read once, so the trace and the merge of this poll agree even if the game state changes
    // meanwhile.
    const bool inGame = InGame();
    const bool trace = Env().trace;
    if (trace) {
      ControlsState& s = Controls();
      std::lock_guard lock(s.mutex);
      int menu = inGame ? 0 : 1;
      if (menu != s.lastMenu) {
        s.lastMenu = menu;
        uint32_t hero = g_titleStarted ? memory::LoadRelaxed32(PlayerOneHero.kAddress) : 0;
        uint32_t ui = g_titleStarted ? memory::LoadRelaxed32(FrontEndState.kAddress) : 0;
        log::Print(log::kInfo, "Controls: menu %d player %08X ui %08X", menu, hero, ui);
      }
    }
    // Gamepad activity, judged on the pad as the gamepads delivered it.
    auto outside = [](int16_t v) { return v < -8000 || v > 8000; };
    bool active = pad.buttons != 0 || outside(pad.thumb_lx) || outside(pad.thumb_ly) ||
                  outside(pad.thumb_rx) || outside(pad.thumb_ry) ||
                  std::any_of(pad.analog.begin(), pad.analog.end(), [](uint8_t a) { return a > 30; });
    // Must come before Merge, which writes keys into the same pad; afterwards a key press would
    // pass for gamepad activity.
    if (active) LastDeviceKind = pad.kind;
    Platform& platform = CurrentPlatform();
    if (platform.foreground() || BackgroundInput()) {
      ControlsState& s = Controls();
      // The trace block above has released its lock by now; std::mutex is not recursive, so
      // nesting the two would deadlock.
      std::lock_guard lock(s.mutex);
      Merge(s, pad, inGame, platform.nowMs());
      if (trace && !SameInput(pad, s.lastTraced)) {
        s.lastTraced = pad;
        log::Print(log::kInfo,
                   "Controls: buttons %02X analog %u,%u,%u,%u,%u,%u,%u,%u left %d,%d menu %d layout %u "
                   "right %d,%d",
                   pad.buttons, pad.analog[0], pad.analog[1], pad.analog[2], pad.analog[3], pad.analog[4],
                   pad.analog[5], pad.analog[6], pad.analog[7], pad.thumb_lx, pad.thumb_ly, inGame ? 0 : 1,
                   ActiveLayout(), pad.thumb_rx, pad.thumb_ry);
      }
    }
  }
  // Runs for every slot, outside the controls mutex, and sees the pad after keyboard and mouse are
  // merged.
  DiagnosticPad(slot, pad);
}

Platform& CurrentPlatform() {
  // Returned by reference so that the services can be replaced; the object is not destroyed at
  // exit.
  static Platform* p = new Platform(DefaultPlatform());
  return *p;
}

void ResetForTests() {
  {
    ControlsState& s = Controls();
    std::lock_guard lock(s.mutex);
    s.keys.fill(0);
    s.escAsB = false;
    s.motionSum = 0;
    s.mouseStick = 0;
    // Makes the next merge sample at once when the clock has reached 8 ms, with the elapsed time
    // capped at 40.
    s.lastSample = 0;
    s.wheelSum = s.wheelStep = 0;
    s.wheelStepEnd = 0;
    s.cursorHidden = false;
    s.lastMenu = -1;
    s.lastTraced = {};
  }
  LastDeviceKind = input::kKindXbox;
  LayoutOverride = kLayoutAuto;
  g_titleStarted = false;
  Env() = ReadEnvironment();
  CurrentPlatform() = DefaultPlatform();
}

}  // namespace controls
