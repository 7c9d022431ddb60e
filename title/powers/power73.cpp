// Power 73: the timed strike sequence of hero 14.

#include "title/powers/power73.h"

#include <string>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "host/shell/log.h"
#include "title/core/object_queries.h"
#include "title/hero/hero_character.h"
#include "title/hero/player_slots.h"
#include "title/powers/power_classes_11_14.h"
#include "title/powers/power_steps.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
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

// The constant that the base constructor keeps as the owner's animation rate.
constexpr guest::ImageConstant<float, 0x1B3D70> kP73Unit;

// Byte offset from the owner's address to its animation player, added directly in Update. The
// three constants after it that end in Slot, and the rate slot, are indexes into vtables instead.
constexpr uint32_t kP73AnimationPlayer = 164;
constexpr uint32_t kP73PositionSlot = 1;
constexpr uint32_t kP73ComponentListSlot = 41;
constexpr uint32_t kP73FacePointSlot = 47;
constexpr uint32_t kP73RateSlot = 12;
constexpr uint32_t kP73NodeBits = 0x1F;
constexpr int32_t kP73Levels = 6;

struct P73Trail {
  uint32_t a, b, length;
};
constexpr P73Trail kP73Trails[] = {{4, 0, 2500}, {5, 1, 2500}, {4, 6, 2500}, {5, 7, 2500}, {6, 2, 1250}, {7, 3, 1250}};

Power73Instance& P73(uint32_t self) { return memory::Ref<Power73Instance>(self); }
uint32_t P73KeyName(uint32_t self) { return P73(self).base.descriptor + offsetof(PowerDescriptor, keyName); }
Vec3f P73PositionOf(X86Context& c, uint32_t object) {
  return memory::Ref<Vec3f>(PowerCallSlot(c, object, kP73PositionSlot));
}
// The animation of a level; a level outside the table has none and starts nothing.
uint32_t P73AnimationName(int32_t level) {
  // Names lie 32 bytes apart, so level 3 gives kPower73Animations + 96, while levels -1 and 6 give
  // 0. Construct takes that 0 as the sign to skip reading strike times.
  return level >= 0 && level < kP73Levels ? kPower73Animations + 32 * uint32_t(level) : 0;
}
// Asks the owner for its component list on each call and sets the factor through that list's
// vtable. Construct raises the rate here and Destruct sets it back to 1.
void P73SetRate(X86Context& c, uint32_t owner, float factor) {
  const uint32_t list = PowerCallSlot(c, owner, kP73ComponentListSlot);
  guest::CallAt<Thiscall, void(uint32_t, float)>(c, PowerVirtual(list, kP73RateSlot), list, factor);
}

// The position in this list is the slot number callers dispatch by: deletion is slot 0 and Update
// slot 3, with the base class's routines in 1, 2 and 4. Reordering entries would send those calls
// to the wrong routine.
const dispatch::OwnedVtable kPower73InstanceTable(
    "Power73Instance", {&guest::Thunk<&Power73Instance::DeletingDestructor, Thiscall>, &HeroPowerBaseSlot1,
                        &HeroPowerBaseSlot2, &guest::Thunk<&Power73Instance::Update, Thiscall>, &HeroPowerBaseSlot4});

// The first hit whose high state word has bit 0x10, else the first hit.
uint32_t P73ChooseTarget(X86Context& c, uint32_t list) {
  uint32_t first = 0;
  // The list head and each node both keep the link in their first word, so one load serves to
  // start and to advance. The object sits at node + 12, and an empty list returns 0.
  for (uint32_t n = memory::Load32(list); n != 0; n = memory::Load32(n)) {
    const uint32_t o = memory::Load32(n + 12);
    if (first == 0) first = o;
    // Bit 0x10 of the high word is bit 36 of the whole mask: 0x0000001000000000 is chosen at once,
    // 0x0000000800000000 only if it came first and no later hit matches.
    if (uint32_t(core::kGetStateMask(c, o) >> 32) & 0x10) return o;
  }
  return first;
}

// Moves on to the next strike before looking at the target, so a strike that finds nobody is still
// used up.
void P73Strike(X86Context& c, uint32_t self, uint32_t target) {
  const uint32_t owner = PowerInstanceOwner(self);
  const int32_t next = P73(self).nextStrike + 1;
  P73(self).nextStrike = next;
  // Sets the marker for the following strike, or 0 when there is none. With three strikes
  // nextStrike runs 1, 2, 3, and at 3 the marker becomes 0, which stops the test in Update.
  P73(self).strikeMarker =
      next < P73(self).strikeCount ? animation::kAnimationClipAddMarker(c, P73(self).animation, P73(self).strikes[next].time, 3) : 0;
  const double minimum = kScaledValue(c, self);
  const int32_t level = mainloop::kEffectivePowerLevel(c, P73(self).base.level);
  // The maximum is the minimum times one plus the stat: 10 and 0.5 give 15. Rounding is applied to
  // the sum and again to the product, so regrouping the arithmetic may change the result.
  const double maximum = fpu::Round(
      c, minimum * fpu::Round(c, double(kP73Unit()) + kStatTableGetNamed06(c, PowerInstanceStats(self), level)));
  if (target == 0) return;
  mainloop::kTryHeroPowerProc(c, target, owner, P73KeyName(self));
  uint32_t flags = mainloop::kRollHeroPowerChance(c, owner, P73KeyName(self)) != 0 ? 0x100 : 0;
  const double roll = kRandomFloat(c, self);
  // The comparison is strict, so a roll equal to the stat does not set the flag.
  if (roll < double(kStatTableGetNamed11(c, PowerInstanceStats(self), mainloop::kEffectivePowerLevel(c, P73(self).base.level))))
    flags |= 0x800;
  // The marker was already replaced above, so 0 here means that the strike being dealt is the
  // final one.
  const bool last = P73(self).strikeMarker == 0;
  // The push vector lives in this frame and is handed to the damage call by address, so the frame
  // has to be opened outside the branch that fills it.
  guest::StackFrame frame(c);
  uint32_t push = 0;
  if (!last) {
    flags |= 0x04000001;
  } else {
    flags |= 0x20000001;
    const uint32_t d = frame.Alloc(12), scratch = frame.Alloc(12);
    memory::Ref<Vec3f>(d) = PowerDifference(c, P73PositionOf(c, target), P73PositionOf(c, owner));
    math::kVec3fNormalize(c, d, scratch);
    const Vec3f n = memory::Ref<Vec3f>(d);
    const double k = kPower73Push();
    push = frame.Alloc(12);
    // The unit is added to z before scaling, so the push also lifts. A target at direction (0.6,
    // 0.8, 0) with a factor of 10 is pushed by (6, 8, 10).
    memory::Ref<Vec3f>(push) = {float(fpu::Round(c, double(n.x) * k)), float(fpu::Round(c, double(n.y) * k)),
                                float(fpu::Round(c, fpu::Round(c, double(n.z) + double(kP73Unit())) * k))};
  }
  mainloop::kApplyDamage(c, target, owner, float(minimum), float(maximum), flags, 0, 0, 0, push);
  // nextStrike has already advanced, so the strike being dealt is at next - 1.
  const int32_t node = P73(self).strikes[next - 1].word & kP73NodeBits;
  components::kSpawnBurstAtObject(c, owner, node, last ? 2 : 0, target);
}

}  // namespace

// The key is the prefix and the hero's name text in a 16-byte buffer. A key that would not fit
// with its terminator is no key: the power then never strikes. The list may hold up to eight
// numbers; the first six are kept.
int32_t ReadPowerStrikeTimes(X86Context& c, uint32_t owner, uint32_t prefix, uint32_t table, uint32_t animationName,
                             float frameTime, uint32_t strikes) {
  const int32_t heroIndex = hero::PlayerSlotOf(hero::Hero(owner).player).heroIndex;
  const std::string head = memory::ReadGuestCString(prefix, kPowerStrikeKeySize);
  const std::string name = memory::ReadGuestCString(components::kGetHeroAssetName(c, heroIndex), kPowerStrikeKeySize);
  // The 1 is for the terminator: "p73_" with a six-letter name needs 11 bytes and fits, with a
  // twelve-letter name it needs 17 and does not.
  if (head.size() + name.size() + 1 > kPowerStrikeKeySize) {
    static bool logged = false;
    if (!logged) log::Print(log::kError, "the strike key of hero %d is too long; its power deals no damage", heroIndex);
    logged = true;
    return 0;
  }
  guest::StackFrame frame(c);
  const uint32_t key = frame.Alloc(kPowerStrikeKeySize);
  memory::WriteGuestCString(key, head + name, kPowerStrikeKeySize);
  // Three 8-byte lookup records: the table at 0, the animation name at 8 and the key at 16. The
  // entry test takes them in the opposite order, key first.
  const uint32_t keys = frame.Alloc(24);
  script::kKeyedLookupSingletonLookup(c, keys, table);
  script::kKeyedLookupSingletonLookup(c, keys + 8, animationName);
  script::kKeyedLookupSingletonLookup(c, keys + 16, key);
  const uint32_t db = core::kTextDatabaseInstance(c);
  if (!guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
          c, PowerVirtual(db, kPowerStrikeHasEntrySlot), db, keys + 16, keys + 8, keys))
    return 0;
  const uint32_t text = mainloop::kFindByKeys(c, key, animationName, table);
  const uint32_t frames = frame.Alloc(2 * kPowerStrikeFrameSlots);
  const int32_t read = hero::kParseFrameList(c, frames, text);
  // Without this limit a seventh time would be written at +108 of a Power73Instance, over
  // strikeCount, and an eighth past its end.
  const int32_t count = read > int32_t(kPowerStrikes) ? int32_t(kPowerStrikes) : read;
  for (int32_t i = 0; i < count; ++i)
    memory::Ref<PowerStrike>(strikes + sizeof(PowerStrike) * uint32_t(i)).time =
        float(fpu::Round(c, double(memory::Load16(frames + 2 * uint32_t(i))) * double(frameTime)));
  return count;
}

uint32_t Power73Instance::Vtable() { return kPower73InstanceTable.address(); }

// Here self is the descriptor, which goes to the constructor last; the other arguments are
// reordered too. A failed allocation returns 0 before anything is constructed.
uint32_t Power73CreateInstance::Call(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t position,
                                     int32_t heading) {
  const uint32_t at = core::kOperatorNew(c, sizeof(Power73Instance));
  if (at == 0) return 0;
  return Power73Instance::Construct(c, at, uint32_t(heading), position, level, owner, self);
}
GUEST_VIRTUAL(kPower73Vtable, kDescriptorStartSlot, Power73CreateInstance::Call, Thiscall);

// The two unnamed parameters receive the heading and position from Power73CreateInstance::Call and
// are not used; the start sound is placed at the owner's current position.
uint32_t Power73Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t owner,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, owner, descriptor, 1);
  P73(self).base.vtable = Vtable();
  P73(self).endTick = 0;
  P73(self).strikeMarker = 0;
  // Has to come before the times are read and the node bits are set, because the node step keeps
  // the upper bits of each word.
  for (uint32_t k = 0; k < kPowerStrikes; ++k)
    kPower12BlowConstruct(c, self + uint32_t(offsetof(Power73Instance, strikes)) + 8 * k);
  P73(self).strikeCount = 0;
  P73(self).nextStrike = 0;
  const int32_t effective = mainloop::kEffectivePowerLevel(c, level);
  const uint32_t name = P73AnimationName(effective);
  // Stores the started clip in the animation field, which the length and marker calls below read.
  kPlayOwnerAnimationByName(c, owner, name, name, 1, kPower73Blend(), 0x806,
                         self + uint32_t(offsetof(Power73Instance, animation)));
  // The length loses its fraction: tick 1000 and a length of 90 give 1090. This value sets the
  // lifetime of the trails; Update ends the power by the animation player's state instead.
  P73(self).endTick = state::GameTick + fpu::Truncate(animation::kAnimationLength(c, P73(self).animation));
  if (name != 0)
    P73(self).strikeCount =
        ReadPowerStrikeTimes(c, owner, kPower73KeyPrefix, kPower73KeyTable, name, kPower73FrameTime(),
                             self + uint32_t(offsetof(Power73Instance, strikes)));
  // With no strikes the marker stays 0, so the animation plays and the hero still turns, but
  // Update deals nothing.
  if (P73(self).strikeCount != 0)
    P73(self).strikeMarker =
        animation::kAnimationClipAddMarker(c, P73(self).animation, P73(self).strikes[P73(self).nextStrike].time, 3);
  const float rate = kStatTableGetNamed01(c, PowerInstanceStats(self), effective);
  P73SetRate(c, owner, rate < kPower73RateCap() ? rate : kPower73RateCap());
  P73(self).base.kind = 4;
  // Gives the first two strikes burst node 2 at levels 1 to 5, however many times were read.
  if (effective >= 1 && effective <= 5)
    for (uint32_t k = 0; k < 2; ++k)
      P73(self).strikes[k].word = uint16_t((P73(self).strikes[k].word & ~kP73NodeBits) | 2);
  for (const P73Trail& t : kP73Trails)
    components::kAttachTrailComponentMode3(c, owner, uint32_t(P73(self).endTick - state::GameTick), t.a, t.b, t.length,
                         kPower73TrailWidth(), 5, 5, 5, 200, 1.0f, 1.0f);
  const uint32_t sound = PowerPackSample(c, owner, kPower73StartSound);
  const Vec3f at = P73PositionOf(c, owner);
  audio::kPlaySoundAtAt6C759(c, sound, at.x, at.y, at.z, 1.0f);
  return self;
}
GUEST_ROUTINE(kPower73InstanceConstructAt, Power73Instance::Construct, Thiscall);

void Power73Instance::Destruct(X86Context& c, uint32_t self) {
  // The rate is reset before the base destructor runs, since the owner is read out of the
  // instance. It goes to 1, not to a remembered earlier value.
  P73(self).base.vtable = Vtable();
  P73SetRate(c, PowerInstanceOwner(self), 1.0f);
  kPowerInstanceDestruct(c, self);
}
GUEST_ROUTINE(kPower73InstanceDestructAt, Power73Instance::Destruct, Thiscall);

uint32_t Power73Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  // Bit 0 of flags asks for the memory to be freed as well; the address returned afterwards must
  // then not be dereferenced.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower73InstanceDeletingDestructorAt, Power73Instance::DeletingDestructor, Thiscall);

void Power73Instance::Update(X86Context& c, uint32_t self, Vec3f anchor, int32_t heading) {
  const uint32_t owner = PowerInstanceOwner(self);
  const uint32_t player = owner + kP73AnimationPlayer;
  const int8_t tracks = int8_t(memory::Load8(player + 4));
  // Ends the power when the player's 0x80 bit is set and its top track is still this clip. Tracks
  // are 32 bytes from +8, so with two tracks the clip is read at +40; the count test keeps the
  // index from going below 0.
  if ((memory::Load8(player + 6) & 0x80) && tracks > 0 &&
      memory::Load32(player + 8 + 32 * uint32_t(tracks - 1)) == P73(self).animation) {
    kPowerInstanceEnd(c, self);
    return;
  }
  guest::StackFrame frame(c);
  const uint32_t mask = frame.Alloc(8), list = frame.Alloc(8);
  // The added bits are merged with the mask in force, so exclusions already set stay in effect.
  // The push and pop must stay paired around the search.
  memory::Store32(mask, memory::Load32(core::kQueryExcludeMask) | 0x820200);
  memory::Store32(mask + 4, memory::Load32(core::kQueryExcludeMask + 4) | 0x20);
  memory::Store32(list, 0);
  memory::Store32(list + 4, 0);
  core::kPushQueryExcludeMask(c, mask);
  world::kCastRayAtObjectsDefault(c, anchor.x, anchor.y, anchor.z, uint32_t(heading), kPower73SearchRadius(),
                              kPower73SearchSector(), 0, 0x12, list, 0, 0.0f, 0);
  core::kPopQueryExcludeMask(c);
  const uint32_t target = P73ChooseTarget(c, list);
  // Turning happens on each update that finds a target, not just when a strike is due.
  if (target != 0) {
    const Vec3f at = P73PositionOf(c, target);
    guest::CallAt<Thiscall, void(uint32_t, float, float, float, float)>(c, PowerVirtual(owner, kP73FacePointSlot),
                                                                         owner, 0.0f, at.x, at.y, at.z);
  }
  // A result of 0 means the marker has been reached. At most one strike is dealt per update, and
  // it is called even with no target so that the sequence advances.
  if (P73(self).strikeMarker != 0 &&
      animation::kAnimationPlayerTestMarker(c, player, P73(self).animation, P73(self).strikeMarker, 1) == 0)
    P73Strike(c, self, target);
  // The hit list is released after the last use of its nodes; the early return above happens
  // before the list exists.
  math::kReleaseLinks(c, list);
}
GUEST_ROUTINE(kPower73InstanceUpdateAt, Power73Instance::Update, Thiscall);

}  // namespace powers
