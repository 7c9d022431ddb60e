// Particle emission and particle groups: the emission entry with its view test and load
// shedding, the writer that fills bin pages with quantised vertices, the group handles and
// the random spray that effects aim with an emitter shape.

#include "title/effects/particle_emission.h"

#include <algorithm>
#include <cmath>

#include "host/runtime/fpu.h"
#include "title/effects/particle_templates.h"
#include "title/effects/quantise.h"
#include "title/libs/entries.h"
#include "title/math/constants.h"
#include "title/math/random.h"
#include "title/math/entries.h"
#include "title/camera/entries.h"
#include "title/components/entries.h"
#include "title/effects/entries.h"

namespace effects {
namespace {

using guest::Cdecl;

constexpr guest::ImageConstant<float, 0x1BA424> kEmitVelocityFactor;
constexpr guest::ImageConstant<float, 0x1B47F8> kEmitLoadFactor;
constexpr guest::ImageConstant<float, 0x1B58D4> kEmitViewMargin;
constexpr guest::ImageConstant<float, 0x1B3D48> kEmitPreAgeThreshold;
constexpr guest::ImageConstant<float, 0x1B4948> kEmitTicksPerSecond;
constexpr guest::ImageConstant<float, 0x1B7B38> kEmitTickDuration;
constexpr guest::ImageConstant<float, 0x1BA420> kEmitStreakFactor;

// The range is symmetric, so -32768 is not produced.
constexpr int32_t kVelocityLimit = 32767;
// A group handle keeps its slot in the low byte and a serial number above it.
constexpr uint32_t kGroupSlotMask = 0xFF;

// Velocities saturate, 40000 becoming 32767, so a fast particle keeps its direction of travel on
// each axis. Positions below keep their low bits instead.
int16_t VelocityWord(int32_t v) { return int16_t(std::clamp(v, -kVelocityLimit, kVelocityLimit)); }
// The low 16 bits of the truncated coordinate; one the conversion cannot hold gives 0.
int16_t PositionWord(double v) { return QuantisedWord(v); }

ParticleBin& BinOf(uint32_t table, uint32_t binIndex) {
  return memory::Ref<ParticleBin>(table + binIndex * uint32_t(sizeof(ParticleBin)));
}

// Slot 0 is left out because WriteParticles tests it separately; both tests together mean that no
// slot is free.
bool AnySlotFreeAfterFirst() {
  for (int32_t slot = 1; slot < kParameterSlotCount; ++slot)
    if (SlotInUse(slot) == kSlotFree) return true;
  return false;
}

// 0 cannot serve here because it is a valid slot index.
constexpr int32_t kNoGroup = -1;

// The slot of the group a handle names, or kNoGroup when the handle is not (or no longer) valid.
int32_t ValidGroup(uint32_t handle) {
  // Handle 0x504 names slot 4 and holds only while that group's id is still 0x504; a reused slot
  // has another serial. Zero needs its own test, as an unused slot 0 has id 0 and would match it.
  const uint32_t slot = handle & kGroupSlotMask;
  if (handle == 0 || slot >= kParticleGroupCount || Group(slot).id != handle) return kNoGroup;
  return int32_t(slot);
}

// One coordinate of the spray's offset: (r - 1/2) * spread.
double SprayOffset(X86Context& c, uint16_t spread) {
  // A value r of 0.75 with a spread of 8 gives 2, so offsets fall on both sides of the centre.
  const double r = camera::kRandomFloat(c);
  return fpu::Round(c, fpu::Round(c, r - math::kHalf()) * double(spread));
}

}  // namespace

// Writes `count` vertices to the definition's bin in the current emission target and returns 1.
// Both refusals, no free slot and no free page, return 0 before anything is changed, so callers
// need not undo a failed write.
uint8_t WriteParticles(X86Context& c, uint32_t def, uint32_t position, uint32_t velocity, float preAge,
                       int32_t count) {
  DrawableDef& d = memory::Ref<DrawableDef>(def);
  ParticleBin& bin = BinOf(ParticleEmissionTarget, d.binIndex);
  // Only a definition without live particles needs a slot; one with live particles already has its
  // own.
  if (d.liveCount == 0 && SlotInUse(0) != kSlotFree && !AnySlotFreeAfterFirst()) return 0;
  // One emission never straddles two pages.
  if (bin.writeCount + count > int32_t(kPageVertexCount)) {
    // A reset bin has no page but a full write count, so its first emission also comes here: 256 +
    // 1 is more than 256.
    const uint32_t page = ParticlePageFreeList;
    if (page == 0) return 0;
    if (bin.lastPage != 0) memory::Store32(bin.lastPage, page);
    // The new page's own link is not cleared and still points into the free list. The chain
    // therefore ends at lastPage, not at a zero link, and a walk has to stop there.
    bin.lastPage = page;
    ParticlePageFreeList = NextPage(page);
    if (bin.firstPage == 0) bin.firstPage = page;
    bin.writeCount = 0;
  }
  // Comes after the page is secured, so a refusal takes no slot, and before liveCount grows and
  // d.slot is read below.
  if (d.liveCount == 0) kAcquireParameterSlot(c, def);
  const int32_t first = bin.writeCount;
  bin.writeCount += count;
  d.liveCount += count;
  const uint32_t vertices = PageVertices(bin.lastPage) + uint32_t(first) * uint32_t(sizeof(ParticleVertex));

  const math::Vec3f p = memory::Ref<math::Vec3f>(position);
  const math::Vec3f v = memory::Ref<math::Vec3f>(velocity);
  const double factor = kEmitVelocityFactor();
  // x and y are the same for new and pre-aged particles; only z depends on the branch, because
  // gravity acts on it.
  const int32_t vx = TruncateToInt32(fpu::Round(c, double(v.x) * factor));
  const int32_t vy = TruncateToInt32(fpu::Round(c, double(v.y) * factor));
  for (int32_t i = 0; i < count; ++i) {
    ParticleVertex& out = memory::Ref<ParticleVertex>(vertices + uint32_t(i) * uint32_t(sizeof(ParticleVertex)));
    out.slotWord = int16_t(d.slot * 4);
    int32_t vz;
    // Written as a negated comparison, so a preAge that is not a number is treated as a new
    // particle.
    if (!(double(preAge) > kEmitPreAgeThreshold())) {
      out.birth = ParticleClock;
      out.position[0] = PositionWord(p.x);
      out.position[1] = PositionWord(p.y);
      out.position[2] = PositionWord(p.z);
      vz = TruncateToInt32(fpu::Round(c, double(v.z) * factor));
    } else {
      // Born earlier: moved back along its path as the vertex program would have moved it.
      const int32_t t = TruncateToInt32(fpu::Round(c, double(preAge) * kEmitTicksPerSecond()));
      const double dt = fpu::Round(c, double(t) * kEmitTickDuration());
      const double g = d.gravity;
      // The upward speed at birth. With t = 2 and gravity 0.5 it is v.z - 32; the fall term below
      // is then 0.5 * 2 * 2 = 2.
      const double vz0 = fpu::Round(c, double(v.z) - fpu::Round(c, double(32 * t) * g));
      out.position[0] = PositionWord(fpu::Round(c, double(p.x) - fpu::Round(c, double(v.x) * dt)));
      out.position[1] = PositionWord(fpu::Round(c, double(p.y) - fpu::Round(c, double(v.y) * dt)));
      const double fall = fpu::Round(c, fpu::Round(c, g * double(t)) * double(t));
      out.position[2] = PositionWord(fpu::Round(c, fpu::Round(c, double(p.z) - fpu::Round(c, dt * vz0)) - fall));
      out.birth = int16_t(ParticleClock - t);
      vz = TruncateToInt32(fpu::Round(c, vz0 * factor));
    }
    out.velocity[0] = VelocityWord(vx);
    out.velocity[1] = VelocityWord(vy);
    out.velocity[2] = VelocityWord(vz);
    if (d.kind == 3) {
      // The odd vertices of a quad carry its corner (u, v) and corner number.
      static constexpr int16_t kCorners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      ParticleVertex& odd =
          memory::Ref<ParticleVertex>(vertices + uint32_t(2 * (i / 2) + 1) * uint32_t(sizeof(ParticleVertex)));
      // Has to follow the velocity writes, since an odd vertex has just had this word overwritten
      // by vz. For i = 5 the vertex is 5 and the corner number 2, with (u, v) = (1, 1). The table
      // has four corners, so a kind 3 count may not exceed 8.
      odd.velocity[2] = int16_t(i / 2);
      if (i & 1) {
        out.velocity[0] = kCorners[i / 2][0];
        out.velocity[1] = kCorners[i / 2][1];
      }
    } else if (d.kind == 2 && i == 1) {
      // The pair draws a streak from the particle's place back along its path.
      const double half = math::kHalf();
      const double size = d.startSize;
      // Adding a half before truncating rounds to the nearest tick.
      int32_t length =
          TruncateToInt32(fpu::Round(c, std::fabs(fpu::Round(c, size * kEmitStreakFactor())) + half));
      // Keeps a visible streak from shrinking to nothing: size 0.6 with a product of 0.2 gives
      // 0.7, cut to 0, and is raised to 1.
      if (length == 0 && std::fabs(size) > half) length = 1;
      out.birth = int16_t(out.birth + length);
    }
  }
  return 1;
}
GUEST_ROUTINE(0x6023D, WriteParticles, Cdecl);

// Decides whether an emission happens, then hands it to WriteParticles and publishes the
// definition's parameters. An emission outside the view or shed by load returns early and adds
// nothing to the load.
void Emit(X86Context& c, uint32_t def, uint32_t position, uint32_t velocity, float preAge) {
  guest::StackFrame frame(c);
  // A copy on the guest stack, so that moving the point for the view test leaves the caller's
  // position unchanged for the write.
  const uint32_t point = frame.Alloc(sizeof(math::Vec3f));
  memory::MoveInGuest(point, position, sizeof(math::Vec3f));
  // A group's particles are written in its own coordinates; only the view test sees them moved.
  if (CurrentParticleGroup != 0)
    math::kTransformPoint(c, point, CurrentParticleGroup + offsetof(ParticleGroup, transform), point);
  if (EmissionCullFlag != 0 && components::kIsOutsideViewPlanes(c, point, kEmitViewMargin()) != 0) return;
  // The share of emissions to drop, capped at 1. At 0.25 those with r above 0.75 are dropped; at 1
  // every r above 0 is.
  double load = fpu::Round(c, double(ParticleLoad.Get()) * kEmitLoadFactor());
  if (load > math::kOne()) load = math::kOne();
  const double r = camera::kRandomFloat(c);
  if (r > fpu::Round(c, double(math::kOne()) - load)) return;
  DrawableDef& d = memory::Ref<DrawableDef>(def);
  const int32_t count = d.kind == 2 ? 2 : d.kind == 3 ? 8 : 1;
  if (WriteParticles(c, def, position, velocity, preAge, count) != 0) {
    // Read after the write, which may just have acquired the slot. The parameters are copied again
    // on each accepted emission, so the slot follows later changes to the definition.
    const int32_t slot = memory::Ref<DrawableDef>(def).slot;
    if (slot >= 0 && slot < kParameterSlotCount) {
      memory::MoveInGuest(ParameterSlotAt(slot), def + kParameterBlockOffset, kParameterBlockSize);
      memory::Store32(SlotInUseAt(slot), uint32_t(kSlotHeld));
    }
  }
  // A refused write still counts, so a full pool sheds more of what follows.
  ParticleLoad = ParticleLoad + (memory::Ref<DrawableDef>(def).lifetimeClass + 1) * count;
}
GUEST_ROUTINE(0x60571, Emit, Cdecl);

// Takes the first slot whose id is 0 and returns 0 when all are in use. Slot 4 with serial 5 gives
// handle 0x504. The bins are not reset here; DestroyParticleGroup leaves them empty for the next
// owner.
uint32_t CreateParticleGroup(X86Context& c) {
  for (uint32_t slot = 0; slot < kParticleGroupCount; ++slot) {
    ParticleGroup& g = Group(slot);
    if (g.id != 0) continue;
    const uint32_t handle = slot | ParticleGroupSerial << 8;
    ParticleGroupSerial = ParticleGroupSerial + 1;
    g.id = handle;
    math::kMatrix43SetIdentity(c, GroupAt(slot) + offsetof(ParticleGroup, transform));
    Group(slot).emptyUpdates = 0;
    return handle;
  }
  return 0;
}
GUEST_ROUTINE(0x5E4A7, CreateParticleGroup, Cdecl);

// From here on emissions go to the group's bins, which sit at its start, so one address serves as
// both group and bin table. An invalid handle leaves the current target as it was.
void BeginParticleGroup(uint32_t handle) {
  const int32_t slot = ValidGroup(handle);
  if (slot == kNoGroup) return;
  CurrentParticleGroup = GroupAt(uint32_t(slot));
  ParticleEmissionTarget = GroupAt(uint32_t(slot));
}
GUEST_ROUTINE(0x5E506, BeginParticleGroup, Cdecl);

// Any existing group ends the current one, not only the current group's own handle.
void EndParticleGroup(uint32_t handle) {
  if (ValidGroup(handle) == kNoGroup) return;
  CurrentParticleGroup = 0;
  ParticleEmissionTarget = kGlobalParticleBins;
}
GUEST_ROUTINE(0x5E534, EndParticleGroup, Cdecl);

// Copies the 48 bytes of the matrix, so the caller's may change afterwards. An invalid handle is
// ignored.
void SetParticleGroupTransform(uint32_t handle, uint32_t transform) {
  const int32_t slot = ValidGroup(handle);
  if (slot != kNoGroup)
    memory::MoveInGuest(GroupAt(uint32_t(slot)) + offsetof(ParticleGroup, transform), transform, 48);
}
GUEST_ROUTINE(0x5E564, SetParticleGroupTransform, Cdecl);

// Does not end the group: callers end a current group first.
void DestroyParticleGroup(uint32_t handle) {
  const int32_t slot = ValidGroup(handle);
  if (slot == kNoGroup) return;
  // Pages go back before the id is cleared, as a cleared id lets CreateParticleGroup hand out the
  // slot again.
  ReleaseParticleBins(GroupAt(uint32_t(slot)));
  Group(uint32_t(slot)).id = 0;
}
GUEST_ROUTINE(0x5E595, DestroyParticleGroup, Cdecl);

// Only the low byte is the answer; the rest of the handle stays in the result. For 0x504 that is
// 0x501 when valid and 0x500 when not, so the whole word is not a truth value.
uint32_t IsParticleGroupValid(uint32_t handle) { return (handle & ~0xFFu) | (ValidGroup(handle) != kNoGroup ? 1u : 0u); }
GUEST_ROUTINE(0x5E5C9, IsParticleGroupValid, Cdecl);

// Forgets the pages without returning them to the free list, which is why ReleaseParticleBins
// calls it last. The full write count makes the next emission take a page.
void ResetParticleBins(uint32_t table) {
  for (int32_t i = 0; i < kBinCount; ++i) BinOf(table, uint32_t(i)) = {0, 0, 0, int32_t(kPageVertexCount)};
}
GUEST_ROUTINE(0x5E3D8, ResetParticleBins, guest::Thiscall);

void ReleaseParticleBins(uint32_t table) {
  for (int32_t i = 0; i < kBinCount; ++i) {
    const ParticleBin bin = BinOf(table, uint32_t(i));
    if (bin.firstPage == 0) continue;
    for (uint32_t page = bin.firstPage;;) {
      // Read before the link is overwritten, which would otherwise lose the rest of the chain.
      // Pages A and B end up on the free list as B, A, then the old head.
      const uint32_t next = NextPage(page);
      memory::Store32(page, ParticlePageFreeList);
      ParticlePageFreeList = page;
      if (page == bin.lastPage) break;
      page = next;
    }
  }
  ResetParticleBins(table);
}
GUEST_ROUTINE(0x5E405, ReleaseParticleBins, guest::Thiscall);

// Leaves the transform all zero, not identity; CreateParticleGroup sets the identity when the
// group is handed out.
uint32_t ParticleGroup::Construct(uint32_t self) {
  ResetParticleBins(self);
  memory::FillGuest(self + offsetof(ParticleGroup, transform), 0, sizeof(ParticleGroup::transform));
  return self;
}
GUEST_ROUTINE(0x5FE9C, ParticleGroup::Construct, guest::Thiscall);

// Fills in a start position and a velocity. The random draws happen in a fixed order: three
// offsets, speed, spin, tilt. Reordering them would give the same sequence of numbers other
// meanings.
void RandomDirectionInCone(X86Context& c, uint32_t shape, uint32_t positionOut, uint32_t velocityOut) {
  const EmitterShape s = memory::Ref<EmitterShape>(shape);
  guest::StackFrame frame(c);
  const uint32_t offset = frame.Alloc(sizeof(math::Vec3f));
  const uint32_t m = frame.Alloc(48);
  const uint32_t m2 = frame.Alloc(48);
  const uint32_t d = frame.Alloc(sizeof(math::Vec3f));
  const uint32_t n = frame.Alloc(sizeof(math::Vec3f));
  const uint32_t turned = frame.Alloc(sizeof(math::Vec3f));

  const double a = SprayOffset(c, s.spread[2]);
  const double b = SprayOffset(c, s.spread[1]);
  const double cc = SprayOffset(c, s.spread[0]);
  // Drawn z first, so the last draw becomes x.
  memory::Ref<math::Vec3f>(offset) = {float(cc), float(b), float(a)};

  libs::kMemset(c, m, 0, 48);
  math::kMatrix43SetIdentity(c, m);
  // Both turns aim the emitter as a whole; the same matrix serves the offset here and the velocity
  // at the end.
  math::kRotateAboutAxis(c, m, 2, int32_t(s.turnZ));
  math::kRotateAboutAxis(c, m, 1, int32_t(s.turnY));
  math::kTransformPoint(c, positionOut, m, offset);
  math::Vec3f& out = memory::Ref<math::Vec3f>(positionOut);
  out.x = float(fpu::Round(c, double(out.x) + s.position[0]));
  out.y = float(fpu::Round(c, double(out.y) + s.position[1]));
  out.z = float(fpu::Round(c, double(out.z) + s.position[2]));

  const math::Vec3f base = {float(s.velocity[0]), float(s.velocity[1]), float(s.velocity[2])};
  memory::Ref<math::Vec3f>(n) = base;
  math::kVec3Normalize(c, n);
  const math::Vec3f unit = memory::Ref<math::Vec3f>(n);
  // One draw shared by the three components, so the speed changes but not the direction. A base of
  // (0, 0, 10) with r4 = 0.25 and a spread of 8 becomes (0, 0, 12).
  const double r4 = fpu::Round(c, double(camera::kRandomFloat(c)) - math::kHalf());
  auto speed = [&](float baseComponent, float unitComponent) {
    const double step = fpu::Round(c, fpu::Round(c, double(unitComponent) * r4) * double(s.speedSpread));
    return float(fpu::Round(c, double(baseComponent) + step));
  };
  memory::Ref<math::Vec3f>(d) = {speed(base.x, unit.x), speed(base.y, unit.y), speed(base.z, unit.z)};

  // Advances the generator directly and takes its upper 16 bits, 0 to 65535, as the spin about
  // axis 2.
  const uint32_t state = math::RandomState * math::kRandomMultiplier + math::kRandomIncrement;
  math::RandomState = state;
  math::kMatrix43SetIdentity(c, m2);
  math::kRotateAboutAxis(c, m2, 2, int32_t(state >> 16));
  const double r5 = camera::kRandomFloat(c);
  // Tilts by a random share of the cone angle, cut to a whole angle unit.
  math::kRotateAboutAxis(c, m2, 1, TruncateToInt32(fpu::Round(c, double(s.coneAngle) * r5)));
  // The scatter within the cone comes first and the emitter's aim second, so the cone is turned
  // along with the emitter.
  math::kTransformPoint(c, turned, m2, d);
  math::kTransformPoint(c, velocityOut, m, turned);
}
GUEST_ROUTINE(0x5FC34, RandomDirectionInCone, Cdecl);

}  // namespace effects
