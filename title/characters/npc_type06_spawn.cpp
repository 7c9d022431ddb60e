// NpcType06Spawn, the flying object NpcType06 summons: it starts on a circle around the camera
// point, flies to a point on the arena floor, circles, dives at a hero once per dive, levels
// out, and breaks into rigid-body pieces when hit. It carries the members of a character so
// that the shared character routines work on it.

#include "title/characters/npc_type06.h"

#include <algorithm>
#include <cmath>

#include "host/runtime/fpu.h"
#include "title/characters/npc_type06_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/camera/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/effects/entries.h"
#include "title/world/entries.h"
#include "title/members/entries.h"
#include "title/characters/entries.h"
#include "title/core/missing_items.h"

namespace characters {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr guest::Entry<0x5A1CB, Thiscall, void(uint32_t self, float value)> kN6sSetIndexedWord8;
// Takes y before x, as atan2 does; the callers here treat the result as a 16-bit angle, 65536 to
// the full turn.
constexpr guest::Entry<0x38BDE, Cdecl, int32_t(float y, float x)> kN6sAtan2Angle16;

constexpr uint32_t kN6sName = 0x1C9188;
constexpr uint32_t kN6sPack = 0x1C8FC8;
constexpr uint32_t kN6sModel = 0x1C916C;
constexpr uint32_t kN6sModelSecond = 0x1C9178;
constexpr uint32_t kN6sAnimFly = 0x1C9350;
constexpr uint32_t kN6sAnimTurn = 0x1C9340;
constexpr uint32_t kN6sAnimDive = 0x1C9330;
constexpr uint32_t kN6sViewPoint = 0x446698;
constexpr uint32_t kN6sCameraPoint = 0x44668C;
constexpr uint32_t kN6sPatchList = 0x2AFD54;
constexpr uint32_t kN6sDiveHitKind = 0x40000000;
constexpr int32_t kN6sBreakEffect = 31;

inline NpcType06Spawn& N6S(uint32_t self) { return memory::Ref<NpcType06Spawn>(self); }
uint32_t N6sRender(uint32_t self) { return self + offsetof(NpcType06Spawn, renderPart); }
uint32_t N6sAnim(uint32_t self) { return self + offsetof(NpcType06Spawn, anim); }
uint32_t N6sHealth(uint32_t self) { return self + offsetof(NpcType06Spawn, health); }
// The argument is a guest address, so the new position has to sit in guest memory, such as a
// StackFrame vector; a host local won't do. The move goes through the position slot, not through a
// write to base.position.
void N6sSetPosition(X86Context& c, uint32_t self, uint32_t at) {
  CharSlot<void(uint32_t, uint32_t)>(c, self, kCharSlotSetPosition, at);
}
// Each product and each sum is rounded separately, in the order (x + y) + z. Merging steps could
// change the last bits and push a result across one of the turn thresholds in Update.
double N6sDot(const math::Vec3f& a, const math::Vec3f& b) {
  return fpu::Round(fpu::Round(fpu::Round(double(a.x) * b.x) + fpu::Round(double(a.y) * b.y)) +
                    fpu::Round(double(a.z) * b.z));
}
// The horizontal unit vector from `from` towards `to`.
math::Vec3f N6sTowards(X86Context& c, const math::Vec3f& from, const math::Vec3f& to) {
  guest::StackFrame frame(c);
  auto d = frame.New<math::Vec3f>();
  auto n = frame.New<math::Vec3f>();
  *d = {float(fpu::Round(double(to.x) - from.x)), float(fpu::Round(double(to.y) - from.y)), 0.0f};
  math::kVec3fNormalize(c, d.address, n.address);
  return *n;
}

}  // namespace

// Builds the base, stores this class's vtable and constructs the embedded parts before anything is
// called through their slots. The heading comes last because it is measured from the start point
// to the goal. Returns self.
uint32_t NpcType06Spawn::Construct(X86Context& c, uint32_t self) {
  core::kGameObjectConstruct(c, self, kN6sName, 0.0f, 0.0f, 0.0f, 0);
  NpcType06Spawn& s = N6S(self);
  s.base.vtable = kNpcType06SpawnVtable;
  memory::Store32(self + 92, 0);
  s.goal = {};
  s.diveDir = {};
  s.diveVelocity = {};
  s.diveStart = {};
  s.animFrames = 0;
  s.animFrozen = 0;
  mainloop::kMemberAConstruct(c, N6sRender(self));
  effects::kOwnedObjectListConstruct(c, self + offsetof(NpcType06Spawn, ownedList));
  members::kCharacterPartsConstruct(c, self + offsetof(NpcType06Spawn, parts), self);
  animation::kAnimationPlayerConstruct(c, N6sAnim(self));
  world::kMemberGConstruct(c, N6sHealth(self));
  // BreakUp takes the count down again, not Destroy, so it drops as soon as a spawn breaks, before
  // the object itself is gone.
  NpcType06SpawnCount = NpcType06SpawnCount + 1;
  CharSlot<void(uint32_t, uint32_t)>(c, N6sRender(self), 2, core::FindExpectedModel(c, "characters", kN6sPack, kN6sModel));
  // Despite its name, kN6sModelSecond is looked up as a picture, in the same pack as the model.
  CharSlot<void(uint32_t, uint32_t)>(c, N6sRender(self), 4, core::FindExpectedPicture(c, "characters", kN6sPack, kN6sModelSecond));
  core::kEnterListState10(c, self);
  N6S(self).mode = 0;
  N6S(self).modeFrames = 0;
  // While this is set, Filter answers 1 for all objects. It covers the flight in and is cleared
  // when mode 1 begins.
  N6S(self).passThrough = 1;
  mainloop::kSetFloatParam(c, self, N6F<0x1B3D70>());
  N6S(self).animFly = core::FindExpectedAnimation(c, "characters", kN6sPack, kN6sAnimFly);
  N6S(self).animTurn = core::FindExpectedAnimation(c, "characters", kN6sPack, kN6sAnimTurn);
  N6S(self).animDive = core::FindExpectedAnimation(c, "characters", kN6sPack, kN6sAnimDive);
  // The first track is written in place: rates, item, flags, time, then the count.
  animation::kAnimationPlayerClear(c, N6sAnim(self));
  memory::Store32(self + 1000, memory::Load32(0x1B3D70));
  memory::Store32(self + 1008, memory::Load32(0x1B3D70));
  memory::Store32(self + 992, N6S(self).animFly);
  memory::Store16(self + 1020, 0x1205);
  memory::Store32(self + 1016, 0);
  memory::Store8(self + 988, 1);
  // The extents are taken from the render part's model, so the model has to be set before this
  // point.
  core::kSetExtentsFromModel(c, self, CharMember(c, N6sRender(self), 1));
  kN6sSetIndexedWord8(c, self, float(fpu::Round(double(N6S(self).base.word8) * N6F<0x1BDA00>())));
  CharChangeMask(c, self, 0, 0x3001, 0, 0);
  CharChangeMask(c, self, 0x800, 0, 0x111, 0);
  CharChangeMask(c, self, 0x4000000, 0, 0, 0);
  components::kAttachMarkerComponent(c, self);
  CharSlot<void(uint32_t, float)>(c, N6sHealth(self), 8, N6F<0x1B4A58>());
  // A flag and not a signed number: Update maps nonzero to -1 and 0 to 1, and flips it with 1 -
  // turnSign, so it must stay 0 or 1.
  N6S(self).turnSign = uint8_t(kCharPercentChance(c, 50));

  // The start point on a circle around the camera point, across the view.
  guest::StackFrame frame(c);
  auto d = frame.New<math::Vec3f>();
  auto f = frame.New<math::Vec3f>();
  auto side = frame.New<math::Vec3f>();
  auto p = frame.New<math::Vec3f>();
  const math::Vec3f v = N6Vec(kN6sViewPoint), cam = N6Vec(kN6sCameraPoint);
  *d = {float(fpu::Round(double(v.x) - cam.x)), float(fpu::Round(double(v.y) - cam.y)),
        float(fpu::Round(double(v.z) - cam.z))};
  // Kept at full length for the goal: the factor k counts in multiples of this vector, not of the
  // unit vector.
  const math::Vec3f along = *d;
  math::kVec3fNormalize(c, d.address, f.address);
  mainloop::kSideVector(c, side.address, f.address);
  const math::Vec3f fv = *f, sv = *side;
  const math::Vec3f uv = {float(fpu::Round(fpu::Round(double(fv.y) * sv.z) - fpu::Round(double(fv.z) * sv.y))),
                          float(fpu::Round(fpu::Round(double(fv.z) * sv.x) - fpu::Round(double(fv.x) * sv.z))),
                          float(fpu::Round(fpu::Round(double(fv.x) * sv.y) - fpu::Round(double(fv.y) * sv.x)))};
  // One random angle serves twice: it picks the place on the start ring and, further down, the
  // direction in which the goal is shifted.
  const int32_t a = int32_t(uint32_t(core::kNextRandom(c, self)) & 0xFFFF);
  const double ca = math::kCosAngle16(c, a), sa = math::kSinAngle16(c, a);
  const double ring = N6F<0x1B4B3C>();
  // Per axis this is camera + (side * cos + uv * sin) * ring. Angle 0 lands one ring length along
  // side, and 0x4000, a quarter turn, one ring length along uv.
  auto on = [&](float sx, float ux, float cx) {
    return float(fpu::Round(double(cx) + fpu::Round(fpu::Round(fpu::Round(sx * ca) + fpu::Round(ux * sa)) * ring)));
  };
  *p = {on(sv.x, uv.x, cam.x), on(sv.y, uv.y, cam.y), on(sv.z, uv.z, cam.z)};
  core::kSetPosition(c, self, p.address);

  // The goal: where the view line meets the floor plane, at cruise height, pulled in when far.
  const double k = fpu::Round(double(cam.z) / fpu::Round(double(cam.z) - v.z));
  // k is chosen so that z comes out as 0. With the camera at height 10 and the view point at 5, k
  // = 10 / (10 - 5) = 2, and 10 + 2 * (-5) = 0. That point supplies x and y, while z is the cruise
  // height constant.
  math::Vec3f g = {float(fpu::Round(cam.x + fpu::Round(along.x * k))), float(fpu::Round(cam.y + fpu::Round(along.y * k))),
                   N6F<0x1E6838>()};
  if (fpu::Round(fpu::Round(double(g.x) * g.x) + fpu::Round(double(g.y) * g.y)) >= N6F<0x1C932C>()) {
    const double l = std::sqrt(double(g.x) * g.x + double(g.y) * g.y);
    const double r = N6F<0x1B49E8>();
    // A zero length would break the division below, so that case takes the x axis. Otherwise the
    // direction is kept and the length becomes r: (6, 8) with r = 5 has l = 10 and turns into (3,
    // 4).
    if (l == 0.0)
      g = {float(fpu::Round(r)), 0.0f, g.z};
    else
      g = {float(fpu::Round(fpu::Round(g.x / l) * r)), float(fpu::Round(fpu::Round(g.y / l) * r)), g.z};
  }
  const double jitter = fpu::Round(core::kNextRandomFloat(c, self) * N6F<0x1B478C>());
  N6S(self).goal = {float(fpu::Round(g.x + fpu::Round(jitter * ca))), float(fpu::Round(g.y + fpu::Round(jitter * sa))),
                    g.z};

  // Heading and pitch towards the goal.
  const math::Vec3f now = N6S(self).base.position;
  const math::Vec3f goal = N6S(self).goal;
  *d = {float(fpu::Round(double(goal.x) - now.x)), float(fpu::Round(double(goal.y) - now.y)),
        float(fpu::Round(double(goal.z) - now.z))};
  math::kVec3fNormalize(c, d.address, f.address);
  const int32_t heading = kN6sAtan2Angle16(c, f->y, f->x);
  core::kSetIndexedShort4(c, self, uint32_t(heading));
  const uint32_t m = frame.Alloc(48);
  math::kMatrix43SetIdentity(c, m);
  // Turning back by the heading brings the direction into the x-z plane, so that atan2 of z and x
  // is its climb angle.
  math::kRotateAboutAxis(c, m, 2, -heading);
  math::kTransformVector(c, side.address, m, f.address);
  // The cast reads angles from 0x8000 up as negative, and the minus sign makes downward positive.
  // A local direction of (0.8, 0, -0.6) gives about -6712, so pitch becomes about 6712.
  N6S(self).pitch = -int32_t(int16_t(kN6sAtan2Angle16(c, side->z, side->x)));
  return self;
}
GUEST_ROUTINE(0x12251D, NpcType06Spawn::Construct, guest::Thiscall);

// Stores this class's vtable again, then takes embedded parts down in the reverse of the order
// Construct built them, with the base last.
void NpcType06Spawn::Destroy(X86Context& c, uint32_t self) {
  N6S(self).base.vtable = kNpcType06SpawnVtable;
  animation::kAnimationPlayerReset(c, N6sAnim(self));
  members::kCharacterPartsDestroy(c, self + offsetof(NpcType06Spawn, parts));
  effects::kOwnedObjectListDestroy(c, self + offsetof(NpcType06Spawn, ownedList));
  mainloop::kMemberADestroy(c, N6sRender(self));
  core::kGameObjectDestroy(c, self);
}
GUEST_ROUTINE(0x120B81, NpcType06Spawn::Destroy, guest::Thiscall);

// Bit 0 of flags asks for the memory to be freed too; the address returned then no longer refers
// to an object.
uint32_t NpcType06Spawn::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0x122B10, NpcType06Spawn::DeletingDestructor, guest::Thiscall);

// This and the two getters below return addresses inside the object, so the results are not to be
// freed and end with the object.
uint32_t NpcType06Spawn::GetParts(uint32_t self) { return self + offsetof(NpcType06Spawn, parts); }
GUEST_ROUTINE(0x120BBE, NpcType06Spawn::GetParts, guest::Thiscall);
uint32_t NpcType06Spawn::GetRenderPart(uint32_t self) { return N6sRender(self); }
GUEST_ROUTINE(0x120BC5, NpcType06Spawn::GetRenderPart, guest::Thiscall);
uint32_t NpcType06Spawn::GetHealthRecord(uint32_t self) { return N6sHealth(self); }
GUEST_ROUTINE(0x120BCC, NpcType06Spawn::GetHealthRecord, guest::Thiscall);

// Answers 1 for all objects while passThrough is set, and otherwise for those carrying the name
// this class gives itself in Construct. The text decides, not the address: "ab" against "abc"
// differs at the third byte and gives 0.
uint8_t NpcType06Spawn::Filter(uint32_t self, uint32_t object) {
  if (N6S(self).passThrough != 0) return 1;
  // Names are compared as the image's strcmp does, byte by byte up to the terminator.
  uint32_t a = memory::Load32(object + 44), b = kN6sName;
  for (;; ++a, ++b) {
    const uint8_t x = memory::Load8(a), y = memory::Load8(b);
    if (x != y) return 0;
    if (x == 0) return 1;
  }
}
GUEST_ROUTINE(0x120F87, NpcType06Spawn::Filter, guest::Thiscall);

// Update relies on animFrames and animCurrent changing together to see when the dive clip is over,
// so a clip change has to come through here. The loop argument changes just the lowest flag bit,
// 0x1207 against 0x1206.
uint32_t NpcType06Spawn::PlayAnimation(X86Context& c, uint32_t self, uint32_t item, uint8_t loop) {
  const uint32_t r = animation::kAnimationPlayerPushBlended(c, N6sAnim(self), item, N6F<0x1B4A24>(), loop != 0 ? 0x1207u : 0x1206u);
  N6S(self).animFrames = 0;
  N6S(self).animCurrent = item;
  return r;
}
GUEST_ROUTINE(0x120FB1, NpcType06Spawn::PlayAnimation, guest::Thiscall);

// Draws the model from records the render part fills, then does a second pass for the shadow, with
// a mask that this time depends on the animation player.
void NpcType06Spawn::Draw(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  const uint32_t m = frame.Alloc(48);
  components::kGetAttachedWorldMatrix(c, self, m);
  math::kRotateAboutAxis(c, m, 1, int16_t(N6S(self).drawTurn));
  math::kRotateAboutAxis(c, m, 0, N6S(self).pitch);

  const uint32_t render = N6sRender(self);
  const uint32_t w = CharSlot<uint32_t(uint32_t)>(c, render, 9);
  const uint32_t offsets = frame.Alloc(8);
  // The low three bytes of w become 16-bit words, lowest first, with 0 as the fourth; the top byte
  // sets the draw level. For w = 0x80402010 the words are 0x10, 0x20, 0x40 and 0, and the level is
  // computed from 128.
  memory::Store16(offsets, uint16_t(w & 0xFF));
  memory::Store16(offsets + 2, uint16_t((w >> 8) & 0xFF));
  memory::Store16(offsets + 4, uint16_t((w >> 16) & 0xFF));
  memory::Store16(offsets + 6, 0);
  core::kSetDrawColourOffsets(c, offsets);
  core::kSetModelDrawLevel(c, fpu::Truncate(fpu::Round(fpu::Round(double(w >> 24) * N6F<0x1B4E84>()) * N6F<0x1B4E60>())));

  // The records the render part hands out are passed on by value, word for word.
  const uint64_t mask = CharSlot<uint64_t(uint32_t, uint32_t, uint32_t)>(c, render, 5, 0u, 0u);
  const math::Vec3f p = N6Vec(N6Position(c, self));
  const uint32_t instance = CharSlot<uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t,
                                              uint32_t)>(c, render, 3, 0u, p.x, p.y, p.z, m, N6sAnim(self),
                                                         uint32_t(mask), uint32_t(mask >> 32));
  const uint32_t draw = CharSlot<uint32_t(uint32_t, uint32_t)>(c, render, 1, instance);
  auto word = [](uint32_t at) { return memory::Load32(at); };
  auto real = [](uint32_t at) { return memory::LoadF32(at); };
  core::kDrawModel(c, word(draw), word(draw + 4), real(draw + 8), real(draw + 12), real(draw + 16), word(draw + 20),
                word(draw + 24), word(draw + 28), word(draw + 32), word(draw + 36));
  core::kLoadDrawSettings(c);
  core::kResetModelDrawState(c);

  const float h = float(core::kObjectGroundHeight(c, memory::Load32(kN6sPatchList), self));
  CharSlot<void(uint32_t, float, uint32_t, uint32_t)>(c, render, 16, h, self, N6sAnim(self));
  const uint64_t shadowMask = CharSlot<uint64_t(uint32_t, uint32_t, uint32_t)>(c, render, 5, N6sAnim(self), 0u);
  // From here the calls form a chain: f1 goes into the render part to give f2, and f2 gives the
  // record, so their order is fixed.
  const float f1 = CharSlot<float(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      c, self, 15, 1u, m, uint32_t(shadowMask), uint32_t(shadowMask >> 32));
  const float f2 = CharSlot<float(uint32_t, float)>(c, render, 15, f1);
  const uint32_t record = CharSlot<uint32_t(uint32_t, float)>(c, render, 1, f2);
  core::kPrepareModel(c, word(record), real(record + 4), real(record + 8), word(record + 12), word(record + 16),
                   word(record + 20), word(record + 24), word(record + 28), word(record + 32));
}
GUEST_ROUTINE(0x120BD3, NpcType06Spawn::Draw, guest::Thiscall);

// Does the counters, the time factor, the animation, the current mode and then the common tail.
// Modes go from 0 (flight in) to 1 (circling), 2 (turning to the target), 3 (dive), 4 (levelling
// out) and back to 1. Mode 5 means broken and can follow any of them.
void NpcType06Spawn::Update(X86Context& c, uint32_t self) {
  kCharacterAIAddFlag10(c, self);
  // Counted before the switch, so the first update after a mode is entered with 0 sees 1.
  ++N6S(self).modeFrames;
  if (N6S(self).animCurrent == N6S(self).animDive && N6S(self).animFrames == 38)
    PlayAnimation(c, self, N6S(self).animFly, 1);
  guest::StackFrame frame(c);
  const uint32_t position = N6Position(c, self);
  // A factor the owned list gives for this position. It scales the animation and the steps of
  // modes 1, 3 and 4; the flight in moves by a fixed length per update.
  const double t = CharSlot<double(uint32_t, uint32_t, uint32_t, uint32_t)>(
      c, self + offsetof(NpcType06Spawn, ownedList), 13, position, 0u, 0u);
  if (N6S(self).mode != 5) {
    const float rate = N6S(self).animFrozen != 0 ? 0.0f : N6F<0x1B3D70>();
    animation::kAnimationPlayerUpdate(c, N6sAnim(self), float(fpu::Round(double(rate) * t)), 0, 0, 0);
    // A frozen clip keeps its frame number, which holds back the change to the flying clip at 38.
    if (rate == N6F<0x1B3D70>()) ++N6S(self).animFrames;
  }
  // BreakUp sets mode 5, so the switch below retires the object in this same update. The mode test
  // keeps BreakUp, and its count step, from running twice.
  if (NpcType06Defeated != 0 && N6S(self).mode != 5) BreakUp(c, self);

  auto next = frame.New<math::Vec3f>();
  auto f = frame.New<math::Vec3f>();
  const math::Vec3f p = N6Vec(N6Position(c, self));
  switch (N6S(self).mode) {
    case 0: {
      const math::Vec3f goal = N6S(self).goal;
      auto d = frame.New<math::Vec3f>();
      *d = {float(fpu::Round(double(goal.x) - p.x)), float(fpu::Round(double(goal.y) - p.y)),
            float(fpu::Round(double(goal.z) - p.z))};
      // Both sides are squared distances. Within range the position snaps exactly to the goal, and
      // clearing passThrough makes Filter compare names from now on.
      if (N6sDot(*d, *d) < N6F<0x1B58D8>()) {
        *next = goal;
        N6S(self).modeFrames = 0;
        N6S(self).mode = 1;
        N6S(self).passThrough = 0;
      } else {
        math::kVec3fNormalize(c, d.address, f.address);
        const double speed = N6F<0x1B49F4>();
        *next = {float(fpu::Round(p.x + fpu::Round(f->x * speed))), float(fpu::Round(p.y + fpu::Round(f->y * speed))),
                 float(fpu::Round(p.z + fpu::Round(f->z * speed)))};
      }
      N6sSetPosition(c, self, next.address);
      break;
    }
    case 1: {
      // Levels out by 166 angle units per update and stops at exactly 0; a pitch of 6712 takes 41
      // updates.
      if (N6S(self).pitch > 0) N6S(self).pitch = std::max(N6S(self).pitch - 166, 0);
      kCharacterPickNearestPlayer(c, self);
      const math::Vec3f target = N6Vec(N6Position(c, kCharacterGetTarget(c, self)));
      camera::kDirectionFromAngle16(c, self, f.address);
      const math::Vec3f facing = *f;
      const double dx = fpu::Round(double(target.x) - p.x), dy = fpu::Round(double(target.y) - p.y);
      const double d2 = fpu::Round(fpu::Round(dx * dx) + fpu::Round(dy * dy));
      const math::Vec3f n = N6sTowards(c, p, target);
      bool turn;
      // Near the origin the target is ignored: the spawn turns while its facing points towards the
      // centre by more than the threshold, and then flies straight on.
      if (fpu::Round(fpu::Round(double(p.x) * p.x) + fpu::Round(double(p.y) * p.y)) < N6F<0x1C936C>()) {
        const math::Vec3f u = N6sTowards(c, p, math::Vec3f{0.0f, 0.0f, 0.0f});
        turn = N6sDot(u, facing) > N6F<0x1B3D48>();
      } else if (p.z <= N6F<0x1C9364>() && facing.x < 0.0f) {
        turn = true;
      } else if (d2 > N6F<0x1BBD98>()) {
        // These tests sort the squared distance to the target from far to near. In the two far
        // bands it turns until it faces the target closely enough, in the next it flies straight,
        // and in the nearest it turns while it faces the target by more than the threshold.
        turn = N6sDot(n, facing) < N6F<0x1B4FB4>();
      } else if (d2 > N6F<0x1BD3F8>()) {
        turn = N6sDot(n, facing) < N6F<0x1B49C0>();
      } else if (d2 >= N6F<0x1BD464>()) {
        turn = false;
      } else {
        turn = N6sDot(n, facing) > N6F<0x1B3D48>();
      }
      if (turn) {
        const int32_t a = fpu::Truncate(fpu::Round(fpu::Round(t * N6F<0x1B9CC0>()) * N6F<0x1C9368>()));
        // turnSign 1 gives s = -1 and so adds the step: heading 1000 with a = 300 becomes 1300,
        // while turnSign 0 gives 700.
        const int32_t s = N6S(self).turnSign != 0 ? -1 : 1;
        const int32_t heading = CharSlot<uint16_t(uint32_t)>(c, self, kCharSlotHeading);
        CharSlot<void(uint32_t, int32_t)>(c, self, kCharSlotSetHeading, heading - s * a);
      }
      // The tests run left to right, so the 4 percent roll is drawn only when the clock interval
      // comes up, and the target is looked at only after the roll succeeds.
      if (kIsClockOnInterval(c, N6F<0x1B49C0>()) && kCharPercentChance(c, 4) != 0 &&
          !kCharacterTargetInStates3To5(c, self) && kCharacterDistanceToTarget(c, self) < N6F<0x1B49E8>()) {
        N6S(self).modeFrames = 0;
        N6S(self).mode = 2;
        PlayAnimation(c, self, N6S(self).animTurn, 1);
      }
      // Uses the facing read before the turn, so a new heading shows in the movement from the next
      // update on.
      const double step = fpu::Round(double(N6F<0x1B4DF0>()) * t);
      *next = {float(fpu::Round(p.x + fpu::Round(facing.x * step))), float(fpu::Round(p.y + fpu::Round(facing.y * step))),
               float(fpu::Round(p.z + fpu::Round(facing.z * step)))};
      N6sSetPosition(c, self, next.address);
      break;
    }
    case 2: {
      kCharacterTurnTowardsTarget(c, self);
      // The spawn stays in place and turns for 60 updates; the dive is prepared on the 61st.
      if (N6S(self).modeFrames <= 60) break;
      N6S(self).mode = 3;
      N6S(self).modeFrames = 0;
      PlayAnimation(c, self, N6S(self).animDive, 0);
      math::Vec3f target = N6Vec(N6Position(c, kCharacterGetTarget(c, self)));
      target.z = float(fpu::Round(double(target.z) + N6F<0x1B83D4>()));
      const math::Vec3f own = N6Vec(N6Position(c, self));
      NpcType06Spawn& s = N6S(self);
      s.diveDir = {float(fpu::Round(double(target.x) - own.x)), float(fpu::Round(double(target.y) - own.y)),
                   float(fpu::Round(double(target.z) - own.z))};
      // Measured before the normalise call, while diveDir still holds the whole way to the aim
      // point.
      N6S(self).diveLength = float(kN6Length(c, self + offsetof(NpcType06Spawn, diveDir)));
      math::kVec3fNormalize(c, self + offsetof(NpcType06Spawn, diveDir), f.address);
      N6S(self).diveDone = 0.0f;
      N6S(self).diveHit = 0;
      const double limit = N6F<0x1B3E48>();
      const double end = fpu::Round(fpu::Round(double(N6S(self).diveDir.z) * N6S(self).diveLength) + own.z);
      // A dive that would end below limit is cut to the share of its drop that lies above it. From
      // height 10 with limit 2 and end -6, above is 8 and the divisor is 8 + 8 = 16, so half the
      // length remains.
      if (end < limit) {
        const double above = fpu::Round(double(own.z) - limit);
        N6S(self).diveLength = float(fpu::Round(fpu::Round(double(N6S(self).diveLength) * above) /
                                                fpu::Round(above - fpu::Round(end - limit))));
      }
      const double v = N6F<0x1B7B0C>();
      const math::Vec3f dir = N6S(self).diveDir;
      N6S(self).diveVelocity = {float(fpu::Round(dir.x * v)), float(fpu::Round(dir.y * v)), float(fpu::Round(dir.z * v))};
      N6S(self).diveStart = own;
      break;
    }
    case 3: {
      const double acc = N6F<0x1B47B0>();
      NpcType06Spawn& s = N6S(self);
      // The speed grows by the same amount per update, while the step made with it is scaled by t.
      s.diveVelocity = {float(fpu::Round(s.diveVelocity.x + fpu::Round(s.diveDir.x * acc))),
                        float(fpu::Round(s.diveVelocity.y + fpu::Round(s.diveDir.y * acc))),
                        float(fpu::Round(s.diveVelocity.z + fpu::Round(s.diveDir.z * acc)))};
      *next = {float(fpu::Round(p.x + fpu::Round(s.diveVelocity.x * t))),
               float(fpu::Round(p.y + fpu::Round(s.diveVelocity.y * t))),
               float(fpu::Round(p.z + fpu::Round(s.diveVelocity.z * t)))};
      auto flown = frame.New<math::Vec3f>();
      *flown = {float(fpu::Round(double(next->x) - s.diveStart.x)), float(fpu::Round(double(next->y) - s.diveStart.y)),
                float(fpu::Round(double(next->z) - s.diveStart.z))};
      N6S(self).diveDone = float(kN6Length(c, flown.address));
      N6sSetPosition(c, self, next.address);
      // Runs after the move, so the distance is that of the new position. A hit also needs the
      // spawn's height to lie between the target's position and a fixed amount above it.
      if (N6S(self).diveHit == 0 && kCharacterDistanceToTarget(c, self) < N6F<0x1B4FEC>()) {
        const uint32_t target = kCharacterGetTarget(c, self);
        const math::Vec3f tp = N6Vec(N6Position(c, target));
        if (next->z >= tp.z && next->z <= fpu::Round(double(tp.z) + N6F<0x1B8418>())) {
          const uint32_t r = kCharPercentChance(c, 80);
          const float amount = N6F<0x1B7AFC>();
          mainloop::kApplyDamage(c, target, self, amount, amount, r != 0 ? 0 : kN6sDiveHitKind, 0, 0, 0, 0);
          NpcType06Spawn& h = N6S(self);
          // With z at 0 mode 4 flies level, and since it multiplies diveDir by its step, the
          // scaled x and y change its speed after a hit.
          h.diveDir.z = 0.0f;
          h.diveHit = 1;
          h.mode = 4;
          h.modeFrames = 0;
          h.animFrozen = 0;
          h.diveDir.x = float(fpu::Round(double(h.diveDir.x) * N6F<0x1B4950>()));
          h.diveDir.y = float(fpu::Round(double(h.diveDir.y) * N6F<0x1B4950>()));
          // Leaves before the common tail, so an update with a hit has no turnSign roll, no record
          // for the owned list and no x limit.
          return;
        }
      }
      // The clip is held at frame 26, twelve short of the 38 at which Update returns to the flying
      // clip, so that change waits until the dive is over.
      if (N6S(self).modeFrames == 26) {
        N6S(self).animFrozen = 1;
        N6S(self).passThrough = 1;
      }
      if (N6S(self).diveDone >= N6S(self).diveLength) {
        N6S(self).modeFrames = 0;
        N6S(self).mode = 4;
        N6S(self).passThrough = 0;
        N6S(self).animFrozen = 0;
        N6S(self).diveDir.z = 0.0f;
      }
      break;
    }
    case 4: {
      const double cruise = N6F<0x1E6838>(), band = N6F<0x1B4944>();
      const double step = fpu::Round(double(N6F<0x1B4788>()) * t);
      const math::Vec3f dir = N6S(self).diveDir;
      math::Vec3f n = {float(fpu::Round(p.x + fpu::Round(dir.x * step))), float(fpu::Round(p.y + fpu::Round(dir.y * step))),
                       float(fpu::Round(p.z + fpu::Round(dir.z * step)))};
      double h = n.z;
      // The height moves by band per update and snaps to cruise once within band of it. With
      // cruise 20 and band 2, a height of 13 goes to 15, then 17, and then, as 19 is in range, to
      // 20.
      if (h < fpu::Round(cruise - band))
        h = fpu::Round(h + band);
      else if (h > fpu::Round(cruise + band))
        h = fpu::Round(h - band);
      if (h >= fpu::Round(cruise - band) && h <= fpu::Round(cruise + band)) {
        h = cruise;
        // Mode 4 lasts at least 30 updates even when the height is reached early; until then extra
        // horizontal speed is added.
        if (N6S(self).modeFrames > 29) {
          N6S(self).modeFrames = 0;
          N6S(self).mode = 1;
        } else {
          const double more = fpu::Round(fpu::Round(double(N6F<0x1B4788>()) * N6F<0x1B4990>()) * t);
          n.x = float(fpu::Round(n.x + fpu::Round(dir.x * more)));
          n.y = float(fpu::Round(n.y + fpu::Round(dir.y * more)));
        }
      }
      *next = {n.x, n.y, float(h)};
      N6sSetPosition(c, self, next.address);
      break;
    }
    // Reached in the same update when Update itself called BreakUp, and in a later one after a hit
    // through ReceiveDamage.
    case 5:
      components::kSpawnCompositeEffect(c, kN6sBreakEffect, p.x, p.y, p.z, 0.0f, 0.0f, 0.0f);
      core::kGameObjectRetire(c, self);
      break;
    default:
      break;
  }

  // The common tail.
  const math::Vec3f q = N6Vec(N6Position(c, self));
  // The radius is the one mode 1 uses around the origin, so the turn direction is not flipped
  // while the spawn steers out of the centre.
  if (kIsClockOnInterval(c, N6F<0x1B49C0>()) && kCharPercentChance(c, 5) != 0 &&
      fpu::Round(fpu::Round(double(q.x) * q.x) + fpu::Round(double(q.y) * q.y)) > N6F<0x1C936C>())
    N6S(self).turnSign = uint8_t(1 - N6S(self).turnSign);
  const uint32_t record = frame.Alloc(24);
  memory::Store32(record, self);
  memory::Store32(record + 4, memory::Load32(0x1B3D70));
  memory::Store32(record + 8, 0);
  memory::Store32(record + 12, 0);
  memory::Store32(record + 16, 0);
  memory::Store16(record + 20, 0);
  CharSlot<void(uint32_t, uint32_t)>(c, self + offsetof(NpcType06Spawn, ownedList), 7, record);
  // Read after the switch, so a mode entered in this update already counts. The flight in and the
  // dive are exempt from the upper x limit.
  const int32_t mode = N6S(self).mode;
  if (mode != 0 && mode != 3) {
    *next = N6Vec(N6Position(c, self));
    if (next->x > N6F<0x1C9360>()) next->x = N6F<0x1C9360>();
    N6sSetPosition(c, self, next.address);
  }
}
GUEST_ROUTINE(0x122B2C, NpcType06Spawn::Update, guest::Thiscall);

// The owned list gets the record first, and amount is a reference into it, so a change made there
// is seen below and the raised amount stays in the record.
void NpcType06Spawn::ReceiveDamage(X86Context& c, uint32_t self, uint32_t record) {
  CharSlot<void(uint32_t, uint32_t)>(c, self + offsetof(NpcType06Spawn, ownedList), 8, record);
  float& amount = memory::Ref<float>(record + 8);
  if (amount == N6F<0x1B3D48>() || N6S(self).mode == 5) return;
  auto quotient = [&] {
    const double maximum = CharSlot<double(uint32_t)>(c, CharMember(c, self, kCharSlotHealth), 7);
    return fpu::Round(maximum / components::kGetAttackScale(c));
  };
  // Makes one hit enough: with a maximum of 100 and an attack scale of 2, an amount below 50 is
  // raised to 50 plus a constant.
  if (quotient() > amount) amount = float(fpu::Round(quotient() + N6F<0x1B3D70>()));
  BreakUp(c, self);
  const uint32_t health = CharMember(c, self, kCharSlotHealth);
  const double now = CharSlot<double(uint32_t)>(c, health, 9);
  CharSlot<void(uint32_t, float)>(c, CharMember(c, self, kCharSlotHealth), 10, float(fpu::Round(now - amount)));
}
GUEST_ROUTINE(0x1237CD, NpcType06Spawn::ReceiveDamage, guest::Thiscall);

// Enters mode 5, lowers the count and throws off the pieces, while Update retires the object
// itself. Both callers test for mode 5 first, since a second call would lower the count again.
void NpcType06Spawn::BreakUp(X86Context& c, uint32_t self) {
  N6S(self).modeFrames = 0;
  N6S(self).mode = 5;
  const math::Vec3f p = N6Vec(N6Position(c, self));
  const float radius = CharSlot<float(uint32_t)>(c, self, 5);
  const double h = core::kFloorHeightAt(c, memory::Load32(kN6sPatchList), p.x, p.y, p.z, radius);
  N6S(self).pitch = 0;
  const float least = N6F<0x1C9184>();
  N6S(self).floorHeight = h > least ? float(h) : least;
  NpcType06SpawnCount = NpcType06SpawnCount - 1;

  const uint32_t render = CharMember(c, self, kCharSlotRender);
  // The loop below switches the render part's set, so the current one is kept here and put back at
  // the end.
  const uint32_t kept = CharSlot<uint32_t(uint32_t)>(c, render, 7);
  guest::StackFrame frame(c);
  auto r = frame.New<math::Vec3f>();
  for (uint32_t set = 1; set <= 2; ++set) {
    CharSlot<void(uint32_t, uint32_t)>(c, render, 8, set);
    uint64_t mask = CharSlot<uint64_t(uint32_t, uint32_t, uint32_t)>(c, render, 5, 0u, 0u);
    // Shifts the mask down until it is empty, making a piece per set bit: mask 5 gives i = 0 and i
    // = 2, with only = 1 and 4. The mask has 64 bits, so i can pass 31 and a 32-bit shift would
    // not do.
    for (uint32_t i = 0; mask != 0; ++i, mask >>= 1) {
      if ((mask & 1) == 0) continue;
      uint32_t piece = core::kOperatorNew(c, 568);
      // A failed allocation costs one piece; the loop goes on with the others.
      if (piece == 0) continue;
      const math::Vec3f at = N6Vec(N6Position(c, self));
      const int32_t heading = CharSlot<uint16_t(uint32_t)>(c, self, kCharSlotHeading);
      const uint32_t model = CharMember(c, render, 1);
      const uint32_t pose = CharSlot<uint32_t(uint32_t)>(c, CharMember(c, CharMember(c, self, kCharSlotParts), 7), 10);
      const uint64_t only = uint64_t(1) << i;
      const float scale = CharSlot<float(uint32_t)>(c, self, 15);
      piece = components::kRigidBodyObjectConstruct(c, piece, at.x, at.y, at.z, heading, model, pose, kN6sPack, kN6sModel,
                                     kN6sModelSecond, uint32_t(only), uint32_t(only >> 32), 33070, 0, scale);
      if (piece == 0) continue;
      core::kRandomPointInUnitSphere(c, self, r.address);
      const double s = N6F<0x1B49C8>();
      const math::Vec3f push = N6Vec(CharMember(c, CharMember(c, self, 34), 5));
      // Adds a random offset, scaled by s, to the push read from the spawn; the random z is not
      // used.
      memory::Ref<float>(piece + 244) = float(fpu::Round(fpu::Round(r->x * s) + push.x));
      memory::Ref<float>(piece + 248) = float(fpu::Round(fpu::Round(r->y * s) + push.y));
      components::kUpdateTransform(c, piece, 577);
    }
  }
  CharSlot<void(uint32_t, uint32_t)>(c, render, 8, kept);
}
GUEST_ROUTINE(0x120D43, NpcType06Spawn::BreakUp, guest::Thiscall);

}  // namespace characters
