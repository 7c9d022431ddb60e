/*
 * Exercises the preparation and reset of a level on small hand-built blocks in guest memory. The
 * fixture puts fakes at the guest addresses the code calls out to, and these write down what they
 * were asked, so a test checks both the changed block and the order of outside calls. A test lays
 * out its block with a builder, runs the code through its guest address, then reads the block back
 * through references taken before the call. Offsets must be saved before preparation, because the
 * same header words hold addresses afterwards. Refusals surface as a C++ exception thrown by the
 * faked error screen.
 */
#include "title/scene/level_preparation.h"

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/core/automap.h"
#include "title/effects/emitter_records.h"
#include "title/scene/floor_patches.h"
#include "title/scene/level_geometry.h"
#include "title/scene/ripples.h"
#include "title/scene/test_level_builder.h"

namespace scene {
namespace {

using guest::Cdecl;
using guest::Stdcall;
using testing_level::Height;
using testing_level::LevelBuilder;
using testing_level::PatchSpec;

// Guest addresses at which the tests enter the four guest-callable functions of the header;
// LevelBlockProblem is called directly as C++ instead.
constexpr uint32_t kPrepareAt = 0x78DE1, kResetAt = 0x788B5, kResetDrawAt = 0x7884C, kApplyAt = 0x7933A;
// 0x5D0 is 1488 in decimal, which is how the handle appears in the expected "wait" and "release"
// events.
constexpr uint32_t kPrepareTestMutex = 0x5D0;

// Thrown by the faked error call so that a refusal unwinds out of the preparation at once and
// EXPECT_THROW can see it.
struct ReadErrorScreen {};

// The arguments of one call that sets up a particle template. The eight colour arguments are kept
// in call order in one vector: four for the first colour, then four for the second.
struct Reinit {
  uint32_t def;
  std::vector<uint32_t> colours;
  float s0, s1, gravity;
  uint32_t lifetime, kind, texture, expiry;
};

class LevelPreparationTest : public testing_guest::GuestTest {
 protected:
  // Runs before a test builds its block, so constants and fakes are in place for each call. A test
  // may replace a planted string or the directory words later, since they are read when the
  // preparation runs.
  void SetUp() override {
    GuestTest::SetUp();
    testing_level::PlantFloorConstants(*this);
    // The value a prepared level's distance field must end up with, whatever the file held there.
    PlantF32(0x1B8C24, 4500.0f);
    // Format and level name together give the "lvl01.dir" that the directory test expects.
    PlantString(0x1B9A64, "%s.dir");
    PlantString(0x2AFA48, "lvl01");
    core::DrawMutexHandle = kPrepareTestMutex;
    // The handle and the timeout are both written down, so a wait with all bits set as its limit
    // shows up as 4294967295.
    Fake<Stdcall, uint32_t(uint32_t, uint32_t)>(0x1566AF, [this](uint32_t h, uint32_t ms) {
      events.push_back("wait " + std::to_string(h) + " " + std::to_string(ms));
      return 0u;
    });
    Fake<Stdcall, uint32_t(uint32_t)>(0x156579, [this](uint32_t h) {
      events.push_back("release " + std::to_string(h));
      return 1u;
    });
    Fake<Cdecl, uint32_t()>(0x14017C, [] { return 0x7000u; });
    // Makes the fake for either kind of buffer. The returned 20-byte header has the address of its
    // data at offset 4, so a test reaches what was copied by loading that word.
    auto create = [this](const char* what) {
      return [this, what](uint32_t bytes) {
        events.push_back(std::string(what) + " " + std::to_string(bytes));
        const uint32_t header = Alloc(20);
        memory::Store32(header + 4, Alloc(bytes + 4));
        return header;
      };
    };
    Fake<Stdcall, uint32_t(uint32_t)>(0x17CCA0, create("vertex buffer"));
    Fake<Stdcall, uint32_t(uint32_t)>(0x17CC60, create("index buffer"));
    // Hands out the data address stored by the creating fake, so writes through the lock land
    // where the tests look.
    Fake<Stdcall, uint32_t(uint32_t, uint32_t)>(0x17CCF0, [this](uint32_t b, uint32_t flags) {
      events.push_back("lock " + std::to_string(flags));
      return memory::Load32(b + 4);
    });
    // Stands in for the file read: checks that the whole 20480-byte buffer is offered from offset
    // 0, then copies in the test's words. The buffer's address is kept for the alignment check;
    // its contents must not be read after the call, as it lies on the stack.
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t)>(0x53755, [this](uint32_t name, uint32_t buffer,
                                                                             uint32_t length, uint32_t offset) {
      directoryName = memory::ReadGuestCString(name, 100);
      directoryBuffer = buffer;
      EXPECT_EQ(length, 20480u);
      EXPECT_EQ(offset, 0u);
      memory::CopyToGuest(buffer, directory.data(), 4 * directory.size());
    });
    // Gathers node addresses without touching the nodes, which lets a test prove that the caller
    // leaves them alone too.
    Fake<Cdecl, uint32_t(uint32_t)>(0x50E28, [this](uint32_t n) {
      unlinked.push_back(n);
      return n;
    });
    Fake<Cdecl, void(uint32_t)>(0x53B84, [this](uint32_t l) { events.push_back("grid " + std::to_string(l)); });
    Fake<Cdecl, uint32_t(uint32_t)>(0x73EE3, [this](uint32_t t) {
      events.push_back("texture " + std::to_string(t));
      return 0u;
    });
    using U = uint32_t;
    // The long signature must match the guest call argument by argument, with the three floats
    // between the colour words and the last four words.
    Fake<Cdecl, void(U, U, U, U, U, U, U, U, U, float, float, float, U, U, U, U)>(
        0x60126, [this](U def, U r0, U g0, U b0, U a0, U r1, U g1, U b1, U a1, float s0, float s1, float gr, U life,
                        U kind, U tex, U expiry) {
          reinits.push_back({def, {r0, g0, b0, a0, r1, g1, b1, a1}, s0, s1, gr, life, kind, tex, expiry});
        });
    // Throwing here means that nothing after the error call runs, so the tests can check that the
    // block is still as it was at the refusal.
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x1FC62, [](uint32_t force, uint32_t name) {
      EXPECT_EQ(force, 1u);
      EXPECT_EQ(name, 0u);
      throw ReadErrorScreen{};
    });
    directory = {0xABCD, 0};  // a first word, then an id of 0: nothing more
  }
  // The size is taken at the time of the call, so everything a block needs must be reserved before
  // this.
  uint32_t Prepare(LevelBuilder& b) { return Call<Cdecl, uint32_t(uint32_t, uint32_t)>(kPrepareAt, b.base(), b.size()); }
  // A plain mesh whose vertex and index data are appended where the builder stands.
  uint32_t PlainMesh(LevelBuilder& b, std::vector<uint8_t> vertices, std::vector<uint16_t> indices) {
    // The 16-byte mesh block is reserved before its data, which keeps it below the run that is
    // squeezed out.
    const uint32_t block = b.Reserve(16);
    MeshData(b, block, std::move(vertices), std::move(indices));
    return block;
  }
  // Writes a length word followed by the vertex bytes, then the indices on a 2-byte boundary, and
  // points the mesh block at both by offset. Eight vertex bytes and three indices thus take 4 + 8
  // + 6 = 18 bytes. Keeping the block apart from its data lets a test put several blocks below one
  // common run.
  void MeshData(LevelBuilder& b, uint32_t block, std::vector<uint8_t> vertices, std::vector<uint16_t> indices) {
    const uint32_t v = b.Reserve(4 + uint32_t(vertices.size()));
    memory::Store32(v, uint32_t(vertices.size()));
    memory::CopyToGuest(v + 4, vertices.data(), vertices.size());
    const uint32_t i = b.Reserve(2 * uint32_t(indices.size()), 2);
    memory::CopyToGuest(i, indices.data(), 2 * indices.size());
    // The 77 is a positive value in the converted field, so the tests can recognise its negative
    // after conversion.
    memory::Ref<MeshBlock>(block) = {b.Word(v), 77, b.Word(i), int32_t(indices.size())};
  }
  // Reads the first blocker while the header still holds an offset; after preparation the base
  // would be added twice.
  static BlockerRecord& FileBlocker(LevelBuilder& b) {
    return memory::Ref<BlockerRecord>(b.base() + b.header().blockers);
  }

  // Kept in call order across the fakes, so one comparison checks the sequence as well as the
  // arguments.
  std::vector<std::string> events;
  std::vector<uint32_t> unlinked;
  std::vector<uint32_t> directory;
  std::string directoryName;
  uint32_t directoryBuffer = 0;
  std::vector<Reinit> reinits;
};

// Covers relocation alone: with no mesh data to move out, the returned size equals the size passed
// in.
TEST_F(LevelPreparationTest, ALevelWithoutMeshesIsRelocatedAndKeepsItsSize) {
  // The true asks for a block in file form, whose header words are offsets from its base; the
  // reset tests pass false and store addresses.
  LevelBuilder b(*this, true);
  LevelGeometry& g = b.header();
  b.FloorGrid(0, 0, 2, 1, 2);
  PatchSpec s;
  s.maxX = 600, s.maxY = 10, s.originX = 296, s.columns = 2, s.rows = 1, s.samples = {Height(3), Height(4)};
  const int32_t p = b.AddPatch(s);
  const uint32_t field = b.FieldAddress(p);
  b.Cell(1, 0, {uint16_t(p)});
  b.MeshTable(0);
  const uint32_t tree = b.Reserve(4), nav = b.Reserve(16), bits = b.Reserve(32), texture = b.Reserve(64);
  const uint32_t items = b.Reserve(8), grid = b.Reserve(8);
  memory::Store16(tree, 0x4567);
  g.treeRoot = b.Word(tree), g.navGrid = b.Word(nav), g.navColumns = 2, g.navRows = 2;
  g.lightMapBits = b.Word(bits), g.lightMapWidth = 16, g.lightMapHeight = 2;
  g.texture = b.Word(texture), g.itemTable = b.Word(items), g.firstItem = 3, g.lastItem = 3;
  g.gridRecord = b.Word(grid);
  // A value that differs from the planted 4500, so the later check proves that the field was
  // written.
  g.distance = testing_level::kTestNoHit;
  const uint32_t size = b.size();
  // Worked out by hand from the file's offsets: base, plus the list area, plus the offset in cell
  // 1's word. Preparation must store this sum in that word, and it has to be computed first
  // because the inputs are overwritten.
  const uint32_t list = b.base() + g.cellListArea + memory::Load32(b.base() + g.cellTable + 4);
  // The word right after the cell table's floorWidth x floorHeight words is not one of them.
  const uint32_t pastCells = b.base() + g.cellTable + 4 * uint32_t(g.floorWidth) * uint32_t(g.floorHeight);
  const uint32_t pastCellsWord = memory::Load32(pastCells);
  EXPECT_EQ(Prepare(b), size);
  EXPECT_EQ(memory::Load32(pastCells), pastCellsWord);
  EXPECT_EQ(g.treeRoot, tree + 2);  // the marker word is stepped over
  EXPECT_EQ(g.navGrid, nav);
  EXPECT_EQ(g.lightMapBits, bits);
  EXPECT_EQ(g.texture, texture);
  EXPECT_EQ(g.itemTable, items);
  EXPECT_EQ(g.gridRecord, grid);
  EXPECT_EQ(memory::Load32(g.cellTable + 4), list);
  EXPECT_EQ(Patch(g.patches).field, field);
  EXPECT_EQ(g.distance, 4500.0f);
  // The absence of wait and buffer events shows that the draw mutex is not taken when there is no
  // mesh to convert.
  EXPECT_EQ(events, (std::vector<std::string>{"texture " + std::to_string(texture),
                                              "grid " + std::to_string(b.base())}));
  // The light slots are emptied: each node unlinked, last use and owner cleared.
  ASSERT_EQ(unlinked.size(), 16u);
  // Slots are 68 bytes apart and the node sits 8 bytes into its slot, so the last of the sixteen
  // is at 15 * 68 + 8.
  EXPECT_EQ(unlinked[0], 0x4471A8u + 8);
  EXPECT_EQ(unlinked[15], 0x4471A8u + 15 * 68 + 8);
  // The floor works on the prepared block: cell 1 lists the patch, whose sample 1 is at x 300.
  EXPECT_EQ((Call<Cdecl, double(uint32_t, float, float)>(0x753A0, b.base(), 300.0f, 2.0f)), 4.0);
}

// Four mesh records share three mesh blocks, of which two still need converting, so exactly two
// pairs of buffers may be made.
TEST_F(LevelPreparationTest, PlainMeshesMoveIntoBuffersAndTheBlockIsSqueezed) {
  LevelBuilder b(*this, true);
  LevelGeometry& g = b.header();
  b.MeshTable(4);
  MeshRecord plain{};
  const uint32_t done = b.Reserve(16);
  memory::Ref<MeshBlock>(done) = {0x1111, -5, 0x2222, 9};  // converted already: left alone
  // The mesh blocks first, then the vertex and index data as one run.
  const uint32_t first = b.Reserve(16), second = b.Reserve(16);
  MeshData(b, first, {1, 2, 3, 4, 5, 6, 7, 8}, {0, 1, 2});
  MeshData(b, second, {9, 10, 11, 12}, {3, 4});
  b.AddMesh(plain, first);
  b.AddMesh(plain, first);  // sharing the block: converted once
  b.AddMesh(plain, done);
  b.AddMesh(plain, second);
  // What lies above the vertex and index data moves down over them.
  const uint32_t items = b.Reserve(16);
  memory::Store32(items, 0xA1), memory::Store32(items + 12, 0xA4);
  g.itemTable = b.Word(items), g.firstItem = 1, g.lastItem = 2;
  const uint32_t size = b.size();
  // Must be read before preparation, which replaces the offset in this field with a buffer.
  const uint32_t freedStart = memory::Ref<MeshBlock>(first).vertices + b.base();
  // Vertex and index bytes of the first block, 8 + 6, then of the second, 4 + 4: 22 in all. The
  // two length words are not part of the sum, so they do not count as freed.
  const uint32_t freed = 8 + 6 + 4 + 4;
  EXPECT_EQ(Prepare(b), size - freed);
  // One hold of the mutex covers both buffers of a block, and it is released before the next block
  // begins. Only the vertex buffer goes through the lock call.
  EXPECT_EQ(events, (std::vector<std::string>{"wait 1488 4294967295", "vertex buffer 8", "lock 0", "index buffer 6",
                                              "release 1488", "wait 1488 4294967295", "vertex buffer 4", "lock 0",
                                              "index buffer 4", "release 1488", "grid " + std::to_string(b.base())}));
  const MeshBlock& a = memory::Ref<MeshBlock>(first);
  // Negating the field marks the block as done: 77 became -77. That is how the second record that
  // shares it is kept from converting it again.
  EXPECT_EQ(a.converted, -77);
  const uint32_t vertexData = memory::Load32(a.vertices + 4), indexData = memory::Load32(a.indices + 4);
  // The bytes 1 to 8 read back as one little-endian word, so byte 1 is the lowest.
  EXPECT_EQ(memory::Load64(vertexData), 0x0807060504030201u);
  EXPECT_EQ(memory::Load16(indexData + 4), 2);
  EXPECT_EQ(memory::Load32(memory::Load32(memory::Ref<MeshBlock>(second).vertices + 4)), 0x0C0B0A09u);
  EXPECT_EQ(memory::Ref<MeshBlock>(done).vertices, 0x1111u);
  EXPECT_EQ(memory::Ref<MeshBlock>(done).converted, -5);
  // The item table sat above the freed run: it moved down by the bytes freed, with its word.
  EXPECT_EQ(g.itemTable, items - freed);
  EXPECT_EQ(memory::Load32(g.itemTable), 0xA1u);
  EXPECT_EQ(memory::Load32(g.itemTable + 12), 0xA4u);
  EXPECT_LT(freedStart, g.itemTable + 1);
  EXPECT_EQ(Mesh(MeshAt(b.base(), 0)).content, first);  // below the run: unchanged
}

// A sample holds its height above the low four bits. Raising to 2000 (0x7D0) keeps those bits, so
// 0x0011 becomes 0x7D01 and 0x0F2F becomes 0x7D0F, while 0x0010, with no low bit set, stays.
TEST_F(LevelPreparationTest, BlockersRaiseTheirMarkedSamples) {
  LevelBuilder b(*this, true);
  b.FloorGrid(0, 0, 1, 1, 2);
  PatchSpec s;
  s.columns = 3, s.rows = 1, s.samples = {int16_t(0x0011), int16_t(0x0010), int16_t(0x0F2F)};
  // Has the same samples but no blocker, which shows that marked samples are raised only where a
  // blocker names the patch.
  const int32_t other = b.AddPatch(s);
  const int32_t p = b.AddPatch(s);
  BlockerRecord blocker{};
  blocker.patch = int16_t(p);
  b.BlockerTable({blocker});
  b.MeshTable(0);
  Prepare(b);
  const uint32_t field = Patch(PatchAt(b.base(), p)).field;
  EXPECT_EQ(memory::Load16(field + 84), 0x7D01);
  EXPECT_EQ(memory::Load16(field + 86), 0x0010);
  EXPECT_EQ(memory::Load16(field + 88), 0x7D0F);
  // The field's stored maximum has to follow the raised samples; before, the tallest was 0x0F2, or
  // 242.
  EXPECT_EQ(Field(field).highest, 2000);
  EXPECT_EQ(memory::Load16(Patch(PatchAt(b.base(), other)).field + 84), 0x0011);
}

TEST_F(LevelPreparationTest, ItemDirectoryFillsTheItemTable) {
  LevelBuilder b(*this, true);
  b.MeshTable(0);
  const uint32_t items = b.Reserve(40);
  // The fill makes untouched words recognisable. Items 5 to 8 take two words each, 32 of the 40
  // bytes, so the last 8 bytes must keep it.
  memory::FillGuest(items, 0xEE, 40);
  b.header().itemTable = b.Word(items), b.header().firstItem = 5, b.header().lastItem = 8;
  // After the first word come triples of an id and two values. Id 5 fills words 0 and 1, id 7
  // words 4 and 5. Items 6 and 8 get the default pair 0 and 64. The -2 ends the reading, which is
  // why the triple for id 6 behind it has no effect.
  directory = {0xABCD, 5, 0x100, 0x200, 99, 1, 1, 7, 0x300, 0x400, 4, 2, 2, 9, 3, 3, uint32_t(-2), 6, 6, 6};
  Prepare(b);
  EXPECT_EQ(directoryName, "lvl01.dir");
  // The stack buffer must start on a 64-byte boundary.
  EXPECT_EQ(directoryBuffer % 64, 0u);
  const std::vector<uint32_t> expected = {0x100, 0x200, 0, 64, 0x300, 0x400, 0, 64};
  for (uint32_t k = 0; k < 8; ++k) EXPECT_EQ(memory::Load32(items + 4 * k), expected[k]) << k;
  EXPECT_EQ(memory::Load32(items + 32), 0xEEEEEEEEu);  // ids 4 and 9 lie outside the table
  // A directory whose first id is 0 leaves the table as the file has it.
  LevelBuilder again(*this, true);
  again.MeshTable(0);
  const uint32_t kept = again.Reserve(8);
  memory::FillGuest(kept, 0xEE, 8);
  again.header().itemTable = again.Word(kept), again.header().firstItem = 5, again.header().lastItem = 5;
  // The 0 stops the reading before the defaults are written, so not even the pair 0 and 64 may
  // appear.
  directory = {0xABCD, 0, 5, 5};
  Prepare(again);
  EXPECT_EQ(memory::Load32(kept), 0xEEEEEEEEu);
  // A name that does not fit its buffer reads nothing.
  PlantString(0x1B9A64, "%s-a-very-long-directory-name-that-cannot-fit-its-buffer-at-all.dir");
  // The earlier preparations left a name here; clearing it makes an empty string prove that no
  // read took place.
  directoryName.clear();
  LevelBuilder third(*this, true);
  third.MeshTable(0);
  Prepare(third);
  EXPECT_EQ(directoryName, "");
  EXPECT_TRUE(LogContains("too long"));
}

TEST_F(LevelPreparationTest, EmittersShareTemplatesByTheirFirst17BytesUpToSixteen) {
  LevelBuilder b(*this, true);
  b.MeshTable(24);
  auto description = [&](uint8_t red, uint8_t tail) {
    effects::EmitterRecord e{};
    // Eight colour bytes, then three signed 16-bit little-endian numbers: F0 FF is -16, 0C 00 is
    // 12 and FB FF is -5. The last three bytes are lifetime 2, kind 1 and texture 5. The tail goes
    // into the byte right after these 17, which the comparison leaves out.
    const uint8_t head[17] = {red, 20, 30, 40, 50, 60, 70, 80, 0xF0, 0xFF, 12, 0, 0xFB, 0xFF, 2, 1, 5};
    std::memcpy(e.description, head, 17);
    e.rate = int8_t(tail);
    return b.PutRecord(e);
  };
  MeshRecord emitter{};
  emitter.flags = kMeshEmitter;
  // A leftover value that preparation must replace with a template index.
  emitter.word4 = 0x80000009;
  const uint32_t d1 = description(10, 1), d1b = description(10, 2), d2 = description(11, 1);
  b.AddMesh(emitter, d1);
  b.AddMesh(emitter, d1b);
  b.AddMesh(emitter, d2);
  MeshRecord light{};
  light.flags = kMeshLight, light.word4 = 0x80000003;
  const int32_t l = b.AddMesh(light, b.Reserve(44));
  MeshRecord ripple{};
  // Carries the emitter flag as well, yet its word stays 0x1234: a ripple mesh is not given a
  // template.
  ripple.flags = kMeshRipple | kMeshEmitter, ripple.word4 = 0x1234;
  const int32_t r = b.AddMesh(ripple, b.Reserve(144));
  // Fifteen new reds on top of the two earlier descriptions make seventeen distinct ones, one more
  // than there are templates.
  for (uint8_t k = 0; k < 15; ++k) b.AddMesh(emitter, description(uint8_t(100 + k), 0));
  Prepare(b);
  auto word4 = [&](int32_t i) { return Mesh(MeshAt(b.base(), i)).word4; };
  EXPECT_EQ(word4(0), 0u);
  EXPECT_EQ(word4(1), 0u);  // differs only after byte 16
  EXPECT_EQ(word4(2), 1u);
  EXPECT_EQ(word4(l), 0u);
  EXPECT_EQ(word4(r), 0x1234u);
  EXPECT_EQ(word4(5 + 13), 15u);
  EXPECT_EQ(word4(5 + 14), 0x7FFFFFFFu);  // the seventeenth description: no template
  EXPECT_EQ(LevelEmitterCount.Get(), 16);
  ASSERT_EQ(reinits.size(), 16u);
  const Reinit& k = reinits[1];
  // Templates are 160 bytes apart and the part being set up follows the 72-byte description, so
  // template 1 has it at 160 + 72.
  EXPECT_EQ(k.def, 0x4467A8u + 160 + 72);
  EXPECT_EQ(k.colours, (std::vector<uint32_t>{11, 20, 30, 40, 50, 60, 70, 80}));
  EXPECT_EQ(std::tuple(k.s0, k.s1, k.gravity), std::tuple(-16.0f, 12.0f, -5.0f));
  EXPECT_EQ(std::tuple(k.lifetime, k.kind, k.texture, k.expiry), std::tuple(2u, 1u, 5u, 0u));
  EXPECT_EQ(memory::Load8(0x4467A8 + 160), 11);
  // Byte 17 is the tail of the first emitter, not the 2 of the second, so a template keeps the
  // description that created it.
  EXPECT_EQ(memory::Load8(0x4467A8 + 17), 1);  // the whole 72-byte description is kept
}

TEST_F(LevelPreparationTest, BrokenBlocksAreRefusedBeforeAnythingIsWritten) {
  // A sound block with one of everything, then one thing spoiled per case.
  struct Parts {
    LevelBuilder& b;
    uint32_t meshBlock;
  };
  struct Case {
    const char* what;
    std::function<void(Parts&)> spoil;
  };
  // Each entry breaks one rule. The counts and indexes go past what the block has: it holds one
  // mesh, one patch and one blocker. The item range is inclusive, so a last item two below the
  // first gives a count of -1.
  const Case cases[] = {
      {"mesh table", [](Parts& p) { p.b.header().meshCount = 500; }},
      {"cell list", [](Parts& p) { memory::Store32(p.b.base() + p.b.header().cellTable, 0x100000); }},
      {"height field", [](Parts& p) { Field(p.b.FieldAddress(0)).rows = 0x10000; }},
      {"blocker patch", [](Parts& p) { FileBlocker(p.b).patch = 1; }},
      {"blocker meshes", [](Parts& p) { FileBlocker(p.b).meshCount = 3; }},
      {"blocker table", [](Parts& p) { p.b.header().blockerCount = 400; }},
      {"item table", [](Parts& p) { p.b.header().lastItem = p.b.header().firstItem - 2; }},
      {"vertex bytes",
       [](Parts& p) { memory::Store32(p.b.base() + memory::Ref<MeshBlock>(p.meshBlock).vertices, 0x7FFFFFF0); }},
      {"index count", [](Parts& p) { memory::Ref<MeshBlock>(p.meshBlock).indexCount = -1; }},
      {"emitter content", [](Parts& p) {
         MeshRecord& m = Mesh(p.b.base() + p.b.header().meshes);
         m.flags = kMeshEmitter;
         // Leaves 40 bytes up to the end of the block, too few for a 72-byte emitter description.
         m.content = p.b.size() - 40;
       }},
      {"texture", [](Parts& p) { p.b.header().texture = p.b.size() - 8; }},
      {"texture by four bytes", [](Parts& p) { p.b.header().texture = p.b.Word(p.b.Reserve(64)) + 4; }},
      {"light map", [](Parts& p) {
         // 0x10000 by 16 comes to 1048576 cells, which cannot fit in a block this small.
         p.b.header().lightMapBits = 200, p.b.header().lightMapWidth = 0x10000, p.b.header().lightMapHeight = 16;
       }},
  };
  for (const Case& k : cases) {
    LevelBuilder b(*this, true);
    b.FloorGrid(0, 0, 1, 1, 1);
    PatchSpec s;
    s.columns = 1, s.rows = 1, s.samples = {Height(1)};
    b.AddPatch(s);
    b.MeshTable(1);
    BlockerRecord blocker{};
    blocker.meshCount = 1;
    b.BlockerTable({blocker});
    MeshRecord plain{};
    Parts parts{b, PlainMesh(b, {1, 2, 3, 4}, {0, 1})};
    b.AddMesh(plain, parts.meshBlock);
    const uint32_t items = b.Reserve(8);
    b.header().itemTable = b.Word(items);
    // Proves that the block is accepted before it is spoiled, so the refusal below can come only
    // from the spoiled part.
    ASSERT_EQ(LevelBlockProblem(b.base(), b.size()), "") << k.what;
    k.spoil(parts);
    // Saved after the spoiling, as one case may alter the header; an unchanged value shows that
    // the offset was not turned into an address.
    const uint32_t meshes = b.header().meshes;
    EXPECT_NE(LevelBlockProblem(b.base(), b.size()), "") << k.what;
    EXPECT_THROW(Prepare(b), ReadErrorScreen) << k.what;
    EXPECT_EQ(b.header().meshes, meshes) << k.what;  // nothing relocated
    EXPECT_TRUE(events.empty()) << k.what;
    EXPECT_TRUE(unlinked.empty()) << k.what;
  }
  EXPECT_TRUE(LogContains("level geometry refused"));
  // A block smaller than its header.
  LevelBuilder small(*this, true);
  EXPECT_THROW((Call<Cdecl, uint32_t(uint32_t, uint32_t)>(kPrepareAt, small.base(), 100u)), ReadErrorScreen);
}

// Two layouts whose parts all lie inside the block but which the squeezing would damage: a table
// within the bytes to be removed, and a height field above them.
TEST_F(LevelPreparationTest, TablesInsideTheFreedRunOrFieldsAboveItAreRefused) {
  for (int variant = 0; variant < 2; ++variant) {
    LevelBuilder b(*this, true);
    b.FloorGrid(0, 0, 1, 1, 1);
    b.MeshTable(1);
    MeshRecord plain{};
    const uint32_t block = PlainMesh(b, {1, 2, 3, 4, 5, 6, 7, 8}, {0, 1});
    b.AddMesh(plain, block);
    if (variant == 0) {
      // Four bytes past the start steps over the length word, so the table's single item lies on
      // the eight vertex bytes.
      const uint32_t inside = b.base() + memory::Ref<MeshBlock>(block).vertices + 4;  // the item table in the run
      b.header().itemTable = b.Word(inside), b.header().firstItem = 1, b.header().lastItem = 1;
    } else {
      PatchSpec s;
      s.columns = 1, s.rows = 1, s.samples = {Height(1)};
      b.AddPatch(s);  // its field comes after the vertex data
    }
    EXPECT_THROW(Prepare(b), ReadErrorScreen) << variant;
  }
}

TEST_F(LevelPreparationTest, ResetPutsBlockersMeshesAndNavigationBack) {
  LevelBuilder b(*this, false);
  LevelGeometry& g = b.header();
  b.FloorGrid(0, 0, 1, 1, 3);
  PatchSpec s;
  s.columns = 1, s.rows = 1, s.samples = {Height(1)};
  const int32_t p0 = b.AddPatch(s), p1 = b.AddPatch(s);
  // The third patch is disabled from the start and belongs to a blocker without meshes, so the
  // reset must leave it disabled.
  s.flags = kPatchDisabled;
  const int32_t p2 = b.AddPatch(s);
  Patch(b.PatchAddress(p0)).flags = kPatchDisabled;
  // The additional bit 0x10 must survive when the reset clears the disabled flag.
  Patch(b.PatchAddress(p1)).flags = kPatchDisabled | 0x10;
  b.MeshTable(6);
  MeshRecord moved{};
  moved.x = 1, moved.y = 2, moved.z = 3, moved.texCos = 4, moved.texSin = 5;
  const int32_t m0 = b.AddMesh(moved, 0), m1 = b.AddMesh(moved, 0);
  MeshRecord model{};
  model.flags = kMeshPlacedModel, model.word4 = 0x4480000;
  const int32_t mm = b.AddMesh(model, 0);
  MeshRecord ripple{};
  ripple.flags = kMeshRipple;
  const uint32_t links = b.Reserve(144), record = b.Reserve(4260);
  // The mesh's links and the ripple record refer to each other's side, and the reset must clear
  // both; the owner is just a non-zero value here.
  Links(links).ripple = record;
  Ripple(record).owner = 0x999;
  b.AddMesh(ripple, links);
  BlockerRecord b0{}, b1{}, b2{};
  // The blocker carries the starting placement, 10 to 50, which the reset writes over the 1 to 5
  // in its meshes. Of its flags 0x3 only bit 0 is cleared, leaving 0x2.
  b0.firstMesh = m0, b0.meshCount = 2, b0.flags = 0x3, b0.x = 10, b0.y = 20, b0.z = 30, b0.texCos = 40, b0.texSin = 50;
  b0.patch = int16_t(p0);
  b1.firstMesh = 0, b1.meshCount = 0, b1.flags = 0x1, b1.patch = int16_t(p2);  // moves nothing
  // Covers the second mesh again with the same placement, so the result does not depend on which
  // blocker is handled last.
  b2 = b0, b2.firstMesh = m1, b2.meshCount = 1, b2.patch = int16_t(p1);
  b.BlockerTable({b0, b1, b2});
  const uint32_t nav = b.Reserve(4 * 6);
  // The high bits stand for leftovers of a search: 0x12345605 must come back as 5, with the low
  // part kept.
  for (uint32_t k = 0; k < 6; ++k) memory::Store32(nav + 4 * k, 0x12345600u + k);
  g.navGrid = nav, g.navColumns = 3, g.navRows = 2;
  // Filling all 64 records of 48 bytes shows which parts the reset touches: byte 4 and the word at
  // 40 become 0, while byte 5 keeps 0x77.
  memory::FillGuest(kLevelAnimationRecords, 0x77, 64 * 48);
  // The three planted constants differ from one another, so a ripple setting loaded from the wrong
  // place would show up below.
  PlantF32(0x1B54F4, 0.875f);
  PlantF32(0x1BBD74, 300.0f);
  PlantF32(0x1B4B34, 2.25f);
  memory::FillGuest(kRippleSettings, 0x55, 28);
  Call<Cdecl, void(uint32_t)>(kResetAt, b.base());
  for (uint32_t k = 0; k < 6; ++k) EXPECT_EQ(memory::Load32(nav + 4 * k), k) << k;
  for (int32_t m : {m0, m1}) {
    const MeshRecord& r = Mesh(b.MeshAddress(m));
    EXPECT_EQ(std::tuple(r.x, r.y, r.z, r.texCos, r.texSin), std::tuple(10, 20, 30, int16_t(40), int16_t(50)));
  }
  EXPECT_EQ(Mesh(b.MeshAddress(mm)).word4, 0u);
  EXPECT_EQ(Links(links).ripple, 0u);
  EXPECT_EQ(Ripple(record).owner, 0u);
  EXPECT_EQ(Blocker(b.base(), 0).flags, 0x2);
  EXPECT_EQ(Blocker(b.base(), 1).flags, 0x0);
  EXPECT_EQ(Patch(b.PatchAddress(p0)).flags, 0);
  EXPECT_EQ(Patch(b.PatchAddress(p1)).flags, 0x10);
  EXPECT_EQ(Patch(b.PatchAddress(p2)).flags, kPatchDisabled);  // its blocker moves no mesh
  for (int32_t i = 0; i < 64; ++i) {
    EXPECT_EQ(memory::Load8(LevelAnimationAt(i) + 4), 0) << i;
    EXPECT_EQ(memory::Load32(LevelAnimationAt(i) + 40), 0u) << i;
    EXPECT_EQ(memory::Load8(LevelAnimationAt(i) + 5), 0x77) << i;
  }
  EXPECT_EQ(RippleWaveScale.Get(), 0.875f);
  EXPECT_EQ(RippleDropStrength.Get(), 300.0f);
  EXPECT_EQ(RippleDropRadius.Get(), 2.25f);
  EXPECT_EQ(RippleAlphaVariant.Get(), 0);
  EXPECT_EQ(RippleColourVariant.Get(), 0u);
  EXPECT_EQ(RippleDropInterval.Get(), 6);
  EXPECT_EQ(RippleAlpha.Get(), 0x62);
  EXPECT_EQ(RippleColour.Get(), 0x808080u);
  EXPECT_EQ(RippleWaveScaleVariant.Get(), 0.0f);
  // Now every blocker's bit 0 is clear: all their patches are disabled.
  std::vector<std::tuple<uint32_t, int32_t, int32_t>> switched;
  Fake<Cdecl, void(uint32_t, int32_t, int32_t)>(0x75370, [&](uint32_t lv, int32_t i, int32_t on) {
    switched.push_back({lv, i, on});
  });
  // Blocker 1 gets bit 0 back and must therefore be passed over. Blockers 0 and 2 still have it
  // clear after the reset, so each is switched with a last argument of 0.
  Blocker(b.base(), 1).flags = 0x1;
  Call<Cdecl, void(uint32_t)>(kApplyAt, b.base());
  EXPECT_EQ(switched, (std::vector<std::tuple<uint32_t, int32_t, int32_t>>{{b.base(), 0, 0}, {b.base(), 2, 0}}));
}

TEST_F(LevelPreparationTest, DrawStateResetClearsTheSceneWords) {
  int resets = 0;
  Fake<Cdecl, void()>(0x63867, [&] { ++resets; });
  memory::Store8(0x1DFFDC, 0);
  memory::Store64(0x446670, ~0ull);
  memory::Store32(0x446678, 9);
  // The neighbour just past the twelve cleared bytes; it must still be 9 afterwards.
  memory::Store32(0x44667C, 9);
  RippleDropCountdown = 5;
  LevelResetWord = 3;
  memory::FillGuest(kLevelAnimationRecords, 0x77, 64 * 48);
  // Makes the untouched node bytes recognisable, since only the last use and the owner of a slot
  // may be cleared here.
  memory::FillGuest(kLevelLightSlots, 0x66, 16 * 68);
  Call<Cdecl, void()>(kResetDrawAt);
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(memory::Load8(0x1DFFDC), 1);
  EXPECT_EQ(memory::Load64(0x446670), 0u);
  EXPECT_EQ(memory::Load32(0x446678), 0u);
  EXPECT_EQ(memory::Load32(0x44667C), 9u);
  EXPECT_EQ(RippleDropCountdown.Get(), 0);
  EXPECT_EQ(LevelResetWord.Get(), 0u);
  EXPECT_EQ(memory::Load8(LevelAnimationAt(63) + 4), 0);
  EXPECT_EQ(memory::Load32(LevelAnimationAt(0) + 40), 0u);
  ASSERT_EQ(unlinked.size(), 16u);
  for (int32_t i = 0; i < 16; ++i) {
    EXPECT_EQ(memory::Ref<LightSlot>(LightSlotAt(i)).lastUse, 0) << i;
    EXPECT_EQ(memory::Ref<LightSlot>(LightSlotAt(i)).owner, 0u) << i;
    EXPECT_EQ(memory::Load8(LightSlotAt(i) + 8), 0x66) << i;  // the node itself is the unlink's business
  }
}

}  // namespace
}  // namespace scene
