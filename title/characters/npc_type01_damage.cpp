// NpcType01's hits, messages and contacts, and the ring around the arena: two rotating
// trails, a particle curtain and the barrier that sinks once the first phase is over.

#include <initializer_list>

#include "host/runtime/fpu.h"
#include "title/characters/npc_type01.h"
#include "title/characters/npc_type01_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/members/entries.h"

namespace characters {
namespace {

// Filters damage by phase, turns messages into hits or events, hurts objects close to the current
// phase object and animates the ring. ReceiveDamage limits a hit to the threshold of the running
// phase before kTakeHit gets it, and can start state 3, 8 or 10. UpdateRing draws from ringHeight,
// which sinks once CheckPhaseProgress has set lowering. The routines share phase, phaseDone, state
// and barrier with the rest of the class, so a change of phase alters what they do from the next
// call on.
constexpr uint32_t kN1CurtainTemplate = 0x453860;
constexpr uint32_t kN1MessageKind = 0x40000020;
constexpr int32_t kN1RingStep = 750;
constexpr uint32_t kN1CurtainParticles = 150;
constexpr uint32_t kN1ObjectMode = 92;

bool N1StateIsOneOf(int32_t state, std::initializer_list<int32_t> states) {
  for (int32_t s : states) {
    if (state == s) return true;
  }
  return false;
}
double N1Health(X86Context& c, uint32_t self, uint32_t slot) {
  return CharSlot<double(uint32_t)>(c, CharMember(c, self, kCharSlotHealth), slot);
}
// The point at angle `a` on the ring of radius `r` around (0, c0).
math::Vec3f N1RingPoint(X86Context& c, int32_t a, double r, double c0, float z) {
  // Both terms are subtracted: angle 0 gives (-r, c0), and a quarter turn gives (0, c0 - r).
  const double cosA = math::kCosAngle16(c, a);
  const double sinA = math::kSinAngle16(c, a);
  return {float(fpu::Round(-r * cosA)), float(fpu::Round(c0 - fpu::Round(r * sinA))), z};
}
void N1AddRingTrailPoint(X86Context& c, uint32_t trail, int32_t a, double r, double c0, float h) {
  const math::Vec3f top = N1RingPoint(c, a, r, c0, h);
  components::kAddTrailPoint(c, trail, top.x, top.y, top.z, top.x, top.y, 0.0f, N1F<0x1B4A24>());
}

}  // namespace

void NpcType01::ReceiveDamage(X86Context& c, uint32_t self, uint32_t record) {
  if (N1(self).engaged == 0) return;
  // Keeps bits 7, 1 and 0 and clears the other five, so 0xFF becomes 0x83.
  memory::Store8(record + 19, memory::Load8(record + 19) & 0x83);
  memory::Ref<math::Vec3f>(record + 20) = N1Vec(kNpcZeroVector);
  const double h = N1Health(c, self, 9);
  const double m = N1Health(c, self, 7);
  const double a = memory::LoadF32(record + 8);
  // The fraction of health that would be left if the hit landed in full, worked out before any
  // damage is taken.
  const double f = fpu::Round(fpu::Round(h - a) / m);
  const uint8_t* done = N1(self).phaseDone;
  bool replace = false;
  double amount = 0.0;
  // Until the first phase is done a hit still reaches kTakeHit, but with an amount of 0.
  if (done[0] == 0) {
    replace = true;
  } else if (done[1] == 0 && done[2] == 0 && f < N1F<0x1B4F08>()) {
    replace = true;
    // Trims the hit so that health stops at the threshold. With a threshold of 0.5, say, m at 1000
    // and h at 600, a hit of 200 would leave 0.4, so the amount becomes 600 - 500 = 100.
    amount = fpu::Round(h - fpu::Round(N1F<0x1B4F08>() * m));
    if (!N1StateIsOneOf(N1(self).state, {2, 3, 7, 8})) {
      N1(self).engaged = 1;
      if (CountActiveLinks(c, self) <= 0) EnterState3(c, self);
    }
  } else if (done[1] != 0 && done[2] == 0 && f < N1F<0x1B59A8>()) {
    replace = true;
    amount = fpu::Round(h - fpu::Round(N1F<0x1B59A8>() * m));
    // State 9 is ruled out here as well, and the links are counted only if the state allows the
    // move. A positive count keeps it from starting, while the hit is trimmed either way.
    if (!N1StateIsOneOf(N1(self).state, {2, 3, 7, 8, 9}) && CountActiveLinks(c, self) <= 0) {
      EnterState8(c, self, N1Field(self, &N1(self).home));
    }
  }
  if (replace) memory::StoreF32(record + 8, float(amount));
  members::kTakeHit(c, self, record);
  // Health is read again because the hit has just been applied; h still has the value from before
  // it.
  if (N1Health(c, self, 9) <= 0.0) EnterState10(c, self);
}
GUEST_ROUTINE(0x10D01F, NpcType01::ReceiveDamage, guest::Thiscall);

void NpcType01::HandleMessage(X86Context& c, uint32_t self, uint32_t code, uint32_t object) {
  const int32_t state = N1(self).state;
  if (state == 7 || state == 8) {
    // One bit decides, so codes 2, 3 and 6 all lead to damage and post nothing. Without it, state
    // 7 replaces the message with event 4 and drops the object, while state 8 posts it unchanged.
    if ((code & 2) != 0) {
      mainloop::kApplyDamage(c, object, self, N1F<0x1B49F4>(), N1F<0x1B49F4>(), kN1MessageKind, 0, 0, 0, 0);
      return;
    }
    if (state == 7) {
      members::kPostEvent(c, self, 4, 0);
      return;
    }
  }
  members::kPostEvent(c, self, code, object);
}
GUEST_ROUTINE(0x10B43B, NpcType01::HandleMessage, guest::Thiscall);

bool NpcType01::OwnsStageObject(uint32_t self, uint32_t object) {
  const NpcType01& n = N1(self);
  return object == n.phaseObjects[0] || object == n.phaseObjects[1] || object == n.phaseObjects[2] ||
         object == n.barrier;
}
GUEST_ROUTINE(0x10B40F, NpcType01::OwnsStageObject, guest::Thiscall);

void NpcType01::CheckPhaseObjectContacts(X86Context& c, uint32_t self) {
  // After the last phase the index is -1 and the word before the phase objects, the barrier, is read.
  const uint32_t phaseObject = memory::Load32(self + 1232 + 4 * uint32_t(N1(self).phase));
  if (phaseObject == 0 || memory::Load32(phaseObject + kN1ObjectMode) != 0) return;
  guest::StackFrame frame(c);
  const uint32_t mask = frame.Alloc(8);
  memory::Store32(mask, 0x800200);
  memory::Store32(mask + 4, 0x24);
  const uint32_t found = frame.Alloc(4 * 32);
  core::kPushQueryExcludeMask(c, mask);
  const math::Vec3f p = N1Vec(N1Position(c, phaseObject));
  const double r = N1F<0x1B49F8>();
  const uint32_t count = core::kQueryObjectsInBox(c, float(fpu::Round(p.x - r)), float(fpu::Round(p.y - r)),
                                              float(fpu::Round(p.z - r)), float(fpu::Round(p.x + r)),
                                              float(fpu::Round(p.y + r)), float(fpu::Round(p.z + r)), found, 32);
  core::kPopQueryExcludeMask(c);
  for (uint32_t i = 0; i < count && i < 32; ++i) {
    const uint32_t o = memory::Load32(found + 4 * i);
    if (o == self || N1IsOut(c, o)) continue;
    const double oy = N1Vec(N1Position(c, o)).y;
    const double py = N1Vec(N1Position(c, phaseObject)).y;
    // Only objects further along y than the phase object by more than the threshold are hit. The
    // phase object is passed as the source of the damage, not self.
    if (fpu::Round(oy - py) > N1F<0x1B4994>()) {
      mainloop::kApplyDamage(c, o, phaseObject, N1F<0x1BBD9C>(), N1F<0x1BBD9C>(), kN1MessageKind, 0, 0, 0, 0);
    }
  }
}
GUEST_ROUTINE(0x10B555, NpcType01::CheckPhaseObjectContacts, guest::Thiscall);

void NpcType01::UpdateRing(X86Context& c, uint32_t self) {
  const double r1 = N1F<0x1C8204>(), r2 = N1F<0x1C81F8>(), c0 = N1F<0x1C8200>();
  const float h = N1(self).ringHeight;
  if (h <= N1F<0x1B3D48>()) return;
  if (h > N1F<0x1B49F4>()) {
    for (uint32_t k = 0; k < kN1CurtainParticles; ++k) {
      guest::StackFrame frame(c);
      auto point = frame.New<math::Vec3f>();
      const int32_t b = components::kRandomIntInRange(c, 0, 0x7FFE);
      const math::Vec3f at = N1RingPoint(c, b, r1, c0, 0.0f);
      const double lift = fpu::Round(double(N1F<0x1BD138>()) * core::kNextRandomFloat(c, self));
      *point = {at.x, at.y, float(fpu::Round(h - lift))};
      script::kEmit(c, kN1CurtainTemplate, point.address, kNpcZeroVector, 0.0f);
    }
  }
  for (uint32_t* trail : {&N1(self).innerTrail, &N1(self).outerTrail}) {
    const uint32_t at = N1Field(self, trail);
    // A trail without room is replaced by a new one, whose handle goes back into the field; the
    // loop therefore runs over the fields' addresses and not their values.
    if (components::kTrailHasRoom(c, memory::Load32(at)) == 0) {
      memory::Store32(at, kN1CreateTrail(c, 3, 1000, 1.0f, 2, 150, 50, 200, 128));
    }
  }
  // Starting from 0 the angle reaches 65250 after 87 steps; the next would give 66000, past the
  // limit, so it returns to 0 and a turn takes 88 frames.
  N1(self).ringAngle += kN1RingStep;
  if (N1(self).ringAngle >= 0xFFFF) N1(self).ringAngle = 0;
  if (N1(self).lowering != 0) {
    const float step = N1F<0x1C81FC>();
    N1(self).ringHeight = float(fpu::Round(double(N1(self).ringHeight) - step));
    const uint32_t barrier = N1(self).barrier;
    // Without a barrier only the ring itself is lowered.
    if (N1(self).ringHeight > N1F<0x1B49F4>() && barrier != 0) {
      guest::StackFrame frame(c);
      auto p = frame.New<math::Vec3f>();
      *p = N1Vec(N1Position(c, barrier));
      p->z = float(fpu::Round(double(p->z) - step));
      CharSlot<void(uint32_t, uint32_t)>(c, barrier, kCharSlotSetPosition, p.address);
    }
    // Dropping below the floor clamps the height and ends the descent. The curtain stops too,
    // since it needs a height above this same floor.
    if (N1(self).ringHeight < N1F<0x1B49F4>()) {
      N1(self).ringHeight = N1F<0x1B49F4>();
      N1(self).lowering = 0;
      if (barrier != 0) CharChangeMask(c, barrier, 0x200, 0, 0, 0);
    }
  }
  const int32_t a = N1(self).ringAngle;
  const float height = N1(self).ringHeight;
  N1AddRingTrailPoint(c, N1(self).innerTrail, a, r1, c0, height);
  N1AddRingTrailPoint(c, N1(self).outerTrail, a, r2, c0, height);
}
GUEST_ROUTINE(0x10C831, NpcType01::UpdateRing, guest::Thiscall);

}  // namespace characters
