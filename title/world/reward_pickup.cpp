// RewardPickup: the throw with its random launch, the fall and bounces, the flight to the
// nearest hero, the shared experience on contact, the fade at the end of its life and the two
// sprites it is drawn as.

#include "title/world/reward_pickup.h"

#include <cmath>

#include "host/runtime/fpu.h"
#include "title/core/object_system.h"
#include "title/libs/entries.h"
#include "title/session/player_roster.h"
#include "title/world/collectible_pickup.h"
#include "title/world/pickup_object.h"
#include "title/world/world_calls.h"
#include "title/world/world_object.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/damage/entries.h"
#include "title/world/entries.h"
#include "title/core/missing_items.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0x5A1CB, Thiscall, void(uint32_t self, float value)> kRewardSetIndexedWord8;

constexpr guest::ImageConstant<float, 0x1B4FEC> kRewardRadius;
constexpr guest::ImageConstant<float, 0x1C3E40> kRewardAttractStart;
constexpr guest::ImageConstant<float, 0x1C3E2C> kRewardSpread;
constexpr guest::ImageConstant<float, 0x1C3E44> kRewardSpreadCentre;  // also the attraction's acceleration
constexpr guest::ImageConstant<float, 0x1B49F8> kRewardThrowSpeed;
constexpr guest::ImageConstant<float, 0x1B3D70> kRewardOne;
constexpr guest::ImageConstant<float, 0x1B7B10> kRewardThrowRise;
constexpr guest::ImageConstant<float, 0x1B49E0> kRewardFloorRadius;  // also the collection distance
constexpr guest::ImageConstant<float, 0x1B7EFC> kRewardSnapThreshold;
constexpr guest::ImageConstant<float, 0x1B4948> kRewardDropLift;
constexpr guest::ImageConstant<float, 0x1B479C> kRewardTimeStep;
constexpr guest::ImageConstant<float, 0x1C3F20> kRewardBounce;
constexpr guest::ImageConstant<float, 0x1C3E30> kRewardRestSpeed;
constexpr guest::ImageConstant<float, 0x1B7F24> kRewardFadeStep;
constexpr guest::ImageConstant<float, 0x1B5920> kRewardFullAlpha;
constexpr guest::ImageConstant<float, 0x1C3F1C> kRewardDrag;
constexpr guest::ImageConstant<float, 0x1C3F18> kRewardGravity;
constexpr guest::ImageConstant<float, 0x1B5210> kRewardNobodyNear;
constexpr guest::ImageConstant<float, 0x1B616C> kRewardAttractRange;
constexpr guest::ImageConstant<float, 0x1B4A58> kRewardSpriteDepth;
constexpr guest::ImageConstant<float, 0x1C3E38> kRewardHaloLarge;
constexpr guest::ImageConstant<float, 0x1C3E3C> kRewardHaloSmall;
constexpr guest::ImageConstant<float, 0x1C3F00> kRewardCoreLarge;
constexpr guest::ImageConstant<float, 0x1C3EFC> kRewardCoreSmall;

// Bit 2 of this byte keeps items at their own height instead of on the floor.
constexpr uint32_t kRewardPlacementFlags = 0x2AFCDD;
// The trail effect that Fall and Attract emit at the item's position, and the address of the
// velocity passed with it.
constexpr uint32_t kRewardTrail = 0x44F9F0, kRewardTrailVelocity = 0x2AFA3C;
constexpr uint32_t kRewardHaloTexture = 0x2C2FD4, kRewardCoreTexture = 0x2C2FD8;
constexpr uint32_t kRewardSoundPack = 0x1B47DC, kRewardSoundItem = 0x1C3F04;
constexpr uint32_t kRewardStateBit = 0x200;
constexpr int32_t kRewardActivationRadius = 600;
// The latch is tested against zero, so its size does not matter here. Life and fade are counted in
// updates: with 600 and 120 the fade covers the ages above 480.
constexpr int32_t kRewardLatch = 40, kRewardLife = 600, kRewardFadeUpdates = 120;
// Fills the low 24 bits of the colour word; Collect puts the alpha in the top byte.
constexpr uint32_t kRewardFlashColour = 0x32C832;

RewardPickup& RewardAt(uint32_t self) { return memory::Ref<RewardPickup>(self); }

// The slot takes the address of a vector, so the position is first copied into a guest stack frame
// that lasts for the call.
void RewardMoveTo(X86Context& c, uint32_t self, const math::Vec3f& p) {
  guest::StackFrame frame(c);
  auto at = frame.New<math::Vec3f>();
  *at = p;
  WorldSlot<void(uint32_t, uint32_t)>(c, self, kSlotSetPosition, at.address);
}

// The list holds player slot numbers, 4 bytes each, which are turned into hero objects here. The
// index must be below LivingPlayerCount.
uint32_t RewardHero(int32_t i) {
  return PickupHeroOfSlot(memory::Load32(session::kLivingPlayerList + 4 * uint32_t(i)));
}

}  // namespace

// Builds the item in place at self and launches it in a random direction. The base constructor
// runs first, then the table and the render part are set up, and the fields follow. Returns self.
uint32_t RewardPickup::Construct(X86Context& c, uint32_t self, float x, float y, float z, int32_t value,
                                 uint32_t large) {
  core::kGameObjectConstruct(c, self, 0, x, y, z, 0);
  // Stored after the base constructor, so that it replaces whatever table pointer that call left
  // and later virtual calls reach this class.
  memory::Store32(self, kRewardPickupVtable);
  mainloop::kMemberAConstruct(c, self + offsetof(RewardPickup, renderPart));
  RewardPickup& p = RewardAt(self);
  p.velocity = {0.0f, 0.0f, 0.0f};
  // The state mask has 64 bits. The bit is added to the low half and the high half is passed back
  // unchanged.
  const uint64_t mask = core::kGetStateMask(c, self);
  core::kSetStateMask(c, self, uint32_t(mask) | kRewardStateBit, uint32_t(mask >> 32));
  mainloop::kApplyDefinition(c, self);
  core::kEnterListState10(c, self);
  p.moving = 1;
  p.landingLatch = kRewardLatch;
  // The level factor is applied once, at creation, and the fraction is dropped: 5 at a factor of
  // 1.5 is worth 7.
  p.value = WorldTruncate32(fpu::Round(c, damage::kGetPlayLevelFactor(c) * double(value)));
  p.large = uint8_t(large);
  kRewardSetIndexedWord8(c, self, kRewardRadius());
  p.attractSpeed = kRewardAttractStart();

  // Folds the random number into the angle range: 65535 becomes 1. The draws run in a fixed order,
  // angle, x spread, y spread, and swapping them would change the throw for the same random
  // sequence.
  const int32_t r = core::kNextRandom(c, self);
  const int32_t a = r >= 65534 ? r - 65534 : r;
  const double s1 =
      fpu::Round(c, kRewardOne() + fpu::Round(c, kRewardSpread() * fpu::Round(c, core::kNextRandomFloat(c, self) -
                                                                                    kRewardSpreadCentre())));
  p.velocity.x = float(fpu::Round(c, fpu::Round(c, math::kCosAngle16(c, a) * s1) * kRewardThrowSpeed()));
  // The y axis draws its own spread, so the item can leave slightly off the chosen angle and at a
  // varying speed.
  const double s2 =
      fpu::Round(c, kRewardOne() + fpu::Round(c, kRewardSpread() * fpu::Round(c, core::kNextRandomFloat(c, self) -
                                                                                    kRewardSpreadCentre())));
  p.velocity.y = float(fpu::Round(c, fpu::Round(c, math::kSinAngle16(c, a) * s2) * kRewardThrowSpeed()));
  p.velocity.z = kRewardThrowRise();

  // The ground starts at the floor when the floor is within the threshold above or below z and the
  // placement flag is clear. Otherwise the height passed in serves as ground, so an item placed
  // far from the floor bounces at its own height.
  const double h = core::kFloorHeightAt(c, memory::Load32(core::kCurrentLevel), x, y, z, kRewardFloorRadius());
  const bool snap = !(memory::Load8(kRewardPlacementFlags) & 4) &&
                    std::fabs(fpu::Round(c, h - double(z))) <= kRewardSnapThreshold();
  p.ground = snap ? float(h) : z;
  // The lift is added after the ground is settled, so it has no part in the floor test above.
  const math::Vec3f at = p.base.position;
  {
    guest::StackFrame frame(c);
    auto raised = frame.New<math::Vec3f>();
    *raised = {at.x, at.y, float(fpu::Round(c, double(at.z) + kRewardDropLift()))};
    core::kSetPosition(c, self, raised.address);
  }
  p.age = 0;
  p.coreAlpha = 255;
  p.haloAlpha = 255;
  p.life = kRewardLife;
  return self;
}
GUEST_ROUTINE(0xE212A, RewardPickup::Construct, guest::Thiscall);

// Tears down in the reverse order of Construct: the render part goes before the base object it is
// embedded with.
void RewardPickup::Destroy(X86Context& c, uint32_t self) {
  memory::Store32(self, kRewardPickupVtable);
  mainloop::kMemberADestroy(c, self + offsetof(RewardPickup, renderPart));
  core::kGameObjectDestroy(c, self);
}
GUEST_ROUTINE(0xE1D62, RewardPickup::Destroy, guest::Thiscall);

// Bit 0 of flags asks for the memory to be freed as well. The returned address is then just a
// value and must not be read through.
uint32_t RewardPickup::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0xE232A, RewardPickup::DeletingDestructor, guest::Thiscall);

// Changes the velocity alone; Update turns it into movement afterwards. An item at rest returns
// early and so leaves no trail either.
void RewardPickup::Fall(X86Context& c, uint32_t self) {
  RewardPickup& p = RewardAt(self);
  if (!p.moving) return;
  // Drag is added as a fraction of the speed, so a negative constant slows the item: -0.05 would
  // take 10 to 9.5. Gravity is subtracted once per update, without the time step.
  p.velocity.x = float(fpu::Round(c, p.velocity.x + fpu::Round(c, double(p.velocity.x) * kRewardDrag())));
  p.velocity.y = float(fpu::Round(c, p.velocity.y + fpu::Round(c, double(p.velocity.y) * kRewardDrag())));
  p.velocity.z = float(fpu::Round(c, double(p.velocity.z) - kRewardGravity()));
  script::kEmit(c, kRewardTrail, WorldMember(c, self, kSlotPosition), kRewardTrailVelocity, 0.0f);
}
GUEST_ROUTINE(0xE1F18, RewardPickup::Fall, guest::Thiscall);

// Picks the nearest living hero and moves the item one step toward them. Returns 1 if it moved,
// and 0 if there is no hero or the nearest is not closer than the attraction range.
uint8_t RewardPickup::Attract(X86Context& c, uint32_t self) {
  math::Vec3f at = WorldPosition(c, self);
  double best = kRewardNobodyNear();
  uint32_t target = 0;
  for (int32_t i = 0; i < session::LivingPlayerCount; ++i) {
    const uint32_t hero = RewardHero(i);
    const double d = core::kDistance2D(c, WorldMember(c, hero, kSlotPosition), WorldMember(c, self, kSlotPosition));
    // The strict comparison keeps the hero listed first when two are equally far away.
    if (d < best) {
      best = d;
      target = hero;
    }
  }
  if (target == 0 || !(best < kRewardAttractRange())) return 0;
  RewardPickup& p = RewardAt(self);
  guest::StackFrame frame(c);
  auto dir = frame.New<math::Vec3f>();
  // The target is chosen with kDistance2D, but the flight direction uses all three axes, so the
  // item also climbs or sinks toward the hero.
  const math::Vec3f t = WorldPosition(c, target);
  *dir = {float(fpu::Round(c, double(t.x) - at.x)), float(fpu::Round(c, double(t.y) - at.y)),
          float(fpu::Round(c, double(t.z) - at.z))};
  math::kVec3Normalize(c, dir.address);
  const math::Vec3f d = *dir;
  // This step uses the old speed and the increase takes effect at the next call. The speed is not
  // reset when the hero moves out of range, so a later approach continues from there.
  const double s = p.attractSpeed;
  p.attractSpeed = float(fpu::Round(c, s + kRewardSpreadCentre()));
  // Each intermediate result goes through fpu::Round. Merging the operations could change the last
  // bits of the position.
  auto step = [&](float pos, float component) {
    return float(fpu::Round(c, pos + fpu::Round(c, fpu::Round(c, component * s) * kRewardTimeStep())));
  };
  at = {step(at.x, d.x), step(at.y, d.y), step(at.z, d.z)};
  RewardMoveTo(c, self, at);
  script::kEmit(c, kRewardTrail, WorldMember(c, self, kSlotPosition), kRewardTrailVelocity, 0.0f);
  return 1;
}
GUEST_ROUTINE(0xE1F8A, RewardPickup::Attract, guest::Thiscall);

// Pays out the experience, tints the hero and plays the sound. Anything that is not a hero is
// ignored. Retiring the item is left to the caller, as Update does right after this call.
void RewardPickup::Collect(X86Context& c, uint32_t self, uint32_t other) {
  const uint32_t hero = crt::kDynamicCast(c, other, 0, kGameObjectTypeRecord, kHeroTypeRecord, 0);
  if (hero == 0) return;
  kAwardExperience(c, int32_t(memory::Load32(hero + kHeroPlayerSlot)), RewardAt(self).value);
  const uint32_t part = WorldMember(c, hero, kSlotRenderPart);
  const uint32_t alpha = WorldMember(c, part, kPartColourB) >> 24;
  // Raises the tint's alpha by 12 up to a ceiling of 64, so pickups in quick succession build it
  // up: 0 gives 12 and 52 gives 64. Anything above 52 is set to 64, even if it was higher.
  const uint32_t flashed = alpha <= 52 ? alpha + 12 : 64;
  WorldSlot<void(uint32_t, uint32_t)>(c, part, kPartSetColourB, flashed << 24 | kRewardFlashColour);
  const math::Vec3f at = RewardAt(self).base.position;
  audio::kPlaySoundAtAt6C759(c, core::FindExpectedSample(c, "objects", kRewardSoundPack, kRewardSoundItem), at.x, at.y, at.z, kRewardOne());
}
GUEST_ROUTINE(0xE1E66, RewardPickup::Collect, guest::Thiscall);

// Runs one step in a fixed order: activation, velocity, attraction, movement and bounce,
// collection, then fade and age. Distance from the players suspends movement and collection, but
// age and fade go on, so a distant item still expires.
void RewardPickup::Update(X86Context& c, uint32_t self) {
  RewardPickup& p = RewardAt(self);
  p.active = core::kUpdateActivationByDistance(c, self, kRewardActivationRadius) ? 1 : 0;
  if (p.active) {
    Fall(c, self);
    // Attraction waits for the first bounce. It writes the position itself, so the position has to
    // be read after it; an earlier copy would undo the step when it is stored below.
    if (p.landingLatch == 0) Attract(c, self);
    math::Vec3f at = WorldPosition(c, self);
    if (p.moving) {
      const double dt = kRewardTimeStep();
      at = {float(fpu::Round(c, at.x + fpu::Round(c, p.velocity.x * dt))),
            float(fpu::Round(c, at.y + fpu::Round(c, p.velocity.y * dt))),
            float(fpu::Round(c, at.z + fpu::Round(c, p.velocity.z * dt)))};
      const double h =
          core::kFloorHeightAt(c, memory::Load32(core::kCurrentLevel), at.x, at.y, at.z, kRewardFloorRadius());
      // A lower floor is ignored, so an item that flies out over a drop still lands at the height
      // it had before.
      if (h > p.ground) p.ground = float(h);
      // The first contact clears the latch, which opens attraction and collection. The reversed
      // speed moves the item from the next update on; this one leaves it exactly on the ground.
      if (at.z < p.ground) {
        p.velocity.z = float(fpu::Round(c, double(p.velocity.z) * kRewardBounce()));
        p.landingLatch = 0;
        at.z = p.ground;
        // A rebound this slow ends the throw. Clearing moving also stops the sideways motion,
        // although x and y keep their last velocity.
        if (std::fabs(p.velocity.z) < kRewardRestSpeed()) {
          p.velocity.z = 0.0f;
          at.z = p.ground;
          p.moving = 0;
        }
      }
    }
    RewardMoveTo(c, self, at);
    if (p.landingLatch == 0 && session::LivingPlayerCount >= 1) {
      // The first hero in list order within reach collects the item, even if another is nearer.
      for (int32_t i = 0; i < session::LivingPlayerCount; ++i) {
        const uint32_t hero = RewardHero(i);
        const double d =
            core::kDistance2D(c, WorldMember(c, self, kSlotPosition), WorldMember(c, hero, kSlotPosition));
        if (d < kRewardFloorRadius()) {
          Collect(c, self, hero);
          core::kGameObjectRetire(c, self);
          // Leaves before the age check, so the item cannot be retired a second time in the same
          // update.
          return;
        }
      }
    }
  }
  // With a life of 600, age 481 counts as 1 fade step and age 540 as 60. Capping the fraction at 1
  // keeps the alpha from going below 0.
  if (p.age > p.life - kRewardFadeUpdates) {
    double f = fpu::Round(c, double(p.age - p.life + kRewardFadeUpdates) * kRewardFadeStep());
    if (f > kRewardOne()) f = kRewardOne();
    const double full = kRewardFullAlpha();
    const int32_t alpha = WorldTruncate32(fpu::Round(c, full - fpu::Round(c, f * full)));
    p.haloAlpha = alpha;
    p.coreAlpha = alpha;
  }
  p.age += 1;
  // The age is raised before the test, so a life of 600 ends in the 601st update, after the fade
  // has reached its 120th step.
  if (p.age > p.life) core::kGameObjectRetire(c, self);
}
GUEST_ROUTINE(0xE2346, RewardPickup::Update, guest::Thiscall);

// Queues the halo first and the core second, both at the item's position. The large flag affects
// the sprite sizes alone; the alphas are the ones Update last set.
void RewardPickup::Draw(X86Context& c, uint32_t self) {
  const RewardPickup& p = RewardAt(self);
  const math::Vec3f at = WorldPosition(c, self);
  audio::kQueueSprite(c, at.x, at.y, at.z, kRewardSpriteDepth(), p.large ? kRewardHaloLarge() : kRewardHaloSmall(), 200,
                     200, 200, p.haloAlpha, memory::Load32(kRewardHaloTexture), 0, 2);
  const math::Vec3f again = WorldPosition(c, self);
  audio::kQueueSprite(c, again.x, again.y, again.z, kRewardSpriteDepth(),
                     p.large ? kRewardCoreLarge() : kRewardCoreSmall(), 0, 200, 0, p.coreAlpha,
                     memory::Load32(kRewardCoreTexture), 0, 2);
}
GUEST_ROUTINE(0xE1D7B, RewardPickup::Draw, guest::Thiscall);

}  // namespace world
