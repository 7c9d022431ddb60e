// NpcType02's hit handler, which cuts each hit at the current phase's health threshold and
// moves the encounter on when the health runs out, and its test of harmless objects.

#include "host/runtime/fpu.h"
#include "title/characters/npc_type02.h"
#include "title/characters/npc_type02_calls.h"
#include "title/libs/entries.h"
#include "title/core/entries.h"
#include "title/members/entries.h"

namespace characters {
namespace {

// Keeps everything but bits 26 to 30 of the record's word at offset 16.
constexpr uint32_t kN2TurnBitsMask = 0x83FFFFFF;
constexpr uint32_t kN2MinionTint = 0x808080;
constexpr uint32_t kN2HealthMaximum = 7;
constexpr uint32_t kN2HealthCurrent = 9;
constexpr uint32_t kN2RenderTint = 10;
constexpr uint32_t kN2MotionVelocity = 5;

double N2Health(X86Context& c, uint32_t self, uint32_t slot) {
  return CharSlot<double(uint32_t)>(c, CharMember(c, self, kCharSlotHealth), slot);
}

}  // namespace

// The record is edited in place before members::kTakeHit applies it, so whatever this routine
// leaves at offset 8 is the damage taken. Health is read again afterwards to decide whether the
// form has ended.
void NpcType02::ReceiveDamage(X86Context& c, uint32_t self, uint32_t record) {
  // Done ahead of the early return, so ignored hits lose these bits too, while their push at
  // offsets 20 to 28 stays as it was.
  memory::Store32(record + 16, memory::Load32(record + 16) & kN2TurnBitsMask);
  const NpcType02& n = N2(self);
  if (n.state == 10 || n.state == 12 || n.ignoreDamage != 0) return;
  memory::Store32(record + 16, memory::Load32(record + 16) & kN2TurnBitsMask);
  memory::Store32(record + 20, memory::Load32(kNpcZeroVector));
  memory::Store32(record + 24, memory::Load32(kNpcZeroVector + 4));
  memory::Store32(record + 28, memory::Load32(kNpcZeroVector + 8));
  if (N2(self).secondForm != 0) {
    const uint32_t attacker = core::kObjectHandleGet(c, record + 4);
    if (crt::kStricmp(c, memory::Load32(attacker + 44), kNpcType02MinionName) == 0) {
      CharSlot<void(uint32_t, uint32_t)>(c, CharMember(c, self, kCharSlotRender), kN2RenderTint, kN2MinionTint);
    } else {
      // The same constant also serves as the phase 2 threshold below, so changing it alters both.
      memory::StoreF32(record + 8, float(fpu::Round(c, double(memory::LoadF32(record + 8)) * N1F<0x1B4990>())));
    }
  } else {
    const double current = N2Health(c, self, kN2HealthCurrent);
    const float amount = memory::LoadF32(record + 8);
    const double remaining = fpu::Round(c, current - amount);
    const double maximum = N2Health(c, self, kN2HealthMaximum);
    // A single-precision division, rounded as the thread's precision asks.
    const double fraction = fpu::Round(c, double(float(remaining)) / double(float(maximum)));
    float threshold = 0.0f;
    bool cut = false;
    switch (N2(self).phase) {
      case 1: threshold = N1F<0x1B49DC>(); cut = true; break;
      case 2: threshold = N1F<0x1B4990>(); cut = true; break;
      case 3: threshold = N1F<0x1B4A0C>(); cut = true; break;
      default: break;
    }
    // The comparison is strict, so a hit landing exactly on the threshold passes in full. With
    // health 120 of 200 and a threshold of 0.5, a hit of 110 would leave 0.05; the floor is 100
    // and the hit is cut to 20.
    if (cut && threshold > fraction) {
      const double floor = fpu::Round(c, double(threshold) * maximum);
      memory::StoreF32(record + 8, float(fpu::Round(c, current - floor)));
      // State 7 is entered before the shortened hit is applied. The ignore test has already been
      // passed, so this hit still lands.
      EnterState7(self, 0);
    }
  }
  members::kTakeHit(c, self, record);
  if (N2Health(c, self, kN2HealthCurrent) <= 0.0) {
    if (N2(self).secondForm != 0) {
      EnterState12(c, self);
    } else {
      EnterState10(c, self);
    }
  }
}
GUEST_ROUTINE(0x110D17, NpcType02::ReceiveDamage, guest::Thiscall);

bool NpcType02::IsHarmless(X86Context& c, uint32_t self, uint32_t object) {
  // The companion is matched by address first, so neither its name nor its motion matters.
  if (object == N2(self).companion) return true;
  if (crt::kStricmp(c, memory::Load32(object + 44), kNpcType02MinionName) != 0) return false;
  guest::StackFrame frame(c);
  auto velocity = frame.New<math::Vec3f>();
  CharSlot<uint32_t(uint32_t, uint32_t)>(c, CharMember(c, object, 34), kN2MotionVelocity, velocity.address);
  // A minion moving at exactly the limit is not harmless, since the limit must exceed the speed.
  return N1F<0x1B49F4>() > core::kVec3fLength(c, velocity.address);
}
GUEST_ROUTINE(0x110F56, NpcType02::IsHarmless, guest::Thiscall);

}  // namespace characters
