/*
 * Runs the burst and the tether through their guest entry points, with the title routines they
 * call replaced by fakes that write to a shared call log. The tests compare that log as text,
 * which checks arguments and order together. The base fixture supplies the device and the fakes
 * both components use; a derived fixture for each component builds one at a known tick and clears
 * or extends the log as needed. Time moves only when a test writes GameTick, so end ticks and
 * periodic damage can be worked out exactly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "title/characters/beam_components.h"
#include "title/characters/npc_type11.h"
#include "title/characters/test_characters.h"
#include "title/state/frame.h"

namespace characters::characters_testing {
namespace {

class BeamComponentsTest : public CharactersTest {
 protected:
  void SetUp() override {
    CharactersTest::SetUp();
    FakeStateMask();
    // With -60 planted, one second is 60 ticks, which gives the end ticks expected below: 1000 +
    // 60 = 1060 for the tether and 200 + 120 = 320 for the burst.
    PlantF32(0x1B58D4, -60.0f);  // seconds to ticks, negative
    device = MakeObject({});
    // The heading stub also checks that it is asked of the device, and its value must reach the
    // ray cast unchanged.
    SetSlot(device, 3, Stub<Thiscall, uint16_t(uint32_t)>([this](uint32_t self) {
              EXPECT_EQ(self, device);
              return uint16_t(0x1234);
            }));
    Game(device).position = {1.0f, 2.0f, 3.0f};
    // This fake only logs and frees nothing, so a component's address can still be compared after
    // its deletion.
    Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t a) { Log("delete " + Hex(a)); });
    // The flag byte is read during the call because it lives in the caller's stack frame and is
    // gone afterwards. A null flag address is logged as "-", which tells the closing hit from a
    // periodic one.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x48E4A, [this](uint32_t t, uint32_t a, float mn, float mx, uint32_t kind, uint32_t, uint32_t amountOut,
                        uint32_t flag, uint32_t last) {
          EXPECT_EQ(amountOut, 0u) << "no amount asked back";
          Log("damage " + Hex(t) + " " + Hex(a) + " " + std::to_string(mn) + " " + std::to_string(mx) + " " +
              Hex(kind) + " " + (flag ? std::to_string(memory::Load8(flag)) : "-") + " " + std::to_string(last));
          return 1u;
        });
    Fake<Cdecl, void(uint32_t, uint32_t, int32_t)>(dispatch::TitleEntry(14, 0xA01), [this](uint32_t a, uint32_t b, int32_t n) {
      Log("segment " + Hex(a) + " " + Hex(b) + " " + std::to_string(n));
    });
  }
  uint32_t device = 0;
};

class BeamTetherTest : public BeamComponentsTest {
 protected:
  void SetUp() override {
    BeamComponentsTest::SetUp();
    npc = MakeObject({}, 1024);
    // This bit makes Update treat the object as an NpcType11 and write to its state machine.
    Game(npc).stateMaskHigh = 0x40;
    // A requested state of 0xFF is neither 1 nor 4, so a test can tell whether the hold wrote its
    // request or left it alone.
    memory::Ref<NpcType11>(npc).stateMachine = {0, 0xFF, 0, 0, 0};
    state::GameTick = 1000;
    // The storage is filled beforehand, so a field that Construct failed to set would not pass for
    // zero.
    tether = AllocFilled(sizeof(BeamTetherComponent));
    Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, float)>(kBeamTetherConstructAt, tether, device, npc, 1.0f);
    // Drops whatever construction logged, so that a test sees only the calls of its own steps.
    calls.clear();
  }
  uint8_t Step() { return Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kBeamTetherUpdateAt, tether, 0u); }
  // Picks out the damage lines alone, in call order, so a test can check hits without listing
  // segments and deletions.
  std::vector<std::string> Damage() {
    std::vector<std::string> d;
    for (const auto& l : calls)
      if (l.rfind("damage", 0) == 0) d.push_back(l);
    return d;
  }
  uint32_t npc = 0, tether = 0;
};

// One tether goes through all the cases, so their ticks must rise: the last case deletes it.
TEST_F(BeamTetherTest, EndsOneUpdatePastItsEndTickWithTheFinalHit) {
  EXPECT_EQ(memory::Ref<BeamTetherComponent>(tether).endTick, 1060);  // 1000 - (int)(1.0 x -60)
  struct Case { int32_t tick; uint8_t result; std::vector<std::string> damage; };
  // The damage kind goes through Hex, so 64 appears as 40, while the final 10 is decimal. The 1
  // before it is the flag byte.
  const std::string tick = "damage " + Hex(npc) + " " + Hex(device) + " 5.000000 5.000000 40 1 10";
  // 1005 and 1059 are not multiples of 10 and deal nothing; 1010 and 1060 each deal one periodic
  // hit. 1061 is past the end but no multiple of 10, so only the closing hit appears.
  const Case cases[] = {{1005, 1, {}}, {1010, 1, {tick}}, {1059, 1, {}}, {1060, 1, {tick}},
                        {1061, 0, {"damage " + Hex(npc) + " " + Hex(device) + " 1.000000 1.000000 2000000 - 0"}}};
  for (const auto& k : cases) {
    calls.clear();
    state::GameTick = k.tick;
    EXPECT_EQ(Step(), k.result) << k.tick;
    EXPECT_EQ(Damage(), k.damage) << k.tick;
    // The segment comes first in every case, even the one that ends the tether, since the beam is
    // drawn before any damage. Both ends are position addresses, 56 bytes into their objects.
    EXPECT_EQ(calls.front(), "segment " + Hex(device + 56) + " " + Hex(npc + 56) + " 1") << k.tick;
  }
  EXPECT_EQ(calls.back(), "delete " + Hex(tether));
}

TEST_F(BeamTetherTest, HoldsTheNpcInStateFourUnlessItIsDying) {
  // Tick 1001 is before the end and no multiple of 10, so these steps concern the hold alone.
  state::GameTick = 1001;
  Step();
  EXPECT_EQ(memory::Ref<NpcType11>(npc).stateMachine.requested, 4);
  // A requested state 1 must survive the step, although the hold has just put 4 in the same field.
  memory::Ref<NpcType11>(npc).stateMachine.requested = 1;
  Step();
  EXPECT_EQ(memory::Ref<NpcType11>(npc).stateMachine.requested, 1);
  // Here state 1 is current and nothing asks for it, so 0xFF staying in place shows that the
  // current state alone is enough to stop the hold.
  memory::Ref<NpcType11>(npc).stateMachine = {1, 0xFF, 4, 0, 0};
  Step();
  EXPECT_EQ(memory::Ref<NpcType11>(npc).stateMachine.requested, 0xFF);
}

TEST_F(BeamTetherTest, ADeadHeldObjectEndsTheTetherAtOnce) {
  // The tick is still 1000, a multiple of 10, so a periodic hit would be logged if Update went on
  // past its first check. The empty damage list shows that it returned before that.
  Game(npc).stateMaskLow = 0x800000;
  EXPECT_EQ(Step(), 0);
  EXPECT_EQ(calls.back(), "delete " + Hex(tether));
  EXPECT_TRUE(Damage().empty());
}

class BeamBurstTest : public BeamComponentsTest {
 protected:
  void SetUp() override {
    BeamComponentsTest::SetUp();
    state::GameTick = 200;
    burst = AllocFilled(sizeof(BeamBurstComponent));
    Call<Thiscall, uint32_t(uint32_t, uint32_t, float)>(kBeamBurstConstructAt, burst, device, 2.0f);
    // Logs the object, position address, template, count, mask and mode; the three float arguments
    // are left out of the text and go unchecked.
    Fake<Cdecl, uint8_t(uint32_t, uint32_t, float, uint32_t, int32_t, float, float, uint32_t, int32_t)>(
        dispatch::TitleEntry(26, 0xF80), [this](uint32_t o, uint32_t p, float, uint32_t def, int32_t n, float, float,
                                                uint32_t mask, int32_t mode) {
          Log("emitter " + Hex(o) + " " + Hex(p) + " " + Hex(def) + " " + std::to_string(n) + " " + Hex(mask) + " " +
              std::to_string(mode));
          return uint8_t(1);
        });
    // Reads the 64-bit mask as two words, the low one first, which is why the expected text is
    // "820200 20".
    Fake<Cdecl, void(uint32_t)>(0x590FF, [this](uint32_t m) {
      Log("push " + Hex(memory::Load32(m)) + " " + Hex(memory::Load32(m + 4)));
    });
    Fake<Cdecl, void()>(0x59128, [this] { Log("pop"); });
    Fake<Cdecl, void(float, float, float, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, float,
                     uint32_t, uint32_t, uint32_t)>(
        0xE3573, [this](float x, float, float, uint32_t heading, float length, float wedge, uint32_t, uint32_t high,
                        uint32_t list, uint32_t, float, uint32_t, uint32_t, uint32_t) {
          EXPECT_EQ(x, 1.0f);
          EXPECT_EQ(heading, 0x1234u);
          EXPECT_EQ(length, kBeamLength());
          EXPECT_EQ(wedge, -1.0f);
          EXPECT_EQ(high, 16u);
          // Kept so that a test can check that the very same list head is released later.
          hitList = list;
          // Builds the list from the last object to the first, so that walking it yields the order
          // of found. Each node keeps its next link at +0 and its object at +12, and the head goes
          // to the address the caller passed, or 0 when found is empty.
          uint32_t next = 0;
          for (auto it = found.rbegin(); it != found.rend(); ++it) {
            const uint32_t node = Alloc(16);
            memory::Store32(node, next);
            memory::Store32(node + 12, *it);
            next = node;
          }
          memory::Store32(list, next);
        });
    Fake<Thiscall, void(uint32_t)>(dispatch::TitleEntry(24, 0x241), [this](uint32_t d) { Log("hit sound " + Hex(d)); });
    Fake<Thiscall, void(uint32_t)>(dispatch::TitleEntry(24, 0x242), [this](uint32_t d) { Log("npc hit " + Hex(d)); });
    Fake<Cdecl, uint32_t(uint32_t)>(0x528A8, [this](uint32_t head) {
      Log("release " + Hex(head));
      return 0u;
    });
    // Every struck object already carries a tether.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x10538A, [](uint32_t l, uint32_t type) {
      EXPECT_NE(l, 0u);
      EXPECT_EQ(type, BeamTetherComponentType());
      return 1u;
    });
  }
  uint8_t Step() { return Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kBeamBurstUpdateAt, burst, 0u); }
  uint32_t burst = 0, hitList = 0;
  std::vector<uint32_t> found;
};

// With found left empty, the cast stores a null head. The emitter, the push and pop, the deletion
// and the release must still all happen, in that order.
TEST_F(BeamBurstTest, ARayThatHitsNothingStillStartsTheEmitterAndEndsTheBurst) {
  EXPECT_EQ(memory::Ref<BeamBurstComponent>(burst).endTick, 320);
  EXPECT_EQ(Step(), 0);
  // Guards the indexing below: with fewer entries, calls[2] or the place before the last could lie
  // outside the log.
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(calls[0], "emitter " + Hex(device) + " " + Hex(device + 56) + " 456060 20 FFFE 4");
  EXPECT_EQ(calls[1], "push 820200 20");
  EXPECT_EQ(calls[2], "pop");
  // The burst is gone before the hit list, which lives in the update's own frame, is released.
  EXPECT_EQ(calls[calls.size() - 2], "delete " + Hex(burst));
  EXPECT_EQ(calls.back(), "release " + Hex(hitList));
  // The head's address must lie outside the 28 bytes of the component; otherwise releasing it
  // would touch storage already given up.
  EXPECT_TRUE(hitList < burst || hitList >= burst + sizeof(BeamBurstComponent));
}

TEST_F(BeamBurstTest, EveryStruckObjectSoundsAndACharacterCountsEvenWhenAlreadyTethered) {
  const uint32_t crate = MakeObject({}), npc = MakeObject({}, 1024);
  // Only the npc gets this bit, so it alone should cause the "npc hit" call; the crate should
  // cause just the sound.
  Game(npc).stateMaskHigh = 0x40;
  // Slot 41 hands out an object's component list. Both objects need one, because the search fake
  // rejects a null list.
  SetSlot(crate, 41, Returns(Alloc(12)));
  SetSlot(npc, 41, Returns(Alloc(12)));
  found = {crate, npc};
  Step();
  std::vector<std::string> device_calls;
  for (const auto& l : calls)
    if (l.rfind("hit sound", 0) == 0 || l.rfind("npc hit", 0) == 0) device_calls.push_back(l);
  // The sound precedes the character call for the same object, and the crate is handled wholly
  // before the npc, as in found.
  EXPECT_EQ(device_calls, (std::vector<std::string>{"hit sound " + Hex(device), "hit sound " + Hex(device),
                                                    "npc hit " + Hex(device)}));
}

}  // namespace
}  // namespace characters::characters_testing

namespace characters::characters_testing {
namespace {

// The owner's component walk goes on past a tether that deletes itself in its own update.
TEST_F(BeamTetherTest, TheOwnersComponentWalkContinuesPastATetherThatDeletesItself) {
  const uint32_t list = Alloc(12);
  Call<Thiscall, uint32_t(uint32_t)>(0x108702, list);
  SetSlot(npc, 41, Returns(list));
  const uint32_t crate = MakeObject({});
  Game(crate).stateMaskLow = 0x800000;  // dead: its tether ends at once
  // The living tether first (a component left unattached is deleted by the next one built),
  // the ending one after it: the walk visits the newest first.
  ASSERT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(0x1052A9, list, tether)), 1);
  const uint32_t ending = AllocFilled(sizeof(BeamTetherComponent));
  Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, float)>(kBeamTetherConstructAt, ending, device, npc, 1.0f);
  // Only the held handle is pointed at the dead crate; the owner is still the npc. The tether
  // therefore ends although the object whose list it sits in is alive.
  Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, uint32_t(ending + offsetof(BeamTetherComponent, held)), crate);
  ASSERT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(0x1052A9, list, ending)), 1);
  calls.clear();
  // At 1003 neither tether is past its end tick of 1060 and no periodic damage is due, so the log
  // holds only what the walk itself should cause.
  state::GameTick = 1003;
  Call<Thiscall, uint8_t(uint32_t, uint32_t)>(0x105494, list, 0u);
  // The deletion comes first because the ending tether was added last. It logs no segment of its
  // own, since it returns before drawing; the one segment belongs to the living tether.
  EXPECT_EQ(calls, (std::vector<std::string>{"delete " + Hex(ending),
                                             "segment " + Hex(device + 56) + " " + Hex(npc + 56) + " 1"}));
}

}  // namespace
}  // namespace characters::characters_testing

namespace characters::characters_testing {
namespace {

// Attaching the burst: nothing when the object's list already holds one; otherwise a new
// component (OperatorNew) built for the object and offered to the list: 1 when accepted, and
// when refused it is deleted through its deleting destructor and the answer is 0; no storage,
// no component.
TEST_F(BeamComponentsTest, AttachingTheBurstGetsOrAddsOneForTheObject) {
  // The fakes only compare this address and never read a list from it, so any object will do.
  const uint32_t list = MakeObject({});
  SetSlot(device, 41, Returns(list));
  bool holds = false, accepts = true, storage = true;
  uint32_t built = 0;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x10538A, [&, this](uint32_t l, uint32_t type) {
    EXPECT_EQ(l, list);
    EXPECT_EQ(type, BeamBurstComponentType());
    Log("find");
    // Any non-zero value counts as found; this one is not the address of a real component.
    return holds ? 0x7A7Au : 0u;
  });
  Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [&, this](uint32_t size) {
    Log("new " + std::to_string(size));
    // Remembers the address handed out, so that the add and delete entries can be tied to this
    // component. It is 0 when storage is refused.
    built = storage ? AllocFilled(size) : 0u;
    return built;
  });
  Fake<Thiscall, uint8_t(uint32_t, uint32_t)>(0x1052A9, [&, this](uint32_t l, uint32_t k) {
    EXPECT_EQ(l, list);
    EXPECT_EQ(k, built);
    Log("add");
    return uint8_t(accepts ? 1 : 0);
  });
  state::GameTick = 500;
  // Each row stops the attachment at a different point: a burst already present ends it after
  // "find", missing storage after "new 28", and a refusal adds a "delete" after "add". Only the
  // accepted row returns 1.
  struct Case {
    bool holds, storage, accepts;
    uint8_t result;
    std::vector<std::string> steps;  // "delete" stands for the deletion of the new component
  } cases[] = {
      {true, true, true, 0, {"find"}},
      {false, true, true, 1, {"find", "new 28", "add"}},
      {false, true, false, 0, {"find", "new 28", "add", "delete"}},
      {false, false, true, 0, {"find", "new 28"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.holds) + std::to_string(k.storage) + std::to_string(k.accepts));
    holds = k.holds, storage = k.storage, accepts = k.accepts;
    built = 0;
    calls.clear();
    // The guest stack pointer must come back unchanged on every path, including the early exits.
    const uint32_t esp = c.esp;
    EXPECT_EQ((Call<Cdecl, uint8_t(uint32_t, float)>(kAttachBeamBurstAt, device, 2.0f)), k.result);
    EXPECT_EQ(c.esp, esp);
    std::vector<std::string> steps;
    // Keeps only the steps of interest. A deletion counts only if its address is that of the
    // component just built, and any other logged call is passed over.
    for (const std::string& s : calls)
      if (s == "find" || s.rfind("new", 0) == 0 || s == "add") steps.push_back(s);
      else if (s == "delete " + Hex(built)) steps.push_back("delete");
    EXPECT_EQ(steps, k.steps);
    if (k.result == 1) {
      // The storage was filled before construction, so these values must have been written by
      // Construct. They are read only for the accepted row, where the component stays alive.
      const BeamBurstComponent& b = memory::Ref<BeamBurstComponent>(built);
      EXPECT_EQ(b.device, device);
      EXPECT_EQ(b.started, 0u);
      EXPECT_EQ(b.startTick, 500);
    }
  }
}

}  // namespace
}  // namespace characters::characters_testing
