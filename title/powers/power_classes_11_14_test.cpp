/*
 * Runs the sixteen descriptor constructors, the replaced tests of powers 66, 71 and 73, and the
 * deadline helper against planted guest memory. Constructors are called at their guest entries and
 * the replaced tests through their table slots, so the address bindings are checked along with the
 * results. A table has to be planted before a test can call through it. Expected values are
 * written out as literals and not read from kHeroPowerClasses, so a wrong row there shows up as a
 * failure.
 */
#include "title/powers/power_classes_11_14.h"

#include <string>
#include <vector>

#include "host/runtime/dispatch.h"
#include "title/powers/test_powers.h"

namespace powers {
namespace {

using namespace testing_powers;

// Build is enough for checking stored fields; Planted also prepares the class's table, for tests
// that call through it.
class PowerClasses1114Test : public PowersTest {
 protected:
  // The descriptor at its static place, built by its class constructor.
  uint32_t Build(uint32_t constructAt, uint32_t id) {
    const uint32_t d = PowerDescriptorAddress(id);
    // The fill leaves no zero bytes behind, so a flag expected to be 0 passes only if the
    // constructor really wrote it.
    memory::FillGuest(d, 0xAB, sizeof(PowerDescriptor));
    // The inner parentheses keep the comma of the template arguments from splitting the macro's
    // argument.
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(constructAt, d)), d);
    return d;
  }
  // A descriptor of one of the overriding classes, its slots reached through the planted table.
  uint32_t Planted(uint32_t constructAt, uint32_t id, uint32_t vtable) {
    // Clears slots 0 to 7, at +0 to +28. The activation slot is cleared through its own constant
    // as well, so it is covered whatever its index.
    for (uint32_t s = 0; s < 8; ++s) PlantU32(vtable + 4 * s, 0);
    PlantU32(vtable + 4 * kDescriptorCanActivateSlot, 0);
    // Must follow the clearing, which would otherwise wipe the entries of the bound overrides.
    dispatch::PlantVirtuals(vtable);
    return Build(constructAt, id);
  }
};

// One row per id, each compared field by field after a fresh construction.
TEST_F(PowerClasses1114Test, EachClassConstructorStoresItsIdHeroNamesTableAndFlags) {
  struct Case {
    uint32_t id, constructAt;
    int32_t hero;
    uint32_t key, b, third, vtable;
    std::vector<uint8_t> flags;
  };
  const Case cases[] = {
      {64, 0xC3704, 11, 0x1BB2D4, 0x1B91E0, 0x1C0E30, 0x1C0E0C, {1, 1, 1, 1, 0, 0}},
      {65, 0xC2FF2, 11, 0x1BB2C8, 0x1C0D1C, 0x1C0D28, 0x1C0CF8, {0, 0, 1, 0, 0, 0}},
      {66, 0xC2B6D, 11, 0x1BB2BC, 0x1C0C60, 0x1C0C70, 0x1C0C3C, {0, 0, 0, 1, 0, 0}},
      {67, 0xC21D2, 11, 0x1BB2B0, 0x1C0BB4, 0x1C0BC0, 0x1C0B90, {0, 1, 1, 0, 0, 0}},
      {68, 0xC520E, 12, 0x1BB274, 0x1C10E8, 0x1C10F4, 0x1C10C4, {0, 0, 0, 0, 0, 0}},
      {69, 0xC5815, 12, 0x1BB26C, 0x1C11AC, 0x1C11B8, 0x1C1188, {0, 0, 0, 0, 0, 0}},
      {70, 0xC3E7C, 12, 0x1BB264, 0x1C0F18, 0x1C0F24, 0x1C0EF4, {0, 0, 0, 0, 0, 0}},
      {71, 0xC4B94, 12, 0x1BB25C, 0x1C101C, 0x1C1028, 0x1C0FF8, {0, 0, 0, 0, 0, 0}},
      {72, 0xC77E8, 14, 0x1BB1A8, 0x1BEE0C, 0x1C14C8, 0x1C14A4, {0, 1, 1, 0, 0, 0}},
      {73, 0xC63B3, 14, 0x1C1214, 0x1C1264, 0x1C1274, 0x1C1240, {0, 0, 0, 0, 0, 0}},
      {74, 0xC6C73, 14, 0x1C127C, 0x1C1398, 0x1C13AC, 0x1C1374, {1, 1, 1, 1, 0, 0}},
      {75, 0xC6DBA, 14, 0x1BB1BC, 0x1C1454, 0x1C1468, 0x1C1430, {1, 1, 1, 1, 0, 0}},
      {76, 0xCAABC, 13, 0x1BB210, 0x1C17F0, 0x1C1804, 0x1C17CC, {1, 1, 1, 0, 0, 0}},
      {77, 0xCA184, 13, 0x1C1664, 0x1BE168, 0x1C1764, 0x1C1740, {1, 1, 0, 1, 0, 0}},
      {78, 0xC9133, 13, 0x1C153C, 0x1BE058, 0x1BE06C, 0x1C15F0, {1, 1, 0, 0, 0, 0}},
      {79, 0xCC9CD, 13, 0x1BB21C, 0x1BE470, 0x1BE484, 0x1C1874, {1, 0, 0, 1, 0, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.id);
    // Each of the three addresses gets its own text with the id in it, so swapped names or a name
    // from another row fail.
    PlantString(k.key, "key" + std::to_string(k.id));
    PlantString(k.b, "second" + std::to_string(k.id));
    PlantString(k.third, "third" + std::to_string(k.id));
    const uint32_t d = Build(k.constructAt, k.id);
    const PowerDescriptor& p = Descriptor(d);
    EXPECT_EQ(p.vtable, k.vtable);
    EXPECT_EQ(p.id, k.id);
    EXPECT_EQ(p.heroIndex, k.hero);
    // The name slots start 256 bytes apart, at +4, +260 and +516. The key belongs in the middle
    // one and the third name in the first.
    EXPECT_EQ(memory::ReadGuestCString(d + 260, 300), "key" + std::to_string(k.id));
    EXPECT_EQ(memory::ReadGuestCString(d + 516, 300), "second" + std::to_string(k.id));
    EXPECT_EQ(memory::ReadGuestCString(d + 4, 300), "third" + std::to_string(k.id));
    EXPECT_EQ(std::vector<uint8_t>(p.flags, p.flags + 6), k.flags);
    // HpcConstruct never touches the stats member, so these two checks show that the base
    // constructor ran over the filled memory.
    EXPECT_EQ(p.stats.vtable, kStatTableRefVtable);
    EXPECT_EQ(p.stats.loaded, 0);
  }
}

// Checks the answer and also who gave it: an override that settles the matter must not call the
// base.
TEST_F(PowerClasses1114Test, ActivationOverridesOfPowers66And73) {
  std::vector<std::pair<uint32_t, int32_t>> baseCalls;
  uint8_t baseAnswer = 0;
  // Takes the place of the base test. It captures baseAnswer by reference, so each case sets the
  // reply before asking.
  Fake<Thiscall, uint8_t(uint32_t, uint32_t, int32_t)>(kDescriptorCanActivateAt,
                                                       [&](uint32_t self, uint32_t owner, int32_t level) {
                                                         EXPECT_EQ(owner, hero);
                                                         baseCalls.push_back({self, level});
                                                         return baseAnswer;
                                                       });
  const uint32_t d66 = Planted(0xC2B6D, 66, 0x1C0C3C);
  const uint32_t d73 = Planted(0xC63B3, 73, 0x1C1240);
  // Follows the guest's own path: descriptor, its table word, then the activation slot. The level
  // is fixed at 3, which the recorded base call must show unchanged.
  auto ask = [&](uint32_t d) {
    return Call<Thiscall, uint8_t(uint32_t, uint32_t, int32_t)>(
        memory::Load32(memory::Load32(d) + 4 * kDescriptorCanActivateSlot), d, hero, 3);
  };
  struct Case {
    uint32_t descriptor;
    uint8_t variant;
    uint64_t mask;
    uint8_t base;
    uint8_t expected;
    // Needed because the same answer can come from either side; expected alone would not tell an
    // early return from a base reply.
    bool asksBase;
  };
  // In the early-return rows the base answer is the opposite of the expected one, so a wrongly
  // forwarded call fails on the value too. The row with mask 0x200000 shows that the variant byte
  // alone does not carry power 73.
  const Case cases[] = {
      {d66, 1, 0x100000, 1, 0, false},  // the variant form refuses whatever the base says
      {d66, 0, 0x100000, 1, 1, true},   {d66, 0, 0x100000, 0, 0, true},
      {d73, 1, 0x100000, 0, 1, false},  // the player's variant form goes at once
      {d73, 1, 0x200000, 0, 0, true},   {d73, 0, 0x100000, 1, 1, true},
      {d73, 0, 0x100000, 0, 0, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << Descriptor(k.descriptor).id << " variant " << int(k.variant) << " mask "
                                    << k.mask << " base " << int(k.base));
    baseCalls.clear();
    memory::Store8(hero + kHeroVariant, k.variant);
    heroMask = k.mask;
    baseAnswer = k.base;
    EXPECT_EQ(ask(k.descriptor), k.expected);
    if (k.asksBase) {
      // An ASSERT, since the next line indexes the vector and must not run when it is empty.
      ASSERT_EQ(baseCalls.size(), 1u);
      EXPECT_EQ(baseCalls[0], std::make_pair(k.descriptor, 3));
    } else {
      EXPECT_TRUE(baseCalls.empty());
    }
  }
}

// The base test is not faked here, so the results for cleared bits come from the base routine
// itself.
TEST_F(PowerClasses1114Test, Power71TestFlag4RefusesObjectsInHighState40) {
  PlantU32(0x1C0FF8 + 4 * kDescriptorTestFlag4Slot, 0);
  dispatch::PlantVirtuals(0x1C0FF8);
  const uint32_t d = Build(0xC4B94, 71);
  // Read after PlantVirtuals, because before it the slot holds the planted 0.
  const uint32_t slot = memory::Load32(0x1C0FF8 + 4 * kDescriptorTestFlag4Slot);
  const uint32_t object = Alloc(16);
  auto ask = [&](uint32_t o) { return Call<Thiscall, uint8_t(uint32_t, uint32_t)>(slot, d, o); };
  masks[object] = uint64_t(0x40) << 32;
  // With flag 4 set, the refusal below cannot be put down to a cleared flag.
  Descriptor(d).flags[4] = 1;
  EXPECT_EQ(ask(object), 0);
  // Sets bits 0 to 37, which is each bit below 38, to show that none of them triggers the refusal.
  masks[object] = (uint64_t(0x3F) << 32) | 0xFFFFFFFF;
  EXPECT_EQ(ask(object), 1);
  EXPECT_EQ(ask(0), 1);  // flag 4 for no object
  Descriptor(d).flags[4] = 0;
  // Object 0 follows flag 4 in both directions, 1 before and 0 now, while the object on the next
  // line still gets 1 with the flag cleared.
  EXPECT_EQ(ask(0), 0);
  EXPECT_EQ(ask(object), 1);
}

// Calls the helper directly, with End faked so that only the decision to end is under test.
TEST_F(PowerClasses1114Test, EndPowerAtDeadlineEndsFromTheEndTickOn) {
  std::vector<uint32_t> ends;
  Fake<Thiscall, void(uint32_t)>(kInstanceEndAt, [&](uint32_t self) { ends.push_back(self); });
  const uint32_t p = Alloc(64);
  // The phase word beside the deadline holds a different value, 3, so reading the wrong offset
  // would end the power at tick 899 and fail the first case.
  memory::Store32(p + 48, 3);
  memory::Store32(p + 52, 900);
  struct Case {
    int32_t tick;
    bool ends;
  };
  for (const Case& k : {Case{899, false}, Case{900, true}, Case{905, true}}) {
    ends.clear();
    // The guest word that state::GameTick reads.
    PlantU32(0x2AFD58, uint32_t(k.tick));
    EndPowerAtDeadline(c, p);
    EXPECT_EQ(ends.size(), k.ends ? 1u : 0u) << k.tick;
  }
  // With end tick 0 and tick 12, 12 >= 0 holds, so the ordinary comparison covers the cleared case
  // without a branch of its own.
  memory::Store32(p + 52, 0);  // cleared: at once
  PlantU32(0x2AFD58, 12);
  ends.clear();
  EndPowerAtDeadline(c, p);
  EXPECT_EQ(ends, std::vector<uint32_t>{p});
}

}  // namespace
}  // namespace powers
