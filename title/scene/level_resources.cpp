/*
 * Brings in what a level needs around its geometry and later gives it back, both passes walking
 * the same mesh table. Loading goes from the placed models' packs to the resident items and ends
 * with the streaming area. Release handles the meshes first, then what belongs to the level as a
 * whole. The two meet in streamArea: while it is non-zero a load keeps the existing area, and
 * release zeroes it so that the next load allocates again.
 */
#include "title/scene/level_resources.h"

#include <algorithm>

#include "host/shell/log.h"
#include "title/scene/cell_streaming.h"
#include "title/scene/level_geometry.h"
#include "title/scene/ripples.h"
#include "title/scene/texture_cache.h"
#include "title/libs/entries.h"
#include "title/core/entries.h"

namespace scene {
namespace {

using guest::Cdecl;
using guest::Entry;

constexpr Entry<0x7348A, Cdecl, void()> kResourcesLoadResidentItems;
constexpr Entry<0x75116, Cdecl, int32_t(uint32_t level, int32_t column, int32_t row)> kResourcesCellPageCount;
constexpr Entry<0x7359D, Cdecl, void()> kResourcesClearResidentItems;

constexpr uint32_t kStreamAreaTag = 0x1BBD44;

}  // namespace

void LoadLevelResources(X86Context& c, uint32_t level) {
  LevelGeometry& g = Level(level);
  // The name is built in guest stack memory because the pack loader takes a guest address; one
  // buffer serves every mesh in turn.
  guest::StackFrame frame(c);
  const uint32_t name = frame.Alloc(kLevelNameBytes);
  for (int32_t i = 0; i < g.meshCount; ++i) {
    const MeshRecord& m = Mesh(MeshAt(level, i));
    if (!(m.flags & kMeshPlacedModel)) continue;
    if (FormatLevelName(name, kLevelNameBytes, kModelPackFormat, {m.content}))
      core::kLoadPackByName(c, name);
    else
      log::Print(log::kError, "files: a placed model's pack name is too long; its pack is not loaded");
  }
  kResourcesLoadResidentItems(c);
  // A non-zero streamPages only marks the level as streaming at this point; the computed worst
  // case replaces it below.
  if (g.streamPages == 0 || g.streamArea != 0) return;
  // The worst 3 x 3 neighbourhood the streaming can hold at once; the outer ring of cells is
  // never a centre.
  int32_t pages = 0;
  // With a stride of 100, centres run from 1 to 98, so the neighbours read stay within 0 to 99.
  for (int32_t column = 1; column <= kCellRowStride - 2; ++column) {
    for (int32_t row = 1; row <= kCellRowStride - 2; ++row) {
      int32_t sum = 0;
      for (int32_t dc = -1; dc <= 1; ++dc)
        for (int32_t dr = -1; dr <= 1; ++dr) sum += kResourcesCellPageCount(c, level, column + dc, row + dr);
      pages = std::max(pages, sum);
    }
  }
  g.streamPages = pages;
  g.streamArea = core::kAllocWithTag(c, uint32_t(pages) * kStreamPageBytes, kStreamAreaTag);
}
GUEST_ROUTINE(0x7514B, LoadLevelResources, Cdecl);

void ReleaseLevelResources(X86Context& c, uint32_t level) {
  LevelGeometry& g = Level(level);
  for (int32_t i = 0; i < g.meshCount; ++i) {
    MeshRecord& m = Mesh(MeshAt(level, i));
    if (m.itemId != 0) {
      const int8_t slot = ItemSlot(m.itemId);
      // Slot -1 means the item has no block, so there is no base to add the texture offset in
      // word32 to.
      if (slot != -1)
        core::kReleaseTexture(c, SlotBlock(slot) + m.word32);
    }
    if (m.flags & kMeshRipple) {
      SurfaceLinks& links = Links(m.content);
      // The link is cut from both ends, and the ripple's owner goes first because links.ripple is
      // the way to reach it.
      if (links.ripple != 0) {
        Ripple(links.ripple).owner = 0;
        links.ripple = 0;
      }
    }
    if (!(m.flags & kMeshNotPlain)) {  // a plain mesh owns its two buffers
      MeshBlock& b = memory::Ref<MeshBlock>(m.content);
      // The sign tells whether the buffers are still to be released: -77 releases both and becomes
      // 77, which a later pass skips.
      if (b.converted <= 0) {
        d3d8::kReleaseResource(c, b.vertices);
        d3d8::kReleaseResource(c, b.indices);
        b.converted = -b.converted;
      }
    }
  }
  core::kReleaseAutomapMesh(c);
  if (g.texture != 0) core::kReleaseTexture(c, g.texture);
  if (g.streamArea != 0) {
    core::kMemFreeUncounted(c, g.streamArea);
    g.streamArea = 0;
  }
  kResourcesClearResidentItems(c);
}
GUEST_ROUTINE(0x752B2, ReleaseLevelResources, Cdecl);

}  // namespace scene
