/*
 * Runs the hero model transform routine against fakes of the guest routines it calls and checks
 * call order, arguments and written floats for exact equality. SetUp plants the image floats and
 * the vtable, then installs fakes that append lines to log and remember the matrix addresses they
 * were handed. Later fakes recognise their arguments by those addresses, so a call made too early
 * or with another matrix turns up as a "?" line instead of the expected name. Coordinates are
 * derived from node and element numbers, so a wrong result shows which point and which offset it
 * came from.
 */
#include <array>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/hero/hero_animation_tracks.h"
#include "title/math/matrix.h"
#include "title/math/vector.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;

using F3 = std::array<float, 3>;
using Transform = void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t);

class HeroModelTransformTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    model = Alloc(1024);
    resource = Alloc(1024);
    pose = Alloc(64);
    position = Alloc(16);
    nodes = Alloc(48 * 4);
    // Slots 2 and 3 are the step and draw calls faked at the end of SetUp; the routine reaches
    // them through this table.
    PlantU32(model, MakeVtable({0, 0, 0x0FB100, 0x0FB110}));
    memory::Ref<math::Vec3f>(position) = {1.5f, 2.5f, 3.5f};
    // The planted floats are sums of powers of two, so offsets add without rounding and EXPECT_EQ
    // can compare exactly. They also differ from one another, which makes a mixed-up constant
    // visible in the result.
    PlantF32(0x1BCFF8, 0.5f);    // hands: up
    PlantF32(0x1B59A8, 0.25f);   // hands: back
    PlantF32(0x1B4ACC, 2.0f);    // side
    PlantF32(0x1B4A04, 0.125f);  // front: back and down
    PlantF32(0x1B4A0C, 4.0f);    // rear: back
    PlantF32(0x1B49C0, 8.0f);    // rear: down
    PlantF32(0x1B479C, 0.75f);
    PlantF32(0x1B4990, 0.0625f);

    Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t)>(
        0x375C3, [this](uint32_t out, float x, float y, float z, int32_t angle) {
          log.push_back("rotz " + std::to_string(angle));
          EXPECT_EQ((F3{x, y, z}), (F3{1.5f, 2.5f, 3.5f}));
          root = out;
          return out;
        });
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t, float)>(
        0x3762E, [this](uint32_t out, float x, float y, float z, int32_t angle, float scale) {
          log.push_back("rotzscale " + std::to_string(angle) + " " + std::to_string(scale));
          EXPECT_EQ((F3{x, y, z}), (F3{1.5f, 2.5f, 3.5f}));
          world = out;
          return out;
        });
    // Hands out 48-byte records from the nodes block, which has room for indices 0 to 3.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1D4F1, [this](uint32_t self, uint32_t i) {
      EXPECT_EQ(self, model);
      log.push_back("node " + std::to_string(i));
      return nodes + 48 * i;
    });
    // Writes no log line: the point it stores encodes the element number, and the first test reads
    // it back from the node record. Element 3 gives 3, 3.5, 3.25.
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, float, int32_t, int32_t, uint32_t, uint32_t, uint32_t, float)>(
        0x560FF, [this](uint32_t m, uint32_t p, float x, float y, float z, int32_t heading, int32_t element, uint32_t out,
                        uint32_t size, uint32_t matrix, float scale) {
          EXPECT_EQ(m, resource);
          EXPECT_EQ(p, pose);
          EXPECT_EQ((F3{x, y, z}), (F3{1.5f, 2.5f, 3.5f}));
          EXPECT_EQ(heading, 0x1234);
          EXPECT_EQ(size, 0u);
          EXPECT_EQ(matrix, 0u);
          EXPECT_EQ(scale, 1.0f);
          memory::Ref<math::Vec3f>(out) = {float(element), element + 0.5f, element + 0.25f};
        });
    // Anchors are asked for at the origin with heading 0, so they come out in model space. Node 13
    // yields 130, 131, 132.
    Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
        0x56A71, [this](uint32_t m, float x, float y, float z, int32_t heading, uint32_t p, int32_t node, uint32_t out,
                        uint32_t dir, float scale) {
          EXPECT_EQ(m, resource);
          EXPECT_EQ(p, pose);
          EXPECT_EQ((F3{x, y, z}), (F3{}));
          EXPECT_EQ(heading, 0);
          EXPECT_EQ(dir, 0u);
          EXPECT_EQ(scale, 1.0f);
          log.push_back("anchor " + std::to_string(node));
          memory::Ref<math::Vec3f>(out) = {node * 10.0f, node * 10.0f + 1, node * 10.0f + 2};
        });
    Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, float)>(
        0x568E9, [this](uint32_t m, float x, float y, float z, int32_t heading, uint32_t p, int32_t node, uint32_t out,
                        float scale) {
          EXPECT_EQ(m, resource);
          EXPECT_EQ(p, pose);
          EXPECT_EQ((F3{x, y, z}), (F3{}));
          EXPECT_EQ(heading, 0);
          EXPECT_EQ(scale, 1.0f);
          log.push_back("scaled " + std::to_string(node));
          // Remembered so that the invert, multiply and root fakes can recognise this matrix by
          // address.
          node14 = out;
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x38972, [this](uint32_t out, uint32_t m) {
      log.push_back(m == node14 ? "invert node" : m == world ? "invert world" : "invert ?");
      memory::StoreF32(out, 1000.0f);  // the inverse's marker: its x shift
      return out;
    });
    // Requires an in-place transform and adds the matrix's first float to x. After the inverse has
    // stored its marker there, a point moved through it gains exactly 1000 in x.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x37252, [](uint32_t out, uint32_t m, uint32_t v) {
      EXPECT_EQ(out, v);
      auto& p = memory::Ref<math::Vec3f>(v);
      p.x += memory::LoadF32(m);
      return out;
    });
    // Both expected products overwrite one of their inputs, the first its left operand and the
    // second its right. The last product's address stays in carried for the draw check.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x382AE, [this](uint32_t out, uint32_t a, uint32_t b) {
      if (a == node14 && b == root && out == node14) log.push_back("mul node root");
      else if (a == model + 784 && b == world_inverse_probe(b) && out == b) log.push_back("mul model inverse");
      else log.push_back("mul ?");
      carried = out;
      return out;
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x1D474, [this](uint32_t self, uint32_t m) {
      EXPECT_EQ(self, model);
      log.push_back(m == node14 ? "root node" : "root ?");
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x1D4B6, [this](uint32_t self, uint32_t a, uint32_t b, uint32_t c2, uint32_t d) {
          EXPECT_EQ(self, model);
          log.push_back("vectors");
          for (uint32_t v : {a, b, c2, d}) {
            const math::Vec3f& p = memory::Ref<math::Vec3f>(v);
            vectors.push_back({p.x, p.y, p.z});
          }
        });
    // Reads the member when called, so a test can change the step index between two calls.
    Fake<Cdecl, int32_t()>(0x3A139, [this]() { return stepIndex; });
    // Records its output as world, just as the scaled rotation does, so the same "invert world"
    // line covers both sources of the matrix.
    Fake<Cdecl, void(uint32_t, uint32_t)>(0xCFB57, [this](uint32_t object, uint32_t out) {
      EXPECT_EQ(object, owner);
      log.push_back("attached");
      world = out;
    });
    Fake<Thiscall, void(uint32_t)>(0x0FB100, [this](uint32_t self) {
      EXPECT_EQ(self, model);
      log.push_back("step");
    });
    Fake<Thiscall, void(uint32_t, float, float, float, uint32_t)>(
        0x0FB110, [this](uint32_t self, float a, float b, float d, uint32_t m) {
          EXPECT_EQ(self, model);
          EXPECT_EQ(a, 0.75f);
          EXPECT_EQ(b, 0.75f);
          EXPECT_EQ(d, 0.0625f);
          // Zero is tested first because carried is itself zero until a product has been made.
          log.push_back(m == 0 ? "draw 0" : m == carried ? "draw carried" : "draw ?");
        });
  }
  // The inverse of the world matrix is written where the product lands.
  uint32_t world_inverse_probe(uint32_t b) { return memory::LoadF32(b) == 1000.0f ? b : 0; }

  uint32_t model = 0, resource = 0, pose = 0, position = 0, nodes = 0, owner = 0;
  // Guest addresses filled in by the fakes; zero means that the fake concerned has not run yet.
  uint32_t root = 0, world = 0, node14 = 0, carried = 0;
  int32_t stepIndex = 0;
  std::vector<std::string> log;
  std::vector<F3> vectors;
};

TEST_F(HeroModelTransformTest, SectionsAnchorsAndFirstStepWithoutOwner) {
  PlantU8(resource + 73, 0x81);
  PlantU16(resource + 224, 20);
  // Each row is one 16-byte entry: node index, two element numbers, then five plain words. The -1
  // in the third row ends the table, and -13 checks that words are read as signed.
  const int16_t entries[3][8] = {{0, 3, 4, 5, 6, 7, 8, 9}, {1, 11, 12, -13, 14, 15, 16, 17}, {-1}};
  for (uint32_t k = 0; k < 3; ++k)
    for (uint32_t w = 0; w < 8; ++w) PlantU16(resource + 320 + 16 * k + 2 * w, uint16_t(entries[k][w]));
  Call<Cdecl, Transform>(kUpdateHeroModelTransformAt, model, resource, pose, 0u, position, 0x1234, 2.0f, 1u);

  // 4660 is 0x1234, the heading passed in; 21044 is 0x5234, the heading plus a quarter turn of
  // 0x4000.
  EXPECT_EQ(log, (std::vector<std::string>{"rotz 4660", "node 0", "node 1", "anchor 10", "anchor 11", "anchor 12",
                                           "anchor 13", "scaled 14", "invert node", "mul node root", "root node",
                                           "vectors", "rotzscale 21044 2.000000", "invert world", "mul model inverse",
                                           "draw carried"}));
  // Node records: the two section points and the entry's words as floats.
  const float expected[2][11] = {{3, 3.5f, 3.25f, 5, 4, 4.5f, 4.25f, 6, 7, 8, 9},
                                 {11, 11.5f, 11.25f, -13, 12, 12.5f, 12.25f, 14, 15, 16, 17}};
  // Floats 0 to 2 and 4 to 6 hold the two section points, float 3 the entry's fourth word and
  // floats 7 to 10 its last four.
  for (uint32_t k = 0; k < 2; ++k)
    for (uint32_t w = 0; w < 11; ++w) EXPECT_EQ(memory::LoadF32(nodes + 48 * k + 4 * w), expected[k][w]) << k << " " << w;
  // Anchors in node 14's frame (x shifted by the inverse), then offset; handed over 13, 12, 11, 10.
  EXPECT_EQ(vectors, (std::vector<F3>{{1132, 127, 124}, {1120, 120.75f, 122.5f}, {1110, 110.75f, 112.5f},
                                               {1098, 100.875f, 101.875f}}));
}

TEST_F(HeroModelTransformTest, OwnerGivesTheWorldAndItsDrawnHeight) {
  owner = Alloc(2048);
  // An arbitrary bit pattern compared as an integer, so the copy from +96 to +1132 has to be
  // exact.
  PlantU32(owner + 96, 0x41234567);
  PlantU32(owner + 1132, 0x55);
  // The flag 0x100 is nonzero but has a clear low byte, and the expected draw gets a null matrix.
  Call<Cdecl, Transform>(kUpdateHeroModelTransformAt, model, resource, pose, owner, position, 0x1234, 2.0f, 0x100u);
  EXPECT_EQ(memory::Load32(owner + 1132), 0x41234567u);
  EXPECT_EQ(log, (std::vector<std::string>{"rotz 4660", "anchor 10", "anchor 11", "anchor 12", "anchor 13",
                                           "scaled 14", "invert node", "mul node root", "root node", "vectors",
                                           "attached", "invert world", "mul model inverse", "draw 0"}));

  log.clear();
  // Planted again so that the second check cannot pass on the value left by the first call.
  PlantU32(owner + 1132, 0x55);
  // With step index 1 the anchors and the owner's height are still updated, but the world matrix
  // work and the draw give way to the step slot.
  stepIndex = 1;
  Call<Cdecl, Transform>(kUpdateHeroModelTransformAt, model, resource, pose, owner, position, 0x1234, 2.0f, 1u);
  EXPECT_EQ(memory::Load32(owner + 1132), 0x41234567u);
  EXPECT_EQ(log, (std::vector<std::string>{"rotz 4660", "anchor 10", "anchor 11", "anchor 12", "anchor 13",
                                           "scaled 14", "invert node", "mul node root", "root node", "vectors",
                                           "step"}));
}

TEST_F(HeroModelTransformTest, NoModelNoWork) {
  // A null model must return before the first logged call, even though the other arguments are
  // valid.
  Call<Cdecl, Transform>(kUpdateHeroModelTransformAt, 0u, resource, pose, 0u, position, 0x1234, 2.0f, 1u);
  EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace hero
