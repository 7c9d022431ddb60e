/*
 * Turns a level's geometry block from its file form, where links are offsets, into a usable one.
 * PrepareLevelGeometry first has the whole block checked without changing it, then makes the
 * offsets addresses, moves plain meshes into Direct3D buffers, closes the gap they leave and
 * returns the shorter size. Because relocation adds to the words in place, the check and the
 * preparation each fit only a block still in file form. The reset routines later return the
 * prepared level, and the scene state around it, to their starting values, and
 * ApplyBlockerStartStates then switches off the floor patches of blockers whose flag is clear.
 */
#include "title/scene/level_preparation.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <set>
#include <vector>

#include "host/shell/log.h"
#include "title/core/automap.h"
#include "title/core/guest_text.h"
#include "title/effects/emitter_records.h"
#include "title/scene/floor_patches.h"
#include "title/scene/level_geometry.h"
#include "title/scene/ripples.h"
#include "title/scene/texture_cache.h"
#include "title/libs/entries.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"
#include "title/effects/entries.h"

namespace scene {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Stdcall;
using U = uint32_t;

constexpr Entry<0x60126, Cdecl, void(U def, U, U, U, U, U, U, U, U, float, float, float, U, U, U, U)>
    kPrepareReinitTemplate;
constexpr Entry<0x75370, Cdecl, void(uint32_t level, int32_t blocker, int32_t enabled)> kPrepareSetFloorPatchEnabled;
// The read-error screen of the loading display: it does not come back.
constexpr Entry<0x1FC62, Cdecl, void(uint32_t force, uint32_t name)> kPrepareReadErrorScreen;

constexpr int32_t kDirectoryEndA = -1, kDirectoryEndB = -2;
constexpr uint32_t kUnloadedItemSize = 64;
constexpr uint16_t kTreeMarker = 0x4567;
constexpr uint32_t kGridRecordHeader = 8;

constexpr guest::ImageConstant<float, 0x1B8C24> kDefaultLevelDistance;
constexpr guest::ImageConstant<float, 0x1B54F4> kResetWaveScale;
constexpr guest::ImageConstant<float, 0x1BBD74> kResetDropStrength;
constexpr guest::ImageConstant<float, 0x1B4B34> kResetDropRadius;
constexpr int32_t kResetDropInterval = 6;
constexpr int32_t kResetAlpha = 0x62;
constexpr uint32_t kResetColour = 0x808080;

// Words of other parts of the scene that the resets clear.
constexpr guest::Global<uint8_t, 0x1DFFDC> kResetNavSearchEnabled;
constexpr uint32_t kPathWords = 0x446670;  // previous start, request write index
constexpr guest::Global<uint32_t, 0x446678> kResetPathRequestRead;

// Sizes of what a mesh record's content is, by kind.
constexpr uint32_t kModelMeshInfoBytes = 176;
constexpr uint32_t kLevelLightDefBytes = 42;

// A record may have several kinds at once, so the largest of their sizes is asked for. A record
// that is not plain but of none of these kinds needs 0 bytes, and then only its offset has to lie
// in the block.
uint32_t ContentBytes(uint16_t flags) {
  if (!(flags & kMeshNotPlain)) return sizeof(MeshBlock);
  uint32_t bytes = 0;
  if (flags & kMeshEmitter) bytes = std::max<uint32_t>(bytes, sizeof(effects::EmitterRecord));
  if (flags & kMeshLight) bytes = std::max<uint32_t>(bytes, kLevelLightDefBytes);
  if (flags & kMeshRipple) bytes = std::max<uint32_t>(bytes, sizeof(SurfaceLinks));
  if (flags & kMeshPlacedModel) bytes = std::max<uint32_t>(bytes, kModelMeshInfoBytes);
  return bytes;
}

// Conversion negates the word, so a block shared by two meshes is converted for the first only: 77
// becomes -77 and fails this test for the second.
bool Converts(const MeshRecord& m, int32_t converted) { return !(m.flags & kMeshNotPlain) && converted >= 0; }

// Checks a block in its file form: offsets are from the block's start.
class BlockCheck {
 public:
  BlockCheck(uint32_t block, uint32_t size) : block_(block), size_(size) {}

  // Returns an empty string when the block holds together, otherwise the first problem found.
  // Tables are checked before anything inside them is read, and the ranges that the squeeze must
  // not cut are collected on the way.
  std::string Run() {
    // Added in 64 bits, as 0xFFFFFF00 + 0x200 would wrap round in 32. After this, adding an offset
    // that fits to the block's address cannot wrap.
    if (uint64_t(block_) + size_ > 0x100000000ull) return "the block runs past the address space";
    if (size_ < sizeof(LevelGeometry)) return Say("the block (%u bytes) is smaller than its header", size_);
    const LevelGeometry& g = Level(block_);
    if (g.meshCount < 0 || !Fits(g.meshes, 60ull * uint32_t(g.meshCount))) return "the mesh table lies outside";
    if (g.treeRoot && !Fits(g.treeRoot, 2)) return "the tree root lies outside";
    if (g.cellTable) {
      if (g.floorWidth < 0 || g.floorHeight < 0) return "the floor grid has a negative size";
      // Both sizes are below 2^31, so the product is below 2^62 and even four times that fits in
      // 64 bits.
      const uint64_t cells = uint64_t(uint32_t(g.floorWidth)) * uint32_t(g.floorHeight);
      if (!Fits(g.cellTable, 4 * cells)) return "the floor cell table lies outside";
      for (uint64_t i = 0; i < cells; ++i) {
        // A cell's word counts from cellListArea and not from the block's start. At least the
        // first halfword of the list must lie inside.
        const uint64_t list = uint64_t(g.cellListArea) + memory::Load32(block_ + g.cellTable + 4 * uint32_t(i));
        if (list + 2 > size_) return Say("floor cell %u's list lies outside", uint32_t(i));
        Adjusted(uint32_t(list), 2);
      }
      Adjusted(g.cellTable, 4 * cells);
    }
    if (g.patches) {
      if (g.patchCount < 0 || !Fits(g.patches, 36ull * uint32_t(g.patchCount))) return "the patch table lies outside";
      Adjusted(g.patches, 36ull * uint32_t(g.patchCount));
      for (int32_t i = 0; i < g.patchCount; ++i) {
        const uint32_t field = Patch(block_ + g.patches + 36u * uint32_t(i)).field;
        // The header has to fit before its rows and columns can be read; the full size with the
        // samples is checked just after.
        if (!Fits(field, sizeof(HeightField))) return Say("patch %d's height field lies outside", i);
        const HeightField& f = Field(block_ + field);
        if (f.rows < 0 || f.columns < 0) return Say("patch %d's height field has a negative size", i);
        const uint64_t bytes = kHeightFieldSamples + 2ull * uint32_t(f.rows) * uint32_t(f.columns);
        if (!Fits(field, bytes)) return Say("patch %d's samples lie outside", i);
        // Kept apart from the other ranges because the squeeze does not adjust the patches' field
        // words.
        fields_.push_back({field, bytes});
      }
    }
    if (g.navGrid) {
      if (g.navRows < 0 || g.navColumns < 0) return "the navigation grid has a negative size";
      const uint64_t bytes = 4ull * uint32_t(g.navRows) * uint32_t(g.navColumns);
      if (!Fits(g.navGrid, bytes)) return "the navigation grid lies outside";
      Adjusted(g.navGrid, bytes);
    }
    if (g.lightMapBits) {
      if (g.lightMapWidth < 0 || g.lightMapHeight < 0) return "the light map has a negative size";
      // 32 bytes for each 16 by 16 tile, with the width rounded down to whole tiles and the height
      // rounded up: 40 by 40 gives 2 * 3 tiles, 192 bytes.
      const uint64_t bytes = 32ull * uint32_t(g.lightMapWidth >> 4) * ((uint64_t(uint32_t(g.lightMapHeight)) + 15) >> 4);
      if (!Fits(g.lightMapBits, bytes)) return "the light map lies outside";
      Adjusted(g.lightMapBits, bytes);
    }
    if (g.blockerCount < 0) return "the blocker count is negative";
    if (g.blockerCount > 0) {
      if (!g.blockers || !Fits(g.blockers, 28ull * uint32_t(g.blockerCount))) return "the blocker table lies outside";
      Adjusted(g.blockers, 28ull * uint32_t(g.blockerCount));
      for (int32_t i = 0; i < g.blockerCount; ++i) {
        const BlockerRecord& b = memory::Ref<BlockerRecord>(block_ + g.blockers + 28u * uint32_t(i));
        // RaiseBlockers writes into the height field of the blocker's patch, so an index outside
        // the table must stop here.
        if (!g.patches || b.patch < 0 || b.patch >= g.patchCount) return Say("blocker %d names no patch", i);
        if (b.firstMesh < 0 || b.meshCount < 0 || int64_t(b.firstMesh) + b.meshCount > g.meshCount)
          return Say("blocker %d moves meshes outside the table", i);
      }
    }
    // Both ends count: items 10 to 14 are five. A last item one below the first is an empty table
    // and is accepted; anything lower is refused.
    const int64_t items = int64_t(g.lastItem) - g.firstItem + 1;
    if (items < 0 || !Fits(g.itemTable, 8ull * uint64_t(items))) return "the item table lies outside";
    Adjusted(g.itemTable, 8ull * uint64_t(items));
    if (g.texture) {
      if (!Fits(g.texture, 64)) return "the level texture lies outside";
      Adjusted(g.texture, 64);
    }
    if (g.gridRecord && !Fits(g.gridRecord, kGridRecordHeader)) return "the grid record lies outside";
    if (g.gridRecord) Adjusted(g.gridRecord, kGridRecordHeader);
    // The meshes have to come before the squeeze check, since they supply the start and length of
    // the run it looks at.
    if (std::string problem = CheckMeshes(g); !problem.empty()) return problem;
    return CheckSqueeze();
  }

 private:
  struct Region {
    uint64_t start, bytes;
  };

  // Compares with the room left instead of adding, so a huge offset or length cannot wrap into
  // range. An empty range at the very end of the block fits.
  bool Fits(uint64_t offset, uint64_t bytes) const { return offset <= size_ && bytes <= size_ - offset; }
  void Adjusted(uint64_t offset, uint64_t bytes) { adjusted_.push_back({offset, bytes}); }
  // Messages are cut at 159 characters.
  static std::string Say(const char* format, ...) HVN_PRINTF(1, 2) {
    char text[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
  }

  // Goes over the meshes as the loop in PrepareLevelGeometry will, with the same skips and the
  // same sum, so that freedStart_ and freed_ foretell the run it will close. A change to what
  // ConvertMesh counts has to be made here too.
  std::string CheckMeshes(const LevelGeometry& g) {
    std::set<uint32_t> converted;
    for (int32_t i = 0; i < g.meshCount; ++i) {
      const MeshRecord& m = Mesh(block_ + g.meshes + 60u * uint32_t(i));
      const uint32_t bytes = ContentBytes(m.flags);
      if (!Fits(m.content, bytes)) return Say("mesh %d's content lies outside", i);
      Adjusted(m.content, bytes);
      if (m.flags & kMeshNotPlain) continue;
      const MeshBlock& b = memory::Ref<MeshBlock>(block_ + m.content);
      if (b.converted < 0 || converted.count(m.content)) continue;  // converted once, by its first mesh
      converted.insert(m.content);
      // The vertex data opens with its own length as a 32-bit word; that word must fit before it
      // is read, and the bytes it announces after it.
      if (!Fits(b.vertices, 4)) return Say("mesh %d's vertices lie outside", i);
      const uint32_t n = memory::Load32(block_ + b.vertices);
      if (!Fits(uint64_t(b.vertices) + 4, n)) return Say("mesh %d's %u vertex bytes lie outside", i, n);
      if (b.indexCount < 0 || !Fits(b.indices, 2ull * uint32_t(b.indexCount)))
        return Say("mesh %d's indices lie outside", i);
      freedStart_ = std::min<uint64_t>({freedStart_, b.vertices, b.indices});
      // The same amount ConvertMesh returns, without the length word: 96 vertex bytes and 36
      // indices count as 96 + 72 = 168.
      freed_ += uint64_t(n) + 2ull * uint32_t(b.indexCount);
    }
    return {};
  }

  // The squeeze moves everything above the freed run down over it and moves the adjusted
  // words with it: each table must lie wholly below the run or wholly above it, and the
  // height fields (whose words are not adjusted) below it.
  std::string CheckSqueeze() {
    if (freed_ == 0) return {};
    const uint64_t f = freedStart_, end = f + freed_;
    // The move's length is what remains of the block behind the run, and a run past the end would
    // make that subtraction wrap.
    if (end > size_) return "the vertex and index data run past the block";
    // A table may end exactly where the run starts or start exactly where it ends; sharing a
    // single byte with it is refused.
    for (const Region& r : adjusted_)
      if (r.start + r.bytes > f && r.start < end) return Say("a table at +%u lies in the freed run", uint32_t(r.start));
    for (const Region& r : fields_)
      if (r.start + r.bytes > f) return Say("a height field at +%u lies above the freed run", uint32_t(r.start));
    return {};
  }

  uint32_t block_, size_;
  std::vector<Region> adjusted_, fields_;
  // Starts at the largest value so that the first mesh's offsets replace it.
  uint64_t freedStart_ = UINT64_MAX, freed_ = 0;
};

// Adds in place, so each word may pass through here once only. Callers test for 0 first where it
// means the table is absent.
void Relocate(uint32_t& word, uint32_t base) { word += base; }

// Marked samples of every blocker's patch stand at 2000 (flags kept) while the blocker is on.
void RaiseBlockers(uint32_t level) {
  const LevelGeometry& g = Level(level);
  for (int32_t i = 0; i < g.blockerCount; ++i) {
    // Follows addresses and not offsets, so the blocker, patch and field words must all have been
    // relocated.
    const uint32_t field = Patch(PatchAt(level, Blocker(level, i).patch)).field;
    HeightField& f = Field(field);
    const uint64_t count = uint64_t(uint32_t(f.rows)) * uint32_t(f.columns);
    for (uint64_t k = 0; k < count; ++k) {
      const uint32_t at = field + kHeightFieldSamples + 2 * uint32_t(k);
      const uint16_t w = memory::Load16(at);
      // Bit 0 marks the sample, the low four bits are flags and the height is kept above them.
      // 2000 << 4 is 0x7D00, so a sample of 0x0123 becomes 0x7D03.
      if (w & 1) memory::Store16(at, uint16_t((w & 0xF) | (kBlockerSampleHeight << 4)));
    }
    f.highest = kBlockerSampleHeight;
  }
}

// The directory of the level's items: {id, file offset, byte size} records after a first word,
// ended by an id of -1 or -2. A first id of 0 leaves the item table as the file has it. Ids
// outside the level's range have no entry and are passed over.
void ReadItemDirectory(X86Context& c, uint32_t level) {
  guest::StackFrame frame(c);
  const uint32_t buffer = frame.Alloc(kItemDirectoryBytes, 64);
  const uint32_t name = frame.Alloc(kItemDirectoryNameBytes);
  const std::string text = core::FormatGuest(kItemFileNameFormat, {kLevelNameText});
  // A text as long as the buffer is refused too, as its closing zero needs a byte.
  if (text.size() >= kItemDirectoryNameBytes) {
    log::Print(log::kError, "files: item directory name \"%.80s\" is too long; the level's item table stays as loaded",
               text.c_str());
    return;
  }
  memory::WriteGuestCString(name, text, kItemDirectoryNameBytes);
  core::kReadPackFile(c, name, buffer, kItemDirectoryBytes, 0);
  if (memory::Load32(buffer + 4) == 0) return;
  LevelGeometry& g = Level(level);
  const int64_t items = int64_t(g.lastItem) - g.firstItem + 1;
  // The file's entries are replaced as a whole: an item that the directory does not name keeps
  // offset 0 and size 64.
  for (int64_t i = 0; i < items; ++i) {
    memory::Store32(g.itemTable + 8 * uint32_t(i), 0);
    memory::Store32(g.itemTable + 8 * uint32_t(i) + 4, kUnloadedItemSize);
  }
  // Runs only while a whole 12-byte record is left in the buffer, so a directory without an end
  // mark stops at the buffer's end.
  for (uint32_t at = buffer + 4; at + 12 <= buffer + kItemDirectoryBytes; at += 12) {
    const int32_t id = int32_t(memory::Load32(at));
    if (id == kDirectoryEndA || id == kDirectoryEndB) break;
    // Taken in 64 bits, since an arbitrary id minus the first item could overflow 32.
    const int64_t index = int64_t(id) - g.firstItem;
    if (index < 0 || index >= items) {
      log::Print(log::kDetail, "files: item directory names item %d outside the level's %d..%d", id, g.firstItem,
                 g.lastItem);
      continue;
    }
    memory::Store32(g.itemTable + 8 * uint32_t(index), memory::Load32(at + 4));
    memory::Store32(g.itemTable + 8 * uint32_t(index) + 4, memory::Load32(at + 8));
  }
}

void EmptyLightSlots(X86Context& c) {
  for (int32_t i = 0; i < kLightSlotCount; ++i) {
    // The node leaves its list before the slot's owner is wiped, so no list goes on holding a slot
    // without an owner.
    core::kUnlinkListNode(c, LightSlotAt(i) + kLightSlotNode);
    memory::Ref<LightSlot>(LightSlotAt(i)).lastUse = 0;
    memory::Ref<LightSlot>(LightSlotAt(i)).owner = 0;
  }
}

// The vertices and indices of one plain mesh move into Direct3D buffers, under the drawing
// mutex (the loading display draws from its own thread meanwhile).
uint32_t ConvertMesh(X86Context& c, uint32_t block, MeshBlock& b, uint32_t& freedStart) {
  // Only blocks that are converted get these two words relocated; they are replaced by the new
  // buffers further down. The source bytes stay where they are until the caller closes the gap.
  b.vertices += block;
  b.indices += block;
  for (uint32_t data : {b.vertices, b.indices})
    if (data != 0) freedStart = std::min(freedStart, data);
  // Waits without a time limit and holds the mutex until both buffers are filled and the block
  // names them, so the drawing thread does not meet a half-changed block.
  xapi::kWaitForSingleObject(c, core::DrawMutexHandle, 0xFFFFFFFFu);
  const uint32_t n = memory::Load32(b.vertices);
  platform::kGetRenderDevice(c);
  const uint32_t vertexBuffer = d3d8::kCreateVertexBuffer(c, n);
  const uint32_t vertexData = d3d8::kLockVertexBuffer(c, vertexBuffer, 0);
  // If the lock gives no address the copy is left out, but the block still takes over the new
  // buffer.
  if (vertexData != 0) memory::MoveInGuest(vertexData, b.vertices + 4, n);
  b.vertices = vertexBuffer;
  const uint32_t m = 2 * uint32_t(b.indexCount);
  platform::kGetRenderDevice(c);
  const uint32_t indexBuffer = d3d8::kCreateIndexBuffer(c, m);
  // The index data's address is read from the buffer object itself, at + 4, without a lock call.
  const uint32_t indexData = memory::Load32(indexBuffer + 4);
  if (indexData != 0) memory::MoveInGuest(indexData, b.indices, m);
  // Marks the block as converted for the other meshes that share it.
  b.converted = -b.converted;
  b.indices = indexBuffer;
  xapi::kReleaseMutex(c, core::DrawMutexHandle);
  return n + m;
}

// Emitter records share a template when their descriptions' first 17 bytes agree. A level
// holds sixteen; a record past them gets no index its drawing would accept.
void TakeEmitterTemplate(X86Context& c, MeshRecord& m) {
  const int32_t count = LevelEmitterCount;
  if (count >= kLevelEmitterCapacity) {
    static bool reported = false;
    if (!reported) log::Print(log::kError, "game: a level has more than 16 emitter descriptions; the rest are not drawn");
    reported = true;
    m.word4 = kEmitterIndexBits;
    return;
  }
  for (int32_t i = 0; i < count; ++i) {
    // The first matching entry is used, and a match neither copies the record nor builds a
    // template.
    if (effects::kDrawKeyEquals(c, kLevelEmitterTable + kLevelEmitterStride * uint32_t(i), m.content)) {
      m.word4 = uint32_t(i);
      return;
    }
  }
  m.word4 = uint32_t(count);
  const uint32_t entry = kLevelEmitterTable + kLevelEmitterStride * uint32_t(count);
  const uint32_t d = m.content;
  auto byte = [d](uint32_t k) { return uint32_t(memory::Load8(d + k)); };
  auto half = [d](uint32_t k) { return float(memory::Load<int16_t>(d + k)); };
  // Bytes 0 to 7 and 14 to 16 are passed as they are; the signed halfwords at 8, 10 and 12 become
  // floats.
  kPrepareReinitTemplate(c, entry + kLevelEmitterTemplate, byte(0), byte(1), byte(2), byte(3), byte(4), byte(5), byte(6),
                         byte(7), half(8), half(10), half(12), byte(14), byte(15), byte(16), 0);
  // The copied record is what later meshes are compared with, so it has to be in place before the
  // count takes in the entry.
  memory::MoveInGuest(entry, d, sizeof(effects::EmitterRecord));
  LevelEmitterCount = count + 1;
}

// The placed models' animation players and the word before the first one's go back to unused.
void ClearLevelAnimations() {
  for (int32_t i = 0; i < kLevelAnimationCount; ++i) {
    memory::Store8(LevelAnimationAt(i) + 4, 0);
    memory::Store32(LevelAnimationAt(i) + 40, 0);
  }
}

}  // namespace

// Reads only, so a caller can try a block first. It expects offsets: once prepared, a block no
// longer passes for what it is.
std::string LevelBlockProblem(uint32_t block, uint32_t size) { return BlockCheck(block, size).Run(); }

// Offsets are checked against the block before anything is changed: a block that does not
// hold together is refused like a pack that cannot be read, rather than written outside.
uint32_t PrepareLevelGeometry(X86Context& c, uint32_t block, uint32_t size) {
  if (const std::string problem = LevelBlockProblem(block, size); !problem.empty()) {
    log::Print(log::kError, "files: level geometry refused: %s", problem.c_str());
    // The size is returned unchanged below should this come back; nothing in the block has been
    // touched.
    kPrepareReadErrorScreen(c, 1, 0);
    return size;
  }
  LevelGeometry& g = Level(block);
  if (g.treeRoot) Relocate(g.treeRoot, block);
  Relocate(g.meshes, block);
  Relocate(g.itemTable, block);
  if (g.cellTable) {
    Relocate(g.cellTable, block);
    const uint64_t cells = uint64_t(uint32_t(g.floorWidth)) * uint32_t(g.floorHeight);
    for (uint64_t i = 0; i < cells; ++i)
      Relocate(memory::Ref<uint32_t>(g.cellTable + 4 * uint32_t(i)), block + g.cellListArea);
  }
  if (g.patches) {
    Relocate(g.patches, block);
    // PatchAt goes through g.patches, so the table's own address has to be relocated first.
    for (int32_t i = 0; i < g.patchCount; ++i) Relocate(Patch(PatchAt(block, i)).field, block);
  }
  if (g.navGrid) Relocate(g.navGrid, block);
  if (g.lightMapBits) Relocate(g.lightMapBits, block);
  if (g.blockers) Relocate(g.blockers, block);
  // Needs the patches, fields and blockers relocated above. The directory read that follows needs
  // the item table in the same way.
  RaiseBlockers(block);
  ReadItemDirectory(c, block);
  // Has to precede the mesh loop, which fills the emitter table from the start and compares only
  // with entries already counted.
  LevelEmitterCount = 0;
  EmptyLightSlots(c);
  if (g.gridRecord) Relocate(g.gridRecord, block);
  uint32_t freedStart = UINT32_MAX, freed = 0;
  for (int32_t i = 0; i < g.meshCount; ++i) {
    MeshRecord& m = Mesh(MeshAt(block, i));
    Relocate(m.content, block);
    MeshBlock& b = memory::Ref<MeshBlock>(m.content);
    if (Converts(m, b.converted)) freed += ConvertMesh(c, block, b, freedStart);
    // A ripple surface keeps its word4 even if it also has the emitter or light flag.
    if (m.flags & kMeshRipple) continue;
    if (m.flags & kMeshEmitter)
      TakeEmitterTemplate(c, m);
    else if (m.flags & kMeshLight)
      m.word4 = 0;
  }
  // A level whose distance equals the floor's no-hit value gets the default in its place.
  if (g.distance == kFloorNoHitValue()) g.distance = kDefaultLevelDistance();
  if (g.texture) {
    Relocate(g.texture, block);
    core::kPrepareTexture(c, g.texture);
  }
  // Some trees open with a marker halfword; the root is moved past it so that the walk starts at a
  // node.
  if (g.treeRoot && memory::Load16(g.treeRoot) == kTreeMarker) g.treeRoot += 2;
  core::kLoadAutomapGrid(c, block);
  if (freed != 0) {
    // Everything behind the run slides down over it. In a block of 1000 bytes with a run of 200 at
    // + 400, the 400 bytes from + 600 land at + 400 and the returned size is 800.
    memory::MoveInGuest(freedStart, freedStart + freed, block + size - (freedStart + freed));
    auto adjust = [&](uint32_t& word) {
      // Addresses below the run stay, and so does the 0 of an absent table.
      if (word >= freedStart) word -= freed;
    };
    adjust(g.treeRoot);
    adjust(g.cellTable);
    const uint64_t cells = g.cellTable ? uint64_t(uint32_t(g.floorWidth)) * uint32_t(g.floorHeight) : 0;
    // The data has already moved, so the table's own address must be adjusted before its cells are
    // reached through it. The mesh table is handled in the same order below.
    for (uint64_t i = 0; i < cells; ++i) adjust(memory::Ref<uint32_t>(g.cellTable + 4 * uint32_t(i)));
    adjust(g.patches);
    adjust(g.meshes);
    for (int32_t i = 0; i < g.meshCount; ++i) adjust(Mesh(MeshAt(block, i)).content);
    adjust(g.navGrid);
    adjust(g.lightMapBits);
    adjust(g.blockers);
    adjust(g.itemTable);
    adjust(g.texture);
    adjust(g.word112);
    adjust(g.streamArea);
    adjust(g.gridRecord);
  }
  return size - freed;
}
GUEST_ROUTINE(0x78DE1, PrepareLevelGeometry, Cdecl);

void ResetLevelGeometry(X86Context&, uint32_t level) {
  LevelGeometry& g = Level(level);
  const uint64_t nav = g.navGrid ? uint64_t(uint32_t(g.navRows)) * uint32_t(g.navColumns) : 0;
  for (uint64_t i = 0; i < nav; ++i) {
    const uint32_t at = g.navGrid + 4 * uint32_t(i);
    // Keeps the low byte of each navigation cell and clears the upper three.
    memory::Store32(at, memory::Load32(at) & 0xFF);
  }
  for (int32_t i = 0; i < g.meshCount; ++i) {
    MeshRecord& m = Mesh(MeshAt(level, i));
    if (m.flags & kMeshRipple) {
      SurfaceLinks& links = Links(m.content);
      if (links.ripple != 0) {
        // The link is cut at both ends, so the ripple no longer names a surface that has let go of
        // it.
        Ripple(links.ripple).owner = 0;
        links.ripple = 0;
      }
    }
    if (m.flags & kMeshPlacedModel) m.word4 = 0;
  }
  for (int32_t i = 0; i < g.blockerCount; ++i) {
    BlockerRecord& b = Blocker(level, i);
    b.flags &= uint8_t(~1u);
    for (int32_t k = 0; k < b.meshCount; ++k) {
      MeshRecord& m = Mesh(MeshAt(level, b.firstMesh + k));
      // Meshes the blocker moves go back to the position and rotation kept in its own record.
      m.x = b.x, m.y = b.y, m.z = b.z;
      m.texCos = b.texCos, m.texSin = b.texSin;
      Patch(PatchAt(level, b.patch)).flags &= uint16_t(~kPatchDisabled);
    }
  }
  ClearLevelAnimations();
  RippleWaveScale = kResetWaveScale();
  RippleDropStrength = kResetDropStrength();
  RippleDropRadius = kResetDropRadius();
  RippleAlphaVariant = 0;
  RippleColourVariant = 0;
  RippleDropInterval = kResetDropInterval;
  RippleAlpha = kResetAlpha;
  RippleColour = kResetColour;
  RippleWaveScaleVariant = 0.0f;
}
GUEST_ROUTINE(0x788B5, ResetLevelGeometry, Cdecl);

void ResetLevelDrawState(X86Context& c) {
  core::kPathServiceReset(c);
  kResetNavSearchEnabled = 1;
  // One 64-bit store clears both words, the previous start and the write index. With the read
  // index cleared as well, the two indices agree.
  memory::Store64(kPathWords, 0);
  kResetPathRequestRead = 0;
  RippleDropCountdown = 0;
  ClearLevelAnimations();
  EmptyLightSlots(c);
  LevelResetWord = 0;
}
GUEST_ROUTINE(0x7884C, ResetLevelDrawState, Cdecl);

// Bit 0 is what ResetLevelGeometry clears, so straight after that reset every blocker of the level
// has its floor patch switched off here. A blocker whose bit has been set since then is left
// alone.
void ApplyBlockerStartStates(X86Context& c, uint32_t level) {
  for (int32_t i = 0; i < Level(level).blockerCount; ++i)
    if (!(Blocker(level, i).flags & 1)) kPrepareSetFloorPatchEnabled(c, level, i, 0);
}
GUEST_ROUTINE(0x7933A, ApplyBlockerStartStates, Cdecl);

}  // namespace scene
