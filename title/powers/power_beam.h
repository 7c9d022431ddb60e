#pragma once
// PowerBeam: a strand of 2..256 points (position and velocity each) that its owner moves once
// per update in one of seven shapes: a hanging rope, a rope held at both ends, or a procedural
// lash, ring, loop or outline. Powers, the hero and some components embed it.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/components/pack_model.h"
#include "title/math/vector.h"

namespace powers {

struct StrandPoint {
  math::Vec3f position;  // +0
  math::Vec3f velocity;  // +12, units per second

  static uint32_t Construct(uint32_t self);  // StrandPoint::StrandPoint
  static uint32_t Add(X86Context& c, uint32_t self, uint32_t out, uint32_t other);
};
static_assert(sizeof(StrandPoint) == 24);

struct PowerBeam {
  int32_t count;          // +0, 0 until the first BuildPoints, then 2..256
  float mass;             // +4
  float length;           // +8
  float stiffness;        // +12
  float damping;          // +16
  uint32_t points;        // +20, StrandPoint[count]
  math::Vec3f end;        // +24, written by the owner before each update
  int32_t kind;           // +36
  float duration1;        // +40
  float elapsed1;         // +44
  float argument1;        // +48
  float amplitude1;       // +52
  float shape1;           // +56, also read by kind 2
  float duration2;        // +60
  float elapsed2;         // +64
  float zero2;            // +68
  float amplitude2;       // +72
  float shape2;           // +76
  float ringRadius;       // +80
  float ringSpeed;        // +84
  int32_t ringAngle;      // +88
  float loopRadius;       // +92
  int32_t loops;          // +96
  float loopDirection[2]; // +100
  float slack;            // +108
  uint8_t layOut;         // +112
  uint8_t pad113[3];
  int32_t repetitions;    // +116
  int32_t outlineCount;   // +120
  uint32_t outline;       // +124, Vec3f[outlineCount], the caller's

  static uint32_t Construct(X86Context& c, uint32_t self, int32_t count, float mass, float length, float stiffness,
                            float damping);
  static void SetMass(X86Context& c, uint32_t self, float v);
  static void SetLength(X86Context& c, uint32_t self, float v);
  static void SetStiffness(X86Context& c, uint32_t self, float v);
  static void SetDamping(X86Context& c, uint32_t self, float v);
  static void BuildPoints(X86Context& c, uint32_t self, int32_t count);
  static uint32_t SamplePoint(X86Context& c, uint32_t self, uint32_t out, float t);
  static uint32_t PositionAt(X86Context& c, uint32_t self, uint32_t out, float t);
  static void ReleaseBuffer(X86Context& c, uint32_t self);
  static void Update(X86Context& c, uint32_t self, uint32_t frame, float dt);
  static void StartKind0(uint32_t self);
  static void StartKind1(X86Context& c, uint32_t self, float a, float duration);
  static void StartKind2(X86Context& c, uint32_t self, float duration);
  static void StartKind3(uint32_t self, float radius, float speed, int32_t angle);
  static void StartKind4(X86Context& c, uint32_t self, float radius, int32_t loops, uint32_t direction);
  static void StartKind6(uint32_t self, int32_t repetitions, uint32_t points, int32_t pointCount);
  static void Draw(X86Context& c, uint32_t self, uint32_t colour, uint8_t withSprites, float spriteAlpha);
  static void UpdateKind1(X86Context& c, uint32_t self, uint32_t frame, uint32_t end, float dt);
  static void UpdateKind2(X86Context& c, uint32_t self, uint32_t frame, uint32_t end, float dt);
  static void UpdateKind4(X86Context& c, uint32_t self, uint32_t frame, uint32_t end, float dt);
  // Its parts: one loop's points, and the random shake of one point and its neighbours.
  static void UpdateKind4Loop(X86Context& c, uint32_t self, uint32_t frame, int32_t loop, float dt);
  static void UpdateKind4Shake(X86Context& c, uint32_t self, int32_t j);
  static void UpdateKind3(X86Context& c, uint32_t self, uint32_t frame, uint32_t end, float dt);
  static void UpdateKind6(X86Context& c, uint32_t self, uint32_t frame, uint32_t end, float dt);
  static void StartKind5(X86Context& c, uint32_t self, float slack);
  static void UpdateKind0(X86Context& c, uint32_t self, uint32_t frame, uint32_t end, float dt);
  static void UpdateKind5(X86Context& c, uint32_t self, uint32_t frame, uint32_t end, float dt);
  static void UpdateKind5Passes(X86Context& c, uint32_t self, uint32_t frame, uint32_t end, float dt);
  static void StepChain(X86Context& c, uint32_t self, uint32_t anchor, uint32_t other, int32_t first, int32_t last,
                        int32_t step, float dt, float length);
  static void StepChainNoFloor(X86Context& c, uint32_t self, uint32_t anchor, uint32_t other, int32_t first,
                               int32_t last, int32_t step, float dt, float length);
  static void StepChainPoints(X86Context& c, uint32_t self, int32_t first, int32_t last, int32_t step, float dt,
                              float rest, float inverseMassStep, uint8_t floor);
};
static_assert(sizeof(PowerBeam) == 128 && offsetof(PowerBeam, points) == 20 && offsetof(PowerBeam, end) == 24 &&
              offsetof(PowerBeam, kind) == 36 && offsetof(PowerBeam, shape1) == 56 &&
              offsetof(PowerBeam, amplitude2) == 72 && offsetof(PowerBeam, ringAngle) == 88 &&
              offsetof(PowerBeam, loops) == 96 && offsetof(PowerBeam, slack) == 108 &&
              offsetof(PowerBeam, layOut) == 112 && offsetof(PowerBeam, outline) == 124);

inline constexpr uint32_t kPowerBeamConstructAt = 0x67441;
inline constexpr uint32_t kPowerBeamSetMassAt = 0x64C14;
inline constexpr uint32_t kPowerBeamSetLengthAt = 0x64C58;
inline constexpr uint32_t kPowerBeamSetStiffnessAt = 0x64C9C;
inline constexpr uint32_t kPowerBeamSetDampingAt = 0x64CE0;
inline constexpr uint32_t kPowerBeamBuildPointsAt = 0x67016;
inline constexpr uint32_t kPowerBeamSamplePointAt = 0x64D1F;
inline constexpr uint32_t kPowerBeamPositionAtAt = 0xA61FE;
inline constexpr uint32_t kPowerBeamReleaseBufferAt = 0x64C0A;
inline constexpr uint32_t kPowerBeamUpdateAt = 0x67B52;
inline constexpr uint32_t kPowerBeamStartKind0At = 0x648D6;
inline constexpr uint32_t kPowerBeamStartKind5At = 0x6513B;
inline constexpr uint32_t kPowerBeamUpdateKind0At = 0x670C3;
inline constexpr uint32_t kPowerBeamUpdateKind5At = 0x6710E;
inline constexpr uint32_t kPowerBeamUpdateKind5PassesAt = 0x672FB;
inline constexpr uint32_t kPowerBeamStepChainAt = 0x6658B;
inline constexpr uint32_t kPowerBeamStepChainPointsAt = 0x6687D;
inline constexpr uint32_t kPowerBeamStepChainNoFloorAt = 0x66A64;
inline constexpr uint32_t kSpringForceAt = 0x64DD0;
inline constexpr uint32_t kStrandPointConstructAt = 0x64ADD;
inline constexpr uint32_t kScaleStrandPointAt = 0x64B00;
inline constexpr uint32_t kStrandPointAddAt = 0x64B8D;
inline constexpr uint32_t kAllocStrandPointsAt = 0x66559;
inline constexpr uint32_t kFreeUncountedAndClearAt = 0x64971;
// The procedural shapes' updates.
inline constexpr uint32_t kPowerBeamStartKind1At = 0x64F23;
inline constexpr uint32_t kPowerBeamStartKind2At = 0x64FB0;
inline constexpr uint32_t kPowerBeamStartKind3At = 0x648DB;
inline constexpr uint32_t kPowerBeamStartKind4At = 0x65039;
inline constexpr uint32_t kPowerBeamStartKind6At = 0x6490E;
inline constexpr uint32_t kLessXYWithToleranceAt = 0x6492D;
inline constexpr uint32_t kPowerBeamDrawAt = 0x66318;
inline constexpr uint32_t kPowerBeamUpdateKind1At = 0x6516B;
inline constexpr uint32_t kPowerBeamUpdateKind2At = 0x6560D;
inline constexpr uint32_t kPowerBeamUpdateKind3At = 0x65A8F;
inline constexpr uint32_t kPowerBeamUpdateKind4At = 0x65D31;
inline constexpr uint32_t kPowerBeamUpdateKind4LoopAt = 0x65D55;
inline constexpr uint32_t kPowerBeamUpdateKind4ShakeAt = 0x6623F;
inline constexpr uint32_t kPowerBeamUpdateKind6At = 0x678B4;

// The image's limit on a requested point count; read at load and kept at most 256.
GUEST_IMAGE_VALUE(int32_t, kStrandPointLimit, 0x1BA720);
inline constexpr int32_t kStrandMostPoints = 256;
// The gravity the game session sets, declared with the components' pack models.
using components::GravityValue;

// The force on b from the spring that joins it to a (a hidden result pointer first).
uint32_t SpringForce(X86Context& c, uint32_t out, StrandPoint a, StrandPoint b, float stiffness, float damping,
                     float rest);
// The coil's sort order: by x, or by y alone when the x differ by less than the tolerance.
uint8_t LessXYWithTolerance(uint32_t a, uint32_t b);
uint32_t ScaleStrandPoint(X86Context& c, uint32_t out, float s, uint32_t p);
uint32_t AllocStrandPoints(X86Context& c, int32_t n);
void FreeUncountedAndClear(X86Context& c, uint32_t slot);
// The point-count limit in force: the image's, but never above 256.
int32_t StrandPointLimit();

}  // namespace powers
