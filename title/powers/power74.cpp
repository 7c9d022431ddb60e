// Power 74: held sweeping strikes. The start animation strikes once; the loop strikes at times
// taken in turn from a six-entry table whose cursor every use of the power shares, renewing
// its two dark trails once per loop; releasing the button (or running dry) plays the closing
// animation, whose strike is flagged stronger.

#include "title/powers/power74.h"

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/powers/power72_79_tables.h"
#include "title/powers/power_steps.h"
#include "title/powers/shared_power_routines.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/world/entries.h"
#include "title/hero/entries.h"
#include "title/powers/entries.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

// The unit the base stores as the owner's animation rate.
constexpr guest::ImageConstant<float, 0x1B3D70> kP74Unit;

// Six names lie 32 bytes apart, the alternate before the plain one, so the pairs start at 0, 64
// and 128. The closing pair, for example, is at 128 and 160.
constexpr uint32_t kP74StartAlt = kPower74AnimationNames, kP74Start = kPower74AnimationNames + 32;
constexpr uint32_t kP74LoopAlt = kPower74AnimationNames + 64, kP74Loop = kPower74AnimationNames + 96;
constexpr uint32_t kP74CloseAlt = kPower74AnimationNames + 128, kP74Close = kPower74AnimationNames + 160;
constexpr uint32_t kP74OwnerPositionSlot = 1, kP74OwnerHeadingSlot = 3, kP74OwnerRadiusSlot = 5;
constexpr uint32_t kP74HealthOwnerSlot = 40, kP74HealthSlot = 9;
constexpr uint32_t kP74AnimationPlayer = 164;
constexpr uint32_t kP74KeyName = 260;
constexpr int32_t kP74MoveMode = 7;
// Added to the clip's length so that a trail outlasts the renewal that follows it: a 20-tick loop
// gives trails of 35 ticks.
constexpr int32_t kP74TrailOverlap = 15;

Power74Instance& P74(uint32_t self) { return memory::Ref<Power74Instance>(self); }
uint8_t P74Variant(uint32_t self) { return memory::Load8(PowerInstanceOwner(self) + kHeroVariant); }
// Read from the plain table even when the owner is the variant.
float P74Blend() { return memory::LoadF32(kPower74StrikeTimes.kAddress); }

const dispatch::OwnedVtable kPower74InstanceTable =
    PowerInstanceTable72To79("Power74Instance", &guest::Thunk<&Power74Instance::DeletingDestructor, Thiscall>,
                             &guest::Thunk<&Power74Instance::Update, Thiscall>);

// Plays one of the owner's animation pairs into `animation`; endTick follows its length.
void P74Play(X86Context& c, uint32_t self, uint32_t alt, uint32_t name, int32_t mode, uint32_t flags) {
  // The call stores the clip in the instance's animation field and returns its length in ticks.
  // Markers and trails refer to that field, so they must be added after this.
  const int32_t len = kPlayOwnerAnimationByName(c, PowerInstanceOwner(self), alt, name, mode, P74Blend(), flags,
                                               self + offsetof(Power74Instance, animation));
  // An absolute tick: a length of 30 started at tick 2000 gives 2030.
  P74(self).endTick = state::GameTick + len;
}

// True once the pending strike's marker has been passed (the marker is cleared).
bool P74StrikeDue(X86Context& c, uint32_t self) {
  // A zero marker answers false without asking the player. The field itself is left as it was, so
  // the loop overwrites it with the next marker and the closing phase zeroes it.
  const Power74Instance& p = P74(self);
  return p.strikeMarker != 0 &&
         animation::kAnimationPlayerTestMarker(c, PowerInstanceOwner(self) + kP74AnimationPlayer, p.animation, p.strikeMarker, 1) == 0;
}

// Health belongs to a second object, fetched through the target's slot 40 and then asked through
// its own slot 9. Strike compares the value before and after damage.
float P74Health(X86Context& c, uint32_t object) {
  const uint32_t holder = PowerCallSlot(c, object, kP74HealthOwnerSlot);
  return guest::CallAt<Thiscall, float(uint32_t)>(c, PowerVirtual(holder, kP74HealthSlot), holder);
}

}  // namespace

// Reads the entry first, then advances. From cursor 4, three calls give entries 4, 5 and 0 and
// leave 1. The wrap keeps the cursor in 0..5, which the unchecked index relies on, and switching
// between the two tables does not restart it.
float Power74NextStrikeTime(uint8_t variant) {
  const int32_t at = Power74StrikeCursor;
  const uint32_t table = variant ? kPower74VariantStrikeTimes.kAddress : kPower74StrikeTimes.kAddress;
  const float t = memory::LoadF32(table + 4 * uint32_t(at));
  Power74StrikeCursor = at + 1 == 6 ? 0 : at + 1;
  return t;
}
GUEST_ROUTINE(kPower74NextStrikeTimeAt, Power74NextStrikeTime, Cdecl);

uint32_t Power74::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t position,
                                 int32_t heading) {
  // A failed allocation returns 0 before anything is constructed or played.
  const uint32_t at = core::kOperatorNew(c, sizeof(Power74Instance));
  if (at == 0) return 0;
  return Power74Instance::Construct(c, at, uint32_t(heading), position, level, owner, self);
}
GUEST_VIRTUAL(kPower74Descriptor, kDescriptorStartSlot, Power74::CreateInstance, Thiscall);

uint32_t Power74Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t owner,
                                    uint32_t descriptor) {
  // The base comes first because P74Play and P74Variant need the owner it holds. The fields are
  // zeroed before P74Play, since zeroing them later would lose the clip it stores. Heading and
  // position go unused here: Strike asks the owner for both at the moment it hits.
  kPowerInstanceConstruct(c, self, level, owner, descriptor, 1);
  Power74Instance& p = P74(self);
  p.base.vtable = kPower74InstanceTable.address();
  p.phase = 0;
  p.strikeMarker = 0;
  p.animation = 0;
  P74Play(c, self, kP74StartAlt, kP74Start, 1, 0x802);
  const float first = P74Variant(self) ? kPower74VariantFirstStrike() : kPower74FirstStrike();
  P74(self).strikeMarker = animation::kAnimationClipAddMarker(c, P74(self).animation, first, 3);
  AttachTrails(c, self, 0);
  P74(self).base.kind = kP74MoveMode;
  return self;
}
GUEST_ROUTINE(kPower74InstanceConstructAt, Power74Instance::Construct, Thiscall);

void Power74Instance::Destruct(X86Context& c, uint32_t self) {
  // Puts this class's table back before the base part is torn down, as a C++ destructor does.
  P74(self).base.vtable = kPower74InstanceTable.address();
  kPowerInstanceDestruct(c, self);
}
GUEST_ROUTINE(kPower74InstanceDestructAt, Power74Instance::Destruct, Thiscall);

uint32_t Power74Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  // Bit 0 asks for the memory to be freed too; without it the object is only destroyed. The
  // returned address is then just a value, not a live object.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower74InstanceDeletingDestructorAt, Power74Instance::DeletingDestructor, Thiscall);

// Runs one step of the phase machine: 0 moves to 1 when the start animation is about to end, 1
// moves to 2 on release or lack of energy, and 2 ends the power. The phase is changed last in each
// move, once the new clip, trails and marker are in place.
void Power74Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  switch (P74(self).phase) {
    case 0:
      // The change comes one tick early: with endTick 2030 the loop starts at 2029, and a 20-tick
      // loop then sets endTick to 2049.
      if (state::GameTick >= P74(self).endTick - 1) {
        P74Play(c, self, kP74LoopAlt, kP74Loop, 1, 0x803);
        AttachTrails(c, self, 0);
        P74(self).strikeMarker = animation::kAnimationClipAddMarker(c, P74(self).animation, Power74NextStrikeTime(P74Variant(self)), 3);
        P74(self).phase = 1;
      }
      // On the tick of the change this already tests the loop's first marker, not the start's.
      if (P74StrikeDue(c, self)) Strike(c, self, 0);
      return;
    case 1: {
      if (P74StrikeDue(c, self)) {
        // The next marker replaces the passed one before the hit is dealt, so one strike is
        // pending at a time and an update deals at most one.
        P74(self).strikeMarker = animation::kAnimationClipAddMarker(c, P74(self).animation, Power74NextStrikeTime(P74Variant(self)), 3);
        Strike(c, self, 0);
      }
      // The trails are renewed once per loop; a loop of no length never renews them.
      const int32_t n = fpu::Truncate(double(animation::kAnimationLength(c, P74(self).animation)));
      // endTick stays fixed during the loop, so it serves as the phase reference: with endTick
      // 2049 and a length of 20, renewals fall on 2049, 2069 and so on. The zero test must come
      // first, as it guards the remainder.
      if (n != 0 && (state::GameTick - P74(self).endTick) % n == 0) AttachTrails(c, self, 0);
      // Energy is drained on each loop update, the one that sees the release included. When the
      // drain fails, the button is not asked.
      if (kDrainEnergy(c, self, 0) == 0 ||
          hero::kIsInputReleased(c, PowerInstanceOwner(self) + kHeroPowerUseState) != 0) {
        // Must precede P74Play, which overwrites the clip this marker sits on. The table entry the
        // dropped strike took stays used, as the cursor is not moved back.
        if (P74(self).strikeMarker != 0) animation::kAnimationClipClearMarker(c, P74(self).animation, P74(self).strikeMarker);
        P74Play(c, self, kP74CloseAlt, kP74Close, 0, 0x802);
        AttachTrails(c, self, 1);
        P74(self).strikeMarker = animation::kAnimationClipAddMarker(c, P74(self).animation, kPower74ClosingStrike(), 3);
        P74(self).phase = 2;
      }
      return;
    }
    case 2:
      if (P74StrikeDue(c, self)) {
        // Zeroed so that the closing strike lands once, however many updates follow.
        P74(self).strikeMarker = 0;
        Strike(c, self, 1);
      }
      // Tested after the strike, so a strike due on the last update still lands.
      if (state::GameTick >= P74(self).endTick - 1) PowerEnd(c, self);
      return;
    default:
      PowerEnd(c, self);
      return;
  }
}
GUEST_ROUTINE(kPower74InstanceUpdateAt, Power74Instance::Update, Thiscall);

// Collects the objects in the sector around the owner's heading, works out one damage range for
// them all, then damages each in turn. The final strike differs in its flags, its extra roll and
// its burst.
void Power74Instance::Strike(X86Context& c, uint32_t self, uint8_t final) {
  const uint32_t owner = PowerInstanceOwner(self);
  guest::StackFrame frame(c);
  const uint32_t mask = frame.Alloc(8);
  memory::Store32(mask, 0x800200);
  memory::Store32(mask + 4, 0x2C);
  // Stays in force until the pop at the end, through the damage as well as the query. An early
  // return in between would leave it pushed.
  core::kPushQueryExcludeMask(c, mask);
  const uint32_t hits = frame.Alloc(4);
  // The head must be zero before the query, so that finding nothing leaves an empty list.
  memory::Store32(hits, 0);
  const Vec3f at = memory::Ref<Vec3f>(PowerCallSlot(c, owner, kP74OwnerPositionSlot));
  const uint32_t heading = PowerCallSlot(c, owner, kP74OwnerHeadingSlot);
  // The reach grows with the owner's size: a factor of 2.5 and a radius of 4 give 10.
  const float radius =
      float(fpu::Round(c, double(kPower74RadiusFactor()) * PowerCallSlotFloat(c, owner, kP74OwnerRadiusSlot)));
  world::kCastRayAtObjectsDefault(c, at.x, at.y, at.z, heading, radius, kPower74SectorAngle(), 0, 0, hits, 0, 0.0f, 1);
  const uint32_t descriptor = P74(self).base.descriptor;
  const uint32_t stats = descriptor + offsetof(PowerDescriptor, stats);
  const float minimum = kScaledValue(c, self);
  const int32_t level = mainloop::kEffectivePowerLevel(c, P74(self).base.level);
  // The stat is the spread above the minimum: with a unit of 1 and a stat of 0.5, a minimum of 8
  // gives a maximum of 12.
  const double factor = fpu::Round(c, double(kP74Unit()) + kStatTableGetNamed06(c, stats, level));
  const float maximum = float(fpu::Round(c, double(minimum) * factor));
  const uint32_t flags = final ? 0x20001 : 0x08000001;
  // A node holds the next node at +0 and its object at +12.
  for (uint32_t node = memory::Load32(hits); node != 0; node = memory::Load32(node)) {
    const uint32_t object = memory::Load32(node + 12);
    mainloop::kTryHeroPowerProc(c, object, owner, descriptor + kP74KeyName);
    uint32_t hit = flags;
    // The roll is made per target and only for the final strike, so loop strikes draw no random
    // number.
    if (final && kRandomFloat(c, self) < kStatTableGetNamed11(c, stats, level)) hit |= 0x800;
    const float before = P74Health(c, object);
    mainloop::kApplyDamage(c, object, owner, minimum, maximum, hit, 0, 0, 0, 0);
    // A hit that leaves health as it was shows no burst.
    if (P74Health(c, object) != before) components::kSpawnBurstAtObject(c, owner, 3, final ? 2 : 0, 0);
  }
  core::kPopQueryExcludeMask(c);
  math::kReleaseLinks(c, hits);
}
GUEST_ROUTINE(kPower74InstanceStrikeAt, Power74Instance::Strike, Thiscall);

// Needs the animation already playing, since the trails' life comes from its length.
void Power74Instance::AttachTrails(X86Context& c, uint32_t self, uint8_t closing) {
  const uint32_t owner = PowerInstanceOwner(self);
  const uint32_t life =
      uint32_t(fpu::Truncate(double(animation::kAnimationLength(c, P74(self).animation))) + kP74TrailOverlap);
  const float width = kPower74TrailWidth();
  // The closing numbers are each one below the others: 17, 7 and 7, 3 become 16, 6 and 6, 2.
  const uint32_t pairs[2][2] = {{closing ? 16u : 17u, closing ? 6u : 7u}, {closing ? 6u : 7u, closing ? 2u : 3u}};
  for (const auto& pair : pairs) components::kAttachTrailComponentMode3(c, owner, life, pair[0], pair[1], 1000, width, 5, 5, 5, 200, 1.0f, 1.0f);
}
GUEST_ROUTINE(kPower74InstanceAttachTrailsAt, Power74Instance::AttachTrails, Thiscall);

}  // namespace powers
