// Power 47 of hero 4: the held vortex. The start animation plays; then the hold phase runs the
// spirals, crushes and orbits the held objects and searches the box again every 20 ticks, while
// the held input charges the vortex and lengthens the hold by up to 180 ticks. The hold ends when
// its time has run or another power starts; the release crushes through its first half and, once
// its animation has played, gives every held object its own state mask back.

#include "host/runtime/bind.h"
#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/core/object_queries.h"
#include "title/libs/entries.h"
#include "title/math/vector.h"
#include "title/powers/power47.h"
#include "title/powers/power_steps.h"
#include "title/powers/shared_power_routines.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/members/entries.h"
#include "title/hero/entries.h"
#include "title/powers/entries.h"
#include "title/core/missing_items.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

// ObjectHandle::ObjectHandle and ~ObjectHandle, run over the handle slots by the array routines.
// The handles' element constructor and destructor, handed to the array iterators.
constexpr guest::EntryAddress<0x13C80, guest::Thiscall, uint32_t(uint32_t self)> kP47HandleInitAt;
constexpr guest::EntryAddress<0x13CAC, guest::Thiscall, void(uint32_t self)> kP47HandleDestroyAt;
constexpr uint32_t kP47KeyName = 0x1BB4B0, kP47NameB = 0x1C0410, kP47NameC = 0x1C0420;
// These are addresses of pointers: P47Play and the sound lookups load the word found here and pass
// that on as the name. The key name and the two names after it go to the descriptor constructor as
// plain addresses, so the two groups cannot be swapped.
constexpr uint32_t kP47StartName = 0x1E498C, kP47HoldName = 0x1E4990, kP47ReleaseName = 0x1E4994;
constexpr uint32_t kP47StartSoundName = 0x1E4998, kP47HeldSoundName = 0x1E499C, kP47ReleaseSoundName = 0x1E49A0;
constexpr uint32_t kP47StillVector = 0x2AFA3C;
constexpr uint32_t kP47CastSource = 0x1DCEC4, kP47CastTarget = 0x1E37E4, kP47ExcludedComponent = 0x1DD8E8;
// Several of these constants have more than one role, so changing one changes each place that
// reads it. kP47ChargeLimit, for instance, bounds the charge and also sets how far the search box
// reaches upwards. A different value for one role needs a constant of its own.
constexpr guest::ImageConstant<float, 0x1B3D70> kP47One;
constexpr guest::ImageConstant<float, 0x1B4A20> kP47Blend;
constexpr guest::ImageConstant<float, 0x1B49E0> kP47RingStart;
constexpr guest::ImageConstant<float, 0x1B4FF8> kP47SizeLimit;
constexpr guest::ImageConstant<float, 0x1B49F4> kP47RingRise;  // also the trail ramp's cap
constexpr guest::ImageConstant<float, 0x1BC054> kP47RingGrowth;
constexpr guest::ImageConstant<float, 0x1B83D0> kP47RingScale;
constexpr guest::ImageConstant<float, 0x1B4944> kP47ChargeLimit;  // also the box top's factor
constexpr guest::ImageConstant<float, 0x1B479C> kP47TickSeconds;
constexpr guest::ImageConstant<float, 0x1B4A68> kP47DamageScale;
constexpr guest::ImageConstant<float, 0x1B49FC> kP47ChargeCap;
constexpr guest::ImageConstant<float, 0x1B4990> kP47Half;  // heavy objects' damage; light objects' pull
constexpr guest::ImageConstant<float, 0x1B4A54> kP47ReleaseDamage;
constexpr guest::ImageConstant<float, 0x1B58F4> kP47AngleStep;
constexpr guest::ImageConstant<float, 0x1B5910> kP47OrbitHeight;
constexpr guest::ImageConstant<float, 0x1B4948> kP47HoldScale;
constexpr guest::ImageConstant<float, 0x1B49DC> kP47ChargeUp;
constexpr guest::ImageConstant<float, 0x1C0454> kP47ChargeDown;
constexpr guest::ImageConstant<float, 0x1B4F3C> kP47TrailParam;

// The per-level values: box half width, orbit radius, orbit speed and pull speed (image
// floats), the two ring ends and the lifetime of template T3.
struct P47LevelRow {
  // The first four fields hold image addresses, not values; the constructor reads the floats
  // through them. The three integers are used directly.
  uint32_t box, radius, speed, pull;
  int32_t firstEnd, secondEnd, lifetime;
};
// Row 0 is level 1. The second ring end is twice the first in each row: level 3 has 14 and 28, so
// its second ring covers as many segments as its first.
constexpr P47LevelRow kP47Levels[5] = {{0x1B4A58, 0x1B58B0, 0x1B4ACC, 0x1B4A54, 12, 24, 10},
                                    {0x1B4948, 0x1B6168, 0x1B4ACC, 0x1C042C, 13, 26, 15},
                                    {0x1B7B10, 0x1B4A6C, 0x1B4ACC, 0x1C0430, 14, 28, 25},
                                    {0x1B49C8, 0x1B4F38, 0x1B4990, 0x1B6E8C, 15, 30, 35},
                                    {0x1B58D8, 0x1B4A58, 0x1B4990, 0x1BA970, 16, 32, 45}};

// The taken bits and the query mask share bit 0x200, which is one reason CrushTick puts the own
// masks back before it searches again. The taken bits do not overlap kP47LowUntakable, so marking
// an object does not make CanTake refuse it later.
constexpr uint32_t kP47MaskLow = 0x904300, kP47MaskHigh = 0x20, kP47TakenBits = 0x1A00;
constexpr uint32_t kP47ModelFlags = 8, kP47CharacterByte = 196;
constexpr uint32_t kP47LowUntakable = 0x800000 | 0x100, kP47HighUntakable = 8 | 4, kP47HighHeavy = 2;
constexpr uint32_t kP47FlagsUntakable = 2;
constexpr uint32_t kP47HeavyKind = 32, kP47Kind = 0x40000020;
// At 10 per update with the input held, the extension reaches 180 after 18 updates. The margin of
// 45 stops the charge from rising during the last stretch of the hold.
constexpr int32_t kP47CrushPeriod = 20, kP47Spin = 2056, kP47ExtensionStep = 10, kP47MostExtension = 180,
                  kP47ChargeMargin = 45;
constexpr int32_t kP47BoxCapacity = 32;
constexpr uint32_t kP47TrailColour = 0xFF7864FF;
constexpr int32_t kP47TrailWidth = 150, kP47TrailBands = 16;
constexpr uint32_t kP47StartFlags = 0x802, kP47HoldFlags = 0x803, kP47ReleaseFlags = 0x802;
constexpr uint32_t kP47PlayerWord = 872;
constexpr uint32_t kP47TurnSlot = 2, kP47HeadingSlot = 3, kP47SizeSlot = 5, kP47StateSlot = 9, kP47FlagsSlot = 19,
                   kP47MotionSlot = 34, kP47AiSlot = 35, kP47AttachmentSlot = 37, kP47ListSlot = 41,
                   kP47VariantSlot = 48;
// Slot 6 appears twice for different objects: on the AI it returns the flag object, and on that
// flag object it adds flags.
constexpr uint32_t kP47AiFlagsSlot = 6, kP47AddFlagsSlot = 6, kP47RemoveFlagsSlot = 7, kP47AttachedSlot = 9,
                   kP47ListFindSlot = 2, kP47MotionPushSlot = 4;
constexpr int32_t kP47Starting = 0, kP47Holding = 1, kP47Releasing = 2;

Power47Instance& P47(uint32_t self) { return memory::Ref<Power47Instance>(self); }
uint32_t P47Slot(uint32_t self, int32_t i) { return self + offsetof(Power47Instance, held) + 4 * uint32_t(i); }
// Tests the raw handle word and does not look the object up, so a slot that passes may still need
// the null test in CanTake.
bool P47SlotHolds(uint32_t self, int32_t i) { return memory::Load32(P47Slot(self, i)) != 0; }
// Returns the animation's length, which the caller stores in frames as the measure for the phase.
// The same name is passed twice to the play routine.
int32_t P47Play(X86Context& c, uint32_t hero, uint32_t nameAt, int32_t mode, uint32_t flags) {
  const uint32_t name = memory::Load32(nameAt);
  return kPlayOwnerAnimationByName(c, hero, name, name, mode, kP47Blend(), flags, 0);
}
uint32_t P47HighWord(X86Context& c, uint32_t o) { return uint32_t(core::kGetStateMask(c, o) >> 32); }
// The flag object of an object's AI: slot 6 adds the flags, slot 7 removes them.
void P47ModelFlags(X86Context& c, uint32_t o, uint32_t slot) {
  const uint32_t ai = PowerCallSlot(c, o, kP47AiSlot);
  const uint32_t flags = PowerCallSlot(c, ai, kP47AiFlagsSlot);
  guest::CallAt<Thiscall, void(uint32_t, uint32_t, uint32_t)>(c, PowerVirtual(flags, slot), flags, o, kP47ModelFlags);
}
// Writes back the whole 64-bit mask saved for slot i, so the index must be the slot that o was
// read from. CompactHandles keeps that pairing by moving both together.
void P47RestoreMask(X86Context& c, uint32_t self, int32_t i, uint32_t o) {
  core::kSetStateMask(c, o, P47(self).saved[i].low, P47(self).saved[i].high);
}

}  // namespace

// Runs the common descriptor construction first and then writes this power's own vtable and flags
// over whatever that step left there.
uint32_t Power47::Construct(X86Context& c, uint32_t self) {
  kPowerDescriptorConstruct(c, self, 47, 4, kP47KeyName, kP47NameB, kP47NameC);
  PowerDescriptor& d = Descriptor(self);
  d.vtable = kPower47Vtable;
  d.flags[0] = 1;
  d.flags[1] = 0;
  d.flags[2] = 1;
  d.flags[3] = 0;
  d.flags[4] = 0;
  return self;
}
GUEST_ROUTINE(kPower47ConstructAt, Power47::Construct, guest::Thiscall);

// Returns 0 when the allocation fails. The instance constructor takes these arguments in reverse
// order, with the descriptor last; nearly all are plain 32-bit words, so the compiler would not
// catch a swap.
uint32_t Power47::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading) {
  const uint32_t at = core::kOperatorNew(c, sizeof(Power47Instance));
  if (at == 0) return 0;
  return Power47Instance::Construct(c, at, heading, position, level, hero, self);
}
GUEST_ROUTINE(kPower47CreateInstanceAt, Power47::CreateInstance, guest::Thiscall);

// The heading and position arguments are accepted but unused; the vortex follows the owner's
// current position instead. The phase starts with no object held, because the first search comes
// only with a crush in the hold phase.
uint32_t Power47Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t hero,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, hero, descriptor, 1);
  P47(self).heldSound = -1;
  P47(self).base.vtable = kPower47InstanceVtable;
  // Constructs all 32 handles of 4 bytes each. Destruct runs the matching destructor over the same
  // range, so both calls must keep the same count and size.
  crt::kVectorConstructorIterator(c, self + offsetof(Power47Instance, held), 4, kPower47MostHeld, kP47HandleInitAt);
  Power47Instance& p = P47(self);
  p.searched = 0;
  p.phase = kP47Starting;
  p.updates = 0;
  p.charge = kP47One();
  p.spinA = 8;
  p.spinB = 8;
  if (memory::Load8(hero + kHeroVariant) != 0)
    guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, PowerVirtual(hero, kP47VariantSlot), hero, 10);
  P47(self).frames = P47Play(c, hero, kP47StartName, 0, kP47StartFlags);
  P47(self).ringStart = kP47RingStart();
  P47(self).sizeLimit = kP47SizeLimit();
  P47(self).ringRise = kP47RingRise();
  P47(self).ringGrowth = kP47RingGrowth();
  P47(self).sparkleZ = kP47RingRise();
  P47(self).word92 = 45;
  P47(self).word96 = 0;
  P47(self).ringScale = kP47RingScale();
  // Levels outside 1..5 take the nearest row, so that every per-level field is written.
  int32_t row = PowerInstanceLevel(c, self);
  row = row < 1 ? 1 : (row > 5 ? 5 : row);
  const P47LevelRow& l = kP47Levels[row - 1];
  P47(self).boxHalfWidth = memory::LoadF32(l.box);
  P47(self).orbitRadius = memory::LoadF32(l.radius);
  P47(self).orbitSpeed = memory::LoadF32(l.speed);
  P47(self).pullSpeed = memory::LoadF32(l.pull);
  P47(self).firstRingEnd = l.firstEnd;
  P47(self).secondRingEnd = l.secondEnd;
  SetUpTemplates(c, self, l.lifetime);
  script::kPlaySound(c, core::FindExpectedSample(c, "powers", PowerOwnerPack(hero), memory::Load32(kP47StartSoundName)), hero, 1.0f);
  return self;
}
GUEST_ROUTINE(kPower47InstanceConstructAt, Power47Instance::Construct, guest::Thiscall);

// The order matters: ReleaseObjects reads the handles and the owner, so it has to run before the
// handles are destroyed and before the base part is torn down. It also covers an instance
// destroyed in mid-hold, whose objects would otherwise keep the taken bits.
void Power47Instance::Destruct(X86Context& c, uint32_t self) {
  P47(self).base.vtable = kPower47InstanceVtable;
  if (P47(self).heldSound != -1) {
    script::kStopSound(c, P47(self).heldSound);
    P47(self).heldSound = -1;
  }
  ReleaseObjects(c, self);
  crt::kVectorDestructorIterator(c, self + offsetof(Power47Instance, held), 4, kPower47MostHeld, kP47HandleDestroyAt);
  kPowerInstanceDestruct(c, self);
}
GUEST_ROUTINE(kPower47InstanceDestructAt, Power47Instance::Destruct, guest::Thiscall);

// Bit 0 of flags decides whether the memory is freed as well. The returned address is then only a
// value and must not be read through.
uint32_t Power47Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower47InstanceDeletingDestructorAt, Power47Instance::DeletingDestructor, guest::Thiscall);

// The count rises before the phase runs, so a phase sees 1 on its first update after a change that
// reset it to 0. Compaction comes before the phase because the loops over the slots stop at the
// first empty one.
void Power47Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  P47(self).updates += 1;
  if (P47(self).searched != 0) CompactHandles(c, self);
  switch (P47(self).phase) {
    case kP47Starting:
      UpdateStart(c, self);
      break;
    case kP47Holding:
      UpdateHold(c, self);
      break;
    case kP47Releasing:
      UpdateRelease(c, self);
      break;
    default:
      break;
  }
}
GUEST_ROUTINE(kPower47InstanceUpdateAt, Power47Instance::Update, guest::Thiscall);

// Waits until the count exceeds the animation length: with 30 frames, the hold begins at update
// 31.
void Power47Instance::UpdateStart(X86Context& c, uint32_t self) {
  if (P47(self).updates <= P47(self).frames) return;
  const uint32_t hero = P47(self).base.owner;
  for (uint32_t k = 0; k < 3; ++k) {
    // Only levels above 3 get the three trail pairs. Both ends start at the same fixed point.
    if (PowerInstanceLevel(c, self) <= 3) continue;
    const Vec3f v = memory::Ref<Vec3f>(kP47StillVector);
    P47(self).trails[k] = components::kCreateTrailPair(c, v.x, v.y, v.z, v.x, v.y, v.z, kP47TrailWidth, kP47TrailBands,
                                              kP47TrailParam(), kP47Half(), kP47TrailColour);
  }
  // The looped sound is started only when none is running, so the single stored id stays the one
  // to stop later.
  if (P47(self).heldSound == -1) {
    P47(self).heldSound =
        script::kPlaySound(c, core::FindExpectedSample(c, "powers", PowerOwnerPack(hero), memory::Load32(kP47HeldSoundName)), hero, 1.0f);
    script::kHoldSound(c, P47(self).heldSound);
  }
  P47(self).updates = 0;
  P47(self).frames = P47Play(c, hero, kP47HoldName, 1, kP47HoldFlags);
  P47(self).phase = kP47Holding;
  P47(self).base.kind = 0;
}
GUEST_ROUTINE(kPower47InstanceUpdateStartAt, Power47Instance::UpdateStart, guest::Thiscall);

// Handles the input first, then draws and crushes with the resulting charge, and last tests for
// the end. The hold length is worked out anew on each update from the stat table and is not
// stored.
void Power47Instance::UpdateHold(X86Context& c, uint32_t self) {
  const uint32_t hero = P47(self).base.owner;
  const int32_t hold = fpu::Truncate(fpu::Round(
      c, double(kStatTableGetNamed14(c, PowerInstanceStats(self), PowerInstanceLevel(c, self))) * kP47HoldScale()));
  const uint32_t pad = components::kGetPlayerPad(c, int32_t(memory::Load32(hero + kP47PlayerWord)));
  if (memory::Load8(pad + 12) & 1) {
    Power47HoldExtension = Power47HoldExtension + kP47ExtensionStep;
    if (Power47HoldExtension > kP47MostExtension) Power47HoldExtension = kP47MostExtension;
    // The extension has already grown in this update when this limit is tested. With a hold of 100
    // and the full extension of 180, the charge can rise up to update 234, since 100 + 180 - 45 is
    // 235.
    if (P47(self).updates < Power47HoldExtension + hold - kP47ChargeMargin) {
      double charge = fpu::Round(c, double(P47(self).charge) + kP47ChargeUp());
      if (charge > kP47ChargeLimit()) charge = kP47ChargeLimit();
      P47(self).charge = float(charge);
    }
  } else {
    double charge = fpu::Round(c, double(P47(self).charge) - kP47ChargeDown());
    // Without the input the charge falls back step by step but stops at 1.0, so it never weakens
    // the damage below its uncharged amount.
    if (charge < 1.0) charge = 1.0;
    P47(self).charge = float(charge);
  }
  DrawRings(c, self, P47(self).ringScale);
  CrushTick(c, self);
  const double cap = kP47RingRise();
  // The trail brightness climbs with time and reaches the cap once updates times kP47TickSeconds
  // reaches 1. The charge is multiplied in after the cap, so a charged vortex can go beyond it.
  double ramp = fpu::Round(c, fpu::Round(c, double(P47(self).updates) * kP47TickSeconds()) * cap);
  if (ramp > cap) ramp = cap;
  DrawTrails(c, self, fpu::Truncate(fpu::Round(c, ramp * P47(self).charge)));
  // Moving the count to the exact end makes the test on the next line fail to return, so the
  // release starts in this same update.
  if (hero::kHeroCharacterHandlePowerInput(c, hero, pad) != 0) P47(self).updates = hold + Power47HoldExtension;
  if (P47(self).updates < hold + Power47HoldExtension) return;

  P47(self).frames = P47Play(c, hero, kP47ReleaseName, 1, kP47ReleaseFlags);
  P47(self).updates = 0;
  P47(self).spinA = 8;
  P47(self).spinB = 8;
  // CrushTick still runs in the first half of the release and scales its damage by the charge, so
  // this reset brings those crushes back to uncharged strength.
  P47(self).charge = kP47One();
  P47(self).base.kind = 7;
  P47(self).phase = kP47Releasing;
  // The extension is a global shared by every use of the power; left as it is, it would lengthen
  // the next hold from its first update.
  Power47HoldExtension = 0;
  script::kPlaySound(c, core::FindExpectedSample(c, "powers", PowerOwnerPack(hero), memory::Load32(kP47ReleaseSoundName)), hero, 1.0f);
  if (P47(self).heldSound != -1) {
    script::kStopSound(c, P47(self).heldSound);
    // The -1 tells Destruct that there is no sound left to stop.
    P47(self).heldSound = -1;
  }
}
GUEST_ROUTINE(kPower47InstanceUpdateHoldAt, Power47Instance::UpdateHold, guest::Thiscall);

void Power47Instance::UpdateRelease(X86Context& c, uint32_t self) {
  FadeTemplates(c, self);
  // The half is an integer division: with 41 frames, crushes can happen at updates 1 to 19.
  // CrushTick also searches the box, so new objects can still be taken in this time.
  if (P47(self).updates < P47(self).frames / 2) CrushTick(c, self);
  // With 41 frames this is reached at update 42. The objects are given back before the end routine
  // is called on the instance.
  if (P47(self).frames < P47(self).updates) {
    P47(self).frames = 0;
    P47(self).updates = 0;
    ReleaseObjects(c, self);
    guest::CallAt<Thiscall, void(uint32_t)>(c, PowerVirtual(self, kInstanceEndSlot), self);
  }
}
GUEST_ROUTINE(kPower47InstanceUpdateReleaseAt, Power47Instance::UpdateRelease, guest::Thiscall);

// Used both to choose new objects and to recheck held ones before each use, so a new condition
// here also affects orbiting, crushing and releasing. The null test must stay first because the
// later tests call into the object. An object exactly at the size limit is accepted.
bool Power47Instance::CanTake(X86Context& c, uint32_t self, uint32_t o) {
  if (o == 0) return false;
  if (uint32_t(core::kGetStateMask(c, o)) & kP47LowUntakable) return false;
  const uint32_t attachment = PowerCallSlot(c, o, kP47AttachmentSlot);
  // Only the low byte of the result counts as the answer; the upper bits are masked off.
  if ((PowerCallSlot(c, attachment, kP47AttachedSlot) & 0xFF) != 0) return false;
  if (PowerCallSlotFloat(c, o, kP47SizeSlot) > P47(self).sizeLimit) return false;
  if (int32_t(PowerCallSlot(c, o, kP47StateSlot)) >= 2) return false;
  if (P47HighWord(c, o) & kP47HighUntakable) return false;
  if (PowerCallSlot(c, o, kP47FlagsSlot) & kP47FlagsUntakable) return false;
  const uint32_t list = PowerCallSlot(c, o, kP47ListSlot);
  return guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(c, PowerVirtual(list, kP47ListFindSlot), list,
                                                               kP47ExcludedComponent) == 0;
}
GUEST_ROUTINE(kPower47InstanceCanTakeAt, Power47Instance::CanTake, guest::Thiscall);

// Fills the slots from index 0 with what the query finds around the hero, overwriting earlier
// handles. Each accepted object has its mask saved before the taken bits go in, so callers must
// first restore the masks of objects still held, or the taken bits would be saved as the object's
// own.
void Power47Instance::TakeObjectsInBox(X86Context& c, uint32_t self) {
  const Vec3f p = PowerObjectPosition(c, P47(self).base.owner);
  const double r = P47(self).boxHalfWidth;
  guest::StackFrame frame(c);
  const uint32_t list = frame.Alloc(4 * kP47BoxCapacity);
  const uint32_t savedLow = memory::Load32(core::kQueryExcludeMask);
  const uint32_t savedHigh = memory::Load32(core::kQueryExcludeMask + 4);
  // The query mask is a global, so its former value is put back straight after the call for the
  // other users of the query.
  memory::Store32(core::kQueryExcludeMask, kP47MaskLow);
  memory::Store32(core::kQueryExcludeMask + 4, kP47MaskHigh);
  // The box reaches r to each side and r below the hero, but r times kP47ChargeLimit above.
  core::kQueryObjectsInBox(c, float(fpu::Round(c, p.x - r)), float(fpu::Round(c, p.y - r)),
                        float(fpu::Round(c, p.z - r)), float(fpu::Round(c, p.x + r)), float(fpu::Round(c, p.y + r)),
                        float(fpu::Round(c, p.z + fpu::Round(c, r * kP47ChargeLimit()))), list, kP47BoxCapacity);
  memory::Store32(core::kQueryExcludeMask, savedLow);
  memory::Store32(core::kQueryExcludeMask + 4, savedHigh);

  // The list holds at most 31 objects before its 0, so it never runs past the 32 slots.
  for (int32_t i = 0; i < kPower47MostHeld; ++i) {
    const uint32_t o = memory::Load32(list + 4 * uint32_t(i));
    if (o == 0) break;
    // The slot is filled even when CanTake then refuses the object. The loops over the slots ask
    // CanTake again before they touch an object.
    math::kObjectHandleSet(c, P47Slot(self, i), o);
    if (!CanTake(c, self, o)) continue;
    const uint32_t character = crt::kDynamicCast(c, o, 0, kP47CastSource, kP47CastTarget, 0);
    // Applies only when the cast to the character type succeeds and the float at +8 is below the
    // size limit. It comes before the mask is read, so the saved mask is the state after the
    // break.
    if (character != 0 && P47(self).sizeLimit > memory::LoadF32(o + 8)) {
      members::kBreakApart(c, character);
      memory::Store8(character + kP47CharacterByte, 0);
    }
    const uint64_t mask = core::kGetStateMask(c, o);
    P47(self).saved[i] = {uint32_t(mask), uint32_t(mask >> 32)};
    // For example, a low word of 0x40 is saved as 0x40 and set to 0x1A40; the high word is
    // unchanged, so the heavy test gives the same answer while the object is held.
    core::kSetStateMask(c, o, uint32_t(mask) | kP47TakenBits, uint32_t(mask >> 32));
    P47ModelFlags(c, o, kP47AddFlagsSlot);
  }
  // From now on Update compacts the slots before each phase step.
  P47(self).searched = 1;
}
GUEST_ROUTINE(kPower47InstanceTakeObjectsAt, Power47Instance::TakeObjectsInBox, guest::Thiscall);

// Undoes a taking in full: the mask is restored, the model flags are removed and the slot is
// emptied. An object whose slot was emptied here is not handled again when Destruct calls this a
// second time.
void Power47Instance::ReleaseObjects(X86Context& c, uint32_t self) {
  const uint32_t hero = P47(self).base.owner;
  for (int32_t i = 0; i < kPower47MostHeld && P47SlotHolds(self, i); ++i) {
    const uint32_t o = core::kObjectHandleGet(c, P47Slot(self, i));
    if (!CanTake(c, self, o)) continue;
    P47RestoreMask(c, self, i, o);
    P47ModelFlags(c, o, kP47RemoveFlagsSlot);
    // Heavy objects take a fixed damage, the same for both bounds; the others get the hero's power
    // effect, looked up by the key name in the descriptor.
    if (P47HighWord(c, o) & kP47HighHeavy) {
      const float m = kP47ReleaseDamage();
      mainloop::kApplyDamage(c, o, hero, m, m, kP47Kind, 0, 0, 0, 0);
    } else {
      mainloop::kTryHeroPowerProc(c, o, hero, P47(self).base.descriptor + offsetof(PowerDescriptor, keyName));
    }
    // Emptied only after the loop condition has tested this slot, so the loop still goes on to the
    // next one.
    math::kObjectHandleSet(c, P47Slot(self, i), 0);
  }
}
GUEST_ROUTINE(kPower47InstanceReleaseObjectsAt, Power47Instance::ReleaseObjects, guest::Thiscall);

// Fills each gap with the last occupied slot, so the other loops can stop at the first empty one.
// Slots A, 0, B, C become A, C, B, 0; the order is not kept.
void Power47Instance::CompactHandles(X86Context& c, uint32_t self) {
  for (int32_t i = 0; i < kPower47MostHeld; ++i) {
    if (P47SlotHolds(self, i) || i > kPower47MostHeld - 2) continue;
    for (int32_t j = kPower47MostHeld - 1; j > i; --j) {
      if (!P47SlotHolds(self, j)) continue;
      math::kObjectHandleSet(c, P47Slot(self, i), core::kObjectHandleGet(c, P47Slot(self, j)));
      // The saved mask must move with its handle, or a later restore would give the object another
      // one's mask.
      P47(self).saved[i] = P47(self).saved[j];
      math::kObjectHandleSet(c, P47Slot(self, j), 0);
      break;
    }
  }
}
GUEST_ROUTINE(kPower47InstanceCompactHandlesAt, Power47Instance::CompactHandles, guest::Thiscall);

// Advances the shared angle, then pulls each held object towards its own point on a circle round
// the hero. Because the angle is a global, it carries over from one use of the power to the next.
void Power47Instance::OrbitObjects(X86Context& c, uint32_t self) {
  // The random start angle is drawn once and guarded by bit 0. The generator wraps at 32 bits and
  // its upper half gives 0 to 65533: a state of 0 becomes 1013904223, whose upper 16 bits are
  // 15470.
  if ((Power47OrbitAngleGuard & 1) == 0) {
    Power47OrbitAngleGuard = Power47OrbitAngleGuard | 1;
    P47(self).base.random = P47(self).base.random * 1664525u + 1013904223u;
    Power47OrbitAngle = int32_t((P47(self).base.random >> 16) % 0xFFFE);
  }
  double f = P47(self).charge;
  if (f > kP47ChargeCap()) f = kP47ChargeCap();
  const int32_t step =
      fpu::Truncate(fpu::Round(c, fpu::Round(c, double(P47(self).orbitSpeed) * kP47AngleStep()) * f));
  Power47OrbitAngle = Power47OrbitAngle + step;
  // Passing the end restarts the angle at 0 and drops the excess: 65500 plus a step of 100 gives
  // 0, not 64.
  if (Power47OrbitAngle >= 0xFFFF) Power47OrbitAngle = 0;

  const uint32_t hero = P47(self).base.owner;
  guest::StackFrame frame(c);
  const uint32_t d = frame.Alloc(12), unit = frame.Alloc(12);
  for (int32_t i = 0; i < kPower47MostHeld && P47SlotHolds(self, i); ++i) {
    const uint32_t o = core::kObjectHandleGet(c, P47Slot(self, i));
    if (!CanTake(c, self, o)) continue;
    // The word at +52 of the object is added to the shared angle, so objects with different values
    // there aim at different points of the circle.
    const int32_t a = int32_t(memory::Load32(o + 52)) + Power47OrbitAngle;
    const double cs = math::kCosAngle16(c, a), sn = math::kSinAngle16(c, a);
    const Vec3f p = PowerObjectPosition(c, hero);
    const double radius = P47(self).orbitRadius;
    const Vec3f goal{float(fpu::Round(c, p.x + fpu::Round(c, cs * radius))),
                     float(fpu::Round(c, p.y + fpu::Round(c, sn * radius))),
                     float(fpu::Round(c, p.z + fpu::Round(c, radius * kP47OrbitHeight())))};
    memory::Ref<Vec3f>(d) = PowerDifference(c, goal, PowerObjectPosition(c, o));
    math::kVec3fNormalize(c, d, unit);
    memory::Ref<Vec3f>(d) = PowerScaled(c, memory::Ref<Vec3f>(d), P47(self).pullSpeed);
    // Light objects are slowed by kP47Half and also get the step through their motion object;
    // heavy ones keep the full step and are only moved by the collision call below.
    if ((P47HighWord(c, o) & kP47HighHeavy) == 0) {
      memory::Ref<Vec3f>(d) = PowerScaled(c, memory::Ref<Vec3f>(d), kP47Half());
      const uint32_t motion = PowerCallSlot(c, o, kP47MotionSlot);
      guest::CallAt<Thiscall, void(uint32_t, uint32_t, uint32_t)>(c, PowerVirtual(motion, kP47MotionPushSlot), motion,
                                                                  o, d);
    }
    core::kMoveWithCollision(c, o, d, hero, 1, 0, 0);
    const uint32_t heading = PowerCallSlot(c, o, kP47HeadingSlot);
    guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, PowerVirtual(o, kP47TurnSlot), o, heading + kP47Spin);
  }
}
GUEST_ROUTINE(kPower47InstanceOrbitObjectsAt, Power47Instance::OrbitObjects, guest::Thiscall);

// The orbit advances on each call, but crushing and searching happen only when the game tick is a
// multiple of 20. A hold that begins at tick 1005 therefore finds its first objects at tick 1020.
void Power47Instance::CrushTick(X86Context& c, uint32_t self) {
  OrbitObjects(c, self);
  if (state::GameTick % kP47CrushPeriod != 0) return;
  const uint32_t hero = P47(self).base.owner;
  double a =
      fpu::Round(c, fpu::Round(c, double(kScaledValue(c, self)) * kP47TickSeconds()) * kP47DamageScale());
  const double extra = kStatTableGetNamed06(c, PowerInstanceStats(self), PowerInstanceLevel(c, self));
  // The upper bound is taken from the uncharged lower one, and the charge then scales both once.
  // With a base of 10, an extra of 0.5 and a charge of 1.2 below the cap, the damage runs from 12
  // to 18.
  double b = fpu::Round(c, a * fpu::Round(c, 1.0 + extra));
  double f = P47(self).charge;
  if (f > kP47ChargeCap()) f = kP47ChargeCap();
  a = fpu::Round(c, f * a);
  b = fpu::Round(c, f * b);
  for (int32_t i = 0; i < kPower47MostHeld && P47SlotHolds(self, i); ++i) {
    const uint32_t o = core::kObjectHandleGet(c, P47Slot(self, i));
    if (!CanTake(c, self, o)) continue;
    // The own mask goes back before the damage and the new search, so that TakeObjectsInBox reads
    // and saves a mask without the taken bits.
    P47RestoreMask(c, self, i, o);
    if (P47HighWord(c, o) & kP47HighHeavy) {
      const double k = kP47Half();
      mainloop::kApplyDamage(c, o, hero, float(fpu::Round(c, a * k)), float(fpu::Round(c, b * k)), kP47HeavyKind, 0, 0, 0,
                      0);
    } else {
      mainloop::kApplyDamage(c, o, hero, float(a), float(b), kP47Kind, 0, 0, 0, 0);
    }
  }
  // The search follows the damage, so an object taken now is first crushed at the next multiple of
  // 20 ticks.
  TakeObjectsInBox(c, self);
}
GUEST_ROUTINE(kPower47InstanceCrushTickAt, Power47Instance::CrushTick, guest::Thiscall);

}  // namespace powers
