// NpcType05's hold: the holding prop closes over the seized hero, keeps it while the character
// drains it (the hero may only turn), and breaks apart when worn out or after its time; between
// seizes it opens again.

#include <cmath>

#include "host/runtime/fpu.h"
#include "title/characters/npc_type05.h"
#include "title/characters/npc_type05_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/components/entries.h"
#include "title/world/entries.h"
#include "title/core/missing_items.h"

namespace characters {
namespace {

constexpr uint32_t kN5HoldScriptGrab = 0x1C8EE8;
constexpr uint32_t kN5HoldCloseAnimation = 0x1C8D9C;
constexpr uint32_t kN5HoldGrabItemWord = 0x1E6770, kN5HoldCaughtItemWord = 0x1E6774;
constexpr uint32_t kN5HoldViewWord = 0x2C2FA4;
constexpr uint32_t kN5HoldStill = 0x2AFA3C;
constexpr uint32_t kN5HoldRubbleSize = 568;
constexpr uint32_t kN5HoldPropTime = 316, kN5HoldPropRate = 324, kN5HoldPropRunning = 328, kN5HoldPropIdle = 330;
constexpr uint32_t kN5HoldHeroBusy = 978, kN5HoldHeroHeldA = 982, kN5HoldHeroHeldB = 983, kN5HoldHeroPlayer = 872;
constexpr uint32_t kN5HoldPadX = 24, kN5HoldPadY = 28;
constexpr uint32_t kN5HoldSessionTake = 13;
constexpr uint32_t kN5HoldScaleSlot = 15;
constexpr uint32_t kN5HoldModelFrameSlot = 3, kN5HoldModelPoseSlot = 10;
constexpr int32_t kN5HoldMaxFrames = 1200;
constexpr int32_t kN5HoldViewSkew = 16834;

// Where the hero stood when the prop was sent. It is written at frame 1 and used again at frame
// 45, and it is a single guest global shared by every NpcType05.
GUEST_DATA(NpcType05HoldPoint, 0x4547A4, 12);
GUEST_GLOBAL(uint8_t, NpcType05HoldPointBuilt, 0x4547B0);

using N5HoldVec = math::Vec3f;

N5HoldVec& N5HoldAt(uint32_t at) { return memory::Ref<N5HoldVec>(at); }
N5HoldVec N5HoldPosition(X86Context& c, uint32_t object) { return N5HoldAt(CharMember(c, object, kCharSlotPosition)); }
uint32_t N5HoldR16(X86Context& c, uint32_t self) { return uint16_t(core::kNextRandom(c, self)); }

// word is the address of a guest word that holds the sample's key, so the key is read at the time
// of the call.
void N5HoldSound(X86Context& c, uint32_t self, uint32_t word) {
  const uint32_t item = core::FindExpectedSample(c, "characters", kNpcType05Pack, memory::Load32(word));
  script::kPlaySound(c, item, self, 1.0f);
}

// The prop closes on the hero and fifteen pieces of rubble fly up around it.
void N5HoldGrab(X86Context& c, uint32_t self, uint32_t hero, uint32_t prop) {
  CharacterStartNamedScript(c, self, kN5HoldScriptGrab);
  // The hero is not attached yet and can still walk away from this point until N5HoldClose tests
  // it.
  N5HoldAt(NpcType05HoldPoint) = N5HoldPosition(c, hero);
  world::kPlayAnimation(c, prop, kN5HoldCloseAnimation, 0x1004);
  memory::Store8(prop + kN5HoldPropRunning, 1);
  // The rate is copied as a raw word, which keeps the float's bits unchanged.
  memory::Store32(prop + kN5HoldPropRate, memory::Load32(0x1B3D70));
  memory::Store8(prop + kN5HoldPropIdle, 0);
  CharSlot<void(uint32_t, uint32_t)>(c, prop, kCharSlotSetPosition, NpcType05HoldPoint);
  N5HoldSound(c, self, kN5HoldGrabItemWord);
  for (int i = 0; i < 15; ++i) {
    uint32_t a = N5HoldR16(c, self);
    // Brings the angle below 0xFFFE: 65534 becomes 0 and 65535 becomes 1.
    if (a >= 0xFFFE) a -= 0xFFFE;
    const N5HoldVec h = N5HoldAt(NpcType05HoldPoint);
    const double r = N3F<0x1B7F50>();
    const double k = float(math::kCosAngle16(c, int32_t(a)));
    const double s = float(math::kSinAngle16(c, int32_t(a)));
    const float x = float(fpu::Round(c, h.x + fpu::Round(c, k * r)));
    const float y = float(fpu::Round(c, h.y + fpu::Round(c, s * r)));
    // A piece that cannot be allocated is left out.
    uint32_t piece = core::kOperatorNew(c, kN5HoldRubbleSize);
    if (piece == 0) continue;
    // Kinds 5 to 9.
    const int32_t kind = int32_t(N5HoldR16(c, self) % 5) + 5;
    piece = components::kConstructPreset(c, piece, x, y, h.z, kind);
    components::kUpdateTransform(c, piece, 0x20050);
    pack_slots::kActivateWithByte(c, piece, 120);
    memory::Store8(piece + 309, memory::Load8(piece + 309) | 4);
    memory::Store8(piece + 387, 1);
  }
}

// The prop has closed: the hero is caught when still beside it on the ground, else it got away.
void N5HoldClose(X86Context& c, uint32_t self, uint32_t hero, uint32_t prop) {
  const uint32_t propAt = CharMember(c, prop, kCharSlotPosition);
  const uint32_t heroAt = CharMember(c, hero, kCharSlotPosition);
  const bool near = core::kDistance2D(c, propAt, heroAt) < N3F<0x1B4A68>();
  // Three tests: close to the prop in the plane, not marked busy, and not too far above the prop.
  // The height test has no lower bound, so a hero below the prop passes it.
  const bool caught = near && memory::Load8(hero + kN5HoldHeroBusy) == 0 &&
                      fpu::Round(c, double(N5HoldAt(heroAt).z) - N5HoldAt(propAt).z) < N3F<0x1B3D70>();
  if (caught) {
    // N5HoldBreak passes the same bits, 0x80 for the character and 0x200 for the prop, in the
    // opposite argument positions. Keep the two places in step.
    CharChangeMask(c, self, 0, 0, 0x80, 0);
    CharChangeMask(c, prop, 0, 0x200, 0, 0);
    NpcType05PropSetHeldObject(c, prop, hero);
    memory::Store8(prop + kN5HoldPropIdle, 0);
    // Put the hero back on the point of the grab, as it may have moved a little since frame 1.
    CharSlot<void(uint32_t, uint32_t)>(c, hero, kCharSlotSetPosition, NpcType05HoldPoint);
    memory::Store8(hero + kN5HoldHeroHeldB, 1);
    memory::Store8(hero + kN5HoldHeroHeldA, 1);
    N5HoldSound(c, self, kN5HoldCaughtItemWord);
    return;
  }
  // With heldHero and seizing cleared, the next UpdateHold call takes its other branch and winds
  // the prop back.
  NpcType05::EnterState2(c, self, 0);
  N5(self).heldHero = 0;
  N5(self).seizing = 0;
  memory::Store8(prop + kN5HoldPropIdle, 0);
  CharChangeMask(c, prop, 0x200, 0, 0, 0);
}

// While held: the character closes in to drain, the hero turns with its stick, the players'
// sessions are told of the prop, and the prop stays in front of the hero.
void N5HoldKeep(X86Context& c, uint32_t self, uint32_t hero, uint32_t prop) {
  CharacterEngagePlayer(c, self, 3, 0);
  if (DistanceToPlayerHero(c, self, 3) < N3F<0x1B7AD0>() && CharacterAIModeBelow7(c, self)) {
    // Asked again on each held frame while the character is in range and its AI mode is below 7.
    NpcType05::EnterState5(c, self, 900);
  }
  const uint32_t pad = components::kGetPlayerPad(c, int32_t(memory::Load32(hero + kN5HoldHeroPlayer)));
  const float x = memory::LoadF32(pad + kN5HoldPadX), y = memory::LoadF32(pad + kN5HoldPadY);
  if (std::fabs(fpu::Round(c, double(x) * y)) > N3F<0x1B47F8>()) {
    const int32_t view = camera::kGetWord100(c, memory::Load32(kN5HoldViewWord));
    // The view's word is taken off the stick angle, so the heading depends on where the camera
    // looks as well as on the stick.
    const int32_t target = kCharAtan2Angle16(c, x, y) - view - kN5HoldViewSkew;
    const int32_t current = CharSlot<uint16_t(uint32_t)>(c, hero, kCharSlotHeading);
    const int32_t turned = math::kTurnTowardsAngle16(c, current, target, 1.0f, N3F<0x1B47FC>(), N3F<0x1B47FC>());
    CharSlot<void(uint32_t, int32_t)>(c, hero, kCharSlotSetHeading, turned);
  }
  for (uint32_t i = 0; i < 2; ++i) {
    // A slot that is not AI driven is passed over.
    if (!platform::kIsPlayerSlotAiDriven(c, int32_t(i))) continue;
    CharSlot<void(uint32_t, uint32_t)>(c, PlayerSession(i), kN5HoldSessionTake, prop);
  }
  guest::StackFrame frame(c);
  const uint32_t dir = frame.Alloc(12), point = frame.Alloc(12);
  // Read after the heading was changed above, so the prop follows the hero's turn in the same
  // frame.
  camera::kDirectionFromAngle16(c, hero, dir);
  const N5HoldVec h = N5HoldPosition(c, hero), f = N5HoldAt(dir);
  const double k = N3F<0x1B4790>();
  N5HoldAt(point) = {float(fpu::Round(c, h.x + fpu::Round(c, f.x * k))),
                     float(fpu::Round(c, h.y + fpu::Round(c, f.y * k))),
                     float(fpu::Round(c, h.z + fpu::Round(c, f.z * k)))};
  CharSlot<void(uint32_t, uint32_t)>(c, prop, kCharSlotSetPosition, point);
}

// The prop bursts into twenty pieces of its model and lets the hero go; it is whole again for
// the next seize.
void N5HoldBreak(X86Context& c, uint32_t self, uint32_t hero, uint32_t prop) {
  guest::StackFrame frame(c);
  const uint32_t out = frame.Alloc(12);
  for (int i = 0; i < 20; ++i) {
    // Drawn before the section count is tested, so a model without sections uses up as many random
    // numbers here as any other.
    const uint32_t r16 = N5HoldR16(c, self);
    const uint32_t model = CharMember(c, CharMember(c, prop, kCharSlotRender), 1);
    const int32_t n = core::kModelSectionEnd(c, model);
    // A model without sections has no pieces to throw.
    if (n <= 0) continue;
    // The count is above 0 here, which the remainder needs. With 6 sections a draw of 20 picks
    // section 2.
    const int32_t index = int32_t(r16 % uint32_t(n));
    const uint32_t part = CharMember(c, CharMember(c, prop, kCharSlotParts), kPartsModel);
    const float scale = float(CharSlot<double(uint32_t)>(c, prop, kN5HoldScaleSlot));
    CharSlot<void(uint32_t, int32_t, uint32_t, uint32_t, uint32_t, float)>(c, part, kN5HoldModelFrameSlot, index,
                                                                           kN5HoldStill, 0, 0, scale);
    const uint32_t pose = CharMember(c, part, kN5HoldModelPoseSlot);
    const N5HoldVec p = N5HoldPosition(c, prop);
    const int32_t heading = CharSlot<uint16_t(uint32_t)>(c, prop, kCharSlotHeading);
    core::kModelSectionPointPlaced(c, model, pose, p.x, p.y, p.z, heading, index, out, 0, 0, scale);
  }
  components::kAttachBurstEffectComponent(c, prop, 40);
  // The second argument is 1 after a break and 0 when the hero escapes or there is no prop.
  NpcType05::EnterState2(c, self, 1);
  // Undo what N5HoldClose set on the hero. A prop worn out before frame 45 also comes through
  // here, with the hero not yet attached.
  memory::Store8(hero + kN5HoldHeroHeldB, 0);
  memory::Store8(hero + kN5HoldHeroHeldA, 0);
  N5(self).seizing = 0;
  memory::Store8(prop + kN5HoldPropRunning, 0);
  memory::Store8(prop + kN5HoldPropIdle, 1);
  CharChangeMask(c, prop, 0x200, 0, 0, 0);
  NpcType05PropSetHeldObject(c, prop, 0);
  // Without this refill the value would still be at or below 0 at the next seize, and UpdateHold
  // would break the prop on its first frame.
  world::kSetValue(c, prop, N3F<0x1B4A54>());
  N5(self).heldHero = 0;
  CharChangeMask(c, self, 0, 0, 0, 0x80);
}

}  // namespace

// Runs the hold by a frame count: grab at 1, prop marked idle at 20, catch or escape at 45, keep
// from 106, and break after 1200 or as soon as the prop's value is used up. When no seize is on,
// it winds the prop back to its start.
void NpcType05::UpdateHold(X86Context& c, uint32_t self) {
  if (N5(self).state == 11) return;
  const uint32_t prop = N5(self).holdProp;
  const uint32_t hero = N5(self).heldHero;
  if (N5(self).seizing != 0 && hero != 0 && prop == 0) {
    // Without a holding prop nothing can be held: the seize ends as an escape does.
    EnterState2(c, self, 0);
    N5(self).heldHero = 0;
    N5(self).seizing = 0;
    return;
  }
  if (N5(self).seizing != 0 && hero != 0) {
    const int32_t k = N5(self).holdFrames + 1;
    N5(self).holdFrames = k;
    N5(self).framesSinceHold = 0;
    // Clears the point on the first use ever. It has to come before the grab, which stores the
    // real position there.
    if ((NpcType05HoldPointBuilt.Get() & 1) == 0) {
      NpcType05HoldPointBuilt = uint8_t(NpcType05HoldPointBuilt.Get() | 1);
      N5HoldAt(NpcType05HoldPoint) = {};
    }
    if (k == 1) N5HoldGrab(c, self, hero, prop);
    if (k == 20) memory::Store8(prop + kN5HoldPropIdle, 1);
    // An escape clears heldHero and seizing in here, but the local hero keeps its value for the
    // rest of this call.
    if (k == 45) N5HoldClose(c, self, hero, prop);
    if (k > 105) N5HoldKeep(c, self, hero, prop);
    const double v = world::kGetValue(c, prop);
    // A hold that is not worn out ends at frame 1201, the first one past the limit.
    if (v <= 0.0 || N5(self).holdFrames > kN5HoldMaxFrames) N5HoldBreak(c, self, hero, prop);
  } else if (prop != 0) {
    // While the prop's time is above 0 the rate is set again on each call. Once the time is 0 or
    // less it is pinned to exactly 0 and the prop is stopped, and repeating that on later calls
    // changes nothing.
    if (memory::LoadF32(prop + kN5HoldPropTime) > 0.0f) {
      memory::Store32(prop + kN5HoldPropRate, memory::Load32(0x1B47FC));
    } else {
      memory::StoreF32(prop + kN5HoldPropTime, 0.0f);
      memory::Store8(prop + kN5HoldPropIdle, 1);
      memory::Store8(prop + kN5HoldPropRunning, 0);
    }
  }
}
GUEST_ROUTINE(0x11F2E6, NpcType05::UpdateHold, guest::Thiscall);

}  // namespace characters
