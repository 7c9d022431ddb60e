/*
 * Calls the level walk, the deferred pass and the mesh-record drawing at their guest addresses and
 * compares what they ask for with expected text. The first fixture plants the constants and
 * texture tables those routines read, and puts fakes at addresses they call; the fakes add lines
 * to drawLog in call order. The second fixture adds a small tree, a cull whose answers a test can
 * choose, and logs of the boxes that were asked about. Several walks use blended meshes, so the
 * deferred queue shows which meshes were reached, in what order and with which flag.
 */
#include "title/scene/level_mesh_drawing.h"

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/core/lighting.h"
#include "title/core/object_system.h"
#include "title/scene/level_geometry.h"
#include "title/scene/test_draw_log.h"
#include "title/scene/test_level_builder.h"
#include "title/state/frame.h"

namespace scene {
namespace {

using guest::Cdecl;
using testing_level::LevelBuilder;
using testing_level::Num;

constexpr uint32_t kDrawLevelAt = 0x7ABD5, kDeferredAt = 0x7AB88, kDrawRecordAt = 0x7A3D8;
// Item 12 leads here in steps: its byte at 0x440F78 + 12 is 2, the second word at 0x440F30 counted
// from zero (+ 8) holds kSlotBlock, and the texture stands 0x80 into that block. Items 14 and 15
// are planted the same way in the prefetch test.
constexpr uint32_t kSlotBlock = 0x2200000, kTexture = kSlotBlock + 0x80;
using RecordConv = guest::Conv<guest::kCalleePops, guest::Reg::Eax, guest::Reg::Edx>;

class LevelMeshDrawingTest : public testing_level::DrawLogTest {
 protected:
  void SetUp() override {
    DrawLogTest::SetUp();
    // Scales the records' 16-bit rotation: 8192 / 16384 = 0.5 and 4096 / 16384 = 0.25. The next
    // three appear in the environment constants: the 2 multiplies the view rows, 0.5 is their
    // fourth component and 0.125 stands in register 18.
    PlantF32(0x1B99C0, 1.0f / 16384.0f);
    PlantF32(0x1BBDA4, 2.0f);
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B47F8, 0.125f);
    // Every element is different, so a swapped, negated or mixed row shows directly in the logged
    // constants. The view matrix below is numbered the same way, three floats to a row.
    for (uint32_t k = 0; k < 16; ++k) memory::StoreF32(0x446728 + 4 * k, float(k + 1));
    for (uint32_t k = 0; k < 12; ++k) memory::StoreF32(core::kSceneViewMatrix + 4 * k, float(k + 1));
    memory::Store8(0x440F78 + 12, 2);
    // 0xFF in the slot byte means the item is not loaded, so item 13 has no texture at all.
    memory::Store8(0x440F78 + 13, 0xFF);
    memory::Store32(0x440F30 + 8, kSlotBlock);
    memory::Store32(kTexture + 12, 0x6000);
    memory::Store32(kTexture + 16, 0x6100);
    // The draw stamps this number into the texture at + 20, which the first test reads back.
    state::FrameCounter = 77;
    using guest::Cdecl;
    Fake<Cdecl, void(uint32_t, int32_t)>(0x50EE5, [this](uint32_t w, int32_t level) {
      drawLog.push_back("ambient " + std::to_string(w) + " " + std::to_string(level));
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x52440, [this](uint32_t w, uint32_t r) {
      drawLog.push_back("record lighting " + std::to_string(w) + " " + std::to_string(r));
      return 0u;
    });
    Fake<Cdecl, uint32_t()>(0x140060, [this] { return environmentHolder; });
    // Only logs the request and leaves the texture's word at + 12 as it was, so a texture that was
    // not decoded stays so until the test itself fills the word.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x73459, [this](uint32_t t, uint32_t id) {
      drawLog.push_back("decode " + std::to_string(t) + " " + std::to_string(id));
      return 0u;
    });
    // The third number is DrawingDeferredMeshes at the moment of the call, which shows that the
    // flag is up while the queue is drawn and not only before or after.
    Fake<guest::Conv<0, guest::Reg::Eax>, void(uint32_t, uint32_t)>(0x79E63, [this](uint32_t m, uint32_t lv) {
      drawLog.push_back("ripple " + std::to_string(m) + " " + std::to_string(lv) + " " +
                        std::to_string(DrawingDeferredMeshes.Get()));
    });
    Fake<guest::Regs<guest::Reg::Ecx>, void(uint32_t)>(0x7765F, [this](uint32_t m) {
      drawLog.push_back("model " + std::to_string(m));
    });
    Fake<Cdecl, void(uint32_t)>(0x78A5D, [this](uint32_t m) { drawLog.push_back("emitter " + std::to_string(m)); });
    Fake<Cdecl, void(uint32_t)>(0x78B9F, [this](uint32_t m) { drawLog.push_back("light " + std::to_string(m)); });
    // No test here adds more than six meshes, so the eight places suffice.
    level.MeshTable(8);
    buffers = level.Reserve(16);
    // The converted word is negative, as ConvertMesh leaves it, so the first and third words are
    // taken as finished buffers. They come back in the log as 37120 (0x9100) and 37376 (0x9200),
    // and 36 as the draw's index count.
    memory::Ref<MeshBlock>(buffers) = {0x9100, -77, 0x9200, 36};
  }
  // Adds a record that shares the one buffer block and returns its address. For planar meshes the
  // cosine argument carries the axis bits instead of a rotation; item 0 means untextured. The
  // position and box values are arbitrary but distinct.
  uint32_t Plain(uint16_t flags = 0, int16_t cosine = 8192, int16_t sine = 4096, int16_t item = 12) {
    MeshRecord r{};
    r.flags = flags, r.texCos = cosine, r.texSin = sine, r.itemId = item, r.word32 = 0x80;
    r.x = 5, r.y = -6, r.z = 7;
    r.minX = 1, r.maxX = 2, r.minY = 3, r.maxY = 4, r.minZ = 5, r.maxZ = 6;
    return level.MeshAddress(level.AddMesh(r, buffers));
  }
  // Clears the log first, so a test sees one record's calls at a time. The stack check holds the
  // routine to removing its own stack argument; the mesh and level travel in registers.
  void Record(uint32_t mesh, uint32_t flag = 0) {
    drawLog.clear();
    Call<RecordConv, void(uint32_t, uint32_t, uint32_t)>(kDrawRecordAt, mesh, level.base(), flag);
    EXPECT_EQ(c.esp, kStackTop);
  }
  // The log from the first entry that begins with the given text to the end, or nothing when no
  // entry does. Tests use it to skip the constants that come ahead of the states they check.
  std::vector<std::string> From(const std::string& first) {
    for (size_t i = 0; i < drawLog.size(); ++i)
      if (drawLog[i].rfind(first, 0) == 0) return {drawLog.begin() + long(i), drawLog.end()};
    return {};
  }

  // What the fake at 0x140060 returns; zero means there is no environment texture.
  uint32_t environmentHolder = 0;
  uint32_t buffers = 0;
  LevelBuilder level{*this, false};
};

// The seven entries after the draw set the states back and clear stage 1. They are the same for
// the other state rows tested below, so whatever a row changed does not reach the next mesh.
TEST_F(LevelMeshDrawingTest, PlainMeshIsOneIndexedDrawWithItsConstantsAndStates) {
  const uint32_t mesh = Plain();
  Record(mesh);
  EXPECT_EQ(drawLog, (std::vector<std::string>{
                         // (0.5, 0.25) turns rows (1..4) and (5..8): U = 0.5 r0 + 0.25 r1, V = 0.5 r1 - 0.25 r0.
                         "constants 1: 1.75 2.5 3.25 4 2.25 2.5 2.75 3 9 10 11 12 13 14 15 16",
                         "constants 0: 5 -6 7 0",
                         "stage 0 24576 24832",
                         "record lighting 0 " + std::to_string(mesh),
                         "program 3",
                         "stream 0 37120 16",
                         "indices 37376 0",
                         "shader 0",
                         "rs 60 0",
                         "rs 61 64",
                         "draw 6 36 53261",
                         "rs 61 1",
                         "rs 60 0",
                         "rs 59 0",
                         "rs 58 516",
                         "rs 64 1",
                         "stage 1 0 0",
                         "shader 1",
                     }));
  EXPECT_EQ(memory::Load32(kTexture + 20), 77u);
  EXPECT_EQ(deviceReads, 3);
  // Mirroring negates the whole V row after the rotation and leaves U alone: 2.25 becomes -2.25,
  // 1.75 stays.
  Record(Plain(kMeshMirrored));
  EXPECT_EQ(drawLog[0], "constants 1: 1.75 2.5 3.25 4 -2.25 -2.5 -2.75 -3 9 10 11 12 13 14 15 16");
}

// Bit 4 exchanges the two rows first; then bit 1 negates the resulting U row and bit 2 the
// resulting V row. With 5, rows 5..8 move to U and are negated there, while 1..4 arrive in V
// unchanged.
TEST_F(LevelMeshDrawingTest, PlanarAxisBitsChooseAndNegateTheRows) {
  struct Case {
    int16_t bits;
    const char* rows;
  } cases[] = {
      {0, "1 2 3 4 5 6 7 8"},       {1, "-1 -2 -3 -4 5 6 7 8"},   {2, "1 2 3 4 -5 -6 -7 -8"},
      {4, "5 6 7 8 1 2 3 4"},       {5, "-5 -6 -7 -8 1 2 3 4"},   {7, "-5 -6 -7 -8 -1 -2 -3 -4"},
  };
  for (const Case& k : cases) {
    Record(Plain(kMeshPlanar, k.bits, 0));
    EXPECT_EQ(drawLog[0], std::string("constants 1: ") + k.rows + " 9 10 11 12 13 14 15 16") << k.bits;
  }
}

// Each register gathers one column of the view rows: 16 holds (1, 4, 7) * 2 and 17 holds (2, 5, 8)
// * 2. The axis bits act on the first two components as they act on the texture rows, so 7 turns 2
// 8 14 into -8 -2 14.
TEST_F(LevelMeshDrawingTest, PlanarAxisBitsChooseAndNegateTheEnvironmentRows) {
  // The view rows (1, 2, 3) and (4, 5, 6) and the third row's 7, 8, all times 2.
  struct Case {
    int16_t bits;
    const char *r16, *r17;
  } cases[] = {
      {0, "2 8 14 0.5", "4 10 16 0.5"},   {1, "-2 8 14 0.5", "-4 10 16 0.5"}, {2, "2 -8 14 0.5", "4 -10 16 0.5"},
      {4, "8 2 14 0.5", "10 4 16 0.5"},   {7, "-8 -2 14 0.5", "-10 -4 16 0.5"},
  };
  for (const Case& k : cases) {
    Record(Plain(kMeshEnvironment | kMeshPlanar, k.bits));
    EXPECT_EQ(drawLog[1], std::string("constants 16: ") + k.r16) << k.bits;
    EXPECT_EQ(drawLog[2], std::string("constants 17: ") + k.r17) << k.bits;
  }
}

// Blended and environment both win over alpha-tested when a record has two flags. A blended mesh
// also takes a plain ambient level of 128 in place of the record's lights, since no record
// lighting entry follows.
TEST_F(LevelMeshDrawingTest, StateRowsByTheFirstFlagThatApplies) {
  DrawingDeferredMeshes = 1;  // blended meshes are drawn in the deferred pass
  Record(Plain(kMeshBlended | kMeshAlphaTested));
  EXPECT_EQ(From("ambient"), (std::vector<std::string>{"ambient 0 128", "program 3", "stream 0 37120 16",
                                                       "indices 37376 0", "shader 0", "rs 60 0", "rs 64 0", "rs 59 1",
                                                       "rs 62 771", "rs 63 770", "rs 74 32774", "draw 6 36 53261",
                                                       "rs 61 1", "rs 60 0", "rs 59 0", "rs 58 516", "rs 64 1",
                                                       "stage 1 0 0", "shader 1"}));
  Record(Plain(kMeshAlphaTested));
  EXPECT_EQ(From("shader"), (std::vector<std::string>{"shader 1", "rs 61 64", "rs 60 1", "rs 58 513", "draw 6 36 53261",
                                                      "rs 61 1", "rs 60 0", "rs 59 0", "rs 58 516", "rs 64 1",
                                                      "stage 1 0 0", "shader 1"}));
  // The environment row: its texture holder on stage 1, or nothing of the row without one.
  const uint32_t holder = Alloc(20);
  // The holder's words at + 8 and + 16 return as the stage 1 entry: 0x5100 is 20736 and 0x5200 is
  // 20992.
  memory::Store32(holder + 8, 0x5100), memory::Store32(holder + 16, 0x5200);
  environmentHolder = holder;
  Record(Plain(kMeshEnvironment | kMeshAlphaTested));
  EXPECT_EQ(drawLog[1], "constants 16: 2 8 14 0.5");
  EXPECT_EQ(drawLog[2], "constants 17: 4 10 16 0.5");
  EXPECT_EQ(drawLog[3], "constants 18: 0.125 0 0 0");
  EXPECT_EQ(From("indices"), (std::vector<std::string>{"indices 37376 0", "stage 1 20736 20992", "shader 4", "rs 60 0",
                                                       "draw 6 36 53261", "rs 61 1", "rs 60 0", "rs 59 0", "rs 58 516",
                                                       "rs 64 1", "stage 1 0 0", "shader 1"}));
  // Without a holder the environment constants are still loaded, but no stage, shader or state
  // entry comes before the draw.
  environmentHolder = 0;
  Record(Plain(kMeshEnvironment | kMeshPlanar, 7));
  EXPECT_EQ(drawLog[1], "constants 16: -8 -2 14 0.5");
  EXPECT_EQ(drawLog[2], "constants 17: -10 -4 16 0.5");
  EXPECT_EQ(From("indices"), (std::vector<std::string>{"indices 37376 0", "draw 6 36 53261", "rs 61 1", "rs 60 0",
                                                       "rs 59 0", "rs 58 516", "rs 64 1", "stage 1 0 0", "shader 1"}));
  // Ambient-only lighting once, then the record's lights.
  const uint32_t once = Plain(kMeshAmbientOnce);
  Record(once);
  EXPECT_EQ(From("ambient")[0], "ambient 0 0");
  // The draw writes to the record itself: the flag is used up, and as it was the only one the word
  // becomes 0.
  EXPECT_EQ(Mesh(once).flags, 0);
  Record(once);
  EXPECT_EQ(From("record")[0], "record lighting 0 " + std::to_string(once));
}

TEST_F(LevelMeshDrawingTest, MissingTexturesAskForADecodeAndDrawNothing) {
  LevelTexturesReady = 1;
  // With 100 in this byte nothing is drawn, although item 12's texture is decoded, and the record
  // does not count as one whose texture is missing.
  memory::Store8(0x443F84, 100);
  Record(Plain());
  EXPECT_TRUE(drawLog.empty());
  EXPECT_EQ(LevelTexturesReady.Get(), 1);
  memory::Store8(0x443F84, 0);
  Record(Plain(0, 0, 0, 0));  // untextured: never drawn
  EXPECT_TRUE(drawLog.empty());
  Record(Plain(0, 0, 0, 13));  // item not loaded
  EXPECT_TRUE(drawLog.empty());
  EXPECT_EQ(LevelTexturesReady.Get(), 0);
  LevelTexturesReady = 1;
  // Loaded but not decoded: a zero word at + 12 makes the draw ask for the decode, give up on this
  // mesh for now and clear the ready byte.
  memory::Store32(kTexture + 12, 0);
  Record(Plain());
  EXPECT_EQ(drawLog, std::vector<std::string>{"decode " + std::to_string(kTexture) + " 12"});
  EXPECT_EQ(LevelTexturesReady.Get(), 0);
}

TEST_F(LevelMeshDrawingTest, RecordsOtherThanPlainMeshesGoToTheirDrawings) {
  const uint32_t ripple = Plain(kMeshRipple), blended = Plain(kMeshBlended);
  // Leaves two of the 128 places. The ripple takes entry 126, the blended mesh 127, and the third
  // record finds the queue full, so the count stays at 128. The third argument is kept as the
  // entry's flag.
  DeferredMeshCount = 126;
  Record(ripple, 1);
  Record(blended, 0);
  Record(blended, 1);  // the 129th: dropped
  EXPECT_TRUE(drawLog.empty());
  EXPECT_EQ(DeferredMeshCount.Get(), 128);
  const DeferredMesh& d = memory::Ref<DeferredMesh>(kDeferredMeshes + 12 * 126);
  EXPECT_EQ(std::tuple(d.level, d.mesh, d.flag), std::tuple(level.base(), ripple, 1u));
  DrawingDeferredMeshes = 1;
  Record(ripple);
  EXPECT_EQ(drawLog, std::vector<std::string>{"ripple " + std::to_string(ripple) + " " + std::to_string(level.base()) +
                                              " 1"});
  DrawingDeferredMeshes = 0;
  // The emitter and the light have item 0, so once they are taken as plain meshes there is nothing
  // to draw.
  const uint32_t model = Plain(kMeshPlacedModel), emitter = Plain(kMeshEmitter, 0, 0, 0), light = Plain(kMeshLight, 0, 0, 0);
  Record(model);
  EXPECT_EQ(drawLog, std::vector<std::string>{"model " + std::to_string(model)});
  Record(emitter);
  EXPECT_EQ(drawLog, std::vector<std::string>{"emitter " + std::to_string(emitter)});
  Record(light);
  EXPECT_EQ(drawLog, std::vector<std::string>{"light " + std::to_string(light)});
  // Behind an overlay they are taken as plain meshes: untextured, nothing is drawn.
  overlay = 1;
  Record(emitter);
  Record(light);
  EXPECT_TRUE(drawLog.empty());
}

// The levels 0x1230 and 0x4560 are logged as 4656 and 17760, which shows that each entry is drawn
// with its own level. The queue and flags are set to non-zero beforehand so that the clearing at
// the end is visible.
TEST_F(LevelMeshDrawingTest, DeferredPassDrawsTheQueueInOrderAndEmptiesIt) {
  const uint32_t a = Plain(kMeshRipple), b = Plain(kMeshRipple);
  memory::Ref<DeferredMesh>(kDeferredMeshes) = {0x1230, a, 1};
  memory::Ref<DeferredMesh>(kDeferredMeshes + 12) = {0x4560, b, 0};
  DeferredMeshCount = 2;
  core::ModelClipFlag = 1;
  Call<Cdecl, void()>(kDeferredAt);
  EXPECT_EQ(drawLog, (std::vector<std::string>{"ripple " + std::to_string(a) + " 4656 1",
                                               "ripple " + std::to_string(b) + " 17760 1"}));
  EXPECT_EQ(DeferredMeshCount.Get(), 0);
  EXPECT_EQ(DrawingDeferredMeshes.Get(), 0u);
  EXPECT_EQ(core::ModelClipFlag.Get(), 0);
}

class LevelWalkTest : public LevelMeshDrawingTest {
 protected:
  void SetUp() override {
    LevelMeshDrawingTest::SetUp();
    // The x splits here bound only one side of x and give their own z range, so these two fill the
    // open x side and both y sides of the boxes. The -600 and 700 below appear in none of the
    // expected boxes.
    PlantF32(0x1BBD54, -5000.0f);
    PlantF32(0x1B8A88, 5000.0f);
    PlantF32(0x1B58D4, -600.0f);
    PlantF32(0x1BBD8C, 700.0f);
    Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x7685D, [this](uint32_t box, uint32_t mask) {
      culls.push_back(testing_level::Floats(box, 6) + " / " + std::to_string(mask));
      return cullAnswer(memory::LoadF32(box), mask);
    });
    // The second frustum's test. A mesh that came with 0x8003 stays partly outside (0x8007) and is
    // queued with flag 1; others come back as 0x803F, wholly inside, and keep flag 0.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x7692E, [this](uint32_t box, uint32_t mask) {
      inside.push_back(testing_level::Floats(box, 6) + " / " + std::to_string(mask));
      return mask == 0x8003 ? 0x8007u : 0x803Fu;
    });
    Fake<Cdecl, uint16_t(uint32_t, float, uint32_t, uint32_t, uint32_t)>(
        0x16073, [this](uint32_t p, float step, uint32_t pos, uint32_t t, uint32_t y) {
          updates.push_back(std::to_string(p) + " " + Num(step) + " " + testing_level::Floats(pos, 3) + " " +
                            std::to_string(t) + " " + std::to_string(y));
          return uint16_t(0);
        });
    LevelDrawMode = 1;
    memory::Store32(0x1DE298, 100000);  // plenty of room in the draw budget
  }
  // Root: an x split at 100 / 200 over z 12..92; its first child lists m0, its second m1 and m2.
  void Tree(int32_t m0, int32_t m1, int32_t m2) {
    // The node is 20 bytes: the kind, four values, and at + 18 the distance to the second child,
    // counted in halfwords from that word. The first child has no pointer and must follow the node
    // directly, so the order of the Reserve calls matters. With the first leaf at + 20 and the
    // second at + 24 the distance is (24 - 18) / 2 = 3.
    const uint32_t root = level.Reserve(20, 2);
    // A value is kept as a quarter of itself in two halves, low half first: 100 becomes 25 and 0.
    // Multiples of four therefore come back exactly.
    auto value = [](uint32_t at, int32_t v) {
      memory::Store16(at, uint16_t(v >> 2));
      memory::Store16(at + 2, uint16_t(uint32_t(v) >> 18));
    };
    memory::Store16(root, 0xC000);
    value(root + 2, 100), value(root + 6, 200), value(root + 10, 12), value(root + 14, 92);
    const uint32_t one = level.Reserve(4, 2);
    memory::Store16(one, 1), memory::Store16(one + 2, uint16_t(m0));
    const uint32_t two = level.Reserve(6, 2);
    memory::Store16(two, 2), memory::Store16(two + 2, uint16_t(m1)), memory::Store16(two + 4, uint16_t(m2));
    memory::Store16(root + 18, uint16_t((two - (root + 18)) / 2));
    level.header().treeRoot = root;
  }
  // Blended, so that the walk queues the mesh and the test can read the visit back. The given minX
  // is what the cull fake recognises the mesh by.
  uint32_t Blended(float minX) {
    MeshRecord r{};
    r.flags = kMeshBlended;
    r.minX = minX, r.maxX = minX + 1, r.minY = 2, r.maxY = 3, r.minZ = 4, r.maxZ = 5;
    return level.MeshAddress(level.AddMesh(r, buffers));
  }
  void Walk() { Call<Cdecl, void(uint32_t)>(kDrawLevelAt, level.base()); }
  std::vector<DeferredMesh> Deferred() {
    std::vector<DeferredMesh> d;
    for (int32_t i = 0; i < DeferredMeshCount; ++i)
      d.push_back(memory::Ref<DeferredMesh>(kDeferredMeshes + 12 * uint32_t(i)));
    return d;
  }

  // The answer becomes the mask for what lies below the box: 0 drops it, 0x803F needs no more
  // tests, and anything else is handed on to the next cull. That is why m0 is tested with 0x8001
  // (32769).
  std::function<uint32_t(float, uint32_t)> cullAnswer = [](float minX, uint32_t) -> uint32_t {
    if (minX == -5000.0f) return 0x8001;  // the first child's box
    if (minX == 200.0f) return 0x803F;    // the second child's: wholly inside
    if (minX == 66.0f) return 0;          // a mesh outside
    return 0x8003;
  };
  std::vector<std::string> culls, inside, updates;
};

// Both child boxes are culled before either child is walked, first child first, yet the second
// child's meshes lead the queue. Its box is wholly inside, so m1 and m2 are neither culled nor
// tried against the second frustum.
TEST_F(LevelWalkTest, SplitBoxesAreCulledAndTheSecondChildIsWalkedFirst) {
  const uint32_t m0 = Blended(30), m1 = Blended(300), m2 = Blended(400);
  Tree(0, 1, 2);
  core::ModelClipFlag = 1;
  Walk();
  EXPECT_EQ(culls, (std::vector<std::string>{"-5000 100 -5000 5000 12 92 / 32768", "200 5000 -5000 5000 12 92 / 32768",
                                             "30 31 2 3 4 5 / 32769"}));
  EXPECT_EQ(inside, std::vector<std::string>{"30 31 2 3 4 5 / 32771"});
  const std::vector<DeferredMesh> d = Deferred();
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(std::tuple(d[0].mesh, d[0].flag), std::tuple(m1, 0u));  // inside: no further tests
  EXPECT_EQ(std::tuple(d[1].mesh, d[1].flag), std::tuple(m2, 0u));
  EXPECT_EQ(std::tuple(d[2].mesh, d[2].flag, d[2].level), std::tuple(m0, 1u, level.base()));
  EXPECT_EQ(core::ModelClipFlag.Get(), 0);
  EXPECT_EQ(LevelTexturesReady.Get(), 1);
}

TEST_F(LevelWalkTest, AnInvisibleChildIsNotWalkedAndAMeshInsideTheSecondFrustumKeepsFlagZero) {
  const uint32_t m1 = Blended(300), m2 = Blended(400);
  // Becomes mesh 2, the only one in the first child's leaf. It must appear in neither the culls
  // nor the queue.
  Blended(30);
  Tree(2, 0, 1);
  cullAnswer = [](float minX, uint32_t) -> uint32_t { return minX == -5000.0f ? 0u : 0x8005u; };
  Walk();
  // The first child's box is invisible: its mesh is never tested; the others pass the second
  // frustum whole (0x8005 is marked inside there).
  EXPECT_EQ(culls, (std::vector<std::string>{"-5000 100 -5000 5000 12 92 / 32768", "200 5000 -5000 5000 12 92 / 32768",
                                             "300 301 2 3 4 5 / 32773", "400 401 2 3 4 5 / 32773"}));
  const std::vector<DeferredMesh> d = Deferred();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(std::tuple(d[0].mesh, d[0].flag), std::tuple(m1, 0u));
  EXPECT_EQ(std::tuple(d[1].mesh, d[1].flag), std::tuple(m2, 0u));
}

TEST_F(LevelWalkTest, ASplitNodeUnderAWhollyVisibleBoxPushesItsChildrenUntested) {
  Blended(30), Blended(300), Blended(400);
  auto value = [](uint32_t at, int32_t v) {
    memory::Store16(at, uint16_t(v >> 2));
    memory::Store16(at + 2, uint16_t(uint32_t(v) >> 18));
  };
  auto split = [&](uint32_t node, int32_t a, int32_t b) {
    memory::Store16(node, 0xC000);
    value(node + 2, a), value(node + 6, b), value(node + 10, 12), value(node + 14, 92);
  };
  auto leaf = [&](uint16_t mesh) {
    const uint32_t at = level.Reserve(4, 2);
    memory::Store16(at, 1), memory::Store16(at + 2, mesh);
    return at;
  };
  // root: child 1 a leaf of mesh 0, child 2 an inner split whose children list meshes 1 and 2.
  const uint32_t root = level.Reserve(20, 2);
  split(root, 100, 200);
  leaf(0);
  const uint32_t inner = level.Reserve(20, 2);
  // The 350 comes back as 348 because of the quartering, which does not matter: the inner node's
  // boxes never reach the cull.
  split(inner, 300, 350);
  leaf(1);
  const uint32_t last = leaf(2);
  memory::Store16(root + 18, uint16_t((inner - (root + 18)) / 2));
  memory::Store16(inner + 18, uint16_t((last - (inner + 18)) / 2));
  level.header().treeRoot = root;
  cullAnswer = [](float, uint32_t) { return 0x803Fu; };
  Walk();
  EXPECT_EQ(culls.size(), 2u);  // the root's two boxes only
  const std::vector<DeferredMesh> d = Deferred();
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[0].mesh, level.MeshAddress(2));  // child 2 first, at every level
  EXPECT_EQ(d[1].mesh, level.MeshAddress(1));
  EXPECT_EQ(d[2].mesh, level.MeshAddress(0));
  EXPECT_TRUE(inside.empty());
}

// A leaf may be the root itself. Its meshes are then culled one by one, and the one at 66 gets 0
// and is passed over.
TEST_F(LevelWalkTest, CulledMeshesAreSkippedAndAnInsideRootNeedsNoTests) {
  Blended(66);
  Blended(30);
  const uint32_t leaf = level.Reserve(6, 2);
  memory::Store16(leaf, 2), memory::Store16(leaf + 2, 0), memory::Store16(leaf + 4, 1);
  level.header().treeRoot = leaf;
  Walk();
  EXPECT_EQ(culls.size(), 2u);  // one test per mesh
  ASSERT_EQ(Deferred().size(), 1u);
  EXPECT_EQ(Deferred()[0].mesh, level.MeshAddress(1));
  // An x split whose both children are wholly inside: pushed without a test.
  cullAnswer = [](float, uint32_t) { return 0x803Fu; };
  DeferredMeshCount = 0;
  culls.clear();
  Tree(0, 1, 1);
  Walk();
  EXPECT_EQ(culls.size(), 2u);  // the two split boxes only
  // Mesh 1 is listed twice and queued twice; the walk does not look for repeats.
  EXPECT_EQ(Deferred().size(), 3u);
}

TEST_F(LevelWalkTest, TheDrawBudgetStopsTheWalk) {
  Blended(30), Blended(300), Blended(400);
  Tree(0, 1, 2);
  core::ModelClipFlag = 1;
  memory::Store32(0x1DE298, 4000);
  // The used amount is the distance between the two words divided by 8: 8000 / 8 = 1000, and 4000
  // - 1000 is exactly the floor of 3000. Eight bytes more give 1001 and room for 2999, which stops
  // the walk.
  memory::Store32(0x2AFCD8, 0x10000 + 8000);  // 1000 used: room 3000, enough
  memory::Store32(0x2AFCF4, 0x10000);
  Walk();
  EXPECT_EQ(Deferred().size(), 3u);
  DeferredMeshCount = 0;
  core::ModelClipFlag = 1;
  memory::Store32(0x2AFCD8, 0x10000 + 8008);  // room 2999
  Walk();
  EXPECT_EQ(Deferred().size(), 0u);
  // A walk stopped by the budget also leaves the clip flag as it found it.
  EXPECT_EQ(core::ModelClipFlag.Get(), 1);
}

TEST_F(LevelWalkTest, AnimationPlayersAdvanceUnlessHeldAndNothingWithoutALevel) {
  // Record 2 is left free, so the updates end there and the used record 3 is not advanced.
  for (int32_t k : {0, 1, 3}) memory::Store8(LevelAnimationAt(k) + 4, 1);
  const uint32_t leaf = level.Reserve(2, 2);
  level.header().treeRoot = leaf;
  Walk();
  ASSERT_EQ(updates.size(), 2u);  // up to the first free record
  EXPECT_EQ(updates[0], std::to_string(LevelAnimationAt(0)) + " 1 0 0 0 0 0");
  EXPECT_EQ(updates[1].substr(0, updates[1].find(' ')), std::to_string(LevelAnimationAt(1)));
  overlay = 1;
  Walk();
  EXPECT_EQ(updates.size(), 2u);
  LevelTexturesReady = 0;
  Call<Cdecl, void(uint32_t)>(kDrawLevelAt, 0u);
  EXPECT_EQ(LevelTexturesReady.Get(), 1);
  EXPECT_TRUE(culls.empty());
}

TEST_F(LevelWalkTest, PrefetchModeDrawsNothingAndQueuesMissingCompressedTextures) {
  LevelDrawMode = 0;
  memory::Store8(kTexture + 5, 0x01);  // compressed
  const uint32_t decoded = Alloc(64);
  memory::Store32(0x440F30 + 12, decoded - 0x80);
  memory::Store8(0x440F78 + 14, 3);
  memory::Store8(decoded + 5, 0x01), memory::Store32(decoded + 12, 0x6600);
  memory::Store32(kTexture + 12, 0);
  Plain(0, 0, 0, 12);           // compressed, not decoded: queued
  Plain(0, 0, 0, 14);           // decoded already
  Plain(kMeshRipple, 0, 0, 12); // not a plain mesh
  Plain(0, 0, 0, 13);           // not loaded
  const uint32_t plain = Alloc(64);
  memory::Store32(0x440F30 + 16, plain - 0x80);
  memory::Store8(0x440F78 + 15, 4);
  memory::Store8(plain + 5, 0x00), memory::Store32(plain + 12, 0);
  Plain(0, 0, 0, 15);           // not decoded, but not of the compressed kind
  // Item 0 now points to a loaded slot, so only the check for item 0 itself keeps the last mesh
  // from asking for a decode.
  memory::Store8(0x440F78 + 0, 2);  // even where id 0 would find a texture to decode
  Plain(0, 0, 0, 0);            // no item at all
  const uint32_t leaf = level.Reserve(14, 2);
  memory::Store16(leaf, 6);
  for (uint16_t k = 0; k < 6; ++k) memory::Store16(leaf + 2 + 2 * k, k);
  level.header().treeRoot = leaf;
  Walk();
  EXPECT_EQ(drawLog, std::vector<std::string>{"decode " + std::to_string(kTexture) + " 12"});
  EXPECT_EQ(LevelTexturesReady.Get(), 0);
  EXPECT_EQ(DeferredMeshCount.Get(), 0);
  memory::Store32(kTexture + 12, 0x6000);
  drawLog.clear();
  Walk();
  EXPECT_TRUE(drawLog.empty());
  // Items 13 and 15 still have no decoded texture, but in this mode they do not hold the ready
  // byte at 0; only the compressed one did.
  EXPECT_EQ(LevelTexturesReady.Get(), 1);
}

}  // namespace
}  // namespace scene
