/*
 * Runs the scroll panel's guest routines (scroll, draw, free, build) against guest memory that
 * each test plants by hand, with the calls those routines make replaced by fakes. SetUp installs
 * the text and clip fakes, which append to one ordered log, so a test can check both arguments and
 * call order. The tests then read the panel, its linked line records and the log back through
 * guest addresses. Text is made of 16-bit units ended by a zero unit, and records are chained by
 * address, with zero ending the list.
 */
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"

namespace mainloop {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kScrollAt = 0x2187A;
constexpr uint32_t kDrawAt = 0x218E6;
constexpr uint32_t kFreeLinesAt = 0x21D77;

class ScrollPanelTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B3D48, 0.0f);
    panel = Alloc(84);
    Fake<Cdecl, uint32_t(uint32_t)>(0x3A29E, [](uint32_t s) {
      uint32_t n = 0;
      while (memory::Load16(s + 2 * n) != 0) ++n;
      return n;
    });
    // The unit is compared before the end test, so a search for 0 returns the address of the
    // terminator instead of 0. A unit that is absent gives 0.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x3A2B0, [](uint32_t s, uint32_t unit) {
      for (;; s += 2) {
        if (memory::Load16(s) == unit) return s;
        if (memory::Load16(s) == 0) return 0u;
      }
    });
    // The text calls, each with what it is handed.
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, int32_t)>(
        0x3D555, [this](uint32_t font, uint32_t layer, uint32_t colour, int32_t flag) {
          draws.push_back("style " + PanelHex(font) + " " + std::to_string(layer) + " " + PanelHex(colour) + " " +
                          std::to_string(flag));
        });
    Fake<Cdecl, void(uint32_t, int32_t, float)>(0x3D59B, [this](uint32_t colour, int32_t b, float flag) {
      draws.push_back("font " + PanelHex(colour) + " " + std::to_string(b) + " " + std::to_string(flag));
    });
    Fake<Cdecl, void(int32_t, int32_t, uint32_t, int32_t)>(0x3D6EE, [this](int32_t x, int32_t y, uint32_t text, int32_t n) {
      draws.push_back("box " + std::to_string(x) + " " + std::to_string(y) + " " + Narrow(text) + " " + std::to_string(n));
    });
    Fake<Cdecl, void()>(0x140307, [this] { draws.push_back("queue"); });
    Fake<Cdecl, void(int32_t, int32_t, int32_t, int32_t)>(0x1402C8, [this](int32_t l, int32_t t, int32_t r, int32_t b) {
      draws.push_back("clip " + std::to_string(l) + " " + std::to_string(t) + " " + std::to_string(r) + " " +
                      std::to_string(b));
    });
    Fake<Cdecl, int32_t(int32_t, int32_t, uint32_t, int32_t, int32_t, int32_t, int32_t)>(
        0x3D750, [this](int32_t x, int32_t y, uint32_t text, int32_t width, int32_t low, int32_t wrap, int32_t step) {
          std::u16string row;
          for (uint32_t s = text; memory::Load16(s) != 0; s += 2) row += char16_t(memory::Load16(s));
          rows.push_back({y, row});
          draws.push_back("aligned " + std::to_string(x) + " " + std::to_string(y) + " " + Narrow(text) + " " +
                          std::to_string(width) + " " + std::to_string(low) + " " + std::to_string(wrap) + " " +
                          std::to_string(step));
          // The draw routine moves down by this result, not by the step argument: the rows at 160,
          // 172 and 184 are 12 apart although the step logged is 14.
          return 12;
        });
  }
  static std::string PanelHex(uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "%#x", v);
    return b;
  }
  // Keeps the low byte of each unit, so only single-byte text such as ASCII survives in the log;
  // rows holds the full units for exact comparison.
  static std::string Narrow(uint32_t text) {
    std::string t;
    for (uint32_t s = text; memory::Load16(s) != 0; s += 2) t += char(memory::Load16(s));
    return t;
  }
  // The loop runs one past the last character to write the zero terminator: "Sub" takes 2 * (3 +
  // 1) = 8 bytes.
  uint32_t Wide(const std::u16string& text) {
    const uint32_t at = Alloc(uint32_t(2 * (text.size() + 1)));
    for (size_t i = 0; i <= text.size(); ++i) memory::Store16(at + uint32_t(2 * i), i < text.size() ? text[i] : 0);
    return at;
  }
  // Builds a line record as the routines read it: heading text at +0, body text at +4, next record
  // at +12. Zero stands for no text or no next record. The float at +8 is left unplanted here,
  // since the draw routine fills in a body's height.
  uint32_t Record(uint32_t heading, uint32_t body, uint32_t next = 0) {
    const uint32_t r = Alloc(16);
    PlantU32(r, heading);
    PlantU32(r + 4, body);
    PlantU32(r + 12, next);
    return r;
  }
  struct Row {
    int32_t y;
    std::u16string text;
    bool operator==(const Row&) const = default;
  };
  uint32_t panel = 0;
  std::vector<Row> rows;
  std::vector<std::string> draws;
};

TEST_F(ScrollPanelTest, TwoLineFeedsDrawThreeRows) {
  const uint32_t body = Wide(u"ab\ncd\nef");
  const uint32_t list = Record(Wide(u"Title"), 0, Record(Wide(u"Sub"), 0, Record(0, body)));
  PlantU32(panel, list);
  PlantF32(panel + 4, 100.0f);  // scroll position
  PlantF32(panel + 20, 30.0f);  // title height and subtitle gap
  PlantU32(panel + 36, 10);     // line spacing
  PlantU32(panel + 64, 0);      // box top
  PlantU32(panel + 68, 400);    // box bottom
  // The build routine leaves this byte at 1 once the panel is laid out; a hand-made panel has to
  // set it itself.
  PlantU8(panel + 53, 1);
  PlantU32(0x2C3004, 0xF0A1);  // the caption font
  PlantU32(0x2C3008, 0xF0B2);  // the tip font
  PlantU32(panel + 80, 0xF0C3);
  PlantU32(panel + 72, 0x80112233);  // body colour
  PlantU32(panel + 76, 0x80445566);  // heading colour
  PlantU32(panel + 28, 333);         // centre
  PlantU32(panel + 56, 70);          // box left and right
  PlantU32(panel + 60, 590);
  PlantU32(panel + 32, 520);  // box width
  PlantU32(panel + 40, 500);  // text width
  // Reaches the text call as 14: the fraction is cut off, where rounding would give 15.
  PlantF32(panel + 16, 14.75f);  // row step
  Call<Thiscall, void(uint32_t)>(kDrawAt, panel);
  // The body starts below the title (30) and the subtitle gap (30); each row is 12 high.
  EXPECT_EQ(rows, (std::vector<Row>{{160, u"ab"}, {172, u"cd"}, {184, u"ef"}}));
  // Not full: each record clipped to the box; the title and the subtitle in the tip font, the
  // first record after them (here a body line) in the panel's font and the body colour.
  const std::string clip = "clip 70 0 590 400";
  // The order is part of the check: style and clip open each record, the font entry comes again
  // before every body row, and the queue call closes the record.
  EXPECT_EQ(draws, (std::vector<std::string>{
                       "style 0xf0b2 5 0x80445566 -1", clip, "font 0x80445566 -1 0.000000", "box 333 100 Title 5", "queue",
                       "style 0xf0b2 5 0x80445566 -1", clip, "font 0x80445566 -1 0.000000", "box 333 130 Sub 3", "queue",
                       "style 0xf0c3 5 0x80112233 -1", clip, "font 0x80112233 -1 0.000000",
                       "aligned 333 160 ab 520 -100 500 14", "font 0x80112233 -1 0.000000",
                       "aligned 333 172 cd 520 -100 500 14", "font 0x80112233 -1 0.000000",
                       "aligned 333 184 ef 520 -100 500 14", "queue"}));
  // The text call receives zero-terminated rows, yet the record's own text must come out of the
  // draw with both line feeds in place.
  std::u16string after;
  for (uint32_t s = body; memory::Load16(s) != 0; s += 2) after += char16_t(memory::Load16(s));
  EXPECT_EQ(after, u"ab\ncd\nef");
  EXPECT_EQ(memory::LoadF32(memory::Load32(memory::Load32(list + 12) + 12) + 8), 36.0f);
}

TEST_F(ScrollPanelTest, AFullPanelEndsOnThe601stFrameAfterItsText) {
  // The front end's object chain that the end action is sent to.
  const uint32_t target = Alloc(16), second = Alloc(4), root = Alloc(4);
  // The end action is found by following pointers: the word at 0x46A390 gives root, root gives
  // second, second gives target, and the word at target + 12 is the object that receives the call.
  PlantU32(second, target);
  PlantU32(root, second);
  PlantU32(0x46A390, root);
  PlantU32(target + 12, 0x5150);
  int actions = 0;
  Fake<Thiscall, void(uint32_t, uint32_t)>(0x14FD0C, [&](uint32_t self, uint32_t name) {
    EXPECT_EQ(self, 0x5150u);
    EXPECT_EQ(name, 0x1CBD60u);
    ++actions;
  });
  PlantU8(panel + 52, 1);
  PlantU8(panel + 53, 1);
  PlantF32(panel + 4, -5.0f);   // the text has left the box
  PlantF32(panel + 8, 0.0f);
  PlantF32(panel + 20, 30.0f);
  PlantU32(panel + 68, 400);
  // The first call only notices that the text is gone: it sets +54 and moves the scroll position
  // to box bottom plus title height, 400 + 30 = 430.
  Call<Thiscall, void(uint32_t)>(kScrollAt, panel);
  EXPECT_EQ(memory::Load8(panel + 54), 1);
  EXPECT_EQ(memory::LoadF32(panel + 4), 430.0f);
  // These 600 frames must pass silently; the next call sends the action. Counting the one that
  // found the text gone, that is 602 calls in all.
  for (int frame = 1; frame <= 600; ++frame) Call<Thiscall, void(uint32_t)>(kScrollAt, panel);
  EXPECT_EQ(actions, 0);
  Call<Thiscall, void(uint32_t)>(kScrollAt, panel);
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(memory::Load8(0x46A3AC), 1);
  EXPECT_EQ(memory::Load8(panel + 52), 0);
}

TEST_F(ScrollPanelTest, FreeLinesFreesEveryTextAndRecord) {
  std::vector<uint32_t> freed;
  Fake<Cdecl, void(uint32_t)>(0x558B5, [&](uint32_t a) { freed.push_back(a); });
  // One record has only a heading and the other only a body, so the expected list also shows that
  // a zero text pointer is not passed to the free call.
  const uint32_t b = Record(0, 0x9000), a = Record(0x8000, 0, b);
  PlantU32(panel, a);
  Call<Thiscall, void(uint32_t)>(kFreeLinesAt, panel);
  EXPECT_EQ(freed, (std::vector<uint32_t>{0x8000, a, 0x9000, b}));
  // The cleared head makes a second call find an empty list, so the count stays at 4 and no block
  // is freed twice.
  EXPECT_EQ(memory::Load32(panel), 0u);
  Call<Thiscall, void(uint32_t)>(kFreeLinesAt, panel);
  EXPECT_EQ(freed.size(), 4u);
}


// The line list comes from one text-database table: entry 0 is the title, keys whose third
// character is 't' are headings (entry 1 the subtitle), the others body lines.
TEST_F(ScrollPanelTest, BuildMakesTheLineListFromTheTableAndSizesThePanel) {
  // The two-character "b4" has the terminator as its third character, so it counts as a body line.
  const std::vector<std::string> keys = {"t0t", "s1t", "b2x", "h3t", "b4"};
  const std::vector<std::u16string> texts = {u"Title", u"Sub", u"body", u"Head", u"more"};
  // Four neighbouring callback addresses, 4 bytes apart, serve as virtual methods: slots 19 and 23
  // of the database object and slots 2 and 3 of the lookup object. The other slots hold 0.
  const uint32_t dbSlot19 = dispatch::kHostCallbackBase + 4 * (dispatch::kHostCallbackCount / 2 - 30);
  const uint32_t dbSlot23 = dbSlot19 + 4, lookupSlot2 = dbSlot19 + 8, lookupSlot3 = dbSlot19 + 12;
  std::vector<uint32_t> keyAt;
  for (const std::string& k : keys) keyAt.push_back(AllocString(k));
  const uint32_t db = Alloc(4), lookup = Alloc(4);
  PlantU32(db, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, dbSlot19, 0, 0, 0, dbSlot23}));
  PlantU32(lookup, MakeVtable({0, 0, lookupSlot2, lookupSlot3}));
  Fake<Cdecl, uint32_t()>(0x1C90F, [db] { return db; });
  Fake<Cdecl, uint32_t()>(0x113CA, [lookup] { return lookup; });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x6FC67, [](uint32_t record, uint32_t key) {
    EXPECT_EQ(key, 0x1B5228u);
    // Slot 19 checks this word to show that the record it receives was prepared by this call.
    memory::Store32(record, key);  // the record remembers its key
    return record;
  });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(dbSlot19, [&](uint32_t d, uint32_t record) {
    EXPECT_EQ(d, db);
    EXPECT_EQ(memory::Load32(record), 0x1B5228u) << "a lookup record of the table's key";
    return uint32_t(keys.size());
  });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(dbSlot23, [&](uint32_t d, uint32_t, uint32_t i) {
    EXPECT_EQ(d, db);
    return keyAt[i];
  });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(lookupSlot2, [&](uint32_t, uint32_t key, uint32_t) {
    EXPECT_EQ(key, keyAt[0]);
    return Wide(texts[0]);
  });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      lookupSlot3, [&](uint32_t, uint32_t key, uint32_t buffer, uint32_t room, uint32_t) {
        EXPECT_EQ(room, 1024u);
        const std::u16string& t = texts[size_t(std::find(keyAt.begin(), keyAt.end(), key) - keyAt.begin())];
        for (size_t i = 0; i <= t.size(); ++i) memory::Store16(buffer + uint32_t(2 * i), i < t.size() ? t[i] : 0);
        return buffer;
      });
  int frees = 0;
  // Records and texts come from storage filled with a marker: every field the build leaves
  // must be written.
  std::vector<uint32_t> recordSizes, textSizes;
  std::vector<uint32_t> built;  // the records and texts allocated, each freed by the next build
  Fake<Cdecl, uint32_t(uint32_t)>(0x5588D, [&](uint32_t size) {
    recordSizes.push_back(size);
    built.push_back(AllocFilled(size));
    return built.back();
  });
  Fake<Cdecl, uint32_t(uint32_t)>(0x558A1, [&](uint32_t size) {
    textSizes.push_back(size);
    built.push_back(AllocFilled(size));
    return built.back();
  });
  Fake<Cdecl, void(uint32_t)>(0x558B5, [&](uint32_t block) {
    EXPECT_NE(std::find(built.begin(), built.end(), block), built.end()) << block;
    ++frees;
  });
  Fake<Cdecl, void(uint32_t, uint32_t)>(0x3A1C2, [](uint32_t d, uint32_t s) {
    for (;; d += 2, s += 2) {
      memory::Store16(d, memory::Load16(s));
      if (memory::Load16(s) == 0) break;
    }
  });
  // With the eight sizes planted as 1 to 8, this factor gives 10 to 80, so each expected panel
  // field tells exactly which size it came from.
  Fake<Cdecl, double(float)>(0x68CB4, [](float v) { return double(v) * 10.0; });
  Fake<Cdecl, int32_t(int32_t)>(0x68C55, [](int32_t u) { return u; });
  Fake<Cdecl, int32_t(int32_t)>(0x68C68, [](int32_t u) { return 2 * u; });
  Fake<Cdecl, int32_t()>(0x68DCD, [] { return 0; });
  Fake<Cdecl, int32_t()>(0x68E32, [] { return 480; });
  Fake<Cdecl, int32_t()>(0x13FCF9, [] { return 640; });
  Fake<Cdecl, int32_t()>(0x13FD02, [] { return 480; });
  const uint32_t sizes[8] = {0x1B5218, 0x1B4FEC, 0x1B4A68, 0x1B5214, 0x1B5224, 0x1B5220, 0x1B4E0C, 0x1B521C};
  for (uint32_t i = 0; i < 8; ++i) PlantF32(sizes[i], float(i + 1));
  struct Case {
    uint8_t wide, full;
    // titleRecord is the height at +8 of the first record: the full title height of 40 when full
    // is 1, the plain title height of 70 when full is 0.
    float gap, rowStep, title, fullTitle, titleRecord;
  } cases[] = {{0, 1, 10, 20, 30, 40, 40}, {1, 0, 50, 60, 70, 80, 70}};
  for (const Case& k : cases) {
    // Selects the set of sizes: 0 uses the first four, giving 10 to 40, and 1 the last four,
    // giving 50 to 80.
    PlantU8(0x46A3AF, k.wide);
    const int freesBefore = frees;
    recordSizes.clear();
    textSizes.clear();
    Call<Thiscall, void(uint32_t, uint32_t)>(0x21DBC, panel, k.full);
    EXPECT_EQ(memory::LoadF32(panel + 12), k.gap);
    EXPECT_EQ(memory::LoadF32(panel + 16), k.rowStep);
    EXPECT_EQ(memory::LoadF32(panel + 20), k.title);
    EXPECT_EQ(memory::LoadF32(panel + 24), k.fullTitle);
    EXPECT_EQ(int32_t(memory::Load32(panel + 36)), 44);
    EXPECT_EQ(memory::Load8(panel + 52), k.full);
    EXPECT_EQ(memory::Load8(panel + 53), 1);  // laid out
    // Each record 16 bytes; each text copy two bytes a unit and two for the terminator.
    EXPECT_EQ(recordSizes, std::vector<uint32_t>(5, 16u));
    // "Title" has five units, so (5 + 1) * 2 = 12 bytes; "Sub" takes 8 and the four-letter texts
    // 10 each.
    EXPECT_EQ(textSizes, (std::vector<uint32_t>{12, 8, 10, 10, 10}));
    std::vector<std::pair<char, std::u16string>> lines;
    uint32_t w = memory::Load32(panel);
    EXPECT_EQ(memory::LoadF32(w + 8), k.titleRecord);
    for (uint32_t n = 0; w != 0; w = memory::Load32(w + 12), ++n) {
      const uint32_t h = memory::Load32(w), b = memory::Load32(w + 4);
      EXPECT_TRUE((h == 0) != (b == 0)) << n;  // exactly one text
      // Heights other than the title's start at zero; drawing fills in a body record's height
      // later.
      if (n > 0) EXPECT_EQ(memory::LoadF32(w + 8), 0.0f) << n;
      std::u16string t;
      for (uint32_t s = h ? h : b; memory::Load16(s) != 0; s += 2) t += char16_t(memory::Load16(s));
      lines.push_back({h ? 'h' : 'b', t});
    }
    EXPECT_EQ(lines, (std::vector<std::pair<char, std::u16string>>{
                         {'h', u"Title"}, {'h', u"Sub"}, {'b', u"body"}, {'h', u"Head"}, {'b', u"more"}}));
    if (k.wide) EXPECT_EQ(frees - freesBefore, 10);  // the first build's five records and texts
  }
}

}  // namespace
}  // namespace mainloop
