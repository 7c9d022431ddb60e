/*
 * Answers questions about a guest model record and keeps the global state that drawing reads. The
 * query functions follow unit offsets in the record to its tables and return part masks, bounds,
 * section points and node matrices, posed by a bone matrix when a pose is given. The placed
 * variants then turn the result by a heading and move it into the world. Two groups depend on call
 * order: the section bits are built for one model and then tested point by point, and setting the
 * shadow scale empties the queue that later calls fill.
 */
#include "title/core/models.h"

#include <algorithm>

#include "title/math/vector.h"
#include "title/math/entries.h"
#include "title/core/entries.h"

namespace core {
namespace {

using guest::Cdecl;
using guest::Entry;
using math::Vec3f;

constexpr Entry<0x37520, Cdecl, float(int32_t angle)> kModelSinAngle16;
constexpr Entry<0x3748B, Cdecl, float(int32_t angle)> kModelCosAngle16;

struct SectionPoint {
  int16_t x, y, z, w;
};
// Reads a section point as four signed words. It makes no range check, so callers compare n with
// ModelSectionEnd first.
SectionPoint PointAt(uint32_t model, uint32_t n) {
  const uint32_t p = SectionPointAddress(model, n);
  return {int16_t(memory::Load16(p)), int16_t(memory::Load16(p + 2)), int16_t(memory::Load16(p + 4)),
          int16_t(memory::Load16(p + 6))};
}

// The pose's matrix of a bone, or the identity without a pose.
void PoseMatrix(X86Context& c, uint32_t pose, int32_t bone, uint32_t out) {
  if (pose)
    kGetBoneMatrix(c, pose, bone, out);
  else
    math::kMatrix43SetIdentity(c, out);
}

// A model-space point turned by heading - 0x4000 and moved to (x, y, z).
Vec3f Place(X86Context& c, const Vec3f& v, float x, float y, float z, int32_t heading, float scale) {
  // The minus signs below add a half turn to heading - 0x4000. At heading 0x4000 the cosine is 1
  // and the sine 0, so the point (1, 0, 2) at scale 1 lands at (x - 1, y, z + 2). Scale acts on
  // the point and not on the position.
  const float cs = kModelCosAngle16(c, heading - 0x4000), sn = kModelSinAngle16(c, heading - 0x4000);
  return {x + scale * (v.y * sn - v.x * cs), y + scale * (-v.x * sn - v.y * cs), z + scale * v.z};
}

void ClearSectionBits(uint32_t from, int32_t length) {
  for (int32_t i = 0; i < length; ++i) {
    const uint32_t n = from + uint32_t(i);
    // Bits are packed 32 to a word: point 37 is bit 5 of word 1. The range must stay inside the
    // 512-byte table, which holds 4096 points.
    const uint32_t word = kSectionBits + 4 * (n >> 5);
    memory::Store32(word, memory::Load32(word) & ~(1u << (n & 31)));
  }
}

}  // namespace

void ComputeModelBounds(uint32_t model, uint32_t maskLow, uint32_t maskHigh, uint32_t minX, uint32_t minY,
                        uint32_t minZ, uint32_t maxX, uint32_t maxY, uint32_t maxZ) {
  // The range starts inside out and beyond anything a 16-bit coordinate can reach. If no part is
  // selected it is stored like that, so a minimum above the maximum means an empty result.
  int32_t lo[3] = {100000, 100000, 100000}, hi[3] = {-100000, -100000, -100000};
  int64_t mask = int64_t((uint64_t(maskHigh) << 32) | maskLow);
  const int32_t n = Model(model).partCount;
  for (int32_t i = 0; i < n && mask != 0; ++i) {
    if (mask & 1) {
      const uint32_t b = PartBounds(model, i);
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min<int32_t>(lo[k], int16_t(memory::Load16(b + 2 * uint32_t(k))));
        hi[k] = std::max<int32_t>(hi[k], int16_t(memory::Load16(b + 6 + 2 * uint32_t(k))));
      }
    }
    // Parts from 64 on therefore follow bit 63. With a mask of all ones the value never becomes
    // zero and the loop runs through all parts.
    mask >>= 1;  // arithmetic: the top bit repeats
  }
  const uint32_t outs[6] = {minX, minY, minZ, maxX, maxY, maxZ};
  for (int k = 0; k < 3; ++k) {
    memory::Store32(outs[k], uint32_t(lo[k]));
    memory::Store32(outs[3 + k], uint32_t(hi[k]));
  }
}
GUEST_ROUTINE(0x55D77, ComputeModelBounds, Cdecl);

uint64_t ModelPartMask(uint32_t model, uint32_t variants) {
  // Starts from the parts that aren't hidden by default. Each selected variant then adds its show
  // mask and removes its hide mask, in rising bit order. Hide wins inside one record, and a later
  // record wins over an earlier one: a part shown by variant 0 and hidden by variant 2 ends up
  // hidden.
  uint64_t result = ~Model(model).HiddenMask();
  if ((Model(model).flags & kModelVariants) && variants != 0) {
    const uint32_t table = UnitAddress(model, Model(model).variantTable);
    for (uint32_t k = 0; k < 32; ++k) {
      if (!(variants & (1u << k))) continue;
      const uint64_t show = memory::Load64(table + 16 * k), hide = memory::Load64(table + 16 * k + 8);
      result = (result | show) & ~hide;
    }
  }
  return result;
}
GUEST_ROUTINE(0x55E51, ModelPartMask, Cdecl);

uint32_t ModelHasVariant(uint32_t model, int32_t index) {
  if (model == 0 || !(Model(model).flags & kModelVariants)) return 0;
  const uint32_t record = UnitAddress(model, Model(model).variantTable) + 16 * uint32_t(index);
  // A record with both masks empty changes no part, so it counts as no variant. The index isn't
  // compared with the table's size and must lie within it.
  return (memory::Load64(record) | memory::Load64(record + 8)) != 0 ? 1 : 0;
}
GUEST_ROUTINE(0x55EA9, ModelHasVariant, Cdecl);

// The signed word that follows a part's bounds: three minimum and three maximum words fill the
// first 12 bytes.
int32_t ModelPartValue(uint32_t model, int32_t part) { return int16_t(memory::Load16(PartBounds(model, part) + 12)); }
GUEST_ROUTINE(0x55D5F, ModelPartValue, Cdecl);

uint32_t ModelMatrixRecord(uint32_t model, int32_t index) {
  const uint16_t table = Model(model).matrixTable;
  return table ? UnitAddress(model, table) + 48 * uint32_t(index) : 0;
}
GUEST_ROUTINE(0x55D3A, ModelMatrixRecord, Cdecl);

// The number of points in both parts together, which is also the first invalid point number. It is
// 0 for a null model or one without a section, so the range checks below turn down point 0 as
// well.
int32_t ModelSectionEnd(uint32_t model) {
  if (model == 0 || Model(model).section == 0) return 0;
  const ModelSection& s = memory::Ref<ModelSection>(SectionHeader(model));
  return s.part1 + s.part2;
}
GUEST_ROUTINE(0x55F93, ModelSectionEnd, Cdecl);

void BuildModelSectionBits(uint32_t model, uint32_t slotMask, uint32_t extra) {
  // All points start as kept, and only runs of unselected slots are cleared. A model without a
  // first run list keeps everything.
  memory::FillGuest(kSectionBits, 0xFF, 512);
  if (Model(model).runList1 == 0) return;
  const ModelSection& s = memory::Ref<ModelSection>(SectionHeader(model));
  uint32_t cursor = 0;
  const uint16_t lists[2] = {Model(model).runList1, Model(model).runList2};
  const int32_t counts[2] = {s.part1, s.part2};
  for (int l = 0; l < 2 && lists[l] != 0; ++l) {
    const uint32_t list = UnitAddress(model, lists[l]);
    // A list is a count byte followed at once by 4-byte runs: the slot in byte 0 and the first
    // point in the word at +2. A run stores no length, so it comes from the next run's first
    // point, or from the part's point count for the last run.
    const uint32_t runs = memory::Load8(list);
    for (uint32_t j = 0; j < runs; ++j) {
      const uint32_t run = list + 1 + 4 * j;
      const uint8_t slot = memory::Load8(run);
      const int32_t first = memory::Load16(run + 2);
      const int32_t next = j + 1 < runs ? int32_t(memory::Load16(run + 4 + 2)) : counts[l];
      const int32_t length = next - first;
      if (slot != 0xFF) {
        // Slot 31 has a second way to stay: a nonzero `extra` keeps it even when its mask bit is
        // clear. For other slots `extra` plays no part. Slot 0xFF is tested before this, since its
        // low five bits are also 31.
        const uint32_t t = (slot & 31) == 31 ? extra : 0;
        if (t == 0 && !(slotMask & (1u << (slot & 31))) && length > 0) ClearSectionBits(cursor, length);
      }
      // Moves on for kept runs too, and carries over into the second list. Runs of 4 and 2 points
      // in part 1 make part 2 start at bit 6, which matches the numbering of the points.
      cursor += uint32_t(length);
    }
  }
}
GUEST_ROUTINE(0x55FD7, BuildModelSectionBits, Cdecl);

// Answers from the table left by the last BuildModelSectionBits call. The model argument takes no
// part in it, so the build must have been for the same model.
uint8_t TestModelSectionBit(uint32_t model, uint32_t n) {
  return uint8_t((memory::Load32(kSectionBits + 4 * (n >> 5)) >> (n & 31)) & 1);
}
GUEST_ROUTINE(0x55FB8, TestModelSectionBit, Cdecl);

void ModelSectionPoint(X86Context& c, uint32_t model, uint32_t out, int32_t n, uint32_t matrix, uint32_t outSize,
                       float scale) {
  guest::StackFrame frame(c);
  auto v = frame.New<Vec3f>();
  if (n < ModelSectionEnd(model)) {
    const SectionPoint p = PointAt(model, uint32_t(n));
    const float k = kPointCoordinateScale();
    *v = {float(p.x) * k * scale, float(p.y) * k * scale, float(p.z) * k * scale};
    math::kTransformPoint(c, out, matrix, v);
    memory::StoreF32(outSize, float(p.w) * scale);
  } else {
    math::kTransformPoint(c, out, matrix, v);
    memory::StoreF32(outSize, 0.0f);
  }
}
GUEST_ROUTINE(0x5635C, ModelSectionPoint, Cdecl);

void ModelSectionPointPlaced(X86Context& c, uint32_t model, uint32_t pose, float x, float y, float z, int32_t heading,
                             int32_t n, uint32_t out, uint32_t outSize, uint32_t outMatrix, float scale) {
  guest::StackFrame frame(c);
  auto v = frame.New<Vec3f>();
  if (n < ModelSectionEnd(model)) {
    const uint32_t m = frame.Alloc(48);
    math::kMatrix43SetIdentity(c, m);
    const SectionPoint p = PointAt(model, uint32_t(n));
    if (pose != 0) {
      // The fourth word serves twice: divided by 4 it is the slot that chooses the bone, and as a
      // whole it gives the size stored below. A value of 12 means slot 3.
      const int32_t slot = p.w >> 2;
      const ModelSection& s = memory::Ref<ModelSection>(SectionHeader(model));
      const uint32_t table = model + (n < s.part1 ? offsetof(ModelRecord, slots1) : offsetof(ModelRecord, slots2));
      const uint8_t byte = memory::Load8(table + uint32_t(slot));
      // The top bit of a slot byte marks a slot without a bone; the point then keeps the identity
      // matrix. The low seven bits are the bone number.
      if (!(byte & 0x80)) kGetBoneMatrix(c, pose, byte & 0x7F, m);
    }
    const float k = kPointCoordinateScale();
    auto local = frame.New<Vec3f>();
    *local = {float(p.x) * k, float(p.y) * k, float(p.z) * k};
    math::kTransformPoint(c, v, m, local);
    if (outSize) memory::StoreF32(outSize, float(p.w) * scale);
    if (outMatrix) {
      // Copies only the nine rotation floats, so the caller needs 36 bytes and gets no position.
      // The turn is the one Place uses, without its added half turn.
      memory::MoveInGuest(outMatrix, m, 36);
      math::kPostRotate(c, outMatrix, 2, heading - 0x4000);
    }
  } else {
    if (outSize) memory::StoreF32(outSize, 0.0f);
    if (outMatrix) math::kMatrix33SetIdentity(c, outMatrix);
  }
  memory::Ref<Vec3f>(out) = Place(c, *v, x, y, z, heading, scale);
}
GUEST_ROUTINE(0x560FF, ModelSectionPointPlaced, Cdecl);

void ModelNodePoint(X86Context& c, uint32_t model, uint32_t pose, int32_t k, uint32_t outPoint, uint32_t outDir) {
  const uint32_t node = NodeAddress(model, k);
  guest::StackFrame frame(c);
  const uint32_t m = frame.Alloc(48);
  PoseMatrix(c, pose, memory::Ref<ModelNode>(node).bone, m);
  // A node holds a 4x3 matrix at +4. Its translation lies at +40 and its second axis at +16, so
  // the point is the node's origin and the direction is that axis. Either output may be 0.
  if (outPoint) math::kTransformPoint(c, outPoint, m, node + 40);
  if (outDir) math::kTransformVector(c, outDir, m, node + 16);
}
GUEST_ROUTINE(0x569E5, ModelNodePoint, Cdecl);

void ModelNodePointPlaced(X86Context& c, uint32_t model, float x, float y, float z, int32_t heading, uint32_t pose,
                          int32_t k, uint32_t outPoint, uint32_t outDir, float scale) {
  guest::StackFrame frame(c);
  auto p = frame.New<Vec3f>();
  auto d = frame.New<Vec3f>();
  ModelNodePoint(c, model, pose, k, p, d);
  const float cs = kModelCosAngle16(c, heading - 0x4000), sn = kModelSinAngle16(c, heading - 0x4000);
  if (outPoint) memory::Ref<Vec3f>(outPoint) = Place(c, *p, x, y, z, heading, scale);
  // The direction gets the same turn as the point but is neither scaled nor moved, so its length
  // stays as it was.
  if (outDir) memory::Ref<Vec3f>(outDir) = {d->y * sn - d->x * cs, -d->x * sn - d->y * cs, d->z};
}
GUEST_ROUTINE(0x56A71, ModelNodePointPlaced, Cdecl);

void ModelNodeMatrixScaled(X86Context& c, uint32_t model, float x, float y, float z, int32_t heading, uint32_t pose,
                           int32_t k, uint32_t out, float scale) {
  const uint32_t node = NodeAddress(model, k);
  guest::StackFrame frame(c);
  const uint32_t m = frame.Alloc(48), placement = frame.Alloc(48);
  PoseMatrix(c, pose, memory::Ref<ModelNode>(node).bone, m);
  // The node's own matrix comes first and the bone's second, so the node follows its bone.
  math::kMatrix43Multiply(c, out, node + 4, m);
  if (scale != 1.0f) {
    // Cancels the scale that the placement brings in, so the axes keep their length while the
    // node's offset is still enlarged. At scale 2 the axes are halved here and doubled again by
    // the last multiplication. The scale must not be zero.
    const float inverse = 1.0f / scale;
    for (uint32_t i = 0; i < 9; ++i) memory::StoreF32(out + 4 * i, memory::LoadF32(out + 4 * i) * inverse);
  }
  // Uses heading + 0x4000 where Place has heading - 0x4000, because the minus signs in Place
  // already supply the half turn between them.
  math::kSetRotationZScale(c, placement, x, y, z, heading + 0x4000, scale);
  math::kMatrix43Multiply(c, out, out, placement);
}
GUEST_ROUTINE(0x568E9, ModelNodeMatrixScaled, Cdecl);

void ModelNodeMatrixLocal(X86Context& c, uint32_t model, uint32_t pose, int32_t k, uint32_t out, float scale) {
  const uint32_t node = NodeAddress(model, k);
  guest::StackFrame frame(c);
  const uint32_t m = frame.Alloc(48), s = frame.Alloc(48);
  PoseMatrix(c, pose, memory::Ref<ModelNode>(node).bone, m);
  math::kMatrix43Multiply(c, out, node + 4, m);
  math::kMatrix43SetIdentity(c, s);
  // Unlike ModelNodeMatrixScaled this doesn't cancel the scale, so the axes and the offset both
  // grow, and the result stays in model space.
  math::kMatrix33Scale(c, s, scale);
  math::kMatrix43Multiply(c, out, out, s);
}
GUEST_ROUTINE(0x56848, ModelNodeMatrixLocal, Cdecl);

void SetModelDrawFlag() { ModelDrawFlags = ModelDrawFlags | 0x01; }
GUEST_ROUTINE(0x55EE5, SetModelDrawFlag, Cdecl);

void SetModelDrawFlag2() { ModelDrawFlags2 = ModelDrawFlags2 | 0x01; }
GUEST_ROUTINE(0x55EED, SetModelDrawFlag2, Cdecl);

void SetModelDrawScale(float scale) {
  const float v = scale * kModelDrawScaleFactor();
  // Stored twice so that ResetModelDrawState can bring the current scale back to this base after a
  // draw has changed it.
  ModelScaleBase = v;
  ModelScaleCurrent = v;
}
GUEST_ROUTINE(0x55EF5, SetModelDrawScale, Cdecl);

uint32_t ResetModelDrawState() {
  ModelDrawLevel = 0;
  ShellPassCount = 0;
  ShellRecords = kDefaultShellRecords;
  ModelDrawFlagWord = 0;
  ModelScaleCurrent = ModelScaleBase.Get();
  return 0;
}
GUEST_ROUTINE(0x55F14, ResetModelDrawState, Cdecl);

// Out-of-range levels are limited and not wrapped: 128 becomes 127, and a negative level becomes
// 0.
void SetModelDrawLevel(int32_t level) { ModelDrawLevel = std::clamp(level, 0, 127); }
GUEST_ROUTINE(0x56B65, SetModelDrawLevel, Cdecl);

void LoadModelDrawParams() { memory::MoveInGuest(kModelDrawParams, kDefaultModelDrawParams, 12); }
GUEST_ROUTINE(0x55F81, LoadModelDrawParams, Cdecl);

// Copies the three words bit for bit, so floats can be passed as their raw bits.
// LoadModelDrawParams puts the defaults back over the same 12 bytes.
void SetModelDrawParams(uint32_t a, uint32_t b, uint32_t c) {
  memory::Store32(kModelDrawParams, a);
  memory::Store32(kModelDrawParams + 4, b);
  memory::Store32(kModelDrawParams + 8, c);
}
GUEST_ROUTINE(0x56BCD, SetModelDrawParams, Cdecl);

void QueueModelShadow(uint32_t model, uint32_t word, uint32_t maskLow, uint32_t maskHigh) {
  // A model without a section has no points to cast a shadow with, so it takes up no queue entry.
  if (Model(model).section == 0) return;
  const int32_t n = ShadowQueueCount;
  memory::Ref<ShadowQueueEntry>(kShadowQueue + 16 * uint32_t(n)) = {maskLow, maskHigh, word, model};
  ShadowQueueCount = n + 1;
}
GUEST_ROUTINE(0x55F40, QueueModelShadow, Cdecl);

void SetModelShadowScale(float scale) {
  // Setting the scale also starts a new queue, so it has to come before QueueModelShadow; entries
  // added earlier are dropped.
  ShadowQueueCount = 0;
  float a = scale * kShadowScaleFactor();
  // Keeps the scale at 1 or more, which also keeps the inverse at 1 or less. A product of 0.25 is
  // stored as 1 with inverse 1, while a product of 4 stays 4 with inverse 0.25.
  if (a < 1.0f) a = 1.0f;
  ShadowScale = a;
  ShadowScaleInverse = 1.0f / a;
  ShadowSize = a * kShadowSizeFactor();
}
GUEST_ROUTINE(0x56B83, SetModelShadowScale, Cdecl);

}  // namespace core
