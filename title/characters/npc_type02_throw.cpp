// NpcType02's minion throw, driven by a frame number: the charge at the two hand nodes, the
// minions created there and carried along, the flash between the hands and the throws with a
// trail of puffs behind each minion.

#include "host/runtime/bind.h"
#include "host/runtime/fpu.h"
#include "title/characters/npc_type02.h"
#include "title/characters/npc_type02_calls.h"
#include "title/state/frame.h"
#include "title/world/object_handles.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/components/entries.h"
#include "title/characters/entries.h"

namespace characters {
namespace {

// The address is handed to the script starter on frame 1, ahead of the first scheduled event.
constexpr uint32_t kN2ScriptThrow = 0x1C86D0;
// Guest addresses of particle templates. The charge emits A and B in equal numbers, each with its
// own random vector.
constexpr uint32_t kN2ChargeA = 0x453AD0;
constexpr uint32_t kN2ChargeB = 0x453B28;
constexpr uint32_t kN2TrailPuff = 0x453B80;
// The trail is queued by routine address, and this is the address at which EmitTrailPuff is bound
// below; the two must stay equal. EmitTrailPuff takes only the point, which works because under
// cdecl the caller removes the arguments, including the float.
constexpr guest::EntryAddress<0x11079F, guest::Cdecl, void(uint32_t position, float param)> kN2TrailPuffRoutine;
// The loop index goes into the queue as well, so a throw gets entries numbered 0 to 59 and not
// sixty equal ones.
constexpr int32_t kN2TrailEntries = 60;
constexpr int32_t kN2ChargeParticles = 50;
constexpr uint32_t kN2SlotScale = 15;

// A lookup can yield plain 0 or the shared null object. Both have to be ruled out before a virtual
// slot is called on the result.
bool N2IsMissing(uint32_t object) { return object == 0 || object == world::kNullGameObject; }

math::Vec3f N2HandPoint(X86Context& c, uint32_t self, int32_t node) {
  // The position is copied out of guest memory first, because NpcType02NodePoint makes several
  // guest calls before it reads its origin.
  const math::Vec3f p = memory::Ref<math::Vec3f>(CharMember(c, self, kCharSlotPosition));
  return NpcType02NodePoint(c, self, node, p);
}

math::Vec3f N2Lowered(X86Context& c, math::Vec3f v) {
  // The difference is passed through fpu::Round before it is narrowed to float. Folding such steps
  // together could change the last bits of the result.
  v.z = float(fpu::Round(c, double(v.z) - N1F<0x1B49E0>()));
  return v;
}

math::Vec3f N2Heading(X86Context& c, uint32_t self, uint32_t at) {
  // The caller supplies a guest buffer of 12 bytes. The direction is written there and normalized
  // in place, so the buffer stays usable after the return and some callers ignore the returned
  // copy.
  camera::kDirectionFromAngle16(c, self, at);
  math::kVec3fNormalize(c, at, at);
  return memory::Ref<math::Vec3f>(at);
}

// A minion at P into the handle; the class's own count rises whether or not one was made.
void N2SpawnMinion(X86Context& c, uint32_t self, const math::Vec3f& p, uint32_t handle) {
  // The heading is sign-extended before the quarter turn of 0x4000 is added. Heading 0 gives
  // 0x4000, and 0x8000 gives 0xFFFFC000, not 0xC000.
  const int32_t heading = int16_t(CharSlot<uint16_t(uint32_t)>(c, self, kCharSlotHeading));
  const uint32_t object =
      kN2InvokeEventHook(c, kNpcType02MinionName, p.x, p.y, p.z, uint32_t(heading + 0x4000), 0.0f);
  // The object is read back through the handle, the same route that carrying and throwing take on
  // later frames.
  math::kObjectHandleSet(c, handle, object);
  const uint32_t minion = core::kObjectHandleGet(c, handle);
  if (!N2IsMissing(minion)) {
    const uint32_t health = CharMember(c, minion, kCharSlotHealth);
    // The order matters: slot 8 sets the maximum, slot 7 reads it back and slot 10 fills the
    // current health to it. Filling first would use the old maximum.
    CharSlot<void(uint32_t, float)>(c, health, 8, N1F<0x1B58B0>());
    const double maximum = CharSlot<double(uint32_t)>(c, health, 7);
    CharSlot<void(uint32_t, float)>(c, health, 10, float(maximum));
    CharSlot<void(uint32_t, float)>(c, minion, 4, N1F<0x1B49F4>());
    CharChangeMask(c, minion, 0x800, 0, 0, 0);
    const uint32_t behaviour = CharMember(c, CharMember(c, minion, kCharSlotParts), kPartsBehaviour);
    CharSlot<void(uint32_t, uint32_t, uint32_t)>(c, behaviour, 6, minion, 0x40u);
  }
  N2(self).spawnedCount += 1;
}

// The minion of the handle is carried at point V.
void N2Carry(X86Context& c, uint32_t handle, uint32_t at) {
  // The handle is resolved anew on each carried frame and no pointer is kept, so a minion that is
  // gone by then is skipped.
  const uint32_t minion = core::kObjectHandleGet(c, handle);
  if (!N2IsMissing(minion)) CharSlot<void(uint32_t, uint32_t)>(c, minion, kCharSlotSetPosition, at);
  // This follows the global tick and not the throw's frame number. Both ends are the same point,
  // and the segment is added even when there is no minion.
  if (state::GameTick.Get() % 5 == 0) {
    components::kAddSegment(c, components::kGetSegmentEffectManager(c), at, at, 5, 75, N1F<0x1B4FE8>(), N1F<0x1B4990>(), 255, 100, 120, 0);
  }
}

void N2Throw(X86Context& c, uint32_t self, uint32_t handle) {
  guest::StackFrame frame(c);
  auto d = frame.New<math::Vec3f>();
  N2Heading(c, self, d.address);
  // The lift is added after normalizing, so the speed scales it too. With heading (1, 0, 0), lift
  // 0.5 and speed 11 the throw is (11, 0, 5.5).
  d->z = float(fpu::Round(c, double(d->z) + N1F<0x1B5918>()));
  const double random = core::kNextRandomFloat(c, self);
  // The speed is a base plus a random share of a range, drawn anew for each throw: 10 + 0.5 x 2 =
  // 11.
  const double speed = fpu::Round(c, N1F<0x1B589C>() + fpu::Round(c, random * N1F<0x1B4A58>()));
  *d = {float(fpu::Round(c, d->x * speed)), float(fpu::Round(c, d->y * speed)), float(fpu::Round(c, d->z * speed))};
  const uint32_t minion = core::kObjectHandleGet(c, handle);
  if (!N2IsMissing(minion)) {
    CharSlot<void(uint32_t, uint32_t, uint32_t)>(c, CharMember(c, minion, 34), 4, minion, d.address);
  }
  // The trail is queued outside the check above, so it is added for a missing minion too, with
  // whatever value the lookup returned.
  for (int32_t i = 0; i < kN2TrailEntries; ++i) {
    components::kAddSlotEntry(c, components::kGetSegmentEffectManager(c), kN2TrailPuffRoutine, i, 1.0f, 0.0f, 0.0f, N1F<0x1B4FD4>(),
                    minion);
  }
}

}  // namespace

// Gathers pose, scale, heading and model from the character's slots and lets the guest routine
// place the node. The result lands in this frame's guest memory and is returned by value, since
// that memory is released on return.
math::Vec3f NpcType02NodePoint(X86Context& c, uint32_t self, int32_t node, const math::Vec3f& origin) {
  guest::StackFrame frame(c);
  auto out = frame.New<math::Vec3f>();
  const uint32_t skeleton = CharMember(c, CharMember(c, self, kCharSlotParts), kPartsModel);
  const uint32_t render = CharMember(c, self, kCharSlotRender);
  const float scale = float(CharSlot<double(uint32_t)>(c, self, kN2SlotScale));
  const uint32_t pose = CharMember(c, skeleton, 10);
  // Here the heading is widened without a sign, so 0xC000 arrives as 49152, whereas OnThrowFrame's
  // charge step turns it into -16384.
  const int32_t heading = CharSlot<uint16_t(uint32_t)>(c, self, kCharSlotHeading);
  const uint32_t model = CharMember(c, render, 1);
  core::kModelNodePointPlaced(c, model, origin.x, origin.y, origin.z, heading, pose, node, out.address, 0, scale);
  return *out;
}

// Expects one call per frame number. Events fire on exact equality, so a skipped number loses its
// event and a repeated one creates or throws again. In the second form the first hand's part is
// left out and only handleB is used.
void NpcType02::OnThrowFrame(X86Context& c, uint32_t self, int32_t frame, uint8_t enterState1) {
  const int32_t* e = N2(self).eventFrame;
  const bool firstForm = N2(self).secondForm == 0;
  guest::StackFrame locals(c);
  auto a = locals.New<math::Vec3f>();
  auto b = locals.New<math::Vec3f>();
  auto v1 = locals.New<math::Vec3f>();
  auto v2 = locals.New<math::Vec3f>();
  if (frame == 1) kCharacterStartNamedScript(c, self, kN2ScriptThrow);
  if (frame == e[0]) {
    *a = N2HandPoint(c, self, 1);
    *b = N2HandPoint(c, self, 0);
    const int32_t heading = int16_t(CharSlot<uint16_t(uint32_t)>(c, self, kCharSlotHeading));
    auto d = locals.New<math::Vec3f>();
    *d = {float(math::kSinAngle16(c, heading)), float(-math::kCosAngle16(c, heading)), 0.0f};
    math::kVec3fNormalize(c, d.address, d.address);
    const double w = N1F<0x1B4B34>();
    *a = {float(fpu::Round(c, a->x - fpu::Round(c, d->x * w))), float(fpu::Round(c, a->y - fpu::Round(c, d->y * w))),
          float(fpu::Round(c, a->z - fpu::Round(c, d->z * w)))};
    *b = {float(fpu::Round(c, b->x + fpu::Round(c, d->x * w))), float(fpu::Round(c, b->y + fpu::Round(c, d->y * w))),
          float(fpu::Round(c, b->z + fpu::Round(c, d->z * w)))};
    const double k = N1F<0x1B4FE4>();
    for (int32_t i = 0; i < kN2ChargeParticles; ++i) {
      // Both vectors are drawn in either form, so the charge uses up the same number of random
      // points whether one hand emits or two.
      core::kRandomPointInUnitSphere(c, self, v1.address);
      *v1 = {float(fpu::Round(c, v1->x * k)), float(fpu::Round(c, v1->y * k)), float(fpu::Round(c, v1->z * k))};
      core::kRandomPointInUnitSphere(c, self, v2.address);
      *v2 = {float(fpu::Round(c, v2->x * k)), float(fpu::Round(c, v2->y * k)), float(fpu::Round(c, v2->z * k))};
      if (firstForm) {
        script::kEmit(c, kN2ChargeA, a.address, v1.address, 0.0f);
        script::kEmit(c, kN2ChargeB, a.address, v2.address, 0.0f);
      }
      script::kEmit(c, kN2ChargeA, b.address, v1.address, 0.0f);
      script::kEmit(c, kN2ChargeB, b.address, v2.address, 0.0f);
    }
  } else if (frame == e[1]) {
    *v1 = N2Lowered(c, N2HandPoint(c, self, 1));
    *v2 = N2Lowered(c, N2HandPoint(c, self, 0));
    // Node 1 belongs to handleA and node 0 to handleB. Carry and throw below rely on the same
    // pairing.
    if (firstForm) N2SpawnMinion(c, self, *v1, N2Field(self, &N2(self).handleA));
    N2SpawnMinion(c, self, *v2, N2Field(self, &N2(self).handleB));
  } else if (frame == e[4] && firstForm) {
    *v1 = N2HandPoint(c, self, 1);
    *v2 = N2HandPoint(c, self, 0);
    auto f = locals.New<math::Vec3f>();
    // Both hand points are pushed forward along the heading, so the flash runs in front of the
    // hands: with k = 4, x values 10 and 0 become 14 and 4.
    N2Heading(c, self, f.address);
    const double k = N1F<0x1B49F4>();
    for (auto* v : {&v1, &v2}) {
      **v = {float(fpu::Round(c, (*v)->x + fpu::Round(c, f->x * k))), float(fpu::Round(c, (*v)->y + fpu::Round(c, f->y * k))),
             float(fpu::Round(c, (*v)->z + fpu::Round(c, f->z * k)))};
    }
    const uint32_t manager = components::kGetSegmentEffectManager(c);
    components::kAddSegment(c, manager, v1.address, v2.address, 10, 150, N1F<0x1B4A68>(), N1F<0x1B4990>(), 255, 100, 120, 0);
    components::kAddSegment(c, manager, v1.address, v2.address, 25, 150, N1F<0x1B4FE8>(), N1F<0x1B4990>(), 255, 100, 120, 0);
  }
  // Both bounds are strict: the minion is not moved on the frame that creates it, nor on the one
  // that throws it. With 23 and 98 that leaves frames 24 to 97, 74 in all.
  if (e[1] < frame && frame < e[2] && firstForm) {
    *a = N2Lowered(c, N2HandPoint(c, self, 1));
    N2Carry(c, N2Field(self, &N2(self).handleA), a.address);
  }
  // The second minion stays in hand past the first throw, up to the frame before its own: 24 to
  // 113 with the first-form schedule.
  if (e[1] < frame && frame < e[3]) {
    *b = N2Lowered(c, N2HandPoint(c, self, 0));
    N2Carry(c, N2Field(self, &N2(self).handleB), b.address);
  }
  if (frame == e[2]) {
    if (firstForm) N2Throw(c, self, N2Field(self, &N2(self).handleA));
  } else if (frame == e[3]) {
    N2Throw(c, self, N2Field(self, &N2(self).handleB));
    // Switches the state directly. previousState must be copied before state is overwritten, and
    // the behaviour set and damage switch keep their values here.
    if (enterState1 != 0) {
      NpcType02& n = N2(self);
      n.stateTimer = 0;
      n.previousState = n.state;
      n.state = 1;
    }
  }
}
GUEST_ROUTINE(0x1128E3, NpcType02::OnThrowFrame, guest::Thiscall);

void NpcType02::EmitTrailPuff(X86Context& c, uint32_t point) {
  guest::StackFrame frame(c);
  // The emitter gets the address of a local copy, so the point passed in is not exposed to it.
  auto copy = frame.New<math::Vec3f>();
  *copy = memory::Ref<math::Vec3f>(point);
  script::kEmit(c, kN2TrailPuff, copy.address, kNpcZeroVector, 0.0f);
}
GUEST_ROUTINE(0x11079F, NpcType02::EmitTrailPuff, guest::Cdecl);

}  // namespace characters
