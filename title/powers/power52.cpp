// Power 52 of hero 6: the mirror images. A start animation, then up to four images of the hero
// pushed outward with collision and wrapped in particles while a second animation plays, then
// one spawned copy per image with its own lifetime. The timed effect object placed at level 2
// and above carries the level 3 to 5 particles and sprites for as long as it lives.

#include <algorithm>
#include <bit>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/powers/power52.h"
#include "title/core/game_object.h"
#include "title/powers/power_steps.h"
#include "title/powers/shared_power_routines.h"
#include "title/state/frame.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/effects/entries.h"
#include "title/characters/entries.h"
#include "title/powers/entries.h"
#include "title/core/missing_items.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

// The displacement is the guest address of a vector, not the vector itself. The routine moves the
// object, so the caller reads the result from the object's position.
constexpr Entry<0x5C83C, Cdecl,
                uint32_t(uint32_t object, uint32_t displacement, float third, uint32_t flag, uint32_t contact,
                         uint32_t quiet)>
    kP52MoveWithCollision;
// The duration is a float here and receives the stat without conversion to ticks.
constexpr Entry<0x96E27, Cdecl, uint8_t(uint32_t object, float duration, float value)> kP52AttachTimedComponent;

constexpr uint32_t kP52KeyName = 0x1BF984, kP52NameB = 0x1BF990, kP52NameC = 0x1BF9A4;
constexpr uint32_t kP52ModelPack = 0x1BF9BC, kP52ModelName = 0x1BF9C8, kP52ModelSecondName = 0x1BF9B0;
// Sound and animation constants are addresses of name pointers and are loaded before use.
constexpr uint32_t kP52StartSound = 0x1E4500, kP52SpreadSound = 0x1E44FC;
constexpr uint32_t kP52StartAnimationAlt = 0x1E44F0, kP52StartAnimation = 0x1E44EC;
constexpr uint32_t kP52SpreadAnimationAlt = 0x1E44F8, kP52SpreadAnimation = 0x1E44F4;
constexpr uint32_t kP52SpriteFormat = 0x1BDB18, kP52SpritePack = 0x1B47DC;
constexpr uint32_t kP52EffectNameA = 0x1BD9E8, kP52EffectNameB = 0x1B5164, kP52EffectNameC = 0x1BD9F4;
constexpr uint32_t kP52CopyType = 0x1BF9F0;
constexpr uint32_t kP52Swarm = 0x44DA18, kP52Column = 0x44DA70, kP52ImageSpark = 0x44D9C0,
                   kP52ImageMist = 0x44D968, kP52Still = 0x2AFA3C;
constexpr guest::ImageConstant<float, 0x1B4944> kP52Spread;
constexpr guest::ImageConstant<float, 0x1B3D70> kP52One;
constexpr guest::ImageConstant<float, 0x1B49F4> kP52Scatter;
constexpr guest::ImageConstant<float, 0x1B4A68> kP52Ring;
constexpr guest::ImageConstant<float, 0x1BF900> kP52SwarmSpeed;
constexpr guest::ImageConstant<float, 0x1B4948> kP52TickScale;
constexpr guest::ImageConstant<float, 0x1BF9F8> kP52SpriteSize;
constexpr guest::ImageConstant<float, 0x1B58D0> kP52Blend;
constexpr guest::ImageConstant<float, 0x1B4A0C> kP52LifeSpread;

// Byte offsets into the hero and into the timed effect object, in that order.
constexpr uint32_t kP52AnimationPlayer = 164, kP52EffectLife = 88;
// Indexes into the hero's virtual table, except the last, which is used on the render part that
// the hero returns.
constexpr uint32_t kP52PlaceSlot = 0, kP52HeadingSlot = 3, kP52RadiusSlot = 5, kP52HeightSlot = 7,
                   kP52RenderPartSlot = 38, kP52PartColourSlot = 12;
constexpr uint32_t kP52CopySetRadiusSlot = 4, kP52CopyAiSlot = 35, kP52CopyMemberSlot = 40;
constexpr uint32_t kP52EffectSize = 112;
constexpr int32_t kP52EffectTicks = 120, kP52FadeTicks = 30, kP52SwarmPoints = 100, kP52ImagePoints = 15;
constexpr uint32_t kP52PartColour = 0x07808080;

Power52Instance& P52(uint32_t self) { return memory::Ref<Power52Instance>(self); }
// Takes the address of a name pointer, loads the name and looks the sample up in the pack of this
// hero.
void P52PlayHeroSound(X86Context& c, uint32_t hero, uint32_t nameHolder) {
  const uint32_t item = core::FindExpectedSample(c, "powers", PowerOwnerPack(hero), memory::Load32(nameHolder));
  script::kPlaySound(c, item, hero, 1.0f);
}
// The result is copied out before the frame closes, so callers never hold an address in released
// guest stack.
Vec3f P52Direction(X86Context& c) {
  guest::StackFrame frame(c);
  auto d = frame.New<Vec3f>();
  Power52RandomDirection(c, d.address);
  return *d;
}
// Scales one random draw and shifts it down, rounding after each operation. The draw comes from
// the camera's generator, which takes no instance, unlike the one in P52Raised.
float P52MinusOneToOne(X86Context& c) {
  const double r = camera::kRandomFloat(c);
  return float(fpu::Round(c, fpu::Round(c, r * double(kP52Spread())) - double(kP52One())));
}
// The emitter takes guest addresses, so both host vectors are first copied into a stack frame.
void P52EmitAt(X86Context& c, uint32_t def, const Vec3f& at, const Vec3f& velocity) {
  guest::StackFrame frame(c);
  auto p = frame.New<Vec3f>();
  auto v = frame.New<Vec3f>();
  *p = at;
  *v = velocity;
  script::kEmit(c, def, p.address, v.address, 0.0f);
}
// Raises z by a random share of the hero's height, which spreads particles over the body instead
// of at its base.
float P52Raised(X86Context& c, uint32_t self, uint32_t hero, float z) {
  const double h = PowerCallSlotFloat(c, hero, kP52HeightSlot);
  return float(fpu::Round(c, double(z) + fpu::Round(c, h * double(kRandomFloat(c, self)))));
}

// The effects carried by the timed effect object while it lives.
void P52EffectObjectEffects(X86Context& c, uint32_t self, uint32_t effect) {
  const uint32_t hero = P52(self).base.owner;
  // The three level checks add up: level 3 gets the swarm, level 4 also the column, and level 5
  // also the sprites.
  if (PowerInstanceLevel(c, self) > 2) {
    for (int32_t k = 0; k < kP52SwarmPoints; ++k) {
      Vec3f p = PowerObjectPosition(c, hero);
      p.z = P52Raised(c, self, hero, p.z);
      const Vec3f v = PowerScaled(c, P52Direction(c), kP52SwarmSpeed());
      P52EmitAt(c, kP52Swarm, p, v);
    }
  }
  // The column is emitted only on ticks divisible by 3, while the swarm is emitted on every
  // update.
  if (PowerInstanceLevel(c, self) > 3 && state::GameTick % 3 == 0) {
    guest::StackFrame frame(c);
    auto d = frame.New<math::Vec2f>();
    auto out = frame.New<math::Vec2f>();
    d->x = P52MinusOneToOne(c);
    d->y = P52MinusOneToOne(c);
    math::kVec2fNormalize(c, d.address, out.address);
    const double ring = kP52Ring();
    Vec3f p = PowerObjectPosition(c, hero);
    p.x = float(fpu::Round(c, double(p.x) + fpu::Round(c, double(d->x) * ring)));
    p.y = float(fpu::Round(c, double(p.y) + fpu::Round(c, double(d->y) * ring)));
    p.z = P52Raised(c, self, hero, p.z);
    P52EmitAt(c, kP52Column, p, {0.0f, 0.0f, kP52TickScale()});
  }
  if (PowerInstanceLevel(c, self) > 4) {
    // Below 30 the remaining life scales the alpha: 15 gives 15 * 100 / 30 = 50, and 30 or more
    // gives 100. Multiplying first matters, as life / 30 would be 0 in integer arithmetic.
    const int32_t life = int32_t(memory::Load32(effect + kP52EffectLife));
    const int32_t alpha = life < kP52FadeTicks ? life * 100 / kP52FadeTicks : 100;
    // Needs the records filled by InitSprites, which the constructor calls under the same level
    // condition; the two conditions must stay in step.
    for (Power52SpriteRecord& s : P52(self).sprites) {
      audio::kQueueSprite(c, s.position.x, s.position.y, s.position.z, 0.0f, kP52SpriteSize(), 128, 128, 128,
                      uint32_t(alpha), s.texture, 0, 2);
      // Moved after queueing, so the first draw shows the sprite where InitSprites placed it.
      s.position.z = float(fpu::Round(c, double(s.position.z) + s.rise));
    }
  }
}

}  // namespace

// Draws three components, normalizes them into the guest vector at out and returns that address.
// Each call uses three draws, so adding or dropping a call shifts the later random values.
uint32_t Power52RandomDirection(X86Context& c, uint32_t out) {
  float v[3];
  for (float& e : v) e = P52MinusOneToOne(c);
  guest::StackFrame frame(c);
  auto in = frame.New<Vec3f>();
  *in = {v[0], v[1], v[2]};
  math::kVec3fNormalize(c, in.address, out);
  return out;
}
GUEST_ROUTINE(kPower52RandomDirectionAt, Power52RandomDirection, guest::Cdecl);

// Sets only the table; unlike power 51, the flags stay as the base constructor left them.
uint32_t Power52::Construct(X86Context& c, uint32_t self) {
  kPowerDescriptorConstruct(c, self, 52, 6, kP52KeyName, kP52NameB, kP52NameC);
  Descriptor(self).vtable = kPower52Vtable;
  return self;
}
GUEST_ROUTINE(kPower52ConstructAt, Power52::Construct, guest::Thiscall);

// Returns 0 when the allocation fails. On success self, the descriptor, becomes the constructor's
// last argument.
uint32_t Power52::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading) {
  const uint32_t at = core::kOperatorNew(c, sizeof(Power52Instance));
  if (at == 0) return 0;
  return Power52Instance::Construct(c, at, heading, position, level, hero, self);
}
GUEST_ROUTINE(kPower52CreateInstanceAt, Power52::CreateInstance, guest::Thiscall);

// Prepares everything that the phases read but starts no animation; that happens in the first
// StartPhase. Heading and position are not used.
uint32_t Power52Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t hero,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, hero, descriptor, 1);
  // The strides are the element sizes: 12 bytes for an image position and 20 for a sprite record,
  // whose position comes first.
  for (int32_t j = 0; j < kMostImages; ++j) characters::kVec3fConstruct(c, self + offsetof(Power52Instance, images) + 12 * j);
  for (int32_t i = 0; i < kSprites; ++i) characters::kVec3fConstruct(c, self + offsetof(Power52Instance, sprites) + 20 * i);
  Power52Instance& p = P52(self);
  p.base.vtable = kPower52InstanceVtable;
  p.phase = 0;
  // Zero tells StartPhase that the start animation has not been played yet.
  p.endTick = 0;
  // The handle must be initialized before Update reads it or Destruct releases its links.
  math::kObjectHandleInit(c, self + offsetof(Power52Instance, effect));
  P52(self).model = P52(self).modelSecond = P52(self).animation = 0;

  // The stat is not bounded by the table; there are room and directions for four images.
  const int32_t n =
      fpu::Truncate(double(kStatTableGetNamed05(c, PowerInstanceStats(self), PowerInstanceLevel(c, self))));
  // A stat of 3.9 truncates to 3, 6 is cut to 4 and a negative one becomes 0. With 0 the phases
  // still run, but their image loops do nothing.
  P52(self).imageCount = std::clamp(n, 0, kMostImages);

  P52(self).model = core::FindExpectedModel(c, "powers", kP52ModelPack, kP52ModelName);
  P52(self).modelSecond = core::FindExpectedPicture(c, "powers", kP52ModelPack, kP52ModelSecondName);
  if (PowerInstanceLevel(c, self) > 4) InitSprites(c, self);
  P52PlayHeroSound(c, hero, kP52StartSound);
  return self;
}
GUEST_ROUTINE(kPower52InstanceConstructAt, Power52Instance::Construct, guest::Thiscall);

// Releases the handle's links while the instance is still whole, then hands over to the base
// destructor.
void Power52Instance::Destruct(X86Context& c, uint32_t self) {
  P52(self).base.vtable = kPower52InstanceVtable;
  math::kReleaseLinks(c, self + offsetof(Power52Instance, effect));
  kPowerInstanceDestruct(c, self);
}
GUEST_ROUTINE(kPower52InstanceDestructAt, Power52Instance::Destruct, guest::Thiscall);

// Destruct always runs; bit 0 of flags adds the release of the memory.
uint32_t Power52Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower52InstanceDeletingDestructorAt, Power52Instance::DeletingDestructor, guest::Thiscall);

// Fills the sprite records around the hero's current position and loads the shared textures if
// needed.
void Power52Instance::InitSprites(X86Context& c, uint32_t self) {
  // The first entry stands for the whole table, which outlives the instance. If its lookup gave 0,
  // the next call loads all four again.
  if (memory::Load32(kPower52SpriteTextures) == 0) {
    guest::StackFrame frame(c);
    // The formatted name and its terminator must fit in these 64 bytes.
    const uint32_t name = frame.Alloc(64);
    for (int32_t k = 1; k <= kMostImages; ++k) {
      crt::kSprintf(c, name, kP52SpriteFormat, k);
      // Names are numbered from 1 but stored from 0, so picture 4 goes into entry 3.
      memory::Store32(kPower52SpriteTextures + 4 * uint32_t(k - 1), core::FindExpectedPicture(c, "powers", kP52SpritePack, name));
    }
  }
  const uint32_t hero = P52(self).base.owner;
  for (int32_t i = 0; i < kSprites; ++i) {
    // The textures repeat in turn: sprites 0, 4 and 8 share entry 0.
    P52(self).sprites[i].texture = memory::Load32(kPower52SpriteTextures + 4 * uint32_t(i % kMostImages));
    const Vec3f d = P52Direction(c);
    const double r = fpu::Round(c, double(kRandomFloat(c, self)) * kP52Scatter());
    // Both steps follow the same direction, so the sprite lies at the ring distance plus a random
    // share of the scatter.
    const Vec3f at = PowerAddScaled(c, PowerAddScaled(c, PowerObjectPosition(c, hero), d, kP52Ring()), d, r);
    P52(self).sprites[i].position = at;
    P52(self).sprites[i].rise = float(fpu::Round(c, double(kRandomFloat(c, self)) + kP52One()));
  }
}
GUEST_ROUTINE(kPower52InitSpritesAt, Power52Instance::InitSprites, guest::Thiscall);

// Runs the effects of the timed object first, then one phase step. The object is created inside
// StartPhase, after this check, so its effects begin one update later. A phase outside 0 to 2 ends
// the power.
void Power52Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  const uint32_t effect = core::kObjectHandleGet(c, self + offsetof(Power52Instance, effect));
  if (effect != core::kNullGameObject) P52EffectObjectEffects(c, self, effect);
  switch (P52(self).phase) {
    case 0:
      StartPhase(c, self);
      break;
    case 1:
      SpreadPhase(c, self);
      break;
    case 2:
      FinishPhase(c, self);
      break;
    default:
      PowerEnd(c, self);
      break;
  }
}
GUEST_ROUTINE(kPower52InstanceUpdateAt, Power52Instance::Update, guest::Thiscall);

// Called on each update of phase 0: the first call starts the animation, and later ones wait for
// its end.
void Power52Instance::StartPhase(X86Context& c, uint32_t self) {
  const uint32_t hero = P52(self).base.owner;
  if (P52(self).endTick == 0) {
    // The animation length is added to the current tick: started at tick 100 with 20 frames,
    // endTick is 120 and the check below passes at 119. A result of -1 passes it within the same
    // call.
    P52(self).endTick = state::GameTick + kPlayOwnerAnimationByName(c, hero, memory::Load32(kP52StartAnimationAlt),
                                                                   memory::Load32(kP52StartAnimation), 1, kP52Blend(),
                                                                   2050, self + offsetof(Power52Instance, animation));
    if (PowerInstanceLevel(c, self) > 1) {
      const uint32_t block = core::kOperatorNew(c, kP52EffectSize);
      // Stays 0 if the allocation fails; the handle is then set to 0 and the phase carries on.
      uint32_t effect = 0;
      if (block != 0) {
        const Vec3f at = PowerObjectPosition(c, hero);
        effect = effects::kSpinningModelObjectConstruct(c, block, at.x, at.y, at.z, kP52EffectTicks, 128, 128, 128, 180,
                                       kP52EffectNameA, kP52EffectNameB, kP52EffectNameC, 0);
      }
      math::kObjectHandleSet(c, self + offsetof(Power52Instance, effect), effect);
    }
  }
  if (state::GameTick >= P52(self).endTick - 1) {
    const Vec3f at = PowerObjectPosition(c, hero);
    // Images start from where the hero stands now, which need not be where the power was started.
    for (int32_t j = 0; j < P52(self).imageCount; ++j) P52(self).images[j] = at;
    // The same field now times the second animation, which SpreadPhase waits for.
    P52(self).endTick = state::GameTick + kPlayOwnerAnimationByName(c, hero, memory::Load32(kP52SpreadAnimationAlt),
                                                                   memory::Load32(kP52SpreadAnimation), 1, kP52Blend(),
                                                                   2051, self + offsetof(Power52Instance, animation));
    P52PlayHeroSound(c, hero, kP52SpreadSound);
    P52(self).phase = 1;
  }
}
GUEST_ROUTINE(kPower52StartPhaseAt, Power52Instance::StartPhase, guest::Thiscall);

// Uses the hero itself as the probe for each image: puts it at the image, moves it with collision,
// stores where it ended up, and finally puts it back. This keeps the images subject to the same
// collision as the hero.
void Power52Instance::SpreadPhase(X86Context& c, uint32_t self) {
  const uint32_t hero = P52(self).base.owner;
  // The closing tick neither moves nor emits anything; the next update enters FinishPhase with the
  // last stored positions.
  if (state::GameTick >= P52(self).endTick - 1) {
    if (memory::Load8(hero + kHeroVariant) == 0) P52(self).base.savedState = 10;
    P52(self).phase = 2;
    return;
  }
  guest::StackFrame frame(c);
  auto saved = frame.New<Vec3f>();
  auto step = frame.New<Vec3f>();
  *saved = PowerObjectPosition(c, hero);
  // One step length for all images, applied again on every update of this phase.
  const double reach = fpu::Round(c, double(kP52TickScale()) * kP52Spread());
  for (int32_t j = 0; j < P52(self).imageCount; ++j) {
    const uint32_t image = self + offsetof(Power52Instance, images) + 12 * uint32_t(j);
    // Passes the address of the stored position inside the instance, so the hero continues from
    // where this image last stopped.
    guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, PowerVirtual(hero, kP52PlaceSlot), hero, image);
    const Vec3f d = memory::Ref<Vec3f>(kPower52Directions + 12 * uint32_t(j));
    *step = PowerScaled(c, d, reach);
    kP52MoveWithCollision(c, hero, step.address, 0.0f, 0, 0, 0);
    // Read back from the hero rather than computed from the step, because a collision may have
    // shortened the move.
    P52(self).images[j] = PowerObjectPosition(c, hero);
    for (int32_t k = 0; k < kP52ImagePoints; ++k) {
      Vec3f p = P52(self).images[j];
      p.z = P52Raised(c, self, hero, p.z);
      // Shifts the point by the full scatter distance in a random direction, on top of the random
      // height.
      p = PowerAddScaled(c, p, P52Direction(c), kP52Scatter());
      guest::StackFrame emit(c);
      auto at = emit.New<Vec3f>();
      *at = p;
      // Of 15 points, k = 0, 5 and 10 are sparks and the other 12 are mist.
      script::kEmit(c, k % 5 == 0 ? kP52ImageSpark : kP52ImageMist, at.address, kP52Still, 0.0f);
    }
  }
  // Without this the hero would stay at the last image's position.
  guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, PowerVirtual(hero, kP52PlaceSlot), hero, saved.address);
}
GUEST_ROUTINE(kPower52SpreadPhaseAt, Power52Instance::SpreadPhase, guest::Thiscall);

// Spawns a copy at each image, sets it up and gives it a lifetime, then ends the power. A single
// local handle serves all copies in turn and is released once at the end.
void Power52Instance::FinishPhase(X86Context& c, uint32_t self) {
  const uint32_t hero = P52(self).base.owner;
  guest::StackFrame frame(c);
  const uint32_t handle = frame.Alloc(4);
  math::kObjectHandleInit(c, handle);
  float t = kStatTableGetNamed14(c, PowerInstanceStats(self), PowerInstanceLevel(c, self));
  const float m = kStatTableGetNamed12(c, PowerInstanceStats(self), PowerInstanceLevel(c, self));
  const float s = kScaledValue(c, self);
  for (int32_t j = 0; j < P52(self).imageCount; ++j) {
    const Vec3f at = P52(self).images[j];
    // Adds a quarter turn and wraps to 16 bits: 0xD000 + 0x4000 = 0x11000 becomes 0x1000.
    const uint32_t angle = (PowerCallSlot(c, hero, kP52HeadingSlot) + 0x4000) & 0xFFFF;
    // The hook takes plain words, so the coordinates travel as float bit patterns; an ordinary
    // conversion would lose the fractions.
    const uint32_t spawned = core::kInvokeEventHook(c, kP52CopyType, std::bit_cast<uint32_t>(at.x),
                                                 std::bit_cast<uint32_t>(at.y), std::bit_cast<uint32_t>(at.z), angle, 0);
    math::kObjectHandleSet(c, handle, spawned);
    // Without a spawn hook there is no copy to set up; its lifetime draw still happens.
    if (spawned != 0) {
      const uint64_t mask = core::kGetStateMask(c, core::kObjectHandleGet(c, handle));
      // Clears bits 1 to 4 of the high half; the second pass then sets bit 3 there and bit 4 of
      // the low half. A high half of 0x1F goes to 0x01 and then to 0x09.
      core::kSetStateMask(c, core::kObjectHandleGet(c, handle), uint32_t(mask), uint32_t(mask >> 32) & ~0x1Eu);
      const uint64_t now = core::kGetStateMask(c, core::kObjectHandleGet(c, handle));
      core::kSetStateMask(c, core::kObjectHandleGet(c, handle), uint32_t(now) | 0x10u, uint32_t(now >> 32) | 8u);
      const uint32_t member = PowerCallSlot(c, core::kObjectHandleGet(c, handle), kP52CopyMemberSlot);
      guest::CallAt<Thiscall, void(uint32_t, float)>(c, PowerVirtual(member, 8), member, m);
      // Read only after m has been passed in, so the value handed to slot 10 reflects that call.
      const float v = float(PowerCallSlotFloat(c, member, 7));
      const uint32_t again = PowerCallSlot(c, core::kObjectHandleGet(c, handle), kP52CopyMemberSlot);
      guest::CallAt<Thiscall, void(uint32_t, float)>(c, PowerVirtual(again, 10), again, v);
      // The copy takes over the hero's own radius.
      const float radius = float(PowerCallSlotFloat(c, hero, kP52RadiusSlot));
      const uint32_t o = core::kObjectHandleGet(c, handle);
      guest::CallAt<Thiscall, void(uint32_t, float)>(c, PowerVirtual(o, kP52CopySetRadiusSlot), o, radius);
      if (memory::Load8(hero + kHeroVariant) != 0) {
        const uint32_t ai = PowerCallSlot(c, core::kObjectHandleGet(c, handle), kP52CopyAiSlot);
        const uint32_t q = PowerCallSlot(c, ai, 6);
        guest::CallAt<Thiscall, void(uint32_t, uint32_t, uint32_t)>(c, PowerVirtual(q, 6), q,
                                                                      core::kObjectHandleGet(c, handle), 2);
      }
      kP52AttachTimedComponent(c, core::kObjectHandleGet(c, handle), t, s);
    }
    // The increase accumulates: with a stat of 5 and additions of 0.4 and 0.7, three copies last
    // 5, 5.4 and 6.1.
    t = float(fpu::Round(c, double(t) + fpu::Round(c, double(kRandomFloat(c, self)) * kP52LifeSpread())));
  }
  // Nothing reads self after this call; the handle released below lives in the local frame.
  PowerEnd(c, self);
  math::kReleaseLinks(c, handle);
}
GUEST_ROUTINE(kPower52FinishPhaseAt, Power52Instance::FinishPhase, guest::Thiscall);

// Sets the hero's part colour in every phase, then draws the images as extra models facing
// according to the hero's heading.
void Power52Instance::Draw(X86Context& c, uint32_t self) {
  const uint32_t hero = P52(self).base.owner;
  const uint32_t part = PowerCallSlot(c, hero, kP52RenderPartSlot);
  guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, PowerVirtual(part, kP52PartColourSlot), part, kP52PartColour);
  // The image positions are first filled when phase 1 begins, so there is nothing to draw earlier.
  if (P52(self).phase != 1 && P52(self).phase != 2) return;
  // The cast makes the 16-bit heading signed: 0xC000 becomes -16384.
  const int32_t heading = int16_t(PowerCallSlot(c, hero, kP52HeadingSlot));
  const double s = math::kSinAngle16(c, heading), co = math::kCosAngle16(c, heading);
  guest::StackFrame frame(c);
  const uint32_t matrix = frame.Alloc(48);
  memory::FillGuest(matrix, 0, 48);
  for (int32_t j = 0; j < P52(self).imageCount; ++j) {
    const Vec3f at = P52(self).images[j];
    math::kSetFromDirection(c, matrix, at.x, at.y, at.z, float(-co), float(-s), 0.0f, 1.0f);
    core::kSetModelDrawLevel(c, 100);
    // Every image gets the address of the hero's animation player, so no image needs one of its
    // own.
    core::kDrawModel(c, P52(self).model, P52(self).modelSecond, at.x, at.y, at.z, 0, matrix, hero + kP52AnimationPlayer,
                  0xFFFFFFFFu, 0xFFFFFFFFu);
  }
  // Undoes the draw level set in the loop, so that it does not carry over into later models.
  core::kResetModelDrawState(c);
}
GUEST_ROUTINE(kPower52InstanceDrawAt, Power52Instance::Draw, guest::Thiscall);

}  // namespace powers
