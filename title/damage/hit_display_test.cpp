/*
 * Runs the hit display's routines at their guest addresses and checks the record, the guest
 * globals and the draw calls they leave behind. The base fixture plants the float constants and
 * format strings the routines read, builds one record and replaces the functions they call with
 * fakes. Those fakes log into calls, keys, packs, rects and texts, and take their answers from
 * fixture members that a test changes before a call. Two derived fixtures add textures and a
 * target, one for the panels and one for the large bar. Most state lives in guest memory, so a
 * test sets up its globals before the call and reads them back afterwards.
 */
#include "title/damage/hit_display.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "title/components/test_hit_objects.h"
#include "title/core/packs.h"
#include "title/core/test_missing_items.h"

namespace damage {
namespace {

using components::hit_testing::HitObjectsTest;
using guest::Cdecl;
using guest::Thiscall;

// Holds -12345, the value both displayed ends carry while the bar is unset; construction and reset
// are checked against it.
constexpr uint32_t kDisplayTestMarker = 0x1B47FC;
// Nonzero means one shared view: hits from player 1 or even 5 then land in the first panel.
constexpr uint32_t kDisplayTestSingleView = 0x2C2F8C;
// Handle of the large bar's object. At zero no bar is drawn; when it is set, the panel drawing
// test expects no panels.
constexpr uint32_t kDisplayTestLargeHandle = 0x453A68;
// Buffer for the large bar's 8-bit name. A nonempty buffer is kept as it is, so the name lookup
// runs only while its first byte is zero.
constexpr uint32_t kDisplayTestLargeName = 0x453A18;
constexpr uint32_t kDisplayTestCountdown = 0x2C4B4C;
constexpr uint32_t kDisplayTestViewObject = 0x2C2FA4;

// One logged rectangle draw. The defaulted comparison checks position, layer, colour and edges at
// once, so a change to a single argument fails the test.
struct Rect {
  uint32_t texture;
  int32_t x, y, layer;
  uint32_t colour;
  int32_t left, top, right, bottom;
  bool operator==(const Rect&) const = default;
};

// Shared set-up for the tests. Members below the helpers are either answers for the fakes or logs
// they fill, and both start fresh for each test.
class HitDisplayTest : public HitObjectsTest {
 protected:
  void SetUp() override {
    HitObjectsTest::SetUp();
    PlantF32(kDisplayTestMarker, -12345.0f);
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1B5924, 0.0625f);  // the fade step of the last 15 steps
    PlantF32(0x1B4E60, 128.0f);   // full alpha
    PlantF32(0x1B957C, 64.0f);    // the slide
    PlantF32(0x1B4A00, 0.5f);     // the name's rise over the font height
    PlantF32(0x1B821C, 0.5f);     // the bar's share of its fill texture's height
    PlantF32(0x1B58B4, 0.03125f);  // the bar's fade step
    // Each trio divides lastChange into shrinkSpeed, growSpeed and trailShrink, in that order. A
    // change of 50 pixels gives 25, 10 and 5; one of 200 uses the second trio and gives 50, 25 and
    // 20.
    PlantF32(0x1B4FF8, 2.0f);     // divisors of a change below 100 pixels
    PlantF32(0x1B4A68, 5.0f);
    PlantF32(0x1B49F4, 10.0f);
    PlantF32(0x1B478C, 4.0f);     // divisors of a larger change
    PlantF32(0x1B58D8, 8.0f);
    PlantF32(0x1B49C8, 10.0f);
    PlantString(0x1B9570, "P%d%s");
    PlantString(0x1B9578, "_face");
    // Taken straight from the test's heap, not through the faked allocator, so allocated stays 0
    // and HitDisplayRecord is not set. Tests of routines that find the record through the global
    // must store it there themselves.
    record = Alloc(sizeof(HitDisplayState));
    HitDisplayState::Construct(record);
    InstallFakes();
  }

  HitDisplayState& d() { return memory::Ref<HitDisplayState>(record); }
  // Gives the address of the panel's handle word, while Portrait below gives the word's value; a
  // test loads or stores through the first and compares the second directly.
  uint32_t Handle(int panel) const { return 0x2C4B6C + 4 * uint32_t(panel); }
  uint32_t Portrait(int panel) const { return memory::Load32(0x2C4B00 + 4 * uint32_t(panel)); }
  uint32_t Texture(uint16_t w, uint16_t h) {
    const uint32_t t = Alloc(16);
    memory::Store16(t, w);
    memory::Store16(t + 2, h);
    return t;
  }
  // Reads up to 64 bytes though the field has 32, so a name that lost its terminator shows up as
  // too long instead of being cut to a plausible length here.
  std::string Name(int panel) const {
    return memory::ReadGuestCString(record + offsetof(HitDisplayState, names) + 32 * uint32_t(panel), 64);
  }
  int Count(const std::string& what) const { return int(std::count(calls.begin(), calls.end(), what)); }
  // Also checks that the stack pointer comes back unchanged, since a thiscall callee removes its
  // own stack arguments and a wrong count would upset later calls.
  void Show(uint32_t target, int32_t player) {
    const uint32_t esp = c.esp;
    Call<Thiscall, void(uint32_t, uint32_t, int32_t)>(0x4B575, record, target, player);
    EXPECT_EQ(c.esp, esp);
  }

  uint32_t record = 0;
  // Answers for the target lookups. portraitValue 42 becomes the pack name P42_face, and a
  // packItem of 0 sends the search on to the HUD's directory. With the default wideName the panel
  // shows the target's own name; a test that wants a looked-up name points it at a wide string.
  uint32_t portraitValue = 42, portraitFound = 1, packItem = 0x9100, directoryEntry = 0, wideName = 0x1DFF44;
  // viewMode 1 lets the large bar draw and 2 suppresses it; a nonzero statusFlag holds back all
  // the status panels.
  uint32_t allocated = 0, failAlloc = 0, statusFlag = 0, viewMode = 1;
  std::vector<uint32_t> keys, packNames;
  std::vector<std::string> packs;
  std::vector<Rect> rects;
  std::vector<std::vector<int32_t>> texts;
  std::vector<uint32_t> styles;

 private:
  // Replaces the callees by guest address. A fake must keep the argument list and calling
  // convention of the function it stands for, or arguments and stack go out of step.
  void InstallFakes() {
    // Counts the request before deciding whether to fail it, so failed attempts are included in
    // allocated.
    Fake<Cdecl, uint32_t(uint32_t)>(0x5588D, [this](uint32_t size) {
      EXPECT_EQ(size, 124u);
      ++allocated;
      return failAlloc ? 0u : AllocFilled(size);
    });
    // Stores the key's address itself in the result, which lets the lookup fake below read back
    // which keys it was handed.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x6FC67, [this](uint32_t r, uint32_t key) {
      keys.push_back(key);
      memory::Store32(r, key);
      return r;
    });
    const uint32_t db = Alloc(16);
    // Places the lookup in the eighth slot, index 7; the slots before it are zero, so a call
    // through one of them does not reach the fake.
    memory::Store32(db, MakeVtable({0, 0, 0, 0, 0, 0, 0, components::hit_testing::HitTestEntry(0x310)}));
    Fake<Cdecl, uint32_t()>(0x1C90F, [db] { return db; });
    // Writes the output word only when a portrait is found. On a miss the caller's word stays as
    // it was, so the caller has to go by the returned flag.
    Fake<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        components::hit_testing::HitTestEntry(0x310), [this](uint32_t, uint32_t r1, uint32_t r2, uint32_t r3,
                                                             uint32_t out) {
          keys.push_back(memory::Load32(r1));
          keys.push_back(memory::Load32(r2));
          keys.push_back(memory::Load32(r3));
          if (portraitFound) memory::Store32(out, portraitValue);
          return uint8_t(portraitFound);
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t w) {
      packs.push_back(memory::ReadGuestCString(pack, 256));
      EXPECT_EQ(item, 0x1B9050u);
      EXPECT_EQ(w, 1u);
      return packItem;
    });
    // The second place a portrait is looked for, reached when the pack gives 0. It returns a
    // directory entry, not the picture; the picture's data word is at offset 4 of that entry.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x532E7, [this](uint32_t dir, uint32_t name, uint32_t w) {
      EXPECT_EQ(dir, memory::Load32(0x2C4AAC));
      EXPECT_EQ(name, 0x1B9050u);
      EXPECT_EQ(w, 1u);
      return directoryEntry;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x72D08, [this](uint32_t key) {
      calls.push_back("lookup-name");
      EXPECT_NE(key, 0u);
      return wideName;
    });
    // Copies at most n units and then a terminator, so the destination needs room for n + 1: a
    // limit of 31 fills 32 units.
    Fake<Cdecl, void(uint32_t, uint32_t, int32_t)>(0x3A221, [this](uint32_t dst, uint32_t src, int32_t n) {
      calls.push_back("copy-wide " + std::to_string(n));
      int32_t i = 0;
      for (; i < n && memory::Load16(src + 2 * uint32_t(i)); ++i) memory::Store16(dst + 2 * uint32_t(i), memory::Load16(src + 2 * uint32_t(i)));
      memory::Store16(dst + 2 * uint32_t(i), 0);
    });
    // Keeps the low byte of each unit and has no limit of its own, so the text must already be cut
    // to the destination's size.
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x3A201, [](uint32_t dst, uint32_t src) {
      uint32_t i = 0;
      for (; memory::Load16(src + 2 * i); ++i) memory::Store8(dst + i, uint8_t(memory::Load16(src + 2 * i)));
      memory::Store8(dst + i, 0);
    });
    // These four set the screen geometry. The right-hand panel starts at 1250 - 140 = 1110, its
    // frame ending at 1250, and the large bar is centred on 1280 / 2 = 640.
    Fake<Cdecl, int32_t()>(0x68CF8, [] { return 30; });
    Fake<Cdecl, int32_t()>(0x68D5D, [] { return 1250; });
    Fake<Cdecl, int32_t()>(0x68E32, [] { return 700; });
    Fake<Cdecl, int32_t()>(0x13FCF9, [] { return 1280; });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, int32_t)>(0x3D555, [this](uint32_t f, uint32_t l, uint32_t cl,
                                                                              int32_t flag) {
      styles = {f, l, cl, uint32_t(flag)};
    });
    // A fixed width of 40 makes the name's place easy to work out: a fill at x 74, 100 wide, has
    // its centre at 124, so the text starts at 124 - 20 = 104.
    Fake<Cdecl, int32_t(uint32_t, uint32_t, int32_t)>(0x3D550, [](uint32_t font, uint32_t, int32_t n) {
      EXPECT_EQ(font, memory::Load32(0x2C300C));
      EXPECT_EQ(n, 100000);
      return 40;
    });
    Fake<Cdecl, int32_t()>(0x3D986, [] { return 16; });
    Fake<Cdecl, void(int32_t, int32_t, uint32_t, int32_t)>(0x3E449, [this](int32_t x, int32_t y, uint32_t t, int32_t n) {
      calls.push_back("text " + memory::ReadGuestCString(t, 64));
      texts.push_back({x, y, n});
    });
    Fake<Cdecl, void(int32_t, int32_t, uint32_t, int32_t)>(0x3D9A4, [this](int32_t x, int32_t y, uint32_t t, int32_t n) {
      calls.push_back("centred " + memory::ReadGuestCString(t, 64));
      texts.push_back({x, y, n});
    });
    Fake<Cdecl, void()>(0x140307, [this] { calls.push_back("state"); });
    // Keeps the nine arguments that vary; the last two are expected to be zero in every draw.
    Fake<Cdecl, void(uint32_t, int32_t, int32_t, int32_t, uint32_t, int32_t, int32_t, int32_t, int32_t, uint32_t,
                     uint32_t)>(0x735E7, [this](uint32_t t, int32_t x, int32_t y, int32_t layer, uint32_t colour,
                                                int32_t l, int32_t tp, int32_t r, int32_t b, uint32_t a, uint32_t bb) {
      calls.push_back("rect");
      EXPECT_EQ(a | bb, 0u);
      rects.push_back({t, x, y, layer, colour, l, tp, r, b});
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x104CF5, [this](uint32_t self) {
      EXPECT_EQ(self, memory::Load32(kDisplayTestViewObject));
      return viewMode;
    });
    Fake<Cdecl, uint8_t()>(0x67CB7, [this] { return uint8_t(statusFlag); });
  }
};

TEST_F(HitDisplayTest, TheRecordStartsHiddenWithTheBarUnset) {
  const uint32_t r = Alloc(124);
  // A nonzero fill shows which fields construction writes: the ones it leaves alone still read
  // 0xEE.
  memory::FillGuest(r, 0xEE, 124);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x4B513, r)), r);
  const HitDisplayState& s = memory::Ref<HitDisplayState>(r);
  EXPECT_EQ(s.timers[0], 0);
  EXPECT_EQ(s.timers[1], 0);
  EXPECT_EQ(s.shownEnd, -12345.0f);
  EXPECT_EQ(s.trailingEnd, -12345.0f);
  EXPECT_EQ(s.targetEnd, -1);
  EXPECT_EQ(s.barAlpha, 0);
  EXPECT_EQ(s.alphas[0], 128);
  EXPECT_EQ(s.alphas[1], 128);
  EXPECT_EQ(s.fadeCounter, 0);
  EXPECT_EQ(s.slides[0], 0);
  EXPECT_EQ(s.slides[1], 0);
  EXPECT_EQ(s.filledOnce, 0);
  EXPECT_EQ(uint8_t(s.names[1][31]), 0xEE);  // names and speeds are left
  EXPECT_EQ(s.lastChange, int32_t(0xEEEEEEEE));
}

// A failed allocation is not remembered. The global stays 0, the next call tries again, and the
// call after that returns the stored record, which makes two allocations in all.
TEST_F(HitDisplayTest, TheRecordIsMadeOnceAndAFailedAllocationGivesNone) {
  failAlloc = 1;
  EXPECT_EQ((Call<Cdecl, uint32_t()>(0x4B54F)), 0u);
  EXPECT_EQ(HitDisplayRecord.Get(), 0u);
  failAlloc = 0;
  const uint32_t first = Call<Cdecl, uint32_t()>(0x4B54F);
  ASSERT_NE(first, 0u);
  EXPECT_EQ(memory::Ref<HitDisplayState>(first).targetEnd, -1);
  EXPECT_EQ((Call<Cdecl, uint32_t()>(0x4B54F)), first);
  EXPECT_EQ(allocated, 2u);
}

TEST_F(HitDisplayTest, ANewTargetTakesItsPortraitAndNameAndARefreshedTimer) {
  const uint32_t target = MakeObject({0.0f, 0.0f, 0.0f});
  memory::Store32(target + 44, AllocString("crab"));
  d().timers[0] = 5;
  d().alphas[0] = 7;
  Show(target, 0);
  // The first three entries come from building the keys and the last three from the lookup's
  // arguments. They mirror each other because the keys are built from the last argument to the
  // first.
  EXPECT_EQ(keys, (std::vector<uint32_t>{0x1B4CC8, memory::Load32(target + 44), 0x1B4CD8, 0x1B4CD8,
                                         memory::Load32(target + 44), 0x1B4CC8}));
  EXPECT_EQ(packs, std::vector<std::string>{"P42_face"});
  EXPECT_EQ(Portrait(0), 0x9100u);
  EXPECT_EQ(memory::Load32(Handle(0)), target);
  EXPECT_EQ(Name(0), "crab");
  EXPECT_EQ(d().timers[0], 300);
  EXPECT_EQ(d().alphas[0], 128);
  EXPECT_EQ(d().timers[1], 0);
  // A second hit on it refreshes the timer alone.
  keys.clear();
  calls.clear();
  d().timers[0] = 20;
  d().alphas[0] = 9;
  Show(target, 0);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(d().timers[0], 300);
  EXPECT_EQ(d().alphas[0], 128);
}

// With two views a player number other than 0 or 1 selects no panel, so nothing is indexed with 2
// or -1. In single view the number is ignored.
TEST_F(HitDisplayTest, PanelsFollowThePlayerAndSingleViewUsesTheFirst) {
  struct Case {
    int32_t player;
    uint32_t single;
    int panel;
  };
  const Case cases[] = {{0, 0, 0}, {1, 0, 1}, {1, 1, 0}, {5, 1, 0}, {2, 0, -1}, {-1, 0, -1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.player);
    PlantU32(kDisplayTestSingleView, k.single);
    // A new target and cleared handles for each case, because a target already in its panel takes
    // the short path that only refreshes timer and alpha.
    const uint32_t target = MakeObject({0.0f, 0.0f, 0.0f});
    memory::Store32(target + 44, AllocString("eel"));
    d().timers[0] = d().timers[1] = 0;
    memory::Store32(Handle(0), 0);
    memory::Store32(Handle(1), 0);
    Show(target, k.player);
    for (int p = 0; p < 2; ++p) {
      EXPECT_EQ(d().timers[p], p == k.panel ? 300 : 0);
      EXPECT_EQ(memory::Load32(Handle(p)), p == k.panel ? target : 0u);
    }
  }
}

TEST_F(HitDisplayTest, HiddenTargetsAndTargetsWithoutAPortraitKeepThePanel) {
  const uint32_t old = MakeObject({0.0f, 0.0f, 0.0f});
  memory::Store32(Handle(0), old);
  memory::Store32(0x2C4B00, 0x1234);
  const uint32_t target = MakeObject({0.0f, 0.0f, 0.0f});
  memory::Store32(target + 44, AllocString("bat"));
  Show(0, 0);
  // The mask is given as a low and a high word, so bit 6 of the high word is bit 38. The hit is
  // dropped before a key is even built.
  SetMask(target, 0, 0x40);  // bit 38 without bit 44
  Show(target, 0);
  EXPECT_EQ(d().timers[0], 0);
  EXPECT_TRUE(keys.empty());
  portraitFound = 0;
  SetMask(target, 0, 0x1040);  // bit 44 shows it after all
  // The timer and alpha are refreshed even though the portrait lookup failed, so the panel goes on
  // showing its old target for another 300 steps.
  Show(target, 0);
  EXPECT_EQ(memory::Load32(Handle(0)), old);
  EXPECT_EQ(Portrait(0), 0x1234u);
  EXPECT_TRUE(packs.empty());
  EXPECT_EQ(d().timers[0], 300);
  EXPECT_EQ(d().alphas[0], 128);
}

// A portrait missing from its pack comes from the HUD's pack, unnamed; one the HUD's pack does
// not hold either is none, and named once, with the HUD's pack.
TEST_F(HitDisplayTest, APortraitMissingFromItsPackComesFromTheHudPack) {
  PlantString(0x1B9050, "portrait.tex");
  core::PackCount = 1;
  memory::WriteGuestCString(core::kPackTable, "hud", 16);
  // The same value as the directory word planted below, which ties that directory to the name hud
  // expected in the message.
  core::PackTableEntry(0).data = 0x4440;
  const uint32_t target = MakeObject({0.0f, 0.0f, 0.0f});
  memory::Store32(target + 44, AllocString("owl"));
  packItem = 0;
  PlantU32(0x2C4AAC, 0x4440);
  directoryEntry = Alloc(12);
  memory::Store32(directoryEntry + 4, 0x5550);
  Show(target, 1);
  EXPECT_EQ(Portrait(1), 0x5550u);
  EXPECT_EQ(core_testing::MissingItemLines(LogLines()), std::vector<std::string>{});
  directoryEntry = 0;
  // Two different targets are needed: a second hit on the same one would skip the portrait search,
  // and the single message would prove nothing.
  for (const char* name : {"elk", "yak"}) {
    const uint32_t other = MakeObject({0.0f, 0.0f, 0.0f});
    memory::Store32(other + 44, AllocString(name));
    Show(other, 1);
    EXPECT_EQ(Portrait(1), 0u);
  }
  EXPECT_EQ(core_testing::MissingItemLines(LogLines()),
            std::vector<std::string>{"error: damage: the pack hud holds no picture portrait.tex\n"});
}

TEST_F(HitDisplayTest, NamesAndPackNamesAreCutToTheirFields) {
  const uint32_t target = MakeObject({0.0f, 0.0f, 0.0f});
  const std::string longName = "a very long name for a creature of the deep caves";
  memory::Store32(target + 44, AllocString(longName));
  // Marks the second name, which directly follows the first, so that a write one byte past the
  // first field is seen.
  memory::FillGuest(record + offsetof(HitDisplayState, names) + 32, 0x5A, 32);
  PlantString(0x1B9570, "%0100d");
  Show(target, 0);
  EXPECT_EQ(Name(0), longName.substr(0, 31));
  EXPECT_EQ(memory::Load8(record + offsetof(HitDisplayState, names) + 32), 0x5A);  // the next field is intact
  ASSERT_EQ(packs.size(), 1u);
  EXPECT_EQ(packs[0], std::string(63, '0'));  // the first 63 of 98 zeros and "42"
  // A keyed name is narrowed after a cut to 31 units.
  const uint32_t wide = Alloc(200);
  // Sixty letters, well over the field. The 31 that fit are one alphabet and then ABCDE, with the
  // last byte left for the terminator.
  for (uint32_t i = 0; i < 60; ++i) memory::Store16(wide + 2 * i, uint16_t('A' + i % 26));
  wideName = wide;
  const uint32_t other = MakeObject({0.0f, 0.0f, 0.0f});
  memory::Store32(other + 44, AllocString("yak"));
  Show(other, 1);
  EXPECT_EQ(Count("copy-wide 31"), 1);
  EXPECT_EQ(Name(1), std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDE"));
}

TEST_F(HitDisplayTest, UpdateSlidesInThenFadesAndClearsTheTarget) {
  memory::Store32(Handle(0), MakeObject({0.0f, 0.0f, 0.0f}));
  memory::Store32(Handle(1), MakeObject({0.0f, 0.0f, 0.0f}));
  struct Case {
    int16_t timer;
    int32_t slide, alpha;
    int16_t timerAfter;
    int32_t slideAfter, alphaAfter;
  };
  // Above 15 steps the slide moves by 3 until it is at -55 or beyond, so -54 still goes to -57.
  // From 15 down both values follow the new count: 14 gives 14/16 * 128 = 112 and -14/16 * 64 =
  // -56. At 0 the count stays put, but the results are those of -1: alpha -8 and slide 4.
  const Case cases[] = {{300, 0, 128, 299, -3, 128},    {100, -54, 128, 99, -57, 128},
                        {100, -55, 128, 99, -55, 128},   {16, -57, 128, 15, -57, 128},
                        {15, -57, 128, 14, -56, 112},    {1, -3, 10, 0, 0, 0},
                        {0, -3, 10, 0, 4, -8}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.timer);
    handleSets.clear();
    d().timers[0] = k.timer;
    d().slides[0] = k.slide;
    d().alphas[0] = k.alpha;
    // The second panel is in mid-display in every case, which shows that the first one's fade does
    // not touch it.
    d().timers[1] = 200;
    d().slides[1] = -10;
    Call<Thiscall, void(uint32_t)>(0x4C091, record);
    EXPECT_EQ(d().timers[0], k.timerAfter);
    EXPECT_EQ(d().slides[0], k.slideAfter);
    EXPECT_EQ(d().alphas[0], k.alphaAfter);
    EXPECT_EQ(d().timers[1], 199);
    EXPECT_EQ(d().slides[1], -13);
    // The target is released on the step that finds the timer already at 0, not on the one that
    // brings it there.
    EXPECT_EQ(handleSets, k.timer == 0 ? std::vector<uint32_t>{0} : std::vector<uint32_t>{});
  }
  EXPECT_EQ(memory::Load32(Handle(0)), 0u);
  EXPECT_NE(memory::Load32(Handle(1)), 0u);
}

// Expiry lowers a timer to 15, the count where the fade begins, and never raises it; a panel
// already at 11 or 10 goes on fading from there.
TEST_F(HitDisplayTest, ExpiryCutsAPanelToFifteenAndSlidesHideUnderTheBar) {
  d().timers[0] = 300;
  d().timers[1] = 10;
  Call<Thiscall, void(uint32_t)>(0x4C197, record);
  Call<Thiscall, void(uint32_t)>(0x4C1A3, record);
  EXPECT_EQ(d().timers[0], 15);
  EXPECT_EQ(d().timers[1], 10);
  d().timers[1] = 16;
  Call<Thiscall, void(uint32_t)>(0x4C1A3, record);
  EXPECT_EQ(d().timers[1], 15);
  d().timers[0] = 11;
  Call<Thiscall, void(uint32_t)>(0x4C197, record);
  EXPECT_EQ(d().timers[0], 11);
  EXPECT_EQ(d().timers[1], 15);
  d().slides[0] = -40;
  d().slides[1] = -20;
  EXPECT_EQ((Call<Thiscall, int32_t(uint32_t)>(0x4BC19, record)), -40);
  EXPECT_EQ((Call<Thiscall, int32_t(uint32_t)>(0x4BC32, record)), -20);
  // From here the getters report 0 instead of the stored -40 and -20, so a caller must ask them
  // and not read the slides itself.
  PlantU32(kDisplayTestSingleView, 1);
  EXPECT_EQ((Call<Thiscall, int32_t(uint32_t)>(0x4BC19, record)), 0);
  PlantU32(kDisplayTestSingleView, 2);
  PlantU32(kDisplayTestLargeHandle, 0x77);
  EXPECT_EQ((Call<Thiscall, int32_t(uint32_t)>(0x4BC32, record)), 0);
}

TEST_F(HitDisplayTest, ResetClearsTheBarAndThePanels) {
  // The reset takes no argument and finds the record through the global.
  HitDisplayRecord = record;
  d().targetEnd = 700;
  d().shownEnd = 600.0f;
  d().trailingEnd = 650.0f;
  d().fadeCounter = 12;
  d().filledOnce = 1;
  d().alphas[0] = d().alphas[1] = 90;
  d().timers[0] = d().timers[1] = 90;
  d().slides[1] = -30;
  PlantU32(0x2C4B00, 0x11);
  PlantU32(0x2C4B04, 0x22);
  PlantU16(kDisplayTestCountdown, 77);
  Call<Cdecl, void()>(0x4C1E7);
  EXPECT_EQ(d().targetEnd, -1);
  EXPECT_EQ(d().shownEnd, -12345.0f);
  EXPECT_EQ(d().trailingEnd, -12345.0f);
  EXPECT_EQ(d().fadeCounter, 0);
  EXPECT_EQ(d().filledOnce, 0);
  EXPECT_EQ(d().alphas[1], 0);
  EXPECT_EQ(d().timers[0], 0);
  // The second panel's slide and portrait outlast a reset, while its alpha goes to 0, which is
  // enough to keep it from being drawn.
  EXPECT_EQ(d().slides[1], -30);
  EXPECT_EQ(Portrait(0), 0u);
  EXPECT_EQ(Portrait(1), 0x22u);
  EXPECT_EQ(memory::Load16(kDisplayTestCountdown), 0u);
}

// Both panels are visible, but only the first has a target, at a quarter of its health. The names
// are written straight into the record, so no lookup is involved.
class HitPanelsDrawTest : public HitDisplayTest {
 protected:
  void SetUp() override {
    HitDisplayTest::SetUp();
    PlantU32(0x2C300C, 0x3C3C);
    fill = Texture(100, 10);
    frame = Texture(140, 40);
    PlantU32(0x2C4AFC, fill);
    PlantU32(0x2C4AF8, frame);
    PlantU32(0x2C4B00, Texture(24, 28));
    PlantU32(0x2C4B04, Texture(20, 30));
    first = MakeObject({0.0f, 0.0f, 0.0f});
    SetHealth(first, 25.0f);
    memory::Store32(Handle(0), first);
    std::snprintf(&d().names[0][0], 32, "crab");
    std::snprintf(&d().names[1][0], 32, "eel");
    d().alphas[0] = 0x40;
    d().timers[0] = 100;
    d().alphas[1] = 0x20;
    d().timers[1] = 50;
  }
  void Draw() { Call<Thiscall, void(uint32_t)>(0x4BC4B, record); }
  uint32_t fill = 0, frame = 0, first = 0;
};

TEST_F(HitPanelsDrawTest, EachPanelDrawsItsNameThenPortraitFillAndFrame) {
  Draw();
  EXPECT_EQ(calls, (std::vector<std::string>{"text crab", "state", "rect", "rect", "rect", "text eel", "state", "rect",
                                             "rect", "rect"}));
  // A panel's alpha goes into the top byte over a fixed grey, so 0x40 becomes 0x40808080.
  const uint32_t c0 = 0x40808080, c1 = 0x20808080;
  ASSERT_EQ(rects.size(), 6u);
  // Places are offsets from the frame's corner at 40, 650: the portrait at +4, +3 and the fill at
  // +34, +5. The fill's offset is the same for the second panel, whose portrait is 20 wide instead
  // of 24, so it does not depend on the portrait.
  EXPECT_EQ(rects[0], (Rect{Portrait(0), 44, 653, 6, c0, 44, 653, 68, 681}));
  EXPECT_EQ(rects[1], (Rect{fill, 74, 655, 6, c0, 74, 655, 99, 665}));  // a quarter of the fill
  EXPECT_EQ(rects[2], (Rect{frame, 40, 650, 6, c0, 40, 650, 180, 690}));
  EXPECT_EQ(rects[3], (Rect{Portrait(1), 1114, 653, 6, c1, 1114, 653, 1134, 683}));
  EXPECT_EQ(rects[4], (Rect{fill, 1144, 655, 6, c1, 1144, 655, 1144, 665}));  // no target: empty
  EXPECT_EQ(rects[5], (Rect{frame, 1110, 650, 6, c1, 1110, 650, 1250, 690}));
  // The name centred over the fill and raised by half the font height.
  EXPECT_EQ(texts[0], (std::vector<int32_t>{104, 647, 100000}));
  // The fake keeps the latest style call only, so these are the second panel's values.
  EXPECT_EQ(styles, (std::vector<uint32_t>{0x3C3C, 6, c1, 0xFFFFFFFF}));
  EXPECT_EQ(d().timers[0], 100);
  EXPECT_EQ(d().timers[1], 15);  // an empty panel is cut short
  // A panel already in its last fifteen steps keeps its own count.
  d().timers[1] = 12;
  Draw();
  EXPECT_EQ(d().timers[1], 12);
}

// The move needs a longer timer and a nonzero alpha on the second panel. Its alpha and timer
// replace the first one's and its own go to 0, so a single panel of three rectangles is drawn.
TEST_F(HitPanelsDrawTest, InSingleViewALongerSecondPanelMovesToTheCentre) {
  PlantU32(kDisplayTestSingleView, 1);
  d().timers[1] = 200;
  Draw();
  EXPECT_EQ(d().alphas[0], 0x20);
  EXPECT_EQ(d().timers[0], 200);
  EXPECT_EQ(d().alphas[1], 0);
  EXPECT_EQ(d().timers[1], 0);
  ASSERT_EQ(rects.size(), 3u);
  EXPECT_EQ(rects[2].x, 570);  // 1280 / 2 - 140 / 2
  // A shorter second panel stays.
  rects.clear();
  d().alphas[1] = 0x30;
  d().timers[1] = 100;
  Draw();
  EXPECT_EQ(d().alphas[0], 0x20);
  EXPECT_EQ(rects.size(), 6u);
  // A faded second panel does not move, however long its timer runs.
  rects.clear();
  d().alphas[1] = 0;
  d().timers[1] = 250;
  Draw();
  EXPECT_EQ(d().alphas[0], 0x20);
  EXPECT_EQ(d().timers[0], 200);
  // This panel has no target either, yet keeps its 250: without alpha it is passed over before the
  // cut to 15 steps.
  EXPECT_EQ(d().timers[1], 250);
  EXPECT_EQ(rects.size(), 3u);
}

TEST_F(HitPanelsDrawTest, NothingIsDrawnUnderTheBarOrWithoutAlphaOrPortrait) {
  PlantU32(kDisplayTestLargeHandle, first);
  Draw();
  EXPECT_TRUE(calls.empty());
  PlantU32(kDisplayTestLargeHandle, 0);
  d().alphas[0] = 0;
  PlantU32(0x2C4B04, 0);
  Draw();
  EXPECT_TRUE(calls.empty());
  // The other way round: the first panel without its portrait, the second without alpha.
  d().alphas[0] = 0x40;
  PlantU32(0x2C4B00, 0);
  PlantU32(0x2C4B04, Texture(20, 30));
  d().alphas[1] = 0;
  Draw();
  EXPECT_TRUE(calls.empty());
}

// The frame is 14 pixels wider than the 200-pixel fills, 7 on each side, and the object has three
// quarters of its health. The name buffer is left for the tests to fill.
class LargeBarTest : public HitDisplayTest {
 protected:
  void SetUp() override {
    HitDisplayTest::SetUp();
    PlantU32(0x2C3008, 0x3D3D);
    PlantU32(kDisplayTestViewObject, 0x6600);
    firstFill = Texture(200, 20);
    secondFill = Texture(200, 20);
    frame = Texture(214, 30);
    PlantU32(0x2C4AF0, firstFill);
    PlantU32(0x2C4AF4, secondFill);
    PlantU32(0x2C4AEC, frame);
    boss = MakeObject({0.0f, 0.0f, 0.0f});
    memory::Store32(boss + 44, AllocString("kraken"));
    SetHealth(boss, 75.0f);
    PlantU32(kDisplayTestLargeHandle, boss);
  }
  void Draw() { Call<Thiscall, void(uint32_t)>(0x4B7F2, record); }
  uint32_t firstFill = 0, secondFill = 0, frame = 0, boss = 0;
};

TEST_F(LargeBarTest, TheBarAppearsFullAndGrowsTowardItsEndWithTheLargeDivisors) {
  Draw();
  // m = 640 - 100, start = m - 7; a full bar ends at start + 200; a 200-pixel change.
  EXPECT_EQ(d().targetEnd, 733);
  EXPECT_EQ(d().lastChange, 200);
  EXPECT_EQ(d().shrinkSpeed, 50.0f);
  EXPECT_EQ(d().growSpeed, 25.0f);
  EXPECT_EQ(d().trailShrink, 20.0f);
  // While growing, the shown end moves by growSpeed, 533 + 25, and the trailing end by
  // shrinkSpeed, 533 + 50. The trailing end therefore leads on the way up and lags on the way
  // down.
  EXPECT_EQ(d().shownEnd, 558.0f);
  EXPECT_EQ(d().trailingEnd, 583.0f);
  EXPECT_EQ(LargeBarY.Get(), 645);
  EXPECT_EQ(d().fadeCounter, 1);
  EXPECT_EQ(d().barAlpha, 0);
  EXPECT_EQ(memory::ReadGuestCString(kDisplayTestLargeName, 32), "kraken");
  EXPECT_EQ(calls, (std::vector<std::string>{"lookup-name", "centred kraken", "state", "rect", "rect", "rect"}));
  EXPECT_EQ(texts[0], (std::vector<int32_t>{640, 672, 10000}));
  EXPECT_EQ(styles, (std::vector<uint32_t>{0x3D3D, 6, 0x808080, 0xFFFFFFFF}));
  ASSERT_EQ(rects.size(), 3u);
  // The fill up to the trailing end is drawn first and the one up to the shown end over it, so
  // only the stretch between them shows the first texture. Both right edges are the end plus 8:
  // 583 gives 591 and 558 gives 566.
  EXPECT_EQ(rects[0], (Rect{firstFill, 541, 654, 6, 0xFFFFFF, 541, 654, 591, 644}));
  EXPECT_EQ(rects[1], (Rect{secondFill, 541, 654, 6, 0xFFFFFF, 541, 654, 566, 644}));
  EXPECT_EQ(rects[2], (Rect{frame, 533, 645, 6, 0xD2D2D2, 533, 645, 754, 635}));
}

TEST_F(LargeBarTest, ASmallChangeUsesTheFirstDivisorsAndEndsSnapWhenClose) {
  d().filledOnce = 1;
  d().shownEnd = 733.0f;
  d().trailingEnd = 733.0f;
  d().targetEnd = 733;
  d().fadeCounter = 30;
  d().barAlpha = 128;
  memory::Store8(kDisplayTestLargeName, 'k');
  Draw();
  // Three quarters: the end moves to 683, 50 pixels off.
  EXPECT_EQ(d().targetEnd, 683);
  EXPECT_EQ(d().lastChange, 50);
  EXPECT_EQ(d().shrinkSpeed, 25.0f);
  EXPECT_EQ(d().growSpeed, 10.0f);
  EXPECT_EQ(d().trailShrink, 5.0f);
  EXPECT_EQ(d().shownEnd, 708.0f);
  EXPECT_EQ(d().trailingEnd, 728.0f);
  EXPECT_EQ(Count("lookup-name"), 0);  // the name is kept
  EXPECT_EQ(d().barAlpha, 128);
  // Close to the end, each end snaps to it.
  d().shrinkSpeed = 1.5f;
  d().trailShrink = 3.0f;
  d().shownEnd = 685.0f;
  d().trailingEnd = 690.0f;
  Draw();
  EXPECT_EQ(d().shownEnd, 683.0f);
  EXPECT_EQ(d().trailingEnd, 687.0f);
}

TEST_F(LargeBarTest, AChangeOfAHundredPixelsIsALargeOne) {
  struct Case {
    float shown;
    int32_t change;
    float shrink, grow, trail;
  };
  // The change is measured from the shown end, not from the old target end, which is 733 in both
  // cases: 732 - 633 = 99 takes the first divisors and 733 - 633 = 100 the second.
  const Case cases[] = {{732.0f, 99, 49.5f, 19.8f, 9.9f}, {733.0f, 100, 25.0f, 12.5f, 10.0f}};
  SetHealth(boss, 50.0f);  // the end goes to 533 + 100
  d().filledOnce = 1;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.change);
    d().shownEnd = k.shown;
    d().trailingEnd = 733.0f;
    d().targetEnd = 733;
    Draw();
    EXPECT_EQ(d().targetEnd, 633);
    EXPECT_EQ(d().lastChange, k.change);
    EXPECT_EQ(d().shrinkSpeed, k.shrink);
    EXPECT_EQ(d().growSpeed, k.grow);
    EXPECT_EQ(d().trailShrink, k.trail);
  }
}

TEST_F(LargeBarTest, TheBarFillsOnceThenFadesOutWhenItsObjectIsSpent) {
  d().shownEnd = 700.0f;
  d().trailingEnd = 730.0f;
  d().targetEnd = 733;
  d().shrinkSpeed = 2.0f;  // the trailing end grows by it and lands within 2 of the end
  d().growSpeed = 25.0f;
  d().fadeCounter = 5;
  Draw();
  // 730 + 2 = 732 is near enough to be set to 733 exactly, and the trailing end's arrival is what
  // marks the bar as filled.
  EXPECT_EQ(d().trailingEnd, 733.0f);
  EXPECT_EQ(d().filledOnce, 1);
  EXPECT_EQ(d().barAlpha, 20);  // 5 * (1/32) * 128
  EXPECT_EQ(d().fadeCounter, 6);
  // Spent: the fill runs back to the start, then the bar fades over its counter.
  SetHealth(boss, 0.0f);
  d().shownEnd = d().trailingEnd = 533.0f;
  d().targetEnd = 533;
  d().fadeCounter = 30;
  Draw();
  // Fading out lowers the counter first and uses the new value, 29; fading in uses the old value
  // and raises it afterwards, which is why 5 gave 20 above and not 24.
  EXPECT_EQ(d().barAlpha, 116);  // 128 - (1 - 29/32) * 128
  EXPECT_EQ(d().fadeCounter, 29);
  d().fadeCounter = 0;
  d().barAlpha = 3;
  Draw();
  // At counter 0 the fade-out is over: alpha is no longer written and the counter does not go
  // negative.
  EXPECT_EQ(d().barAlpha, 3);
  EXPECT_EQ(d().fadeCounter, 0);
  // A sliver of health left keeps the bar fading in though its fill stays at the start.
  SetHealth(boss, 0.25f);  // 200 * 0.0025 is under a pixel
  d().fadeCounter = 4;
  Draw();
  EXPECT_EQ(d().targetEnd, 533);
  EXPECT_EQ(d().trailingEnd, 533.0f);
  EXPECT_EQ(d().barAlpha, 16);  // 4 * (1/32) * 128
  // The target end is 533 here just as with no health at all, so the direction of the fade depends
  // on the health itself and not on the length of the fill.
  EXPECT_EQ(d().fadeCounter, 5);
}

TEST_F(LargeBarTest, NoBarWithoutItsObjectForAHiddenObjectOrOutsideTheGame) {
  struct Case {
    uint32_t handle, mask, mode;
  };
  // No object, two different bits in the mask's low word, and a view mode other than 1. In each
  // case the draw leaves before setting up the bar, so the target end is still -1.
  const Case cases[] = {{0, 0, 1}, {1, 0x4, 1}, {1, 0x1, 1}, {1, 0, 2}};
  for (const Case& k : cases) {
    PlantU32(kDisplayTestLargeHandle, k.handle ? boss : 0);
    SetMask(boss, k.mask, 0);
    viewMode = k.mode;
    Draw();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(d().targetEnd, -1);
  }
}

TEST_F(LargeBarTest, StatusPanelsDrawTheBarThenThePanelsUnlessHeldBack) {
  PlantU32(0x2C4AFC, Texture(100, 10));
  PlantU32(0x2C4AF8, Texture(140, 40));
  HitDisplayRecord = record;
  PlantU8(0x2C4AA0, 1);
  Call<Cdecl, void()>(0x4C573);
  // Cleared before the status flag is raised, so each of the two conditions is shown to suppress
  // the drawing by itself.
  PlantU8(0x2C4AA0, 0);
  statusFlag = 1;
  Call<Cdecl, void()>(0x4C573);
  EXPECT_TRUE(calls.empty());
  statusFlag = 0;
  Call<Cdecl, void()>(0x4C573);
  EXPECT_EQ(Count("centred kraken"), 1);
  // Without a record, nothing.
  calls.clear();
  // Clearing the global alone would not do, since the record is made on demand; the allocation has
  // to fail as well for the draw to find none.
  HitDisplayRecord = 0;
  failAlloc = 1;
  Call<Cdecl, void()>(0x4C573);
  EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace damage
