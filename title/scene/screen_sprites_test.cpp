/*
 * Calls the sprite and panel routines through their guest addresses and checks the draw commands
 * they queue. The fixture replaces two routines they depend on: the allocator of command records,
 * which logs its arguments and hands out a new record, and the picture lookup, which answers from
 * a map the test fills. A test registers pictures, makes a call, then reads the records back,
 * since a routine fills its record only after the allocator has returned. Log and map belong to
 * the fixture, so a test that checks several calls one by one clears the log between them.
 */
#include "title/scene/screen_sprites.h"

#include <map>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/platform/entries.h"
#include "title/core/test_missing_items.h"

namespace scene {
namespace {

using guest::Cdecl;
using platform::DrawCommandRecord;

// The arguments of one allocator call and the guest address of the record it was given.
struct Queued {
  int32_t layer;
  uint32_t after, flags, owner, record;
};

class ScreenSpritesTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantU32(0x1DFF64, 0x1F7);  // the depth-write word: its low byte goes into each record
    PlantU32(0x1DE298, 5000);   // enough drawing budget for a panel
    // A full pool answers 0 before anything is logged, so `queued` holds only calls that received
    // a record.
    Fake<Cdecl, uint32_t(int32_t, uint32_t, uint32_t, uint32_t)>(
        0x14018E, [this](int32_t layer, uint32_t after, uint32_t flags, uint32_t owner) {
          if (full) return 0u;
          const uint32_t r = Alloc(64);
          // The fill makes a field the routine leaves alone recognisable: it still reads 0xA5 in
          // each byte.
          memory::FillGuest(r, 0xA5, 64);
          queued.push_back({layer, after, flags, owner, r});
          return r;
        });
    // Pictures are found by the item name's address alone, and the pack is only logged. Failed
    // lookups are logged too, so `looked` counts requests, not finds.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t load) {
      looked.push_back({pack, item, load});
      auto it = pictures.find(item);
      return it == pictures.end() ? 0u : it->second;
    });
  }

  static const DrawCommandRecord& Rec(const Queued& q) { return memory::Ref<DrawCommandRecord>(q.record); }
  // Registers a texture whose first two 16-bit words are width and height, the words from which
  // the panel code takes its tile sizes.
  uint32_t Picture(uint32_t item, int16_t w, int16_t h) {
    const uint32_t t = Alloc(64);
    PlantU16(t, uint16_t(w));
    PlantU16(t + 2, uint16_t(h));
    pictures[item] = t;
    return t;
  }
  // A skin with its own pack and names; its pictures have the sizes given (corners, edges,
  // centre).
  uint32_t Skin(int32_t alpha, int16_t corner, int16_t tileW, int16_t tileH) {
    const uint32_t s = Alloc(sizeof(PanelSkin));
    // Noise in the bytes no field below sets, so a panel that came to depend on them would show
    // it.
    memory::FillGuest(s, 0x5C, sizeof(PanelSkin));
    PanelSkin& k = memory::Ref<PanelSkin>(s);
    k.pack = AllocString("panelpack");
    for (uint32_t i = 0; i < kPanelPieces; ++i) {
      // The names count from 1 while the index counts from 0: items[3] is "piece4".
      k.items[i] = AllocString("piece" + std::to_string(i + 1));
      // `piece` follows the latest skin, so commands of an earlier skin must be read before
      // another one is made.
      piece[i] = i == kPanelCentre ? Picture(k.items[i], tileW, tileH) : Picture(k.items[i], corner, corner);
    }
    k.topAlpha = alpha;
    return s;
  }
  // The layer is fixed at 3, which Commands() expects of each record it reads.
  void Panel(int32_t x, int32_t y, int32_t w, int32_t h, int32_t style, int32_t noFill, int32_t noFrame,
             uint32_t skin, uint32_t colour = 0xFF102030) {
    Call<Cdecl, void(int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t, int32_t, int32_t, uint32_t)>(
        0x72FFA, x, y, w, h, 3, colour, style, noFill, noFrame, skin);
    // The callee must leave the guest stack pointer where the call found it.
    EXPECT_EQ(c.esp, kStackTop);
  }
  struct Drawn {
    uint32_t piece;  // index of the picture, kPanelPieces when unknown
    uint32_t type;
    int32_t x, y;
    uint32_t colour;
    int32_t clip[4];
  };
  // Turns the log into panel terms, in the order of drawing. A record's owner is matched against
  // `piece` to learn which picture it shows.
  std::vector<Drawn> Commands() const {
    std::vector<Drawn> out;
    for (const Queued& q : queued) {
      const DrawCommandRecord& r = Rec(q);
      uint32_t p = kPanelPieces;
      for (uint32_t i = 0; i < kPanelPieces; ++i)
        if (piece[i] == r.owner) p = i;
      Drawn d{p, r.type, int32_t(r.x), int32_t(r.y), r.colour, {}};
      // Only a clipped command has a rectangle; in a plain one these words still hold the fill, so
      // its clip stays zero.
      if (r.type == 1) {
        for (int i = 0; i < 4; ++i) d.clip[i] = int32_t(r.p[i]);
        EXPECT_EQ(r.e, 0);
        EXPECT_EQ(r.f, 0);
      }
      EXPECT_EQ(q.layer, 3);
      EXPECT_EQ(q.flags, 1u);
      EXPECT_EQ(r.owner, q.owner);
      out.push_back(d);
    }
    return out;
  }
  static void ExpectClip(const Drawn& d, int32_t l, int32_t t, int32_t r, int32_t b) {
    EXPECT_EQ(d.clip[0], l);
    EXPECT_EQ(d.clip[1], t);
    EXPECT_EQ(d.clip[2], r);
    EXPECT_EQ(d.clip[3], b);
  }

  struct Looked {
    uint32_t pack, item, load;
  };
  std::vector<Queued> queued;
  std::vector<Looked> looked;
  // Item name address to texture address; an item absent here reads as a missing picture.
  std::map<uint32_t, uint32_t> pictures;
  uint32_t piece[kPanelPieces] = {};
  bool full = false;
};

TEST_F(ScreenSpritesTest, SpritesFillTheirCommandKinds) {
  const uint32_t texture = Alloc(64);
  struct Case {
    uint32_t at;
    bool clipped;
  };
  // Each kind is called at two addresses, the routine and the entry that forwards to it, and both
  // must give the same record.
  for (const Case k : {Case{0x72F9A, false}, Case{0x72FB8, false}, Case{0x72FC1, true}, Case{0x735E7, true}}) {
    queued.clear();
    if (k.clipped)
      Call<Cdecl, void(uint32_t, int32_t, int32_t, int32_t, uint32_t, int32_t, int32_t, int32_t, int32_t, uint32_t,
                       uint32_t)>(k.at, texture, -12, 34, 6, 0x80A0B0C0u, 5, 6, 70, 80, 0x101, 0x2FE);
    else
      Call<Cdecl, void(uint32_t, int32_t, int32_t, int32_t, uint32_t)>(k.at, texture, -12, 34, 6, 0x80A0B0C0u);
    EXPECT_EQ(c.esp, kStackTop);
    ASSERT_EQ(queued.size(), 1u) << std::hex << k.at;
    const Queued& q = queued[0];
    EXPECT_EQ(q.layer, 6);
    EXPECT_EQ(q.after, 0u);
    EXPECT_EQ(q.flags, 1u);
    EXPECT_EQ(q.owner, texture);
    const DrawCommandRecord& r = Rec(q);
    EXPECT_EQ(r.type, k.clipped ? 1u : 0u);
    EXPECT_EQ(r.owner, texture);
    EXPECT_EQ(int32_t(r.x), -12);
    EXPECT_EQ(int32_t(r.y), 34);
    EXPECT_EQ(r.colour, 0x80A0B0C0u);
    // The low byte of the planted 0x1F7 is 0xF7, which the signed field holds as -9.
    EXPECT_EQ(r.depth, int8_t(0xF7));
    if (k.clipped) {
      EXPECT_EQ(r.p[0], 5u);
      EXPECT_EQ(r.p[1], 6u);
      EXPECT_EQ(r.p[2], 70u);
      EXPECT_EQ(r.p[3], 80u);
      EXPECT_EQ(r.e, 0x01);  // the low bytes of the two words
      EXPECT_EQ(r.f, 0xFE);
    } else {
      EXPECT_EQ(r.p[0], 0xA5A5A5A5u);  // a plain sprite leaves the rectangle alone
    }
  }
}

TEST_F(ScreenSpritesTest, QuadStoresItsFloatsByMeaning) {
  const uint32_t texture = Alloc(64);
  // The argument order differs from the record's: the caller's word comes last here but is stored
  // between angle and scale. Distinct values make a swap visible, and each is exact in a float, so
  // plain equality holds.
  Call<Cdecl, void(uint32_t, float, float, float, float, int32_t, uint32_t, float)>(0x72F5D, texture, 12.5f, -3.25f,
                                                                                    90.0f, 1.5f, 5, 0x40FFFFFFu, 7.75f);
  EXPECT_EQ(c.esp, kStackTop);
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].layer, 5);
  EXPECT_EQ(queued[0].flags, 1u);
  EXPECT_EQ(queued[0].owner, texture);
  const uint32_t r = queued[0].record;
  EXPECT_EQ(Rec(queued[0]).type, 9u);
  EXPECT_EQ(memory::LoadF32(r + offsetof(DrawCommandRecord, x)), 12.5f);
  EXPECT_EQ(memory::LoadF32(r + offsetof(DrawCommandRecord, y)), -3.25f);
  EXPECT_EQ(memory::LoadF32(r + offsetof(DrawCommandRecord, p)), 90.0f);      // angle
  EXPECT_EQ(memory::LoadF32(r + offsetof(DrawCommandRecord, p) + 4), 7.75f);  // the caller's word
  EXPECT_EQ(memory::LoadF32(r + offsetof(DrawCommandRecord, p) + 8), 1.5f);   // scale
  EXPECT_EQ(Rec(queued[0]).colour, 0x40FFFFFFu);
  EXPECT_EQ(Rec(queued[0]).owner, texture);
  EXPECT_EQ(Rec(queued[0]).depth, int8_t(0xF7));
}

TEST_F(ScreenSpritesTest, AFullPoolQueuesNothingAndWritesNothing) {
  full = true;
  const uint32_t texture = Alloc(64);
  Call<Cdecl, void(uint32_t, int32_t, int32_t, int32_t, uint32_t)>(0x72F9A, texture, 1, 2, 3, 4);
  Call<Cdecl, void(uint32_t, float, float, float, float, int32_t, uint32_t, float)>(0x72F5D, texture, 1.0f, 2.0f, 3.0f,
                                                                                    4.0f, 5, 6, 7.0f);
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_TRUE(queued.empty());
}

TEST_F(ScreenSpritesTest, ALowPanelIsDrawnTwoCornersHighWithTheSkinAlphaOnItsTopRow) {
  // With corners of 8 the height 10 is raised to 2 * 8 = 16, which puts the bottom row at 200 + 16
  // - 8 = 208 and the right corners at 100 + 40 - 8 = 132. Edge tiles run while o < 40 - 16 = 24,
  // so o is 0, 8 and 16.
  const uint32_t skin = Skin(128, 8, 5, 6);
  Panel(100, 200, 40, 10, 0, 0, 0, skin);
  ASSERT_EQ(looked.size(), 9u);
  for (uint32_t i = 0; i < kPanelPieces; ++i) {
    EXPECT_EQ(looked[i].pack, memory::Ref<PanelSkin>(skin).pack);
    EXPECT_EQ(looked[i].item, memory::Ref<PanelSkin>(skin).items[i]);
    EXPECT_EQ(looked[i].load, 1u);
  }
  const std::vector<Drawn> d = Commands();
  // Bottom corners, top corners, then the top and bottom edges in turn; no sides and no
  // centre rows, since the panel is exactly two corners high.
  ASSERT_EQ(d.size(), 10u);
  // The skin's alpha 128 is 0x80 and replaces only the top byte of the colour.
  const uint32_t plain = 0xFF102030, topRow = 0x80102030;
  struct Want {
    uint32_t piece, type;
    int32_t x, y;
    uint32_t colour;
  };
  const Want want[] = {
      {kPanelBottomLeft, 0, 100, 208, plain}, {kPanelBottomRight, 0, 132, 208, plain},
      {kPanelTopLeft, 0, 100, 200, topRow},   {kPanelTopRight, 0, 132, 200, topRow},
      {kPanelTop, 1, 108, 200, topRow},       {kPanelBottom, 1, 108, 208, plain},
      {kPanelTop, 1, 116, 200, topRow},       {kPanelBottom, 1, 116, 208, plain},
      {kPanelTop, 1, 124, 200, topRow},       {kPanelBottom, 1, 124, 208, plain},
  };
  for (size_t i = 0; i < d.size(); ++i) {
    EXPECT_EQ(d[i].piece, want[i].piece) << i;
    EXPECT_EQ(d[i].type, want[i].type) << i;
    EXPECT_EQ(d[i].x, want[i].x) << i;
    EXPECT_EQ(d[i].y, want[i].y) << i;
    EXPECT_EQ(d[i].colour, want[i].colour) << i;
  }
  // The top edge is clipped at the lower corners' top, 208, and the bottom edge at the panel's
  // end, 216; both stop at the right corner, 132.
  ExpectClip(d[4], 100, 200, 132, 208);
  ExpectClip(d[5], 100, 200, 132, 216);
}

TEST_F(ScreenSpritesTest, WideStylePanelReachesUnderTheFrame) {
  const uint32_t skin = Skin(0, 8, 16, 16);  // alpha 0: the top row keeps the colour
  Panel(10, 20, 30, 20, kPanelWideStyle, 0, 0, skin, 0xC0112233);
  const std::vector<Drawn> d = Commands();
  // 4 corners, 2 top and 2 bottom edges (o < 14), 1 pair of sides (o < 4), then the centre:
  // rows r <= 54 (0, 16, 32, 48) by columns c < 66 (0, 16, 32, 48, 64).
  ASSERT_EQ(d.size(), 4u + 4u + 2u + 20u);
  for (const Drawn& e : d) EXPECT_EQ(e.colour, 0xC0112233u);
  // Its right limit is 10 + 30 - 8 + 4 = 36, where the plain style would stop at 32.
  ExpectClip(d[5], 10, 20, 36, 40);  // the bottom edge reaches 4 further right
  EXPECT_EQ(d[8].piece, kPanelLeft);
  EXPECT_EQ(d[8].x, 10);
  EXPECT_EQ(d[8].y, 28);
  ExpectClip(d[8], 10, 20, 40, 32);
  EXPECT_EQ(d[9].piece, kPanelRight);
  EXPECT_EQ(d[9].x, 32);
  for (int r = 0; r < 4; ++r)
    for (int col = 0; col < 5; ++col) {
      // The centre tiles follow the ten frame commands, row by row with five columns each.
      const Drawn& t = d[10 + 5 * r + col];
      EXPECT_EQ(t.piece, kPanelCentre);
      EXPECT_EQ(t.type, 1u);
      EXPECT_EQ(t.x, 10 + 8 - 25 + 16 * col);
      EXPECT_EQ(t.y, 20 + 8 - 26 + 16 * r);
      ExpectClip(t, 10, 20, 10 + 30 - 8 + 26, 20 + 20 - 8 + 26);
    }
  // The last row may start exactly at H + 50 - 2w: with 9-pixel rows, r = 0, 9, ..., 54.
  queued.clear();
  // The frame is off, so the queue holds centre tiles alone. The row at 54 exists because the row
  // loop includes its bound; the column loop does not.
  Panel(10, 20, 30, 20, kPanelWideStyle, 0, 1, Skin(0, 8, 16, 9));
  const std::vector<Drawn> rows = Commands();
  ASSERT_EQ(rows.size(), 7u * 5u);
  EXPECT_EQ(rows.back().y, 20 + 8 - 26 + 54);
}

TEST_F(ScreenSpritesTest, CentreOnlyWithoutAFrameAndNoTilesAcrossAPanelTwoCornersWide) {
  const uint32_t skin = Skin(0, 8, 10, 7);
  // The tile is 10 by 7, so the row at 14 and the column at 30 fall outside. The clip ends at 50 +
  // 40 - 8 = 82 and 60 + 30 - 8 = 82.
  Panel(50, 60, 40, 30, 0, 0, 1, skin);
  std::vector<Drawn> d = Commands();
  ASSERT_EQ(d.size(), 6u);  // rows 0, 7 (r < 14) by columns 0, 10, 20 (c < 24)
  for (size_t i = 0; i < d.size(); ++i) {
    EXPECT_EQ(d[i].piece, kPanelCentre);
    EXPECT_EQ(d[i].x, 58 + 10 * int32_t(i % 3));
    EXPECT_EQ(d[i].y, 68 + 7 * int32_t(i / 3));
    ExpectClip(d[i], 50, 60, 82, 82);
  }
  queued.clear();
  // Edges and centre have 16 - 2 * 8 = 0 pixels to cover, while the sides run while o < 30 - 16 =
  // 14, giving o = 0 and 8.
  Panel(50, 60, 16, 30, 0, 0, 0, skin);  // exactly two corners wide: corners and sides only
  d = Commands();
  ASSERT_EQ(d.size(), 4u + 2u * 2u);
  for (size_t i = 4; i < d.size(); ++i) EXPECT_TRUE(d[i].piece == kPanelLeft || d[i].piece == kPanelRight);
  queued.clear();
  Panel(50, 60, 40, 30, 0, 1, 1, skin);
  EXPECT_TRUE(queued.empty());
}

TEST_F(ScreenSpritesTest, DefaultPicturesAndTheDrawingBudget) {
  for (uint32_t i = 0; i < kPanelPieces; ++i) piece[i] = Picture(kPanelDefaultItems[i], 8, 8);
  struct Case {
    int32_t budget, counterA, counterB;
    bool drawn;
  };
  // A panel is drawn when the budget less an eighth of the counters' difference is at least 3000.
  // The shift rounds down, so a difference of 9 costs 1, and -80 adds 10 to reach exactly 3000.
  const Case cases[] = {
      {3000, 70, 70, true}, {3001, 79, 70, true},  // (79 - 70) >> 3 = 1
      {3001, 86, 70, false},                       // 3001 - 2 = 2999
      {2999, 0, 0, false},  {2990, -80, 0, true},  // a negative difference adds
  };
  for (const Case& k : cases) {
    queued.clear();
    looked.clear();
    PlantU32(0x1DE298, uint32_t(k.budget));
    PlantU32(0x2AFCD8, uint32_t(k.counterA));
    PlantU32(0x2AFCF4, uint32_t(k.counterB));
    Panel(0, 0, 16, 16, 0, 0, 0, 0);
    EXPECT_EQ(!queued.empty(), k.drawn) << k.budget << " " << k.counterA;
    // The budget is weighed before the pictures are looked up, so a refused panel makes no
    // request.
    EXPECT_EQ(looked.size(), k.drawn ? 9u : 0u);
  }
  // This reads the log of the last case above, so that case must be one that draws.
  for (uint32_t i = 0; i < kPanelPieces; ++i) {
    EXPECT_EQ(looked[i].pack, 0x1B979Cu);
    EXPECT_EQ(looked[i].item, kPanelDefaultItems[i]);
  }
}

// A piece of a skin that its pack does not hold is drawn as none and named once, with the
// skin's pack, however many panels use the skin; the pieces it holds are not named.
TEST_F(ScreenSpritesTest, APieceTheSkinsPackDoesNotHoldIsNamedOnce) {
  const uint32_t skin = Skin(0, 8, 8, 8);
  pictures.erase(memory::Ref<PanelSkin>(skin).items[3]);
  Panel(0, 0, 64, 48, 0, 0, 0, skin);
  Panel(10, 10, 64, 48, 0, 0, 0, skin);
  // Both panels ask for their nine pictures again; only the message is limited to one.
  ASSERT_EQ(looked.size(), 2 * kPanelPieces);
  EXPECT_EQ(looked[3].item, memory::Ref<PanelSkin>(skin).items[3]);
  EXPECT_EQ(core_testing::MissingItemLines(LogLines()),
            std::vector<std::string>{"error: scene: the pack panelpack holds no picture piece4\n"});
}

TEST_F(ScreenSpritesTest, MissingPicturesDoNotStallThePanel) {
  // No picture is found: every size reads 0 and no run of tiles can advance.
  Panel(0, 0, 64, 48, 0, 0, 0, 0);
  EXPECT_EQ(queued.size(), 4u);  // the four corners only
  queued.clear();
  // With a corner of 0 the wide loops would run to 98 down and 116 across, bounds a tile of size 0
  // never reaches, so the size check must come before them.
  Panel(0, 0, 64, 48, kPanelWideStyle, 0, 0, 0);
  EXPECT_EQ(queued.size(), 4u);
}

}  // namespace
}  // namespace scene
