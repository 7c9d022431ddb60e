// The radar's update, its marker callback and presets, and the scene drawing step.

#include "title/session/radar.h"

#include <cmath>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/camera/view_state.h"
#include "title/components/slot_calls.h"
#include "title/math/constants.h"
#include "title/math/vector.h"
#include "title/session/session_state.h"
#include "title/state/frame.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/session/entries.h"
#include "title/core/missing_items.h"

namespace session {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

constexpr Entry<0x4617F, Cdecl, uint32_t()> kRadarGetOverlayState;
constexpr Entry<0x46052, Cdecl, void()> kRadarModelDisplayDraw;

constexpr uint32_t kRadarMarkerInfoAt = 0x4566A;
constexpr uint32_t kRadarPositionSlot = 1;
constexpr uint32_t kRadarBlockingCallbackName = 0x1B4E9C;  // a text of the image

// The preset tables (by preset index g) and the pad's constants, of the image.
constexpr uint32_t kRadarP0Table = 0x1B89E8, kRadarP1Table = 0x1B89EC, kRadarP2Table = 0x1B8A00,
                   kRadarP3Table = 0x1B8A24, kRadarP4Table = 0x1B8A28, kRadarDrawATable = 0x1B8A0C,
                   kRadarDrawBTable = 0x1B8A18;
constexpr guest::ImageConstant<float, 0x1B8C88> kRadarZoomIn;
constexpr guest::ImageConstant<float, 0x1B8C78> kRadarZoomOut;
constexpr guest::ImageConstant<double, 0x1B8C90> kRadarAnalogHigh;
constexpr guest::ImageConstant<double, 0x1B8C80> kRadarAnalogLow;
constexpr guest::ImageConstant<double, 0x1B8C70> kRadarZoomUpper;
constexpr guest::ImageConstant<double, 0x1B8C68> kRadarZoomLower;
constexpr guest::ImageConstant<float, 0x1B8A40> kRadarZoomLowerReset;
constexpr guest::ImageConstant<float, 0x1B5958> kRadarSnapNear;  // p0 and p1
constexpr guest::ImageConstant<float, 0x1B8C28> kRadarSnapFar;   // p2, p3 and p4
constexpr guest::ImageConstant<float, 0x1B4A0C> kRadarEasing;
constexpr guest::ImageConstant<float, 0x1B8C24> kRadarBoxHalf;
constexpr guest::ImageConstant<float, 0x1B8C20> kRadarBoxHalfShown;
constexpr uint32_t kRadarSoundPack = 0x1B47DC;
constexpr uint32_t kRadarPresetSounds[3] = {0x1B8C54, 0x1B8C40, 0x1B8C2C};
constexpr int32_t kRadarPresets = 3;

// Marker colours: the case a hero index selects (a 15-byte table of the image), and the
// colours of the cases in case order.
constexpr uint32_t kRadarHeroColourCases = 0x45814;
constexpr uint32_t kRadarHeroIndices = 15;
struct RadarColour {
  int32_t r, g, b;
};
// Eight entries, so the case byte masked with 7 cannot index past the end.
constexpr RadarColour kRadarHeroColours[] = {{36, 36, 128}, {64, 128, 64}, {64, 64, 64}, {126, 36, 27},
                                             {128, 128, 0}, {0, 0, 0},     {0, 128, 0},  {237, 188, 39}};
constexpr RadarColour kRadarMarkedColour = {231, 193, 82};
constexpr uint32_t kRadarMarkedBit = 0x80000;
constexpr uint32_t kRadarObjectWord = 0x1D0;  // s16, negative for a marked object
constexpr uint8_t kRadarShowDeadBit = 0x20;    // of the game clock's low byte

// P0 and P1 share one table of pairs, hence the stride of 8: preset 1 has its p0 at 0x1B89F0 and
// its p1 at 0x1B89F4. P3 and P4 are paired in the same way, while P2 has a table of its own with
// stride 4.
float PresetValue(uint32_t table, uint32_t stride) {
  return memory::LoadF32(table + stride * uint32_t(RadarPresetIndex.Get()));
}

uint32_t ObjectPosition(X86Context& c, uint32_t object) {
  return components::CallObjectSlot<uint32_t(uint32_t)>(c, object, kRadarPositionSlot);
}

uint32_t StateLow(X86Context& c, uint32_t object) { return uint32_t(core::kGetStateMask(c, object)); }

// Covers a fixed share of the remaining gap at each call, so the steps shrink as the target nears.
// If the share were 0.25, a gap of 8 would close by 2 and then by 1.5. Once the gap is below snap
// the target itself is stored, which ends the slide.
void Ease(X86Context& c, uint32_t address, float target, float snap) {
  const float p = memory::LoadF32(address);
  if (target == p) return;
  const double gap = fpu::Round(c, double(target) - p);
  if (std::fabs(gap) < snap)
    memory::StoreF32(address, target);
  else
    memory::StoreF32(address, float(fpu::Round(c, p + fpu::Round(c, gap * kRadarEasing()))));
}

// One button does two jobs. While it is down, the analog value zooms in or out; if it goes up
// without a zoom having happened, the next preset is chosen. The latch byte tells the two apart.
void PadControl(X86Context& c) {
  for (int32_t f = 0; f < PadPlayerCount; ++f) {
    const int32_t player = int32_t(memory::Load32(kPadPlayerList + 4 * uint32_t(f)));
    const int32_t port = camera::kGetPlayerPort(c, player);
    // The mask and the latch go by the position in the pad list, but the input record goes by the
    // player's port.
    const uint32_t mask = memory::Load32(kRadarButtonMasks + 4 * uint32_t(f));
    const uint32_t input = kPortInputRecords + 56 * uint32_t(port);
    const uint32_t latch = kRadarButtonLatches + uint32_t(f);
    if (mask & memory::Load32(input + kPortInputHeld)) memory::Store8(latch, 1);
    if (mask & memory::Load32(input + kPortInputPressed)) {
      const float analog = memory::LoadF32(input + kPortInputAnalog);
      // A value between the two thresholds neither zooms nor clears the latch, so such a press
      // still counts as a tap.
      if (analog > kRadarAnalogHigh()) {
        RadarZoom = float(fpu::Round(c, double(RadarZoom) * kRadarZoomIn()));
        memory::Store8(latch, 0);
      }
      if (kRadarAnalogLow() > analog) {
        RadarZoom = float(fpu::Round(c, double(RadarZoom) * kRadarZoomOut()));
        memory::Store8(latch, 0);
      }
      // Applied after the scaling, so a zoom that overshoots a limit is put back to a fixed value
      // in the same update.
      if (RadarZoom > kRadarZoomUpper()) RadarZoom = math::kTwo();
      if (kRadarZoomLower() > RadarZoom) RadarZoom = kRadarZoomLowerReset();
    } else if (memory::Load8(latch) != 0) {
      // Runs 0, 1, 2 and back to 0. The index is stored first, so the sound below is the one of
      // the preset just chosen.
      RadarPresetIndex = (RadarPresetIndex + 1) % kRadarPresets;
      const uint32_t sound = core::FindExpectedSample(c, "game", kRadarSoundPack, kRadarPresetSounds[RadarPresetIndex]);
      script::kPlaySound(c, sound, 0, math::kOne());
      // Cleared so that one tap moves on by one preset only.
      memory::Store8(latch, 0);
    }
  }
}

// The objects to mark: those the box query finds that are no heroes, then every hero. The
// list keeps to its 256 words, its zero included.
void ListObjects(X86Context& c, uint32_t list, float cx, float cy, float z, float s) {
  guest::StackFrame frame(c);
  const uint32_t found = frame.Alloc(4 * kRadarListCapacity);
  // A cube around (cx, cy, z) with half side s: the three lower bounds come first, then the three
  // upper ones.
  core::kQueryObjectsInBox(c, float(fpu::Round(c, double(cx) - s)), float(fpu::Round(c, double(cy) - s)),
                          float(fpu::Round(c, double(z) - s)), float(fpu::Round(c, double(cx) + s)),
                          float(fpu::Round(c, double(cy) + s)), float(fpu::Round(c, double(z) + s)), found,
                          int32_t(kRadarListCapacity));
  uint32_t n = 0;
  const auto add = [&](uint32_t object) {
    // Leaves the last word free for the closing zero: at most 255 objects are stored, and further
    // ones are dropped.
    if (n + 1 < kRadarListCapacity) memory::Store32(list + 4 * n++, object);
  };
  for (uint32_t i = 0; i < kRadarListCapacity; ++i) {
    const uint32_t object = memory::Load32(found + 4 * i);
    // The result ends at its first zero, or at the capacity if it is full.
    if (object == 0) break;
    // Heroes are left out here because the loop below adds them; otherwise one inside the box
    // would be listed twice.
    if (!(StateLow(c, object) & kHeroStateBit)) add(object);
  }
  // Heroes are not held to the box, so one far from the centre is listed too.
  for (int32_t p = 0; p < state::PlayerCount; ++p)
    if (SlotOf(p).hero != 0) add(SlotOf(p).hero);
  memory::Store32(list + 4 * n, 0);
}

}  // namespace

// Reveals the map, reads the pads, eases the view values and draws, in that order. Each group of
// checks stops only what comes after it, so moving a step across a return changes when it runs.
void RadarUpdate(X86Context& c) {
  const uint32_t scene = SceneObject;
  if (StartOfLevelCountdown != 0 || SceneHoldByte != 0 || scene == 0) return;
  // In startup mode the radar runs without a connected player; otherwise the first one must exist
  // and have a hero.
  if (StartupModeByte == 0) {
    const int32_t first = FirstConnectedPlayer;
    if (first < 0 || SlotOf(first).hero == 0) return;
  }
  if (memory::Load32(scene + 0x6C) == 0 || memory::Load32(scene + 0x80) == 0) return;
  // Comes before the checks that block drawing, so the heroes go on revealing the map while the
  // radar is not shown.
  for (int32_t p = 0; p < state::PlayerCount; ++p) {
    const uint32_t hero = SlotOf(p).hero;
    if (hero == 0) continue;
    const Vec3f at = memory::Ref<Vec3f>(ObjectPosition(c, hero));
    core::kRevealAround(c, at.x, at.y);
  }
  // Also before those checks: zoom and preset can change while drawing is blocked, and the easing
  // catches up later.
  if (FrontEndActiveByte == 0 && kRadarGetOverlayState(c) == 0) PadControl(c);
  const uint32_t view = ViewObject;
  if (platform::kIsSaveBusy(c) != 0 || core::kFindFrameCallbackByName(c, kRadarBlockingCallbackName) ||
      core::kIsStateNot123Or7(c, view))
    return;
  // A new preset only changes the targets, so the picture slides over to it in the course of
  // several updates.
  Ease(c, RadarP0.kAddress, PresetValue(kRadarP0Table, 8), kRadarSnapNear());
  Ease(c, RadarP1.kAddress, PresetValue(kRadarP1Table, 8), kRadarSnapNear());
  Ease(c, RadarP2.kAddress, PresetValue(kRadarP2Table, 4), kRadarSnapFar());
  Ease(c, RadarP3.kAddress, PresetValue(kRadarP3Table, 8), kRadarSnapFar());
  Ease(c, RadarP4.kAddress, PresetValue(kRadarP4Table, 8), kRadarSnapFar());
  const int32_t followed = camera::kViewStateGetFocusPlayer(c, view);
  // The negative index is ruled out first, before it is used to reach a slot. Health of exactly 0
  // still draws.
  if (followed < 0 || SlotOf(followed).health < 0.0f || SlotOf(followed).hero == 0) return;
  const camera::ViewState& v = memory::Ref<camera::ViewState>(view);
  const float cx = v.focus.x, cy = v.focus.y;
  float s = kRadarBoxHalf();
  guest::StackFrame frame(c);
  const uint32_t list = frame.Alloc(4 * kRadarListCapacity);
  // The marker callback is given an index and no list, so it finds the objects through this
  // global. The list lies in this call's stack frame, so the address is meant for the draw below
  // and not for later use.
  RadarObjectList = list;
  // Without the scene's answer the list is not built; the draw then gets an empty one.
  memory::Store32(list, 0);
  if (core::kMapAvailable(c, scene, RadarP3)) {
    if (core::kIsMapFullyRevealed(c) != 0) s = kRadarBoxHalfShown();
    const float z = memory::Ref<Vec3f>(ObjectPosition(c, SlotOf(followed).hero)).z;
    ListObjects(c, list, cx, cy, z, s);
  }
  // The zoom is multiplied in here and not stored in RadarP2, which can so keep easing towards its
  // preset value.
  core::kDrawAutomap(c, scene, RadarP0, RadarP1, float(fpu::Round(c, double(RadarP2) * RadarZoom)), RadarP3, RadarP4,
             memory::Load32(kRadarDrawATable + 4 * uint32_t(RadarPresetIndex.Get())),
             memory::Load32(kRadarDrawBTable + 4 * uint32_t(RadarPresetIndex.Get())), cx, cy, kRadarMarkerInfoAt,
             camera::kGetWord100(c, view));
}
GUEST_ROUTINE(0x47651, RadarUpdate, Cdecl);

void RadarFrameCallback(X86Context& c) {
  if (SceneSkipWord == 0) RadarUpdate(c);
}
GUEST_ROUTINE(0x47D8C, RadarFrameCallback, Cdecl);

// Answers for one entry of the list: -1 at the closing zero, 0 for an object that gets no marker,
// and 1 once the position, word and colour are filled in. The other arguments are guest addresses
// to write to.
int32_t RadarMarkerInfo(X86Context& c, int32_t index, uint32_t position, uint32_t word, uint32_t red, uint32_t green,
                        uint32_t blue, uint32_t scale) {
  // Written before any return, so the scale is set even when the answer is -1 or 0.
  memory::StoreF32(scale, math::kOne());
  const uint32_t object = memory::Load32(RadarObjectList + 4 * uint32_t(index));
  if (object == 0) return -1;
  const uint32_t mask = StateLow(c, object);
  if (mask & kHeroStateBit) {
    const PlayerSlot& slot = SlotOf(int32_t(memory::Load32(object + kHeroFieldPlayerIndex)));
    // A hero without health blinks: bit 0x20 of the tick is clear for 32 ticks and set for the
    // next 32, and the marker shows only while it is set.
    if (slot.health <= 0.0f && (memory::Load8(state::GameTick.kAddress) & kRadarShowDeadBit) == 0) return 0;
    // As an unsigned number a negative index becomes very large and fails the range test, which
    // leaves the colour words as they were.
    const uint32_t hero = uint32_t(slot.heroIndex);
    if (hero < kRadarHeroIndices) {
      const RadarColour colour = kRadarHeroColours[memory::Load8(kRadarHeroColourCases + hero) & 7];
      memory::Store32(red, uint32_t(colour.r));
      memory::Store32(green, uint32_t(colour.g));
      memory::Store32(blue, uint32_t(colour.b));
    }
  } else {
    // An object that is no hero needs all three: the marked bit, no dead bit and a negative word
    // at 0x1D0.
    if (!(mask & kRadarMarkedBit) || (mask & kDeadStateBit) || int16_t(memory::Load16(object + kRadarObjectWord)) >= 0)
      return 0;
    memory::Store32(red, uint32_t(kRadarMarkedColour.r));
    memory::Store32(green, uint32_t(kRadarMarkedColour.g));
    memory::Store32(blue, uint32_t(kRadarMarkedColour.b));
  }
  memory::Ref<Vec3f>(position) = memory::Ref<Vec3f>(ObjectPosition(c, object));
  memory::Store16(word, memory::Load16(object + 4));
  return 1;
}
GUEST_ROUTINE(kRadarMarkerInfoAt, RadarMarkerInfo, Cdecl);

// The device call the preset is applied after takes the word and does not use it.
void ApplyRadarPreset(X86Context& c, uint32_t word) {
  (void)word;
  core::kBuildAutomapMesh(c);
  // Stores the preset values outright, so the next update finds them on target and nothing slides.
  // The zoom is not touched.
  RadarP0 = PresetValue(kRadarP0Table, 8);
  RadarP1 = PresetValue(kRadarP1Table, 8);
  RadarP2 = PresetValue(kRadarP2Table, 4);
  RadarP3 = PresetValue(kRadarP3Table, 8);
  RadarP4 = PresetValue(kRadarP4Table, 8);
}
GUEST_ROUTINE(0x45603, ApplyRadarPreset, Cdecl);

// The skip word drops the whole step, while the hold byte drops only the model display and still
// lets the level be drawn. The focus point is updated first, ahead of both draws.
void SceneFrameDraw(X86Context& c) {
  if (SceneSkipWord != 0) return;
  kUpdateViewFocusPoint(c);
  if (SceneHoldByte == 0) kRadarModelDisplayDraw(c);
  kDrawLevel(c, SceneObject);
  kDoNothing(c);
}
GUEST_ROUTINE(0x47D9B, SceneFrameDraw, Cdecl);

}  // namespace session
