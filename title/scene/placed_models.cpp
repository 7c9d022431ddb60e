#include "title/scene/placed_models.h"

#include <string>

#include "host/shell/log.h"
#include "title/math/constants.h"
#include "title/scene/floor_patches.h"
#include "title/scene/level_geometry.h"

namespace scene {
namespace {

using guest::Cdecl;
using guest::Entry;

constexpr Entry<0x53968, Cdecl, uint32_t(uint32_t pack, uint32_t item, uint32_t word)> kModelsFindPackItem;
constexpr Entry<0x143F9, Cdecl,
                uint32_t(uint32_t player, uint32_t clip, uint32_t flags, float wIn, float rateIn, float wOut,
                         float rateOut, float time)>
    kModelsPushAnimation;
constexpr Entry<0x15FE5, Cdecl, void(uint32_t player)> kModelsStartAnimation;
constexpr Entry<0x50C74, Cdecl, void()> kModelsRaiseDrawNesting;
constexpr Entry<0x146F7, guest::Thiscall, void(uint32_t player)> kModelsResetAnimationPlayer;
constexpr Entry<0x51385, Cdecl, void(float r, float g, float b)> kModelsScaleDrawColours;
constexpr Entry<0x50C0B, Cdecl, void(uint32_t values)> kModelsSetClipRect;
constexpr Entry<0x50E31, Cdecl, void(uint32_t word)> kModelsClearLightConstants;
constexpr Entry<0x5779D, Cdecl,
                uint32_t(uint32_t model, uint32_t second, float x, float y, float z, uint32_t word, uint32_t matrix,
                         uint32_t player, uint32_t maskLow, uint32_t maskHigh)>
    kModelsDrawModel;
constexpr Entry<0x51491, Cdecl, void()> kModelsLoadDrawSettings;
constexpr Entry<0x50BE9, Cdecl, void()> kModelsResetDrawWord;
constexpr Entry<0x51C95, Cdecl, void(uint32_t word, float x, float y, float z)> kModelsPointLights;
constexpr Entry<0x521D1, Cdecl, void(uint32_t zeroWord)> kModelsUnlitBlock;
constexpr Entry<0x5228C, Cdecl, void(uint32_t zeroWord, float x, float y, float z, float scale)> kModelsLightBlockAt;

constexpr uint32_t kModelItemFormat = 0x1BBD84;
constexpr uint32_t kSecondItemFormat = 0x1B9A64;
constexpr uint32_t kAnimationItemFormat = 0x1BBD7C;
constexpr guest::ImageConstant<float, 0x1DFFB8> kPlacedModelColourScale;
constexpr uint32_t kAllSections = 0xFFFFFFFF;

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
  if (const size_t cut = text.find('_'); cut != std::string::npos) {
    text.resize(cut);
    i.flags |= kModelNameCut;
  }
  memory::WriteGuestCString(name, text, kLevelNameBytes);
  auto find = [&](uint32_t format) {
    return FormatLevelName(item, kLevelNameBytes, format, {name}) ? kModelsFindPackItem(c, pack, item, 1) : 0u;
  };
  i.model = find(kModelItemFormat);
  i.second = find(kSecondItemFormat);
  i.animation = find(kAnimationItemFormat);
}

// Meshes with the same animation share one player; a free player met first is started on it.
uint32_t PlayerFor(X86Context& c, uint32_t animation) {
  for (int32_t k = 0; k < kLevelAnimationCount; ++k) {
    const uint32_t player = LevelAnimationAt(k);
    if (memory::Load8(player + 4) == 0) {
      kModelsPushAnimation(c, player, animation, 1, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f);
      kModelsStartAnimation(c, player);
    }
    if (memory::Load32(player + 8) == animation) return player;
  }
  return 0;
}

Placement PlacementOf(const MeshRecord& r, float& x, float& y, float& z) {
  Placement p{};
  if (r.flags & kMeshPlanar) {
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
  kModelsSetClipRect(c, at);
  kModelsClearLightConstants(c, 0);
}

}  // namespace

void DrawMeshModel(X86Context& c, uint32_t mesh) {
  MeshRecord& r = Mesh(mesh);
  const uint32_t info = r.content;
  ModelMeshInfo& i = memory::Ref<ModelMeshInfo>(info);
  if (i.model == 0) LookUpItems(c, info);
  if (i.animation != 0 && r.word4 == 0) r.word4 = PlayerFor(c, i.animation);
  guest::StackFrame frame(c);
  const uint32_t matrix = frame.Alloc(sizeof(Placement)), tint = frame.Alloc(8), zero = frame.Alloc(4);
  float x, y, z;
  memory::Ref<Placement>(matrix) = PlacementOf(r, x, y, z);
  const float t = kPlacedModelColourScale();
  kModelsRaiseDrawNesting(c);
  kModelsScaleDrawColours(c, t, t, t);
  if (i.flags & kModelFlatTint) SetTint(c, tint, 128);
  kModelsDrawModel(c, i.model, i.second, x, y, z, 0, matrix, r.word4, kAllSections, kAllSections);
  kModelsLoadDrawSettings(c);
  if (i.flags & kModelResetsDrawWord) kModelsResetDrawWord(c);
  if (i.flags & kModelPointLights)
    kModelsPointLights(c, 0, x, y, z);
  else if (i.flags & kModelUnlit)
    kModelsUnlitBlock(c, zero);
  else if (i.flags & kModelFlatTint)
    SetTint(c, tint, 255);
  else
    kModelsLightBlockAt(c, zero, x, y, z, t);
  if (i.flags & (kModelPointLights | kModelFlatTint)) kModelsLoadDrawSettings(c);
}
GUEST_ROUTINE(0x7765F, DrawMeshModel, guest::Regs<guest::Reg::Ecx>);

// A level animation record's destructor, which only the records' exit thunk runs: the player
// at its start is reset.
void DestroyLevelAnimationRecord(X86Context& c, uint32_t self) { kModelsResetAnimationPlayer(c, self); }
GUEST_ROUTINE(0x7765A, DestroyLevelAnimationRecord, guest::Thiscall);

}  // namespace scene
