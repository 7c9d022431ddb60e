/*
 * Drives both component updates through their entry addresses against faked owner, model and
 * attachment routines, and checks which calls they make and in what order. The first fixture links
 * holder objects into the chain that leads from the owner to a state byte, a flag byte and a
 * place; the second builds on it with an attached object and an attach service. The fakes for
 * visible effects write to one shared log, so an expected log is also a statement about sequence.
 * A test sets masks and bytes first, then runs a single update.
 */
#include "title/components/revive_respawn_components.h"

#include <string>
#include <vector>

#include "title/components/state_bit_components.h"
#include "title/components/test_behaviour_owner.h"

namespace components {
namespace {

using namespace behaviour_testing;

constexpr uint32_t kReviveTestUpdateAt = 0x292F2;
constexpr uint32_t kRespawnTestUpdateAt = 0x2939B;

class ReviveTest : public BehaviourTest {
 protected:
  void SetUp() override {
    BehaviourTest::SetUp();
    nodes = MakeObject(1, 16);
    stateHolder = MakeObject(2, 16);
    flagsHolder = MakeObject(3, 16);
    placeHolder = MakeObject(4, 16);
    stateRecord = Alloc(32);
    flagsRecord = Alloc(32);
    // Each Answers line plants one link: class number, slot, the object the call must come to, and
    // the answer. Owner slot 35 leads to the nodes object, whose slots 6, 7 and 12 lead to the
    // three holders, and these give the state record, the flags record and the place.
    Answers(0, 35, owner, nodes);
    Answers(1, 6, nodes, stateHolder);
    Answers(1, 7, nodes, flagsHolder);
    Answers(1, 12, nodes, placeHolder);
    Answers(2, 9, stateHolder, stateRecord);
    Answers(3, 10, flagsHolder, flagsRecord);
    Answers(4, 11, placeHolder, 0x00ABC000u);
    Fake<Cdecl, void(uint32_t)>(0xCE418, [this](uint32_t o) { log.push_back("sequence " + Name(o)); });
    Fake<Cdecl, void(uint32_t)>(0xCF9B2, [this](uint32_t o) { log.push_back("definition " + Name(o)); });
    Fake<Thiscall, void(uint32_t, uint32_t)>(OwnerSlot(0), [this](uint32_t o, uint32_t where) {
      EXPECT_EQ(o, owner);
      places.push_back(where);
      log.push_back("place");
    });
    SetMask(owner, 0x800000);
    // The defaults describe an owner that revives: dead bit set, state 18 at +16, and 0x81 at +6,
    // which contains flag 0x80.
    memory::Store8(stateRecord + 16, 18);
    memory::Store8(flagsRecord + 6, 0x81);
  }
  // Anything but the owner logs as "other", so "sequence other" shows that a reset did not hit the
  // owner.
  std::string Name(uint32_t o) const { return o == owner ? "owner" : "other"; }
  uint8_t Revive(uint32_t component) {
    return Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kReviveTestUpdateAt, component, 0u);
  }

  uint32_t nodes = 0, stateHolder = 0, flagsHolder = 0, placeHolder = 0, stateRecord = 0, flagsRecord = 0;
  std::vector<uint32_t> places;
};

TEST_F(ReviveTest, ADeadOwnerComesBackOnlyInModelStateEighteenWithFlag80) {
  struct Case {
    const char* name;
    uint32_t mask;
    uint8_t state, flags;
    bool revives;
  };
  // 17 and 19 lie on both sides of 18, which shows that the state is compared for equality. 0x7F
  // holds all bits but 0x80, and 0xFF shows that extra flags do no harm.
  const Case cases[] = {
      {"dead and ready", 0x800000, 18, 0x80, true},   {"dead, other flags too", 0x800010, 18, 0xFF, true},
      {"an earlier state", 0x800000, 17, 0x80, false}, {"a later state", 0x800000, 19, 0x80, false},
      {"no flag 0x80", 0x800000, 18, 0x7F, false},
      {"alive", 0x000010, 18, 0x80, false},
  };
  const uint32_t revive = MakeComponent(12);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetMask(owner, k.mask);
    memory::Store8(stateRecord + 16, k.state);
    memory::Store8(flagsRecord + 6, k.flags);
    log.clear();
    places.clear();
    // The answer is 1 whether or not the owner revives, and nothing is deleted, so this component
    // outlasts its own action; the respawn answers 0 and ends.
    EXPECT_EQ(Revive(revive), 1);
    if (k.revives) {
      EXPECT_EQ(log, (std::vector<std::string>{"sequence owner", "definition owner", "place"}));
      EXPECT_EQ(places, std::vector<uint32_t>{0x00ABC000u});
    } else {
      EXPECT_TRUE(log.empty());
    }
    EXPECT_EQ(memory::Load32(owner + 80), k.mask);  // the component does not clear the dead bit
    EXPECT_TRUE(deletes.empty());
  }
}

class RespawnTest : public ReviveTest {
 protected:
  void SetUp() override {
    ReviveTest::SetUp();
    attached = MakeObject(5, 128);
    attach = MakeObject(6, 16);
    Fake<Cdecl, void(uint32_t, int32_t, uint32_t)>(0xCFBF0, [this](uint32_t o, int32_t node, uint32_t out) {
      EXPECT_EQ(o, owner);
      nodesAsked.push_back(node);
      // The output vector must arrive zeroed. The fake checks that before writing (5, 6, 7), which
      // must then reach the attached object's place slot unchanged.
      const Vec3f before = memory::Ref<Vec3f>(out);
      EXPECT_EQ(before.x, 0.0f);
      EXPECT_EQ(before.y, 0.0f);
      EXPECT_EQ(before.z, 0.0f);
      memory::Ref<Vec3f>(out) = {5.0f, 6.0f, 7.0f};
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(SlotOf(5, 0), [this](uint32_t o, uint32_t where) {
      EXPECT_EQ(o, attached);
      placed = memory::Ref<Vec3f>(where);
      log.push_back("place attached");
    });
    Answers(0, 36, owner, attach);
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(SlotOf(6, 3), [this](uint32_t a, uint32_t who, uint32_t what) {
      EXPECT_EQ(a, attach);
      EXPECT_EQ(who, owner);
      EXPECT_EQ(what, attached);
      log.push_back("attach");
    });
    // Applies the mask for real, so that the tests can read the final state from the object and
    // not just see that a call was made.
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [this](uint32_t o, uint32_t low, uint32_t high) {
      EXPECT_EQ(o, attached);
      SetMask(o, low, high);
      log.push_back("mask");
    });
    respawn = MakeComponent(sizeof(HandleByteComponent));
    // 0xC3 has its top bit set: widened with sign it would ask for node -61. The test expects 195,
    // so the byte must be widened without sign.
    memory::Ref<HandleByteComponent>(respawn).value = 0xC3;
    memory::Ref<HandleByteComponent>(respawn).other = attached;
  }
  uint8_t Respawn() { return Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kRespawnTestUpdateAt, respawn, 0u); }

  uint32_t attached = 0, attach = 0, respawn = 0;
  std::vector<int32_t> nodesAsked;
  Vec3f placed{};
};

TEST_F(RespawnTest, ADeadAttachedObjectIsResetPlacedAtTheNodeAndAttachedAgain) {
  SetMask(attached, 0x00A00011, 0x5);
  EXPECT_EQ(Respawn(), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"sequence other", "definition other", "mask", "place attached", "attach",
                                           "delete"}));
  // Only the dead bit goes: 0x00A00011 less 0x00800000 is 0x00200011, and the high word keeps its
  // 5.
  EXPECT_EQ(memory::Load32(attached + 80), 0x00200011u);
  EXPECT_EQ(memory::Load32(attached + 84), 0x5u);
  EXPECT_EQ(nodesAsked, std::vector<int32_t>{0xC3});
  EXPECT_EQ(placed.x, 5.0f);
  EXPECT_EQ(placed.y, 6.0f);
  EXPECT_EQ(placed.z, 7.0f);
  EXPECT_TRUE(DeletedLast());
}

TEST_F(RespawnTest, ALivingAttachedObjectOnlyEndsTheComponent) {
  SetMask(attached, 0x00200011);
  EXPECT_EQ(Respawn(), 0);
  // Without the dead bit there is no reset, move or attach, but the component still deletes
  // itself, so it gets one chance only.
  EXPECT_EQ(log, std::vector<std::string>{"delete"});
  EXPECT_EQ(deletes[0].second, 1u);
}

}  // namespace
}  // namespace components
