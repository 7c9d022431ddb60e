// CompactWorldObject's damage: the hit effect, the value lowered by each hit, and the shatter
// into thrown physics pieces with its breaking sound.

#include "title/members/compact_world_object.h"

#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "title/libs/entries.h"
#include "title/math/vectors.h"
#include "title/members/member_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/session/entries.h"
#include "title/core/missing_items.h"

namespace members {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

// Turns hits into a falling value and, once it drops below zero, into flying pieces, static pieces
// and a sound. TakeDamage and ShatterByHero both play HitEffect and then call Shatter; the first
// passes mode 0 and retires the object afterwards, the second passes mode 1 and does not. Shatter
// works out one throw for the whole break, and ShatterPieces applies it to each piece of a
// variant. The render part's variant is changed along the way, so each mask read depends on the
// variant set just before it.
constexpr guest::ImageConstant<float, 0x1B4B2C> kShatterEffectSpeed;
constexpr guest::ImageConstant<float, 0x1B4A6C> kShatterHitLift;
constexpr guest::ImageConstant<float, 0x1B4788> kShatterImpulseScale;
constexpr guest::ImageConstant<float, 0x1C3308> kShatterImpulseBase;
constexpr guest::ImageConstant<float, 0x1B4990> kShatterRandomCentre;
constexpr guest::ImageConstant<float, 0x1C7F14> kShatterThrownSpread;
constexpr guest::ImageConstant<float, 0x1C32E0> kShatterLooseSpread;
constexpr guest::ImageConstant<float, 0x1B3D70> kShatterOne;

constexpr uint32_t kShatterEffectTemplate = 0x2C11E8;
constexpr uint32_t kShatterSourceType = 0x1DCEC4;
constexpr uint32_t kShatterExcludedType = 0x1E3BD8;
constexpr uint32_t kShatterComponentType = 0x1DD828;
constexpr uint32_t kShatterObjectsKey = 0x1B4CC8;
constexpr uint32_t kShatterSoundKey = 0x1C1BB4;
constexpr uint32_t kShatterSoundFormat = 0x1C32F8;
constexpr uint32_t kShatterSoundPack = 0x1B47DC;
constexpr uint32_t kShatterPieceSize = 568;
constexpr uint32_t kShatterPieceFlags = 0x832E;

// Slots of the value pair, the render part and the component list used here.
constexpr uint32_t kShatterValueGet = 9;
constexpr uint32_t kShatterValueSet = 10;
constexpr uint32_t kShatterPartModel = 1;
constexpr uint32_t kShatterPartValue = 3;
constexpr uint32_t kShatterPartMask = 5;
constexpr uint32_t kShatterPartSetVariant = 8;
constexpr uint32_t kShatterPartSetFlag = 13;
constexpr uint32_t kShatterPartGetFlag = 14;
constexpr uint32_t kShatterListFindType = 2;
constexpr uint32_t kShatterListFactor = 13;
constexpr uint32_t kShatterSurfaceKind = 13;

Vec3f ShatterPosition(X86Context& c, uint32_t object) { return memory::Ref<Vec3f>(MemberOf(c, object, kObjPosition)); }

// The argument is a bit value, not an index: this code passes 1 or 2 for the thrown passes and 4
// for the static pieces.
void ShatterSetVariant(X86Context& c, uint32_t self, uint32_t bits) {
  MemberSlot<void(uint32_t, uint32_t)>(c, MemberOf(c, self, kObjMemberA), kShatterPartSetVariant, bits);
}

double ShatterValue(X86Context& c, uint32_t self) {
  return MemberSlot<double(uint32_t)>(c, MemberOf(c, self, kObjMemberG), kShatterValueGet);
}

// A random spread term: (draw - centre) x spread.
double ShatterSpread(X86Context& c, float spread) {
  const double r = components::kObjectRandomFloat(c);
  // Rounds after the subtraction and again after the product, so folding the steps into one
  // expression could change the low bits of the result.
  return fpu::Round(c, fpu::Round(c, r - kShatterRandomCentre()) * spread);
}

// Where the pieces fly: away from the hit point H with impulse k, or at random.
struct ShatterThrow {
  // While this is false, hit and impulse are not read and the pieces get random speeds only.
  bool thrown = false;
  Vec3f hit{};
  float impulse = 0.0f;
};

// Spawns the thrown pieces of one pass. Pass 0 selects variant 1 and pass 1 selects variant 2, and
// the selection must come before the mask is read.
void ShatterPieces(X86Context& c, uint32_t self, uint32_t pass, const ShatterThrow& t, bool hasComponent) {
  ShatterSetVariant(c, self, 1u << pass);
  const uint64_t mask = MemberSlot<uint64_t(uint32_t)>(c, MemberOf(c, self, kObjMemberA), kShatterPartMask);
  for (uint32_t i = 0; i < 64; ++i) {
    if (!((mask >> i) & 1)) continue;
    const uint32_t piece = core::kOperatorNew(c, kShatterPieceSize);
    // Without memory this piece is skipped and the remaining bits are still tried.
    if (piece == 0) continue;
    const uint32_t part = MemberOf(c, self, kObjMemberA);
    const Vec3f at = ShatterPosition(c, self);
    const uint32_t value = MemberOf(c, part, kShatterPartValue);
    const uint32_t model = MemberOf(c, part, kShatterPartModel);
    // Sign-extends the low 16 bits, so 0xFFFF is passed on as -1.
    const int32_t heading = int16_t(MemberOf(c, self, kObjHeading));
    const uint64_t bit = uint64_t(1) << i;
    components::kConstructFromPreset(c, piece, at.x, at.y, at.z, heading, model, value, uint32_t(bit),
                                uint32_t(bit >> 32), kShatterPieceFlags, 0, kShatterOne());
    MembersChangeLowMask(c, piece, 0, 0x20200);
    // The factor is one when the component list holds the searched type; otherwise the list
    // supplies it through its own slot.
    memory::StoreF32(piece + 388,
                     hasComponent ? kShatterOne()
                                  : float(MemberSlot<double(uint32_t)>(c, MemberOf(c, self, kObjComponents),
                                                                       kShatterListFactor)));
    // Points from the hit point to the piece. The vector sits in the guest stack frame because the
    // normalise routine works on a guest address.
    if (t.thrown) {
      guest::StackFrame frame(c);
      auto v = frame.New<Vec3f>();
      const Vec3f p = ShatterPosition(c, piece);
      *v = {float(fpu::Round(c, double(p.x) - t.hit.x)), float(fpu::Round(c, double(p.y) - t.hit.y)),
            float(fpu::Round(c, double(p.z) - t.hit.z))};
      math::kVec3Normalize(c, v.address);
      const Vec3f n = *v;
      // Only x and y of the direction are used, yet z takes part in the normalising, so a steep
      // direction gives a weaker sideways throw. Offset (3, 0, 4) becomes (0.6, 0, 0.8), and
      // impulse 10 gives 6 in x and 0 in y before the spread.
      const float vx = float(fpu::Round(c, double(n.x) * t.impulse));
      const float vy = float(fpu::Round(c, double(n.y) * t.impulse));
      // Each axis draws its own random term, so pieces with the same direction still separate.
      memory::StoreF32(piece + 244, float(fpu::Round(c, vx + ShatterSpread(c, kShatterThrownSpread()))));
      memory::StoreF32(piece + 248, float(fpu::Round(c, vy + ShatterSpread(c, kShatterThrownSpread()))));
    } else {
      memory::StoreF32(piece + 244, float(ShatterSpread(c, kShatterLooseSpread())));
      memory::StoreF32(piece + 248, float(ShatterSpread(c, kShatterLooseSpread())));
    }
    components::kUpdateTransform(c, piece, kShatterPieceFlags);
  }
}

// Finds the sound in two steps: the object's name yields a key, then key and surface kind are
// formatted into a sample name that is looked up in the pack. The name buffer belongs to this
// frame and ends with it.
void ShatterSound(X86Context& c, uint32_t self) {
  const uint32_t key = mainloop::kFindByKeys(c, kShatterObjectsKey, memory::Ref<core::GameObject>(self).name,
                                               kShatterSoundKey);
  const uint32_t surface = MemberOf(c, self, kShatterSurfaceKind);
  guest::StackFrame frame(c);
  const uint32_t name = frame.Alloc(256);
  guest::CallAt<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(c, libs::kSprintfAddress, name,
                                                                          kShatterSoundFormat, key, surface);
  const uint32_t item = core::FindExpectedSample(c, "members", kShatterSoundPack, name);
  const Vec3f p = ShatterPosition(c, self);
  audio::kPlaySoundAtAt6C759(c, item, p.x, p.y, p.z, kShatterOne());
}

}  // namespace

void CompactWorldObject::TakeDamage(X86Context& c, uint32_t self, uint32_t record) {
  const uint32_t d = self + uint32_t(offsetof(CompactWorldObject, heldBy));
  // A held object ignores the hit completely, with no effect and no loss of value. A pending
  // release is not tested here, unlike in SharesGroupWith.
  if (MemberSlot<uint8_t(uint32_t)>(c, d, kMemberDSlotIsHeld) != 0) return;
  HitEffect(c, self);
  const uint32_t attacker = record + 4;
  const double stat = session::kGetCharacterStatByFixedKeys(c, core::kObjectHandleGet(c, attacker));
  // The record's float at +8 is scaled by a stat of the hitting object: 10 with a stat of 1.5
  // takes 15 off the value.
  const float amount = float(fpu::Round(c, double(memory::LoadF32(record + 8)) * stat));
  const uint32_t value = MemberOf(c, self, kObjMemberG);
  const float lowered = float(fpu::Round(c, ShatterValue(c, self) - amount));
  MemberSlot<void(uint32_t, float)>(c, value, kShatterValueSet, lowered);
  // The value is read back through its slot, and the test is strict: 15 less 15 leaves 0 and the
  // object stays, while 15 less 16 shatters it.
  if (ShatterValue(c, self) < 0.0) {
    Shatter(c, self, 0, amount, core::kObjectHandleGet(c, attacker));
    // Comes after Shatter, which still reads the object's position, name and members.
    core::kGameObjectRetire(c, self);
  }
}
GUEST_ROUTINE(0x109FF9, CompactWorldObject::TakeDamage, Thiscall);

// Emits particles over the render part's current model. The position is copied to the guest stack
// because the emitter takes its address.
void CompactWorldObject::HitEffect(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  auto p = frame.New<Vec3f>();
  *p = ShatterPosition(c, self);
  const uint32_t heading = uint32_t(int32_t(int16_t(MemberOf(c, self, kObjHeading))));
  const uint32_t model = MemberOf(c, MemberOf(c, self, kObjMemberA), kShatterPartModel);
  session::kEmitParticlesOverModel(c, p.address, heading, model, 0, 35, kShatterEffectSpeed(), kShatterEffectTemplate, 0, 0);
}
GUEST_ROUTINE(0x109FA0, CompactWorldObject::HitEffect, Thiscall);

void CompactWorldObject::Shatter(X86Context& c, uint32_t self, uint32_t mode, float amount, uint32_t attacker) {
  MembersChangeLowMask(c, self, 0x200, 0);
  const uint32_t part = MemberOf(c, self, kObjMemberA);
  const uint32_t model = MemberOf(c, part, kShatterPartModel);
  // Bit 0 of the part's flag is added only for a model whose 16-bit fields at +48 and +50 are both
  // zero. The null test has to come first, as those fields are read through the model address.
  if (model != 0 && memory::Load16(model + 48) == 0 && memory::Load16(model + 50) == 0) {
    const uint32_t flag = MemberOf(c, part, kShatterPartGetFlag);
    MemberSlot<void(uint32_t, uint32_t)>(c, part, kShatterPartSetFlag, flag | 1u);
  }
  ShatterThrow t;
  // Throws from a hit point only if there is a hitting object and the cast to the excluded type
  // fails. A null object or one of that type leaves the throw random.
  if (attacker != 0 && crt::kDynamicCast(c, attacker, 0, kShatterSourceType, kShatterExcludedType, 0) == 0) {
    guest::StackFrame frame(c);
    auto d = frame.New<Vec3f>();
    const Vec3f own = ShatterPosition(c, self), other = ShatterPosition(c, attacker);
    *d = {float(fpu::Round(c, double(own.x) - other.x)), float(fpu::Round(c, double(own.y) - other.y)),
          float(fpu::Round(c, double(own.z) - other.z))};
    math::kVec3Normalize(c, d.address);
    const Vec3f n = *d;
    const double radius = memory::Ref<core::GameObject>(self).word8;
    const float hx = ShatterPosition(c, self).x;
    // Puts the hit point on the side facing the hitting object, one radius from the centre. With
    // own x 10, the other at x 4, equal y and z and radius 2, the direction is 1 and the hit x is
    // 8.
    t.hit.x = float(fpu::Round(c, hx - fpu::Round(c, radius * n.x)));
    const float hy = ShatterPosition(c, self).y;
    t.hit.y = float(fpu::Round(c, hy - fpu::Round(c, radius * n.y)));
    const float hz = ShatterPosition(c, self).z;
    // Height ignores the radius and direction: it is the object's own z plus a fixed lift.
    t.hit.z = float(fpu::Round(c, double(hz) + kShatterHitLift()));
    // Linear in the damage amount, with the base added even when the amount is 0.
    t.impulse =
        float(fpu::Round(c, fpu::Round(c, double(amount) * kShatterImpulseScale()) + kShatterImpulseBase()));
    t.thrown = true;
  }
  const bool hasComponent = MemberSlot<uint32_t(uint32_t, uint32_t)>(c, MemberOf(c, self, kObjComponents),
                                                                     kShatterListFindType, kShatterComponentType) != 0;
  // Mode 0 throws the pieces of both variants, 1 and then 2; any other mode throws only those of
  // variant 2.
  for (uint32_t pass = mode == 0 ? 0 : 1; pass < 2; ++pass) ShatterPieces(c, self, pass, t, hasComponent);
  if (memory::Ref<CompactWorldObject>(self).breakable != 0) {
    // Selects the variant whose mask the static pieces are built from, replacing the one left by
    // the last pass.
    ShatterSetVariant(c, self, 4);
    CompactWorldObjectStaticPieces(c, self);
  }
  // The passes above leave variant 2 or 4 selected, so a nonzero mode ends by selecting variant 1.
  if (mode != 0) ShatterSetVariant(c, self, 1);
  ShatterSound(c, self);
}
GUEST_ROUTINE(0x1099AA, CompactWorldObject::Shatter, Thiscall);

// With no hitting object the pieces scatter at random, and the 0 amount is never used because the
// impulse is worked out only for an aimed throw.
void CompactWorldObject::ShatterByHero(X86Context& c, uint32_t self) {
  HitEffect(c, self);
  Shatter(c, self, 1, 0.0f, 0);
}
GUEST_ROUTINE(0x10A0B4, CompactWorldObject::ShatterByHero, Thiscall);

}  // namespace members
