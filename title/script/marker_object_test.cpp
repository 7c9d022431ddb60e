/*
 * Checks the marker's construction, filter, accessors and table, then the script reference entry
 * and the zeroed block, by calling their guest entry points. The marker tests replace the base
 * class with fakes that keep the mask in the object and look properties up in a map, so a case is
 * set up by filling that map before building a marker. The entry tests build two entries from one
 * reference, assign one to the other and then tear both down.
 */
#include "title/script/marker_object.h"

#include <map>
#include <string>

#include "host/testing/guest_test.h"

namespace script {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// The base class faked with its contract: the constructor leaves the mask at 0x10000 / 2; the
// mask accessors and the property reads work on the object's own fields and a key table.
class MaskedMarkerTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The fake leaves its own table address and a value of 7.0 behind, so a marker constructor
    // that failed to replace them would show up in the checks.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0x5D65A, [](uint32_t self, uint32_t, float x, float, float, uint32_t) {
          auto& g = memory::Ref<core::GameObject>(self);
          g.vtable = 0x1B9F3C;
          g.word8 = 7.0f;
          g.position.x = x;
          // Bit 0x10000 is there to be removed by the fifth key, and the high word of 2 is there
          // to be preserved by writes that change the low word.
          g.stateMaskLow = 0x10000;
          g.stateMaskHigh = 2;
          return self;
        });
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [](uint32_t o) { return memory::Ref<core::GameObject>(o).StateMask(); });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [this](uint32_t o, uint32_t lo, uint32_t hi) {
      ++maskWrites;
      memory::Ref<core::GameObject>(o).stateMaskLow = lo;
      memory::Ref<core::GameObject>(o).stateMaskHigh = hi;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(0x59EE7, [this](uint32_t, uint32_t key, int32_t) {
      // Any nonzero result means the key was found. A key mapped to 0 therefore still counts as
      // present, which the zero-value case depends on.
      return props.count(memory::ReadGuestCString(key, 16)) ? 0x1000u : 0u;
    });
    Fake<Thiscall, int32_t(uint32_t, uint32_t, int32_t)>(0x59FA5, [this](uint32_t, uint32_t key, int32_t) {
      auto it = props.find(memory::ReadGuestCString(key, 16));
      return it == props.end() ? 0 : it->second;
    });
  }
  uint32_t Build(int16_t heading = 0x1234) {
    // The memory starts out filled instead of zeroed, so a field the constructor forgets to write,
    // such as the low exclusion word, does not pass as 0 by luck.
    const uint32_t m = AllocFilled(sizeof(MaskedMarkerObject));
    Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, int32_t, uint32_t)>(
        kMaskedMarkerConstructAt, m, 0, 3.0f, 0.0f, 0.0f, heading, 0);
    return m;
  }
  // Key text is read through the key table, so the cases name keys by index and do not depend on
  // the spelling.
  std::string Key(uint32_t i) { return memory::ReadGuestCString(MarkerKey(i), 16); }
  std::map<std::string, int32_t> props;
  int maskWrites = 0;
};

TEST_F(MaskedMarkerTest, ConstructionByProperties) {
  struct Case {
    std::map<uint32_t, int32_t> keys;
    uint32_t low;
    uint32_t exclusionHigh;
    float valueA, valueB;
  };
  const float a0 = kMarkerValueAInit(), b0 = kMarkerValueBInit();
  // Index 0 or 1 sets value A, and the other three switch options on. In the second row a present
  // 0 gives 0.0 and adds 0x20A00. In the last row the fifth key takes 0x10000 out of the mask and
  // turns 30 into 26.
  const Case cases[] = {
      {{}, 0x10000 | 0x20 | 0x200000 | 0x200, 30, a0, b0},
      {{{0, 0}}, 0x10000 | 0x20 | 0x200000 | 0x20A00 | 0x200, 30, 0.0f, b0},
      {{{0, 5}, {1, 9}}, 0x10000 | 0x20 | 0x200000 | 0x200, 30, 9.0f, b0},
      {{{2, 1}}, 0x10000 | 0x20 | 0x200000 | 0x400 | 0x200, 30, a0, 1.0f},
      {{{3, 1}}, 0x10000 | 0x20 | 0x200000 | 0x4000 | 0x200, 30, a0, b0},
      {{{4, 1}}, 0x20 | 0x200000 | 0x200, 26, a0, b0},
  };
  for (const Case& k : cases) {
    props.clear();
    for (auto [key, v] : k.keys) props[Key(key)] = v;
    const auto& m = memory::Ref<MaskedMarkerObject>(Build());
    EXPECT_EQ(m.base.stateMaskLow, k.low);
    // The base's high word must survive every state change the constructor makes.
    EXPECT_EQ(m.base.stateMaskHigh, 2u);
    EXPECT_EQ(m.exclusionLow, 0u);
    EXPECT_EQ(m.exclusionHigh, k.exclusionHigh);
    EXPECT_EQ(m.base.word8, k.valueA);
    EXPECT_EQ(m.base.objectHeight, k.valueB);
    EXPECT_EQ(m.base.rectAngle, 0x1234);
    EXPECT_EQ(m.base.position.x, 3.0f);
  }
}

TEST_F(MaskedMarkerTest, FilterAccessorsAndActiveBit) {
  const uint32_t m = Build();
  const uint32_t other = Alloc(sizeof(core::GameObject));
  auto& o = memory::Ref<core::GameObject>(other);
  // The default exclusion of 30 is 0x1E, so high bits 0x02, 0x04 and 0x10 are refused while 0x01
  // and 0x20 pass. The last row also sets the whole low word, which has no effect because the low
  // exclusion is 0.
  const struct {
    uint32_t low, high;
    bool passes;
  } filter[] = {{0, 0x02, false}, {0, 0x04, false}, {0, 0x10, false}, {0, 0x01, true}, {0xFFFFFFFF, 0x20, true}};
  for (auto f : filter) {
    o.stateMaskLow = f.low;
    o.stateMaskHigh = f.high;
    EXPECT_EQ((Call<Thiscall, bool(uint32_t, uint32_t)>(kMaskedMarkerPassesFilterAt, m, other)), f.passes) << f.high;
  }
  // Properties are read during construction, so a second marker has to be built to see the fifth
  // key. The first one keeps its exclusion of 30.
  props = {{Key(4), 1}};
  const uint32_t open = Build();
  o.stateMaskHigh = 0x04;
  EXPECT_TRUE((Call<Thiscall, bool(uint32_t, uint32_t)>(kMaskedMarkerPassesFilterAt, open, other)));

  // The position starts 56 bytes into the object, and the accessor answers with that address.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(kMaskedMarkerGetPositionAt, m)), m + 56);
  EXPECT_EQ((Call<Thiscall, uint16_t(uint32_t)>(kMaskedMarkerGetHeadingAt, m)), 0x1234);
  Call<Thiscall, void(uint32_t, float)>(kMaskedMarkerSetValueBAt, m, 2.5f);
  EXPECT_EQ((Call<Thiscall, float(uint32_t)>(kMaskedMarkerGetValueBAt, m)), 2.5f);
  EXPECT_EQ((Call<Thiscall, float(uint32_t)>(kMaskedMarkerGetValueAAt, m)), kMarkerValueAInit());

  auto& self = memory::Ref<MaskedMarkerObject>(m);
  // Construction leaves bit 0x200 set, so activating first makes a visible change before the bit
  // is put back.
  Call<Thiscall, void(uint32_t, bool)>(kMaskedMarkerSetActiveAt, m, true);
  EXPECT_EQ(self.base.stateMaskLow & 0x200, 0u);
  Call<Thiscall, void(uint32_t, bool)>(kMaskedMarkerSetActiveAt, m, false);
  EXPECT_EQ(self.base.stateMaskLow & 0x200, 0x200u);
}

TEST_F(MaskedMarkerTest, TableAnswersThroughTheMarkerAndTheBase) {
  const uint32_t m = Build();
  const uint32_t table = memory::Load32(m);
  // Slot 1 is the marker's position; slot 22 (update) is the base table's, read when called.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(memory::Load32(table + 4), m)), m + 56);
  bool updated = false;
  const uint32_t baseUpdate = dispatch::TitleEntry(12, 0x8F0);
  Fake<Thiscall, void(uint32_t)>(baseUpdate, [&](uint32_t o) { updated = o == m; });
  // Planted after the marker's table was made, so the call below can reach the fake only if the
  // base slot is looked up at call time. Slot 22 lies 88 bytes into the base table.
  PlantU32(0x1B9F3C + 4 * 22, baseUpdate);
  Call<Thiscall, void(uint32_t)>(memory::Load32(table + 4 * 22), m);
  EXPECT_TRUE(updated);
}

class ScriptHookEntryTest : public testing_guest::GuestTest {};

TEST_F(ScriptHookEntryTest, CopyAssignDestroy) {
  const uint32_t ref = Alloc(sizeof(ScriptRef));
  memory::Ref<ScriptRef>(ref) = {kScriptRefVtable, 0x4000, 3};
  const uint32_t a = AllocFilled(20), b = AllocFilled(20);
  // A nonzero value is planted at +16 so that the later check for 0 proves the constructor wrote
  // the field.
  memory::Store16(a + 16, 0x55);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kScriptRefDerivedConstructAt, a, ref)), a);
  const auto& d = memory::Ref<ScriptRefDerived>(a);
  EXPECT_EQ(d.vtable, kScriptRefDerivedVtable);
  EXPECT_EQ(d.ref.target, 0x4000u);
  EXPECT_EQ(d.ref.entry, 3);
  EXPECT_EQ(d.value, 0);

  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kScriptRefDerivedConstructAt, b, ref);
  memory::Store16(b + 16, 0x77);
  // Offset 8 is the target inside the embedded reference: 4 bytes for the entry's table, then 4
  // for the reference's own. Changing it in b lets the assignment be told apart from the first
  // copy.
  memory::Store32(b + 8, 0x5000);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kScriptRefDerivedAssignAt, a, b)), a);
  EXPECT_EQ(d.value, 0x77);
  EXPECT_EQ(d.ref.target, 0x5000u);

  std::vector<uint32_t> freed;
  // The free routine must be faked before the destructors run, as this list is how the test sees
  // which entry was released.
  Fake<Cdecl, void(uint32_t)>(0x558B5, [&](uint32_t p) { freed.push_back(p); });
  // Flags 0 destroys a but keeps its memory, and flags 1 also frees b, so the list should hold b
  // alone.
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kScriptRefDerivedDeletingDtorAt, a, 0);
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kScriptRefDerivedDeletingDtorAt, b, 1);
  EXPECT_EQ(freed, std::vector<uint32_t>{b});
  EXPECT_EQ(memory::Load32(a + 4), kScriptRefVtable);
}

TEST_F(ScriptHookEntryTest, ZeroBlockClearsExactly36Bytes) {
  const uint32_t p = AllocFilled(40);
  // The last 4 of the 40 bytes act as a guard: they must still read 0xAB after the first 36 are
  // cleared.
  memory::FillGuest(p, 0xAB, 40);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(kZeroBlock36ConstructAt, p)), p);
  for (uint32_t i = 0; i < 36; ++i) EXPECT_EQ(memory::Load8(p + i), 0) << i;
  EXPECT_EQ(memory::Load32(p + 36), 0xABABABABu);
}

}  // namespace
}  // namespace script
