// The kind classes' hit operations: damage with its bits, power rolls and procs, impacts,
// chained and area damage, and the components a hit leaves on its target.
#include <vector>

#include "host/runtime/fpu.h"
#include "host/runtime/game_data.h"
#include "host/runtime/trap.h"
#include "title/components/effect_routines.h"
#include "title/components/entries.h"
#include "title/components/kind_classes.h"
#include "title/components/kind_support.h"
#include "title/components/ring_and_trail_components.h"
#include "title/components/segment_effects.h"
#include "title/components/sound_components.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/stand_in_templates.h"
#include "title/core/missing_items.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

// Constants, power names and sound names of the hits: stand-ins for the image's data.
GUEST_STAND_IN_VALUE(float, kImpactSize, 14, 0xA1A00, 1.0f);
GUEST_STAND_IN_VALUE(float, kKind49BigTargetScale, 14, 0xA1A04, 2.0f);
GUEST_STAND_IN_VALUE(float, kKind49ImpactSize, 14, 0xA1A08, 1.0f);
GUEST_STAND_IN_VALUE(float, kKind6NamedScale, 14, 0xA1A0C, 2.0f);
GUEST_STAND_IN_VALUE(float, kKind46PushScale, 14, 0xA1A10, 1.0f);
GUEST_STAND_IN_VALUE(float, kKind46CastRange, 14, 0xA1A14, 5.0f);
GUEST_STAND_IN_VALUE(float, kKind46CastAngle, 14, 0xA1A18, -1.0f);
GUEST_STAND_IN_VALUE(float, kKind47PulseTicks, 14, 0xA1A1C, 60.0f);
GUEST_STAND_IN_VALUE(float, kKind48DamageScale, 14, 0xA1A20, 1.0f);
GUEST_STAND_IN_VALUE(float, kKind48PulseTicks, 14, 0xA1A24, 60.0f);
GUEST_STAND_IN_VALUE(float, kKind14HeightScale, 14, 0xA1A28, 0.5f);
GUEST_STAND_IN_VALUE(float, kAreaImpactSize, 14, 0xA1A2C, 1.0f);
GUEST_STAND_IN_VALUE(float, kAreaCastValue, 14, 0xA1A30, -1.0f);
GUEST_STAND_IN_VALUE(float, kAreaDurationFactor, 14, 0xA1A34, 1.0f);
GUEST_STAND_IN_VALUE(float, kKind14SegmentParamA, 14, 0xA1A38, 1.0f);
GUEST_STAND_IN_VALUE(float, kKind14SegmentParamB, 14, 0xA1A3C, 1.0f);
// The names sit 16 bytes apart in the order of PowerName, which Power relies on to find one.
GUEST_STAND_IN_TEXTS(kKindPowerNames, 14, 0xA1A40, 16, "Power43", "Power44", "Power45", "Power46", "Power47",
                     "Power48", "Power49", "Power54", "Power55", "Power57");
GUEST_STAND_IN_TEXT(kKind6SourceName, 14, 0xA1AE0, "Kind6Source");
GUEST_STAND_IN_TEXT(kKindHitSoundPack, 14, 0xA1B00, "KindHitSounds");
// Found in the image: the pack KindObject52::Hit hands FindPackItem.
GUEST_LOCATE(kKindHitSoundPack, 0, guest::InVirtual(kKindObject52Vtable, kKindHitSlot, guest::CallArgument(0, 0x53968, 1, 0).Of(1)));
// Also 16 bytes apart: the hits reach the second name at +16 and the third at +32.
GUEST_STAND_IN_TEXTS(kKindHitSoundItems, 14, 0xA1B20, 16, "Hit47", "Hit48", "Ring52");
// Found in the image: the ring sound KindObject52::Hit hands FindPackItem.
GUEST_LOCATE(kKindHitSoundItems, 2, guest::InVirtual(kKindObject52Vtable, kKindHitSlot, guest::CallArgument(0, 0x53968, 1, 1).Of(1)));
GUEST_STAND_IN_TEMPLATES(kKind52RingTemplates, 14, 0xA1B60, 3);
// The character class whose power procs apply (kind 54's conversion): its type descriptor,
// whose image address is not known here (the descriptor's table and name words, then the name).
struct KindCharacterTypeRecord {
  uint32_t vtable, spare;
  char decoratedName[40];
};
// The type record of the character class whose power procs apply, a stand-in for the image's.
GUEST_STAND_IN_VALUE(KindCharacterTypeRecord, kProcCharacterType, 14, 0xA1C80,
                     (KindCharacterTypeRecord{0, 0, ".?AVProcCharacter@@"}));

// The values index kKindPowerNames, so the two lists must keep the same order and length. The
// numbers in the names are not the values: k54 is 7, because the list skips from 49 to 54.
enum PowerName : uint32_t { k43, k44, k45, k46, k47, k48, k49, k54, k55, k57 };
// Gives the guest address of the name, for example k46 is 3 and lands 48 bytes into the block.
uint32_t Power(PowerName n) { return kKindPowerNames + 16 * n; }

constexpr Entry<kAttachParticleRingComponentAt, Cdecl,
                bool(uint32_t owner, uint32_t target, int32_t duration, uint32_t param3, float rate, uint32_t a,
                     uint32_t b, uint32_t cc, int32_t sound)>
    kHitAttachParticleRing;

// A byte offset into the target object. KindObject14Hit reads it only after the state mask has
// shown bit 0x100000, so keep that test in front of any new use.
constexpr uint32_t kHeroCurrentState = 1872;  // the hero's state number

// Passes a double result through fpu::Round under the guest context. The callers wrap single
// operations before narrowing to float or truncating, so joining two steps into one expression can
// change the last bits of a result.
double HRnd(const X86Context& c, double v) { return fpu::Round(c, v); }
uint32_t Flags(uint32_t self) { return memory::Load32(self + offsetof(KindObject, flags)); }
bool PowerHits(uint32_t self) { return (Flags(self) & kKindFlagPowerHits) != 0; }
// Absence has two forms, a zero address and the shared null game object, and both count as no
// object.
bool Exists(uint32_t object) { return object && object != core::kNullGameObject; }

// Adds 0x100 when the source wins its chance roll for the power, so 0x08000000 becomes 0x08000100.
// With no source there is no roll and the base comes back unchanged.
uint32_t RollBits(X86Context& c, uint32_t base, uint32_t source, PowerName power) {
  if (Exists(source) && mainloop::kRollHeroPowerChance(c, source, Power(power))) base |= 0x100;
  return base;
}
void Proc(X86Context& c, uint32_t target, uint32_t source, PowerName power) {
  if (Exists(source)) mainloop::kTryHeroPowerProc(c, target, source, Power(power));
}

// Asks the target for its position and two further words through virtual slots, then spawns the
// effect there. Slot 13 is asked before slot 11, although the spawn call takes the two answers the
// other way round.
void Impact(X86Context& c, uint32_t target, float size) {
  const uint32_t position = KindCallSlot(c, target, core::kSlotPosition);
  const int32_t surface = int32_t(KindCallSlot(c, target, 13));
  const int32_t word = int32_t(KindCallSlot(c, target, 11));
  kSpawnImpactEffect(c, position, size, 6, 1, word, surface, 0);
}

// Passes the same amount for both damage arguments. amountOut and stopOut are guest addresses
// handed straight on, and a push of 0 means no push vector is given.
void Damage(X86Context& c, uint32_t self, uint32_t target, uint32_t effect, float d, uint32_t bits, uint32_t amountOut,
            uint32_t stopOut, uint32_t push = 0) {
  mainloop::kApplyDamage(c, target, effect, d, d, bits, 0, amountOut, stopOut, push);
  (void)self;
}

// The common hit: roll, proc before or after, the power bit, impact, damage.
struct CommonHit {
  // The damage bits the hit starts from, before the roll and the power flag add theirs.
  uint32_t base;
  PowerName power;
  // Chooses the side of the damage call on which the proc runs; it runs once either way.
  bool procBefore;
  bool impact;
};
// The roll comes first and the proc is tried separately, so one can succeed without the other. For
// kind 43, a won roll and the power flag turn 0x08020060 into 0x08020960 (0x100 and 0x800 added).
// The impact is spawned before the damage, while the target is still as the hit found it.
void RunCommonHit(X86Context& c, uint32_t self, uint32_t effect, uint32_t target, uint32_t amountOut,
                  uint32_t stopOut, const CommonHit& h, float d) {
  const uint32_t source = KindEffectSource(c, effect);
  uint32_t bits = RollBits(c, h.base, source, h.power);
  if (h.procBefore) Proc(c, target, source, h.power);
  if (PowerHits(self)) bits |= 0x800;
  if (h.impact) Impact(c, target, kImpactSize());
  Damage(c, self, target, effect, d, bits, amountOut, stopOut);
  if (!h.procBefore) Proc(c, target, source, h.power);
}

// Collects the objects a cast from `at` finds, with the given exclusion mask.
template <class Each>
void ForObjectsNear(X86Context& c, const Vec3f& at, uint32_t maskLow, uint32_t maskHigh, float range, float value,
                    Each each) {
  // The frame holds the mask pair and the list head in guest memory, and stays open while the
  // callbacks run, so frames they open are nested inside it.
  guest::StackFrame frame(c);
  const uint32_t mask = frame.Alloc(8);
  memory::Store32(mask, maskLow);
  memory::Store32(mask + 4, maskHigh);
  const uint32_t list = frame.Alloc(4);
  // The mask is in force for the cast alone. It is popped before the callbacks, so damage and
  // procs they start do not run under this exclusion.
  core::kPushQueryExcludeMask(c, mask);
  kCastRayAtObjects(c, at.x, at.y, at.z, 0, range, value, 0, 16, list, 0, 0.0f, 0, 0, 0);
  core::kPopQueryExcludeMask(c);
  // A node's first word links to the next node and the word at 12 is the object. The link is read
  // after the callback returns, so a callback must not release or relink the node it is called
  // for.
  for (uint32_t node = memory::Load32(list); node; node = memory::Load32(node)) each(memory::Load32(node + 12));
  // Gives the links back once the walk is over; a callback that wants to keep the objects must
  // copy their addresses out.
  math::kReleaseLinks(c, list);
}

// A push from one object to another, normalised and scaled.
uint32_t PushVector(X86Context& c, guest::StackFrame& frame, uint32_t from, uint32_t to) {
  const Vec3f a = KindPositionOf(c, from), b = KindPositionOf(c, to);
  auto push = frame.New<Vec3f>();
  *push = {float(HRnd(c, double(b.x) - a.x)), float(HRnd(c, double(b.y) - a.y)), float(HRnd(c, double(b.z) - a.z))};
  // Normalises in place in guest memory, so the components read below are already of the unit
  // vector.
  math::kVec3Normalize(c, push.address);
  const double k = kKind46PushScale();
  *push = {float(HRnd(c, double(push->x) * k)), float(HRnd(c, double(push->y) * k)), float(HRnd(c, double(push->z) * k))};
  return push.address;
}

}  // namespace

// Damage alone: the source is not looked up, and there is no roll, proc or impact, so the power
// flag has no effect here.
void PlainKindHit(X86Context& c, uint32_t self, uint32_t effect, uint32_t target, uint32_t amountOut, uint32_t stopOut) {
  Damage(c, self, target, effect, KindDamage(self), 0x10000000, amountOut, stopOut);
}
GUEST_ROUTINE(kPlainKindHitAt, PlainKindHit, guest::Thiscall);

void KindObject6Hit(X86Context& c, uint32_t self, uint32_t effect, uint32_t target, uint32_t amountOut,
                    uint32_t stopOut) {
  float d = KindDamage(self);
  const uint32_t source = KindEffectSource(c, effect);
  const uint32_t name = memory::Load32(source + offsetof(core::GameObject, name));
  // The name comparison ignores case, and a source with no name keeps the plain damage. With a
  // scale of 2, damage 10 becomes 20.
  if (name && crt::kStricmp(c, name, kKind6SourceName) == 0) d = float(HRnd(c, double(d) * kKind6NamedScale()));
  Damage(c, self, target, effect, d, 0, amountOut, stopOut);
}

// Tries the proc before the damage and spawns no impact.
void KindObject43Hit(X86Context& c, uint32_t self, uint32_t effect, uint32_t target, uint32_t amountOut,
                     uint32_t stopOut) {
  RunCommonHit(c, self, effect, target, amountOut, stopOut, {0x08020060, k43, true, false}, KindDamage(self));
}
// The reverse of kind 43: impact and damage first, then the proc.
void KindObject44Hit(X86Context& c, uint32_t self, uint32_t effect, uint32_t target, uint32_t amountOut,
                     uint32_t stopOut) {
  RunCommonHit(c, self, effect, target, amountOut, stopOut, {0x04000000, k44, false, true}, KindDamage(self));
}
void KindObject55Hit(X86Context& c, uint32_t self, uint32_t effect, uint32_t target, uint32_t amountOut,
                     uint32_t stopOut) {
  // Spawned here, ahead of the source lookup and the roll, which is why the record below has its
  // impact switched off; turning it on would give two impacts.
  Impact(c, target, kImpactSize());
  RunCommonHit(c, self, effect, target, amountOut, stopOut, {0x04000000, k55, false, false}, KindDamage(self));
}
void KindObject57Hit(X86Context& c, uint32_t self, uint32_t effect, uint32_t target, uint32_t amountOut,
                     uint32_t stopOut) {
  RunCommonHit(c, self, effect, target, amountOut, stopOut, {0x10000000, k57, true, false}, KindDamage(self));
}

void KindObject49Hit(X86Context& c, uint32_t self, uint32_t effect, uint32_t target, uint32_t amountOut,
                     uint32_t stopOut) {
  float d = KindDamage(self);
  // Tests bit 38 of the 64-bit state mask. The constant is widened before the shift because
  // shifting a 32-bit value by 32 is undefined. The larger amount then goes through the whole
  // common hit.
  if (core::kGetStateMask(c, target) & (uint64_t(0x40) << 32)) d = float(HRnd(c, double(d) * kKind49BigTargetScale()));
  RunCommonHit(c, self, effect, target, amountOut, stopOut, {0x08000000, k49, true, false}, d);
  // Spawned after the damage, so the position is the one the target has once the hit is done.
  kSpawnImpactEffectAt(c, KindCallSlot(c, target, core::kSlotPosition), kKind49ImpactSize(), 6, 1, 0, 0);
}

// Hits the target in full, then gives the same damage to the objects found within chainRange of
// it. The search starts from the target's position after the first hit.
void KindObject45Hit(X86Context& c, uint32_t self, uint32_t effect, uint32_t target, uint32_t amountOut,
                     uint32_t stopOut) {
  const float d = KindDamage(self);
  RunCommonHit(c, self, effect, target, amountOut, stopOut, {0x08000000, k45, false, true}, d);
  const uint32_t source = KindEffectSource(c, effect);
  const float range = Ptr<KindObject45>(self)->chainRange;
  ForObjectsNear(c, KindPositionOf(c, target), 0x00020200, 0x2C, range, -1.0f, [&](uint32_t object) {
    // The cast can return the target itself or the effect, and the target has already been hit.
    if (object == target || object == effect) return;
    if (core::kGetStateMask(c, object) & (uint64_t(0x8) << 32)) return;
    // A chained object gets a roll of its own, so one hit can carry 0x100 on some objects and not
    // on others. The power flag's 0x800 is added for the first target only.
    const uint32_t bits = RollBits(c, 0x08000000, source, k45);
    Damage(c, self, object, effect, d, bits, amountOut, stopOut);
    mainloop::kTryHeroPowerProc(c, object, source, Power(k45));
  });
}

// With knockBack set, the target is pushed away from the kind's owner and the objects around it
// are pushed away from the target. Without it, only the target is hit and the push is the shared
// zero vector. There is no chance roll in either case, so the bits are worked out once and used
// for all the damage calls.
void KindObject46Hit(X86Context& c, uint32_t self, uint32_t effect, uint32_t target, uint32_t amountOut,
                     uint32_t stopOut) {
  const float d = KindDamage(self);
  const uint32_t source = KindEffectSource(c, effect);
  const uint32_t bits = PowerHits(self) ? 0x08000800 : 0x08000000;
  if (Ptr<KindObject46>(self)->knockBack) {
    {
      // The inner block closes the frame right after the damage call, before the proc and the cast
      // open frames of their own.
      guest::StackFrame frame(c);
      Damage(c, self, target, effect, d, bits, amountOut, stopOut, PushVector(c, frame, Ptr<KindObject>(self)->owner, target));
    }
    mainloop::kTryHeroPowerProc(c, target, source, Power(k46));
    // Both mask words are zero, so this cast adds no exclusions and the callback does the
    // filtering.
    ForObjectsNear(c, KindPositionOf(c, target), 0, 0, kKind46CastRange(), kKind46CastAngle(), [&](uint32_t object) {
      if (object == target || object == effect) return;
      if (core::kGetStateMask(c, object) & (uint64_t(0x8) << 32)) return;
      // A frame for this object alone, so the push vectors do not pile up on the guest stack as
      // the list is walked.
      guest::StackFrame frame(c);
      Damage(c, self, object, effect, d, bits, amountOut, stopOut, PushVector(c, frame, target, object));
      mainloop::kTryHeroPowerProc(c, object, source, Power(k46));
      Impact(c, object, kImpactSize());
    });
    return;
  }
  Damage(c, self, target, effect, d, bits, amountOut, stopOut, kSharedZeroVector);
  mainloop::kTryHeroPowerProc(c, target, source, Power(k46));
}

// Damage comes first, then the sound, the impact and the looping component, so the sound plays
// where the target is after the damage.
void KindObject47Hit(X86Context& c, uint32_t self, uint32_t effect, uint32_t target, uint32_t amountOut,
                     uint32_t stopOut) {
  Damage(c, self, target, effect, KindDamage(self), PowerHits(self) ? 0x04000800 : 0x04000000, amountOut, stopOut);
  const Vec3f at = KindPositionOf(c, target);
  audio::kPlaySoundAtAt6C759(c, core::FindExpectedSample(c, "components", kKindHitSoundPack, kKindHitSoundItems), at.x, at.y,
                             at.z, 1.0f);
  Impact(c, target, kImpactSize());
  const uint32_t asEffect = KindAsEffectObject(c, effect);
  // Bit 33 of the state mask keeps the component off the target; the damage, sound and impact have
  // already happened by then.
  if (core::kGetStateMask(c, target) & (uint64_t(0x2) << 32)) return;
  uint32_t source = 0;
  // The source stays 0 unless the effect really is an effect object with a source set, and the
  // component is then attached without one.
  if (asEffect && memory::Load32(asEffect + kEffectObjectSource)) source = KindEffectSource(c, asEffect);
  // The product is cut to whole ticks and not rounded to nearest: a pulse of 1.51 with a factor of
  // 60 gives 90.6 and so 90.
  const int32_t duration =
      fpu::Truncate(HRnd(c, double(Ptr<KindObject47>(self)->pulse) * kKind47PulseTicks()));
  kAttachLoopSoundComponent(c, target, uint32_t(duration), source);
}

// Unlike kind 47, the sound comes before the damage, at the position the target has on being
// struck. The roll, damage, proc and impact follow, and last the lasting component.
void KindObject48Hit(X86Context& c, uint32_t self, uint32_t effect, uint32_t target, uint32_t amountOut,
                     uint32_t stopOut) {
  const Vec3f at = KindPositionOf(c, target);
  audio::kPlaySoundAtAt6C759(c, core::FindExpectedSample(c, "components", kKindHitSoundPack, kKindHitSoundItems + 16), at.x,
                             at.y, at.z, 1.0f);
  const uint32_t source = KindEffectSource(c, effect);
  uint32_t bits = 0x04000000 | (PowerHits(self) ? 0x800 : 0);
  // The roll adds to bits that may already hold 0x800, so with both the hit carries 0x04000900.
  bits = RollBits(c, bits, source, k48);
  Damage(c, self, target, effect, KindDamage(self), bits, amountOut, stopOut);
  Proc(c, target, source, k48);
  Impact(c, target, kImpactSize());
  if (core::kGetStateMask(c, target) & (uint64_t(0x2) << 32)) return;
  Ptr<KindObject48> k = self;
  // The component's damage comes from hitScale and is separate from the KindDamage amount already
  // dealt above.
  const float damage = float(HRnd(c, double(k->hitScale) * kKind48DamageScale()));
  const int32_t duration = fpu::Truncate(HRnd(c, double(k->pulse) * kKind48PulseTicks()));
  kAttachSegmentDamageComponent(c, target, damage, duration, source, 255, 100, 120);
}

// Deals no damage itself: KindDamage is handed to the particle ring, and amountOut is left
// unwritten. A target that already has a ring gets more time on it instead of a second ring.
void KindObject52Hit(X86Context& c, uint32_t self, uint32_t effect, uint32_t target, uint32_t, uint32_t stopOut) {
  Ptr<KindObject52> k = self;
  // Either of bits 35 and 36 is enough; a target with neither gets no ring, but the stop byte
  // below is still set.
  if (core::kGetStateMask(c, target) & (uint64_t(0x18) << 32)) {
    const uint32_t list = KindCallSlot(c, target, 41);
    if (uint32_t ring = kFindByType(c, list, kParticleRingComponentType)) {
      const Vec3f at = KindPositionOf(c, target);
      audio::kPlaySoundAtAt6C759(c, core::FindExpectedSample(c, "components", kKindHitSoundPack, kKindHitSoundItems + 32),
                                 at.x, at.y, at.z, 1.0f);
      // Added to the ring's present end and not to the current tick, so repeated hits add up: an
      // end of 500 and a duration of 120 give 620.
      memory::Store32(ring + kParticleRingEndTick, memory::Load32(ring + kParticleRingEndTick) + uint32_t(k->ringDuration));
    } else {
      const uint32_t source = KindEffectSource(c, effect);
      // The three templates lie one after another, kDrawableDefBytes apart. done takes the attach
      // call's result, and is left as it was when an existing ring is extended.
      k->done = kHitAttachParticleRing(c, target, source, k->ringDuration, k->ringParam, KindDamage(self),
                                       kKind52RingTemplates, kKind52RingTemplates + kDrawableDefBytes,
                                       kKind52RingTemplates + 2 * kDrawableDefBytes, k->sound);
    }
  }
  memory::Store8(stopOut, 1);
}
GUEST_VIRTUAL(kKindObject52Vtable, kKindHitSlot, KindObject52Hit, guest::Thiscall);

// Tries the proc before the damage, and only for a source that passes the cast to the character
// class. It calls kApplyDamage directly because the Damage helper passes a fixed 0 right after the
// bits, where this hit passes the cast result.
void KindObject54Hit(X86Context& c, uint32_t self, uint32_t effect, uint32_t target, uint32_t amountOut,
                     uint32_t stopOut) {
  const uint32_t render = KindCallSlot(c, target, core::kSlotRender);
  // The render object's slot 12 is called only when its slot 1 gives a nonzero answer.
  if (KindCallSlot(c, render, 1))
    guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, core::VirtualSlot(render, 12), render, 0x4000C800);
  const uint32_t bits = 0x08080080 | (PowerHits(self) ? 0x800 : 0);
  const uint32_t source = KindEffectSource(c, effect);
  // Gives 0 when the source is not of the class; the proc is then skipped, but the damage still
  // goes through.
  const uint32_t hero = crt::kDynamicCast(c, source, 0, kGameObjectTypeRecord, kProcCharacterType.kAddress, 0);
  if (hero) mainloop::kTryHeroPowerProc(c, target, hero, Power(k54));
  mainloop::kApplyDamage(c, target, effect, KindDamage(self), KindDamage(self), bits, hero, amountOut, stopOut, hero);
}

// Sets off its effects first and deals the damage last: the shock entry, ten segments between
// random points of the model, and the state request for targets with bit 0x100000.
void KindObject14Hit(X86Context& c, uint32_t self, uint32_t effect, uint32_t target, uint32_t amountOut,
                     uint32_t stopOut) {
  const double height = guest::CallAt<Thiscall, double(uint32_t)>(c, core::VirtualSlot(target, core::kSlotHeight), target);
  // The height is scaled once for the shock entry: 2.0 with a scale of 0.5 gives 1.0.
  const float h = float(HRnd(c, height * kKind14HeightScale()));
  if (uint32_t manager = GetSegmentEffectManager(c))
    kAddSlotEntry(c, manager, kKindShockCallbackAt, 25, 1.0f, 0.0f, 0.0f, h, target);
  const uint32_t render = KindCallSlot(c, target, core::kSlotRender);
  if (const uint32_t model = KindCallSlot(c, render, 1)) {
    const int32_t n = core::kModelSectionEnd(c, model);
    // The draws below take a remainder by n, so a model with no sections must not get past this
    // test.
    if (n > 0) {
      const Vec3f p = KindPositionOf(c, target);
      for (int i = 0; i < 10; ++i) {
        // Three draws are made per segment: first point, second point, lifetime. Changing their
        // order or number shifts what the later users of the same random sequence get. The two
        // points may come out equal.
        const int32_t a = int32_t(KindDraw16(c) % uint32_t(n));
        const int32_t b = int32_t(KindDraw16(c) % uint32_t(n));
        guest::StackFrame frame(c);
        auto pa = frame.New<Vec3f>();
        auto pb = frame.New<Vec3f>();
        core::kModelSectionPointPlaced(c, model, 0, p.x, p.y, p.z, 0, a, pa.address, 0, 0, 1.0f);
        core::kModelSectionPointPlaced(c, model, 0, p.x, p.y, p.z, 0, b, pb.address, 0, 0, 1.0f);
        // Ranges from 40 to 89: a draw of 130 leaves 30 and gives 70.
        const int32_t lifetime = 40 + int32_t(KindDraw16(c) % 50);
        SegmentEffectManager::AddSegment(c, GetSegmentEffectManager(c), pa.address, pb.address, lifetime, 150,
                                         kKind14SegmentParamA(), kKind14SegmentParamB(), 255, 100, 120, 0);
      }
    }
  }
  if (core::kGetStateMask(c, target) & 0x100000) {
    // A target already in state 15 is not asked to change to state 2, but the call on its render
    // object is still made.
    if (int32_t(memory::Load32(target + kHeroCurrentState)) != 15) kRequestState(c, target, 2);
    const uint32_t heroRender = KindCallSlot(c, target, core::kSlotRender);
    guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, core::VirtualSlot(heroRender, 12), heroRender, 0x64AA7878);
  }
  Damage(c, self, target, effect, KindDamage(self), 0x20, amountOut, stopOut);
}

// Hits the target, then attaches a timed component to the objects found around it. The duration
// and radius are floats read from self at offsets 20 and 24. The target is not filtered out of the
// results, so it gets the component too if the cast returns it.
void KindHitAreaComponent(X86Context& c, uint32_t self, uint32_t effect, uint32_t target, uint32_t amountOut,
                          uint32_t stopOut) {
  Impact(c, target, kAreaImpactSize());
  Damage(c, self, target, effect, KindDamage(self), 0x08000000, amountOut, stopOut);
  const float duration = memory::LoadF32(self + 20), radius = memory::LoadF32(self + 24);
  // The addresses are copied out first, so the components are attached only after the guest list
  // has been walked and released.
  std::vector<uint32_t> found;
  ForObjectsNear(c, KindPositionOf(c, target), 0x800300, 0x2C, radius, kAreaCastValue(),
                 [&](uint32_t object) { found.push_back(object); });
  const int32_t ticks = fpu::Truncate(HRnd(c, double(duration) * kAreaDurationFactor()));
  for (uint32_t object : found) kAttachTypedComponentA(c, object, ticks);
  // Set whether or not the search found anything.
  memory::Store8(stopOut, 1);
}
GUEST_ROUTINE(kKindHitAreaComponentAt, KindHitAreaComponent, guest::Thiscall);

}  // namespace components
