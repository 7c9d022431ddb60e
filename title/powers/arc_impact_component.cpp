/*
 * Implements a power component that swings around its hero, flies out along the hero's facing and
 * damages what it finds where it comes down. AttachArcImpactComponent allocates and registers it,
 * and Construct fixes the stats, the chance rolls, the start point and the ground mark once.
 * Update then drives everything from a state number, a timer whose rate changes by state, and a
 * step count that sets how far along the throw it is. When the flight ends, Update calls Impact a
 * single time, then fades the mark and deletes the component. Draw only reads what the other
 * methods stored.
 */
#include "title/powers/arc_impact_component.h"

#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "host/runtime/memory.h"
#include "title/hero/player_slots.h"
#include "title/powers/power_base.h"
#include "title/powers/power_components.h"
#include "title/powers/power_steps.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/effects/entries.h"
#include "title/core/missing_items.h"

namespace powers {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

namespace {

// Attach and Update reach Construct and Impact through these guest addresses, the same ones
// GUEST_ROUTINE registers further down. The signatures here must be kept in step with those
// definitions, leaving out the context argument.
constexpr Entry<kArcImpactConstructAt, Thiscall,
                uint32_t(uint32_t self, uint32_t hero, int32_t level, uint32_t stats, float distance)>
    kArcConstruct;
constexpr Entry<kArcImpactImpactAt, Thiscall, void(uint32_t self)> kArcImpact;
constexpr Entry<0x402CD, Thiscall,
                uint32_t(uint32_t self, float x, float y, float z, float a0, float a1, float a2, float a3, float a4,
                         float a5, float a6, float a7, float a8, float a9, float a10, float a11, float a12, float a13)>
    kArcSpawnEffectAt;
constexpr Entry<0x453C2, Cdecl, void(float strength, int32_t flag)> kArcRumbleAllPlayers;

constexpr guest::ImageConstant<float, 0x1B3D70> kArcOne;
constexpr guest::ImageConstant<float, 0x1B47FC> kArcTilt;
// Shared by several lengths: the reach and radius stats, the amount the throw stops short, and the
// offset of the impact point. Changing it moves all of them together.
constexpr guest::ImageConstant<float, 0x1B4994> kArcRadiusScale;
constexpr guest::ImageConstant<float, 0x1B4954> kArcChanceScale;
constexpr guest::ImageConstant<float, 0x1B58D8> kArcKnockScale;
constexpr guest::ImageConstant<float, 0x1BDD08> kArcRate;
constexpr guest::ImageConstant<float, 0x1B4948> kArcMarkProbe;
constexpr guest::ImageConstant<float, 0x1B5218> kArcMarkRise;
constexpr guest::ImageConstant<float, 0x1B4E60> kArcEffectA;
constexpr guest::ImageConstant<float, 0x1B4B3C> kArcEffectB;
constexpr guest::ImageConstant<float, 0x1B49E8> kArcEffectC;
constexpr guest::ImageConstant<float, 0x1B5918> kArcEffectD;
constexpr guest::ImageConstant<float, 0x1B8490> kArcEffectE;
constexpr guest::ImageConstant<float, 0x1B49B8> kArcThrowStep;
constexpr guest::ImageConstant<float, 0x1BA3A8> kArcPhaseEnd;
constexpr guest::ImageConstant<float, 0x1BDD48> kArcSwingEnd;
constexpr guest::ImageConstant<float, 0x1B4FEC> kArcSwingRadius;
constexpr guest::ImageConstant<float, 0x1BDD44> kArcRiseRate;
constexpr guest::ImageConstant<float, 0x1BD5D8> kArcRiseLift;
constexpr guest::ImageConstant<float, 0x1BBD90> kArcRiseDamping;
constexpr guest::ImageConstant<float, 0x1BDD4C> kArcRiseEnd;
constexpr guest::ImageConstant<float, 0x1B8434> kArcFallLift;
constexpr guest::ImageConstant<float, 0x1B49E0> kArcFloorProbe;
constexpr guest::ImageConstant<float, 0x1BDD58> kArcFallGrowth;
constexpr guest::ImageConstant<float, 0x1BDD54> kArcFallEnd;
constexpr guest::ImageConstant<float, 0x1BDD50> kArcLandedRate;
constexpr guest::ImageConstant<float, 0x1BA744> kArcMarkFade;
constexpr guest::ImageConstant<float, 0x1B5920> kArcMarkFadeScale;
constexpr guest::ImageConstant<float, 0x1B7F50> kArcEffectBack;
constexpr guest::ImageConstant<float, 0x1B4788> kArcRumblePerLevel;
constexpr guest::ImageConstant<float, 0x1B4A68> kArcRumbleBase;
constexpr guest::ImageConstant<float, 0x1B4A6C> kArcImpactSize;
constexpr guest::ImageConstant<float, 0x1B4A1C> kArcRingScale;
constexpr guest::ImageConstant<float, 0x1B4B34> kArcRingWidth;
constexpr guest::ImageConstant<float, 0x1B7AD0> kArcBoxHeight;
constexpr guest::Global<uint8_t, 0x2C301C> kArcTeardown;

// These are addresses of the names themselves and go straight to the finders. The two sound
// constants are one step further away: ArcPlayNamed loads a word from them to get the name's
// address.
constexpr uint32_t kArcModelName = 0x1BDD24, kArcModelSecondName = 0x1BDD34;
constexpr uint32_t kArcMarkName = 0x1BDD18, kArcMarkSecondName = 0x1BDD0C;
constexpr uint32_t kArcStartSoundName = 0x1E39A4, kArcImpactSoundName = 0x1E39A8;  // image words naming the items
constexpr uint32_t kArcFloorTree = 0x2AFD54, kArcZeroVector = 0x2AFA3C;
constexpr uint32_t kArcRingParticles = 0x44BC58, kArcPowerKey = 0x1BB448;
constexpr uint32_t kArcHeroPackRecord = 608, kArcHeroPlayerSlot = 872, kArcHeroNoFloor = 978, kArcHeroState = 1872;
// Both bits belong to the low word of the 64-bit state mask, which is why the code casts the mask
// to uint32_t before testing or clearing them.
constexpr uint32_t kArcStateGone = 0x800000, kArcStateThrowing = 0x20000000;
constexpr int32_t kArcStateDown = 12;
constexpr uint32_t kArcExcludeLow = 0x800200, kArcExcludeHigh = 44;
constexpr uint32_t kArcHitKind = 0x08000060, kArcKnockKind = 0x10000060, kArcSecondHitBit = 0x800;
// Offsets from the component, not from the effect: Update adds them directly to self, giving 280
// and 232. They must follow any change in where the effect sits.
constexpr uint32_t kArcEffectPosition = 144 + 136, kArcEffectGridNode = 144 + 88;
constexpr int32_t kArcRingCount = 500, kArcMarkSpinPerTick = 250, kArcMarkColour = 50, kArcMarkGreen = 200;

ArcImpactComponent& Arc(uint32_t self) { return memory::Ref<ArcImpactComponent>(self); }

// Two loads: the hero holds a pointer to a record, and the first word of that record is the pack.
uint32_t ArcPack(uint32_t hero) { return memory::Load32(memory::Load32(hero + kArcHeroPackRecord)); }

// The virtual call returns the address of the position, and the vector is copied out here, so
// callers hold a snapshot that does not follow the object. Impact also uses this on the objects it
// hits, not just on heroes.
Vec3f ArcHeroPosition(X86Context& c, uint32_t hero) {
  return memory::Ref<Vec3f>(guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, PowerObjectSlot(hero, 1), hero));
}

double ArcHeroHeight(X86Context& c, uint32_t hero) {
  return guest::CallAt<Thiscall, float(uint32_t)>(c, PowerObjectSlot(hero, 7), hero);
}

// Looks the sample up in the hero's pack each time it plays, so no sound handle is kept in the
// component.
void ArcPlayNamed(X86Context& c, uint32_t self, uint32_t nameWord) {
  const uint32_t hero = Arc(self).hero;
  const uint32_t item = core::FindExpectedSample(c, "powers", ArcPack(hero), memory::Load32(nameWord));
  script::kPlaySound(c, item, hero, 1.0f);
}

// position = start + velocity x t
void ArcAlongThrow(X86Context& c, uint32_t self, double t) {
  // Velocity is the whole displacement at t = 1, not a speed per tick: start.x 10, velocity.x 200
  // and t 0.25 give 60. Since each call works from start again, a new velocity.z changes the full
  // height, not just the slope from here on. Each product and sum is rounded separately, so
  // regrouping the terms can change the result.
  ArcImpactComponent& a = Arc(self);
  a.position = {float(fpu::Round(c, a.start.x + fpu::Round(c, a.velocity.x * t))),
                float(fpu::Round(c, a.start.y + fpu::Round(c, a.velocity.y * t))),
                float(fpu::Round(c, a.start.z + fpu::Round(c, a.velocity.z * t)))};
}

// The angle the back vector is turned by: the timer's integer part reduced by 0xFFFE, or the
// reduction of the integer indefinite when the timer has left the 32-bit range.
int32_t ArcTurnAngle(float timer) {
  const double v = timer;
  // NaN fails both comparisons and leaves here too. The result -2 is what -2147483648 % 65534
  // gives, as 65534 × 32769 is 2147483646.
  if (!(v > -2147483649.0 && v < 2147483648.0)) return -2;
  // The remainder keeps the timer's sign: 70000 gives 4466 and -70000 gives -4466.
  return int32_t(v) % 0xFFFE;
}

// Rebuilds back from the fixed axis on every call: the axis is turned by the timer's angle, then
// carried through the hero matrix saved at construction. Nothing accumulates from tick to tick,
// and a hero who turns afterwards does not affect it.
void ArcTurnBack(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  const uint32_t m = frame.Alloc(48), turned = frame.Alloc(12);
  memory::FillGuest(m, 0, 48);
  math::kMatrix43SetIdentity(c, m);
  math::kRotateAboutAxis(c, m, 1, ArcTurnAngle(Arc(self).timer));
  math::kTransformVector(c, self + offsetof(ArcImpactComponent, back), m, self + offsetof(ArcImpactComponent, axis));
  // The result goes to a scratch vector first, so back is never both source and destination of the
  // transform.
  math::kTransformPoint(c, turned, self + offsetof(ArcImpactComponent, heroMatrix),
                     self + offsetof(ArcImpactComponent, back));
  Arc(self).back = memory::Ref<Vec3f>(turned);
}

}  // namespace

// Returns 0 when the hero already has this component, when the allocation fails or when adding it
// fails. A second attach therefore leaves the running component untouched. Once handed to
// AddPowerComponentOrDelete, the new object is not used again here.
uint8_t AttachArcImpactComponent(X86Context& c, uint32_t hero, int32_t level, uint32_t stats, float distance) {
  if (FindPowerComponent(c, hero, kArcImpactTypeId)) return 0;
  const uint32_t at = core::kOperatorNew(c, uint32_t(sizeof(ArcImpactComponent)));
  if (!at) return 0;
  kArcConstruct(c, at, hero, level, stats, distance);
  return AddPowerComponentOrDelete(c, hero, at) ? 1 : 0;
}
GUEST_ROUTINE(0x9B4BD, AttachArcImpactComponent, guest::Cdecl);

uint32_t ArcImpactComponent::Construct(X86Context& c, uint32_t self, uint32_t hero, int32_t level, uint32_t stats,
                                       float distance) {
  components::kRegisteredObjectConstruct(c, self, hero);
  // The first 12 bytes keep what the base constructor wrote. The rest must be cleared before any
  // field is set, and later code relies on these zeros, for example knockStrength when the
  // knock-back roll fails.
  memory::FillGuest(self + 12, 0, sizeof(ArcImpactComponent) - 12);
  ArcImpactComponent& a = Arc(self);
  a.vtable = kArcImpactVtable;
  a.hero = hero;
  a.level = level;

  {
    const Vec3f p = ArcHeroPosition(c, hero);
    const float z = float(fpu::Round(c, p.z + ArcHeroHeight(c, hero)));
    const float ea = kArcEffectA(), eb = kArcEffectB(), ec = kArcEffectC();
    kArcSpawnEffectAt(c, self + offsetof(ArcImpactComponent, effect), p.x, p.y, z, 0.0f, ea, 0.0f, eb, 0.0f, ea,
                      0.0f, eb, ec, ec, kArcEffectD(), kArcEffectE(), 0.0f, 0.0f);
  }

  const uint32_t pack = ArcPack(hero);
  a.modelSecond = core::FindExpectedPicture(c, "powers", pack, kArcModelSecondName);
  a.model = core::FindExpectedModel(c, "powers", pack, kArcModelName);
  a.markModel = core::FindExpectedModel(c, "powers", pack, kArcMarkName);
  a.markModelSecond = core::FindExpectedPicture(c, "powers", pack, kArcMarkSecondName);

  a.scale = kStatTableGetNamed13(c, stats, level);
  {
    const int32_t playerLevel =
        hero::PlayerSlotOf(int32_t(memory::Load32(hero + kArcHeroPlayerSlot))).level;
    const double growth = memory::Ref<StatTableRef>(stats).valueGrowth;
    // Growth counts from player level 1, where the factor is just kArcOne. With growth 0.05, a
    // level 11 player adds 0.5 to it.
    const double factor = fpu::Round(c, kArcOne() + fpu::Round(c, growth * double(playerLevel - 1)));
    const float v = float(fpu::Round(c, double(kStatTableGetNamed16(c, stats, level)) * factor));
    a.value = v;
    a.damage = v;
  }
  a.reach = float(fpu::Round(c, double(kStatTableGetNamed00(c, stats, level)) * kArcRadiusScale()));
  a.radius = float(fpu::Round(c, double(kStatTableGetNamed02(c, stats, level)) * kArcRadiusScale()));

  components::kGetAttachedWorldMatrix(c, hero, self + offsetof(ArcImpactComponent, heroMatrix));
  // Drops the matrix's translation so that ArcTurnBack gets a pure direction out of
  // kTransformPoint, instead of one shifted by the hero's place in the world.
  a.heroMatrix[9] = a.heroMatrix[10] = a.heroMatrix[11] = 0.0f;
  a.knockBack = 0;
  a.secondHit = 0;

  // Takes the low 16 bits, 0 to 65535, of a fresh random number. Both rolls are made whatever
  // their outcome, so construction takes two numbers from the generator here every time. The
  // comparison is strict: a draw of 0 still fails against a chance of 0.
  const auto fraction = [&] { return fpu::Round(c, double(math::kRandomNext(c) & 0xFFFF) * kArcChanceScale()); };
  if (fraction() < kStatTableGetNamed09(c, stats, level)) {
    a.knockBack = 1;
    a.knockStrength = float(fpu::Round(c, double(kStatTableGetNamed10(c, stats, level)) * kArcKnockScale()));
  }
  if (fraction() < kStatTableGetNamed11(c, stats, level)) a.secondHit = 1;

  guest::StackFrame frame(c);
  const uint32_t scratch = frame.Alloc(12);
  a.axis = {0.0f, kArcOne(), kArcTilt()};
  math::kVec3fNormalize(c, self + offsetof(ArcImpactComponent, axis), scratch);
  a.timer = 0.0f;
  a.rate = kArcRate();
  a.words392[3] = 0;
  a.steps = 0;
  a.state = 0;
  a.distance = distance;

  const Vec3f p = ArcHeroPosition(c, hero);
  a.position = {p.x, p.y, float(fpu::Round(c, p.z + ArcHeroHeight(c, hero)))};
  // Start stays fixed from here on; both the swing and the throw are measured from it, even if the
  // hero moves.
  a.start = a.position;

  camera::kDirectionFromAngle16(c, hero, self + offsetof(ArcImpactComponent, facing));
  const Vec3f f = a.facing;
  // Points against the facing, with its own tilt in z, until the first ArcTurnBack replaces it.
  a.back = {-f.x, -f.y, kArcTilt()};
  math::kVec3fNormalize(c, self + offsetof(ArcImpactComponent, back), scratch);
  a.thrown = 0;

  const Vec3f hp = ArcHeroPosition(c, hero);
  const double d = distance;
  // The mark lies at the full distance along the facing: hero x 100, facing x 1 and distance 300
  // give 400. Unlike start, it is not raised by the hero's height.
  a.mark = {float(fpu::Round(c, hp.x + fpu::Round(c, f.x * d))), float(fpu::Round(c, hp.y + fpu::Round(c, f.y * d))),
            float(fpu::Round(c, hp.z + fpu::Round(c, f.z * d)))};
  // With this hero byte set, the mark keeps the height worked out above; otherwise it is placed
  // kArcMarkRise from the floor found there.
  if (memory::Load8(hero + kArcHeroNoFloor) == 0) {
    const Vec3f m = a.mark;
    const double floor = core::kFloorHeightAt(c, memory::Load32(kArcFloorTree), m.x, m.y, m.z, kArcMarkProbe());
    a.mark.z = float(fpu::Round(c, floor + kArcMarkRise()));
  }
  a.markLevel = 0;
  return self;
}
GUEST_ROUTINE(kArcImpactConstructAt, ArcImpactComponent::Construct, guest::Thiscall);

void ArcImpactComponent::Destroy(X86Context& c, uint32_t self) {
  Arc(self).vtable = kArcImpactVtable;
  const uint32_t hero = Arc(self).hero;
  const uint64_t mask = core::kGetStateMask(c, hero);
  // Clears one bit of the low word and writes the high word back as it was read, so the hero's
  // other states survive. It is done on every destruction, including one that comes before the
  // throw has ended.
  core::kSetStateMask(c, hero, uint32_t(mask) & ~kArcStateThrowing, uint32_t(mask >> 32));
  effects::kEffectLightDestroy(c, self + offsetof(ArcImpactComponent, effect));
  components::kRegisteredObjectDestroy(c, self);
}
GUEST_ROUTINE(kArcImpactDestroyAt, ArcImpactComponent::Destroy, guest::Thiscall);

uint32_t ArcImpactComponent::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  // Bit 0 of flags asks for the memory to be freed as well; without it the object is only torn
  // down. The returned self is then just an address and must not be read through.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kArcImpactDeletingDestructorAt, ArcImpactComponent::DeletingDestructor, guest::Thiscall);

// 0 whenever the step has deleted the component, so the walk never touches it again.
uint8_t ArcImpactComponent::Update(X86Context& c, uint32_t self) {
  const uint32_t hero = Arc(self).hero;
  // While the teardown flag is 0, the hero's condition is not looked at and the component carries
  // on.
  if (kArcTeardown != 0 && ((uint32_t(core::kGetStateMask(c, hero)) & kArcStateGone) ||
                            int32_t(memory::Load32(hero + kArcHeroState)) == kArcStateDown)) {
    DeletePowerComponent(c, self);
    return 0;
  }
  ArcImpactComponent& a = Arc(self);
  // t is computed before steps is raised, and steps only counts once thrown is set. The tick that
  // sets thrown and the next one both use t = 0; the third uses one kArcThrowStep. The clamp stops
  // the flight at start + velocity.
  double t = fpu::Round(c, double(a.steps) * kArcThrowStep());
  if (t > kArcOne()) t = kArcOne();
  if (a.thrown) a.steps += 1;

  // The switch may change a.state, so the old value is kept. On the tick that lands, the check on
  // entered still turns back, while the later check on a.state already leaves the effect where it
  // is.
  const int32_t entered = a.state;
  switch (entered) {
    case 0:
      a.state = 1;
      ArcPlayNamed(c, self, kArcStartSoundName);
      // Returns before the timer is advanced, so state 1 begins with the timer still at 0.
      return 1;
    case 1: {
      const bool done = a.timer >= kArcPhaseEnd();
      if (a.timer < kArcSwingEnd()) {
        // The timer doubles as a 16-bit angle. The facing is rotated about z by it and scaled to
        // kArcSwingRadius: facing (1, 0, 0) after a quarter turn puts the position at start + (0,
        // radius, 0).
        const int32_t angle = fpu::Truncate(a.timer);
        const double cs = math::kCosAngle16(c, angle), sn = math::kSinAngle16(c, angle);
        const Vec3f f = a.facing;
        const double r = kArcSwingRadius();
        const double dx = fpu::Round(c, fpu::Round(c, f.x * cs) + fpu::Round(c, -f.y * sn));
        const double dy = fpu::Round(c, fpu::Round(c, f.y * cs) + fpu::Round(c, f.x * sn));
        const double dz = fpu::Round(c, fpu::Round(c, f.z * cs) + fpu::Round(c, 0.0 * sn));
        a.position = {float(fpu::Round(c, a.start.x + fpu::Round(c, dx * r))),
                      float(fpu::Round(c, a.start.y + fpu::Round(c, dy * r))),
                      float(fpu::Round(c, a.start.z + fpu::Round(c, dz * r)))};
      } else {
        a.thrown = 1;
        // The throw stops short of the mark by max(level + 1, 4) units of kArcRadiusScale: level 2
        // gives 4, level 6 gives 7. The velocity is recomputed on each tick spent in this branch.
        int32_t n = a.level + 1;
        if (n < 4) n = 4;
        const double reach = fpu::Round(c, a.distance - fpu::Round(c, double(n) * kArcRadiusScale()));
        const Vec3f f = a.facing;
        a.velocity = {float(fpu::Round(c, f.x * reach)), float(fpu::Round(c, f.y * reach)),
                      float(fpu::Round(c, f.z * reach))};
        ArcAlongThrow(c, self, t);
      }
      // This has to come after the branch above, which writes all of velocity and would overwrite
      // the lift in z. From state 2 on, x and y are kept and only z is replaced.
      if (done) {
        a.timer = 0.0f;
        a.rate = kArcRiseRate();
        a.velocity.z = kArcRiseLift();
        a.state = 2;
      }
      break;
    }
    case 2:
      a.rate = float(fpu::Round(c, double(a.rate) * kArcRiseDamping()));
      ArcAlongThrow(c, self, t);
      // This test fires when the timer is below its limit, whereas states 1 and 3 wait for it to
      // climb past one. The sign of the rate therefore matters when tuning.
      if (kArcRiseEnd() > a.timer) {
        a.rate = kArcRate();
        a.state = 3;
        a.velocity.z = kArcFallLift();
        // The point reached at t = 1 with the new velocity.z. The floor is looked up once, there,
        // and not under the moving position.
        const Vec3f land = {float(fpu::Round(c, double(a.start.x) + a.velocity.x)),
                            float(fpu::Round(c, double(a.start.y) + a.velocity.y)),
                            float(fpu::Round(c, double(a.start.z) + a.velocity.z))};
        const double floor =
            core::kFloorHeightAt(c, memory::Load32(kArcFloorTree), land.x, land.y, land.z, kArcFloorProbe());
        // Stored lower than the floor found, by the probe distance, so the position must sink that
        // far past it before state 3 counts it as a landing.
        a.floor = float(fpu::Round(c, floor - kArcFloorProbe()));
      }
      break;
    case 3:
      a.rate = float(fpu::Round(c, double(a.rate) * kArcFallGrowth()));
      ArcAlongThrow(c, self, t);
      // Either limit ends the fall, so the impact still happens if the position never gets below
      // the stored floor.
      if (a.timer > kArcFallEnd() || a.floor > a.position.z) {
        a.timer = 0.0f;
        a.state = 4;
        a.rate = kArcLandedRate();
        a.velocity = memory::Ref<Vec3f>(kArcZeroVector);
        // Runs after ArcAlongThrow and before ArcTurnBack, so Impact sees this tick's position but
        // the back vector of the tick before. State is already 4, which keeps it from being called
        // again.
        kArcImpact(c, self);
      }
      break;
    case 4:
      a.markLevel = fpu::Truncate(fpu::Round(c, fpu::Round(c, double(kArcMarkFade()) * a.timer) * kArcMarkFadeScale()));
      if (a.timer > kArcPhaseEnd()) {
        // The component is gone after this call; returning at once avoids the timer and effect
        // writes below.
        DeletePowerComponent(c, self);
        return 0;
      }
      break;
    default:
      break;
  }

  if (entered != 4) ArcTurnBack(c, self);

  // Added after the switch, so each state sees the timer left by the previous tick. A state that
  // resets it to 0 hands the next one a timer equal to the new rate.
  a.timer = float(fpu::Round(c, double(a.timer) + a.rate));
  if (a.state != 4) {
    const double k = kArcEffectBack();
    // The effect sits kArcEffectBack away from the position, against the back vector. The new
    // place is written before its grid node is moved.
    memory::Ref<Vec3f>(self + kArcEffectPosition) = {
        float(fpu::Round(c, a.position.x - fpu::Round(c, a.back.x * k))),
        float(fpu::Round(c, a.position.y - fpu::Round(c, a.back.y * k))),
        float(fpu::Round(c, a.position.z - fpu::Round(c, a.back.z * k)))};
    core::kCellGridMove(c, self + kArcEffectGridNode);
  }
  return 1;
}
GUEST_ROUTINE(kArcImpactUpdateAt, ArcImpactComponent::Update, guest::Thiscall);

void ArcImpactComponent::Impact(X86Context& c, uint32_t self) {
  const uint32_t hero = Arc(self).hero;
  const int32_t level = Arc(self).level;
  kArcRumbleAllPlayers(
      c, float(fpu::Round(c, fpu::Round(c, double(level) * kArcRumblePerLevel()) + kArcRumbleBase())), 0);

  guest::StackFrame frame(c);
  // The list has one word more than the loop below will handle, and the query is given that larger
  // size.
  const uint32_t point = frame.Alloc(12), mask = frame.Alloc(8), found = frame.Alloc(4 * (kArcImpactCapacity + 1)),
                 push = frame.Alloc(12), scratch = frame.Alloc(12);
  // The effect point is pushed off the landing position by at least three units of
  // kArcRadiusScale: levels 1 to 3 all use 3, level 5 uses 5. The damage box below is still
  // centred on the position itself.
  const int32_t k = level < 3 ? 3 : level;
  const double s = fpu::Round(c, double(k) * kArcRadiusScale());
  const Vec3f p = Arc(self).position, b = Arc(self).back;
  memory::Ref<Vec3f>(point) = {float(fpu::Round(c, p.x - fpu::Round(c, b.x * s))),
                               float(fpu::Round(c, p.y - fpu::Round(c, b.y * s))),
                               float(fpu::Round(c, p.z - fpu::Round(c, b.z * s)))};
  components::kSpawnImpactEffect(c, point, kArcImpactSize(), 1, 2, 4, 0, 0);
  components::kAttachTypedComponentE(c, hero, point, float(fpu::Round(c, double(Arc(self).radius) * kArcRingScale())),
                            kArcRingWidth(), kArcRingCount, 0, kArcRingParticles, 0);
  ArcPlayNamed(c, self, kArcImpactSoundName);

  memory::Store32(mask, kArcExcludeLow);
  memory::Store32(mask + 4, kArcExcludeHigh);
  // The mask must be in place before the query and popped straight after it, or it would stay in
  // force for later queries.
  core::kPushQueryExcludeMask(c, mask);
  const double r = Arc(self).radius, h = kArcBoxHeight();
  // A box, not a circle: with radius 100, an object about 141 away on the diagonal can still be
  // inside. Height is bounded separately by kArcBoxHeight.
  core::kQueryObjectsInBox(c, float(fpu::Round(c, p.x - r)), float(fpu::Round(c, p.y - r)), float(fpu::Round(c, p.z - h)),
                        float(fpu::Round(c, p.x + r)), float(fpu::Round(c, p.y + r)), float(fpu::Round(c, p.z + h)),
                        found, kArcImpactCapacity + 1);
  core::kPopQueryExcludeMask(c);

  // The knock-back kind replaces the plain one, while the second-hit bit is added to either. With
  // both rolls passed the kind is 0x10000860.
  uint32_t kind = Arc(self).knockBack ? kArcKnockKind : kArcHitKind;
  if (Arc(self).secondHit) kind |= kArcSecondHitBit;
  for (int32_t i = 0; i < kArcImpactCapacity; ++i) {
    const uint32_t o = memory::Load32(found + 4 * uint32_t(i));
    // A zero word ends the list, so an empty result does no damage.
    if (o == 0) break;
    mainloop::kTryHeroPowerProc(c, o, hero, kArcPowerKey);
    // Cleared on every pass because the buffer is shared; without knock-back the damage call gets
    // a zero push.
    memory::Ref<Vec3f>(push) = {0.0f, 0.0f, 0.0f};
    if (Arc(self).knockBack) {
      const Vec3f op = ArcHeroPosition(c, o);
      const Vec3f at = Arc(self).position;
      // Points from the landing position to the object, so targets are driven outwards.
      // Normalizing first makes the push the same strength at any distance inside the box.
      memory::Ref<Vec3f>(push) = {float(fpu::Round(c, double(op.x) - at.x)), float(fpu::Round(c, double(op.y) - at.y)),
                                  float(fpu::Round(c, double(op.z) - at.z))};
      math::kVec3fNormalize(c, push, scratch);
      const double strength = Arc(self).knockStrength;
      const Vec3f d = memory::Ref<Vec3f>(push);
      memory::Ref<Vec3f>(push) = {float(fpu::Round(c, d.x * strength)), float(fpu::Round(c, d.y * strength)),
                                  float(fpu::Round(c, d.z * strength))};
    }
    const float damage = Arc(self).damage;
    mainloop::kApplyDamage(c, o, hero, damage, damage, kind, 0, 0, 0, push);
  }
}
GUEST_ROUTINE(kArcImpactImpactAt, ArcImpactComponent::Impact, guest::Thiscall);

void ArcImpactComponent::Draw(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  const uint32_t m = frame.Alloc(48), r = frame.Alloc(48), colours = frame.Alloc(8);
  {
    const Vec3f p = Arc(self).position, b = Arc(self).back;
    math::kSetFromDirection(c, m, p.x, p.y, p.z, b.x, b.y, b.z, Arc(self).scale);
    core::kSetModelDrawLevel(c, 96);
    core::kDrawModel(c, Arc(self).model, Arc(self).modelSecond, p.x, p.y, p.z, 1, m, 0, -1, -1);
    core::kResetModelDrawState(c);
  }
  const Vec3f mark = Arc(self).mark;
  // The multiplication is unsigned, so a large tick count wraps around instead of overflowing.
  // kArcFloorProbe is passed here as well, so that constant affects the mark and not only the
  // floor lookups.
  math::kSetRotationZScale(c, m, mark.x, mark.y, mark.z, int32_t(uint32_t(state::GameTick) * kArcMarkSpinPerTick),
                        kArcFloorProbe());
  math::kMatrix43SetIdentity(c, r);
  math::kRotateAboutAxis(c, r, 1, -0x8000);
  // Combines a half turn, 0x8000 of 0x10000, with the spin. The matrix m is reused from the first
  // model, which must already have been drawn.
  math::kMatrix43Multiply(c, m, m, r);
  memory::Store16(colours, kArcMarkColour);
  memory::Store16(colours + 2, kArcMarkGreen);
  memory::Store16(colours + 4, kArcMarkColour);
  // Mark level is 0 until state 4 and then follows the timer. It feeds both this fourth colour
  // word, cut to 16 bits, and the draw level below.
  memory::Store16(colours + 6, uint16_t(Arc(self).markLevel));
  core::kSetDrawColourOffsets(c, colours);
  core::kResetDrawColourState(c);
  core::kSetModelDrawLevel(c, Arc(self).markLevel);
  core::kSetModelDrawFlag(c);
  core::kDrawModel(c, Arc(self).markModel, Arc(self).markModelSecond, mark.x, mark.y, mark.z, 4, m, 0, -1, -1);
  // The draw level, flag and colour offsets set for the mark are shared drawing state, so they are
  // put back before returning.
  core::kResetModelDrawState(c);
  core::kLoadDrawSettings(c);
}
GUEST_ROUTINE(kArcImpactDrawAt, ArcImpactComponent::Draw, guest::Thiscall);

}  // namespace powers
