/*
 * Builds layout files and textures in memory and checks how they are parsed, found, matched and
 * painted. Writer produces file bytes and Parse feeds them to the parser, while the matching tests
 * skip the file and fill a LayoutTable by hand. Solid, Texture and Buffer make the patches,
 * descriptions and pixels; Bytes lends a buffer to the code under test, so its writes can be read
 * back from the same vector. Tests that go through PatchUploadedTexture or the graphics extension
 * first install a table with SetControlLayoutsForTests and choose the layout through
 * LayoutOverride.
 */
#include "host/title/control_layouts.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/title/adaptation_test.h"

namespace controls {
namespace {

// Writes the file format.
struct Writer {
  std::string bytes;
  Writer& U32(uint32_t v) {
    // Least significant byte first, whatever the host's byte order: 0x11223344 is appended as 44
    // 33 22 11.
    for (int i = 0; i < 4; ++i) bytes.push_back(char(v >> (8 * i)));
    return *this;
  }
  Writer& Header(uint32_t count) {
    bytes += "HVC2";
    return U32(count);
  }
  // Stops after the probes. A complete entry needs three Patches calls behind it, for layouts 3, 4
  // and 5 in that order, with an empty list where a layout paints nothing.
  Writer& Entry(uint32_t w, uint32_t h, const std::vector<Probe>& probes) {
    U32(w).U32(h).U32(uint32_t(probes.size()));
    for (const Probe& p : probes) U32(p.x).U32(p.y).U32(p.color);
    return *this;
  }
  Writer& Patches(const std::vector<Patch>& list) {
    U32(uint32_t(list.size()));
    // The sizes come from the fields but the pixels from the vector, so the caller must supply
    // exactly width x height of them, as Solid does.
    for (const Patch& p : list) {
      U32(p.x).U32(p.y).U32(p.width).U32(p.height);
      for (uint32_t px : p.pixels) U32(px);
    }
    return *this;
  }
};

LayoutTable Parse(const std::string& bytes, const char** error = nullptr) {
  std::istringstream in(bytes);
  const char* e = nullptr;
  LayoutTable t = ParseControlLayouts(in, &e);
  // Written on success too, so a caller's old value is replaced by null when the parser reports
  // nothing.
  if (error) *error = e;
  return t;
}

Patch Solid(uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t color) {
  // Multiplied as size_t so that large sizes do not wrap at 32 bits. A width or height of 0 gives
  // a patch without pixels.
  return {x, y, w, h, std::vector<uint32_t>(size_t(w) * h, color)};
}

// Describes a palettized, flat, single-layer texture, so only the size decides whether it
// qualifies. The data address matters just to the trace test, which looks for 123400 in the log.
TextureInfo Texture(uint32_t w, uint32_t h) {
  TextureInfo t;
  t.data = 0x123400;
  t.format = 11;
  t.width = w;
  t.height = h;
  return t;
}

class ControlLayoutsTest : public title_test::AdaptationTest {
 protected:
  // A buffer of w x h pixels of one colour, rows of w * 4 bytes.
  std::vector<uint32_t> Buffer(uint32_t w, uint32_t h, uint32_t color = 0xFF000000) {
    return std::vector<uint32_t>(size_t(w) * h, color);
  }
  // The span points into the vector, which must outlive it and not be resized meanwhile. Its
  // length is in bytes, four per pixel.
  static std::span<uint8_t> Bytes(std::vector<uint32_t>& b) {
    return {reinterpret_cast<uint8_t*>(b.data()), b.size() * 4};
  }
};

TEST_F(ControlLayoutsTest, QualifyingTextures) {
  // Each rejected case breaks one condition: a size outside the accepted ones (256 x 513 is one
  // row beyond the accepted 256 x 512), a depth of 2, a cube map or another format.
  struct Case {
    uint32_t w, h, format, depth;
    bool cube, qualifies;
  } cases[] = {{256, 256, 11, 1, false, true}, {256, 128, 11, 1, false, true}, {256, 512, 11, 1, false, true},
               {256, 100, 11, 1, false, false}, {256, 513, 11, 1, false, false}, {64, 64, 11, 1, false, false},
               {32, 32, 11, 1, false, true},   {32, 32, 11, 2, false, false},  {32, 32, 11, 1, true, false},
               {128, 64, 11, 1, false, true},  {128, 64, 6, 1, false, false}};
  for (const Case& k : cases) {
    TextureInfo t = Texture(k.w, k.h);
    t.format = k.format, t.depth = k.depth, t.cube = k.cube;
    EXPECT_EQ(Qualifies(t), k.qualifies) << k.w << "x" << k.h;
  }
}

TEST_F(ControlLayoutsTest, SaltSeparatesLayoutsForPromptTexturesOnly) {
  // A fixed override keeps the result independent of the device used last. The expected product
  // wraps modulo 2^64, as unsigned arithmetic does.
  LayoutOverride = 4;
  EXPECT_EQ(TextureKeySalt(Texture(32, 32)), 4 * 0x9E3779B97F4A7C15ull);
  LayoutOverride = 1;
  // Layout 1 paints no replacements but still needs its own salt, or it would share a key with a
  // texture painted for another layout.
  EXPECT_EQ(TextureKeySalt(Texture(32, 32)), 0x9E3779B97F4A7C15ull);
  EXPECT_EQ(TextureKeySalt(Texture(64, 64)), 0u);
}

TEST_F(ControlLayoutsTest, ParsesTheFile) {
  Writer w;
  // The two entries differ on purpose: one has any height, a probe and a layout 3 patch, the other
  // a fixed height, no probes and a layout 4 patch. A reader that lost its place after an empty
  // list would misread the second.
  w.Header(2).Entry(256, 0, {{1, 2, 0xFF112233}}).Patches({Solid(0, 0, 2, 1, 0xFFABCDEF)}).Patches({}).Patches({});
  w.Entry(32, 32, {}).Patches({}).Patches({Solid(3, 4, 1, 1, 7)}).Patches({});
  // Starts non-null so that the check below proves it was reset.
  const char* error = "x";
  LayoutTable t = Parse(w.bytes + "trailing bytes are not read", &error);
  EXPECT_EQ(error, nullptr);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].width, 256u);
  EXPECT_EQ(t[0].probes[0].color, 0xFF112233u);
  EXPECT_EQ(t[0].patches[0][0].pixels, std::vector<uint32_t>({0xFFABCDEF, 0xFFABCDEF}));
  // Index 1 is layout 4: the lists are numbered from layout 3.
  EXPECT_EQ(t[1].patches[1][0].y, 4u);
}

TEST_F(ControlLayoutsTest, BadFilesGiveAnEmptyTable) {
  auto entry = [](Writer& w) { return w.Header(1).Entry(32, 32, {}); };
  std::vector<std::pair<const char*, std::string>> cases;
  cases.push_back({"magic", "HVC1" + Writer().U32(0).bytes});
  // One more than kMaxLayoutEntries, with no entries behind the count.
  cases.push_back({"17 entries", Writer().Header(17).bytes});
  {
    Writer w;
    // Written by hand because Entry derives the count from a real list. 4097 is one above
    // kMaxProbes.
    w.Header(1).U32(32).U32(32).U32(4097);
    cases.push_back({"4097 probes", w.bytes});
  }
  {
    Writer w;
    entry(w).U32(33);
    cases.push_back({"33 patches", w.bytes});
  }
  {
    Writer w;
    entry(w).U32(1).U32(0).U32(0).U32(257).U32(1);
    cases.push_back({"257 wide", w.bytes});
  }
  {
    Writer w;
    entry(w).U32(1).U32(0).U32(0).U32(1).U32(513);
    cases.push_back({"513 high", w.bytes});
  }
  {
    Writer w;
    entry(w).Patches({Solid(0, 0, 4, 4, 1)}).Patches({}).Patches({});
    w.bytes.resize(w.bytes.size() - 1);
    cases.push_back({"cut short", w.bytes});
  }
  {
    // A patch whose size words claim the largest patch, with no pixels behind them.
    Writer w;
    entry(w).U32(1).U32(0).U32(0).U32(256).U32(512);
    cases.push_back({"pixels missing", w.bytes});
  }
  for (auto& [name, bytes] : cases) {
    // Fresh for each case, so a reason left by the previous one cannot satisfy the check.
    const char* error = nullptr;
    EXPECT_TRUE(Parse(bytes, &error).empty()) << name;
    EXPECT_NE(error, nullptr) << name;
  }
}

TEST_F(ControlLayoutsTest, FileIsFoundInUiUpToFiveFoldersAboveAndDamageIsLoggedOnce) {
  namespace fs = std::filesystem;
  fs::path root = fs::temp_directory_path() / ("hvn-layouts-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  // Clears what an interrupted earlier run may have left under the same name.
  fs::remove_all(root);
  fs::path deep = root / "a" / "b" / "c" / "d" / "e" / "f";
  fs::create_directories(deep);
  fs::create_directories(root / "a" / "b" / "c" / "d" / "ui");
  Writer w;
  w.Header(1).Entry(32, 32, {}).Patches({}).Patches({}).Patches({});
  // The temporary stream closes at the end of the statement, so the bytes are on disk before the
  // next line reads them.
  std::ofstream(root / "a" / "b" / "c" / "d" / "ui" / "control-layouts.bin", std::ios::binary) << w.bytes;
  EXPECT_EQ(ReadControlLayouts(deep).size(), 1u);  // two levels above
  EXPECT_TRUE(LogContains("Controls: loaded 1 UI texture fingerprints"));
  // With the nearer copy gone, only the one at the root remains. From f the way up is e, d, c, b,
  // a and then root, the sixth step; from a it is a single step.
  fs::remove_all(root / "a" / "b" / "c" / "d" / "ui");
  fs::create_directories(root / "ui");
  std::ofstream(root / "ui" / "control-layouts.bin", std::ios::binary) << w.bytes;
  EXPECT_TRUE(ReadControlLayouts(deep).empty());  // six levels above: not searched
  EXPECT_TRUE(LogContains("error: Controls: control-layouts.bin missing"));
  EXPECT_EQ(ReadControlLayouts(root / "a").size(), 1u);
  // Overwrites the good file with the magic alone, so reading stops at the missing entry count.
  std::ofstream(root / "ui" / "control-layouts.bin", std::ios::binary) << "HVC2";
  EXPECT_TRUE(ReadControlLayouts(root).empty());
  EXPECT_TRUE(LogContains("is damaged (cut short)"));
  fs::remove_all(root);
}

TEST_F(ControlLayoutsTest, ExactProbesPickTheFirstMatchingEntryAndPatchesThatFit) {
  LayoutTable table(3);
  table[0] = {256, 64, {}, {}};  // wrong height
  table[1] = {256, 0, {{5, 6, 0xFF00FF00}}, {}};
  // In order: a 2 x 2 square; a patch ending at column 257 of 256, which must be dropped whole;
  // one overlapping the square at pixel (1,1); and one of height 0, which paints nothing.
  table[1].patches[1] = {Solid(0, 0, 2, 2, 0xFFAAAAAA), Solid(255, 0, 2, 1, 0xFFBBBBBB),
                         Solid(1, 1, 2, 1, 0xFFCCCCCC), Solid(0, 3, 1, 0, 0xFFDDDDDD)};
  table[2] = {256, 0, {}, {}};  // would also match: only the first is applied
  table[2].patches[1] = {Solid(0, 0, 1, 1, 0xFFEEEEEE)};
  for (uint32_t h : {128u, 512u}) {
    std::vector<uint32_t> b = Buffer(256, h);
    // Row 6, column 5: the pixel the second entry's probe looks at. Without it that entry fails,
    // as the smaller case after the loop shows.
    b[6 * 256 + 5] = 0xFF00FF00;
    EXPECT_EQ(ApplyLayouts(table, 4, Texture(256, h), Bytes(b), 256 * 4), 1) << h;
    EXPECT_EQ(b[0], 0xFFAAAAAAu);
    EXPECT_EQ(b[1], 0xFFAAAAAAu);
    EXPECT_EQ(b[256 + 1], 0xFFCCCCCCu);  // later patches overwrite earlier ones
    EXPECT_EQ(b[256 + 2], 0xFFCCCCCCu);
    EXPECT_EQ(b[255], 0xFF000000u);  // one beyond the width: skipped
    EXPECT_EQ(b[3 * 256], 0xFF000000u);
  }
  std::vector<uint32_t> b = Buffer(256, 128);
  EXPECT_EQ(ApplyLayouts(table, 4, Texture(256, 128), Bytes(b), 256 * 4), 2);  // probe fails: next entry
  EXPECT_EQ(b[0], 0xFFEEEEEEu);
  // The index reports the match, not the painting, so an entry with nothing for this layout still
  // returns its position.
  EXPECT_EQ(ApplyLayouts(table, 3, Texture(256, 128), Bytes(b), 256 * 4), 2);  // layout 3: empty list
}

TEST_F(ControlLayoutsTest, LooseProbesForSmallPromptsAllowTwoMisses) {
  const uint32_t bright = 0xFFC8C8C8, dark = 0xFF202020;
  LayoutTable table(1);
  // The first three probes are bright. The fourth has too little alpha to count as bright, and its
  // pixel is set to match.
  table[0] = {32, 32, {{0, 0, bright}, {1, 0, bright}, {2, 0, bright}, {3, 0, 0x80FFFFFF}}, {}};
  table[0].patches[2] = {Solid(0, 1, 1, 1, 0xFF123456)};
  std::vector<uint32_t> b = Buffer(32, 32, dark);
  b[3] = 0x80FFFFFF;
  EXPECT_EQ(ApplyLayouts(table, 5, Texture(32, 32), Bytes(b), 128), -1);  // three misses
  // Not equal to the probe but of the same class: the smallest channel is 192 and the spread 208 -
  // 192 = 16. That leaves two misses, which are allowed.
  b[2] = 0xFFC8D0C0;                                                      // bright too
  EXPECT_EQ(ApplyLayouts(table, 5, Texture(32, 32), Bytes(b), 128), 0);
  EXPECT_EQ(b[32], 0xFF123456u);
  b[2] = 0xFEC8C8C8;  // alpha differs: fails at once
  EXPECT_EQ(ApplyLayouts(table, 5, Texture(32, 32), Bytes(b), 128), -1);
  // Bright needs alpha 0xDC, the smallest channel 170 and a spread of at most 40.
  struct Case {
    uint32_t color;
    bool bright;
  } cases[] = {{0xDCAAAAAA, true}, {0xDBAAAAAA, false}, {0xFFA9FFFF, false}, {0xFFAAD2AA, true}, {0xFFAAD3AA, false}};
  // The values sit on both sides of each limit: alpha DC against DB, smallest channel AA (170)
  // against A9 (169), and spread D2 - AA = 40 against D3 - AA = 41.
  for (const Case& k : cases) {
    LayoutTable one(1);
    // Three probes are the fewest that can exceed the two allowed misses.
    one[0] = {32, 0, {{0, 0, k.color}, {1, 0, k.color}, {2, 0, k.color}}, {}};
    // Dark pixels of the same alpha: three misses exactly when the expected colour is bright.
    std::vector<uint32_t> c = Buffer(32, 32, (k.color & 0xFF000000) | 0x202020);
    EXPECT_EQ(ApplyLayouts(one, 5, Texture(32, 32), Bytes(c), 128), k.bright ? -1 : 0) << std::hex << k.color;
  }
}

TEST_F(ControlLayoutsTest, PositionsFromTheFileNeverReachOutsideTheBuffer) {
  LayoutTable table(2);
  table[0] = {32, 0, {{0xFFFFFFFF, 0xFFFFFFFF, 0}}, {}};  // a probe far outside: the entry fails
  table[1] = {32, 0, {}, {}};
  // In 32 bits the first patch's right edge wraps to 16 and the second's bottom edge to 1, so both
  // would seem to fit. The third lies inside the described 32 rows but beyond the 16 the buffer
  // holds.
  table[1].patches[0] = {Solid(0xFFFFFFF0, 0, 32, 1, 1), Solid(0, 0xFFFFFFFF, 1, 2, 2), Solid(0, 31, 1, 1, 3)};
  std::vector<uint32_t> b = Buffer(32, 16);  // smaller than the texture says
  std::vector<uint32_t> before = b;
  EXPECT_EQ(ApplyLayouts(table, 3, Texture(32, 32), Bytes(b), 128), 1);
  EXPECT_EQ(b, before);
}

TEST_F(ControlLayoutsTest, UploadPatchRunsOnlyForLevelZeroOfAPromptWithAPatchedLayout) {
  LayoutTable table(1);
  table[0] = {32, 32, {}, {}};
  // Every layout gets the same patch, so a case that stays unpainted was refused for its layout,
  // face, level or size and not for an empty list.
  for (auto& list : table[0].patches) list = {Solid(0, 0, 1, 1, 0xFF00FF00)};
  SetControlLayoutsForTests(table);
  struct Case {
    uint32_t layout, face, level, w;
    bool patched;
  } cases[] = {{3, 0, 0, 32, true}, {4, 0, 0, 32, true}, {5, 0, 0, 32, true}, {1, 0, 0, 32, false},
               {3, 1, 0, 32, false}, {3, 0, 1, 32, false}, {3, 0, 0, 64, false}};
  for (const Case& k : cases) {
    LayoutOverride = k.layout;
    std::vector<uint32_t> b = Buffer(k.w, k.w);
    PatchUploadedTexture(Texture(k.w, k.w), k.face, k.level, Bytes(b), k.w * 4);
    EXPECT_EQ(b[0] == 0xFF00FF00u, k.patched) << k.layout << k.face << k.level << k.w;
  }
  title_test::SetEnv("HVN_TRACE_CONTROLS", "1");
  LayoutOverride = 4;
  std::vector<uint32_t> b = Buffer(32, 32);
  PatchUploadedTexture(Texture(32, 32), 0, 0, Bytes(b), 128);
  // The texture's address in hexadecimal, the index of the matching entry and the layout.
  EXPECT_TRUE(LogContains("Controls texture: 123400 matched 0 layout 4"));
}

}  // namespace
}  // namespace controls

#include "host/gpu/hvn_extension.h"

namespace controls {
namespace {

// The graphics extension reaches the prompts through the hooks the adaptations install.
TEST_F(ControlLayoutsTest, TheGraphicsExtensionCallsTheHooks) {
  LayoutTable table(1);
  table[0] = {128, 64, {}, {}};
  // The very last pixel, 63 * 128 + 127 = 8191. It is reached only if size and pitch come through
  // the extension unchanged.
  table[0].patches[0] = {Solid(127, 63, 1, 1, 0xFF0000FF)};
  SetControlLayoutsForTests(table);
  LayoutOverride = 3;
  d3d::HvnParticleExtension extension;
  gpu::TextureDesc desc;
  desc.format = 11, desc.width = 128, desc.height = 64, desc.depth = 1;
  EXPECT_EQ(extension.TextureKeySalt(desc), 3 * 0x9E3779B97F4A7C15ull);
  std::vector<uint32_t> pixels = Buffer(128, 64);
  gpu::TextureUpload upload;
  upload.desc = &desc;
  upload.pixels = pixels.data();
  upload.width = 128, upload.height = 64, upload.pitch = 128 * 4;
  extension.TextureUploaded(upload);
  EXPECT_EQ(pixels.back(), 0xFF0000FFu);
}

}  // namespace
}  // namespace controls
