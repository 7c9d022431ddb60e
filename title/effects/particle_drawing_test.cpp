/*
 * Runs the particle set-up and drawing through their entry addresses, with the platform calls and
 * neighbouring routines replaced by fakes, and compares what reaches those fakes. Most fakes
 * append a text line to one shared log, so a test checks the order of calls as well as their
 * arguments. Fill puts numbered records into bins, the drawing copies them into the memory block
 * that the faked lock returns, and Record reads them back from there. The buffer's fill position,
 * the frame counter and the frame of the last corner upload are globals that carry over between
 * calls, so tests that depend on them plant them first.
 */
#include "title/effects/particle_drawing.h"

#include <array>
#include <map>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/core/test_missing_items.h"
#include "title/effects/particle_emission.h"
#include "title/effects/particle_templates.h"
#include "title/effects/sprite_lists.h"
#include "title/effects/test_particles.h"
#include "title/effects/texture_record.h"
#include "title/effects/view_matrices.h"
#include "title/platform/entries.h"
#include "title/platform/platform_words.h"
#include "title/state/frame.h"
#include "title/state/session.h"

namespace effects::drawing_test {
namespace {

using guest::Cdecl;
using guest::Stdcall;
using testing_particles::BinAt;
using testing_particles::CallLog;
using testing_particles::Line;
using testing_particles::VertexAt;

// Tests call these routines by address and not by their C++ names. kCallbackAt also shows up as
// data, in the log line of the callback registration.
constexpr uint32_t kInitAt = 0x61DEC;
constexpr uint32_t kCallbackAt = 0x61D3E;
constexpr uint32_t kListsAt = 0x61673;
constexpr uint32_t kBinsAt = 0x613E3;
constexpr uint32_t kQuadsAt = 0x5E8A7;
constexpr uint32_t kQuadBinsAt = 0x60760;
constexpr uint32_t kBuffer = 0x0C000010;  // the vertex buffer's header, never read
// Compared by value only: the fake that describes a texture expects it, and it appears as the
// second argument of the stage 2 texture line.
constexpr uint32_t kScreenCopy = 0x0C000020;

using Floats = std::array<float, 16>;

// Each test starts from open gates, an existing vertex buffer, empty global bins and ten distinct
// textures. A test that needs another start, such as no buffer or no screen copy, overwrites the
// global or the member after SetUp.
class ParticleDrawingTest : public testing_guest::GuestTest {
 protected:
  // The base set-up runs first, since the planting, allocating and faking below build on it.
  void SetUp() override {
    GuestTest::SetUp();
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B4944, 2.0f);
    // The four values 11 to 14 differ from each other so that the logged projection line shows
    // which constant went to which argument.
    PlantF32(0x1B4E78, 11.0f);
    PlantF32(0x1B4E7C, 12.0f);
    PlantF32(0x1B4B34, 13.0f);
    PlantF32(0x1B4E80, 14.0f);
    PlantF32(0x1B495C, 0.5f);
    PlantF32(0x1BA430, 6.0f);
    PlantF32(0x1BA428, 9.0f);
    // Stands for the vertex buffer's contents. It has the full buffer size, so a copy to any fill
    // position within the buffer lands in memory that the test can read back.
    data = Alloc(kParticleBufferBytes);
    auto rec = [this](const char* name) { return [this, name]() { log.Add(name); }; };
    testing_particles::RecordDrawStates(*this, log);
    // Copies 64 bytes whatever n is, so for an upload of one constant only the first four floats
    // mean anything. The maps keep just the latest upload to a register; register 1 is written
    // once per transform within a frame, so its uploads are also kept in order.
    Fake<Cdecl, void(int32_t, uint32_t, uint32_t)>(0x140860, [this](int32_t r, uint32_t d, uint32_t n) {
      log.Add(Line("vconst", {r, n}));
      Floats f{};
      memory::CopyFromGuest(f.data(), d, 64);
      constants[r] = f;
      if (r == 1) transforms.push_back(f);
      // The address is kept because an upload of 64 constants is longer than the copy; the frame
      // test checks its source address instead of its contents.
      constantData[r] = d;
    });
    Fake<Cdecl, void(int32_t, uint32_t, uint32_t)>(0x1408A2, [this](int32_t i, uint32_t d, uint32_t n) {
      log.Add(Line("index", {i, n}));
      Floats f{};
      memory::CopyFromGuest(f.data(), d, 16);
      indexed[i] = f;
    });
    Fake<Stdcall, void(uint32_t, uint32_t, uint32_t)>(0x17D6D0, [this](uint32_t s, uint32_t b, uint32_t stride) {
      log.Add(Line("stream", {s, b, stride}));
    });
    Fake<Stdcall, void(uint32_t, uint32_t, uint32_t)>(0x17CDD0, [this](uint32_t p, uint32_t f, uint32_t n) {
      log.Add(Line("draw", {p, f, n}));
    });
    // Locks go to a list of their own and not to the log, so the expected call sequences hold no
    // lock lines. Each lock returns the start of the block, which leaves the fill offset for the
    // drawing code to add.
    Fake<Stdcall, uint32_t(uint32_t, uint32_t)>(0x17CCF0, [this](uint32_t b, uint32_t flags) {
      locks.push_back(flags);
      EXPECT_EQ(b, kBuffer);
      return data;
    });
    Fake<Stdcall, uint32_t(uint32_t)>(0x17CCA0, [this](uint32_t length) {
      log.Add(Line("create buffer", {length}));
      return kBuffer;
    });
    // Scaled by 100 before the cast so that two decimals survive: 2.0 is logged as 200. The
    // four-value fake below drops fractions instead.
    Fake<Stdcall, void(uint32_t, float, float)>(0x17D0D0, [this](uint32_t r, float x, float y) {
      log.Add(Line("v2", {r, (long long)(x * 100), (long long)(y * 100)}));
    });
    Fake<Stdcall, void(uint32_t, float, float, float, float)>(0x17D110, [this](uint32_t r, float x, float y, float z,
                                                                               float w) {
      log.Add(Line("v4", {r, (long long)x, (long long)y, (long long)z, (long long)w}));
    });
    Fake<Cdecl, uint32_t()>(0x14017C, [this]() {
      log.Add("device");
      return 0u;
    });
    // The answer comes from a member, so a test can raise the overlay between two calls.
    Fake<Cdecl, uint32_t()>(0x4617F, [this]() {
      log.Add("overlay");
      return overlay;
    });
    Fake<Cdecl, void()>(0x5F4B4, rec("trails"));
    Fake<Cdecl, void()>(0x60C67, rec("sprites"));
    Fake<Cdecl, void()>(0x5F2D1, rec("lines"));
    // Logs the six arguments cut to whole numbers and writes a fixed matrix with unequal scales 2,
    // 3 and 4. A swapped axis or a reversed multiplication therefore changes the uploaded
    // transform.
    Fake<Cdecl, void(uint32_t, float, float, float, float, float, float)>(
        0x140D07, [this](uint32_t out, float a, float b, float c3, float d, float e, float f) {
          log.Add(Line("projection", {(long long)a, (long long)b, (long long)c3, (long long)d, (long long)e,
                                      (long long)f}));
          const float p[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 1, 0, 0, 5, 0};
          memory::CopyToGuest(out, p, 64);
        });
    Fake<Cdecl, int32_t()>(0x13FCF9, []() { return 640; });
    Fake<Cdecl, int32_t()>(0x13FD02, []() { return 480; });
    // Ends up as the third component of constant 5 in the frame test.
    Fake<Cdecl, double()>(0x13FFA8, []() { return 5.0; });
    Fake<guest::Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0x52D38, [this](uint32_t r, uint32_t a, uint32_t b) {
      log.Add(Line("lazy", {r, a, b}));
      return r;
    });
    // Returns the member, so that a test can set it to 0 to play a frame without a screen copy.
    Fake<Cdecl, uint32_t()>(0x1424ED, [this]() { return screenCopy; });
    // Writes the unit vector both over its input and to the output, so a caller may read either
    // place.
    Fake<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [this](uint32_t v, uint32_t out) {
      math::Vec3f& p = memory::Ref<math::Vec3f>(v);
      const float len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
      p = {p.x / len, p.y / len, p.z / len};
      memory::Ref<math::Vec3f>(out) = p;
      log.Add("normalize");
      return out;
    });
    // Width and height go to offsets 20 and 24 of the description. The surface is 1280 by 960 and
    // the texture below 640 by 480, so a ratio taken the wrong way round gives 0.5 where 2 is due.
    Fake<Stdcall, void(uint32_t, uint32_t)>(0x17F800, [](uint32_t surface, uint32_t desc) {
      EXPECT_EQ(surface, 0x0C000030u);
      memory::Store32(desc + 20, 1280);
      memory::Store32(desc + 24, 960);
    });
    Fake<Stdcall, void(uint32_t, uint32_t, uint32_t)>(0x17F6E0, [](uint32_t texture, uint32_t level, uint32_t desc) {
      EXPECT_EQ(texture, kScreenCopy);
      EXPECT_EQ(level, 0u);
      memory::Store32(desc + 20, 640);
      memory::Store32(desc + 24, 480);
    });
    // Must equal the value that the surface fake above expects.
    PlatformSurfaceWord = 0x0C000030;
    // The two factors differ, so the x and y scales of the screen-copy lookup come out as 0.5 and
    // 0.25 and cannot be mistaken for each other.
    platform::TheDisplayInfo->xFactor = 2;
    platform::TheDisplayInfo->yFactor = 4;
    // The values 0xE1 and 0xE2 identify this record in the stage 0 texture line of the quads'
    // set-up.
    const uint32_t held = Texture(0xE1, 0xE2);
    platform::PlatformFontB = held;
    // Both switches have to be on for the lists to be drawn; the gate test turns off one at a
    // time.
    state::DisplaySwitchA = 1;
    state::DisplaySwitchB = 1;
    ParticleVertexBuffer = kBuffer;
    // Pages are freed before the bins are emptied, so each test takes pages from the start of the
    // free list and the page numbers in the records begin at 0. The groups' bins are not reset
    // here; the frame test does that itself.
    testing_particles::FreeAllPages();
    testing_particles::ResetBins(kGlobalParticleBins);
    // Texture t gets data 0x100 + t and palette 0x200 + t, so texture 3 is logged with 0x103 and
    // 0x203.
    for (int32_t t = 0; t < kParticleTextureCount; ++t)
      memory::Store32(kParticleTextures + 4 * uint32_t(t), Texture(0x100 + uint32_t(t), 0x200 + uint32_t(t)));
    // View: x <- y, y <- z, z <- x, moved by (1, 2, 3).
    const float view[12] = {0, 0, 1, 1, 0, 0, 0, 1, 0, 1, 2, 3};
    viewMatrix = Alloc(48);
    memory::CopyToGuest(viewMatrix, view, 48);
  }
  // Allocates a texture record with just these two words set; the fakes compare them as plain
  // numbers.
  uint32_t Texture(uint32_t texture, uint32_t palette) {
    const uint32_t r = Alloc(sizeof(TextureRecord));
    memory::Ref<TextureRecord>(r).data = texture;
    memory::Ref<TextureRecord>(r).palette = palette;
    return r;
  }
  // Pops the head of the free list. It does not check for an empty list, so a test must not fill
  // more pages than the pool holds.
  uint32_t TakePage() {
    const uint32_t page = ParticlePageFreeList;
    ParticlePageFreeList = NextPage(page);
    return page;
  }
  // A bin of `count` records in whole pages and a last page; word 0 of each record is its page
  // number and word 1 its index.
  void Fill(uint32_t table, uint32_t binIndex, uint32_t count) {
    // The bin has to be empty beforehand: firstPage is set only when it is 0, and the first new
    // page is not linked to a page already there. A count of 0 takes no page.
    ParticleBin& bin = BinAt(table, binIndex);
    uint32_t previous = 0;
    for (uint32_t left = count; left > 0;) {
      const uint32_t page = TakePage();
      // A taken page still links to the next free one. Clearing the link makes the newest page end
      // the chain until another page follows it.
      memory::Store32(page, 0);
      if (previous) memory::Store32(previous, page);
      if (!bin.firstPage) bin.firstPage = page;
      bin.lastPage = page;
      const uint32_t n = std::min(left, kPageVertexCount);
      for (uint32_t i = 0; i < n; ++i) {
        VertexAt(page, i).position[0] = int16_t((page - kParticlePageLinks) / 4);
        VertexAt(page, i).position[1] = int16_t(i);
      }
      // Holds the count of the last page only, the earlier pages being full. With 256 records to a
      // page, 300 records leave 44 here.
      bin.writeCount = int32_t(n);
      left -= n;
      previous = page;
    }
    bin.readIndex = 0;
  }
  // Reads 16-bit word `word` of the 16-byte record `index` from the buffer's start. The index
  // counts from the start of the buffer, not of a draw.
  int16_t Record(uint32_t index, int word) { return int16_t(memory::Load16(data + 16 * index + 2 * uint32_t(word))); }
  // The quads' first call of a frame: the corner offsets from the view's two columns, then the
  // states, the screen copy's and the held picture's stages, program 9 and shading 7.
  static std::vector<std::string> QuadFrameSetUp() {
    // The two normalize lines belong to the two view columns. Indices 2 to 5 are the corners, 6 is
    // a single vector and 7 the lookup scale.
    return {"normalize", "normalize", "index 2 1", "index 3 1", "index 4 1", "index 5 1", "index 6 1", "index 7 1",
            "rs 118 0", "rs 119 0", "rs 64 0", "rs 59 1", "rs 60 0", "rs 62 770", "rs 63 771", "rs 74 32774",
            "rs 161 1", "stage 0 0 1", "stage 0 1 1", Line("texture", {0, 0xE1, 0xE2}), "stage 2 0 3", "stage 2 1 3",
            "stage 2 4 2", "stage 2 3 2", "stage 2 5 0", Line("texture", {2, kScreenCopy, 0}), "program 9",
            "shader 7"};
  }

  CallLog log;
  // `constants` is keyed by first register and `indexed` by index; both hold the last upload only.
  std::map<int32_t, Floats> constants, indexed;
  std::map<int32_t, uint32_t> constantData;
  std::vector<Floats> transforms;
  std::vector<uint32_t> locks;
  // `data` and `viewMatrix` are guest addresses allocated anew by SetUp; `overlay` and
  // `screenCopy` are the answers of their fakes.
  uint32_t overlay = 0, data = 0, viewMatrix = 0, screenCopy = kScreenCopy;
};

// The first run has no buffer, so it must create one, clear it, free the parameter slots, zero the
// counters, fetch the textures and register two callbacks in that order. The second run finds the
// buffer and must neither create nor lock again.
TEST_F(ParticleDrawingTest, SetUpCreatesTheBufferOnceAndRegistersTheCallbacks) {
  ParticleVertexBuffer = 0;
  // Marks on the first and last byte show that the clearing spans the whole buffer.
  memory::Store8(data, 0x5A);
  memory::Store8(data + kParticleBufferBytes - 1, 0x5A);
  // 3 stands for a slot in use; after the set-up each slot must read -1, which is free.
  for (int32_t s = 0; s < kParameterSlotCount; ++s) memory::Store32(SlotInUseAt(s), 3);
  SpriteCount = 4, LineCount = 5, ParticleClock = 6;
  Fake<guest::Thiscall, uint32_t(uint32_t)>(0x5FE62, [this](uint32_t def) {
    log.Add(Line("acquire", {def}));
    return 1u;
  });
  Fake<Cdecl, void()>(0x5FEB3, [this]() { log.Add("reset particles"); });
  Fake<Cdecl, void()>(0x5ED0D, [this]() { log.Add("reset trails"); });
  Fake<Cdecl, void()>(0x5E488, [this]() { log.Add("clear groups"); });
  // Adds 0x900 to the name's address, so the stored word shows which name filled which entry of
  // the texture table.
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t load) {
    log.Add(Line("find", {pack, item, load}));
    return 0x900 + item;
  });
  Fake<Cdecl, void(uint32_t, int32_t, uint32_t, uint32_t)>(0x3A8CE, [this](uint32_t h, int32_t k, uint32_t n,
                                                                           uint32_t m) {
    log.Add(Line("callback", {h, k, n, m}));
  });
  Call<Cdecl, void()>(kInitAt);
  EXPECT_EQ(ParticleVertexBuffer.Get(), kBuffer);
  EXPECT_EQ(locks, (std::vector<uint32_t>{0}));
  EXPECT_EQ(memory::Load8(data), 0);
  EXPECT_EQ(memory::Load8(data + kParticleBufferBytes - 1), 0);
  for (int32_t s = 0; s < kParameterSlotCount; ++s) EXPECT_EQ(SlotInUse(s), -1);
  EXPECT_EQ(SpriteCount.Get(), 0);
  EXPECT_EQ(LineCount.Get(), 0);
  EXPECT_EQ(ParticleClock.Get(), 0);
  std::vector<std::string> want = {"device", Line("create buffer", {0xC0000}), Line("acquire", {0x1DF160}),
                                   "reset particles", "reset trails", "clear groups"};
  for (uint32_t name : kParticleTextureNames) want.push_back(Line("find", {0x1B47DC, name, 1}));
  want.push_back(Line("callback", {0x61D4A, 15, 0x1BA454, 2}));
  want.push_back(Line("callback", {0x61D3E, 65, 0x1BA444, 1}));
  EXPECT_EQ(log.lines, want);
  EXPECT_EQ(memory::Load32(kParticleTextures), 0x900u + 0x1BA434);
  EXPECT_EQ(memory::Load32(kParticleTextures + 36), 0x900u + 0x1BA464);

  // Only the log is cleared. The lock list keeps its one entry, so a size of 1 after the second
  // run means no new lock.
  log.lines.clear();
  Call<Cdecl, void()>(kInitAt);
  EXPECT_TRUE(log.Matching("create buffer").empty());
  EXPECT_EQ(locks.size(), 1u);
}

// A particle texture its pack does not hold is kept as none and named once, with its pack,
// however often the set-up runs; the textures it holds are not named.
TEST_F(ParticleDrawingTest, ATextureThePackDoesNotHoldIsKeptAsNoneAndNamedOnce) {
  Fake<guest::Thiscall, uint32_t(uint32_t)>(0x5FE62, [](uint32_t) { return 1u; });
  for (uint32_t at : {0x5FEB3u, 0x5ED0Du, 0x5E488u}) Fake<Cdecl, void()>(at, [] {});
  Fake<Cdecl, void(uint32_t, int32_t, uint32_t, uint32_t)>(0x3A8CE, [](uint32_t, int32_t, uint32_t, uint32_t) {});
  PlantString(kParticlePackName, "fx_hud");
  for (uint32_t t = 0; t < 10; ++t) PlantString(kParticleTextureNames[t], "tx" + std::to_string(t));
  std::vector<std::string> asked;
  // Answers 0 for tx3 alone, which is how a missing item is reported to the set-up.
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [&](uint32_t pack, uint32_t item, uint32_t word) {
    asked.push_back(memory::ReadGuestCString(pack, 16) + " " + memory::ReadGuestCString(item, 16) + " " +
                    std::to_string(word));
    return memory::ReadGuestCString(item, 16) == "tx3" ? 0u : 0x900 + item;
  });
  Call<Cdecl, void()>(kInitAt);
  Call<Cdecl, void()>(kInitAt);
  // Ten lookups per run, the missing one included, so entry 13 is tx3 of the second run. The
  // lookup is repeated but its message is not.
  ASSERT_EQ(asked.size(), 20u);
  EXPECT_EQ(asked[3], "fx_hud tx3 1");
  EXPECT_EQ(asked[13], "fx_hud tx3 1");
  EXPECT_EQ(memory::Load32(kParticleTextures + 12), 0u);
  EXPECT_EQ(memory::Load32(kParticleTextures + 8), 0x900u + kParticleTextureNames[2]);
  EXPECT_EQ(core_testing::MissingItemLines(LogLines()),
            std::vector<std::string>{"error: effects: the pack fx_hud holds no picture tx3\n"});
}

// A run that would pass the end of the buffer is drawn in two batches, the second from record
// 0; the fill position carries on after it.
TEST_F(ParticleDrawingTest, ARunThatPassesTheBufferEndIsDrawnInTwoBatches) {
  // 140 pages of 256 make 35840 records. From 14000 there is room for 137 whole pages, since 14000
  // + 35072 = 49072 and one more page would reach 49328, past 49152. The other three pages, 768
  // records, start over at record 0.
  Fill(kGlobalParticleBins, BinIndexOf(0, 1, 0), 140 * 256);
  ParticleBufferFill = 14000;
  Call<Cdecl, void(uint32_t)>(kBinsAt, kGlobalParticleBins);
  EXPECT_EQ(log.Matching("draw"), (std::vector<std::string>{"draw 1 14000 35072", "draw 1 0 768"}));
  EXPECT_EQ(ParticleBufferFill.Get(), 768);
  EXPECT_EQ(Record(14000, 0), 0);  // page 0 first
  // The batch ends with the last record of page 136, so the split falls between pages and not
  // inside one.
  EXPECT_EQ(Record(14000 + 35071, 0), 136);
  EXPECT_EQ(Record(14000 + 35071, 1), 255);
  EXPECT_EQ(Record(0, 0), 137);
  EXPECT_EQ(Record(767, 0), 139);
  const size_t firstDraw = log.Index("draw 1 14000 35072");
  // The stream is bound straight before the draw, with the 16-byte stride of a point record.
  EXPECT_EQ(log.lines[firstDraw - 1], Line("stream", {0, kBuffer, 16}));
}

// Pins the limit with one full page of 256. A start at 48894 is the last that takes it in place,
// ending at 49150; a start at 48895 sends it to record 0 and leaves the fill at 256.
TEST_F(ParticleDrawingTest, TheBufferRestartsOnlyWhenTheNextPageWouldPassItsEnd) {
  struct Case {
    int32_t fill;
    std::string draw;
    int32_t after;
  };
  const Case cases[] = {{48894, "draw 1 48894 256", 49150}, {48895, "draw 1 0 256", 256}, {100, "draw 1 100 256", 356}};
  for (const Case& k : cases) {
    // Each case gives back the pages of the one before; otherwise the refilled bin would still
    // hold its old chain.
    testing_particles::FreeAllPages();
    testing_particles::ResetBins(kGlobalParticleBins);
    Fill(kGlobalParticleBins, BinIndexOf(2, 0, 3), 256);
    ParticleBufferFill = k.fill;
    log.lines.clear();
    Call<Cdecl, void(uint32_t)>(kBinsAt, kGlobalParticleBins);
    EXPECT_EQ(log.Matching("draw"), (std::vector<std::string>{k.draw})) << k.fill;
    EXPECT_EQ(ParticleBufferFill.Get(), k.after) << k.fill;
  }
}

// Covers all ten textures while only texture 3 has records. The states of every texture and kind
// are set even for empty runs, and bins that share texture and kind are joined into one draw: 3
// records plus 1 make the 4 of the first draw.
TEST_F(ParticleDrawingTest, EachTextureAndKindIsARunWithItsOwnStates) {
  Fill(kGlobalParticleBins, BinIndexOf(3, 2, 1), 7);  // a streak run of 7 draws 6
  Fill(kGlobalParticleBins, BinIndexOf(3, 0, 0), 3);
  Fill(kGlobalParticleBins, BinIndexOf(3, 0, 2), 2);
  // One of the two records counts as already consumed, so just the second is copied.
  BinAt(kGlobalParticleBins, BinIndexOf(3, 0, 2)).readIndex = 1;
  ParticleBufferFill = 10;
  Call<Cdecl, void(uint32_t)>(kBinsAt, kGlobalParticleBins);
  EXPECT_EQ(log.Matching("draw"), (std::vector<std::string>{"draw 1 10 4", "draw 2 14 6"}));
  EXPECT_EQ(ParticleBufferFill.Get(), 22);  // 21, made even where texture 4's first run starts
  // Records 10 to 12 come from the first bin, so 13 is the first of the second bin and carries
  // index 1.
  EXPECT_EQ(Record(13, 1), 1);  // the second bin's range starts at its read index
  const size_t at = log.Index(Line("texture", {3, 0x103, 0x203}));
  ASSERT_LT(at, log.lines.size());
  // Ten lines from kind 0's states to the first state of kind 1. The two overlay lines are one
  // query for each of the two filled bins, and 201326608 is kBuffer in decimal.
  const std::vector<std::string> kinds(log.lines.begin() + long(at) + 1, log.lines.begin() + long(at) + 11);
  EXPECT_EQ(kinds, (std::vector<std::string>{"rs 118 1", "shader 2", "rs 62 770", "rs 63 771", "rs 74 32774", "overlay",
                                             "overlay", "stream 0 201326608 16", "draw 1 10 4", "rs 118 1"}));
  EXPECT_EQ(log.Matching("texture").size(), 10u);
  EXPECT_EQ(log.Matching("rs 63"), [] {
    std::vector<std::string> v;
    // Per texture, kind 0 sets state 63 to 771 and kinds 1 and 2 set it to 1.
    for (int t = 0; t < 10; ++t) v.insert(v.end(), {"rs 63 771", "rs 63 1", "rs 63 1"});
    return v;
  }());
  EXPECT_EQ(log.Matching("shader 5").size(), 10u);
}

// The overlay is asked about at the time of each lock, not once per frame. Without an overlay the
// lock flags are 0x30, with one they are 0.
TEST_F(ParticleDrawingTest, TheBufferIsLockedWithoutWaitingUnlessAnOverlayIsUp) {
  Fill(kGlobalParticleBins, BinIndexOf(0, 1, 0), 5);
  Call<Cdecl, void(uint32_t)>(kBinsAt, kGlobalParticleBins);
  overlay = 1;
  Call<Cdecl, void(uint32_t)>(kBinsAt, kGlobalParticleBins);
  EXPECT_EQ(locks, (std::vector<uint32_t>{0x30, 0}));
}

// A quad vertex is 32 bytes, two records long, so positions and counts are halved for the draw:
// fill 40 becomes vertex 20 and 16 records become 8 vertices. The fill position itself still
// counts records, 40 + 16 = 56.
TEST_F(ParticleDrawingTest, QuadRunsDrawFourVerticesPerEightRecords) {
  Fill(kGlobalParticleBins, BinIndexOf(5, 3, 2), 16);
  ParticleBufferFill = 40;
  state::FrameCounter = 7;
  // Any frame other than the current one makes the call upload the corners and set the states.
  QuadCornerFrame = 6;
  Call<Cdecl, void(uint32_t, uint32_t)>(kQuadBinsAt, kGlobalParticleBins, viewMatrix);
  EXPECT_EQ(log.Matching("draw"), (std::vector<std::string>{"draw 8 20 8"}));
  EXPECT_EQ(log.Matching("stream"), (std::vector<std::string>{Line("stream", {0, kBuffer, 32})}));
  EXPECT_EQ(ParticleBufferFill.Get(), 56);
  EXPECT_EQ(QuadCornerFrame.Get(), 7);
  // The corners from the view's first and second columns, (0, 1, 0) and (0, 0, 1).
  const float corners[4][3] = {{0, -1, 1}, {0, 1, 1}, {0, 1, -1}, {0, -1, -1}};
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(indexed[2 + i][size_t(k)], corners[i][k]) << i << " " << k;
  EXPECT_EQ(indexed[6], (Floats{9, 0, 0, 1}));
  EXPECT_EQ(indexed[7][0], 0.5f);  // 1280 / 640 = 2, / 2, * 640 / 1280
  EXPECT_EQ(indexed[7][1], 0.25f);  // 480 / 960 * (960 / 480 = 2) / 4
  EXPECT_EQ(indexed[7][3], 1.0f);
  std::vector<std::string> expected = QuadFrameSetUp();
  expected.insert(expected.end(), {"overlay", Line("stream", {0, kBuffer, 32}), "draw 8 20 8"});
  EXPECT_EQ(log.lines, expected);

  // A later call of the same frame draws with what the first one set.
  log.lines.clear();
  // The bin is still full, since drawing does not consume it, and the batch follows the first one:
  // record 56 is vertex 28.
  Call<Cdecl, void(uint32_t, uint32_t)>(kQuadBinsAt, kGlobalParticleBins, viewMatrix);
  EXPECT_TRUE(log.Matching("index").empty());
  EXPECT_EQ(log.Matching("draw"), (std::vector<std::string>{"draw 8 28 8"}));
}

// Set-up stops before the corner uploads when there is no screen copy, but the frame is recorded
// as done all the same.
TEST_F(ParticleDrawingTest, WithoutAScreenCopyTheFramesFirstQuadCallDrawsNothing) {
  screenCopy = 0;
  Fill(kGlobalParticleBins, BinIndexOf(0, 3, 0), 8);
  state::FrameCounter = 3;
  Call<Cdecl, void(uint32_t, uint32_t)>(kQuadBinsAt, kGlobalParticleBins, viewMatrix);
  EXPECT_TRUE(log.Matching("draw").empty());
  EXPECT_TRUE(log.Matching("index").empty());
  EXPECT_EQ(QuadCornerFrame.Get(), 3);
}

// Each pass closes one switch and leaves the other open, so either alone must stop the drawing
// before anything is logged, the trails included.
TEST_F(ParticleDrawingTest, NothingIsDrawnWhileAGateIsClosed) {
  for (int gate = 0; gate < 2; ++gate) {
    state::DisplaySwitchA = gate == 0 ? 0 : 1;
    state::DisplaySwitchB = gate == 0 ? 1 : 0;
    Call<Cdecl, void(uint32_t)>(kListsAt, viewMatrix);
  }
  EXPECT_TRUE(log.lines.empty());
}

// Order of a frame: trails, sprites, the particles of the global bins and of each group with
// their transforms, the sprites again, the lines and the quads.
TEST_F(ParticleDrawingTest, AFrameDrawsItsListsInOrder) {
  // Every group starts with empty bins and id 0, so group 4 is the only live one and each extra
  // draw comes from it.
  for (uint32_t g = 0; g < kParticleGroupCount; ++g) {
    testing_particles::ResetBins(GroupAt(g));
    Group(g).id = 0;
  }
  // A live id carries its slot in the low byte: 0x504 is slot 4 with serial 5.
  Group(4).id = 0x504;
  const float shift[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 20, 30};
  memory::CopyToGuest(GroupAt(4) + offsetof(ParticleGroup, transform), shift, 48);
  Fill(kGlobalParticleBins, BinIndexOf(0, 1, 0), 3);
  Fill(GroupAt(4), BinIndexOf(1, 1, 0), 2);
  Fill(GroupAt(4), BinIndexOf(1, 3, 0), 8);
  Fill(kGlobalParticleBins, BinIndexOf(0, 3, 0), 8);
  ParticleClock = 8;
  state::FrameCounter = 11;
  Call<Cdecl, void(uint32_t)>(kListsAt, viewMatrix);
  // A bin table's runs: for each texture its stage, and for each of kinds 0 to 2 its states,
  // then the copies and the draw of the runs that hold records.
  const auto runs = [](std::map<std::pair<int, int>, std::vector<std::string>> filled) {
    // `filled` is taken by value because looking up a run without records inserts an empty list.
    std::vector<std::string> v;
    for (int t = 0; t < 10; ++t) {
      v.push_back(Line("texture", {3, 0x100 + t, 0x200 + t}));
      for (int k = 0; k < 3; ++k) {
        v.insert(v.end(), {Line("rs", {118, k < 2}), Line("shader", {k < 2 ? 2 : 5}), "rs 62 770",
                           Line("rs", {63, k == 0 ? 771 : 1}), "rs 74 32774"});
        v.insert(v.end(), filled[{t, k}].begin(), filled[{t, k}].end());
      }
    }
    return v;
  };
  // The lazy resource is built after the first sprites and before the particle states. The single
  // overlay line ahead of the sprites belongs to no buffer lock.
  std::vector<std::string> expected = {"trails", "overlay", "sprites", Line("lazy", {0x3F9054, 0x1B47DC, 0x1BA434}),
                                       "rs 118 1", "rs 119 1", "rs 64 0", "rs 59 1", "projection 320 320 11 12 13 14",
                                       "vconst 1 4", "vconst 5 1", "vconst 10 64", "program 6", "shader 2",
                                       "v2 3 200 0", "v4 2 0 0 1 1"};
  const auto append = [&expected](const std::vector<std::string>& more) {
    expected.insert(expected.end(), more.begin(), more.end());
  };
  append(runs({{{0, 1}, {"overlay", "stream 0 201326608 16", "draw 1 0 3"}}}));
  append({"vconst 1 4"});
  // The global run ended at record 3, which is made even, so the group's run starts at 4.
  append(runs({{{1, 1}, {"overlay", "stream 0 201326608 16", "draw 1 4 2"}}}));
  append({"rs 118 0", "rs 59 0", "rs 64 1", "texture 3 0 0", "rs 59 0", "shader 1", "sprites", "lines"});
  // The quads: the frame's corner offsets and states once, then the global bins and the group's.
  append({"projection 320 320 11 12 13 14"});
  append(QuadFrameSetUp());
  // The particles end at record 6, so the global quads start at vertex 3. Their 8 records bring
  // the fill to 14, and the group's quads start at vertex 7.
  append({"overlay", "stream 0 201326608 32", "draw 8 3 4", "vconst 1 4", "overlay", "stream 0 201326608 32",
          "draw 8 7 4"});
  append({"rs 118 0", "rs 119 0", "rs 64 1", "rs 59 0", "rs 161 0", "stage 0 0 1", "stage 0 1 1", "stage 2 0 1",
          "stage 2 1 1", "texture 0 0 0", "texture 2 0 0", "shader 1"});
  EXPECT_EQ(log.lines, expected);
  // view . P: the view maps (x, y, z) to (y + 1, z + 2, x + 3); P to (2a, 3b, 4c + 5, c).
  ASSERT_EQ(transforms.size(), 3u);
  // Stored row by row, with the translation last: view's (1, 2, 3) gives 2 * 1, 3 * 2, 4 * 3 + 5
  // and 3.
  EXPECT_EQ(transforms[0], (Floats{0, 0, 4, 1, 2, 0, 0, 0, 0, 3, 0, 0, 2, 6, 17, 3}));
  // A group's: (its transform . view) . P, its translation (10, 20, 30) going first.
  EXPECT_EQ(transforms[1], (Floats{0, 0, 4, 1, 2, 0, 0, 0, 0, 3, 0, 0, 42, 96, 57, 13}));
  // The quads upload the group's transform again, because the global quads are drawn in between.
  EXPECT_EQ(transforms[2], transforms[1]);
  EXPECT_EQ(constantData[10], kParameterSlots);
  EXPECT_EQ(constants[5][0], 4.0f);  // clock 8 * 0.5
  EXPECT_EQ(constants[5][1], 6.0f);
  EXPECT_EQ(constants[5][2], 5.0f);
  EXPECT_EQ(constants[5][3], 0.0f);

  // The lazy resource is built on the first drawing only.
  log.lines.clear();
  // A new frame number lets the quads set up again. The callback takes no view argument, and its
  // first logged call must still be the trails.
  state::FrameCounter = 12;
  Call<Cdecl, void()>(kCallbackAt);
  EXPECT_TRUE(log.Matching("lazy").empty());
  EXPECT_EQ(log.lines.front(), "trails");
}

}  // namespace
}  // namespace effects::drawing_test
