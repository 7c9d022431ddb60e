/*
 * Checks the hero copy, the deleting destructors and the accessors by calling guest routines at
 * fixed addresses and comparing guest memory with expected values. ExpectedHero holds one rule for
 * each byte of a hero, HeroCopyRules fills it in, and the clone test holds source and copy against
 * it. The fixture replaces member routines with fakes that stamp or record the offset they were
 * called with, so a test must set copyBase and sourceBase before it starts a copy. The destructor
 * and accessor tests look at recorded calls, return values and single fields instead.
 */
#include "title/core/hero_copy.h"

#include <map>

#include "host/testing/guest_test.h"
#include "title/core/test_routines.h"
#include "title/math/vector.h"

namespace core {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kCloneAt = 0x59077;
constexpr uint32_t kHeroCopyOperatorNewAt = 0x558BA;

// What the copy of each byte of a 2,048-byte hero must hold, from the copy rules.
class ExpectedHero {
 public:
  // Untouched bytes must read zero, which relies on the copy being made in a zero-filled block.
  // Copied is a rule for a single byte; EmptyList, Handle and Word cover four bytes that Check
  // reads as one word.
  enum What : uint8_t { Untouched, Copied, EmptyList, Handle, Word };
  ExpectedHero() { what_.fill(Untouched); }
  // Later calls overwrite earlier marks. A Copy laid over just the first bytes of a Word would
  // bring Check to an offset with no entry in words_, and at() would throw.
  void Copy(uint32_t at, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) what_[at + i] = Copied;
  }
  void List(uint32_t at) { Mark(at, EmptyList); }
  void HandleAt(uint32_t at) { Mark(at, Handle); }
  void Value(uint32_t at, uint32_t v) {
    Mark(at, Word);
    words_[at] = v;
  }
  void Check(uint32_t copy, uint32_t source) const {
    // The loop has no step of its own: byte rules advance by 1 and word rules by 4. Value(164, v)
    // is read once at 164 and the scan goes on at 168.
    for (uint32_t i = 0; i < kHeroCharacterSize;) {
      switch (what_[i]) {
        case Untouched: EXPECT_EQ(memory::Load8(copy + i), 0) << "+" << i; ++i; break;
        case Copied: EXPECT_EQ(memory::Load8(copy + i), memory::Load8(source + i)) << "+" << i; ++i; break;
        case EmptyList: EXPECT_EQ(memory::Load32(copy + i), 0u) << "list +" << i; i += 4; break;
        // The handle fake in SetUp writes this same stamp, so the handle at 1236 must hold
        // 0x480004D4.
        case Handle: EXPECT_EQ(memory::Load32(copy + i), 0x48000000u | i) << "handle +" << i; i += 4; break;
        case Word: EXPECT_EQ(memory::Load32(copy + i), words_.at(i)) << "word +" << i; i += 4; break;
      }
    }
  }

 private:
  void Mark(uint32_t at, What w) {
    for (uint32_t i = 0; i < 4; ++i) what_[at + i] = w;
  }
  std::array<What, kHeroCharacterSize> what_;
  std::map<uint32_t, uint32_t> words_;
};

// Offsets are bytes from the start of the hero. What no call names, such as the gap from 73 to 79,
// stays Untouched and must be zero in the copy, so copied padding fails too.
ExpectedHero HeroCopyRules() {
  ExpectedHero e;
  // GameObject.
  e.Value(0, kHeroCharacterVtable);
  for (auto [at, n] : std::vector<std::pair<uint32_t, uint32_t>>{
           {4, 2}, {8, 8}, {16, 2}, {20, 12}, {44, 24}, {68, 5}, {80, 8}})
    e.Copy(at, n);
  for (uint32_t l : {32u, 36u, 40u}) e.List(l);
  // HeroCharacterBase.
  e.Value(88, kHeroCharacterVtable88);
  e.Copy(92, 72);
  // The fake stores this one word only, so the rest of the player, 168 to 427, is expected to stay
  // zero.
  e.Value(164, 0x50000000u | 164);  // the eight-track player: its own copy routine
  e.Copy(428, 4);
  e.List(432);
  e.List(436);
  e.Copy(440, 20);
  e.Copy(464, 52);
  e.List(516);
  e.Copy(520, 96);
  e.Value(616, kMemberAVtable);
  e.Copy(624, 28);
  e.Copy(652, 1);
  e.Copy(656, 8);
  e.Value(664, kMemberCVtable);
  e.Value(668, 0x1BA0C4);  // the second table word: the base class's table, not the source's word
  e.Copy(672, 8);
  e.Value(680, kMemberHVtable);
  e.Copy(684, 132);
  e.Copy(816, 2);
  e.Copy(820, 12);
  e.Value(832, kOwnedObjectListVtable);
  e.List(836);
  e.Copy(840, 4);
  e.Value(844, kMemberBVtable);
  e.Copy(848, 17);
  // HeroCharacter.
  e.Copy(872, 140);
  // The lights themselves begin 8 bytes earlier, at 1012 and 1072.
  e.Copy(1020, 52);  // point lights: their links cleared
  e.Copy(1080, 52);
  e.Copy(1132, 16);
  e.Value(1148, 0x50000000u | 1148);
  e.Copy(1188, 8);
  using F = std::vector<std::pair<uint32_t, uint32_t>>;
  // Keys are indexes into kHeroStates and offsets count from the start of that state. State 13
  // sits at 1616, so its {24, 12} covers 1640 to 1651. States without an entry have nothing to
  // copy past their first 16 bytes.
  const std::map<int, F> stateCopies = {
      {0, {{16, 1}}},
      {1, {{16, 4}, {32, 8}, {40, 16}, {56, 2}, {58, 4}, {64, 8}, {72, 1}, {76, 8}, {84, 1}}},
      {4, {{16, 1}, {20, 28}}},
      {5, {{16, 4}}},
      {6, {{16, 24}, {40, 2}}},
      {7, {{20, 1}, {24, 4}}},
      {8, {{16, 2}, {18, 2}, {20, 4}}},
      {10, {{16, 12}, {28, 1}}},
      {11, {{16, 4}, {20, 1}}},
      {12, {{16, 4}, {20, 1}}},
      {13, {{16, 1}, {24, 12}, {36, 1}, {40, 16}}},
      {14, {{16, 1}, {24, 8}, {36, 1}, {40, 4}}},
      {15, {{16, 1}}},
      {17, {{16, 4}, {20, 1}, {24, 12}}},
  };
  // Index order is not address order: state 15 at 1596 lies before state 13 at 1616.
  for (int s = 0; s < 19; ++s) {
    const uint32_t o = kHeroStates[s].offset;
    e.Value(o, kHeroStates[s].vtable);
    e.Copy(o + 4, 12);
    if (stateCopies.count(s))
      for (auto [at, n] : stateCopies.at(s)) e.Copy(o + at, n);
  }
  // Three handles belong to state 1, at 1216, and one to state 7, at 1448.
  for (uint32_t h : {1216u + 20, 1216u + 24, 1216u + 28, 1448u + 16}) e.HandleAt(h);
  e.List(1616 + 20);
  e.List(1672 + 20);
  e.Copy(1784, 76 + 36);  // the state table and nine words
  e.Value(1896, kMemberEVtable);
  e.HandleAt(1900);
  for (auto [at, n] : std::vector<std::pair<uint32_t, uint32_t>>{
           {1904, 1}, {1908, 4}, {1912, 48}, {1960, 4}, {1964, 1}, {1968, 4}, {1972, 48}, {2020, 4}})
    e.Copy(at, n);
  e.List(2032);
  e.Copy(2036, 12);
  return e;
}

class HeroCopyTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Call<Cdecl, void()>(0x527FE);  // the link-node pool, for the link-list constructor
    // Handle copy. The stamp carries the offset within the hero, and the check on from shows that
    // the member was copied from the same place in the source.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x2BDFB, [this](uint32_t self, uint32_t from) {
      memory::Store32(self, 0x48000000u | (self - copyBase));
      EXPECT_EQ(from - sourceBase, self - copyBase);
      return self;
    });
    // Player copy, with a different stamp so that it can't be taken for a handle.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x152FC, [this](uint32_t self, uint32_t from) {
      memory::Store32(self, 0x50000000u | (self - copyBase));
      EXPECT_EQ(from - sourceBase, self - copyBase);
      return self;
    });
    // Notes each animation track that is constructed afresh instead of being copied.
    Fake<Thiscall, uint32_t(uint32_t)>(0x1482C, [this](uint32_t self) {
      tracks.push_back(self - copyBase);
      return self;
    });
    Fake<Cdecl, void(uint32_t)>(0x51991, [this](uint32_t light) { lights.push_back(light - copyBase); });
  }
  std::vector<uint32_t> tracks, lights;
  uint32_t copyBase = 0, sourceBase = 0;
};

TEST_F(HeroCopyTest, ACloneFollowsTheCopyRulesFieldByField) {
  sourceBase = Alloc(kHeroCharacterSize);
  // Multiplying by the odd 7 runs through all 256 byte values before repeating, so a copy from a
  // wrong nearby offset shows up. It also leaves non-zero words in the source's link lists, which
  // the copy must not take over.
  for (uint32_t i = 0; i < kHeroCharacterSize; ++i) memory::Store8(sourceBase + i, uint8_t(i * 7 + 1));
  copyBase = Alloc(kHeroCharacterSize);
  // The block is allocated beforehand because the fakes turn addresses into offsets from copyBase
  // while the copy runs.
  Fake<Cdecl, uint32_t(uint32_t)>(kHeroCopyOperatorNewAt, [this](uint32_t size) {
    EXPECT_EQ(size, kHeroCharacterSize);
    return copyBase;
  });
  c.ecx = sourceBase;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(kCloneAt, sourceBase)), copyBase);
  HeroCopyRules().Check(copyBase, sourceBase);
  // Seven tracks, 32 bytes apart, are built fresh in the eight-track player; the remaining one
  // comes with the player's own copy routine.
  EXPECT_EQ(tracks, (std::vector<uint32_t>{164 + 40, 164 + 72, 164 + 104, 164 + 136, 164 + 168, 164 + 200, 164 + 232}));
  EXPECT_EQ(lights, (std::vector<uint32_t>{1012, 1072}));
  // The copy's state table still names the source's states.
  EXPECT_EQ(memory::Load32(copyBase + 1784), memory::Load32(sourceBase + 1784));
  // The guest stack pointer must be back where it began, so the calls have left no arguments
  // behind.
  EXPECT_EQ(c.esp, kStackTop);
}

// When the allocator returns 0, Clone must return 0 too, after a single request for the full hero
// size.
TEST_F(HeroCopyTest, AFailedAllocationGivesNoClone) {
  sourceBase = Alloc(kHeroCharacterSize);
  std::vector<uint32_t> sizes;
  Fake<Cdecl, uint32_t(uint32_t)>(kHeroCopyOperatorNewAt, [&](uint32_t size) {
    sizes.push_back(size);
    return 0u;
  });
  c.ecx = sourceBase;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(kCloneAt, sourceBase)), 0u);
  EXPECT_EQ(sizes, std::vector<uint32_t>{kHeroCharacterSize});
  EXPECT_TRUE(lights.empty());
}

TEST_F(HeroCopyTest, LinkedSourcesGiveUnlinkedCopies) {
  // A real relation on the source's referrer list and on state 13's list: the copy has none,
  // and the source keeps its own.
  sourceBase = Alloc(kHeroCharacterSize);
  copyBase = Alloc(kHeroCharacterSize);
  uint32_t other = Alloc(4);
  Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x528C4, sourceBase + 32, other, 0x1234u);
  Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x528C4, sourceBase + 1616 + 20, other, 0x1234u);
  c.ecx = copyBase;
  // Calls the copy constructor directly on a prepared block, so no allocator fake is needed.
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x58B1C, copyBase, sourceBase);
  EXPECT_EQ(memory::Load32(copyBase + 32), 0u);
  EXPECT_EQ(memory::Load32(copyBase + 1636), 0u);
  EXPECT_NE(memory::Load32(sourceBase + 32), 0u);
  // A point light that was in no list stays out of the grid.
  EXPECT_TRUE(lights.empty());
}

TEST_F(HeroCopyTest, DeletingDestructorsFreeOnlyWithFlagBitZero) {
  // counted picks the release routine that must follow the destructor: 0x558D4 when true, 0x558B5
  // when false.
  struct Case {
    uint32_t entry, destructor;
    bool counted;
  } cases[] = {{0x5905B, 0x7F5CA, true},    {0x58B00, 0xDED2D, true},   {0x5859D, 0x10513A, false},
               {0x585E0, 0x10871C, false},  {0x58624, 0x1039B8, false}, {0x586A7, 0x1037ED, false},
               {0x58486, 0x105F5A, false},  {0x58640, 0xDEA26, false},  {0x586F9, 0xDED13, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.entry);
    std::vector<std::string> calls;
    Fake<Thiscall, void(uint32_t)>(k.destructor, [&](uint32_t self) { calls.push_back("dtor " + std::to_string(self)); });
    Fake<Cdecl, void(uint32_t)>(0x558D4, [&](uint32_t a) { calls.push_back("delete " + std::to_string(a)); });
    Fake<Cdecl, void(uint32_t)>(0x558B5, [&](uint32_t a) { calls.push_back("free " + std::to_string(a)); });
    for (uint32_t flags : {0u, 1u}) {
      calls.clear();
      c.ecx = 0x5000;
      EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(k.entry, 0x5000u, flags)), 0x5000u);
      // The destructor must come first and the release second, since the object has to be intact
      // while it is destroyed. 20480 is 0x5000 in decimal.
      std::vector<std::string> expected = {"dtor 20480"};
      if (flags) expected.push_back(std::string(k.counted ? "delete" : "free") + " 20480");
      EXPECT_EQ(calls, expected);
    }
  }
}

TEST_F(HeroCopyTest, StateDestructorsReleaseTheirLinks) {
  std::vector<uint32_t> released;
  Fake<Cdecl, uint32_t(uint32_t)>(0x528A8, [&](uint32_t list) {
    released.push_back(list - 0x6000);
    return 0u;
  });
  std::vector<uint32_t> freed;
  Fake<Cdecl, void(uint32_t)>(0x558B5, [&](uint32_t block) { freed.push_back(block); });
  c.ecx = 0x6000;
  Call<Thiscall, void(uint32_t)>(0x57FB5, 0x6000u);
  // Release runs in reverse address order. These are the offsets at which HeroCopyRules expects
  // the handles of state 1.
  EXPECT_EQ(released, (std::vector<uint32_t>{28, 24, 20}));
  for (auto [entry, list] : std::vector<std::pair<uint32_t, uint32_t>>{{0x57FFA, 16}, {0x57F07, 20}, {0x57F2E, 20}}) {
    released.clear();
    c.ecx = 0x6000;
    Call<Thiscall, uint32_t(uint32_t, uint32_t)>(entry, 0x6000u, 1u);
    EXPECT_EQ(released, (std::vector<uint32_t>{list}));
  }
  c.ecx = 0x6000;
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x57FDE, 0x6000u, 0u);
  // The three deleting destructors given 1 freed the state itself; the one given 0 did not.
  EXPECT_EQ(freed, (std::vector<uint32_t>{0x6000, 0x6000, 0x6000}));
}

TEST_F(HeroCopyTest, Accessors) {
  uint32_t h = Alloc(kHeroCharacterSize);
  auto call = [&](uint32_t entry) {
    c.ecx = h;
    return Call<Thiscall, uint32_t(uint32_t)>(entry, h);
  };
  for (auto [entry, offset] : std::vector<std::pair<uint32_t, uint32_t>>{
           {0x58A13, 664}, {0x58A1A, 844}, {0x58A21, 616}, {0x58A28, 832}, {0x59054, 1896}, {0x586F5, 16}})
    EXPECT_EQ(call(entry), h + offset);
  EXPECT_EQ(call(0x58AEC), h + 88);
  c.ecx = 0;
  // A null object must stay null instead of turning into the address 88.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x58AEC, 0u)), 0u);

  // The three float pairs: each setter stores its own float alone, each getter answers it.
  struct FloatPair {
    uint32_t set, get, offset;
    float value;
  };
  for (const FloatPair& k : {FloatPair{0x58A52, 0x58A60, 28, 2.5f}, FloatPair{0x58A8D, 0x58A9E, 396, -7.25f},
                             FloatPair{0x58AA5, 0x58AB6, 392, 1.0e6f}}) {
    SCOPED_TRACE(k.offset);
    // Gives each word from 20 to 400 a marker made from its own offset, so a setter that writes
    // outside its float is caught.
    for (uint32_t at = 20; at < 404; at += 4) memory::Store32(h + at, 0x6F000000u + at);
    c.ecx = h;
    Call<Thiscall, void(uint32_t, float)>(k.set, h, k.value);
    for (uint32_t at = 20; at < 404; at += 4)
      if (at != k.offset) EXPECT_EQ(memory::Load32(h + at), 0x6F000000u + at) << at;
    EXPECT_EQ(memory::LoadF32(h + k.offset), k.value);
    // A new value placed straight into memory shows that the getter reads the field.
    memory::StoreF32(h + k.offset, k.value * 3);
    c.ecx = h;
    EXPECT_EQ((Call<Thiscall, float(uint32_t)>(k.get, h)), k.value * 3);
  }
  c.ecx = h;
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x58A69, h, 7u, 9u);
  c.ecx = h;
  // The pair comes back as one 64-bit value with the first argument in the low half: 7 and 9 give
  // 0x900000007.
  EXPECT_EQ((Call<Thiscall, uint64_t(uint32_t)>(0x58A80, h)), 0x900000007ull);
  c.ecx = h;
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x58ABD, h, 3u, 4u);
  uint32_t out = Alloc(8);
  c.ecx = h;
  Call<Thiscall, void(uint32_t, uint32_t)>(0x58AD4, h, out);
  EXPECT_EQ(memory::Load64(out), 0x400000003ull);
  memory::Store16(h + 72, 0xBEEF);
  // The field is 16 bits wide, so the upper half of the returned word is left out of the
  // comparison.
  EXPECT_EQ(call(0x58A64) & 0xFFFF, 0xBEEFu);

  memory::Store32(h + 464, 5);
  memory::Store16(h + 160, 6);
  // The routine takes the address of the part at +88, while the checks count from the hero: 116 is
  // +28 within that part, 160 is +72 and 464 is +376.
  c.ecx = h + 88;
  Call<Thiscall, void(uint32_t)>(0x58AF8, h + 88);
  EXPECT_EQ(memory::LoadF32(h + 116), 1.0f);
  EXPECT_EQ(memory::Load16(h + 160), 0);
  EXPECT_EQ(memory::Load32(h + 464), 0u);

  uint32_t v = Alloc(12);
  memory::Ref<math::Vec3f>(v) = {1, 2, 3};
  c.ecx = h;
  Call<Thiscall, void(uint32_t, uint32_t)>(0x58475, h, v);
  // Cleared so that the 3.0 checked below can only have come from the getter.
  memory::FillGuest(v, 0, 12);
  c.ecx = h;
  Call<Thiscall, void(uint32_t, uint32_t)>(0x58462, h, v);
  EXPECT_EQ(memory::Ref<math::Vec3f>(v).z, 3.0f);

  c.ecx = h;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x57EF5, h, 77u)), h);
  EXPECT_EQ(memory::Load32(h + 4), 77u);

  // The forwarding method: slot 1 of what slot 38 gives.
  uint32_t part = Alloc(16);
  std::vector<uint32_t> slots(39, 0);
  // Only slot 38 is filled here and only slot 1 in the part's table, so a call through another
  // slot would find 0.
  slots[38] = testing_core::TestRoutine(0);
  uint32_t vt = Alloc(4 * 39);
  for (int i = 0; i < 39; ++i) memory::Store32(vt + 4 * i, slots[i]);
  memory::Store32(h, vt);
  memory::Store32(part, MakeVtable({0, testing_core::TestRoutine(1)}));
  Fake<Thiscall, uint32_t(uint32_t)>(testing_core::TestRoutine(0), [&](uint32_t self) {
    EXPECT_EQ(self, h);
    return part;
  });
  Fake<Thiscall, uint32_t(uint32_t)>(testing_core::TestRoutine(1), [&](uint32_t self) { return self + 100; });
  EXPECT_EQ(call(0x59045), part + 100);
}

}  // namespace
}  // namespace core
