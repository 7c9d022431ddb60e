// The particle column: its modes and their state bits, and the ring emissions of each mode.

#include "title/world/particle_column.h"

#include "host/runtime/fpu.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// These are read from image memory at the given addresses, which is where the tests plant their
// own values.
constexpr guest::ImageConstant<float, 0x1B4794> kColumnFullHeight;
constexpr guest::ImageConstant<float, 0x1B4944> kColumnStep;
constexpr guest::ImageConstant<float, 0x1B49FC> kColumnBurstGrowth;
constexpr guest::ImageConstant<float, 0x1B58D8> kColumnRingRadius;

constexpr uint32_t kColumnName = 0x1BAEC4;
constexpr uint32_t kColumnStaticMember = 0x1E572C;
constexpr uint32_t kColumnNullValueMember = 0x1E5728;
constexpr uint32_t kColumnBody = 0x452DA0, kColumnTop = 0x452D48, kColumnBurst = 0x452CF0;
constexpr uint32_t kColumnNoVelocity = 0x2AFA3C;
constexpr uint32_t kColumnSinking = 0x200;
// Compared with a counter that has already been raised for the current update, so the first burst
// falls on update 180 of the mode.
constexpr int32_t kColumnBurstFrame = 179;

ParticleColumn& Column(uint32_t self) { return memory::Ref<ParticleColumn>(self); }

// `count` ring points of `def`: each an angle from the object's generator, then a height that
// is fixed (`fixed`) or a draw of the generator times `upTo`.
void ColumnRing(X86Context& c, uint32_t self, uint32_t def, int count, bool random, double upTo, double fixed) {
  guest::StackFrame frame(c);
  auto point = frame.New<math::Vec3f>();
  for (int i = 0; i < count; ++i) {
    // The low 16 bits modulo 0xFFFE give 0 to 0xFFFD; the draws 0xFFFE and 0xFFFF wrap to 0 and 1.
    const int32_t angle = int32_t(uint32_t(core::kNextRandom(c, self) & 0xFFFF) % 0xFFFEu);
    const math::Vec3f p = WorldPosition(c, self);
    const double k = kColumnRingRadius();
    // Product and sum are rounded one after the other and only then narrowed to float; folding
    // them into one expression can change the last bits.
    const float x = float(fpu::Round(c, fpu::Round(c, math::kCosAngle16(c, angle) * k) + p.x));
    const float y = float(fpu::Round(c, fpu::Round(c, math::kSinAngle16(c, angle) * k) + p.y));
    // A fixed height draws nothing, so such a ring advances the generator by the angle alone.
    const double h = random ? fpu::Round(c, core::kNextRandomFloat(c, self) * upTo) : fixed;
    memory::Ref<math::Vec3f>(point.address) = {x, y, float(fpu::Round(c, double(p.z) + h))};
    script::kEmit(c, def, point.address, kColumnNoVelocity, 0.0f);
  }
}

// Moves the column up (+1) or down (-1) by one step.
void ColumnMove(X86Context& c, uint32_t self, double sign) {
  // The new position goes through the object's table, not straight into the field, so the slot in
  // force decides how the move is carried out.
  guest::StackFrame frame(c);
  auto p = frame.New<math::Vec3f>();
  math::Vec3f& v = memory::Ref<math::Vec3f>(p.address);
  v = WorldPosition(c, self);
  v.z = float(fpu::Round(c, double(v.z) + sign * kColumnStep()));
  WorldSlot<void(uint32_t, uint32_t)>(c, self, kSlotSetPosition, p.address);
}

}  // namespace

// Mode -1 matches no case of the update, so a new column emits nothing until SetMode is called.
// The mask is read last and only added to, which keeps the bits set by the calls before it.
uint32_t ParticleColumn::Construct(X86Context& c, uint32_t self, uint32_t position) {
  const math::Vec3f p = memory::Ref<math::Vec3f>(position);
  core::kGameObjectConstruct(c, self, kColumnName, p.x, p.y, p.z, 0);
  memory::Store32(self, kParticleColumnVtable);
  mainloop::kMemberAConstruct(c, self + offsetof(ParticleColumn, render));
  Column(self).mode = kColumnConstructed;
  Column(self).frames = 0;
  Column(self).height = 0.0f;
  core::kSetPosition(c, self, position);
  core::kEnterListState10(c, self);
  WorldSlot<void(uint32_t, float)>(c, kColumnNullValueMember, kValueSetCurrent, 0.0f);
  const uint64_t mask = core::kGetStateMask(c, self);
  core::kSetStateMask(c, self, uint32_t(mask) | 0x1000, uint32_t(mask >> 32) | 0x80);
  return self;
}
GUEST_ROUTINE(0xFA460, ParticleColumn::Construct, Thiscall);

uint32_t ParticleColumn::GetStaticMember(uint32_t) { return kColumnStaticMember; }
GUEST_ROUTINE(0xFA4F0, ParticleColumn::GetStaticMember, Thiscall);

void ParticleColumn::Destroy(X86Context& c, uint32_t self) {
  // The table is put back first, so virtual calls made during teardown find this class's methods.
  // The render member goes before the base, the reverse of construction.
  memory::Store32(self, kParticleColumnVtable);
  mainloop::kMemberADestroy(c, self + offsetof(ParticleColumn, render));
  core::kGameObjectDestroy(c, self);
}
GUEST_ROUTINE(0xFA4FA, ParticleColumn::Destroy, Thiscall);

// A request for the current mode changes nothing, not even the frame count, so it can be repeated
// every frame. A standing column also ignores a rise request, since standing is where a rise ends.
void ParticleColumn::SetMode(X86Context& c, uint32_t self, int32_t mode) {
  const int32_t current = Column(self).mode;
  if (mode == current || (mode == kColumnRise && current == kColumnStand)) return;
  Column(self).mode = mode;
  // Standing and finished leave the sinking bit as it was: a column that has risen stands with it
  // clear, and one that has sunk finishes with it set.
  if (mode == kColumnRise || mode == kColumnSink) {
    const uint64_t mask = core::kGetStateMask(c, self);
    const uint32_t low = mode == kColumnRise ? uint32_t(mask) & ~kColumnSinking : uint32_t(mask) | kColumnSinking;
    core::kSetStateMask(c, self, low, uint32_t(mask >> 32));
  }
  // The update relies on this zero: sinking takes it as the sign to start from the full height,
  // and standing counts from it to the next burst.
  Column(self).frames = 0;
}
GUEST_ROUTINE(0xFA51A, ParticleColumn::SetMode, Thiscall);

void ParticleColumn::Update(X86Context& c, uint32_t self) {
  core::kWorldIndexRemove(c, self);
  // Holds the count before the increment, so it is 0 in the first update of a mode.
  const int32_t n = Column(self).frames;
  Column(self).frames = n + 1;
  switch (Column(self).mode) {
    case kColumnSink: {
      // Sinking starts from the full height even if the rise was cut short: at height 1, with a
      // full height of 5 and a step of 2, the first update leaves 3. The position sinks from
      // wherever it is.
      if (n == 0) Column(self).height = kColumnFullHeight();
      Column(self).height = float(fpu::Round(c, double(Column(self).height) - kColumnStep()));
      ColumnMove(c, self, -1.0);
      ColumnRing(c, self, kColumnBody, 75, true, Column(self).height, 0);
      ColumnRing(c, self, kColumnTop, 50, false, 0, Column(self).height);
      // Tested after the rings are emitted, so the last pair uses the height before it is set to
      // 0: 5 goes to 3, 1 and then -1.
      if (Column(self).height <= 0.0f) {
        Column(self).height = 0.0f;
        SetMode(c, self, kColumnFinished);
      }
      return;
    }
    case kColumnStand:
      ColumnRing(c, self, kColumnBody, 75, true, kColumnFullHeight(), 0);
      // Here the height is that of the burst ring, which climbs by the growth value each update
      // until it reaches the full height; then the wait starts again. A rise hands over the full
      // height, so the first burst after it is a single ring at the top.
      if (Column(self).frames > kColumnBurstFrame) {
        ColumnRing(c, self, kColumnBurst, 50, false, 0, Column(self).height);
        Column(self).height = float(fpu::Round(c, double(Column(self).height) + kColumnBurstGrowth()));
        if (Column(self).height >= kColumnFullHeight()) {
          Column(self).frames = 0;
          Column(self).height = 0.0f;
        }
      }
      return;
    case kColumnRise:
      Column(self).height = float(fpu::Round(c, double(Column(self).height) + kColumnStep()));
      ColumnMove(c, self, 1.0);
      // Top before body, the other way round from sinking. Both rings draw from the same
      // generator, so swapping them would change the points of each.
      ColumnRing(c, self, kColumnTop, 50, false, 0, Column(self).height);
      ColumnRing(c, self, kColumnBody, 75, true, Column(self).height, 0);
      if (Column(self).height >= kColumnFullHeight()) {
        Column(self).height = kColumnFullHeight();
        SetMode(c, self, kColumnStand);
      }
      return;
    default:
      return;
  }
}
GUEST_ROUTINE(0xFA57C, ParticleColumn::Update, Thiscall);

// Looks only at bit 0x10 of the other object's high mask word; the column itself plays no part.
int32_t ParticleColumn::AcceptsObject(X86Context& c, uint32_t, uint32_t object) {
  return (uint32_t(core::kGetStateMask(c, object) >> 32) & 0x10) ? 1 : 0;
}
GUEST_ROUTINE(0xFAB6F, ParticleColumn::AcceptsObject, Thiscall);

uint32_t ParticleColumn::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  // Only bit 0 asks for the memory to be freed. The address is returned in either case, but after
  // a free it is no more than a number.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0xFF704, ParticleColumn::DeletingDestructor, Thiscall);

}  // namespace world
