// Power 12 of hero index 2: a combo animation chosen by the level, with up to six blow moments
// read as frame numbers from the text database. At each blow the object in front of the hero
// is struck, with an impact and a burst at the blow's model node; the last blow knocks the
// target back. Trails stream from the hero's limbs and a model is drawn in each hand.

#include "host/runtime/fpu.h"
#include "host/shell/log.h"
#include "title/powers/power_classes.h"
#include "title/powers/power_cues.h"
#include "title/powers/power_steps.h"
#include "title/state/frame.h"
#include "title/state/hero_table.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/effects/entries.h"
#include "title/hero/entries.h"
#include "title/powers/entries.h"
#include "title/core/missing_items.h"

namespace powers {

using math::Vec3f;

namespace {

constexpr guest::Entry<0xE5AB8, guest::Cdecl,
                       void(float x, float y, float z, uint32_t heading, float reachA, float reachB, uint32_t low,
                            uint32_t high, uint32_t list, uint32_t, uint32_t, uint32_t)>
    kP12CastRayAtObjects;

constexpr guest::ImageConstant<float, 0x1B3D70> kP12One;
constexpr guest::ImageConstant<float, 0x1B478C> kP12CastWidth;
constexpr guest::ImageConstant<float, 0x1B4790> kP12Blend;
constexpr guest::ImageConstant<float, 0x1B479C> kP12SecondsPerStep;
constexpr guest::ImageConstant<float, 0x1B4944> kP12SpeedCap;
constexpr guest::ImageConstant<float, 0x1B4A0C> kP12TrailWidth;
constexpr guest::ImageConstant<float, 0x1B5904> kP12Knock;
constexpr guest::ImageConstant<float, 0x1B83D4> kP12CastReach;
constexpr uint32_t kP12AnimationNames = 0x1E3F60;  // by effective level
constexpr uint32_t kP12KeyPrefix = 0x1BAD5C, kP12KeyTable = 0x1BBDB8;
constexpr uint32_t kP12StartSound = 0x1BE9B0, kP12HandModel = 0x1BE574, kP12HandSecond = 0x1BE564;
constexpr uint32_t kP12Name = 0x1BE938, kP12NameB = 0x1BE988, kP12NameC = 0x1BE9A0;
constexpr uint32_t kP12QueryExcludeMask = 0x3189B0;
// The key buffer holds 16 bytes with its terminator. The frame buffer has eight 16-bit slots, two
// more than the instance has blows, so the parsed count is cut before it indexes blows.
constexpr uint32_t kP12KeySize = 16, kP12FrameSlots = 8, kP12Blows = 6;
constexpr uint32_t kP12FlagsAt = 860, kP12Flags = 5;
// The low five bits of a blow's word hold its model node; construction clears the low eleven bits
// and leaves the upper five as they were in memory.
constexpr uint32_t kP12NodeBits = 0x1F, kP12ConstructBits = 0x7FF;

// Object slots.
constexpr uint32_t kP12PositionSlot = 1, kP12RadiusSlot = 5, kP12ComponentListSlot = 41, kP12TurnSlot = 47,
                   kP12SpeedSlot = 12, kP12TextHasValueSlot = 14;

// Blow nodes by effective level 1..5.
constexpr uint8_t kP12BlowNodes[5][6] = {
    {0, 0, 1, 0, 0, 0}, {0, 0, 3, 0, 0, 0}, {0, 0, 3, 3, 0, 0}, {0, 3, 3, 3, 3, 0}, {0, 1, 1, 1, 0, 1}};

struct P12Trail {
  uint32_t a, b, length;
};
constexpr P12Trail kP12Trails[] = {{4, 0, 2500}, {5, 1, 2500}, {4, 6, 2500}, {5, 7, 2500}, {6, 2, 1250}, {7, 3, 1250}};

Power12Instance& P12(uint32_t self) { return memory::Ref<Power12Instance>(self); }
uint32_t P12Stats(uint32_t self) { return P12(self).base.descriptor + kHeroPowerStatTable; }
Vec3f P12PositionOf(X86Context& c, uint32_t object) {
  return memory::Ref<Vec3f>(
      guest::CallAt<guest::Thiscall, uint32_t(uint32_t)>(c, PowerObjectSlot(object, kP12PositionSlot), object));
}
// The factor is set on the component list the owner hands out, not on the owner. Construct applies
// the capped stat and Destroy puts 1.0 back, so the change lasts as long as the instance.
void P12SetSpeed(X86Context& c, uint32_t owner, float factor) {
  const uint32_t list = guest::CallAt<guest::Thiscall, uint32_t(uint32_t)>(
      c, PowerObjectSlot(owner, kP12ComponentListSlot), owner);
  guest::CallAt<guest::Thiscall, void(uint32_t, float)>(c, PowerObjectSlot(list, kP12SpeedSlot), list, factor);
}

// The blow times: the key is the prefix and the hero's tuning text in a 16-byte buffer. A key
// that would not fit with its terminator is no key: the combo then deals no damage.
void P12ReadBlowTimes(X86Context& c, uint32_t self, uint32_t owner, uint32_t animationName) {
  const int32_t heroIndex = int32_t(
      memory::Load32(state::kPlayerSlotBase + state::kPlayerSlotSize * memory::Load32(owner + kPowerHeroSlot)));
  const std::string prefix = memory::ReadGuestCString(kP12KeyPrefix, kP12KeySize);
  const std::string tuning = memory::ReadGuestCString(components::kGetHeroAssetName(c, heroIndex), kP12KeySize);
  // The 1 is the terminator: a prefix of 5 and a text of 10 make 16 and fit, a text of 11 makes 17
  // and is refused. Leaving here keeps blowCount at 0, so no marker is set.
  if (prefix.size() + tuning.size() + 1 > kP12KeySize) {
    // One line for the whole process, however many instances and heroes meet a key that is too
    // long.
    static bool logged = false;
    if (!logged) log::Print(log::kError, "power 12: the blow key of hero %d is too long; the combo deals no damage",
                            heroIndex);
    logged = true;
    return;
  }
  guest::StackFrame frame(c);
  const uint32_t key = frame.Alloc(kP12KeySize);
  memory::WriteGuestCString(key, prefix + tuning, kP12KeySize);
  const uint32_t keys = frame.Alloc(24);
  script::kKeyedLookupSingletonLookup(c, keys, key);
  script::kKeyedLookupSingletonLookup(c, keys + 8, animationName);
  script::kKeyedLookupSingletonLookup(c, keys + 16, kP12KeyTable);
  const uint32_t db = core::kTextDatabaseInstance(c);
  if (!guest::CallAt<guest::Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
          c, PowerObjectSlot(db, kP12TextHasValueSlot), db, keys, keys + 8, keys + 16))
    return;
  const uint32_t text = mainloop::kFindByKeys(c, key, animationName, kP12KeyTable);
  const uint32_t frames = frame.Alloc(2 * kP12FrameSlots);
  // Only the low byte of the result is the count, taken as signed: 0xABCD08 gives 8, cut to 6, and
  // 0xFF gives -1, cut to 0.
  int32_t count = int8_t(hero::kParseFrameList(c, frames, text));
  // The table holds six blows: later frame numbers are dropped.
  count = count < 0 ? 0 : count > int32_t(kP12Blows) ? int32_t(kP12Blows) : count;
  P12(self).blowCount = count;
  for (int32_t i = 0; i < count; ++i)
    P12(self).blows[i].time =
        float(fpu::Round(c, double(memory::Load16(frames + 2 * uint32_t(i))) * kP12SecondsPerStep()));
}

}  // namespace

// Node bits are wiped here, so SetBlowNodes has to run later than this. A word of 0xFFFF becomes
// 0xF800.
uint32_t Power12Blow::Construct(uint32_t self) {
  Power12Blow& b = memory::Ref<Power12Blow>(self);
  b.time = 0.0f;
  b.word = uint16_t(b.word & ~kP12ConstructBits);
  return self;
}
GUEST_ROUTINE(0xA7BAD, Power12Blow::Construct, guest::Thiscall);

uint32_t Power12Construct(X86Context& c, uint32_t self) {
  kPowerDescriptorConstruct(c, self, 12, 2, kP12Name, kP12NameB, kP12NameC);
  memory::Store32(self, kPower12Vtable);
  for (uint32_t k = 0; k < kP12Flags; ++k) memory::Store8(self + kP12FlagsAt + k, 0);
  return self;
}
GUEST_ROUTINE(0xA8299, Power12Construct, guest::Thiscall);

// Without memory it returns 0 and constructs nothing. The two trailing arguments are passed on in
// swapped order, and Construct ignores both.
uint32_t Power12CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t a, uint32_t b) {
  const uint32_t at = core::kOperatorNew(c, uint32_t(sizeof(Power12Instance)));
  if (!at) return 0;
  return Power12Instance::Construct(c, at, b, a, level, owner, self);
}
GUEST_ROUTINE(0xA8590, Power12CreateInstance, guest::Thiscall);

// Starts the combo animation and prepares what Update and Draw use. The order matters: blow
// records are cleared before times and nodes are filled in, the times are read before the first
// marker is placed, and the end tick is known before the trails derive their lifetime from it.
uint32_t Power12Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t owner,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, owner, descriptor, 1);
  for (uint32_t k = 0; k < kP12Blows; ++k) Power12Blow::Construct(self + uint32_t(offsetof(Power12Instance, blows)) + 8 * k);
  P12(self).base.vtable = kPower12InstanceVtable;
  P12(self).endTick = 0;
  P12(self).marker = 0;
  // P12ReadBlowTimes may return without writing, so the count has to be 0 beforehand; a leftover
  // value would make the check below place a marker.
  P12(self).blowCount = 0;
  P12(self).blowIndex = 0;
  const uint32_t pack = PowerOwnerPack(owner);
  const int32_t effective = mainloop::kEffectivePowerLevel(c, level);
  const uint32_t name = memory::Load32(kP12AnimationNames + 4 * uint32_t(effective));
  const uint32_t item = core::FindExpectedAnimation(c, "powers", pack, name);
  P12(self).animation = item;
  animation::kAnimationPlayerPushBlended(c, owner + kPowerHeroAnimPlayer, item, kP12Blend(), 0x806);
  P12(self).endTick = uint32_t(state::GameTick) + uint32_t(fpu::Truncate(animation::kAnimationLength(c, item)));
  P12ReadBlowTimes(c, self, owner, name);
  // Just the first blow gets its marker now; Update places each later one when the marker before
  // it fires.
  if (P12(self).blowCount != 0) P12(self).marker = animation::kAnimationClipAddMarker(c, item, P12(self).blows[0].time, 3);
  const float speed = kStatTableGetNamed01(c, P12Stats(self), mainloop::kEffectivePowerLevel(c, level));
  P12SetSpeed(c, owner, speed < kP12SpeedCap() ? speed : kP12SpeedCap());
  P12(self).base.kind = 4;
  SetBlowNodes(c, self);
  AttachTrails(c, self);
  const Vec3f at = P12PositionOf(c, owner);
  audio::kPlaySoundAtAt6C759(c, core::FindExpectedSample(c, "powers", pack, kP12StartSound), at.x, at.y, at.z, 1.0f);
  P12(self).handModel = core::FindExpectedModel(c, "powers", pack, kP12HandModel);
  P12(self).handSecond = core::FindExpectedPicture(c, "powers", pack, kP12HandSecond);
  return self;
}
GUEST_ROUTINE(0xA82DE, Power12Instance::Construct, guest::Thiscall);

// The level less 1 picks the table row. Outside 1 to 5 the words are left alone, which after
// construction means node 0 for every blow. The upper eleven bits survive: 0xFFE4 with node 3
// becomes 0xFFE3.
void Power12Instance::SetBlowNodes(X86Context& c, uint32_t self) {
  const int32_t level = mainloop::kEffectivePowerLevel(c, P12(self).base.level);
  if (level < 1 || level > 5) return;
  for (uint32_t k = 0; k < kP12Blows; ++k) {
    Power12Blow& b = P12(self).blows[k];
    b.word = uint16_t((b.word & ~kP12NodeBits) | kP12BlowNodes[level - 1][k]);
  }
}
GUEST_ROUTINE(0xA7BBD, Power12Instance::SetBlowNodes, guest::Thiscall);

// The trails stop 20 ticks before the animation ends.
void Power12Instance::AttachTrails(X86Context& c, uint32_t self) {
  for (const P12Trail& t : kP12Trails) {
    // With end tick 2090 at tick 2000 the lifetime is 2090 - 2000 - 20 = 70. Construct has to have
    // set endTick by now.
    const uint32_t d = P12(self).endTick - uint32_t(state::GameTick) - 20u;
    components::kAttachTrailComponentMode3(c, PowerInstanceOwner(self), d, t.a, t.b, t.length, kP12TrailWidth(), 5, 5, 5, 200, 1.0f,
                         1.0f);
  }
}
GUEST_ROUTINE(0xA8138, Power12Instance::AttachTrails, guest::Thiscall);

// The owner is read out of the instance, so the speed is restored before the shared destructor
// takes the instance apart.
void Power12Instance::Destroy(X86Context& c, uint32_t self) {
  P12(self).base.vtable = kPower12InstanceVtable;
  P12SetSpeed(c, PowerInstanceOwner(self), 1.0f);
  kPowerInstanceDestruct(c, self);
}
GUEST_ROUTINE(0xA7CDC, Power12Instance::Destroy, guest::Thiscall);

uint32_t Power12Instance::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0xA8574, Power12Instance::DeletingDestructor, guest::Thiscall);

void Power12Instance::Update(X86Context& c, uint32_t self, float x, float y, float z, uint32_t heading) {
  const uint32_t owner = PowerInstanceOwner(self);
  const uint32_t player = owner + kPowerHeroAnimPlayer;
  const uint8_t tracks = memory::Load8(player + 4);
  // The end needs all three: the flag bit 0x80, at least one track, and this power's clip in the
  // top track. Tracks are 32 bytes each from +8, so with two tracks the clip is read at +40.
  // Another clip on top keeps the power running.
  if ((memory::Load8(player + 6) & 0x80) && tracks &&
      memory::Load32(player + 8 + 32 * (uint32_t(tracks) - 1)) == P12(self).animation) {
    guest::CallAt<guest::Thiscall, void(uint32_t)>(c, PowerObjectSlot(self, kHeroPowerEndSlot), self);
    return;
  }
  guest::StackFrame frame(c);
  const uint32_t mask = frame.Alloc(8);
  // Bits 9, 17 and 23 add 0x820200 to the low word, and bit 37 is bit 5 of the high word, 0x20.
  // The shared mask is not changed, only this copy.
  memory::Store32(mask, memory::Load32(kP12QueryExcludeMask) | (1u << 9) | (1u << 17) | (1u << 23));
  memory::Store32(mask + 4, memory::Load32(kP12QueryExcludeMask + 4) | (1u << (37 - 32)));
  const uint32_t hits = frame.Alloc(4);
  // Push and pop bracket the cast; without the pop the mask would stay pushed for later queries.
  core::kPushQueryExcludeMask(c, mask);
  kP12CastRayAtObjects(c, x, y, z, heading, kP12CastReach(), kP12CastWidth(), 0, 18, hits, 0, 0, 1);
  core::kPopQueryExcludeMask(c);
  uint32_t target = 0;
  // A node holds the next node at +0 and its object at +12. The first object is the fallback; the
  // first one with bit 36 of the state mask wins and ends the walk. An empty list leaves target 0.
  for (uint32_t n = memory::Load32(hits); n; n = memory::Load32(n)) {
    const uint32_t o = memory::Load32(n + 12);
    if (!target) target = o;
    if (uint32_t(core::kGetStateMask(c, o) >> 32) & 0x10) {
      target = o;
      break;
    }
  }
  if (target) {
    const Vec3f at = P12PositionOf(c, target);
    guest::CallAt<guest::Thiscall, void(uint32_t, uint32_t, float, float, float)>(
        c, PowerObjectSlot(owner, kP12TurnSlot), owner, 0, at.x, at.y, at.z);
  }
  // A result of 0 means the marker has been reached. With marker 0 no blow is pending and the test
  // is skipped.
  if (P12(self).marker && animation::kAnimationPlayerTestMarker(c, player, P12(self).animation, P12(self).marker, 1) == 0) {
    const int32_t next = P12(self).blowIndex + 1;
    P12(self).blowIndex = next;
    // Advancing does not depend on a target, so a blow that meets nothing is still counted. With
    // three blows the third makes next 3, no marker follows, and the 0 stored here is what labels
    // that blow as the last.
    P12(self).marker = next < P12(self).blowCount && next < int32_t(kP12Blows)
                           ? animation::kAnimationClipAddMarker(c, P12(self).animation, P12(self).blows[next].time, 3)
                           : 0;
    // blowIndex already points past this blow, hence next - 1. It stays in range, because a marker
    // is only set for an index below both the count and 6.
    const int32_t node = P12(self).blows[next - 1].word & kP12NodeBits;
    const double s = kScaledValue(c, self);
    const int32_t level = mainloop::kEffectivePowerLevel(c, P12(self).base.level);
    // The upper damage figure: with a scaled value of 8 and a stat of 0.5 it is 8 * (1 + 0.5) =
    // 12, while the scaled value itself goes in as the lower one.
    const double amount = fpu::Round(c, s * fpu::Round(c, kP12One() + kStatTableGetNamed06(c, P12Stats(self), level)));
    if (target) {
      const bool last = P12(self).marker == 0;
      mainloop::kTryHeroPowerProc(c, target, owner, P12(self).base.descriptor + kHeroPowerKeyName);
      uint32_t knock = 0;
      uint32_t kind = last ? 0x20000001u : 0x4000001u;
      if (last) {
        const Vec3f t = P12PositionOf(c, target), o = P12PositionOf(c, owner);
        auto u = frame.New<Vec3f>();
        auto scratch = frame.New<Vec3f>();
        *u = {float(fpu::Round(c, double(t.x) - o.x)), float(fpu::Round(c, double(t.y) - o.y)),
              float(fpu::Round(c, double(t.z) - o.z))};
        math::kVec3fNormalize(c, u.address, scratch.address);
        const Vec3f n = *u;
        const double k = kP12Knock();
        // The z part gets 1 added before scaling, so the push gains height: direction (0.5, 0.25,
        // 0) with a factor of 4 gives (2, 1, 4).
        auto v = frame.New<Vec3f>();
        *v = {float(fpu::Round(c, n.x * k)), float(fpu::Round(c, n.y * k)),
              float(fpu::Round(c, fpu::Round(c, double(n.z) + kP12One()) * k))};
        knock = v.address;
      }
      // A roll below the chance adds the 0x800 bit: at 0.3, a roll of 0.1 sets it and 0.5 does
      // not. A number is drawn just for blows with a target.
      const float chance = kStatTableGetNamed11(c, P12Stats(self), level);
      if (chance > kRandomFloat(c, self)) kind |= 0x800;
      mainloop::kApplyDamage(c, target, owner, float(s), float(amount), kind, 0, 0, 0, knock);
      const uint32_t matrix = frame.Alloc(48);
      core::kGetNodePoint(c, matrix, owner, node);
      const float radius = guest::CallAt<guest::Thiscall, float(uint32_t)>(
          c, PowerObjectSlot(target, kP12RadiusSlot), target);
      effects::kSpawnImpactEffectBetween(c, matrix, radius, owner, target, 1);
      components::kSpawnBurstAtObject(c, owner, node, last ? 2 : 0, target);
    }
  }
  // Runs with or without a target, since the cast may have filled the list either way.
  math::kReleaseLinks(c, hits);
}
GUEST_ROUTINE(0xA7DEA, Power12Instance::Update, guest::Thiscall);

// Each hand gets its own frame, so the 48-byte matrix is given back before the next one. The
// position is taken from the matrix's last three floats, at +36, +40 and +44.
void Power12Instance::Draw(X86Context& c, uint32_t self) {
  for (int32_t node = 0; node < 2; ++node) {
    guest::StackFrame frame(c);
    const uint32_t m = frame.Alloc(48);
    core::kGetWorldMatrix(c, m, PowerInstanceOwner(self), node);
    math::kRotateAboutAxis(c, m, 2, 0x4000);
    core::kDrawModel(c, P12(self).handModel, P12(self).handSecond, memory::LoadF32(m + 36), memory::LoadF32(m + 40),
                  memory::LoadF32(m + 44), 1, m, 0, 0xFFFFFFFFu, 0xFFFFFFFFu);
  }
}
GUEST_ROUTINE(0xA7D05, Power12Instance::Draw, guest::Thiscall);

}  // namespace powers
