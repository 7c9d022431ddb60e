// NpcType05's construction with its two props and ambient sounds, its destruction, and the
// two small overrides of its table.

#include "title/characters/npc_type05.h"

#include "host/runtime/fpu.h"
#include "title/characters/npc_type05_calls.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/world/entries.h"
#include "title/members/entries.h"
#include "title/characters/entries.h"
#include "title/core/missing_items.h"

namespace characters {
namespace {

constexpr uint32_t kN5StartScript = 0x1C7E50;
constexpr uint32_t kN5Packs[] = {0x1B8CC4, 0x1C8DF4, 0x1B60B4, 0x1C8DE8, 0x1C8DDC};
constexpr uint32_t kN5FirstPropItems[] = {0x1C8DB0, 0x1C8DBC, 0x1C8DC8};
constexpr uint32_t kN5HoldPropItems[] = {0x1C8D7C, 0x1C8D8C, 0x1C8D9C};
// The word that holds the ambient sound's item name.
constexpr uint32_t kN5AmbientItemWord = 0x1E6778;
constexpr uint32_t kN5PropSize = 336;
constexpr uint32_t kN5PropRunning = 328;
constexpr uint32_t kN5PropByte329 = 329;
constexpr uint32_t kN5PropIdle = 330;
constexpr uint32_t kN5PropHolds = 331;
constexpr uint32_t kN5RenderColour = 0x20643232;

// A prop at home, hidden and idle; 0 when it cannot be allocated.
uint32_t N5NewProp(X86Context& c, uint32_t self, const uint32_t (&items)[3]) {
  uint32_t prop = core::kOperatorNew(c, kN5PropSize);
  if (prop == 0) return 0;
  const math::Vec3f home = N5(self).home;
  prop = world::kAnimatedObjectConstruct(c, prop, kNpcType05Pack, items[0], items[1], items[2], home.x, home.y, home.z);
  memory::Store8(prop + kN5PropRunning, 0);
  memory::Store8(prop + kN5PropByte329, 0);
  memory::Store8(prop + kN5PropIdle, 1);
  CharChangeMask(c, prop, 0x1600, 0, 0, 0);
  return prop;
}

}  // namespace

uint32_t NpcType05::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z, uint32_t heading,
                              uint32_t properties) {
  members::kCharacterConstruct(c, self, name, x, y, z, heading, properties);
  {
    NpcType05& n = N5(self);
    n.state = n.stateFrames = n.updateCount = 0;
    n.base.base.vtable = kNpcType05Vtable;
    n.effectPackName = kNpcType05Pack;
    n.home = n.orbitPoint = {};
    n.sweepSide = -1;
    n.orbitRadius = N3F<0x1B589C>();
    n.waveAngle = n.comboCount = n.strikeCount = n.phase = n.tauntFrames = n.state2Limit = 0;
    n.holdFrames = n.drainLimit = n.framesSinceHold = 0;
    n.waveRadius = 0.0f;
    n.timerElement = 0;
    n.byte1204 = n.atHome = n.timerPhaseStart = n.sweepActive = n.secondPhase = n.seizing = n.state10Cue = 0;
    memory::Store32(N5Field(self, n.float1208), memory::Load32(0x1B3D70));
    n.allInside = 1;
    for (math::Vec3f& m : n.sweepMarkers) m = {};
    n.sweepDirection = {};
    n.timerFrames = 0;
    n.beamOn = 0;
    n.beamFrames = 0;
    n.byte1348 = 0;
    n.timerMinutes = 1;
    n.timerSeconds = 30;
    n.rockfallTimer = -600;
    n.blastDirection = {};
    n.drainSound = -1;
    n.segmentEffectDone = 0;
    n.home = n.orbitPoint = {N3F<0x1C8E08>(), N3F<0x1C8E04>(), N3F<0x1B49F4>()};
  }
  mainloop::kSetFloatParam(c, self, N3F<0x1B59A0>());
  for (uint32_t pack : kN5Packs) core::kLoadPackByName(c, pack);
  CharacterStartNamedScript(c, self, kN5StartScript);
  EnterState2(c, self, 1);

  // A prop that cannot be allocated stays 0 and every step on it is left out.
  const uint32_t first = N5NewProp(c, self, kN5FirstPropItems);
  N5(self).firstProp = first;
  if (first != 0) {
    CharChangeMask(c, first, 0, 0x2000, 0, 0);
    CharSlot<void(uint32_t, float)>(c, first, 14, N3F<0x1B5910>());
    CharSlot<void(uint32_t, float)>(c, first, 4, N3F<0x1B957C>());
    memory::Store8(first + kN5PropHolds, 0);
    kAttachTypedMarkerComponent(c, first);
  }
  const uint32_t hold = N5NewProp(c, self, kN5HoldPropItems);
  N5(self).holdProp = hold;
  if (hold != 0) {
    CharSlot<void(uint32_t, float)>(c, hold, 14, 1.0f);
    CharSlot<void(uint32_t, float)>(c, hold, 4, N3F<0x1B4A58>());
    world::kSetValue(c, hold, N3F<0x1B4A54>());
    memory::Store8(hold + kN5PropHolds, 1);
    kAttachTypedMarkerComponent(c, hold);
  }
  kAttachTypedMarkerComponent(c, self);
  components::kAttachTypedComponentG(c, self, N3F<0x1B49FC>());
  N5(self).fenceCountdown[0] = N5(self).fenceCountdown[1] = 0;
  if (first != 0) kN1AttachTypedComponentJ(c, first, 1, 1, 1);
  if (hold != 0) kN1AttachTypedComponentJ(c, hold, 1, 1, 1);
  kN1AttachTypedComponentJ(c, self, 1, 1, 1);

  const uint32_t item = core::FindExpectedSample(c, "characters", kNpcType05Pack, memory::Load32(kN5AmbientItemWord));
  const math::Vec3f home = N5(self).home;
  const double d = N3F<0x1C82FC>(), h = N3F<0x1B4A58>();
  const float up = float(fpu::Round(c, home.z + h));
  const math::Vec3f at[3] = {{float(fpu::Round(c, home.x + d)), home.y, up},
                             {home.x, float(fpu::Round(c, home.y - d)), up},
                             {float(fpu::Round(c, home.x - d)), home.y, up}};
  for (uint32_t i = 0; i < 3; ++i) {
    N5(self).ambientSounds[i] = audio::kPlaySoundAtAt6C759(c, item, at[i].x, at[i].y, at[i].z, 1.0f);
    script::kHoldSound(c, N5(self).ambientSounds[i]);
  }
  core::kEnterListState10(c, self);
  core::kMarkUnculled(c, self);
  return self;
}
GUEST_ROUTINE(0x11CAF1, NpcType05::Construct, guest::Thiscall);

void NpcType05::Destroy(X86Context& c, uint32_t self) {
  N5(self).base.base.vtable = kNpcType05Vtable;
  if (N5(self).drainSound != -1) script::kStopSound(c, N5(self).drainSound);
  for (uint32_t i = 0; i < 3; ++i) {
    if (N5(self).ambientSounds[i] != -1) script::kStopSound(c, N5(self).ambientSounds[i]);
  }
  if (N5(self).timerElement != 0) {
    components::kRemoveByKey(c, memory::Load32(kN5HudListWord), memory::Load32(N5(self).timerElement + kN5HudElementKey));
    N5(self).timerElement = 0;
  }
  members::kCharacterDestroy(c, self);
}
GUEST_ROUTINE(0x11B1BF, NpcType05::Destroy, guest::Thiscall);

uint32_t NpcType05::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0x11D077, NpcType05::DeletingDestructor, guest::Thiscall);

// Without a first prop nothing is it, 0 included.
uint8_t NpcType05::IsFirstProp(uint32_t self, uint32_t object) {
  return object != 0 && object == N5(self).firstProp ? 1 : 0;
}
GUEST_ROUTINE(0x11CAE1, NpcType05::IsFirstProp, guest::Thiscall);

void NpcType05::PrepareRender(X86Context& c, uint32_t self) {
  world::kPrepareObjectRenderNow(c, self);
  const uint32_t render = CharMember(c, self, kCharSlotRender);
  CharSlot<void(uint32_t, uint32_t)>(c, render, 12, kN5RenderColour);
}
GUEST_ROUTINE(0x11B21F, NpcType05::PrepareRender, guest::Thiscall);

}  // namespace characters
