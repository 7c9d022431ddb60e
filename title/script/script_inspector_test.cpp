#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/script/entries.h"
#include "title/script/script_image_test_support.h"
#include "title/script/script_inspector.h"
#include "title/script/script_machine.h"

namespace script {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using namespace testing_script;

// A slot whose image lists "level" (data address 8) and "lives" (data address 4) both as
// publics and, sharing the records, as public variables.
class ScriptInspectorTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    ScriptImageSpec s;
    s.publics = {{"level", 8}, {"lives", 4}};
    s.code = {HALT, 0};
    s.data = {0, 3, 42, 0};
    img = BuildScriptImage(*this, s);
    auto& h = memory::Ref<ScriptImageHeader>(img.image);
    h.pubvars = h.publics;
    h.tags = h.natives;
    slot = Alloc(224);
    ASSERT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t)>(kScriptModuleInitAt, slot + 8, img.image)), 0);
    inspector = Alloc(12);
    empty = Alloc(12);
    Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kScriptInspectorCtorAt, inspector, slot);
    Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kScriptInspectorCtorAt, empty, 0u);
  }
  template <class Sig>
  struct OpCall;
  template <class R, class... A>
  struct OpCall<R(A...)> {
    static R Run(ScriptInspectorTest& t, uint32_t self, uint32_t op, A... args) {
      const uint32_t at = memory::Load32(memory::Load32(self) + 4 * op);
      return t.Call<Thiscall, R(uint32_t, A...)>(at, self, args...);
    }
  };
  template <class Sig, class... T>
  auto Op(uint32_t self, uint32_t op, T... args) {
    return OpCall<Sig>::Run(*this, self, op, args...);
  }
  ScriptImage img;
  uint32_t slot = 0, inspector = 0, empty = 0;
};

TEST_F(ScriptInspectorTest, CountsAndValuesOfTheSlot) {
  EXPECT_EQ(memory::Load32(inspector + 4), slot);
  EXPECT_EQ(memory::Load32(inspector + 8), slot + 8);
  EXPECT_EQ(Op<int32_t()>(inspector, kInspectPubVarCount), 2);
  EXPECT_EQ(Op<int32_t()>(inspector, kInspectPublicCount), 2);

  const uint32_t out = Alloc(4);
  struct Case {
    const char* name;
    int32_t found;
    uint32_t value;
  } cases[] = {{"level", 1, 42}, {"lives", 1, 3}, {"speed", 0, 0xAAAA}};
  for (const Case& k : cases) {
    memory::Store32(out, 0xAAAA);
    const uint32_t name = AllocString(k.name);
    EXPECT_EQ((Op<int32_t(uint32_t, uint32_t)>(inspector, kInspectPubVarValue, name, out)), k.found) << k.name;
    EXPECT_EQ(memory::Load32(out), k.value) << k.name;
    memory::Store32(out, 0xAAAA);
    EXPECT_EQ((Op<int32_t(uint32_t, uint32_t)>(inspector, kInspectLookup, name, out)), k.found) << k.name;
    EXPECT_EQ(memory::Load32(out), k.value) << k.name;
  }
  EXPECT_EQ((Op<int32_t(int32_t, uint32_t)>(inspector, kInspectTranslate, 8, out)), 1);
  EXPECT_EQ(memory::Load32(out), img.data + 8);
  EXPECT_EQ((Op<int32_t(int32_t, uint32_t)>(inspector, kInspectTranslate, -4, out)), 0);
}

TEST_F(ScriptInspectorTest, NamesNeedABufferOfTheLongestNameAndAnIndexInRange) {
  const uint32_t length = Alloc(4);
  Call<Cdecl, int32_t(uint32_t, uint32_t)>(kScriptNameLengthAt, slot + 8, length);
  const int32_t n = int32_t(memory::Load32(length));
  const uint32_t buffer = Alloc(64), address = Alloc(4);
  struct Case {
    int32_t index, size, ok;
    const char* name;
  } cases[] = {{1, n, 1, "lives"}, {0, n + 8, 1, "level"}, {0, n - 1, 0, ""}, {2, n, 0, ""}, {-1, n, 0, ""}};
  for (const Case& k : cases) {
    memory::WriteGuestCString(buffer, "", 64);
    EXPECT_EQ((Op<int32_t(int32_t, uint32_t, int32_t)>(inspector, kInspectPublicName, k.index, buffer, k.size)), k.ok);
    EXPECT_EQ(memory::ReadGuestCString(buffer, 64), k.name);
    memory::WriteGuestCString(buffer, "", 64);
    EXPECT_EQ((Op<int32_t(int32_t, uint32_t, int32_t, uint32_t)>(inspector, kInspectPubVar, k.index, buffer, k.size,
                                                                 address)),
              k.ok);
    EXPECT_EQ(memory::ReadGuestCString(buffer, 64), k.name);
  }
  EXPECT_EQ(memory::Load32(address), 8u);
}

TEST_F(ScriptInspectorTest, NoSlotAnswersZero) {
  const uint32_t out = Alloc(64), name = AllocString("level");
  EXPECT_EQ(Op<int32_t()>(empty, kInspectPubVarCount), 0);
  EXPECT_EQ(Op<int32_t()>(empty, kInspectPublicCount), 0);
  EXPECT_EQ(Op<int32_t()>(empty, kInspectTagCount), 0);
  EXPECT_EQ((Op<int32_t(uint32_t, uint32_t)>(empty, kInspectPubVarValue, name, out)), 0);
  EXPECT_EQ((Op<int32_t(int32_t, uint32_t)>(empty, kInspectTranslate, 8, out)), 0);
  EXPECT_EQ((Op<int32_t(int32_t, uint32_t, int32_t)>(empty, kInspectPublicName, 0, out, 64)), 0);
  EXPECT_EQ((Op<int32_t(int32_t, uint32_t, int32_t, uint32_t)>(empty, kInspectTag, 0, out, 64, out)), 0);
}

}  // namespace
}  // namespace script
