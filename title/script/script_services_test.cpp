#include <cstdint>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/script/script_image_test_support.h"
#include "title/script/script_machine.h"

namespace script {
namespace {

using guest::Cdecl;
using namespace testing_script;

class ScriptServicesTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    out = Alloc(16);
  }
  void Load(const ScriptImageSpec& spec) {
    img = BuildScriptImage(*this, spec);
    module = InitScriptModule(*this, img);
  }
  ScriptModule& M() { return memory::Ref<ScriptModule>(module); }
  int32_t Allot(int32_t cells) {
    return Call<Cdecl, int32_t(uint32_t, int32_t, uint32_t, uint32_t)>(kScriptAllotAt, module, cells, out, out + 4);
  }
  int32_t GetAddress(int32_t address) {
    return Call<Cdecl, int32_t(uint32_t, int32_t, uint32_t)>(kScriptGetAddressAt, module, address, out);
  }
  uint32_t StrLen(uint32_t cells, int32_t* status = nullptr) {
    int32_t s = Call<Cdecl, int32_t(uint32_t, uint32_t)>(kScriptStrLenAt, cells, out);
    if (status) *status = s;
    return memory::Load32(out);
  }
  uint32_t SetString(const std::string& text, bool pack) {
    const uint32_t cells = Alloc(4 * uint32_t(text.size() + 2));
    memory::FillGuest(cells, 0xAA, 4 * (text.size() + 2));
    Call<Cdecl, int32_t(uint32_t, uint32_t, int32_t, int32_t)>(kScriptSetStringAt, cells, AllocString(text),
                                                                 pack ? 1 : 0, 0);
    return cells;
  }
  ScriptImage img;
  uint32_t module = 0;
  uint32_t out = 0;
};

TEST_F(ScriptServicesTest, AllotKeepsSixtyFourBytesBetweenHeapAndStack) {
  ScriptImageSpec s;
  s.code = {HALT, 0};
  s.data = {0, 0};
  s.stackBytes = 260;  // gap from HEA 8 to STK 8 + 256 is 256 bytes
  Load(s);
  EXPECT_EQ(Allot(49), kScriptOutOfMemory);
  EXPECT_EQ(M().hea, 8);
  EXPECT_EQ(Allot(48), kScriptOk);
  EXPECT_EQ(memory::Load32(out), 8u);
  EXPECT_EQ(memory::Load32(out + 4), img.data + 8);
  EXPECT_EQ(M().hea, 8 + 192);
  EXPECT_EQ(Allot(1), kScriptOutOfMemory);
  // Release only lowers the heap.
  Call<Cdecl, int32_t(uint32_t, int32_t)>(kScriptReleaseAt, module, 300);
  EXPECT_EQ(M().hea, 200);
  Call<Cdecl, int32_t(uint32_t, int32_t)>(kScriptReleaseAt, module, 8);
  EXPECT_EQ(M().hea, 8);
}

TEST_F(ScriptServicesTest, AddressTranslationRefusesTheGapAndTheOutside) {
  ScriptImageSpec s;
  s.code = {HALT, 0};
  s.data = {0, 0};
  s.stackBytes = 260;
  Load(s);
  const int32_t hea = M().hea, stk = M().stk;
  struct Case {
    int32_t address, status;
  } cases[] = {{0, kScriptOk}, {hea - 4, kScriptOk}, {hea, kScriptMemoryAccess}, {stk, kScriptMemoryAccess},
               {-4, kScriptMemoryAccess}, {M().stp, kScriptMemoryAccess}};
  // STK equals stp here; lower it to show that STK itself translates.
  M().stk = stk - 16;
  cases[3] = {stk - 16, kScriptOk};
  for (const Case& k : cases) {
    EXPECT_EQ(GetAddress(k.address), k.status) << k.address;
    EXPECT_EQ(memory::Load32(out), k.status == kScriptOk ? img.data + uint32_t(k.address) : 0u);
  }
}

TEST_F(ScriptServicesTest, PackedAndUnpackedStringsRoundTrip) {
  const uint32_t abcde = SetString("abcde", true);
  EXPECT_EQ(memory::Load32(abcde), 0x61626364u);
  EXPECT_EQ(memory::Load32(abcde + 4), 0x65000000u);
  EXPECT_EQ(StrLen(abcde), 5u);
  const uint32_t abcd = SetString("abcd", true);
  EXPECT_EQ(memory::Load32(abcd + 4), 0u);
  EXPECT_EQ(StrLen(abcd), 4u);
  const uint32_t unpacked = SetString("x\xE9", false);
  EXPECT_EQ(memory::Load32(unpacked + 4), uint32_t(-23));
  EXPECT_EQ(memory::Load32(unpacked + 8), 0u);
  EXPECT_EQ(StrLen(unpacked), 2u);
  int32_t status = 0;
  EXPECT_EQ(StrLen(0, &status), 0u);
  EXPECT_EQ(status, kScriptParameter);

  for (uint32_t cells : {abcde, unpacked}) {
    const uint32_t text = Alloc(16);
    Call<Cdecl, int32_t(uint32_t, uint32_t, int32_t)>(kScriptGetStringAt, text, cells, 0);
    EXPECT_EQ(memory::ReadGuestCString(text, 16), cells == abcde ? "abcde" : "x\xE9");
  }
}

TEST_F(ScriptServicesTest, RegisterBindsByExactNameUpToTheFirstNullName) {
  ScriptImageSpec s;
  s.code = {HALT, 0};
  s.natives = {"one", "two", "Three"};
  Load(s);
  const uint32_t list = Alloc(48);
  const char* names[] = {"two", "three", nullptr, "Three"};
  for (uint32_t i = 0; i < 4; ++i) {
    memory::Store32(list + 8 * i, names[i] ? AllocString(names[i]) : 0);
    memory::Store32(list + 8 * i + 4, 0x100 + i);
  }
  auto reg = [&](uint32_t l, int32_t n) {
    return Call<Cdecl, int32_t(uint32_t, uint32_t, int32_t)>(kScriptRegisterAt, module, l, n);
  };
  EXPECT_EQ(reg(list, -1), kScriptNotFound);
  EXPECT_EQ(memory::Load32(img.natives), 0u);
  EXPECT_EQ(memory::Load32(img.natives + 24), 0x100u);
  EXPECT_EQ(memory::Load32(img.natives + 48), 0u);  // after the null name
  memory::Store32(list + 16, AllocString("one"));
  EXPECT_EQ(reg(list, 0), kScriptNotFound);  // a count below 1 matches nothing
  EXPECT_EQ(memory::Load32(img.natives), 0u);
  EXPECT_EQ(reg(list, 4), kScriptOk);
  EXPECT_EQ(memory::Load32(img.natives), 0x102u);
  EXPECT_EQ(memory::Load32(img.natives + 48), 0x103u);
  EXPECT_EQ(reg(0, 0), kScriptOk);
}

TEST_F(ScriptServicesTest, PublicsAreFoundByNameAndNamedByIndex) {
  ScriptImageSpec s;
  s.code = {HALT, 0, HALT, 0, HALT, 0};
  s.publics = {{"alpha", 0}, {"beta", 8}, {"gamma", 16}};
  s.natives = {"cmd"};
  Load(s);
  for (int32_t i = 0; i < 3; ++i) {
    const char* name = i == 0 ? "alpha" : i == 1 ? "beta" : "gamma";
    EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(kScriptFindPublicAt, module, AllocString(name), out)),
              kScriptOk);
    EXPECT_EQ(memory::Load32(out), uint32_t(i));
  }
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(kScriptFindPublicAt, module, AllocString("delta"), out)),
            kScriptNotFound);
  EXPECT_EQ(memory::Load32(out), 0x7FFFFFFFu);

  const uint32_t name = Alloc(32);
  memory::FillGuest(name, 0x55, 32);
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, int32_t, uint32_t)>(kScriptGetPublicAt, module, 3, name)), kScriptIndex);
  EXPECT_EQ(memory::Load8(name), 0x55);
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, int32_t, uint32_t)>(kScriptGetPublicAt, module, 1, name)), kScriptOk);
  EXPECT_EQ(memory::ReadGuestCString(name, 32), "beta");
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t)>(kScriptNumCommandsAt, module, out)), kScriptOk);
  EXPECT_EQ(memory::Load32(out), 1u);
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t)>(kScriptNameLengthAt, module, out)), kScriptOk);
  EXPECT_EQ(memory::Load32(out), 20u);
}

// Tags are named by index with their tag word, like the public variables; a file before
// version 5 has no tag table.
TEST_F(ScriptServicesTest, TagsCommandsAndRaisedErrorsByIndex) {
  ScriptImageSpec s;
  s.code = {HALT, 0, HALT, 0, HALT, 0};
  s.publics = {{"alpha", 0x11}, {"beta", 0x22}, {"gamma", 0x33}};
  s.natives = {"first_cmd", "second_cmd"};
  img = BuildScriptImage(*this, s);
  auto& h = memory::Ref<ScriptImageHeader>(img.image);
  h.tags = h.publics;  // the three records above serve as the tag table
  h.nametable = h.natives;
  module = InitScriptModule(*this, img);
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t)>(kScriptNumTagsAt, module, out)), kScriptOk);
  EXPECT_EQ(memory::Load32(out), 3u);
  const uint32_t name = Alloc(32), tag = Alloc(4);
  memory::FillGuest(name, 0x55, 32);
  memory::Store32(tag, 0xABABABAB);
  for (int32_t bad : {-1, 3}) {
    EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, int32_t, uint32_t, uint32_t)>(kScriptGetTagAt, module, bad, name, tag)),
              kScriptIndex);
    EXPECT_EQ(memory::Load8(name), 0x55);
    EXPECT_EQ(memory::Load32(tag), 0xABABABABu);
  }
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, int32_t, uint32_t, uint32_t)>(kScriptGetTagAt, module, 2, name, tag)),
            kScriptOk);
  EXPECT_EQ(memory::ReadGuestCString(name, 32), "gamma");
  EXPECT_EQ(memory::Load32(tag), 0x33u);
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, int32_t, uint32_t)>(kScriptGetCommandAt, module, 1, name)), kScriptOk);
  EXPECT_EQ(memory::ReadGuestCString(name, 32), "second_cmd");
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, int32_t, uint32_t)>(kScriptGetCommandAt, module, 2, name)), kScriptIndex);

  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, int32_t)>(kScriptRaiseErrorAt, module, 19)), kScriptOk);
  EXPECT_EQ(M().error, 19);

  h.file_version = 4;
  memory::Store32(out, 0x77);
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t)>(kScriptNumTagsAt, module, out)), kScriptVersion);
  EXPECT_EQ(memory::Load32(out), 0u);
}

}  // namespace
}  // namespace script
