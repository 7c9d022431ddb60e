// NpcType04's glow sprites, its second model (posed from four nodes of its own model every
// step and drawn at node 14) and the particle burst between two nodes.

#include "title/characters/npc_type04.h"
#include "title/characters/npc_type04_calls.h"
#include "title/core/game_object.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/world/entries.h"

namespace characters {
namespace {

constexpr uint32_t kN4SpriteTexture = 0x2C2FD8;
constexpr uint32_t kN4RootNode = 14;
constexpr uint32_t kN4PosePartSlot = 10;
constexpr uint32_t kN4ModelRecordSlot = 1;
constexpr uint32_t kN4RenderScaleSlot = 15;
constexpr uint32_t kN4AheadSlot = 17;
constexpr uint32_t kN4HeightSlot = 7;
constexpr uint32_t kN4ModelStep = 2;
constexpr uint32_t kN4ModelAdvance = 3;
constexpr uint32_t kN4ModelInstanceMatrix = 784;
constexpr uint32_t kN4DrawWord = 3;
constexpr uint32_t kN4SectionFlag = 73;
constexpr uint32_t kN4SectionTable = 224;
constexpr uint32_t kN4BurstTemplates[] = {0x454708, 0x454658, 0x4546B0};

uint32_t N4ModelRecord(X86Context& c, uint32_t self) {
  return CharMember(c, CharMember(c, self, kCharSlotRender), kN4ModelRecordSlot);
}
uint32_t N4Pose(X86Context& c, uint32_t self) {
  return CharMember(c, CharMember(c, CharMember(c, self, kCharSlotParts), kPartsModel), kN4PosePartSlot);
}
int32_t N4Heading16(uint32_t self) { return int32_t(memory::Ref<core::GameObject>(self).rectAngle); }
// The helper writes through a guest address, so the point is built in the caller's guest stack
// frame and copied out before that frame closes. It is zeroed first, so the caller gets the origin
// if the helper leaves it unwritten.
math::Vec3f N4NodePoint(X86Context& c, guest::StackFrame& frame, uint32_t self, int32_t node) {
  auto p = frame.New<math::Vec3f>();
  *p = {};
  components::kGetNodeWorldPosition(c, self, node, p.address);
  return *p;
}

}  // namespace

// The node points are read 20 then 19, yet the sprites are queued 19 then 20. They are queued
// without asking for a second model; the null check sits in DrawAttachedModel. The inner scope
// closes the guest stack frame of the sprite work before the other two calls are made.
void NpcType04::Render(X86Context& c, uint32_t self) {
  {
    guest::StackFrame frame(c);
    const math::Vec3f a = N4NodePoint(c, frame, self, 20);
    const math::Vec3f b = N4NodePoint(c, frame, self, 19);
    for (const math::Vec3f& p : {b, a}) {
      const NpcType04& n = N4(self);
      audio::kQueueSprite(c, p.x, p.y, p.z, N3F<0x1B4FD4>(), float(n.glowSize), uint32_t(n.glowRed), uint32_t(n.glowGreen),
                     uint32_t(n.glowBlue), uint32_t(n.glowAlpha), memory::Load32(kN4SpriteTexture), 0, 2);
    }
  }
  DrawAttachedModel(c, self);
  world::kPrepareObjectRenderNow(c, self);
}
GUEST_ROUTINE(0x118ABB, NpcType04::Render, guest::Thiscall);

// Sets the root again and draws: the matrix of node 14 is taken at the origin with heading 0,
// multiplied by the character's own placement and given to the model, and then a light point is
// worked out for the draw call. A character without a second model returns before any guest stack
// is used.
void NpcType04::DrawAttachedModel(X86Context& c, uint32_t self) {
  const uint32_t model = N4(self).attachedModel;
  if (model == 0) return;
  const N4Math m{c};
  guest::StackFrame frame(c);
  auto base = frame.New<math::Matrix43>();
  auto node = frame.New<math::Matrix43>();
  memory::FillGuest(base.address, 0, sizeof(math::Matrix43));
  memory::FillGuest(node.address, 0, sizeof(math::Matrix43));
  const math::Vec3f p = N3Position(c, self);
  math::kMatrix43SetRotationZ(c, base.address, p.x, p.y, p.z, N4Heading16(self));
  const uint32_t pose = N4Pose(c, self);
  core::kModelNodeMatrixScaled(c, N4ModelRecord(c, self), 0.0f, 0.0f, 0.0f, 0, pose, kN4RootNode, node.address, 1.0f);
  // Node matrix first, placement second: the pose is local to the character and base carries it
  // into the world. The output shares its address with the first operand.
  math::kMatrix43Multiply(c, node.address, node.address, base.address);
  mainloop::kSetRootMatrix(c, model, node.address);

  auto light = frame.New<math::Vec3f>();
  const math::Vec3f q = N3Position(c, self);
  *light = {q.x, q.y, N3F<0x1B4788>()};
  // With no offset x and y stay the character's. Otherwise the point moves along the heading: from
  // (10, 20) with an offset of 8 and a quarter turn (cosine 0, sine 1) it becomes (10, 28).
  if (CharSlot<double(uint32_t)>(c, self, kN4AheadSlot) != 0.0) {
    const int32_t h = N4Heading16(self);
    const double ax = CharSlot<double(uint32_t)>(c, self, kN4AheadSlot);
    light->x = m.R(light->x + m.R(ax * math::kCosAngle16(c, h)));
    const double ay = CharSlot<double(uint32_t)>(c, self, kN4AheadSlot);
    light->y = m.R(light->y + m.R(ay * math::kSinAngle16(c, h)));
  }
  // z starts from a fixed constant, not from the character's z, and gains a share of the height
  // from slot 7: 50 + 0.5 x 6 = 53 with the values the tests plant.
  light->z = m.R(light->z + m.R(double(N3F<0x1B4990>()) * CharSlot<double(uint32_t)>(c, self, kN4HeightSlot)));
  const float drawByte = float(memory::Load8(self + 16));
  const float scale = float(CharSlot<double(uint32_t)>(c, CharMember(c, self, kCharSlotRender), kN4RenderScaleSlot));
  mainloop::kClothModelDraw(c, model, light.address, drawByte, scale, kN4DrawWord);
}
GUEST_ROUTINE(0x1188DF, NpcType04::DrawAttachedModel, guest::Thiscall);

void NpcType04::UpdateAttachedModel(X86Context& c, uint32_t self) {
  const uint32_t model = N4(self).attachedModel;
  if (model == 0) return;
  const uint32_t record = N4ModelRecord(c, self);
  const uint32_t pose = N4Pose(c, self);
  const math::Vec3f p = N3Position(c, self);
  const int32_t h = int32_t(CharSlot<uint16_t(uint32_t)>(c, self, kCharSlotHeading));
  guest::StackFrame frame(c);
  auto base = frame.New<math::Matrix43>();
  memory::FillGuest(base.address, 0, sizeof(math::Matrix43));
  math::kMatrix43SetRotationZ(c, base.address, p.x, p.y, p.z, h);

  // The capsules between two nodes of the own model, as its section records list them.
  if ((memory::Load8(record + kN4SectionFlag) & 1) != 0) {
    // The table's offset is stored in units of 16 bytes: a stored 16 puts the first row at record
    // + 256.
    const uint32_t table = record + 16 * uint32_t(memory::Load16(record + kN4SectionTable));
    auto a = frame.New<math::Vec3f>();
    auto b = frame.New<math::Vec3f>();
    for (uint32_t i = 0;; ++i) {
      const uint32_t e = table + 16 * i;
      // The first word of a row is only tested for its sign. A negative one ends the list; the
      // model's entry is chosen by the row index i.
      if (int16_t(memory::Load16(e)) < 0) break;
      const uint32_t s = mainloop::kGetNodeMatrix(c, model, i);
      core::kModelSectionPointPlaced(c, record, pose, p.x, p.y, p.z, h, int16_t(memory::Load16(e + 2)), a.address, 0, 0, 1.0f);
      core::kModelSectionPointPlaced(c, record, pose, p.x, p.y, p.z, h, int16_t(memory::Load16(e + 4)), b.address, 0, 0, 1.0f);
      auto word = [&](uint32_t at) { return float(int16_t(memory::Load16(e + at))); };
      memory::Ref<math::Vec3f>(s) = *a;
      memory::StoreF32(s + 12, word(6));
      memory::Ref<math::Vec3f>(s + 16) = *b;
      memory::StoreF32(s + 28, word(8));
      memory::StoreF32(s + 32, word(10));
      memory::StoreF32(s + 36, word(12));
      memory::StoreF32(s + 40, word(14));
    }
  }

  // Nodes 10 to 13 in the frame of node 14.
  uint32_t points[4];
  // Taken at the origin with heading 0, like node 14's matrix below, so that the inverse of that
  // matrix brings them into its frame. The character's place and heading would not cancel if one
  // of the two used them.
  for (uint32_t k = 0; k < 4; ++k) {
    points[k] = frame.New<math::Vec3f>().address;
    core::kModelNodePointPlaced(c, record, 0.0f, 0.0f, 0.0f, 0, pose, int32_t(10 + k), points[k], 0, 1.0f);
  }
  auto n14 = frame.New<math::Matrix43>();
  memory::FillGuest(n14.address, 0, sizeof(math::Matrix43));
  core::kModelNodeMatrixScaled(c, record, 0.0f, 0.0f, 0.0f, 0, pose, kN4RootNode, n14.address, 1.0f);
  auto inverse = frame.New<math::Matrix43>();
  // The inverse is needed before n14 is multiplied by base and overwritten; afterwards it would
  // undo the character's placement too.
  math::kInvertRigid(c, inverse.address, n14.address);
  for (uint32_t at : points) math::kTransformPoint(c, at, inverse.address, at);
  math::kMatrix43Multiply(c, n14.address, n14.address, base.address);
  mainloop::kSetRootMatrix(c, model, n14.address);
  mainloop::kSetVectors(c, model, points[3], points[2], points[1], points[0]);

  // A frame's second step only advances the model; the first carries it with the character.
  if (mainloop::kGetStepIndex(c) != 0) {
    CharSlot<void(uint32_t)>(c, model, kN4ModelStep);
    return;
  }
  auto world = frame.New<math::Matrix43>();
  memory::FillGuest(world.address, 0, sizeof(math::Matrix43));
  components::kGetAttachedWorldMatrix(c, self, world.address);
  auto r = frame.New<math::Matrix43>();
  math::kInvertRigid(c, r.address, world.address);
  // The model's matrix relative to the character: its own matrix at +784 times the inverse of the
  // character's world matrix. r is both operand and output.
  math::kMatrix43Multiply(c, r.address, model + kN4ModelInstanceMatrix, r.address);
  // The model's update takes its three floats first and the matrix as its fourth word.
  CharSlot<void(uint32_t, float, float, float, uint32_t)>(c, model, kN4ModelAdvance, N3F<0x1B479C>(),
                                                           N3F<0x1B479C>(), N3F<0x1B49C0>(), r.address);
}
GUEST_ROUTINE(0x1184AC, NpcType04::UpdateAttachedModel, guest::Thiscall);

void NpcType04::EmitNodeBurst(X86Context& c, uint32_t self) {
  const N4Math m{c};
  guest::StackFrame frame(c);
  const math::Vec3f a = N4NodePoint(c, frame, self, 0);
  const math::Vec3f b = N4NodePoint(c, frame, self, 1);
  const double t = N3F<0x1B4990>();
  // The point at fraction t on the line from node 0 to node 1, worked out per axis. With t = 0.5,
  // (0, 0, 0) and (1, 2, 4) give (0.5, 1, 2).
  const math::Vec3f p = {m.R(a.x + m.R(m.R(double(b.x) - a.x) * t)), m.R(a.y + m.R(m.R(double(b.y) - a.y) * t)),
                         m.R(a.z + m.R(m.R(double(b.z) - a.z) * t))};
  kN4SpawnEffectBurst(c, p.x, p.y, p.z, N3F<0x1B4788>(), kN4BurstTemplates[0], kN4BurstTemplates[1],
                      kN4BurstTemplates[2], 0.0f);
}
GUEST_ROUTINE(0x118C89, NpcType04::EmitNodeBurst, guest::Thiscall);

}  // namespace characters
