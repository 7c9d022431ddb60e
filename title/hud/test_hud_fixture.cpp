/*
 * Gives HUD tests a controlled guest environment: constants planted at fixed addresses, plus fakes
 * installed at routine addresses that record their arguments and return values the test chooses.
 * SetUp plants the constants; a test then calls the Fake... installers it needs, runs the routine
 * under test and inspects the recording members. The fakes capture the fixture and read its answer
 * members when called, so a test may change those after installing. The text fakes share one log,
 * which therefore also shows the order of calls between services.
 */
#include "title/hud/test_hud_fixture.h"

#include "host/testing/guest_test.h"
#include "title/core/packs.h"

namespace hud::testing_hud {

void HudTest::SetUp() {
  GuestTest::SetUp();
  PlantF32(0x1B47FC, kTestUnset);
  PlantF32(0x1B4FD4, kTestDisplayTime);
  PlantF32(0x1B9604, kTestAlphaGone);
  // This value and the next are reciprocals, 0.25 and 4.0, so converting with one and back with
  // the other is exact.
  PlantF32(0x1B479C, kTestStepSeconds);
  PlantF32(0x1B4948, kTestStepsPerSecond);
  PlantF32(0x1B4E60, kTestFullAlpha);
  PlantF32(0x1B3D48, kTestZero);
  PlantF32(0x1B959C, kTestCloseDelay);
  PlantU32(0x1DE8CC, uint32_t(kTestFadeTarget));
}

// Sizes the block for two bytes a unit plus a two-byte terminator, so a three-unit text takes 8
// bytes.
uint32_t HudTest::Wide(const std::u16string& t) {
  const uint32_t a = Alloc(uint32_t(2 * t.size() + 2));
  for (size_t i = 0; i < t.size(); ++i) memory::Store16(a + 2 * uint32_t(i), t[i]);
  return a;
}

// Stops at the first zero unit or after max units, whichever comes first, so a text without a
// terminator cannot run on endlessly.
std::u16string HudTest::ReadWide(uint32_t a, uint32_t max) {
  std::u16string t;
  for (uint32_t i = 0; i < max && memory::Load16(a + 2 * i); ++i) t += char16_t(memory::Load16(a + 2 * i));
  return t;
}

namespace {
// Narrows each UTF-16 unit to one char without encoding it, so only ASCII text appears unchanged
// in the log lines.
std::string Utf8(const std::u16string& t) { return std::string(t.begin(), t.end()); }
}  // namespace

// Tests compare these lines as text, so a change to a word, the spacing or a number format here
// changes what they must expect.
void HudTest::FakeTextServices() {
  Fake<Cdecl, void(uint32_t, int32_t, uint32_t, int32_t)>(0x3D555, [this](uint32_t font, int32_t layer, uint32_t colour,
                                                                          int32_t flag) {
    char line[96];
    std::snprintf(line, sizeof line, "style %X %d %08X %d", font, layer, colour, flag);
    calls.push_back(line);
  });
  Fake<Cdecl, void(uint32_t, int32_t, int32_t)>(0x3D59B, [this](uint32_t colour, int32_t alpha, int32_t flag) {
    char line[64];
    std::snprintf(line, sizeof line, "font %08X %d %d", colour, alpha, flag);
    calls.push_back(line);
  });
  // Builds one fake for two routines with the same signature; only the leading word tells their
  // lines apart. The captured pointer must outlive the fake, which string literals do.
  auto block = [this](const char* what) {
    return [this, what](int32_t x, int32_t y, uint32_t t, int32_t w, int32_t a, int32_t b, int32_t f) {
      calls.push_back(std::string(what) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
                      Utf8(ReadWide(t)) + " " + std::to_string(w) + " " + std::to_string(a) + " " +
                      std::to_string(b) + " " + std::to_string(f));
      return textHeight;
    };
  };
  Fake<Cdecl, int32_t(int32_t, int32_t, uint32_t, int32_t, int32_t, int32_t, int32_t)>(0x3DA57, block("wtext"));
  Fake<Cdecl, int32_t(int32_t, int32_t, uint32_t, int32_t, int32_t, int32_t, int32_t)>(0x3D750, block("aligned"));
  // The wide flag picks how the text argument is read: 16-bit units or single bytes. A wrong flag
  // would cut ASCII wide text after its first letter, at the zero high byte.
  auto line = [this](const char* what, bool wide) {
    return [this, what, wide](int32_t x, int32_t y, uint32_t t, int32_t n) {
      calls.push_back(std::string(what) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
                      (wide ? Utf8(ReadWide(t)) : Narrow(t)) + " " + std::to_string(n));
    };
  };
  Fake<Cdecl, void(int32_t, int32_t, uint32_t, int32_t)>(0x3DA52, line("queued", true));
  Fake<Cdecl, void(int32_t, int32_t, uint32_t, int32_t)>(0x3D6EE, line("box", true));
  Fake<Cdecl, void(int32_t, int32_t, uint32_t, int32_t)>(0x3E449, line("narrow", false));
  Fake<Cdecl, void(int32_t, int32_t, uint32_t, int32_t)>(0x3D9A4, line("centred", false));
  Fake<Cdecl, int32_t(uint32_t, uint32_t, int32_t)>(0x3D6E9, [this](uint32_t font, uint32_t t, int32_t limit) {
    calls.push_back("measure " + std::to_string(font) + " " + Utf8(ReadWide(t)) + " " + std::to_string(limit));
    return measure;
  });
  Fake<Cdecl, int32_t(uint32_t, uint32_t, int32_t)>(0x3D550, [this](uint32_t font, uint32_t t, int32_t n) {
    calls.push_back("measure-narrow " + std::to_string(font) + " " + Narrow(t) + " " + std::to_string(n));
    return measureNarrow;
  });
  Fake<Cdecl, void()>(0x140307, [this] { calls.push_back("state"); });
  // Counts units up to the terminator, capped at 4096, and leaves no line in the log.
  Fake<Cdecl, uint32_t(uint32_t)>(0x3A29E, [](uint32_t t) { return uint32_t(ReadWide(t, 4096).size()); });
  // Copies at most n units and then writes a terminator, so the destination needs room for n + 1.
  // With n = 3, "ABCDE" becomes "ABC" plus a zero, 8 bytes in all.
  Fake<Cdecl, void(uint32_t, uint32_t, int32_t)>(0x3A221, [this](uint32_t d, uint32_t s, int32_t n) {
    calls.push_back("copy-bounded " + std::to_string(n));
    int32_t i = 0;
    for (; i < n && memory::Load16(s + 2 * uint32_t(i)); ++i) memory::Store16(d + 2 * uint32_t(i), memory::Load16(s + 2 * uint32_t(i)));
    memory::Store16(d + 2 * uint32_t(i), 0);
  });
  Fake<Cdecl, void(uint32_t, uint32_t)>(0x3A1C2, [](uint32_t d, uint32_t s) {
    // Stores before testing, so the terminator is copied too.
    for (;; d += 2, s += 2) {
      memory::Store16(d, memory::Load16(s));
      if (!memory::Load16(s)) break;
    }
  });
  // Widening copy: the source advances one byte while the destination advances two, so byte 0x41
  // is stored as 0x0041.
  Fake<Cdecl, void(uint32_t, uint32_t)>(0x3A1E2, [](uint32_t d, uint32_t s) {
    for (;; ++s, d += 2) {
      memory::Store16(d, memory::Load8(s));
      if (!memory::Load8(s)) break;
    }
  });
  // Matches the whole mask, not single bits: 0x18, both bits together, gives -1 like any other
  // value.
  Fake<Cdecl, int32_t(uint32_t)>(0x46508, [](uint32_t mask) { return mask == 0x8 ? 126 : mask == 0x10 ? 133 : -1; });
}

// The safe area leaves a 5% margin on each side: 64 of 1280 and 36 of 720.
void HudTest::FakeScreen() {
  Fake<Cdecl, int32_t(int32_t)>(0x68CED, [this](int32_t n) {
    lengths.push_back(n);
    return n;
  });
  Fake<Cdecl, int32_t()>(0x68CF8, [] { return 64; });
  Fake<Cdecl, int32_t()>(0x68D5D, [] { return 1216; });
  Fake<Cdecl, int32_t()>(0x68DCD, [] { return 36; });
  Fake<Cdecl, int32_t()>(0x68E32, [] { return 684; });
  // The two unit conversions use different factors, so a result shows which one was used: 10
  // becomes 20 here and 30 from the next.
  Fake<Cdecl, int32_t(int32_t)>(0x68C55, [](int32_t u) { return 2 * u; });
  Fake<Cdecl, int32_t(int32_t)>(0x68C68, [](int32_t u) { return 3 * u; });
  Fake<Cdecl, int32_t()>(0x13FCF9, [] { return 1280; });
  Fake<Cdecl, int32_t()>(0x13FD02, [] { return 720; });
}

void HudTest::FakeSharedScript() {
  sharedSlot = Alloc(4);
  sharedScript = Alloc(16);
  // The object's first word points to its method table, where only index 4 is filled.
  memory::Store32(sharedScript, MakeVtable({0, 0, 0, 0, HudTestEntry(0xF0)}));
  memory::Store32(sharedSlot, sharedScript);
  // Returns the address of the slot, not of the script, so the caller has to load once more to
  // reach the object.
  Fake<Cdecl, uint32_t()>(0x50AAD, [this] { return sharedSlot; });
  Fake<Thiscall, void(uint32_t, uint32_t)>(HudTestEntry(0xF0), [this](uint32_t self, uint32_t name) {
    // A call on any other object is still recorded, but with a prefix that makes a comparison with
    // the plain name fail.
    scriptEntries.push_back((self == sharedScript ? "" : "other ") + Narrow(name));
  });
}

// Fill packTextures before the lookup happens, not necessarily before this call, since the map is
// searched each time.
void HudTest::FakeElementPack(uint32_t pack) {
  PlantU32(0x2C4AB4, pack);
  LoadPackNamed(pack, "hud_elements");
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x532E7, [this, pack](uint32_t dir, uint32_t name, uint32_t exact) {
    EXPECT_EQ(dir, pack);
    EXPECT_EQ(exact, 1u);
    // Recorded before the search, so names that are not found are listed as well.
    packLooked.push_back(Narrow(name));
    const auto t = packTextures.find(Narrow(name));
    if (t == packTextures.end()) return 0u;
    // Each hit allocates a new entry with the texture at offset 4, so two lookups of one name
    // return different addresses.
    const uint32_t entry = Alloc(12);
    memory::Store32(entry + 4, t->second);
    return entry;
  });
}

// Appends a row to the table: rows are 44 bytes, so with two packs loaded the name goes 88 bytes
// past the start. Calling it again with the same name adds another row rather than replacing the
// first.
void HudTest::LoadPackNamed(uint32_t directory, const char* name) {
  const int32_t i = core::PackCount;
  memory::WriteGuestCString(core::kPackTable + 44 * uint32_t(i), name, 16);
  core::PackTableEntry(i).data = directory;
  core::PackCount = i + 1;
}

void HudTest::FakeFramedBox(uint32_t frameSet) {
  Fake<Cdecl, uint32_t(uint32_t, float)>(0x3A851, [this](uint32_t colour, float f) {
    // std::to_string prints six decimals, so a factor of 0.5 is logged as 0.500000.
    calls.push_back("scale " + std::to_string(colour) + " " + std::to_string(f));
    return 0x11223344u;
  });
  Fake<Cdecl, void(int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x72FFA, [this, frameSet](int32_t x, int32_t y, int32_t w, int32_t h, int32_t layer, uint32_t colour,
                                uint32_t a, uint32_t b, uint32_t cc, uint32_t set) {
        // The OR is zero only if all three arguments are zero.
        EXPECT_EQ(a | b | cc, 0u);
        EXPECT_EQ(set, frameSet);
        // Keeps just the latest box. The colour is stored as signed, so 0xFF000000 reads back as
        // -16777216.
        framed = {x, y, w, h, layer, int32_t(colour)};
      });
}

void HudTest::FakeButtonPresses(uint32_t mask) {
  Fake<Cdecl, bool(int32_t, uint32_t, uint32_t)>(0x4CDDC, [this, mask](int32_t player, uint32_t m, uint32_t any) {
    asked.push_back(player);
    EXPECT_EQ(m, mask);
    EXPECT_EQ(any, 0u);
    // Looked up on each call, so a test can press or release a player's button between steps.
    return pressedBy.count(player) != 0;
  });
  Fake<Thiscall, void(uint32_t, uint32_t)>(0x4F41C, [this](uint32_t, uint32_t v) { activated.push_back(v); });
}

// Keeps call order and matches only at the start of a line. The prefix "measure" also selects
// "measure-narrow" lines; "measure " with the trailing space does not.
std::vector<std::string> HudTest::Filtered(const std::string& prefix) const {
  std::vector<std::string> v;
  for (const std::string& s : calls)
    if (s.rfind(prefix, 0) == 0) v.push_back(s);
  return v;
}

}  // namespace hud::testing_hud
