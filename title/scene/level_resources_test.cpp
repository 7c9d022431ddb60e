/*
 * Runs the load and release routines through their guest addresses, with the routines they call
 * replaced by fakes. Each fake appends a line to one shared event list, so a single comparison
 * checks which calls were made, with what arguments and in what order. State that leaves no event,
 * such as page counts, cut links and flipped signs, is read back from guest memory afterwards.
 */
#include "title/scene/level_resources.h"

#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/scene/level_geometry.h"
#include "title/scene/ripples.h"
#include "title/scene/test_level_builder.h"

namespace scene {
namespace {

using guest::Cdecl;
using testing_level::LevelBuilder;

constexpr uint32_t kLoadAt = 0x7514B, kReleaseAt = 0x752B2;

class LevelResourcesTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The format string the loader reads to turn a model's name into a pack name: crate becomes
    // crate_pk.
    PlantString(0x1B47CC, "%s_pk");
    Fake<Cdecl, uint32_t(uint32_t)>(0x53940, [this](uint32_t name) {
      events.push_back("pack " + memory::ReadGuestCString(name, 100));
      return 0u;
    });
    Fake<Cdecl, void()>(0x7348A, [this] { events.push_back("resident items"); });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x558DF, [this](uint32_t size, uint32_t tag) {
      events.push_back("alloc " + std::to_string(size) + " " + std::to_string(tag));
      // This fixed address is what the loader should store as streamArea.
      return 0x3300000u;
    });
    Fake<Cdecl, void(uint32_t)>(0x558B5, [this](uint32_t b) { events.push_back("free " + std::to_string(b)); });
    Fake<Cdecl, void(uint32_t)>(0x73DB4, [this](uint32_t t) { events.push_back("texture " + std::to_string(t)); });
    Fake<Cdecl, void()>(0x53C45, [this] { events.push_back("level buffers"); });
    Fake<Cdecl, void()>(0x7359D, [this] { events.push_back("clear resident"); });
    // Unlike the other fakes this one is Stdcall, where the callee removes the argument; the stack
    // check at the end of the release test depends on the convention matching.
    Fake<guest::Stdcall, uint32_t(uint32_t)>(0x17F0B0, [this](uint32_t r) {
      events.push_back("resource " + std::to_string(r));
      return 0u;
    });
    level.MeshTable(8);
  }
  std::vector<std::string> events;
  LevelBuilder level{*this, false};
};

TEST_F(LevelResourcesTest, LoadsModelPacksAndSizesTheStreamingAreaForTheWorstNeighbourhood) {
  MeshRecord model{}, plain{};
  model.flags = kMeshPlacedModel;
  level.AddMesh(model, level.Put("crate", 6));
  // Without the placed-model flag, this mesh's content must not be taken for a pack name.
  level.AddMesh(plain, level.Put("nothing", 8));
  level.AddMesh(model, level.Put("barrel", 7));
  // Any non-zero count makes the level stream; the load must replace this 1 with the computed 6.
  level.header().streamPages = 1;
  int32_t lowest = 100, highest = -1;
  Fake<Cdecl, int32_t(uint32_t, int32_t, int32_t)>(0x75116, [&](uint32_t lv, int32_t column, int32_t row) {
    EXPECT_EQ(lv, level.base());
    lowest = std::min({lowest, column, row});
    highest = std::max({highest, column, row});
    // Only the centre (1, 50) covers all three cells, giving 6. They lie in the outer ring, which
    // must count as neighbours though never as centres.
    if (column == 0 && row >= 49 && row <= 51) return row - 48;  // 1 + 2 + 3 around (1, 50)
    // Reached only from the centre (98, 98), whose sum of 5 must lose to 6, as must the 4 in the
    // middle.
    if (column == 99 && row == 99) return 5;
    if (column == 50 && row == 50) return 4;
    return 0;
  });
  Call<Cdecl, void(uint32_t)>(kLoadAt, level.base());
  // Together these show that the scan reaches the outermost cells on both sides and never asks
  // beyond them.
  EXPECT_EQ(lowest, 0);
  EXPECT_EQ(highest, 99);
  EXPECT_EQ(level.header().streamPages, 6);
  EXPECT_EQ(level.header().streamArea, 0x3300000u);
  EXPECT_EQ(events, (std::vector<std::string>{"pack crate_pk", "pack barrel_pk", "resident items",
                                              "alloc " + std::to_string(6 * 0x20000) + " " +
                                                  std::to_string(0x1BBD44)}));
  // Loaded again while the area exists: the area and its page count stay.
  events.clear();
  Call<Cdecl, void(uint32_t)>(kLoadAt, level.base());
  EXPECT_EQ(level.header().streamPages, 6);
  // Two packs and the resident items, with no fourth event for an allocation.
  EXPECT_EQ(events.size(), 3u);
  // A level that does not stream gets no area and keeps 0 pages.
  LevelBuilder still(*this, false);
  still.MeshTable(0);
  events.clear();
  Call<Cdecl, void(uint32_t)>(kLoadAt, still.base());
  EXPECT_EQ(still.header().streamPages, 0);
  EXPECT_EQ(events, std::vector<std::string>{"resident items"});
}

TEST_F(LevelResourcesTest, ReleaseGivesBackTexturesRipplesBuffersAndTheArea) {
  // Item 12 maps to slot 3 and item 13 to 0xFF, which reads as -1 in a signed byte. The 12 added
  // to the second table is slot 3 times 4 bytes, not the item number.
  memory::Store8(0x440F78 + 12, 3);
  memory::Store8(0x440F78 + 13, 0xFF);
  memory::Store32(0x440F30 + 12, 0x2200000);
  MeshRecord textured{};
  textured.itemId = 12, textured.word32 = 0x40;
  const uint32_t converted = level.Reserve(16), fresh = level.Reserve(16);
  // A negative count has buffers to release, a positive one does not, so only 0x9100 and 0x9200 of
  // these four may appear as events.
  memory::Ref<MeshBlock>(converted) = {0x9100, -77, 0x9200, 6};
  memory::Ref<MeshBlock>(fresh) = {0x9300, 77, 0x9400, 6};
  level.AddMesh(textured, converted);
  MeshRecord unloaded = textured;
  // Slot -1: this mesh must produce no texture event.
  unloaded.itemId = 13;
  level.AddMesh(unloaded, fresh);
  MeshRecord ripple{};
  ripple.flags = kMeshRipple;
  const uint32_t links = level.Reserve(144), record = level.Reserve(4260);
  Links(links).ripple = record;
  // The ripple mesh is added next as the third record, so its address is that of index 2.
  Ripple(record).owner = level.MeshAddress(2);
  level.AddMesh(ripple, links);
  MeshRecord zero{};
  const uint32_t empty = level.Reserve(16);
  // Zero falls on the releasing side of the sign test, so both of these buffers are expected in
  // the events.
  memory::Ref<MeshBlock>(empty) = {0x9500, 0, 0x9600, 0};
  level.AddMesh(zero, empty);
  MeshRecord emitter{};
  emitter.flags = kMeshEmitter;
  const uint32_t notBuffers = level.Reserve(72);
  // The -1 sits where a plain mesh keeps its converted count. If the emitter were treated as
  // plain, extra resource events would show it.
  memory::Store32(notBuffers + 4, uint32_t(-1));
  level.AddMesh(emitter, notBuffers);
  level.header().texture = 0x7700;
  level.header().streamArea = 0x3300000;
  Call<Cdecl, void(uint32_t)>(kReleaseAt, level.base());
  // Mesh events come in table order, followed by the level-wide ones. The texture address is
  // 0x2200000 + 0x40, and 53477376 is the streaming area at 0x3300000.
  EXPECT_EQ(events, (std::vector<std::string>{"texture " + std::to_string(0x2200040), "resource 37120",
                                              "resource 37376", "resource 38144", "resource 38400", "level buffers", "texture 30464",
                                              "free 53477376", "clear resident"}));
  // The released block has flipped from -77 to 77, while the other was left as it was.
  EXPECT_EQ(memory::Ref<MeshBlock>(converted).converted, 77);
  EXPECT_EQ(memory::Ref<MeshBlock>(fresh).converted, 77);
  EXPECT_EQ(Links(links).ripple, 0u);
  EXPECT_EQ(Ripple(record).owner, 0u);
  EXPECT_EQ(level.header().streamArea, 0u);
  EXPECT_EQ(c.esp, kStackTop);
}

}  // namespace
}  // namespace scene
