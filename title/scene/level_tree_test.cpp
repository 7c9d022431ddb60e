#include "title/scene/level_tree.h"

#include <cmath>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/scene/test_level_builder.h"

namespace scene {
namespace {

using guest::Cdecl;
using testing_level::LevelBuilder;

constexpr uint32_t kWalkAt = 0x77A86, kSphereAt = 0x77BA4;

// A tree built word by word: split nodes and leaves one after another.
class TreeWords {
 public:
  explicit TreeWords(LevelBuilder& level) : level_(level) {}
  // A split node on `axis`; the second child is linked later with Link().
  uint32_t Split(uint16_t axis, int32_t first, int32_t second, uint16_t kind = 0xC000) {
    const uint32_t at = level_.Reserve(20, 2);
    memory::Store16(at, uint16_t(kind | axis));
    Value(at + 2, first);
    Value(at + 6, second);
    for (uint32_t k = 10; k < 18; k += 2) memory::Store16(at + k, 0x5A5A);
    return at;
  }
  uint32_t Leaf(std::initializer_list<uint16_t> meshes) {
    const uint32_t at = level_.Reserve(2 * uint32_t(meshes.size() + 1), 2);
    memory::Store16(at, uint16_t(meshes.size()));
    uint32_t k = at + 2;
    for (uint16_t m : meshes) memory::Store16(k, m), k += 2;
    return at;
  }
  static void Link(uint32_t split, uint32_t second) {
    memory::Store16(split + 18, uint16_t((second - (split + 18)) / 2));
  }
  static void Value(uint32_t at, int32_t v) {
    memory::Store16(at, uint16_t(v >> 2));
    memory::Store16(at + 2, uint16_t(uint32_t(v) >> 18));
  }

 private:
  LevelBuilder& level_;
};

class LevelTreeTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1B4948, 30.0f);
    level.MeshTable(8);
  }
  int32_t Surface(float x0, float x1, uint16_t flags = kMeshRipple, float z0 = 10.0f) {
    MeshRecord r{};
    r.minX = x0, r.maxX = x1, r.minY = -50, r.maxY = 50, r.minZ = z0, r.maxZ = z0 + 5;
    r.flags = flags;
    return level.AddMesh(r, 0);
  }
  std::vector<uint32_t> Walk(float x0, float y0, float z0, float x1, float y1, float z1, int32_t capacity = 16) {
    const uint32_t out = Alloc(4 * 20);
    memory::FillGuest(out, 0xEE, 4 * 20);
    Call<Cdecl, void(uint32_t, float, float, float, float, float, float, uint32_t, int32_t)>(kWalkAt, level.base(), x0,
                                                                                           y0, z0, x1, y1, z1, out,
                                                                                           capacity);
    std::vector<uint32_t> found;
    for (uint32_t at = out;; at += 4) {
      found.push_back(memory::Load32(at));
      if (found.back() == 0 || found.size() > 20) break;
    }
    return found;
  }
  LevelBuilder level{*this, false};
  TreeWords tree{level};
};

TEST_F(LevelTreeTest, WalkTakesOverlappingRipplesSecondChildFirst) {
  // Root: x split, first child up to 100, second child from 200 (a gap between them).
  const int32_t a = Surface(0, 40), b = Surface(60, 100), plain = Surface(0, 100, 0x0200), d = Surface(200, 300);
  const uint32_t root = tree.Split(0, 100, 200);
  tree.Leaf({uint16_t(a), uint16_t(plain), uint16_t(b)});
  const uint32_t second = tree.Leaf({uint16_t(d)});
  TreeWords::Link(root, second);
  level.header().treeRoot = root;
  const uint32_t A = level.MeshAddress(a), B = level.MeshAddress(b), D = level.MeshAddress(d);
  EXPECT_EQ(Walk(-1000, -1, 0, 1000, 1, 20), (std::vector<uint32_t>{D, A, B, 0}));
  // A box in the gap between the children visits neither.
  EXPECT_EQ(Walk(120, -1, 0, 180, 1, 20), (std::vector<uint32_t>{0}));
  // Touching: the box's min equals a record's max (40), its max the first split (100).
  EXPECT_EQ(Walk(40, -1, 0, 50, 1, 20), (std::vector<uint32_t>{A, 0}));
  EXPECT_EQ(Walk(100, 50, 15, 100, 60, 15), (std::vector<uint32_t>{B, 0}));
  EXPECT_EQ(Walk(200, -1, 0, 200, 1, 20), (std::vector<uint32_t>{D, 0}));
  // Missing on y or z.
  EXPECT_EQ(Walk(0, 51, 0, 100, 60, 20), (std::vector<uint32_t>{0}));
  EXPECT_EQ(Walk(0, -1, 16, 100, 1, 20), (std::vector<uint32_t>{0}));
  // Capacity C returns at most C - 1 records.
  EXPECT_EQ(Walk(-1000, -1, 0, 1000, 1, 20, 3), (std::vector<uint32_t>{D, A, 0}));
  EXPECT_EQ(Walk(-1000, -1, 0, 1000, 1, 20, 2), (std::vector<uint32_t>{D, 0}));
  // NaN box values pass every comparison.
  EXPECT_EQ(Walk(NAN, NAN, NAN, NAN, NAN, NAN), (std::vector<uint32_t>{D, A, B, 0}));
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(LevelTreeTest, NegativeSplitValuesAndEmptyNodes) {
  const int32_t a = Surface(-400, -300), b = Surface(-100, 0);
  // x then y: the y split's second child is an empty node (bit 14 clear) followed by a leaf
  // that must never be reached through it.
  const uint32_t root = tree.Split(0, -200, -120);
  const uint32_t left = tree.Leaf({uint16_t(a)});
  const uint32_t right = tree.Split(1, 20, 40);
  const uint32_t rightLeaf = tree.Leaf({uint16_t(b)});
  const uint32_t empty = tree.Split(1, 0, 0, 0x8000);
  tree.Leaf({uint16_t(a), uint16_t(b)});
  TreeWords::Link(root, right);
  TreeWords::Link(right, empty);
  (void)left;
  (void)rightLeaf;
  level.header().treeRoot = root;
  EXPECT_EQ(TreeSplitValue(root + 2), -200.0f);
  EXPECT_EQ(Walk(-500, -10, 0, 100, 10, 20), (std::vector<uint32_t>{level.MeshAddress(b), level.MeshAddress(a), 0}));
  // Only the empty node's side (y from 40): nothing.
  EXPECT_EQ(Walk(-90, 45, 0, -80, 50, 20), (std::vector<uint32_t>{0}));
}

TEST_F(LevelTreeTest, SphereQueryFindsTheFirstSurfaceAndItsHeight) {
  const int32_t a = Surface(0, 40, kMeshRipple, 12.5f);
  level.header().treeRoot = tree.Leaf({uint16_t(a)});
  const uint32_t height = Alloc(4);
  memory::StoreF32(height, -1.0f);
  auto query = [&](float x, float z, float r, uint32_t out) {
    return Call<Cdecl, uint32_t(uint32_t, float, float, float, float, uint32_t)>(kSphereAt, level.base(), x, 0.0f, z,
                                                                                 r, out);
  };
  // The box reaches r + 1 sideways, 1 below and 30 above: x 45 with r 4 reaches 40.
  EXPECT_EQ(query(45.0f, 0.0f, 4.0f, height), 1u);
  EXPECT_EQ(memory::LoadF32(height), 12.5f);
  EXPECT_EQ(query(45.5f, 0.0f, 4.0f, height), 0u);
  EXPECT_EQ(query(20.0f, 18.5f, 0.0f, height), 1u);   // z - 1 = 17.5 = maxZ
  EXPECT_EQ(query(20.0f, 18.6f, 0.0f, height), 0u);
  EXPECT_EQ(query(20.0f, -17.5f, 0.0f, height), 1u);  // z + 30 = minZ
  memory::StoreF32(height, -1.0f);
  EXPECT_EQ(query(20.0f, -17.6f, 0.0f, height), 0u);
  EXPECT_EQ(memory::LoadF32(height), -1.0f);
  EXPECT_EQ(query(20.0f, 0.0f, 0.0f, 0), 1u);  // no height wanted
  EXPECT_EQ(c.esp, kStackTop);
}

}  // namespace
}  // namespace scene
