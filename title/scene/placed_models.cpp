/*
 * Draws a level mesh that stands for a model held in a pack. DrawMeshModel follows the mesh record
 * to its ModelMeshInfo, fills in the item addresses and the mesh's animation player, builds the
 * placement on the guest stack and issues the draw. Both results are kept in guest memory, so a
 * search stops once it has succeeded, while a zero makes the next draw search again. Colour state
 * is set before the draw, and one lighting step chosen by the flags follows it.
 */
#include "title/scene/placed_models.h"

#include <string>

#include "host/shell/log.h"
#include "title/math/constants.h"
#include "title/scene/floor_patches.h"
#include "title/scene/level_geometry.h"
#include "title/core/entries.h"
#include "title/core/missing_items.h"
#include "title/animation/entries.h"
#include "title/session/entries.h"

namespace scene {
namespace {

using guest::Cdecl;

// Guest addresses of format strings, not the text itself.
constexpr uint32_t kModelItemFormat = 0x1BBD84;
constexpr uint32_t kSecondItemFormat = 0x1B9A64;
constexpr uint32_t kAnimationItemFormat = 0x1BBD7C;
constexpr guest::ImageConstant<float, 0x1DFFB8> kPlacedModelColourScale;
constexpr uint32_t kAllSections = 0xFFFFFFFF;

// Three axes of three floats in m[0..8], then the position in m[9..11].
struct Placement {
  float m[12];
};

// The three item names come from the model name up to its first underscore.
void LookUpItems(X86Context& c, uint32_t info) {
  ModelMeshInfo& i = memory::Ref<ModelMeshInfo>(info);
  guest::StackFrame frame(c);
  const uint32_t pack = frame.Alloc(kLevelNameBytes), name = frame.Alloc(kLevelNameBytes);
  const uint32_t item = frame.Alloc(kLevelNameBytes);
  if (!FormatLevelName(pack, kLevelNameBytes, kModelPackFormat, {info})) {
    log::Print(log::kError, "files: a placed model's pack name is too long; the model is not drawn");
    return;
  }
  std::string text = memory::ReadGuestCString(info + offsetof(ModelMeshInfo, modelName), sizeof i.modelName - 1);
  // With "tree_big_2" the items are looked up as "tree"; the stored modelName stays whole and the
  // flag alone records the cut.
  if (const size_t cut = text.find('_'); cut != std::string::npos) {
    text.resize(cut);
    i.flags |= kModelNameCut;
  }
  memory::WriteGuestCString(name, text, kLevelNameBytes);
  // A still model has no animation: only a missing model or texture is named.
  auto find = [&](uint32_t format, const char* kind) {
    // A name that does not fit gives 0, the same as an item that was not found.
    if (!FormatLevelName(item, kLevelNameBytes, format, {name})) return 0u;
    return kind != nullptr ? core::FindExpectedPackItem(c, "scene", kind, pack, item) : core::kFindPackItem(c, pack, item, 1);
  };
  i.model = find(kModelItemFormat, "model");
  i.second = find(kSecondItemFormat, "picture");
  i.animation = find(kAnimationItemFormat, nullptr);
}

// Meshes with the same animation share one player; a free player met first is started on it.
uint32_t PlayerFor(X86Context& c, uint32_t animation) {
  // A slot is free when its byte at +4 is zero. The push is relied on to set the word at +8,
  // because the test below it is what returns the slot just started.
  for (int32_t k = 0; k < kLevelAnimationCount; ++k) {
    const uint32_t player = LevelAnimationAt(k);
    if (memory::Load8(player + 4) == 0) {
      animation::kAnimationPlayerPush(c, player, animation, 1, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f);
      animation::kAnimationPlayerRandomizeTopTime(c, player);
    }
    if (memory::Load32(player + 8) == animation) return player;
  }
  // The caller stores this 0 in word4, so the search runs again on the next draw.
  return 0;
}

Placement PlacementOf(const MeshRecord& r, float& x, float& y, float& z) {
  Placement p{};
  if (r.flags & kMeshPlanar) {
    // Planar records use texCos as bits: 1 and 2 negate an axis and 4 exchanges x and y. The value
    // 5 gives a = -1 and c = 1, so m[1] = -1 and m[3] = 1.
    const uint16_t b = uint16_t(r.texCos);
    const float a = (b & 1) ? -1.0f : 1.0f, c = (b & 2) ? -1.0f : 1.0f;
    if (b & 4)
      p.m[1] = a, p.m[3] = c;
    else
      p.m[0] = a, p.m[4] = c;
  } else {
    const float k = kFloorRotationScale();
    const float c = float(r.texCos) * k, s = float(r.texSin) * k;
    p.m[0] = c, p.m[1] = s;
    // Mirroring negates the second axis, which turns the determinant negative.
    if (r.flags & kMeshMirrored)
      p.m[3] = s, p.m[4] = -c;
    else
      p.m[3] = -s, p.m[4] = c;
  }
  p.m[8] = math::kOne();
  const float unit = kFloorSampleScale();
  x = float(r.x) * unit, y = float(r.y) * unit, z = float(r.z) * unit;
  p.m[9] = x, p.m[10] = y, p.m[11] = z;
  return p;
}

void SetTint(X86Context& c, uint32_t at, uint16_t value) {
  const uint16_t values[4] = {value, value, value, 0};
  memory::CopyToGuest(at, values, sizeof values);
  core::kCopyDrawColourOffsets(c, at);
  core::kClearLightConstants(c, 0);
}

}  // namespace

void DrawMeshModel(X86Context& c, uint32_t mesh) {
  MeshRecord& r = Mesh(mesh);
  const uint32_t info = r.content;
  ModelMeshInfo& i = memory::Ref<ModelMeshInfo>(info);
  // Only a zero model triggers the lookup; once it is found, a missing picture or animation is not
  // searched for again.
  if (i.model == 0) LookUpItems(c, info);
  if (i.animation != 0 && r.word4 == 0) r.word4 = PlayerFor(c, i.animation);
  guest::StackFrame frame(c);
  const uint32_t matrix = frame.Alloc(sizeof(Placement)), tint = frame.Alloc(8), zero = frame.Alloc(4);
  float x, y, z;
  memory::Ref<Placement>(matrix) = PlacementOf(r, x, y, z);
  const float t = kPlacedModelColourScale();
  session::kRaiseDrawNesting(c);
  core::kScaleDrawColours(c, t, t, t);
  if (i.flags & kModelFlatTint) SetTint(c, tint, 128);
  core::kDrawModel(c, i.model, i.second, x, y, z, 0, matrix, r.word4, kAllSections, kAllSections);
  core::kLoadDrawSettings(c);
  if (i.flags & kModelResetsDrawWord) core::kResetDrawSettingsWord(c);
  // The first matching flag wins, so point lights take precedence over unlit, and unlit over the
  // flat tint.
  if (i.flags & kModelPointLights)
    core::kApplyPointLights(c, 0, x, y, z);
  else if (i.flags & kModelUnlit)
    core::kEmitUnlitLightBlock(c, zero);
  else if (i.flags & kModelFlatTint)
    SetTint(c, tint, 255);
  else
    core::kEmitLightBlockAt(c, zero, x, y, z, t);
  if (i.flags & (kModelPointLights | kModelFlatTint)) core::kLoadDrawSettings(c);
}
GUEST_ROUTINE(0x7765F, DrawMeshModel, guest::Regs<guest::Reg::Ecx>);

// A level animation record's destructor, which only the records' exit thunk runs: the player
// at its start is reset.
void DestroyLevelAnimationRecord(X86Context& c, uint32_t self) { animation::kAnimationPlayerReset(c, self); }
GUEST_ROUTINE(0x7765A, DestroyLevelAnimationRecord, guest::Thiscall);

}  // namespace scene
