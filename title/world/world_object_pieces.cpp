// A breaking world object's pieces (rigid bodies showing one model part each), the particle
// burst from its model and the point of its outline that faces a hitter.

#include "title/world/world_object_pieces.h"

#include <algorithm>
#include <cstddef>

#include "host/runtime/fpu.h"
#include "title/state/frame.h"
#include "title/world/world_calls.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

constexpr uint32_t kPieceSize = 568;

constexpr uint32_t kPieceFlags = 33582;
constexpr uint32_t kPieceVelocityX = 244, kPieceVelocityY = 248, kPieceFactor = 388;
constexpr uint32_t kSlidingComponentType = 0x1DD828;
constexpr uint32_t kScatterColumn = 0x1C32E4;
constexpr int32_t kSprayInterval = 20;
constexpr int32_t kScatterNode = 28;
constexpr int32_t kFewestParticles = 31, kMostParticles = 47;
constexpr uint32_t kSprayGroupWord = 4, kScatterGroupWord = 16;
constexpr int32_t kSprayGroup = 2, kScatterGroup = 4;

constexpr guest::ImageConstant<float, 0x1B3D70> kPiecesOne;
constexpr guest::ImageConstant<float, 0x1B4990> kPiecesHalf;
constexpr guest::ImageConstant<float, 0x1B4944> kPieceSpeed;
constexpr guest::ImageConstant<float, 0x1B49F4> kPieceOutwardSpeed;
constexpr guest::ImageConstant<float, 0x1C3308> kPieceCentreSpeed;
constexpr guest::ImageConstant<float, 0x1C32E0> kSprayRandomScale;
constexpr guest::ImageConstant<float, 0x1C32F4> kLayerRandomScale;
constexpr guest::ImageConstant<float, 0x1B4FB4> kDetailLimit;
constexpr guest::ImageConstant<float, 0x1C3270> kParticleSpread;
constexpr guest::ImageConstant<float, 0x1C3274> kParticleJitter;
constexpr guest::ImageConstant<float, 0x1B8494> kParticleSpeed;
constexpr guest::ImageConstant<float, 0x1B4A20> kParticleCarry;
constexpr guest::ImageConstant<float, 0x1B4A6C> kEdgeLift;

uint32_t PartOf(X86Context& c, uint32_t self) { return WorldMember(c, self, kSlotRenderPart); }

// (draw - 0.5) * scale, one draw of the object-seed generator.
double RandomTerm(X86Context& c, float scale) {
  const double r = fpu::Round(c, components::kObjectRandomFloat(c) - kPiecesHalf());
  return fpu::Round(c, r * scale);
}

// The object's random point of the unit sphere, normalised.
Vec3f PiecesRandomDirection(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  auto d = frame.New<Vec3f>();
  core::kRandomPointInUnitSphere(c, self, d.address);
  math::kVec3Normalize(c, d.address);
  return *d;
}

// The horizontal direction from `from` to `to`, normalised.
Vec3f HorizontalDirection(X86Context& c, const Vec3f& from, const Vec3f& to) {
  guest::StackFrame frame(c);
  auto d = frame.New<Vec3f>();
  *d = {float(fpu::Round(c, double(to.x) - from.x)), float(fpu::Round(c, double(to.y) - from.y)), 0.0f};
  math::kVec3Normalize(c, d.address);
  return *d;
}

void SetPieceVelocity(uint32_t piece, double vx, double vy) {
  memory::StoreF32(piece + kPieceVelocityX, float(vx));
  memory::StoreF32(piece + kPieceVelocityY, float(vy));
}

uint64_t SelectedParts(X86Context& c, uint32_t self) {
  return WorldSlot<uint64_t(uint32_t)>(c, PartOf(c, self), kPartSelectedMask);
}
uint32_t GroupWord(X86Context& c, uint32_t self) {
  return WorldSlot<uint32_t(uint32_t)>(c, PartOf(c, self), kPartGroupWord);
}
void SetGroupWord(X86Context& c, uint32_t self, uint32_t word) {
  WorldSlot<void(uint32_t, uint32_t)>(c, PartOf(c, self), kPartSetGroupWord, word);
}
bool ModelHasGroup(X86Context& c, uint32_t self, int32_t group) {
  return core::kModelHasVariant(c, WorldMember(c, PartOf(c, self), kPartModel), group) != 0;
}

}  // namespace

uint32_t MakePiece(X86Context& c, uint32_t self, int32_t bit, float x, float y, float z, const PieceOptions& options) {
  const uint32_t piece = core::kOperatorNew(c, kPieceSize);
  if (piece == 0) return 0;
  const uint32_t part = PartOf(c, self);
  const uint32_t drawWord = WorldMember(c, part, kPartDrawWord);
  const uint32_t model = WorldMember(c, part, kPartModel);
  const uint64_t mask = 1ull << bit;
  if (options.preset) {
    const uint16_t heading = WorldSlot<uint16_t(uint32_t)>(c, self, kSlotHeading);
    components::kConstructFromPreset(c, piece, x, y, z, heading, model, drawWord, uint32_t(mask), uint32_t(mask >> 32),
                              kPieceFlags, 0, 1.0f);
  } else {
    components::kConstructFromItems(c, piece, x, y, z, model, drawWord, uint32_t(mask), uint32_t(mask >> 32), kPieceFlags, 0, 1.0f);
  }

  const uint32_t components = WorldMember(c, self, kSlotComponents);
  float factor;
  if (options.lastStage && WorldSlot<uint32_t(uint32_t, uint32_t)>(c, components, 2, kSlidingComponentType) != 0)
    factor = kPiecesOne();
  else
    factor = float(WorldSlot<double(uint32_t)>(c, WorldMember(c, self, kSlotComponents), 13));
  memory::StoreF32(piece + kPieceFactor, factor);

  const uint32_t colour = WorldSlot<uint32_t(uint32_t)>(c, PartOf(c, self), kPartColourA);
  WorldSlot<void(uint32_t, uint32_t)>(c, WorldMember(c, piece, kSlotRenderPart), kPartSetColourA, colour);

  if (options.lastStage && WorldObjectAt(self).burstStrength != 0 && (core::kNextRandom(c, self) & 3) == 0)
    components::kSetTrailMode(c, piece, 1);

  switch (options.velocity) {
    case PieceOptions::Velocity::kRandom: {
      const Vec3f d = PiecesRandomDirection(c, self);
      const double vx = fpu::Round(c, fpu::Round(c, double(d.x) * kPieceSpeed()) + RandomTerm(c, options.randomScale));
      const double vy = fpu::Round(c, fpu::Round(c, double(d.y) * kPieceSpeed()) + RandomTerm(c, options.randomScale));
      SetPieceVelocity(piece, vx, vy);
      break;
    }
    case PieceOptions::Velocity::kOutward: {
      const Vec3f d = PiecesRandomDirection(c, self);
      SetPieceVelocity(piece, fpu::Round(c, double(d.x) * kPieceOutwardSpeed()),
                       fpu::Round(c, double(d.y) * kPieceOutwardSpeed()));
      break;
    }
    case PieceOptions::Velocity::kAwayFromHit: {
      const Vec3f at = WorldPosition(c, piece);
      const Vec3f from = options.pushed ? options.hitPoint : WorldPosition(c, self);
      const Vec3f d = HorizontalDirection(c, from, at);
      const double speed = options.pushed ? double(options.push) : double(kPieceCentreSpeed());
      const float scale = options.pushed ? kSprayRandomScale() : kLayerRandomScale();
      const double vx = fpu::Round(c, fpu::Round(c, d.x * speed) + RandomTerm(c, scale));
      const double vy = fpu::Round(c, fpu::Round(c, d.y * speed) + RandomTerm(c, scale));
      SetPieceVelocity(piece, vx, vy);
      break;
    }
  }
  components::kUpdateTransform(c, piece, options.transformWord);
  if (options.lastStage && WorldSlot<uint8_t(uint32_t)>(c, self, kSlotCollect) != 0) {
    pack_slots::kPackModelObjectActivate(c, piece, 0);
    pack_slots::kActivateWithByte(c, piece, 60);
  }
  return piece;
}

void WorldObject::SprayPieces(X86Context& c, uint32_t self, float, uint32_t hitter) {
  const bool due = state::GameTick - WorldObjectAt(self).lastSprayTick >= kSprayInterval ||
                   (uint32_t(core::kGetStateMask(c, self)) & kStateIgnoresHits);
  if (!due || components::kGetByteSettingFraction(c) > kDetailLimit()) return;
  WorldObjectAt(self).lastSprayTick = state::GameTick;
  if (!ModelHasGroup(c, self, kSprayGroup)) return;
  guest::StackFrame frame(c);
  auto p = frame.New<Vec3f>();
  EdgePointToward(c, self, hitter, p.address);
  const Vec3f at = *p;
  const uint32_t saved = GroupWord(c, self);
  SetGroupWord(c, self, kSprayGroupWord);
  PieceOptions options;
  options.randomScale = kSprayRandomScale();
  const uint64_t parts = SelectedParts(c, self);
  for (int32_t i = 0; i < 64; ++i)
    if (parts >> i & 1) MakePiece(c, self, i, at.x, at.y, at.z, options);
  SetGroupWord(c, self, saved);
}
GUEST_ROUTINE(0xDAC7D, WorldObject::SprayPieces, Thiscall);

void WorldObject::ScatterPieces(X86Context& c, uint32_t self, float, uint32_t) {
  const uint32_t name = WorldObjectAt(self).base.name;
  if (!WorldHasCell(c, kWorldObjectTable, name, kScatterColumn)) return;
  const int32_t n = mainloop::kTextDatabaseGetIntByKeys(c, kWorldObjectTable, name, kScatterColumn);
  if (n <= 0 || !ModelHasGroup(c, self, kScatterGroup)) return;
  const uint32_t saved = GroupWord(c, self);
  SetGroupWord(c, self, kScatterGroupWord);
  PieceOptions options;
  options.velocity = PieceOptions::Velocity::kOutward;
  options.transformWord = 1536;
  guest::StackFrame frame(c);
  auto at = frame.New<Vec3f>();
  for (int32_t round = 0; round < n; ++round) {
    const uint64_t parts = SelectedParts(c, self);
    for (int32_t i = 0; i < 64; ++i) {
      if (!(parts >> i & 1)) continue;
      const Vec3f p = WorldPosition(c, self);
      const uint16_t heading = WorldSlot<uint16_t(uint32_t)>(c, self, kSlotHeading);
      const float scale = float(WorldSlot<double(uint32_t)>(c, self, kSlotScale));
      const uint32_t model = WorldMember(c, PartOf(c, self), kPartModel);
      const int32_t node = kScatterNode + (core::kNextRandom(c, self) & 3);
      core::kModelNodePointPlaced(c, model, p.x, p.y, p.z, heading, 0, node, at.address, 0, scale);
      const Vec3f where = *at;
      MakePiece(c, self, i, where.x, where.y, where.z, options);
    }
  }
  SetGroupWord(c, self, saved);
}
GUEST_ROUTINE(0xDAEED, WorldObject::ScatterPieces, Thiscall);

void WorldObject::BreakOffLayer(X86Context& c, uint32_t self, uint32_t) {
  if (!WorldObjectAt(self).hasBreakableLayer || WorldObjectAt(self).layerBroken) return;
  const uint32_t saved = kWorldObjectApplyPartsMask(c, self);
  PieceOptions options;
  options.preset = true;
  options.randomScale = kLayerRandomScale();
  const uint64_t parts = SelectedParts(c, self);
  for (int32_t i = 0; i < 64; ++i) {
    if (!(parts >> i & 1)) continue;
    const Vec3f p = WorldPosition(c, self);
    MakePiece(c, self, i, p.x, p.y, p.z, options);
  }
  SetGroupWord(c, self, saved);
  WorldObjectAt(self).layerBroken = 1;
}
GUEST_ROUTINE(0xDB1A7, WorldObject::BreakOffLayer, Thiscall);

void WorldObject::EmitBreakParticles(X86Context& c, uint32_t self) {
  const uint32_t model = WorldMember(c, PartOf(c, self), kPartModel);
  int32_t n = core::kModelSectionEnd(c, model);
  if (n <= 0) return;
  n = std::clamp(n, kFewestParticles, kMostParticles);
  guest::StackFrame frame(c);
  auto p = frame.New<Vec3f>();
  auto v = frame.New<Vec3f>();
  auto carried = frame.New<Vec3f>();
  for (int32_t k = 0; k < n; ++k) {
    const uint32_t j = uint32_t(core::kNextRandom(c, self) & 0xFFFF) % uint32_t(n);
    const Vec3f q = WorldPosition(c, self);
    const uint16_t heading = WorldObjectAt(self).base.rectAngle;
    core::kModelSectionPointPlaced(c, model, 0, q.x, q.y, q.z, heading, int32_t(j), p.address, 0, 0, 1.0f);
    Vec3f at = *p;
    const double spreadX = fpu::Round(c, fpu::Round(c, double(at.x) - q.x) * kParticleSpread());
    at.x = float(fpu::Round(c, fpu::Round(c, at.x + spreadX) + RandomTerm(c, kParticleJitter())));
    const double spreadY = fpu::Round(c, fpu::Round(c, double(at.y) - q.y) * kParticleSpread());
    at.y = float(fpu::Round(c, fpu::Round(c, at.y + spreadY) + RandomTerm(c, kParticleJitter())));
    *p = at;
    core::kRandomPointInUnitSphere(c, self, v.address);
    WorldSlot<uint32_t(uint32_t, uint32_t)>(c, WorldMember(c, self, kSlotMotion), 5, carried.address);
    const Vec3f r = *v, m = *carried;
    *v = {float(fpu::Round(c, fpu::Round(c, double(r.x) * kParticleSpeed()) + fpu::Round(c, double(m.x) * kParticleCarry()))),
          float(fpu::Round(c, fpu::Round(c, double(r.y) * kParticleSpeed()) + fpu::Round(c, double(m.y) * kParticleCarry()))),
          float(fpu::Round(c, fpu::Round(c, double(r.z) * kParticleSpeed()) + fpu::Round(c, double(m.z) * kParticleCarry())))};
    script::kEmit(c, components::kChooseImpactParticleTemplate(c, p.address), p.address, v.address, 0.0f);
  }
}
GUEST_ROUTINE(0xDA05C, WorldObject::EmitBreakParticles, Thiscall);

void WorldObject::EdgePointToward(X86Context& c, uint32_t self, uint32_t other, uint32_t out) {
  if (other == 0 || crt::kDynamicCast(c, other, 0, kGameObjectTypeRecord, kHeroPowerObjectTypeRecord, 0) != 0) return;
  const Vec3f a = WorldPosition(c, self);
  const Vec3f b = WorldPosition(c, other);
  guest::StackFrame frame(c);
  auto d = frame.New<Vec3f>();
  *d = {float(fpu::Round(c, double(a.x) - b.x)), float(fpu::Round(c, double(a.y) - b.y)),
        float(fpu::Round(c, double(a.z) - b.z))};
  math::kVec3Normalize(c, d.address);
  const double f = WorldObjectAt(self).base.word8;
  memory::Ref<Vec3f>(out) = {float(fpu::Round(c, a.x - fpu::Round(c, f * d->x))),
                             float(fpu::Round(c, a.y - fpu::Round(c, f * d->y))),
                             float(fpu::Round(c, double(a.z) + kEdgeLift()))};
}
GUEST_ROUTINE(0xDA24A, WorldObject::EdgePointToward, Thiscall);

}  // namespace world
