/*
 * Runs the short component methods by their image addresses on hand-filled components and compares
 * the calls that reach fake owner, render, list, model and visitor objects. The fixture records
 * those calls in calls and args, and deletions in deleted. Tests that loop over cases clear the
 * records they compare, or a later case would also see the earlier ones' entries. Several tests
 * also check that the stack pointer is back at its top after the call.
 */
#include "title/components/small_component_methods.h"

#include <string>
#include <vector>

#include "title/components/test_owner_effects.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using owner_effects_testing::FxTestEntry;
using owner_effects_testing::OwnerEffectsTest;

constexpr uint32_t kSmallTestVtable = 0;  // the components' own tables are not placed

class SmallComponentMethodsTest : public OwnerEffectsTest {};

TEST_F(SmallComponentMethodsTest, ACountdownEndsWhenItsLastUpdateIsUsedUpOrItHadNone) {
  struct Case {
    int32_t count;
    bool deleted;
    int32_t after;
  };
  // Counts of 1, 0 and -4 end at once, covering both halves of the deletion test; 2 is the
  // smallest count that survives an update.
  for (const Case& k : {Case{1, true, 0}, Case{0, true, -1}, Case{2, false, 1}, Case{-4, true, -5}}) {
    deleted.clear();
    const uint32_t d = NewComponent(kSmallTestVtable, sizeof(CountdownComponent));
    memory::Ref<CountdownComponent>(d).count = k.count;
    EXPECT_TRUE(Update(0x232EE, d)) << k.count;
    EXPECT_EQ(memory::Ref<CountdownComponent>(d).count, k.after);
    EXPECT_EQ(deleted, k.deleted ? std::vector<uint32_t>{d} : std::vector<uint32_t>{}) << k.count;
  }
}

TEST_F(SmallComponentMethodsTest, ATickLimitOfThreeSurvivesThreeUpdatesAndEndsAtTheFourth) {
  const uint32_t t = NewComponent(kSmallTestVtable, 0x1C);
  memory::Ref<TickLimitComponent>(t).count = 0;
  memory::Ref<TickLimitComponent>(t).limit = 3;
  // The count reaches the limit on the third update without ending the component, as only a count
  // above the limit does.
  for (int i = 1; i <= 3; ++i) {
    EXPECT_TRUE(Update(0x24293, t));
    EXPECT_EQ(memory::Ref<TickLimitComponent>(t).count, i);
    EXPECT_TRUE(deleted.empty()) << i;
  }
  EXPECT_TRUE(Update(0x24293, t));
  EXPECT_EQ(deleted, std::vector<uint32_t>{t});
}

TEST_F(SmallComponentMethodsTest, ABlinkShowsWhiteOnceEachPeriodAndStopsWithoutDeletingItself) {
  struct Case {
    int32_t life, period;
    std::vector<uint32_t> colours;
    std::vector<bool> alive;
  };
  // Each colour list is one shorter than its alive list, because the update that uses up the life
  // sends no colour. Life 6 with period 3 makes five coloured updates, and only the third
  // completes a period.
  const Case cases[] = {
      {4, 1, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF}, {true, true, true, false}},
      {6, 3, {0, 0, 0xFFFFFF, 0, 0}, {true, true, true, true, true, false}},
  };
  for (const Case& k : cases) {
    args.clear();
    const uint32_t b = NewComponent(kSmallTestVtable, sizeof(BlinkTintComponent));
    BlinkTintComponent& r = memory::Ref<BlinkTintComponent>(b);
    r.life = k.life, r.period = k.period, r.phase = 0;
    std::vector<bool> alive;
    // One update is made for each expected answer, the last of them being the false one.
    for (size_t i = 0; i < k.alive.size(); ++i) alive.push_back(Update(0x242AA, b));
    EXPECT_EQ(alive, k.alive) << k.period;
    EXPECT_EQ(Words("render.10"), k.colours) << k.period;
    EXPECT_EQ(r.life, 0);
  }
  // Answering false is all the component does at its end; no deletion may have been recorded.
  EXPECT_TRUE(deleted.empty());
}

TEST_F(SmallComponentMethodsTest, AScaleRampPassesFromTheStartToTheEndInDurationStepsThenEnds) {
  struct Case {
    int32_t mode;
    const char* call;
  };
  // Mode 2 stands for a value that the method does not handle: it should send nothing and still
  // end on time.
  for (const Case& k : {Case{0, "owner.14"}, Case{1, "list.12"}, Case{2, ""}}) {
    args.clear(), deleted.clear(), calls.clear();
    const uint32_t s = NewComponent(kSmallTestVtable, sizeof(ScaleRampComponent));
    ScaleRampComponent& r = memory::Ref<ScaleRampComponent>(s);
    r.from = 2.0f, r.to = 10.0f, r.duration = 4, r.elapsed = 0, r.mode = k.mode;
    // These four updates use elapsed 0 to 3 and send 2, 4, 6 and 8; the fifth, after the loop,
    // sends 10 and deletes.
    for (int i = 0; i < 4; ++i) {
      EXPECT_TRUE(Update(0x24304, s));
      EXPECT_TRUE(deleted.empty()) << i;
    }
    EXPECT_TRUE(Update(0x24304, s));
    EXPECT_EQ(deleted, std::vector<uint32_t>{s}) << k.mode;
    // The raised count is stored before the deletion, so it ends one above the duration of 4.
    EXPECT_EQ(r.elapsed, 5);
    const std::vector<float> want = k.mode <= 1 ? std::vector<float>{2.0f, 4.0f, 6.0f, 8.0f, 10.0f} : std::vector<float>{};
    EXPECT_EQ(Floats(k.call), want) << k.mode;
    // The owner is asked for its component list once in each of the five updates, not once for the
    // whole ramp.
    if (k.mode == 1) EXPECT_EQ(Calls({"owner."}), std::vector<std::string>(5, "owner.41"));
    if (k.mode == 2) EXPECT_TRUE(args.empty());
  }
}

TEST_F(SmallComponentMethodsTest, AHeadingTintHoldsTheHeadingUnlessTheOwnerIsAHeroAndAlwaysTints) {
  // The first mask has every one of the low 32 bits set except bit 20, the second has bit 20
  // alone, so no other bit can be what decides.
  for (const uint64_t mask : {uint64_t(0xFFEFFFFF), uint64_t(0x100000)}) {
    args.clear();
    Obj(owner).mask = mask;
    const uint32_t h = NewComponent(kSmallTestVtable, 0x5C);
    HeadingTintComponent& t = memory::Ref<HeadingTintComponent>(h);
    t.colour[0] = 0x11, t.colour[1] = 0x22, t.colour[2] = 0x33, t.colour[3] = 0x44;
    t.heading = 0xC123;
    c.eax = 0;
    // The expected answer is derived from the colour, which shows that Draw returns what the
    // render part's slot 10 gave: 0x44332211 leaves 1 when divided by 7, so 0x5101.
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x2317A, h)), 0x5100u + 0x44332211u % 7);
    EXPECT_EQ(c.esp, kStackTop);
    // With bit 20 set the owner's heading slot must not be called at all, so the expected list is
    // empty.
    const std::vector<uint32_t> held = mask & 0x100000 ? std::vector<uint32_t>{} : std::vector<uint32_t>{0xC123};
    EXPECT_EQ(Words("owner.2"), held);
    EXPECT_EQ(Words("render.10"), std::vector<uint32_t>{0x44332211u});
  }
}

TEST_F(SmallComponentMethodsTest, ARenderValueIsHandedToTheRenderPartsSlotTwelve) {
  const uint32_t r = NewComponent(kSmallTestVtable, 0x30);
  memory::Ref<RenderValueComponent>(r).renderWord = 0x2468ACE;
  // The result of slot 12 is handed back too: 0x2468ACE leaves 4 when divided by 7, so 0x5204.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x232CB, r)), 0x5200u + 0x2468ACEu % 7);
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_EQ(Words("render.12"), std::vector<uint32_t>{0x2468ACE});
}

TEST_F(SmallComponentMethodsTest, TheKnockbackFilterKeepsOnlyFlagBits24And25And31AndDropsTheVerticalPush) {
  struct Case {
    uint32_t flags, kept;
  };
  // The top bytes become 0xFC & 0x83 = 0x80, 0x7F & 0x83 = 0x03 and 0x83 unchanged. The second and
  // third cases also have bits set in the lower three bytes, which must survive.
  for (const Case& k : {Case{0xFC000000, 0x80000000}, Case{0x7FFFFFFF, 0x03FFFFFF}, Case{0x8300ABCD, 0x8300ABCD}}) {
    const uint32_t event = Alloc(36);
    // The filler makes a stray write visible: the words at 0x0C and 0x20, on either side of the
    // fields in use, must still read 0x5A5A5A5A.
    memory::FillGuest(event, 0x5A, 36);
    memory::Store32(event + 0x10, k.flags);
    memory::StoreF32(event + 0x14, 1.5f);
    memory::StoreF32(event + 0x18, -2.5f);
    memory::StoreF32(event + 0x1C, 7.0f);
    // The component address can be 0 because the method does not read it.
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x231E0, 0u, event)), event);
    EXPECT_EQ(c.esp, kStackTop);
    EXPECT_EQ(memory::Load32(event + 0x10), k.kept) << std::hex << k.flags;
    EXPECT_EQ(memory::LoadF32(event + 0x14), 1.5f);
    EXPECT_EQ(memory::LoadF32(event + 0x18), -2.5f);
    EXPECT_EQ(memory::LoadF32(event + 0x1C), 0.0f);
    EXPECT_EQ(memory::Load32(event + 0x0C), 0x5A5A5A5Au);
    EXPECT_EQ(memory::Load32(event + 0x20), 0x5A5A5A5Au);
  }
}

TEST_F(SmallComponentMethodsTest, EachVisitorMethodHandsTheComponentToItsSlotOfTheVisitor) {
  const std::pair<uint32_t, uint32_t> routines[] = {
      {0x23219, 18}, {0x23228, 17}, {0x23726, 9}, {0x23B4C, 8}, {0x23E52, 12}};
  // Nineteen places so that index 18 fits; slots that no method should use stay 0.
  std::vector<uint32_t> slots(19, 0);
  for (const auto& [at, slot] : routines) slots[slot] = FxTestEntry(owner_effects_testing::kVisitor + slot);
  const uint32_t visitor = Alloc(16);
  memory::Store32(visitor, MakeVtable({slots[0], slots[1], slots[2], slots[3], slots[4], slots[5], slots[6], slots[7],
                                       slots[8], slots[9], slots[10], slots[11], slots[12], slots[13], slots[14],
                                       slots[15], slots[16], slots[17], slots[18]}));
  std::vector<std::pair<uint32_t, uint32_t>> visits;
  for (const auto& [at, slot] : routines) {
    const uint32_t s = slot;
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(slots[s], [&visits, s](uint32_t v, uint32_t component) {
      visits.push_back({s, component});
      // Adding the slot number to the visitor's address gives each slot its own answer, so the
      // returned value also tells which slot ran.
      return v + s;
    });
  }
  const uint32_t component = NewComponent(kSmallTestVtable, 16);
  for (const auto& [at, slot] : routines) {
    visits.clear();
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(at, component, visitor)), visitor + slot);
    EXPECT_EQ(c.esp, kStackTop);
    EXPECT_EQ(visits, (std::vector<std::pair<uint32_t, uint32_t>>{{slot, component}})) << slot;
  }
}

TEST_F(SmallComponentMethodsTest, TheModelSettingsCallbackSetsFourOptionsThroughAFreshModelEachTime) {
  using owner_effects_testing::kFlags;
  using owner_effects_testing::kModel;
  using owner_effects_testing::kSettings;
  const uint32_t settings = NewFake("settings", kSettings, 8), flags = NewFake("flags", kFlags, 20);
  // Each fake logs its call before it hands out the next object, so the log shows the whole chain
  // in order.
  ObjectSlot<uint32_t(uint32_t)>(kModel, 8, [&](uint32_t m) { return Log(m, 8), settings; });
  ObjectSlot<uint32_t(uint32_t)>(kSettings, 5, [&](uint32_t s) { return Log(s, 5), flags; });
  ObjectSlot<void(uint32_t, uint32_t)>(kSettings, 7, [&](uint32_t s, uint32_t v) { Log(s, 7), Arg(s, 7, v); });
  for (uint32_t slot : {12u, 14u, 16u})
    ObjectSlot<void(uint32_t, uint32_t)>(kFlags, slot, [this, slot](uint32_t f, uint32_t v) {
      Log(f, slot), Arg(f, slot, v);
    });

  // A flag of 1 must return before the owner is even asked for its model.
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t)>(0x23237, owner, 1u)), 0u);
  EXPECT_TRUE(calls.empty());

  // A leftover value in eax makes sure that the 0 below was set by the callback.
  c.eax = 0x1234;
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t)>(0x23237, owner, 0u)), 0u);
  EXPECT_EQ(c.esp, kStackTop);
  // The walk from owner to model to settings appears four times, once for each option; fetching
  // the settings once and keeping them would fail here.
  const std::vector<std::string> want = {"owner.35", "model.8", "settings.5", "flags.12", "owner.35", "model.8",
                                         "settings.5", "flags.14", "owner.35", "model.8", "settings.5", "flags.16",
                                         "owner.35", "model.8", "settings.7"};
  EXPECT_EQ(calls, want);
  EXPECT_EQ(Words("flags.12"), std::vector<uint32_t>{2});
  EXPECT_EQ(Words("flags.14"), std::vector<uint32_t>{2});
  EXPECT_EQ(Words("flags.16"), std::vector<uint32_t>{0x8002});
  EXPECT_EQ(Words("settings.7"), std::vector<uint32_t>{34});
}

}  // namespace
}  // namespace components
