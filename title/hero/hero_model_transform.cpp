// The hero model's per-step transform: the root matrix in the frame of node 14, the section
// capsules, the four anchor vectors and the hand-over of the model to its draw step.

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/core/game_object.h"
#include "title/hero/hero_animation_tracks.h"
#include "title/math/matrix.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0x375C3, Cdecl, uint32_t(uint32_t out, float x, float y, float z, int32_t angle)> kXformSetRotationZ;
constexpr Entry<0x3762E, Cdecl, uint32_t(uint32_t out, float x, float y, float z, int32_t angle, float scale)>
    kXformSetRotationZScale;
constexpr Entry<0x382AE, Cdecl, uint32_t(uint32_t out, uint32_t a, uint32_t b)> kXformMultiply;
constexpr Entry<0x38972, Cdecl, uint32_t(uint32_t out, uint32_t m)> kXformInvertRigid;
constexpr Entry<0x37252, Cdecl, uint32_t(uint32_t out, uint32_t m, uint32_t v)> kXformTransformPoint;
constexpr Entry<0x568E9, Cdecl,
                void(uint32_t model, float x, float y, float z, int32_t heading, uint32_t pose, int32_t node,
                     uint32_t out, float scale)>
    kXformNodeMatrixScaled;
constexpr Entry<0x56A71, Cdecl,
                void(uint32_t model, float x, float y, float z, int32_t heading, uint32_t pose, int32_t node,
                     uint32_t outPoint, uint32_t outDir, float scale)>
    kXformNodeMatrixRotated;
constexpr Entry<0x560FF, Cdecl,
                void(uint32_t model, uint32_t pose, float x, float y, float z, int32_t heading, int32_t element,
                     uint32_t outPoint, uint32_t outSize, uint32_t outMatrix, float scale)>
    kXformSectionPoint;
constexpr Entry<0x1D474, Thiscall, void(uint32_t self, uint32_t matrix)> kXformSetRootMatrix;
constexpr Entry<0x1D4B6, Thiscall, void(uint32_t self, uint32_t p0, uint32_t p1, uint32_t p2, uint32_t p3)>
    kXformSetVectors;
constexpr Entry<0x1D4F1, Thiscall, uint32_t(uint32_t self, uint32_t index)> kXformGetNodeMatrix;
constexpr Entry<0x3A139, Cdecl, int32_t()> kXformStepIndex;
constexpr Entry<0xCFB57, Cdecl, void(uint32_t object, uint32_t matrix)> kXformAttachedWorldMatrix;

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

float XformAdd(X86Context& c, float a, double b) { return float(fpu::Round(c, double(a) + b)); }
float XformSub(X86Context& c, float a, double b) { return float(fpu::Round(c, double(a) - b)); }

}  // namespace

void UpdateHeroModelTransform(X86Context& c, uint32_t model, uint32_t resource, uint32_t player, uint32_t owner,
                              uint32_t position, int32_t heading, float scale, uint32_t drawFlag) {
  if (model == 0) return;
  const math::Vec3f p = memory::Ref<math::Vec3f>(position);
  guest::StackFrame frame(c);
  auto root = frame.New<math::Matrix43>();
  kXformSetRotationZ(c, root.address, p.x, p.y, p.z, heading);

  // The capsules between two section points, as the resource's section entries list them.
  if ((memory::Load8(resource + kXformSectionFlag) & 1) != 0) {
    const uint32_t table = resource + 16 * uint32_t(memory::Load16(resource + kXformSectionTable));
    auto a = frame.New<math::Vec3f>();
    auto b = frame.New<math::Vec3f>();
    for (uint32_t k = 0;; ++k) {
      const uint32_t e = table + 16 * k;
      if (int16_t(memory::Load16(e)) < 0) break;
      const uint32_t r = kXformGetNodeMatrix(c, model, k);
      kXformSectionPoint(c, resource, player, p.x, p.y, p.z, heading, int16_t(memory::Load16(e + 2)), a.address, 0, 0,
                         1.0f);
      kXformSectionPoint(c, resource, player, p.x, p.y, p.z, heading, int16_t(memory::Load16(e + 4)), b.address, 0, 0,
                         1.0f);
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
    kXformNodeMatrixRotated(c, resource, 0.0f, 0.0f, 0.0f, 0, player, kXformFirstAnchorNode + int32_t(k), anchors[k], 0,
                            1.0f);
  }
  auto node = frame.New<math::Matrix43>();
  kXformNodeMatrixScaled(c, resource, 0.0f, 0.0f, 0.0f, 0, player, kXformRootNode, node.address, 1.0f);
  auto inverse = frame.New<math::Matrix43>();
  kXformInvertRigid(c, inverse.address, node.address);
  for (uint32_t at : anchors) kXformTransformPoint(c, at, inverse.address, at);
  kXformMultiply(c, node.address, node.address, root.address);

  auto& p10 = memory::Ref<math::Vec3f>(anchors[0]);
  auto& p11 = memory::Ref<math::Vec3f>(anchors[1]);
  auto& p12 = memory::Ref<math::Vec3f>(anchors[2]);
  auto& p13 = memory::Ref<math::Vec3f>(anchors[3]);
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

  kXformSetRootMatrix(c, model, node.address);
  kXformSetVectors(c, model, anchors[3], anchors[2], anchors[1], anchors[0]);
  if (owner != 0) memory::Store32(owner + kXformDrawnHeight, memory::Load32(owner + kXformHeight));

  // A frame's later steps only advance the model; the first carries it into the world.
  if (kXformStepIndex(c) != 0) {
    guest::CallAt<Thiscall, void(uint32_t)>(c, core::VirtualSlot(model, kXformStepSlot), model);
    return;
  }
  auto world = frame.New<math::Matrix43>();
  if (owner != 0) {
    kXformAttachedWorldMatrix(c, owner, world.address);
  } else {
    kXformSetRotationZScale(c, world.address, p.x, p.y, p.z, heading + kXformQuarterTurn, scale);
  }
  auto carried = frame.New<math::Matrix43>();
  kXformInvertRigid(c, carried.address, world.address);
  kXformMultiply(c, carried.address, model + kXformInstanceMatrix, carried.address);
  guest::CallAt<Thiscall, void(uint32_t, float, float, float, uint32_t)>(
      c, core::VirtualSlot(model, kXformDrawSlot), model, kXformDrawRate(), kXformDrawRate(), kXformDrawBlend(),
      (drawFlag & 0xFF) != 0 ? carried.address : 0u);
}
GUEST_ROUTINE(kUpdateHeroModelTransformAt, UpdateHeroModelTransform, guest::Cdecl);

}  // namespace hero
