#include "title/components/override_components.h"

#include <vector>

#include "title/components/entries.h"
#include "title/components/test_components.h"
#include "title/core/game_object.h"

namespace components {
namespace {

using component_testing::ComponentFixture;
using component_testing::ComponentTestEntry;
using guest::Cdecl;
using guest::Thiscall;

class OverrideComponentTest : public ComponentFixture {
 protected:
  void SetUp() override {
    ComponentFixture::SetUp();
    // The state mask lives in the owner's base record; the hook holder keeps one hook.
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [](uint32_t o) { return memory::Ref<core::GameObject>(o).StateMask(); });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [](uint32_t o, uint32_t lo, uint32_t hi) {
      memory::Ref<core::GameObject>(o).stateMaskLow = lo;
      memory::Ref<core::GameObject>(o).stateMaskHigh = hi;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x22B41, [](uint32_t r) {
      memory::FillGuest(r, 0, sizeof(ScriptRefWithWord));
      return r;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x22B9D, [](uint32_t r, uint32_t s) {
      memory::Ref<ScriptRefWithWord>(r) = memory::Ref<ScriptRefWithWord>(s);
      return r;
    });
    Fake<Thiscall, void(uint32_t)>(0x6945D, [](uint32_t) {});
    holder = Alloc(64);
    memory::Store32(holder, MakeVtable({0, 0, 0, ComponentTestEntry(30), ComponentTestEntry(31), 0, 0,
                                        ComponentTestEntry(32), 0, 0, ComponentTestEntry(33)}));
    memory::Ref<ScriptRefWithWord>(holder + 16).word = 0x777;
    Fake<Thiscall, void(uint32_t, uint32_t)>(ComponentTestEntry(30), [this](uint32_t h, uint32_t ref) {
      memory::Ref<ScriptRefWithWord>(h + 16) = memory::Ref<ScriptRefWithWord>(ref);
      ++hookSets;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(ComponentTestEntry(31), [](uint32_t h) { return h + 16; });
    Fake<Thiscall, uint32_t(uint32_t)>(ComponentTestEntry(32), [this](uint32_t) { return 0x5555u; });
    Fake<Thiscall, uint32_t(uint32_t)>(ComponentTestEntry(33), [this](uint32_t) { return holder; });
    memory::Store32(ownerTable + 4 * 35, ComponentTestEntry(34));
    memory::Store32(ownerTable + 4 * 38, ComponentTestEntry(34));
    Fake<Thiscall, uint32_t(uint32_t)>(ComponentTestEntry(34), [this](uint32_t) { return holder; });
    // Scale (14, 15) and property (4, 5).
    memory::Store32(ownerTable + 4 * 14, ComponentTestEntry(35));
    memory::Store32(ownerTable + 4 * 15, ComponentTestEntry(36));
    memory::Store32(ownerTable + 4 * 4, ComponentTestEntry(37));
    memory::Store32(ownerTable + 4 * 5, ComponentTestEntry(38));
    Fake<Thiscall, void(uint32_t, float)>(ComponentTestEntry(35), [this](uint32_t, float v) { scale = v; });
    Fake<Thiscall, double(uint32_t)>(ComponentTestEntry(36), [this](uint32_t) { return double(scale); });
    Fake<Thiscall, void(uint32_t, float)>(ComponentTestEntry(37), [this](uint32_t, float v) { property = v; });
    Fake<Thiscall, double(uint32_t)>(ComponentTestEntry(38), [this](uint32_t) { return double(property); });
  }
  bool AttachHook(uint32_t bits, uint32_t countSource) {
    return Call<Cdecl, bool(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(kAttachScriptHookComponentAt, owner,
                                                                                 0u, bits, 9u, countSource);
  }
  uint32_t High() const { return memory::Ref<core::GameObject>(owner).stateMaskHigh; }
  uint32_t HookWord() const { return memory::Ref<ScriptRefWithWord>(holder + 16).word; }
  uint32_t holder = 0;
  int hookSets = 0;
  float scale = 2.0f, property = 3.0f;
};

// The hook takes over bits 0x1E of the high state word and the model hook; a second attach
// changes nothing, and deleting the first restores what it found.
TEST_F(OverrideComponentTest, ScriptHookTakesOverAndRestores) {
  memory::Ref<core::GameObject>(owner).stateMaskHigh = 0x106;
  ASSERT_TRUE(AttachHook(0xFF, 0));
  const ScriptHookComponent& h = memory::Ref<ScriptHookComponent>(Attached(owner)[0]);
  EXPECT_EQ(h.count, 128u);
  EXPECT_EQ(h.value, 9u);
  EXPECT_EQ(h.savedHighBits, 0x06u);
  EXPECT_EQ(High(), 0x11Eu);
  EXPECT_EQ(HookWord(), kScriptHookCallbackAt);
  EXPECT_EQ(h.savedHook.word, 0x777u);

  memory::Ref<core::GameObject>(owner).stateMaskHigh = 0x1000 | 0x1E;
  EXPECT_FALSE(AttachHook(0x0, 0));
  EXPECT_EQ(High(), 0x101Eu);
  DeleteComponent(c, Attached(owner)[0]);
  EXPECT_EQ(High(), 0x1006u);
  EXPECT_EQ(HookWord(), 0x777u);
  EXPECT_TRUE(Attached(owner).empty());

  const uint32_t source = Alloc(4);
  memory::Store32(source, 17);
  ASSERT_TRUE(AttachHook(0, source));
  EXPECT_EQ(memory::Ref<ScriptHookComponent>(Attached(owner)[0]).count, 17u);
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(OverrideComponentTest, TypedComponentMRecordsAndRestoresScaleAndProperty) {
  const uint32_t m = Alloc(sizeof(TypedComponentM));
  Call<Thiscall, uint32_t(uint32_t, uint32_t, int32_t, float)>(kTypedComponentMConstructAt, m, owner, 5, 0.1f);
  const TypedComponentM& t = memory::Ref<TypedComponentM>(m);
  EXPECT_EQ(t.counter, 5);
  EXPECT_EQ(t.duration, 5);
  EXPECT_EQ(t.savedRenderWord, 0x5555u);
  EXPECT_EQ(t.savedScale, 2.0f);
  EXPECT_EQ(t.savedProperty, 3.0f);
  EXPECT_EQ(t.sizeFactor, kTypedComponentMMinimumSize());
  ASSERT_TRUE(AddOrDelete(c, owner, m));
  scale = property = 0.0f;
  DeleteComponent(c, m);
  EXPECT_EQ(scale, 2.0f);
  EXPECT_EQ(property, 3.0f);
}

}  // namespace
}  // namespace components
