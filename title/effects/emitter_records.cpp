/*
 * Turns an emitter record into particle emissions and compares two draw keys. An emission call
 * first settles how many particles are due, then lets the record's on/off phase move, and only
 * then builds a position and a velocity per particle in guest stack buffers handed to kEmit. The
 * phase lives in the record, while random draws advance the shared RandomState, so reordering the
 * draws changes what is emitted.
 */
#include "title/effects/emitter_records.h"

#include "host/runtime/fpu.h"
#include "title/math/constants.h"
#include "title/math/random.h"
#include "title/math/vector.h"
#include "title/math/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"

namespace effects {
namespace {

using guest::Cdecl;
using math::Vec3f;

constexpr guest::ImageConstant<float, 0x1B4990> kEmitterHalf;    // centres a 0..1 draw
constexpr guest::ImageConstant<float, 0x1B47FC> kEmitterMirror;  // -1.0

constexpr int32_t kAxisY = 1, kAxisZ = 2;

struct Axes {
  float m[4][3];
};
static_assert(sizeof(Axes) == 48);

// An identity 4x3 matrix on the guest stack, turned about z (unless told not to) and then
// about y.
constexpr int32_t kNoTurn = -1;
// The turn about y reaches a vector first when Applied uses the result: with aboutY 0x4000 and
// aboutZ 0x8000, (0, 0, 10) becomes (-10, 0, 0).
uint32_t Turned(X86Context& c, uint32_t at, int32_t aboutZ, int32_t aboutY) {
  memory::Ref<Axes>(at) = Axes{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}}};
  if (aboutZ != kNoTurn) math::kRotateAboutAxis(c, at, kAxisZ, aboutZ);
  math::kRotateAboutAxis(c, at, kAxisY, aboutY);
  return at;
}

// v times the matrix's three axis rows.
Vec3f Applied(uint32_t matrix, const Vec3f& v) {
  const Axes& a = memory::Ref<Axes>(matrix);
  return {v.x * a.m[0][0] + v.y * a.m[1][0] + v.z * a.m[2][0], v.x * a.m[0][1] + v.y * a.m[1][1] + v.z * a.m[2][1],
          v.x * a.m[0][2] + v.y * a.m[1][2] + v.z * a.m[2][2]};
}

// Only the low byte of each flag counts, so 0x100 reads as off. Mirroring precedes the swap: (11,
// -9) with mirrorY and swap becomes (9, 11).
void MirrorAndSwap(Vec3f& v, int32_t mirrorX, int32_t mirrorY, int32_t swap) {
  if (uint8_t(mirrorX)) v.x = v.x * kEmitterMirror();
  if (uint8_t(mirrorY)) v.y = v.y * kEmitterMirror();
  if (uint8_t(swap)) {
    const float t = v.x;
    v.x = v.y;
    v.y = t;
  }
}

}  // namespace

void EmitFromEmitterRecord(X86Context& c, float baseX, float baseY, float baseZ, uint32_t def, uint32_t record,
                           int32_t time, int32_t orientation, int32_t mirrorX, int32_t mirrorY, int32_t swap) {
  EmitterRecord& e = memory::Ref<EmitterRecord>(record);
  const float h = kEmitterHalf();
  int32_t n = 0;
  if (e.rate > 0) {
    n = e.rate;
  } else if (e.rate < 0) {
    // Leaving here also skips the phase step below, so a negative rate lets the phase change only
    // on calls at its multiples.
    if (time % -int32_t(e.rate) != 0) return;
    n = 1;
  }
  if (e.nextSwitch < time) {
    if (e.onLength == 0) {
      e.on = 1;
    } else {
      // The length is that of the phase being entered. With offLength 6, a draw of 0.75 and time
      // 5, the next switch is 1.5 + 11 = 12.5, cut to 12.
      const int32_t d = e.on ? e.offLength : e.onLength;
      const float r = camera::kRandomFloat(c);
      e.nextSwitch = math::TruncateSingle(float(d) * (r - h) + float(int32_t(uint32_t(d) + uint32_t(time))));
      e.on = e.on ? 0 : 1;
    }
  }
  if (e.on == 0 || n == 0) return;
  guest::StackFrame frame(c);
  const uint32_t m = frame.Alloc(48), turn = frame.Alloc(48), aim = frame.Alloc(48);
  const uint32_t position = frame.Alloc(12), velocity = frame.Alloc(12), direction = frame.Alloc(12);
  for (int32_t i = 0; i < n; ++i) {
    // The first draw serves z and the last x.
    const float r1 = camera::kRandomFloat(c), r2 = camera::kRandomFloat(c), r3 = camera::kRandomFloat(c);
    Vec3f o{(r3 - h) * float(e.spread[0]), (r2 - h) * float(e.spread[1]), (r1 - h) * float(e.spread[2])};
    Turned(c, m, int32_t((uint32_t(orientation) + e.yaw) & 0xFFFF), e.pitch);
    o = Applied(m, o);
    // The base offset turns by the orientation alone, without the record's yaw: (5, 7) at 0x4000
    // gives (7, -5).
    const double co = math::kCosAngle16(c, orientation), si = math::kSinAngle16(c, orientation);
    const double bx = e.offsetX, by = e.offsetY;
    o.x = float(fpu::Round(c, o.x + fpu::Round(c, fpu::Round(c, bx * co) + fpu::Round(c, by * si))));
    o.y = float(fpu::Round(c, o.y + fpu::Round(c, fpu::Round(c, by * co) - fpu::Round(c, bx * si))));
    o.z = o.z + float(e.height);
    // Done before the base point is added, so the mirrors flip the offset around that point.
    MirrorAndSwap(o, mirrorX, mirrorY, swap);
    memory::Ref<Vec3f>(position) = {o.x + baseX, o.y + baseY, o.z + baseZ};

    Vec3f v{float(e.velocity[0]), float(e.velocity[1]), float(e.velocity[2])};
    memory::Ref<Vec3f>(direction) = v;
    math::kVec3Normalize(c, direction);
    const Vec3f nrm = memory::Ref<Vec3f>(direction);
    const float k = (camera::kRandomFloat(c) - h) * float(e.speedSpread);
    v = {v.x + nrm.x * k, v.y + nrm.y * k, v.z + nrm.z * k};
    // Steps the generator in place, between two float draws; the top 16 bits become a spin of 0 to
    // 65535.
    math::RandomState = math::RandomState * math::kRandomMultiplier + math::kRandomIncrement;
    const int32_t spin = int32_t(math::RandomState >> 16);
    const float r5 = camera::kRandomFloat(c);
    v = Applied(Turned(c, turn, spin, math::TruncateSingle(float(e.cone) * r5)), v);
    // Bit 0 wins when both bits are set. Either bit keeps orientation, mirrors and swap out of the
    // velocity.
    if (e.frame & 1) {
      v = Applied(Turned(c, aim, kNoTurn, e.pitch), v);
    } else if (e.frame & 2) {
      v = Applied(Turned(c, aim, e.yaw, e.pitch), v);
    } else {
      v = Applied(m, v);
      MirrorAndSwap(v, mirrorX, mirrorY, swap);
    }
    memory::Ref<Vec3f>(velocity) = v;
    script::kEmit(c, def, position, velocity, 0.0f);
  }
}
GUEST_ROUTINE(0x618EF, EmitFromEmitterRecord, Cdecl);

// Compares 8 bytes, three 16-bit words and 3 bytes, 17 in all, stopping at the first difference.
uint32_t DrawKeyEquals(uint32_t key, uint32_t other) {
  for (uint32_t i = 0; i < 8; ++i)
    if (memory::Load8(key + i) != memory::Load8(other + i)) return 0;
  for (uint32_t i = 8; i < 14; i += 2)
    if (memory::Load16(key + i) != memory::Load16(other + i)) return 0;
  for (uint32_t i = 14; i < kDrawKeyBytes; ++i)
    if (memory::Load8(key + i) != memory::Load8(other + i)) return 0;
  return 1;
}
GUEST_ROUTINE(0x5FBB2, DrawKeyEquals, guest::Thiscall);

}  // namespace effects
