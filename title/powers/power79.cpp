// Power 79: a charge gathered while the input is held, then the blast that ends it. The first
// enemy found takes a strike and everything in a box around the hero whose middle lies within
// the hero's height of its node 1 takes damage grown by the charge gathered.

#include "title/powers/power79.h"

#include <cmath>
#include <cstring>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/math/vector.h"
#include "title/powers/power72_79_tables.h"
#include "title/powers/power_steps.h"
#include "title/powers/shared_power_routines.h"
#include "title/state/frame.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/session/entries.h"
#include "title/hero/entries.h"
#include "title/powers/entries.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

// These are virtual slot numbers handed to PowerCallSlot and PowerCallSlotFloat, not byte offsets.
// Slot 9 is called on the attachment that slot 37 returns, not on the object itself.
constexpr uint32_t kP79PositionSlot = 1, kP79HeadingSlot = 3, kP79RadiusSlot = 5, kP79HeightSlot = 7,
                   kP79AttachmentSlot = 37, kP79AttachedSlot = 9;
constexpr uint32_t kP79RenderPartSlot = 38, kP79PartModelSlot = 1, kP79BehaviourSlot = 35, kP79BehaviourAnimSlot = 7,
                   kP79AnimPlayerSlot = 10;
constexpr uint32_t kP79PowerName = 260;
// Byte offsets: the first two count from the owner, the last from a node of the candidate list.
constexpr uint32_t kP79AnimationPlayer = 164, kP79CandidateList = 432, kP79NodeValue = 12;
// Names lie 32 bytes apart, in the order of the text list in the header, so a change to that order
// or spacing must be carried over here.
constexpr uint32_t kP79ChargeAlt = kPower79Names, kP79Charge = kPower79Names + 32, kP79ReleaseAlt = kPower79Names + 64,
                   kP79Release = kPower79Names + 96, kP79StartSound = kPower79Names + 128,
                   kP79LoopSound = kPower79Names + 160, kP79BlastSound = kPower79Names + 192;
// Length in words of the array the box query fills. Blast reads one entry fewer at most, and a
// zero entry ends the list earlier.
constexpr int32_t kP79BoxCapacity = 40;
constexpr int32_t kP79MoveMode = 3;
constexpr int32_t kP79PulseTop = 50;
constexpr int32_t kP79InwardParticles = 7;

Power79Instance& P79(uint32_t self) { return memory::Ref<Power79Instance>(self); }

const dispatch::OwnedVtable kPower79InstanceTable =
    PowerInstanceTable72To79("Power79Instance", &guest::Thunk<&Power79Instance::DeletingDestructor, Thiscall>,
                             &guest::Thunk<&Power79Instance::Update, Thiscall>);

// A sound of the owner's pack played on the owner; -1 when the pack lacks it.
int32_t P79PlayOwnerSound(X86Context& c, uint32_t owner, uint32_t name) {
  const uint32_t sound = PowerPackSample(c, owner, name);
  return sound != 0 ? script::kPlaySound(c, sound, owner, 1.0f) : -1;
}

// The animation player of the owner's model.
uint32_t P79ModelPlayer(X86Context& c, uint32_t owner) {
  const uint32_t behaviour = PowerCallSlot(c, owner, kP79BehaviourSlot);
  return PowerCallSlot(c, PowerCallSlot(c, behaviour, kP79BehaviourAnimSlot), kP79AnimPlayerSlot);
}

// The top track's time over its animation's frame count; 0 with no track playing.
double P79Progress(X86Context& c, uint32_t owner) {
  // Tracks are 32 bytes each from player + 8, counted by the signed byte at player + 4, and the
  // last one is the top. With one track it is player + 8 itself; a time of 24 at track + 24
  // against 40 frames at clip + 4 gives 0.6.
  const uint32_t player = P79ModelPlayer(c, owner);
  const int32_t count = int8_t(memory::Load8(player + 4));
  if (count <= 0) return 0.0;
  const uint32_t track = player + 8 + 32 * uint32_t(count - 1);
  const uint32_t clip = memory::Load32(track);
  if (clip == 0) return 0.0;
  return fpu::Round(c, double(memory::LoadF32(track + 24)) / double(int32_t(memory::Load32(clip + 4))));
}

// An owner whose auxiliary pointer is zero is skipped, so callers need no check of their own.
void P79SetAuxVector(uint32_t owner, const Vec3f& v) {
  const uint32_t aux = memory::Load32(owner + kPower79OwnerAuxObject);
  if (aux != 0) memory::Ref<Vec3f>(aux + kPower79AuxVector) = v;
}

// The address of the instance's animation field goes in as the last argument, so the call itself
// refreshes that field. ChargeStep reads it straight after the release call and tests it for 0.
void P79Play(X86Context& c, uint32_t self, uint32_t alt, uint32_t name, int32_t mode, float blend, uint32_t flags) {
  kPlayOwnerAnimationByName(c, P79(self).base.owner, alt, name, mode, blend, flags,
                           self + offsetof(Power79Instance, animation));
}

// A zero marker counts as not reached and the player is not asked, which keeps a release without
// an animation from blasting. The player's answer is inverted: 0 means the marker was reached.
uint8_t P79MarkerReached(X86Context& c, uint32_t self) {
  const Power79Instance& p = P79(self);
  return p.blastMarker != 0 &&
         animation::kAnimationPlayerTestMarker(c, p.base.owner + kP79AnimationPlayer, p.animation, p.blastMarker, 1) == 0;
}

}  // namespace

// Queries a cube around the owner's position, then filters by attachment and by height before
// dealing damage. It reads only the base fields and the charge of the instance, and leaves phase,
// markers and sounds to ReleaseStep.
uint8_t Power79Instance::Blast(X86Context& c, uint32_t self, uint32_t exclude) {
  const uint32_t owner = P79(self).base.owner;
  const uint32_t stats = P79(self).base.descriptor + offsetof(PowerDescriptor, stats);
  const int32_t level = mainloop::kEffectivePowerLevel(c, P79(self).base.level);
  // Half the side of the cube, grown by the level's stat: a stat of 4 with a factor of 1.5 reaches
  // 6 each way, so an owner at x 10 covers 4 to 16.
  const double reach = fpu::Round(c, double(kStatTableGetNamed02(c, stats, level)) * kPower79BoxFactor());
  const Vec3f at = memory::Ref<Vec3f>(PowerCallSlot(c, owner, kP79PositionSlot));
  guest::StackFrame frame(c);
  const uint32_t mask = frame.Alloc(8);
  memory::Store32(mask, 0x900200);
  memory::Store32(mask + 4, 0x28);
  const uint32_t found = frame.Alloc(4 * kP79BoxCapacity);
  auto node = frame.New<Vec3f>();
  // The exclude mask must be pushed before the query and popped right after it, or it would stay
  // in force for whatever query comes next.
  core::kPushQueryExcludeMask(c, mask);
  core::kQueryObjectsInBox(c, float(fpu::Round(c, at.x - reach)), float(fpu::Round(c, at.y - reach)),
                        float(fpu::Round(c, at.z - reach)), float(fpu::Round(c, at.x + reach)),
                        float(fpu::Round(c, at.y + reach)), float(fpu::Round(c, at.z + reach)), found,
                        kP79BoxCapacity);
  core::kPopQueryExcludeMask(c);
  // The charge adds to a base of 1, so an uncharged blast still deals its plain value. With a
  // charge of 0.5 a value of 8 becomes 12, and a spread stat of 0.5 then puts the upper bound at
  // 18.
  const double charged = fpu::Round(c, 1.0 + P79(self).charge);
  const float damage = float(fpu::Round(c, double(kScaledValueB(c, self)) * charged));
  const float most = float(fpu::Round(c, double(damage) * fpu::Round(c, 1.0 + kStatTableGetNamed06(c, stats, level))));
  int32_t hits = 0;
  // The list ends at the first zero entry; the bound stops the walk after 39 entries should none
  // turn up.
  for (int32_t i = 0; i < kP79BoxCapacity - 1; ++i) {
    const uint32_t object = memory::Load32(found + 4 * uint32_t(i));
    if (object == 0) break;
    if (object == exclude) continue;
    const uint32_t attachment = PowerCallSlot(c, object, kP79AttachmentSlot);
    // Only the low byte of the answer is a flag; the upper bits may hold anything and must be
    // masked off before the test.
    if ((PowerCallSlot(c, attachment, kP79AttachedSlot) & 0xFF) != 0) continue;
    const Vec3f o = memory::Ref<Vec3f>(PowerCallSlot(c, object, kP79PositionSlot));
    // The middle is the object's own z plus a share of its height: z 40 and height 4 with a factor
    // of 0.5 give 42. Against a node at z 36 and an owner 6 high this still counts, since only a
    // distance greater than the height is refused.
    const double middle =
        fpu::Round(c, double(o.z) + fpu::Round(c, PowerCallSlotFloat(c, object, kP79HeightSlot) * kPower79MiddleFactor()));
    components::kGetNodeWorldPosition(c, owner, 1, node.address);
    if (std::fabs(fpu::Round(c, middle - node->z)) > PowerCallSlotFloat(c, owner, kP79HeightSlot)) continue;
    mainloop::kTryHeroPowerProc(c, object, owner, P79(self).base.descriptor + kP79PowerName);
    mainloop::kApplyDamage(c, object, owner, damage, most, 0x10000060, 0, 0, 0, 0);
    ++hits;
  }
  // Counts objects that passed the filters, whatever the damage call did with them. The excluded
  // object does not count, so a blast that finds nothing else returns 0.
  return hits > 0;
}
GUEST_ROUTINE(kPower79BlastAt, Power79Instance::Blast, Thiscall);

// The descriptor is the receiver here and becomes the last argument of Construct. A failed
// allocation returns 0 before anything is built.
uint32_t Power79::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t position,
                                 int32_t heading) {
  const uint32_t at = core::kOperatorNew(c, sizeof(Power79Instance));
  if (at == 0) return 0;
  return Power79Instance::Construct(c, at, uint32_t(heading), position, level, owner, self);
}
GUEST_VIRTUAL(kPower79Descriptor, kDescriptorStartSlot, Power79::CreateInstance, Thiscall);

// Heading and position are accepted but not used; the steps ask the owner for its own each time.
uint32_t Power79Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t owner,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, owner, descriptor, 1);
  Power79Instance& p = P79(self);
  p.base.vtable = kPower79InstanceTable.address();
  // The handle must start at -1, not 0: ChargeStep starts the loop only while it reads -1, and
  // Destruct uses the same value to decide whether the start sound needs stopping.
  p.loopSound = -1;
  p.phase = 0;
  p.blastMarker = 0;
  p.pulse = 0;
  p.loopDelay = 0;
  p.charge = 0.0f;
  p.blastDone = 0;
  p.animation = 0;
  // This comes after the fields are cleared because the call writes the animation field; clearing
  // it afterwards would lose the clip.
  P79Play(c, self, kP79ChargeAlt, kP79Charge, 1, kPower79ChargeBlend(), 0x803);
  P79(self).base.kind = kP79MoveMode;
  P79(self).startSound = P79PlayOwnerSound(c, owner, kP79StartSound);
  const int32_t effective = PowerInstanceLevel(c, self);
  const float most = kStatTableGetNamed08(c, PowerInstanceStats(self), effective);
  P79(self).chargeMax = most;
  // The rate is factor x most / the second stat, added once per charge step. With a factor of 0.5,
  // a most of 6 and a stat of 4 it is 0.75, so the charge is full after 8 steps.
  const double scaled = fpu::Round(c, double(kPower79RateFactor()) * most);
  P79(self).chargeRate = float(fpu::Round(c, scaled / kStatTableGetNamed07(c, PowerInstanceStats(self), effective)));
  return self;
}
GUEST_ROUTINE(kPower79InstanceConstructAt, Power79Instance::Construct, Thiscall);

void Power79Instance::Destruct(X86Context& c, uint32_t self) {
  P79(self).base.vtable = kPower79InstanceTable.address();
  script::kStopSound(c, P79(self).loopSound);
  // The start sound is stopped only if no loop ever took over; once the loop runs, the start sound
  // is left to play out. After a release both handles are -1, so the blast sound is not touched.
  if (P79(self).loopSound == -1) script::kStopSound(c, P79(self).startSound);
  kPowerInstanceDestruct(c, self);
}
GUEST_ROUTINE(kPower79InstanceDestructAt, Power79Instance::Destruct, Thiscall);

uint32_t Power79Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower79InstanceDeletingDestructorAt, Power79Instance::DeletingDestructor, Thiscall);

void Power79Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  if (P79(self).phase == 0)
    ChargeStep(c, self);
  else if (P79(self).phase == 1)
    ReleaseStep(c, self);
}
GUEST_ROUTINE(kPower79InstanceUpdateAt, Power79Instance::Update, Thiscall);

// One step of holding: grow the charge, show it, drain energy, then either stay in this phase or
// start the release. Two values run side by side: charge, which scales damage, and the animation's
// progress, which drives the glow and later the rumble.
void Power79Instance::ChargeStep(X86Context& c, uint32_t self) {
  const uint32_t owner = P79(self).base.owner;
  const double more = fpu::Round(c, double(P79(self).charge) + P79(self).chargeRate);
  P79(self).charge = more > double(P79(self).chargeMax) ? P79(self).chargeMax : float(more);
  double p = P79Progress(c, owner);
  if (p > double(kPower79ProgressCap())) p = kPower79ProgressCap();
  // The delay counts only steps past the threshold with no loop running, because the increment
  // sits last in the condition. The third such step starts the loop; a pack without the sound
  // leaves the handle at -1.
  if (P79(self).loopSound == -1 && p > double(kPower79LoopThreshold()) && ++P79(self).loopDelay > 2) {
    const int32_t loop = P79PlayOwnerSound(c, owner, kP79LoopSound);
    P79(self).loopSound = loop;
    script::kHoldSound(c, loop);
  }
  EmitCharge(c, self, float(p));
  kFindTargetInRange(c, owner, 0.0f, kPower79AimRange(), 0.0f, memory::Load8(owner + kHeroVariant), 1, 0xFFFFFFFF,
                          0xFFFFFFFF, 0);
  // Energy is drained before the input is read, so the step on which the input is released still
  // pays. Charging goes on only if the drain succeeded and the input is still held; either failing
  // falls through to the release.
  if (kDrainEnergy(c, self, 0) != 0 && hero::kIsInputReleased(c, owner + kHeroPowerUseState) == 0) return;
  P79Play(c, self, kP79ReleaseAlt, kP79Release, 0, kPower79ReleaseBlend(), 0x806);
  // Without a release animation there is no marker to wait for.
  const uint32_t animation = P79(self).animation;
  P79(self).blastMarker = animation != 0 ? animation::kAnimationClipAddMarker(c, animation, kPower79ReleaseBlend(), 3) : 0;
  // The loop handle is tested before it is reset below. Both handles are then set to -1 so that
  // Destruct does not stop the same sounds a second time.
  if (P79(self).loopSound == -1) script::kStopSound(c, P79(self).startSound);
  script::kStopSound(c, P79(self).loopSound);
  P79(self).startSound = -1;
  P79(self).loopSound = -1;
  // The handle is dropped on purpose of no later use: nothing in this power stops the blast sound
  // once it starts.
  P79PlayOwnerSound(c, owner, kP79BlastSound);
  P79(self).phase = 1;
}
GUEST_ROUTINE(kPower79ChargeStepAt, Power79Instance::ChargeStep, Thiscall);

// Waits for the first marker, strikes and blasts once, then waits for a second marker on the same
// clip. The end test at the bottom runs on every step, whether or not the blast has happened.
void Power79Instance::ReleaseStep(X86Context& c, uint32_t self) {
  const uint32_t owner = P79(self).base.owner;
  if (P79(self).blastDone == 0) {
    if (P79MarkerReached(c, self)) {
      const uint32_t animation = P79(self).animation;
      // The field is reused for the second marker, which the branch for a finished blast tests
      // from the next step on.
      P79(self).blastMarker = animation::kAnimationClipAddMarker(c, animation, kPower79SecondMarker(), 3);
      const float radius = float(PowerCallSlotFloat(c, owner, kP79RadiusSlot));
      uint32_t radiusBits = 0;
      // The radius travels as its raw 32 bits in an integer argument: 5.0 goes in as 0x40A00000.
      // Converting it to an integer instead would pass 5.
      std::memcpy(&radiusBits, &radius, 4);
      hero::kCollectTargetsInRange(c, owner, radiusBits, float(fpu::Round(c, double(radius) * kPower79StrikeReachFactor())),
                                memory::Load8(owner + kHeroVariant), kPower79StrikeRange(), 0, 18, 0);
      const uint32_t node = memory::Load32(owner + kP79CandidateList);
      // An empty list gives 0, which skips the strike and makes Blast exclude nobody.
      const uint32_t first = node != 0 ? memory::Load32(node + kP79NodeValue) : 0;
      const int32_t effective = PowerInstanceLevel(c, self);
      if (first != 0) {
        const double charged = fpu::Round(c, 1.0 + P79(self).charge);
        const float d = float(fpu::Round(c, double(kScaledValue(c, self)) * charged));
        const float roll = kRandomFloat(c, self);
        // A roll under the level's stat adds the 0x800 bit to the strike's flags; with a stat of
        // 0.25 a roll of 0.125 does so.
        const uint32_t flags =
            roll < kStatTableGetNamed11(c, PowerInstanceStats(self), effective) ? 0x50000820u : 0x50000020u;
        const float most = float(fpu::Round(
            c, double(d) * fpu::Round(c, 1.0 + kStatTableGetNamed06(c, PowerInstanceStats(self), effective))));
        hero::kHeroCharacterStrikeWithDamage(c, owner, first, d, most, flags, 0);
        mainloop::kTryHeroPowerProc(c, first, owner, P79(self).base.descriptor + kP79PowerName);
      }
      // The struck target is left out of the blast, so it does not take both hits.
      const uint8_t hit = Blast(c, self, first);
      if (hit != 0 || first != 0) {
        guest::StackFrame frame(c);
        auto at = frame.New<Vec3f>();
        components::kGetNodeWorldPosition(c, owner, 1, at.address);
        const float reach = float(fpu::Round(
            c, double(kStatTableGetNamed02(c, PowerInstanceStats(self), effective)) * kPower79BurstRadiusFactor()));
        components::kAttachTypedComponentE(c, owner, at.address, reach, kPower79BurstWidth(), 500, 2, kPower79BurstDef, 0);
        // Uses the shown progress, not the charge: level 4 x 0.125 + 0.5 x 0.25 + 0.5 = 1.125.
        const double strength =
            fpu::Round(c, fpu::Round(c, fpu::Round(c, double(effective) * kPower79RumblePerLevel()) +
                                            fpu::Round(c, double(P79(self).chargeShown) * kPower79RumblePerCharge())) +
                              kPower79RumbleBase());
        session::kRumbleAllPlayers(c, float(strength), 0);
      }
      // Set even when nothing was hit, so a miss also uses up the blast.
      P79(self).blastDone = 1;
    } else {
      EmitCharge(c, self, P79(self).chargeShown);
    }
  } else if (P79MarkerReached(c, self) && memory::Load8(owner + kHeroVariant) == 0) {
    P79SetAuxVector(owner, {0.0f, kPower79AuxA(), kPower79AuxB()});
  }
  // Must come after the marker branch: if both fall on one step, the vector is set and then
  // cleared, and does not outlive the power.
  if (P79Progress(c, owner) > double(kPower79EndProgress())) {
    P79SetAuxVector(owner, {0.0f, 0.0f, 0.0f});
    guest::CallAt<Thiscall, void(uint32_t)>(c, PowerVirtual(self, kInstanceEndSlot), self);
  }
}
GUEST_ROUTINE(kPower79ReleaseStepAt, Power79Instance::ReleaseStep, Thiscall);

void Power79Instance::EmitCharge(X86Context& c, uint32_t self, float level) {
  const uint32_t owner = P79(self).base.owner;
  // Kept so that ReleaseStep can pass it back in and hold the glow steady until the blast.
  P79(self).chargeShown = level;
  guest::StackFrame frame(c);
  auto glow = frame.New<Vec3f>();
  auto u = frame.New<Vec3f>();
  auto from = frame.New<Vec3f>();
  auto velocity = frame.New<Vec3f>();
  const uint32_t model = PowerCallSlot(c, PowerCallSlot(c, owner, kP79RenderPartSlot), kP79PartModelSlot);
  const Vec3f position = memory::Ref<Vec3f>(PowerCallSlot(c, owner, kP79PositionSlot));
  const int32_t heading = int32_t(PowerCallSlot(c, owner, kP79HeadingSlot));
  core::kModelNodePointPlaced(c, model, position.x, position.y, position.z, heading, P79ModelPlayer(c, owner), 1,
                             glow.address, 0, 1.0f);
  const Vec3f h = *glow;
  const int32_t pulse = P79(self).pulse;
  // The sign carries the direction: 0 up to 50, then -51 up to -1 and back to 0. The absolute
  // value therefore climbs to 51 and falls again over 102 calls, without a separate direction
  // field.
  P79(self).pulse = pulse + 1 <= kP79PulseTop ? pulse + 1 : -pulse - 1;
  const int32_t shown = P79(self).pulse < 0 ? -P79(self).pulse : P79(self).pulse;
  const double size =
      fpu::Round(c, fpu::Round(c, double(shown) * kPower79GlowSizeA()) * kPower79GlowSizeB());
  audio::kQueueSprite(c, h.x, h.y, h.z, kPower79GlowDepth(), float(size), 128, 128, 128, 128,
                  memory::Load32(kPower79GlowTextureWord), 0, 2);
  for (int32_t i = 0; i < kP79InwardParticles; ++i) {
    kRandomInUnitSphere(c, self, u.address);
    *velocity = PowerScaled(c, *u, kPower79InwardSpeed());
    // Each particle starts behind the glow along its own velocity, so it flies towards it.
    // Velocity (1, 0.5, -1) with a lead of 8 starts at (32, 46, 68) for a glow at (40, 50, 60).
    const Vec3f lead = PowerScaled(c, *velocity, kPower79InwardLead());
    *from = PowerDifference(c, h, lead);
    script::kEmit(c, kPower79InwardDef, from.address, velocity.address, 0.0f);
  }
  const int32_t effective = PowerInstanceLevel(c, self);
  const double base = fpu::Round(c, double(effective * 10) + kPower79BurstCountBase());
  // The offset of 0.5 turns truncation into rounding: level 4 and progress 0.5 give (40 + 5) x 0.5
  // + 0.5 = 23. Progress 0 gives 0 and only the inward particles appear.
  const int32_t n = fpu::Truncate(fpu::Round(c, fpu::Round(c, base * level) + kPower79BurstCountOffset()));
  if (n <= 0) return;
  const double spread = fpu::Round(c, double(level) * kPower79BurstSpread());
  for (int32_t i = 0; i < n; ++i) {
    kRandomInUnitSphere(c, self, u.address);
    *from = PowerAddScaled(c, h, *u, spread);
    // A second draw, so a burst particle's direction is independent of where it starts.
    kRandomInUnitSphere(c, self, u.address);
    *velocity = PowerScaled(c, *u, kPower79BurstSpeed());
    script::kEmit(c, kPower79BurstDef, from.address, velocity.address, 0.0f);
  }
}
GUEST_ROUTINE(kPower79EmitChargeAt, Power79Instance::EmitCharge, Thiscall);

}  // namespace powers
