// The hero model's per-step transform: the root matrix in the frame of node 14, the section
// capsules, the four anchor vectors and the hand-over of the model to its draw step.

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/core/game_object.h"
#include "title/hero/hero_animation_tracks.h"
#include "title/math/matrix.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr guest::ImageConstant<float, 0x1BCFF8> kXformHandLift;
constexpr guest::ImageConstant<float, 0x1B59A8> kXformHandBack;
constexpr guest::ImageConstant<float, 0x1B4ACC> kXformSide;
constexpr guest::ImageConstant<float, 0x1B4A04> kXformFrontDrop;
constexpr guest::ImageConstant<float, 0x1B4A0C> kXformRearBack;
constexpr guest::ImageConstant<float, 0x1B49C0> kXformRearDrop;
constexpr guest::ImageConstant<float, 0x1B479C> kXformDrawRate;
constexpr guest::ImageConstant<float, 0x1B4990> kXformDrawBlend;

constexpr uint32_t kXformSectionFlag = 73;
constexpr uint32_t kXformSectionTable = 224;
constexpr int32_t kXformRootNode = 14;
constexpr int32_t kXformFirstAnchorNode = 10;
constexpr uint32_t kXformDrawnHeight = 1132;
constexpr uint32_t kXformHeight = 96;
constexpr uint32_t kXformInstanceMatrix = 784;
constexpr uint32_t kXformStepSlot = 2;
constexpr uint32_t kXformDrawSlot = 3;
constexpr int32_t kXformQuarterTurn = 0x4000;

// The sum is formed in double and put through fpu::Round before it is narrowed to float; plain
// float arithmetic could round differently.
float XformAdd(X86Context& c, float a, double b) { return float(fpu::Round(c, double(a) + b)); }
float XformSub(X86Context& c, float a, double b) { return float(fpu::Round(c, double(a) - b)); }

}  // namespace

// Each call sets the section capsules, the root matrix and the four vectors first, and only then
// chooses between the model's step and draw slots. The model and owner may be 0, but resource and
// position are read without a check and must be valid.
void UpdateHeroModelTransform(X86Context& c, uint32_t model, uint32_t resource, uint32_t player, uint32_t owner,
                              uint32_t position, int32_t heading, float scale, uint32_t drawFlag) {
  if (model == 0) return;
  const math::Vec3f p = memory::Ref<math::Vec3f>(position);
  guest::StackFrame frame(c);
  auto root = frame.New<math::Matrix43>();
  math::kMatrix43SetRotationZ(c, root.address, p.x, p.y, p.z, heading);

  // The capsules between two section points, as the resource's section entries list them.
  if ((memory::Load8(resource + kXformSectionFlag) & 1) != 0) {
    // The table's offset is stored in units of 16 bytes, so a word of 20 puts it 320 bytes past
    // the resource.
    const uint32_t table = resource + 16 * uint32_t(memory::Load16(resource + kXformSectionTable));
    auto a = frame.New<math::Vec3f>();
    auto b = frame.New<math::Vec3f>();
    // The table has no count: an entry whose first word is negative ends it, and without that
    // entry the loop would run on past the table.
    for (uint32_t k = 0;; ++k) {
      const uint32_t e = table + 16 * k;
      if (int16_t(memory::Load16(e)) < 0) break;
      // Entry k belongs to node k. The 44 bytes from r on are overwritten with a point, one word,
      // a second point and four words, all as floats, so the slot does not hold a rotation
      // afterwards.
      const uint32_t r = mainloop::kGetNodeMatrix(c, model, k);
      core::kModelSectionPointPlaced(c, resource, player, p.x, p.y, p.z, heading, int16_t(memory::Load16(e + 2)), a.address, 0, 0,
                         1.0f);
      core::kModelSectionPointPlaced(c, resource, player, p.x, p.y, p.z, heading, int16_t(memory::Load16(e + 4)), b.address, 0, 0,
                         1.0f);
      // The words are signed whole numbers, converted by value: 0xFFFE becomes -2.0.
      auto word = [&](uint32_t at) { return float(int16_t(memory::Load16(e + at))); };
      memory::Ref<math::Vec3f>(r) = *a;
      memory::StoreF32(r + 12, word(6));
      memory::Ref<math::Vec3f>(r + 16) = *b;
      memory::StoreF32(r + 28, word(8));
      memory::StoreF32(r + 32, word(10));
      memory::StoreF32(r + 36, word(12));
      memory::StoreF32(r + 40, word(14));
    }
  }

  // Nodes 10 to 13 under the pose, brought into the frame of node 14.
  uint32_t anchors[4];
  for (uint32_t k = 0; k < 4; ++k) {
    anchors[k] = frame.New<math::Vec3f>().address;
    // Placed at the origin with heading 0 and scale 1, unlike the section points above. Node 14 is
    // fetched the same way, so its inverse can be applied to these points directly.
    core::kModelNodePointPlaced(c, resource, 0.0f, 0.0f, 0.0f, 0, player, kXformFirstAnchorNode + int32_t(k), anchors[k], 0,
                            1.0f);
  }
  auto node = frame.New<math::Matrix43>();
  core::kModelNodeMatrixScaled(c, resource, 0.0f, 0.0f, 0.0f, 0, player, kXformRootNode, node.address, 1.0f);
  auto inverse = frame.New<math::Matrix43>();
  math::kInvertRigid(c, inverse.address, node.address);
  for (uint32_t at : anchors) math::kTransformPoint(c, at, inverse.address, at);
  // The product replaces the node matrix, so the inverse has to be taken and the anchors converted
  // before this; the inverse of the placed matrix would also undo the hero's position and heading.
  math::kMatrix43Multiply(c, node.address, node.address, root.address);

  auto& p10 = memory::Ref<math::Vec3f>(anchors[0]);
  auto& p11 = memory::Ref<math::Vec3f>(anchors[1]);
  auto& p12 = memory::Ref<math::Vec3f>(anchors[2]);
  auto& p13 = memory::Ref<math::Vec3f>(anchors[3]);
  // The offsets are added after the change of frame and so run along the axes of node 14. Nodes 11
  // and 12 get the same shift in y and z and keep their x, while 10 and 13 move apart in x by one
  // shared amount.
  for (math::Vec3f* h : {&p11, &p12}) {
    h->y = XformSub(c, h->y, kXformHandBack());
    h->z = XformAdd(c, h->z, kXformHandLift());
  }
  p10.x = XformSub(c, p10.x, kXformSide());
  p10.y = XformSub(c, p10.y, kXformFrontDrop());
  p10.z = XformSub(c, p10.z, kXformFrontDrop());
  p13.x = XformAdd(c, p13.x, kXformSide());
  p13.y = XformSub(c, p13.y, kXformRearBack());
  p13.z = XformSub(c, p13.z, kXformRearDrop());

  mainloop::kSetRootMatrix(c, model, node.address);
  // The vectors go in from node 13 down to node 10, the reverse of the array's order.
  mainloop::kSetVectors(c, model, anchors[3], anchors[2], anchors[1], anchors[0]);
  // The height is copied as a raw word on every step, before the step index is tested, so later
  // steps refresh it too.
  if (owner != 0) memory::Store32(owner + kXformDrawnHeight, memory::Load32(owner + kXformHeight));

  // A frame's later steps only advance the model; the first carries it into the world.
  if (mainloop::kGetStepIndex(c) != 0) {
    guest::CallAt<Thiscall, void(uint32_t)>(c, core::VirtualSlot(model, kXformStepSlot), model);
    return;
  }
  auto world = frame.New<math::Matrix43>();
  if (owner != 0) {
    components::kGetAttachedWorldMatrix(c, owner, world.address);
  } else {
    // Without an owner the world matrix is built from the position given, with 0x4000 added to the
    // heading that the root matrix used unchanged. This is the one place where scale matters; with
    // an owner it is ignored.
    math::kSetRotationZScale(c, world.address, p.x, p.y, p.z, heading + kXformQuarterTurn, scale);
  }
  auto carried = frame.New<math::Matrix43>();
  math::kInvertRigid(c, carried.address, world.address);
  // The same matrix serves as input and output here: it holds the inverse of the world matrix
  // until the product with the model's own matrix at offset 784 replaces it.
  math::kMatrix43Multiply(c, carried.address, model + kXformInstanceMatrix, carried.address);
  // Only the low byte of drawFlag counts, so 0x100 passes 0 just as 0 does. The matrix address
  // points into this stack frame and is good only for the length of the call.
  guest::CallAt<Thiscall, void(uint32_t, float, float, float, uint32_t)>(
      c, core::VirtualSlot(model, kXformDrawSlot), model, kXformDrawRate(), kXformDrawRate(), kXformDrawBlend(),
      (drawFlag & 0xFF) != 0 ? carried.address : 0u);
}
GUEST_ROUTINE(kUpdateHeroModelTransformAt, UpdateHeroModelTransform, guest::Cdecl);

}  // namespace hero
