/*
 * Checks display-list drawing against faked guest routines: the fakes record character draws,
 * register writes and clears, and the tests compare those records and the shared mask state with
 * values worked out by hand. The base fixture plants simple constants and builds characters,
 * entries and lists in guest memory; a derived fixture adds two nesting levels for the stencil
 * mask. The drawing and mask routines are called through their guest entry points, so their
 * bindings are exercised too. Planted constants are exact in binary, which lets floats be compared
 * for equality.
 */
#include "title/frontend/display_draw.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "host/gpu/d3d8.h"
#include "host/gpu/d3d8_entries.h"
#include "host/runtime/memory.h"
#include "title/frontend/draw_context.h"
#include "title/frontend/draw_state.h"
#include "title/frontend/entries.h"
#include "title/frontend/swf_testing.h"
#include "title/state/frame.h"

namespace frontend {
namespace {

using guest::Cdecl;
using guest::Stdcall;
using guest::Thiscall;

// One recorded character draw. The matrix and colour are copied during the call because Draw
// reuses its scratch storage for the next entry. The colour's address is kept as well, so a test
// can tell which transform was passed and not just what it held.
struct DisplayDrawCall {
  uint32_t character;
  uint32_t entry;
  SwfMatrix matrix;
  uint32_t colourAt;
  SwfColorTransform colour;
  uint8_t building;
};

// The four linear terms differ, so swapping b and c or the multiplication order changes the
// result. Times the shift below, tx = 2 x 3 + 0.25 x 4 + 10 = 17 and ty = 0.5 x 3 + 3 x 4 + 20 =
// 33.5.
constexpr SwfMatrix kDisplayDrawParent{2.0f, 0.5f, 0.25f, 3.0f, 10.0f, 20.0f};
constexpr SwfMatrix kDisplayDrawShift{1.0f, 0.0f, 0.0f, 1.0f, 3.0f, 4.0f};
// kDisplayDrawParent x kDisplayDrawShift.
constexpr SwfMatrix kDisplayDrawWorld{2.0f, 0.5f, 0.25f, 3.0f, 17.0f, 33.5f};
// Marks rectangle fields that a draw must leave alone; none of the expected rectangles contains
// this value.
constexpr float kDisplayDrawUntouched = -123.5f;

// Replaces the routines the drawing code calls with recorders. Register writes, state changes,
// clears and draws share one log, so a test can check their order across kinds.
class DisplayDrawTest : public swf_testing::SwfTest {
 protected:
  void SetUp() override {
    SwfTest::SetUp();
    // Position 9 holds the alpha fake and position 23 the draw fake. The others are zero because
    // these tests expect no call through them.
    table = MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, swf_testing::SwfTestEntry(1), 0, 0, 0, 0, 0, 0,
                        0, 0, 0, 0, 0, 0, 0, swf_testing::SwfTestEntry(0)});
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        swf_testing::SwfTestEntry(0), [this](uint32_t self, uint32_t entry, uint32_t m, uint32_t t) {
          DisplayDrawCall call{self, entry, memory::Ref<SwfMatrix>(m), t, {}, SwfBuildingMask};
          if (t != 0) call.colour = memory::Ref<SwfColorTransform>(t);
          draws.push_back(call);
          log.push_back("draw " + Name(self));
        });
    // Saves the transform before changing it, so a test can see what the sprite was handed. It
    // then writes alpha terms that differ from the test's own ones, which makes the call visible
    // in the final colour.
    Fake<Thiscall, void(uint32_t, uint32_t)>(swf_testing::SwfTestEntry(1), [this](uint32_t self, uint32_t t) {
      alphaSelf.push_back(self);
      alphaArg.push_back(t);
      alphaSeen.push_back(memory::Ref<SwfColorTransform>(t));
      memory::Ref<SwfColorTransform>(t).mulAlpha = 0.75f;
      memory::Ref<SwfColorTransform>(t).addAlpha = 0.0f;
    });
    Fake<guest::Regs<guest::Reg::Ecx, guest::Reg::Edx>, void(uint32_t, uint32_t)>(
        d3d::kWriteRegisterImageAt, [this](uint32_t method, uint32_t value) { log.push_back(Hex("reg", method, value)); });
    Fake<Stdcall, void(uint32_t)>(d3d::kSetRenderState144At, [this](uint32_t v) { log.push_back(Hex("rs144", v)); });
    Fake<Stdcall, void(uint32_t)>(d3d::kSetRenderState145At, [this](uint32_t v) { log.push_back(Hex("rs145", v)); });
    // Logs the arguments in call order, so the mask's clear reads "clear 0 0 2 0 1 1", the last
    // two being z and the stencil value.
    Fake<Stdcall, void(uint32_t, uint32_t, uint32_t, uint32_t, float, uint32_t)>(
        0x17F240, [this](uint32_t count, uint32_t rects, uint32_t flags, uint32_t colour, float z, uint32_t stencil) {
          char text[96];
          std::snprintf(text, sizeof text, "clear %x %x %x %x %g %x", count, rects, flags, colour, double(z), stencil);
          log.push_back(text);
        });
    // Stands for the height scaling with a factor of 3, so the planted offset of 6 shifts both y
    // bounds by 18. The arguments are kept to show whether the routine was called at all.
    Fake<Cdecl, float(float)>(0x68CB4, [this](float v) {
      heightArgs.push_back(v);
      return 3.0f * v;
    });
    PlantF32(kSwfVerticalOffset.kAddress, 6.0f);
    PlantF32(kSwfWideScreenOffset.kAddress, 12.5f);
    // A scale of 0.25 keeps products exact: a ratio of 0x100 becomes 64 and 0x8000 becomes 8192.
    PlantF32(kSwfRatioScale.kAddress, 0.25f);
    PlantF32(kSwfUnit.kAddress, 1.0f);
    state::FrontEndWideScreen = 0;
    // Starts at the bottom level with no mask held: context 0 matches no level and depth -1
    // matches no entry.
    SwfCurrentContext = SwfDisplayRecords;
    SwfMaskContext = 0;
    SwfMaskDepth = -1;
  }

  static std::string Hex(const char* what, uint32_t a) {
    char text[64];
    std::snprintf(text, sizeof text, "%s %x", what, a);
    return text;
  }
  static std::string Hex(const char* what, uint32_t a, uint32_t b) {
    char text[64];
    std::snprintf(text, sizeof text, "%s %x=%x", what, a, b);
    return text;
  }
  // Names and addresses sit in two vectors that grow together, so they must also be cleared
  // together. An address that was not made by Character gives "?".
  std::string Name(uint32_t character) {
    for (size_t i = 0; i < names.size(); ++i) {
      if (characters[i] == character) return names[i];
    }
    return "?";
  }

  // A character of `kind` with a pre-filled clip rectangle, shape bounds and morph ratio.
  uint32_t Character(const std::string& name, int32_t kind, uint8_t clipLayer) {
    const uint32_t ch = Alloc(0x100);
    SwfCharacter& c = memory::Ref<SwfCharacter>(ch);
    c.vtable = table;
    c.kind = kind;
    c.isClipLayer = clipLayer;
    for (float& v : c.clipRect) v = kDisplayDrawUntouched;
    memory::Store<float>(ch + kSwfMorphRatioOffset, 9.0f);
    characters.push_back(ch);
    names.push_back(name);
    return ch;
  }
  void Bounds(uint32_t shape, float xMin, float xMax, float yMin, float yMax) {
    const float b[4] = {xMin, xMax, yMin, yMax};
    for (uint32_t i = 0; i < 4; ++i) memory::Store<float>(shape + kSwfShapeBoundsOffset + 4 * i, b[i]);
  }
  // Zero for the matrix or transform means the entry has none of its own. The link to the next
  // entry is set later by List.
  uint32_t Entry(uint32_t character, uint16_t depth, uint16_t clipDepth = 0, uint32_t m = 0, uint32_t t = 0,
                 int32_t ratio = 0) {
    const uint32_t e = Alloc(sizeof(SwfDisplayEntry));
    SwfDisplayEntry& d = memory::Ref<SwfDisplayEntry>(e);
    d.character = character;
    d.depth = depth;
    d.clipDepth = clipDepth;
    d.matrix = m;
    d.colorTransform = t;
    d.ratio = ratio;
    return e;
  }
  // A timeline whose display list holds `entries` in order.
  uint32_t List(const std::vector<uint32_t>& entries, uint32_t owner = 0) {
    const uint32_t list = Alloc(sizeof(SwfSpriteInstance));
    // Links each entry but the last, whose next field is left as it was. Writing the bound as i +
    // 1 < size avoids the wraparound that size - 1 would give for an empty list.
    for (size_t i = 0; i + 1 < entries.size(); ++i) memory::Ref<SwfDisplayEntry>(entries[i]).next = entries[i + 1];
    memory::Ref<SwfSpriteInstance>(list).displayList.head = entries.empty() ? 0 : entries.front();
    memory::Ref<SwfSpriteInstance>(list).owner = owner;
    return list;
  }
  uint32_t Matrix(const SwfMatrix& m) {
    const uint32_t at = Alloc(sizeof(SwfMatrix));
    memory::Ref<SwfMatrix>(at) = m;
    return at;
  }
  uint32_t Transform(std::initializer_list<float> terms) {
    const uint32_t at = Alloc(sizeof(SwfColorTransform));
    uint32_t i = 0;
    for (float v : terms) memory::Ref<float>(at + 4 * i++) = v;
    return at;
  }
  // Contexts lie 68 bytes apart, with index 0 as the bottom level.
  SwfDrawContext& Context(uint32_t i) { return memory::Ref<SwfDrawContext>(SwfDisplayRecords + i * 68); }
  void Draw(uint32_t list, uint32_t m, uint32_t t) {
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kSwfDisplayListDrawAt, list, m, t);
  }
  uint8_t DrawClip(uint32_t entry, uint16_t depth, uint32_t m, uint32_t t) {
    // The list address is an arbitrary number, which works because DrawClipEntry does not use that
    // argument.
    return Call<Thiscall, uint8_t(uint32_t, uint32_t, uint16_t, uint32_t, uint32_t)>(kSwfDisplayListDrawClipEntryAt,
                                                                                    0x6A00u, entry, depth, m, t);
  }
  void Build(uint32_t entry) { Call<Cdecl, void(uint32_t)>(kSwfClipMaskBuildAt, entry); }
  // Compares in storage order, x0, x1, y0, y1, not in the order kSetClipRect takes its arguments.
  static void ExpectRect(uint32_t ch, const std::vector<float>& r) {
    const SwfCharacter& c = memory::Ref<SwfCharacter>(ch);
    EXPECT_EQ(std::vector<float>(c.clipRect, c.clipRect + 4), r);
  }
  static void ExpectMatrix(const SwfMatrix& m, const SwfMatrix& want) {
    EXPECT_EQ(std::vector<float>({m.a, m.b, m.c, m.d, m.tx, m.ty}),
              std::vector<float>({want.a, want.b, want.c, want.d, want.tx, want.ty}));
  }
  static std::vector<float> Terms(const SwfColorTransform& t) {
    return {t.mulRed, t.mulGreen, t.mulBlue, t.mulAlpha, t.addRed, t.addGreen, t.addBlue, t.addAlpha};
  }

  uint32_t table = 0;
  std::vector<uint32_t> characters;
  std::vector<std::string> names;
  std::vector<DisplayDrawCall> draws;
  std::vector<std::string> log;
  std::vector<float> heightArgs;
  std::vector<uint32_t> alphaSelf, alphaArg;
  std::vector<SwfColorTransform> alphaSeen;
};

// The layer has clip depth 10, so the objects at depths 6 and 9 get its rectangle. Depth 3 comes
// before it in the list and depth 10 is at the exclusive limit.
TEST_F(DisplayDrawTest, ShapeClipLayerGivesItsRectangleToTheDepthsBelowItsClipDepth) {
  struct Case {
    uint8_t wide;
    std::vector<float> rect;  // x0, x1, y0, y1
    size_t heightCalls;
  };
  // Corners (1, 2) and (5, 7) through the world matrix: (19.5, 40) and (28.75, 57); wide screen
  // moves x1 by the offset, otherwise both y bounds move by the scaled vertical offset (3 x 6).
  for (const Case& k : {Case{0, {19.5f, 28.75f, 58.0f, 75.0f}, 1}, Case{1, {19.5f, 41.25f, 40.0f, 57.0f}, 0}}) {
    SCOPED_TRACE(int(k.wide));
    // Both cases run in one fixture, so records from the first would otherwise be counted in the
    // second.
    characters.clear();
    names.clear();
    draws.clear();
    heightArgs.clear();
    state::FrontEndWideScreen = k.wide;
    const uint32_t layer = Character("layer", kSwfShape, 1);
    Bounds(layer, 1.0f, 5.0f, 2.0f, 7.0f);
    const uint32_t d3 = Character("d3", kSwfStaticText, 0), d6 = Character("d6", kSwfStaticText, 0);
    const uint32_t d9 = Character("d9", kSwfBitmap, 0), d10 = Character("d10", kSwfStaticText, 0);
    // The layer's shift matrix moves its rectangle from the parent's placement. The other entries
    // have no matrix, so they should draw with the parent's alone.
    const uint32_t list = List({Entry(d3, 3), Entry(layer, 5, 10, Matrix(kDisplayDrawShift)), Entry(d6, 6),
                                Entry(d9, 9), Entry(d10, 10)});
    SwfMaskContext = SwfDisplayRecords;  // the clip layer drops a mask built for this level
    SwfMaskDepth = 7;
    Draw(list, Matrix(kDisplayDrawParent), 0);
    ExpectRect(d6, k.rect);
    ExpectRect(d9, k.rect);
    EXPECT_EQ(memory::Ref<SwfCharacter>(d6).hasClipRect, 1);
    // These keep both the marker values and a clear flag, so a rectangle written without its flag
    // would be noticed too.
    for (uint32_t free : {d3, d10, layer}) {
      ExpectRect(free, {kDisplayDrawUntouched, kDisplayDrawUntouched, kDisplayDrawUntouched, kDisplayDrawUntouched});
      EXPECT_EQ(memory::Ref<SwfCharacter>(free).hasClipRect, 0);
    }
    std::vector<float> bounds;
    for (uint32_t i = 0; i < 4; ++i) bounds.push_back(memory::LoadF32(SwfClipBounds + 4 * i));
    // The rectangle and depth also stay in the shared globals, where a later layer that is not a
    // shape would pick them up.
    EXPECT_EQ(bounds, k.rect);
    EXPECT_EQ(SwfClipBoundsDepth, 10);
    EXPECT_EQ(heightArgs, std::vector<float>(k.heightCalls, 6.0f));
    std::vector<std::string> drawn;
    for (const DisplayDrawCall& d : draws) drawn.push_back(Name(d.character));
    // The layer is missing from the drawn names: in this pass it shapes the clipping and drops the
    // mask but is not painted.
    EXPECT_EQ(drawn, (std::vector<std::string>{"d3", "d6", "d9", "d10"}));
    ExpectMatrix(draws[1].matrix, kDisplayDrawParent);
    EXPECT_EQ(SwfMaskDepth, -1);
  }
}

// The layer would cover only depths below 10, so the object at depth 40 shows that the owner's
// rectangle does not depend on depth.
TEST_F(DisplayDrawTest, OwnersClipRectangleGoesToEveryObjectButClipLayers) {
  const uint32_t owner = Character("owner", kSwfSprite, 0);
  memory::Ref<SwfCharacter>(owner).hasClipRect = 1;
  const float r[4] = {11.0f, 22.0f, 33.0f, 44.0f};
  std::copy(r, r + 4, memory::Ref<SwfCharacter>(owner).clipRect);
  const uint32_t layer = Character("layer", kSwfShape, 1);
  Bounds(layer, 1.0f, 5.0f, 2.0f, 7.0f);
  const uint32_t d6 = Character("d6", kSwfStaticText, 0), d40 = Character("d40", kSwfStaticText, 0);
  // Marker values in the shared bounds and depth. They survive only if the owner's rectangle ends
  // the pass before the layer is looked at, although the layer is a shape that would overwrite
  // them.
  for (uint32_t i = 0; i < 4; ++i) memory::StoreF32(SwfClipBounds + 4 * i, 70.0f + float(i));
  SwfClipBoundsDepth = 77;
  Draw(List({Entry(layer, 5, 10), Entry(d6, 6), Entry(d40, 40)}, owner), 0, 0);
  ExpectRect(d6, {11.0f, 22.0f, 33.0f, 44.0f});
  ExpectRect(d40, {11.0f, 22.0f, 33.0f, 44.0f});
  EXPECT_EQ(memory::Ref<SwfCharacter>(layer).hasClipRect, 0);
  EXPECT_EQ(memory::LoadF32(SwfClipBounds), 70.0f);
  EXPECT_EQ(SwfClipBoundsDepth, 77);
  EXPECT_TRUE(heightArgs.empty());
}

// Covers both sources for a sprite and for text, a single source of either sort, and none. A
// sprite's alpha call is expected only when both sources are present.
TEST_F(DisplayDrawTest, WorldColourTransformOfEachKindAndSource) {
  const std::vector<float> own{0.5f, 0.25f, 2.0f, 4.0f, 1.0f, 2.0f, 3.0f, 4.0f};
  const std::vector<float> parent{2.0f, 4.0f, 0.5f, 0.125f, 10.0f, 20.0f, 30.0f, 40.0f};
  struct Case {
    const char* name;
    int32_t kind;
    bool hasOwn, hasParent;
    std::vector<float> want;
    bool alpha;
  };
  // Multipliers are multiplied and added terms are summed: red gives 0.5 x 2 = 1 and 1 + 10 = 11.
  // For text, alpha gives 4 x 0.125 = 0.5 and 4 + 40 = 44; for the sprite, 0.75 x 0.125 = 0.09375
  // and 0 + 40 = 40.
  const Case cases[] = {
      // The sprite's alpha (0.75, add 0) replaces the copy's alpha terms before the concat.
      {"sprite both", kSwfSprite, true, true, {1.0f, 1.0f, 1.0f, 0.09375f, 11.0f, 22.0f, 33.0f, 40.0f}, true},
      {"text both", kSwfStaticText, true, true, {1.0f, 1.0f, 1.0f, 0.5f, 11.0f, 22.0f, 33.0f, 44.0f}, false},
      {"sprite own", kSwfSprite, true, false, own, false},
      {"text parent", kSwfStaticText, false, true, parent, false},
      {"neither", kSwfSprite, false, false, {1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    draws.clear();
    alphaSelf.clear();
    alphaArg.clear();
    alphaSeen.clear();
    const uint32_t ownAt = Transform({own[0], own[1], own[2], own[3], own[4], own[5], own[6], own[7]});
    const uint32_t parentAt =
        Transform({parent[0], parent[1], parent[2], parent[3], parent[4], parent[5], parent[6], parent[7]});
    const uint32_t ch = Character(k.name, k.kind, 0);
    const uint32_t entry = Entry(ch, 4, 0, 0, k.hasOwn ? ownAt : 0);
    // The matrix is left out together with the parent transform, so those cases also check that a
    // zero parent matrix gives the identity.
    const uint32_t m = k.hasParent ? Matrix(kDisplayDrawParent) : 0;
    Draw(List({entry}), m, k.hasParent ? parentAt : 0);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].character, ch);
    EXPECT_EQ(draws[0].entry, entry);
    EXPECT_EQ(Terms(draws[0].colour), k.want);
    ExpectMatrix(draws[0].matrix, k.hasParent ? kDisplayDrawParent : SwfMatrix{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f});
    EXPECT_EQ(Terms(memory::Ref<SwfColorTransform>(ownAt)), own);  // the entry's own transform is not changed
    ASSERT_EQ(alphaSelf.size(), k.alpha ? 1u : 0u);
    if (k.alpha) {
      EXPECT_EQ(alphaSelf[0], ch);
      EXPECT_NE(alphaArg[0], ownAt);
      EXPECT_EQ(Terms(alphaSeen[0]), own);  // a copy of the entry's transform, not yet concatenated
    }
  }
}

// A signed reading of -1 would give -0.25 in place of about 1073741824. The text character keeps
// the 9 it was created with, which shows that the field is written for morph shapes alone.
TEST_F(DisplayDrawTest, MorphShapeTakesTheUnsignedRatioTimesTheScale) {
  struct Case {
    int32_t kind;
    int32_t ratio;
    float want;
  };
  const Case cases[] = {{kSwfMorphShape, 0x8000, 8192.0f},
                        {kSwfMorphShape, -1, float(4294967295.0 * 0.25)},
                        {kSwfStaticText, 0x8000, 9.0f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.ratio);
    const uint32_t ch = Character("m", k.kind, 0);
    Draw(List({Entry(ch, 2, 0, 0, 0, k.ratio)}), 0, 0);
    EXPECT_EQ(memory::Load<float>(ch + kSwfMorphRatioOffset), k.want);
  }
}

// The depth passed in is compared with the layer's clip depth of 10, never with the entry's own
// depth of 5, so depth 0 still counts as covered.
TEST_F(DisplayDrawTest, DrawClipEntryDrawsOnlyClipLayersCoveringTheDepth) {
  struct Case {
    const char* name;
    bool character;
    uint8_t clipLayer;
    uint16_t depth;
    bool ownTransform;
    uint8_t want;
  };
  const Case cases[] = {
      {"below", true, 1, 9, true, 1},       {"lowest", true, 1, 0, false, 1},
      {"at clip depth", true, 1, 10, true, 0}, {"above", true, 1, 11, true, 0},
      {"not a layer", true, 0, 9, true, 0},  {"no character", false, 1, 9, true, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    draws.clear();
    const uint32_t ch = Character(k.name, kSwfMorphShape, k.clipLayer);
    const uint32_t ownAt = Transform({5.0f, 6.0f, 7.0f, 8.0f, 1.0f, 2.0f, 3.0f, 4.0f});
    const uint32_t parentAt = Transform({9.0f, 9.0f, 9.0f, 9.0f, 9.0f, 9.0f, 9.0f, 9.0f});
    // For the case without a character the entry gets address 0, while the allocated one stays
    // available for checking that its ratio was not touched.
    const uint32_t entry =
        Entry(k.character ? ch : 0, 5, 10, Matrix(kDisplayDrawShift), k.ownTransform ? ownAt : 0, 0x100);
    EXPECT_EQ(DrawClip(entry, k.depth, Matrix(kDisplayDrawParent), parentAt), k.want);
    ASSERT_EQ(draws.size(), size_t(k.want));
    // The ratio 0x100 times 0.25 is 64. A refused entry must keep 9, so the store has to come
    // after the checks.
    EXPECT_EQ(memory::Load<float>(ch + kSwfMorphRatioOffset), k.want ? 64.0f : 9.0f);
    if (k.want) {
      EXPECT_EQ(draws[0].character, ch);
      EXPECT_EQ(draws[0].entry, entry);
      ExpectMatrix(draws[0].matrix, kDisplayDrawWorld);
      EXPECT_EQ(draws[0].colourAt, k.ownTransform ? ownAt : parentAt);  // no concatenation
    }
  }
}

// Bottom level: clip layer A (clip depth 30), a plain object, then the sprite S being drawn.
// Level 1 (current): clip layer B (clip depth 8), layer C (clip depth 4), the object E at
// depth 4, then a layer after E. A and B cover E; C stops at E's depth; the last is past E.
class ClipMaskTest : public DisplayDrawTest {
 protected:
  void SetUp() override {
    DisplayDrawTest::SetUp();
    const uint32_t a = Character("A", kSwfShape, 1), plain = Character("plain", kSwfStaticText, 0);
    const uint32_t s = Character("S", kSwfSprite, 0), b = Character("B", kSwfShape, 1);
    const uint32_t c = Character("C", kSwfShape, 1), e = Character("E", kSwfStaticText, 0);
    const uint32_t after = Character("after", kSwfShape, 1);
    // Clip depth 30 puts A over the sprite and also over the object at depth 4 one level up, since
    // the object's depth is tested against layers at both levels when the bottom context holds it.
    bottomA = Entry(a, 1, 30);
    sprite = Entry(s, 3);
    const uint32_t bottom = List({bottomA, Entry(plain, 2), sprite});
    // B has its own transform and A has none, so the two layers show both choices of colour
    // address.
    layerB = Entry(b, 2, 8, 0, Transform({0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f}));
    object = Entry(e, 4);
    const uint32_t top = List({layerB, Entry(c, 3, 4), object, Entry(after, 6, 99)});
    Context(0).displayList = bottom;
    Context(0).entry = sprite;
    Context(0).matrix = kDisplayDrawParent;
    Context(1).displayList = top;
    // Not a real entry. Build has to replace it before walking the list, and finding it afterwards
    // shows that Build returned early.
    Context(1).entry = 0x5A5A;
    SwfCurrentContext = SwfDisplayRecords + 68;
    // Fills the cached states with a pattern, so a slot that Build did not write can be told from
    // one that it did.
    for (uint32_t state = 59; state <= 73; ++state) memory::Store32(d3d::kRenderStateTable + 4 * state, 0xA5A5A5A5);
    // A count that none of the builds here produces, so a stale value shows.
    SwfMaskCount = 7;
  }
  uint32_t bottomA = 0, sprite = 0, layerB = 0, object = 0;
};

// Two layers cover the object, so the reference is 1 - 2, or ff in eight bits. In the second walk
// the function changes to 207 after A is drawn and before B.
TEST_F(ClipMaskTest, BuildWritesTheStencilSequenceAndDrawsEveryLayerOverTheObject) {
  Build(object);
  const std::vector<std::string> want{
      "reg 40358=0",    "rs144 1",        "reg 40300=0",    "reg 40360=ff",   "clear 0 0 2 0 1 1",
      "reg 4036c=ff",   "reg 40360=ff",   "reg 40364=207",  "reg 40378=8508", "draw A",
      "draw B",         "reg 40368=ff",   "reg 40364=205",  "reg 40378=8507", "rs145 1e00",
      "draw A",         "reg 40364=207",  "draw B",         "rs144 0",        "reg 40300=1",
      "reg 40358=1010101"};
  EXPECT_EQ(log, want);
  EXPECT_EQ(SwfMaskCount, 2);
  EXPECT_EQ(SwfBuildingMask, 0);
  // The flag must be set in both walks, as the characters' draw routines see it during the call.
  for (const DisplayDrawCall& d : draws) EXPECT_EQ(d.building, 1);
  EXPECT_EQ(Context(1).entry, object);
  EXPECT_EQ(SwfMaskContext, SwfDisplayRecords);  // the bottom context, not the current one
  EXPECT_EQ(SwfMaskDepth, 4);
  // Each layer draws with its level's matrix and its own colour transform, else the level's.
  ExpectMatrix(draws[0].matrix, kDisplayDrawParent);
  EXPECT_EQ(draws[0].colourAt, SwfDisplayRecords + 28);
  EXPECT_EQ(draws[1].colourAt, memory::Ref<SwfDisplayEntry>(layerB).colorTransform);
  EXPECT_EQ(draws[1].entry, layerB);
  // The library's cached states follow: alpha test 60, colour writes 67, stencil 69..73.
  EXPECT_EQ(memory::Load32(d3d::kRenderStateTable + 4 * 60), 1u);
  EXPECT_EQ(memory::Load32(d3d::kRenderStateTable + 4 * 67), 0x01010101u);
  // These slots lie among the written ones but belong to registers Build does not write, such as
  // the blend states, so the pattern must remain.
  for (uint32_t state : {59u, 61u, 62u, 63u, 64u, 65u, 66u, 68u}) {
    EXPECT_EQ(memory::Load32(d3d::kRenderStateTable + 4 * state), 0xA5A5A5A5u) << state;
  }
  std::vector<uint32_t> stencil;
  for (uint32_t state = 69; state <= 73; ++state) stencil.push_back(memory::Load32(d3d::kRenderStateTable + 4 * state));
  // Sorting makes this a check of the five values together, whichever slot holds each.
  std::sort(stencil.begin(), stencil.end());
  EXPECT_EQ(stencil, (std::vector<uint32_t>{0xFF, 0xFF, 0xFF, 0x207, 0x8507}));
}

// C0 has clip depth 4, equal to the object's depth, so it does not cover it. The reference is then
// 1 - 0 = 1, and no write of 207 follows because no layer is drawn in the second walk.
TEST_F(ClipMaskTest, ObjectWithNoLayerOverItGetsCountZeroAndNothingInTheStencil) {
  Context(0).displayList = List({Entry(Character("plain0", kSwfStaticText, 0), 1), sprite});
  Context(1).displayList = List({Entry(Character("C0", kSwfShape, 1), 3, 4), object});
  Build(object);
  EXPECT_EQ(SwfMaskCount, 0);
  EXPECT_TRUE(draws.empty());
  const std::vector<std::string> tail{"reg 40368=1", "reg 40364=205", "reg 40378=8507", "rs145 1e00",
                                      "rs144 0",     "reg 40300=1",   "reg 40358=1010101"};
  // The first nine log lines are the setup and the clear, which do not depend on the layers.
  ASSERT_EQ(log.size(), 9 + tail.size());
  EXPECT_EQ(std::vector<std::string>(log.begin() + 9, log.end()), tail);
}

TEST_F(ClipMaskTest, MaskIsKeptOnlyForTheSameDepthAtTheBottomLevel) {
  struct Case {
    const char* name;
    uint32_t level;
    uint32_t maskContext;
    int32_t maskDepth;
    bool rebuilt;
  };
  // The third number is the held depth and the object's is 4. In the last case the depth matches,
  // but the mask belongs to another context than the current one.
  const Case cases[] = {
      {"bottom, same depth", 0, 0, 4, false},
      {"bottom, other depth", 0, 0, 5, true},
      {"bottom, dropped", 0, 0, -1, true},
      {"level 1, bottom's mask", 1, 0, 4, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    log.clear();
    SwfCurrentContext = SwfDisplayRecords + 68 * k.level;
    Context(k.level).entry = 0x5A5A;
    SwfMaskContext = SwfDisplayRecords + 68 * k.maskContext;
    SwfMaskDepth = k.maskDepth;
    SwfMaskCount = 7;
    Build(object);
    EXPECT_EQ(log.empty(), !k.rebuilt);
    // An early return leaves the context's entry alone as well as the registers and the count.
    EXPECT_EQ(Context(k.level).entry, k.rebuilt ? object : 0x5A5Au);
    // At the bottom only A is counted, since the walk ends at the current context. At level 1, B
    // is added.
    EXPECT_EQ(SwfMaskCount, k.rebuilt ? (k.level == 0 ? 1 : 2) : 7);
  }
  // A build at level 1 records the bottom context, so the next build there rebuilds as well.
  log.clear();
  Build(object);
  EXPECT_FALSE(log.empty());
}

// Tries the current context, the bottom one and none. The returned address is the mask's context
// in each case, whether or not the depth was dropped.
TEST_F(ClipMaskTest, InvalidateDropsTheDepthOnlyForTheCurrentContext) {
  for (uint32_t mask : {SwfDisplayRecords + 68, SwfDisplayRecords, 0u}) {
    SCOPED_TRACE(mask);
    SwfMaskContext = mask;
    SwfMaskDepth = 6;
    EXPECT_EQ((Call<Cdecl, uint32_t()>(kSwfClipMaskInvalidateAt)), mask);
    EXPECT_EQ(SwfMaskDepth, mask == SwfCurrentContext ? -1 : 6);
    EXPECT_EQ(SwfMaskContext, mask);
  }
}

}  // namespace
}  // namespace frontend
