/*
 * Runs the redefine component's Apply against a faked owner and compares the complete sequence of
 * calls it makes. The owner's slots, the script assignment and the definition readers write to one
 * shared log, so the order between them can be checked as well as the arguments. The script
 * address travels from the model's slot 8 through the settings' slot 4 into the assignment.
 */
#include "title/components/redefine_component.h"

#include <string>
#include <vector>

#include "title/components/test_owner_effects.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using owner_effects_testing::kModel;
using owner_effects_testing::kSettings;
using owner_effects_testing::OwnerEffectsTest;

class RedefineComponentTest : public OwnerEffectsTest {
 protected:
  void SetUp() override {
    OwnerEffectsTest::SetUp();
    source = Alloc(20);
    settings = NewFake("settings", kSettings, 8);
    // The comma expression logs the call first and then yields the settings object.
    ObjectSlot<uint32_t(uint32_t)>(kModel, 8, [this](uint32_t m) { return Log(m, 8), settings; });
    ObjectSlot<uint32_t(uint32_t)>(kSettings, 4, [this](uint32_t s) { return Log(s, 4), source; });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x22B9D, [this](uint32_t self, uint32_t from) {
      calls.push_back("assign");
      assigned.push_back({self, from});
      return self;
    });
    Fake<Cdecl, void(uint32_t)>(0xCE33B, [this](uint32_t o) {
      calls.push_back("hooks");
      EXPECT_EQ(o, owner);
    });
    for (const auto& [at, name] : {std::pair<uint32_t, const char*>{0xCDF6F, "properties"}, {0xCDCAC, "links"},
                                   {0xCF475, "resources"}}) {
      // A string captured by copy gives each of the three fakes its own label, although they share
      // one body.
      const std::string label = name;
      Fake<Cdecl, void(uint32_t, uint32_t)>(at, [this, label](uint32_t o, uint32_t key) {
        calls.push_back(label);
        EXPECT_EQ(o, owner);
        EXPECT_EQ(key, 0x1B58A0u);
      });
    }
    Obj(Obj(owner).value).current = 12.0;
    Obj(Obj(owner).value).maximum = 40.0;
  }
  uint32_t source = 0, settings = 0;
  std::vector<std::pair<uint32_t, uint32_t>> assigned;
};

TEST_F(RedefineComponentTest, ApplyRereadsTheOwnerUnderTheFixedKeyAndRescalesItsTwoValues) {
  struct Case {
    float scale, value, maximum;
  };
  // A scale of 1 still expects both setters to be called, with unchanged values.
  for (const Case& k : {Case{1.5f, 18.0f, 60.0f}, Case{1.0f, 12.0f, 40.0f}}) {
    calls.clear(), args.clear(), assigned.clear();
    const uint32_t r = NewComponent(0, sizeof(RedefineComponent));
    memory::Ref<RedefineComponent>(r).scale = k.scale;
    Call<Thiscall, void(uint32_t)>(0x23B5B, r);
    // The stack pointer must be back at its start, so the calls inside Apply left nothing pushed.
    EXPECT_EQ(c.esp, kStackTop);
    // The value object's slot 40 is asked four times, once before each getter and setter, which
    // pins the rule that the owner's objects are not cached between steps.
    EXPECT_EQ(calls, (std::vector<std::string>{"owner.35", "model.8", "settings.4", "assign", "owner.38", "render.0",
                                               "hooks", "owner.39", "o39.0", "properties", "links", "resources",
                                               "owner.40", "value.9", "owner.40", "value.7", "owner.40", "value.10",
                                               "owner.40", "value.8", "owner.14"}));
    EXPECT_EQ(assigned, (std::vector<std::pair<uint32_t, uint32_t>>{{r + 0x18, source}}));
    EXPECT_EQ(Floats("value.10"), std::vector<float>{k.value});
    EXPECT_EQ(Floats("value.8"), std::vector<float>{k.maximum});
    EXPECT_EQ(Floats("owner.14"), std::vector<float>{1.0f});
    // Puts the current value back to 12, so the next case does not depend on what the scaled write
    // left behind.
    Obj(Obj(owner).value).current = 12.0;
  }
}

}  // namespace
}  // namespace components
