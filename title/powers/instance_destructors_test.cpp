// The destructors of the running power instances, each run through its own entry: every one
// restores its class's table, releases what the class holds (handles, list links, the owner's
// animation channel, a held sound) at the offsets the class lays out, ends with the running
// power's base destructor and, in its deleting form, frees the instance only when bit 0 of its
// argument is set, answering the instance.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/powers/power04.h"
#include "title/powers/power06.h"
#include "title/powers/power11.h"
#include "title/powers/power28.h"
#include "title/powers/power33.h"
#include "title/powers/power45.h"
#include "title/powers/power48.h"
#include "title/powers/power52.h"
#include "title/powers/power69.h"
#include "title/powers/power71.h"
#include "title/powers/power72.h"
#include "title/powers/power74.h"
#include "title/powers/power_base.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kOperatorDeleteAt = 0x558D4;
constexpr uint32_t kReleaseLinksAt = 0x528A8;
constexpr uint32_t kListNodeUnlinkAt = 0x50E21;
constexpr uint32_t kUnlinkListNodeAt = 0x50E28;
constexpr uint32_t kAnimChannelResetAt = 0x29B22;
constexpr uint32_t kStopSoundAt = 0x6C560;
constexpr uint32_t kAnimChannelType = 0x1DDF4C;
constexpr uint32_t kNoDestruct = 0;

struct InstanceTeardown {
  const char* name;
  uint32_t destruct;           // the plain destructor's entry, or kNoDestruct
  uint32_t deleting;           // the deleting destructor's entry
  uint32_t table;              // the class's table in the image, or 0 for a table of the program's own
  std::vector<std::string> steps;  // what the destructor releases before the base, in order
};

// "release +N": ReleaseLinks on the instance's +N; "unlink +N": ListNode::Unlink of +N;
// "unlink node +N": UnlinkListNode of +N; "channel": the owner's AnimChannelComponent reset;
// "stop": the held sound stopped.
const std::vector<InstanceTeardown>& Teardowns() {
  static const std::vector<InstanceTeardown> rows = {
      {"Power04Instance", kPower04InstanceDestructAt, kPower04InstanceDeletingDestructorAt, 0x1BE008,
       {"channel", "stop"}},
      {"Power06Instance", kPower06InstanceDestructAt, kPower06InstanceDeletingDestructorAt, 0x1BE194,
       {"release +108", "release +52"}},
      {"Power11Instance", kNoDestruct, kPower11InstanceDeletingDestructorAt, 0x1BE344, {}},
      {"Power28Instance", kPower28InstanceDestructAt, kPower28InstanceDeletingDestructorAt, 0x1BF67C,
       {"release +56"}},
      {"Power45Instance", kPower45InstanceDestructAt, kPower45InstanceDeletingDestructorAt, 0x1BF76C,
       {"unlink node +128", "unlink +128"}},
      {"Power48Instance", kPower48InstanceDestructAt, kPower48InstanceDeletingDestructorAt, 0x1BFAA0,
       {"unlink +60"}},
      {"Power52Instance", kPower52InstanceDestructAt, kPower52InstanceDeletingDestructorAt, 0x1BF9D8,
       {"release +308"}},
      {"Power69Instance", kPower69InstanceDestructAt, kPower69InstanceDeletingDestructorAt, 0, {"channel"}},
      {"Power71Instance", kPower71InstanceDestructAt, kPower71InstanceDeletingDestructorAt, 0, {"channel"}},
      {"Power72Instance", kPower72InstanceDestructAt, kPower72InstanceDeletingDestructorAt, 0, {}},
      {"Power74Instance", kPower74InstanceDestructAt, kPower74InstanceDeletingDestructorAt, 0, {}},
  };
  return rows;
}

constexpr int32_t kHeldSound = 0x2A7;  // Power04Instance +152

class InstanceDestructorsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    instance = AllocFilled(512);
    channel = Alloc(32);
    // The owner's component list (slot 41) finds the channel component through its slot 2.
    list = Alloc(16);
    memory::Store32(list, MakeVtable({0, 0, kListFindAt}));
    owner = Alloc(64);
    std::vector<uint32_t> slots(48, 0);
    slots[41] = kComponentListAt;
    const uint32_t ownerTable = Alloc(4 * 48);
    for (uint32_t i = 0; i < 48; ++i) memory::Store32(ownerTable + 4 * i, slots[i]);
    memory::Store32(owner, ownerTable);
    memory::Store32(instance + offsetof(PowerInstance, owner), owner);
    memory::Store32(instance + offsetof(Power04Instance, heldSound), uint32_t(kHeldSound));

    Fake<Thiscall, uint32_t(uint32_t)>(kComponentListAt, [this](uint32_t o) {
      EXPECT_EQ(o, owner);
      return list;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kListFindAt, [this](uint32_t l, uint32_t type) {
      EXPECT_EQ(l, list);
      EXPECT_EQ(type, kAnimChannelType);
      return channel;
    });
    Fake<Thiscall, void(uint32_t)>(kAnimChannelResetAt, [this](uint32_t k) {
      log.push_back(k == channel ? "channel" : "channel of another " + std::to_string(k));
    });
    Fake<Cdecl, void(int32_t)>(kStopSoundAt, [this](int32_t h) {
      log.push_back(h == kHeldSound ? "stop" : "stop " + std::to_string(h));
    });
    Fake<Cdecl, uint32_t(uint32_t)>(kReleaseLinksAt, [this](uint32_t head) {
      log.push_back("release " + Offset(head));
      return 0u;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(kListNodeUnlinkAt, [this](uint32_t node) {
      log.push_back("unlink " + Offset(node));
      return node;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(kUnlinkListNodeAt, [this](uint32_t node) {
      log.push_back("unlink node " + Offset(node));
      return node;
    });
    Fake<Thiscall, void(uint32_t)>(kInstanceDestructAt, [this](uint32_t self) {
      log.push_back("base " + Offset(self) + " table " + std::to_string(memory::Load32(self)));
    });
    Fake<Cdecl, void(uint32_t)>(kOperatorDeleteAt, [this](uint32_t at) { log.push_back("delete " + Offset(at)); });
  }

  std::string Offset(uint32_t at) const { return "+" + std::to_string(int64_t(at) - int64_t(instance)); }

  static constexpr uint32_t kComponentListAt = 0x0F7A00;
  static constexpr uint32_t kListFindAt = 0x0F7A10;
  uint32_t instance = 0, owner = 0, list = 0, channel = 0;
  std::vector<std::string> log;
};

TEST_F(InstanceDestructorsTest, EachRestoresItsTableReleasesItsMembersAndEndsWithTheBase) {
  const std::vector<testing_guest::OwnedTableImage> owned = testing_guest::OwnedTables();
  for (const InstanceTeardown& k : Teardowns()) {
    SCOPED_TRACE(k.name);
    uint32_t table = k.table;
    if (table == 0) {
      const testing_guest::OwnedTableImage* t = testing_guest::OwnedTableNamed(owned, k.name);
      ASSERT_NE(t, nullptr);
      table = t->address;
    }
    std::vector<std::string> base = k.steps;
    base.push_back("base +0 table " + std::to_string(table));
    for (uint8_t flags : {uint8_t(0x00), uint8_t(0xFE), uint8_t(0x01), uint8_t(0xFF)}) {
      SCOPED_TRACE(int(flags));
      memory::Store32(instance, 0x5A5A5A5A);
      memory::Store32(instance + offsetof(Power04Instance, heldSound), uint32_t(kHeldSound));
      log.clear();
      const uint32_t esp = c.esp;
      EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint8_t)>(k.deleting, instance, flags)), instance);
      EXPECT_EQ(c.esp, esp);
      std::vector<std::string> expected = base;
      if (flags & 1) expected.push_back("delete +0");
      EXPECT_EQ(log, expected);
      EXPECT_EQ(memory::Load32(instance), table);
    }
    if (k.destruct == kNoDestruct) continue;
    memory::Store32(instance, 0x5A5A5A5A);
    memory::Store32(instance + offsetof(Power04Instance, heldSound), uint32_t(kHeldSound));
    log.clear();
    Call<Thiscall, void(uint32_t)>(k.destruct, instance);
    EXPECT_EQ(log, base) << "the plain destructor frees nothing";
  }
}

// Power 4's destructor stops its sound only while one is held, and marks it stopped; the
// channel of an owner without one is left alone.
TEST_F(InstanceDestructorsTest, PowerFourStopsAHeldSoundOnceAndSkipsAMissingChannel) {
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kListFindAt, [](uint32_t, uint32_t) { return 0u; });
  Call<Thiscall, void(uint32_t)>(kPower04InstanceDestructAt, instance);
  EXPECT_EQ(int32_t(memory::Load32(instance + offsetof(Power04Instance, heldSound))), -1);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "stop");
  log.clear();
  Call<Thiscall, void(uint32_t)>(kPower04InstanceDestructAt, instance);
  ASSERT_EQ(log.size(), 1u) << "no sound is held now";
  EXPECT_EQ(log[0].rfind("base +0", 0), 0u);
}

// The wall of power 33 is destroyed by its own destructor, then freed when bit 0 is set.
TEST_F(InstanceDestructorsTest, TheCageWallsDeletingFormRunsItsDestructor) {
  Fake<Thiscall, void(uint32_t)>(kCageWallDestructAt, [this](uint32_t self) { log.push_back("wall " + Offset(self)); });
  for (uint8_t flags : {uint8_t(0x02), uint8_t(0x03)}) {
    log.clear();
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint8_t)>(kCageWallDeletingDestructorAt, instance, flags)), instance);
    std::vector<std::string> expected = {"wall +0"};
    if (flags & 1) expected.push_back("delete +0");
    EXPECT_EQ(log, expected);
  }
}

}  // namespace
}  // namespace powers
