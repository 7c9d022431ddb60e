/*
 * Calls the cache routines at their guest addresses with the library routines behind them replaced
 * by fakes. Most fakes append a line of text to a shared list, so a test can check which library
 * calls were made, in what order and with what values. An empty list means the cache held the
 * request back. Tests prepare tables and records directly in guest memory before calling, and read
 * the library's arrays afterwards to see what was recorded there.
 */
#include "title/platform/caches.h"

#include <array>
#include <string>
#include <vector>

#include "host/gpu/d3d8.h"
#include "host/gpu/d3d8_entries.h"
#include "host/runtime/fpu.h"
#include "host/testing/guest_test.h"
#include "title/libs/entries.h"
#include "title/platform/entries.h"
#include "title/state/frame.h"

namespace platform {
namespace {

using guest::Cdecl;
using guest::Stdcall;
using RegisterPair = guest::Regs<guest::Reg::Ecx, guest::Reg::Edx>;

// Provides the fakes, the call list and short wrappers for the most used routines. Numbers appear
// in decimal in the list, so a register method of 0x354 reads 852.
class RenderCachesTest : public testing_guest::GuestTest {
 protected:
  std::vector<std::string> calls;
  void Record(const std::string& text) { calls.push_back(text); }
  void SetUp() override {
    GuestTest::SetUp();
    // The fakes only take notes. They do not update the library's arrays, so a word that changes
    // there was written by the cache itself.
    Fake<RegisterPair, void(uint32_t, uint32_t)>(d3d::kWriteRegisterImageAt, [this](uint32_t m, uint32_t v) {
      Record("register " + std::to_string(m) + " " + std::to_string(v));
    });
    Fake<Stdcall, void(uint32_t)>(libs::kSetZBiasAt, [this](uint32_t v) { Record("zbias " + std::to_string(v)); });
    // One fake per setter, each at its own address and naming its own state. A slip in the address
    // calculation for the states after 149 would show up as the wrong state number.
    for (uint32_t state = 136; state <= 165; ++state) {
      if (state == 149) continue;
      Fake<Stdcall, void(uint32_t)>(d3d::kSetRenderState136At + 4 * (state - 136 - (state > 149)), [this, state](uint32_t v) {
        Record("state " + std::to_string(state) + " " + std::to_string(v));
      });
    }
    Fake<Stdcall, void(uint32_t, uint32_t)>(d3d::kSetTextureStageState28At, [this](uint32_t s, uint32_t v) {
      Record("tss28 " + std::to_string(s) + " " + std::to_string(v));
    });
    Fake<Stdcall, void(uint32_t, uint32_t, uint32_t)>(d3d::kSetTextureStageState22To27At,
                                                      [this](uint32_t s, uint32_t t, uint32_t v) {
                                                        Record("tss " + std::to_string(s) + " " + std::to_string(t));
                                                      });
    // The texture setter's address; the palette setter follows below.
    Fake<Stdcall, void(uint32_t, uint32_t)>(0x17E540, [this](uint32_t s, uint32_t t) {
      Record("texture " + std::to_string(s) + " " + std::to_string(t));
    });
    Fake<Stdcall, void(uint32_t, uint32_t)>(0x17E6F0, [this](uint32_t s, uint32_t p) {
      Record("palette " + std::to_string(s) + " " + std::to_string(p));
    });
    Fake<Stdcall, void(uint32_t, uint32_t)>(d3d::kUploadVertexProgramAt, [this](uint32_t p, uint32_t slot) {
      Record("upload " + std::to_string(p) + " " + std::to_string(slot));
    });
    Fake<Stdcall, void(uint32_t, uint32_t)>(libs::kSelectVertexShaderDirectAt, [this](uint32_t a, uint32_t slot) {
      // Turns the record address back into a program number: the records start at 0x467148 and are
      // 268 bytes each.
      Record("select " + std::to_string((a - 0x467148) / 268) + " " + std::to_string(slot));  // the image's records
    });
    Fake<Stdcall, void(uint32_t)>(libs::kSetPixelShaderProgramAt,
                                  [this](uint32_t d) { Record("pixel " + std::to_string(d)); });
  }
  void RenderState(uint32_t state, uint32_t value) {
    Call<Cdecl, void(uint32_t, uint32_t)>(0x1409DE, state, value);
  }
  void StageState(uint32_t stage, uint32_t type, uint32_t value) {
    Call<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x140C2B, stage, type, value);
  }
  void SelectProgram(int32_t n) { Call<Cdecl, void(int32_t)>(0x1407A4, n); }
  // Returns the value in the library's array, not its address.
  uint32_t RenderStateWord(uint32_t state) { return memory::Load32(d3d::kRenderStateTable + 4 * state); }
  // A program of `count` instructions at `slot`.
  void PlaceProgram(int32_t n, uint32_t program, int32_t slot, uint32_t count) {
    // Writes the record directly, so a program can be placed as resident or evicted without an
    // upload in the list. The attributes are left alone.
    VertexProgramRecord& r = TheVertexPrograms->at(size_t(n));
    r.program = program;
    r.slot = slot;
    r.count = count;
  }
};

TEST_F(RenderCachesTest, RenderStatesGoToRegistersDirtyMasksOrSetters) {
  memory::Store32(kRegisterMethodTable.kAddress + 4 * 10, 0x354);
  memory::Store32(kRenderStateDirtyMasks.kAddress + 4 * 100, 0x40);
  // State 10 already holds 7, so asking for 7 again must produce no call.
  memory::Store32(d3d::kRenderStateTable + 4 * 10, 7);
  RenderState(10, 7);
  EXPECT_TRUE(calls.empty());
  RenderState(10, 8);
  EXPECT_EQ(calls, std::vector<std::string>{"register 852 8"});
  EXPECT_EQ(RenderStateWord(10), 8u);
  calls.clear();
  // A bit that was set before must survive: 1 | 0x40 = 0x41.
  D3dDirtyWord = 1;
  RenderState(100, 3);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(uint32_t(D3dDirtyWord), 0x41u);
  EXPECT_EQ(RenderStateWord(100), 3u);
  // One state for each remaining path: the special case 149, two ordinary setters including the
  // last one, and 166, which is past the range and must do nothing.
  RenderState(149, 5);
  RenderState(140, 6);
  RenderState(165, 9);
  RenderState(166, 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"zbias 5", "state 140 6", "state 165 9"}));
  // The setters keep the array themselves.
  EXPECT_EQ(RenderStateWord(140), 0u);
}

// Both edges of each range of states.
TEST_F(RenderCachesTest, EachRangeOfRenderStatesEndsWhereItShould) {
  memory::Store32(kRegisterMethodTable.kAddress + 4 * 0, 0x100);
  memory::Store32(kRegisterMethodTable.kAddress + 4 * 91, 0x35C);
  memory::Store32(kRenderStateDirtyMasks.kAddress + 4 * 92, 0x2);
  memory::Store32(kRenderStateDirtyMasks.kAddress + 4 * 135, 0x400);
  // The marker differs from all the values set below, so no request is dropped as unchanged, and
  // it shows which words were left untouched.
  for (uint32_t state : {0u, 91u, 92u, 135u, 136u, 150u}) memory::Store32(d3d::kRenderStateTable + 4 * state, 0xEE);
  D3dDirtyWord = 0x1;
  RenderState(0, 11);
  RenderState(91, 12);
  RenderState(92, 13);
  RenderState(135, 14);
  RenderState(136, 15);
  // 148 and 150 lie on both sides of the gap at 149 and use neighbouring setters.
  RenderState(148, 16);
  RenderState(150, 17);
  EXPECT_EQ(calls, (std::vector<std::string>{"register 256 11", "register 860 12", "state 136 15", "state 148 16",
                                             "state 150 17"}));
  // 1 was there before, 92 adds 2 and 135 adds 0x400. The register states and the setters add
  // nothing.
  EXPECT_EQ(uint32_t(D3dDirtyWord), 0x403u);
  // 136 and 150 keep the marker because recording is left to their setters, which are fakes here.
  const uint32_t stored[][2] = {{0, 11}, {91, 12}, {92, 13}, {135, 14}, {136, 0xEE}, {150, 0xEE}};
  for (const auto& k : stored) EXPECT_EQ(RenderStateWord(k[0]), k[1]) << k[0];
}

TEST_F(RenderCachesTest, TextureStageStatesSplitLikeTheLibrary) {
  // Type 15 takes its mask from this table, while type 5 uses the bit of its stage.
  memory::Store32(kTextureStageDirtyMasks.kAddress + 4 * 15, 0x100);
  StageState(2, 5, 1);
  // Stage 2 gives 1 << 2 = 4.
  EXPECT_EQ(uint32_t(D3dDirtyWord), 4u);
  EXPECT_EQ(memory::Load32(d3d::kTextureStageArray + 2 * 128 + 5 * 4), 1u);
  StageState(2, 5, 1);
  StageState(1, 15, 2);
  // The mask for type 15 is added to the bit already there, 4 | 0x100, and stage 1 does not appear
  // in it.
  EXPECT_EQ(uint32_t(D3dDirtyWord), 0x104u);
  StageState(3, 28, 4);
  // Type 24 belongs to the setter shared by 22 to 27, which needs the type as an argument; the one
  // for 28 does not.
  StageState(0, 24, 4);
  // No branch handles 31, so there is no call and its word stays zero.
  StageState(0, 31, 4);
  EXPECT_EQ(calls, (std::vector<std::string>{"tss28 3 4", "tss 0 24"}));
  EXPECT_EQ(memory::Load32(d3d::kTextureStageArray + 0 * 128 + 31 * 4), 0u);
}

TEST_F(RenderCachesTest, TextureCacheStartsClearedAndPassesOnlyChanges) {
  memory::Store32(kTextureCache, 0x77);  // whatever was there before the first use
  // The first call clears the cache before comparing. Without that, 0x77 would differ from 0 and a
  // texture call would be listed.
  Call<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x140CAB, 0u, 0u, 0u);
  EXPECT_TRUE(calls.empty());
  Call<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x140CAB, 0u, 0x2000u, 0u);
  // Only the palette differs from the call before, so only the palette is passed on. 0x2000 is
  // 8192 and 0x3000 is 12288.
  Call<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x140CAB, 0u, 0x2000u, 0x3000u);
  EXPECT_EQ(calls, (std::vector<std::string>{"texture 0 8192", "palette 0 12288"}));
}

TEST_F(RenderCachesTest, AProgramIsSelectedOncePerFrameAndUploadedOnlyWhenEvicted) {
  // Slot 12 means the program is already resident, so no upload may appear in the list.
  PlaceProgram(3, 0x500, 12, 10);
  state::FrameCounter = 4;
  SelectProgram(3);
  // Same program, same frame: skipped. The new frame below selects it again, which makes two
  // entries for three requests.
  SelectProgram(3);
  state::FrameCounter = 5;
  SelectProgram(3);
  EXPECT_EQ(calls, (std::vector<std::string>{"select 3 12", "select 3 12"}));
}

TEST_F(RenderCachesTest, AProgramUploadedAtSlotZeroEvictsTheProgramsItOverwrites) {
  // Program 9 has 40 instructions and is not resident, so it goes to slots 0 to 39. The other
  // programs start at 0, at the last slot covered and at the first one beyond it.
  PlaceProgram(0, 0x500, 0, 20);
  PlaceProgram(2, 0x600, 39, 5);
  PlaceProgram(4, 0x700, 40, 5);
  PlaceProgram(9, 0x800, -1, 40);
  SelectProgram(9);
  // The upload has to come before the selection, and the selection uses the new slot 0. 0x800 is
  // 2048.
  EXPECT_EQ(calls, (std::vector<std::string>{"upload 2048 0", "select 9 0"}));
  EXPECT_EQ(TheVertexPrograms->at(0).slot, -1);
  // Overwritten although only its first instruction is touched.
  EXPECT_EQ(TheVertexPrograms->at(2).slot, -1);
  EXPECT_EQ(TheVertexPrograms->at(4).slot, 40);
  EXPECT_EQ(TheVertexPrograms->at(9).slot, 0);
}

TEST_F(RenderCachesTest, LoadingAProgramReadsItsDeclaration) {
  const uint32_t program = Alloc(8);
  // The instruction count is the halfword at offset 2 of the program.
  memory::Store16(program + 2, 30);
  // r0 SHORT4, r1 SHORT4, an 8-byte skip, r2 SHORT4, all on stream 0; then r5 FLOAT3 on stream 1.
  const uint32_t tokens[] = {0x20000000, 0x40450000, 0x40450001, 0x58080000, 0x40450002, 0xFFFFFFFF};
  const uint32_t decl = Alloc(sizeof tokens);
  memory::CopyToGuest(decl, tokens, sizeof tokens);
  // The declaration is passed in eax and the other arguments follow the ordinary way.
  const uint32_t count = Call<guest::Regs<guest::Reg::Eax>, uint32_t(uint32_t, int32_t, uint32_t, int32_t)>(
      kLoadVertexProgramAt, decl, 9, program, 100);
  EXPECT_EQ(count, 30u);
  const VertexProgramRecord& r = TheVertexPrograms->at(9);
  EXPECT_EQ(r.attributes[0].offset, 0u);
  EXPECT_EQ(r.attributes[1].offset, 8u);
  // Two attributes of 8 bytes and a skip of 8 make 24.
  EXPECT_EQ(r.attributes[2].offset, 24u);
  EXPECT_EQ(r.attributes[2].type, 0x45u);
  // The declaration does not name register 3, so it keeps the type given to unused registers.
  EXPECT_EQ(r.attributes[3].type, 2u);
  EXPECT_EQ(r.slot, 100);
  // 30 + 100 = 130 is below 137, so the program is uploaded at the slot asked for.
  EXPECT_EQ(calls, std::vector<std::string>{"upload " + std::to_string(program) + " 100"});

  // Now stream 1, with a skip counted in words instead of bytes.
  const uint32_t stream1[] = {0x20000001, 0x40220003, 0x50020000, 0x40320005, 0xFFFFFFFF};
  memory::CopyToGuest(decl, stream1, sizeof stream1);
  // The first load left an upload in the list, which has to go before checking that this one makes
  // none.
  calls.clear();
  Call<guest::Regs<guest::Reg::Eax>, uint32_t(uint32_t, int32_t, uint32_t, int32_t)>(kLoadVertexProgramAt, decl, 4,
                                                                                      program, 107);
  const VertexProgramRecord& s = TheVertexPrograms->at(4);
  EXPECT_EQ(s.attributes[3].stream, 1u);
  EXPECT_EQ(s.attributes[5].offset, 16u);  // 8 bytes of FLOAT2, then two skipped words
  EXPECT_EQ(s.slot, -1);                   // 30 + 107 does not fit below 137
  EXPECT_TRUE(calls.empty());
}

TEST_F(RenderCachesTest, PixelShaderIsSelectedByNumberOncePerFrame) {
  // 0x1234 is 4660 in the list. The setter receives this word from the table and not the number 6.
  memory::Store32(kPixelShaderTable + 4 * 6, 0x1234);
  state::FrameCounter = 1;
  Call<Cdecl, void(int32_t)>(0x14082E, 6);
  // Left out, since neither the number nor the frame has changed.
  Call<Cdecl, void(int32_t)>(0x14082E, 6);
  state::FrameCounter = 2;
  Call<Cdecl, void(int32_t)>(0x14082E, 6);
  EXPECT_EQ(calls, (std::vector<std::string>{"pixel 4660", "pixel 4660"}));
}

TEST_F(RenderCachesTest, VertexConstantsGoToTheSetterOfTheirCount) {
  // A list of its own, since the fakes for the constant setters exist only in this test.
  std::vector<std::string> seen;
  Fake<RegisterPair, void(uint32_t, uint32_t)>(0x17D4A0, [&](uint32_t r, uint32_t) { seen.push_back("one " + std::to_string(r)); });
  Fake<RegisterPair, void(uint32_t, uint32_t)>(0x17D500, [&](uint32_t r, uint32_t) { seen.push_back("four " + std::to_string(r)); });
  Fake<Stdcall, void(uint32_t, uint32_t, uint32_t)>(0x17D690, [&](uint32_t r, uint32_t, uint32_t w) {
    seen.push_back("shadowed " + std::to_string(r) + " " + std::to_string(w));
  });
  // -96 is the lowest number callers use and becomes register 0.
  Call<Cdecl, void(int32_t, uint32_t, uint32_t)>(0x140860, -96, 0x100u, 1u);
  Call<Cdecl, void(int32_t, uint32_t, uint32_t)>(0x140860, 30, 0x100u, 4u);
  // Two constants have no setter of their own, so the general one gets 2 * 4 = 8 words.
  Call<Cdecl, void(int32_t, uint32_t, uint32_t)>(0x140860, 0, 0x100u, 2u);
  // Slot 2 names register 80, which is shifted like any other: 80 + 96 = 176.
  memory::Store32(kVertexConstantSlots + 4 * 2, 80);
  Call<Cdecl, void(int32_t, uint32_t, uint32_t)>(0x1408A2, 2, 0x100u, 1u);
  EXPECT_EQ(seen, (std::vector<std::string>{"one 0", "four 126", "shadowed 96 8", "one 176"}));
}

TEST_F(RenderCachesTest, PowersOfTwoAndCoverage) {
  // Covers values below 1, exact powers, values in between and the largest integer, where the
  // result stops at 2^30 although that is less than n.
  struct Case {
    int32_t n, power;
  } cases[] = {{-5, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 4}, {200, 256}, {256, 256}, {0x7FFFFFFF, 1 << 30}};
  for (const Case& k : cases) EXPECT_EQ((Call<Cdecl, int32_t(int32_t)>(0x140435, k.n)), k.power) << k.n;
  // Single precision with the exceptions masked, in force until the end of the test.
  fpu::ScopedControlWord single(0x7F);
  // 200 / 256 has an exact float value, so it can be compared for equality.
  EXPECT_EQ((Call<Cdecl, float(int32_t)>(0x140447, 200)), 0.78125f);
  EXPECT_EQ((Call<Cdecl, float(int32_t)>(0x140447, 64)), 1.0f);
}

TEST_F(RenderCachesTest, ScreenMatrixMayBeBuiltOverItsFirstInput) {
  const uint32_t a = Alloc(64), b = Alloc(48);
  // The entries 1 to 16 run row by row, so each product below shows which entry was read.
  for (uint32_t i = 0; i < 16; ++i) memory::StoreF32(a + 4 * i, float(i + 1));
  // A diagonal of 1, 2, 3 and a translation of 10, 20, 30, in rows of three.
  const float b43[12] = {1, 0, 0, 0, 2, 0, 0, 0, 3, 10, 20, 30};
  memory::CopyToGuest(b, b43, sizeof b43);
  // Output and first input are the same address. Writing entries as they are computed would spoil
  // the later rows, which still need a's first row.
  Call<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x140F89, a, a, b);
  const float s = kScreenMatrixScale();
  EXPECT_EQ(memory::LoadF32(a + 0), s * 1.0f);
  EXPECT_EQ(memory::LoadF32(a + 16 + 4), s * 2.0f * 6.0f);
  EXPECT_EQ(memory::LoadF32(a + 32 + 12), s * 3.0f * 12.0f);
  // Row 3: translation through the first three rows, plus the fourth.
  EXPECT_EQ(memory::LoadF32(a + 48), 10.0f * 1 + 20.0f * 5 + 30.0f * 9 + 13);
}

TEST_F(RenderCachesTest, RenderTextureIsClearedAfterCreation) {
  // Four rows of 64 bytes, filled so that clearing can be seen.
  const uint32_t bits = Alloc(64 * 4);
  memory::FillGuest(bits, 0xAB, 64 * 4);
  Fake<Stdcall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      libs::kCreateTextureResourceAt,
      [](uint32_t w, uint32_t h, uint32_t depth, uint32_t levels, uint32_t usage, uint32_t format, uint32_t type) {
        EXPECT_EQ(w, 16u);
        EXPECT_EQ(h, 4u);
        // Depth 1, one level and no usage flags add up to 2.
        EXPECT_EQ(depth + levels + usage, 2u);
        EXPECT_EQ(format, 6u);
        EXPECT_EQ(type, 3u);
        return 0x4000u;
      });
  Fake<Stdcall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x17F740, [bits](uint32_t, uint32_t, uint32_t locked, uint32_t, uint32_t) {
        // What a lock delivers: the bytes per row first, then the address of the pixels.
        memory::Store32(locked, 64);
        memory::Store32(locked + 4, bits);
      });
  // This fake really fills memory, since the test looks at the pixels and not at the call.
  Fake<Cdecl, uint32_t(uint32_t, int32_t, uint32_t)>(0x161D90, [](uint32_t d, int32_t v, uint32_t n) {
    memory::FillGuest(d, uint8_t(v), n);
    return d;
  });
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(0x140561, 0u, 16u, 4u, 6u, 1u)), 0x4000u);
  EXPECT_EQ(memory::Load32(bits), 0u);
  // The last word of the 256 bytes. It is zero only if the size was taken from the bytes per row,
  // 4 * 64, and not from the width of 16.
  EXPECT_EQ(memory::Load32(bits + 252), 0u);
}

TEST_F(RenderCachesTest, PixelConstantsAndTextureReleasesArePassedOn) {
  std::vector<std::vector<uint32_t>> constants;
  Fake<Stdcall, void(uint32_t, uint32_t, uint32_t)>(0x181F50, [&](uint32_t r, uint32_t d, uint32_t n) {
    constants.push_back({r, d, n});
  });
  Call<Cdecl, void(int32_t, uint32_t, uint32_t)>(0x140890, 5, 0x6A10u, 3u);
  // Register 5 arrives as 5; pixel constants are not shifted by 96 as vertex constants are.
  EXPECT_EQ(constants, (std::vector<std::vector<uint32_t>>{{5, 0x6A10, 3}}));
  std::vector<uint32_t> released;
  Fake<Stdcall, uint32_t(uint32_t)>(0x17F0B0, [&](uint32_t t) {
    released.push_back(t);
    return 0u;
  });
  // Zero stands for no texture and must not reach the library.
  Call<Cdecl, void(uint32_t)>(0x1405AC, 0u);
  Call<Cdecl, void(uint32_t)>(0x1405AC, 0x4440u);
  EXPECT_EQ(released, std::vector<uint32_t>{0x4440u});
  // The stack pointer is back where it started, so calls of both conventions removed their
  // arguments correctly.
  EXPECT_EQ(c.esp, kStackTop);
}

// The projection is P · D through the 4x4 product: P holds the mode's horizontal scale, the
// depth terms and the w column; D the supersampled display height on the diagonal.
TEST_F(RenderCachesTest, ProjectionTakesTheModesScaleAndTheSupersampledHeight) {
  // These constants and the 1.25 passed below are short binary fractions. Their products are exact
  // in float, which allows whole matrices to be compared for equality.
  memory::StoreF32(kProjectionConstant.kAddress, 0.25f);
  memory::StoreF32(kProjectionWide640.kAddress, 0.625f);
  memory::StoreF32(kProjectionWide1280.kAddress, 0.875f);
  memory::StoreF32(kProjectionStandard.kAddress, 0.75f);
  memory::StoreF32(kProjectionWideMode.kAddress, 1.5f);
  *TheDisplayInfo = DisplayInfoRecord{0, 0, {}, 640, 480, 640, 480, 2, 3};
  using Rows = std::array<std::array<float, 4>, 4>;
  // Each multiplication leaves its output address and both factors here, so the factors can be
  // checked apart from the product.
  std::vector<uint32_t> outs;
  std::vector<Rows> firsts, seconds;
  // Multiplies for real, so the finished matrix can be checked too. Both inputs are copied out
  // before the result is written.
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x37FB3, [&](uint32_t out, uint32_t a, uint32_t b) {
    Rows p, d, r{};
    memory::CopyFromGuest(&p, a, 64);
    memory::CopyFromGuest(&d, b, 64);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 4; ++k) r[i][j] += p[i][k] * d[k][j];
    memory::CopyToGuest(out, &r, 64);
    outs.push_back(out), firsts.push_back(p), seconds.push_back(d);
    return out;
  });
  // The stand-in table's modes: 640 standard (interlaced, progressive), 640 widescreen, 1280
  // widescreen, 1920 standard.
  struct Case {
    int32_t index;
    float xs, ys;
  } cases[] = {
      {-1, 1.25f * 0.75f, 1.25f},            // before any choice: mode 0
      {0, 1.25f * 0.75f, 1.25f},
      {1, 1.25f * 0.75f, 1.25f},
      {2, 1.25f * 0.625f, 1.25f},
      {3, 1.25f * 0.875f * 1.5f, 1.25f * 1.5f},
      {4, 1.25f * 1.5f, 1.25f * 1.5f},       // no mode constant: ys itself
  };
  // q = 10 / 8 = 1.25, which puts -2.5 in the translation row.
  const float near = 2.0f, far = 10.0f, q = far / (far - near);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.index);
    DisplayModeIndex = k.index;
    outs.clear(), firsts.clear(), seconds.clear();
    const uint32_t out = AllocFilled(64);
    // 0x11 and 0x22 fill the two arguments that the routine ignores.
    Call<Cdecl, void(uint32_t, uint32_t, uint32_t, float, float, float, float)>(0x140D07, out, 0x11u, 0x22u, 1.25f,
                                                                                0.5f, near, far);
    EXPECT_EQ(c.esp, kStackTop);
    // Exactly one multiplication, written directly to the caller's matrix.
    ASSERT_EQ(outs, std::vector<uint32_t>{out});
    // Mode 3 shows both corrections at work: xs is 1.25 * 0.875 * 1.5, while ys takes only the
    // 1.5.
    EXPECT_EQ(firsts[0], (Rows{{{k.xs, 0, 0, 0}, {0, k.ys, 0, 0}, {0, 0, q, 1.0f}, {0, 0, -q * near, 0}}}));
    // Each factor multiplies the height of 480 and not the width: 240 across and 360 down. The
    // third entry is the depth scale passed in.
    EXPECT_EQ(seconds[0], (Rows{{{2 * 480 * 0.25f, 0, 0, 0}, {0, 3 * 480 * 0.25f, 0, 0}, {0, 0, 0.5f, 0}, {0, 0, 0, 1}}}));
    Rows got;
    memory::CopyFromGuest(&got, out, 64);
    // -2.5 times the depth scale of 0.5 is -1.25.
    EXPECT_EQ(got[3][2], -q * near * 0.5f);
    // The w column passes through D unscaled.
    EXPECT_EQ(got[2][3], 1.0f);
  }
}

TEST_F(RenderCachesTest, ExpandedMatrixScalesTheAxesAndCopiesTheFourWordsFromTheTranslation) {
  memory::StoreF32(kScreenMatrixScale.kAddress, 2.0f);
  const uint32_t in = Alloc(52), out = AllocFilled(64);
  // Thirteen floats: the 4x3 matrix and one word after it, which the routine copies as well.
  const float m43[13] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  memory::CopyToGuest(in, m43, sizeof m43);
  Call<Cdecl, void(uint32_t, uint32_t)>(kExpandScaledMatrix43At, out, in);
  // The axes are doubled and padded with 0. The last row is copied without scaling and ends with
  // the thirteenth value.
  const float expected[16] = {2, 4, 6, 0, 8, 10, 12, 0, 14, 16, 18, 0, 10, 11, 12, 13};
  for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(memory::LoadF32(out + 4 * i), expected[i]) << i;
}

}  // namespace
}  // namespace platform
