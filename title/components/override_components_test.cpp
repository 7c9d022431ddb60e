/*
 * Tests the script hook component and the timed appearance component, mostly through their guest
 * entry points, with the routines they reach replaced by fakes. The first fixture gives the owner
 * one holder object that keeps the installed hook, so attaching and deleting can be checked by
 * what the holder and the state mask contain. The second gives the owner separate fake members
 * that log into one event list, which lets a test check the order of calls as well as their
 * values. There Build makes and attaches a component and Step runs one update on it; Step empties
 * the per-step logs first, while the fade and draw counters run on.
 */
#include "title/components/override_components.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "title/components/burst_effect_components.h"
#include "title/components/entries.h"
#include "title/components/test_components.h"
#include "title/components/test_image_classes.h"
#include "title/core/game_object.h"
#include "title/core/progress.h"
#include "title/math/matrix.h"
#include "title/math/vector.h"

namespace components {
namespace {

using component_testing::ComponentFixture;
using component_testing::ComponentTestEntry;
using guest::Cdecl;
using guest::Thiscall;

// Backs both components with one holder object and keeps the owner's state mask, scale and
// property as plain fields, so a test can change them between attach and delete and see what is
// restored.
class OverrideComponentTest : public ComponentFixture {
 protected:
  void SetUp() override {
    ComponentFixture::SetUp();
    image_class_testing::PlantImageComponentClass(*this, kTypedComponentMVtable, kTypedComponentMType);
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
    // Copies the record whole. The component's saved hook is therefore independent of the holder,
    // which the restore test relies on when the holder's hook is replaced.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x22B9D, [](uint32_t r, uint32_t s) {
      memory::Ref<ScriptRefWithWord>(r) = memory::Ref<ScriptRefWithWord>(s);
      return r;
    });
    Fake<Thiscall, void(uint32_t)>(0x6945D, [this](uint32_t ref) { refsDestroyed.push_back(ref); });
    // The holder's first word is its slot table and its hook lies at byte 16. Slots 3 and 4 set
    // and give the hook, 7 gives the render word and 10 gives the hook's holder.
    holder = Alloc(64);
    memory::Store32(holder, MakeVtable({0, 0, 0, ComponentTestEntry(30), ComponentTestEntry(31), 0, 0,
                                        ComponentTestEntry(32), 0, 0, ComponentTestEntry(33)}));
    memory::Ref<ScriptRefWithWord>(holder + 16).word = 0x777;
    Fake<Thiscall, void(uint32_t, uint32_t)>(ComponentTestEntry(30), [this](uint32_t h, uint32_t ref) {
      memory::Ref<ScriptRefWithWord>(h + 16) = memory::Ref<ScriptRefWithWord>(ref);
      ++hookSets;
    });
    // Answers with the address of the hook in place, not a copy, so code that saved it after slot
    // 3 had run would record the new hook.
    Fake<Thiscall, uint32_t(uint32_t)>(ComponentTestEntry(31), [](uint32_t h) { return h + 16; });
    // The holder stands for the owner's model object and render part (its slots 10 and 7) alike.
    Fake<Thiscall, uint32_t(uint32_t)>(ComponentTestEntry(32), [this](uint32_t h) {
      EXPECT_EQ(h, holder);
      return 0x5555u;
    });
    // The holder answers with itself, so the walk from the owner through slot 35 and then slot 10
    // ends at the same object.
    Fake<Thiscall, uint32_t(uint32_t)>(ComponentTestEntry(33), [this](uint32_t h) {
      EXPECT_EQ(h, holder);
      return holder;
    });
    memory::Store32(ownerTable + 4 * 35, ComponentTestEntry(34));
    memory::Store32(ownerTable + 4 * 38, ComponentTestEntry(34));
    Fake<Thiscall, uint32_t(uint32_t)>(ComponentTestEntry(34), [this](uint32_t o) {
      EXPECT_EQ(o, owner);
      return holder;
    });
    // Scale (14, 15) and property (4, 5).
    memory::Store32(ownerTable + 4 * 14, ComponentTestEntry(35));
    memory::Store32(ownerTable + 4 * 15, ComponentTestEntry(36));
    memory::Store32(ownerTable + 4 * 4, ComponentTestEntry(37));
    memory::Store32(ownerTable + 4 * 5, ComponentTestEntry(38));
    // Slot 14 writes the field that slot 15 reads, and slots 4 and 5 do the same for property, so
    // a restored value shows up in the fixture's fields.
    Fake<Thiscall, void(uint32_t, float)>(ComponentTestEntry(35), [this](uint32_t o, float v) {
      EXPECT_EQ(o, owner);
      scale = v;
    });
    Fake<Thiscall, double(uint32_t)>(ComponentTestEntry(36), [this](uint32_t o) {
      EXPECT_EQ(o, owner);
      return double(scale);
    });
    Fake<Thiscall, void(uint32_t, float)>(ComponentTestEntry(37), [this](uint32_t o, float v) {
      EXPECT_EQ(o, owner);
      property = v;
    });
    Fake<Thiscall, double(uint32_t)>(ComponentTestEntry(38), [this](uint32_t o) {
      EXPECT_EQ(o, owner);
      return double(property);
    });
  }
  bool AttachHook(uint32_t bits, uint32_t countSource) {
    return Call<Cdecl, bool(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(kAttachScriptHookComponentAt, owner,
                                                                                 0u, bits, 9u, countSource);
  }
  uint32_t High() const { return memory::Ref<core::GameObject>(owner).stateMaskHigh; }
  uint32_t HookWord() const { return memory::Ref<ScriptRefWithWord>(holder + 16).word; }
  uint32_t holder = 0;
  int hookSets = 0;
  std::vector<uint32_t> refsDestroyed;
  float scale = 2.0f, property = 3.0f;
};

// The hook takes over bits 0x1E of the high state word and the model hook; a second attach
// changes nothing, and deleting the first restores what it found.
TEST_F(OverrideComponentTest, ScriptHookTakesOverAndRestores) {
  // 0x106 holds 0x06 inside the mask 0x1E and 0x100 outside it, so one number tests both the saved
  // and the kept part.
  memory::Ref<core::GameObject>(owner).stateMaskHigh = 0x106;
  ASSERT_TRUE(AttachHook(0xFF, 0));
  const ScriptHookComponent& h = memory::Ref<ScriptHookComponent>(Attached(owner)[0]);
  EXPECT_EQ(h.count, 128u);
  EXPECT_EQ(h.value, 9u);
  EXPECT_EQ(h.savedHighBits, 0x06u);
  // 0xFF is cut to 0x1E by the mask and joined with the kept 0x100.
  EXPECT_EQ(High(), 0x11Eu);
  EXPECT_EQ(HookWord(), kScriptHookCallbackAt);
  EXPECT_EQ(h.savedHook.word, 0x777u);
  const uint32_t savedHook = Attached(owner)[0] + offsetof(ScriptHookComponent, savedHook);
  // The installed hook was a temporary, destroyed once handed over.
  ASSERT_EQ(refsDestroyed.size(), 1u);
  EXPECT_NE(refsDestroyed[0], savedHook);

  // Changed behind the component's back: bit 0x1000 is new and must outlive the delete, while the
  // 0x1E part must give way to the saved 0x06, which makes 0x1006.
  memory::Ref<core::GameObject>(owner).stateMaskHigh = 0x1000 | 0x1E;
  EXPECT_FALSE(AttachHook(0x0, 0));
  EXPECT_EQ(High(), 0x101Eu);
  refsDestroyed.clear();
  DeleteComponent(c, Attached(owner)[0]);
  EXPECT_EQ(High(), 0x1006u);
  EXPECT_EQ(HookWord(), 0x777u);
  EXPECT_EQ(refsDestroyed, std::vector<uint32_t>{savedHook});
  EXPECT_TRUE(Attached(owner).empty());

  const uint32_t source = Alloc(4);
  memory::Store32(source, 17);
  ASSERT_TRUE(AttachHook(0, source));
  EXPECT_EQ(memory::Ref<ScriptHookComponent>(Attached(owner)[0]).count, 17u);
  // The temporary hook was taken from the guest stack, so the stack pointer has to be back at its
  // start.
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(OverrideComponentTest, TypedComponentMRecordsAndRestoresScaleAndProperty) {
  const uint32_t m = AllocFilled(sizeof(TypedComponentM));
  // 0.1 lies below the least size, so the factor has to come out as the minimum.
  Call<Thiscall, uint32_t(uint32_t, uint32_t, int32_t, float)>(kTypedComponentMConstructAt, m, owner, 5, 0.1f);
  const TypedComponentM& t = memory::Ref<TypedComponentM>(m);
  EXPECT_EQ(t.counter, 5);
  EXPECT_EQ(t.duration, 5);
  EXPECT_EQ(t.savedRenderWord, 0x5555u);
  EXPECT_EQ(t.savedScale, 2.0f);
  EXPECT_EQ(t.savedProperty, 3.0f);
  EXPECT_EQ(t.sizeFactor, kTypedComponentMMinimumSize());
  ASSERT_TRUE(AddOrDelete(c, owner, m));
  // Overwritten so that the values expected after the delete can come only from the record.
  scale = property = 0.0f;
  DeleteComponent(c, m);
  EXPECT_EQ(scale, 2.0f);
  EXPECT_EQ(property, 3.0f);
}

// An owner for the timed appearance component's steps: its render part, model object,
// script source and value object are fakes that log what is done to them, in order.
class TypedComponentMStepTest : public ComponentFixture {
 protected:
  void SetUp() override {
    ComponentFixture::SetUp();
    image_class_testing::PlantImageComponentClass(*this, kTypedComponentMVtable, kTypedComponentMType);
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [](uint32_t o) { return memory::Ref<core::GameObject>(o).StateMask(); });
    Fake<Thiscall, uint32_t(uint32_t)>(0x22B41, [](uint32_t r) {
      memory::FillGuest(r, 0, sizeof(ScriptRefWithWord));
      return r;
    });
    Fake<Thiscall, void(uint32_t)>(0x6945D, [this](uint32_t ref) { refsDestroyed.push_back(ref); });
    memory::Ref<core::GameObject>(owner).position = {1.0f, 2.0f, 3.0f};
    memory::Ref<core::GameObject>(owner).name = 0x4321;
    const uint32_t part = Member({{0, ComponentTestEntry(50)}, {7, ComponentTestEntry(51)}, {8, ComponentTestEntry(52)}});
    // Each member's slot checks that it is asked of that member.
    Fake<Thiscall, void(uint32_t)>(ComponentTestEntry(50), [this, part](uint32_t m) {
      EXPECT_EQ(m, part);
      Log("render reset");
    });
    Fake<Thiscall, uint32_t(uint32_t)>(ComponentTestEntry(51), [part](uint32_t m) {
      EXPECT_EQ(m, part);
      return 0x5555u;
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(ComponentTestEntry(52), [this, part](uint32_t m, uint32_t w) {
      EXPECT_EQ(m, part);
      Log("render word " + std::to_string(w));
    });
    const uint32_t poser = Member({{1, ComponentTestEntry(53)}});
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(ComponentTestEntry(53), [this, poser](uint32_t m, uint32_t pose,
                                                                                             uint32_t t) {
      EXPECT_EQ(m, poser);
      const math::Matrix43& x = memory::Ref<math::Matrix43>(t);
      // Logs whether the diagonal is all ones as part of the text, so a wrong transform fails the
      // same comparison as a wrong order.
      Log("pose " + std::to_string(pose) + (x.m[0][0] == 1.0f && x.m[1][1] == 1.0f && x.m[2][2] == 1.0f ? " unit" : ""));
    });
    const uint32_t hookTaker = Member({{3, ComponentTestEntry(54)}});
    Fake<Thiscall, void(uint32_t, uint32_t)>(ComponentTestEntry(54), [this, hookTaker](uint32_t m, uint32_t hook) {
      EXPECT_EQ(m, hookTaker);
      // component is read when the slot is called, so Build must have stored the address by then.
      // The text differs when another hook, such as a copy, is handed over.
      Log(hook == component + offsetof(TypedComponentM, hook) ? "hook" : "other hook");
    });
    const uint32_t model = Member({{6, ComponentTestEntry(55)}, {8, ComponentTestEntry(56)}});
    Fake<Thiscall, uint32_t(uint32_t)>(ComponentTestEntry(55), [model, poser](uint32_t m) {
      EXPECT_EQ(m, model);
      return poser;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(ComponentTestEntry(56), [model, hookTaker](uint32_t m) {
      EXPECT_EQ(m, model);
      return hookTaker;
    });
    const uint32_t script = Member({{0, ComponentTestEntry(57)}});
    Fake<Thiscall, void(uint32_t)>(ComponentTestEntry(57), [this, script](uint32_t m) {
      EXPECT_EQ(m, script);
      Log("script reset");
    });
    const uint32_t values = Member({{7, ComponentTestEntry(58)}, {8, ComponentTestEntry(59)}, {9, ComponentTestEntry(60)},
                                    {10, ComponentTestEntry(61)}});
    Fake<Thiscall, double(uint32_t)>(ComponentTestEntry(58), [values](uint32_t m) {
      EXPECT_EQ(m, values);
      return 6.0;
    });
    // Only kept, not logged: the write of the current value logs "values" for the pair.
    Fake<Thiscall, void(uint32_t, float)>(ComponentTestEntry(59), [this, values](uint32_t m, float v) {
      EXPECT_EQ(m, values);
      fullSet = v;
    });
    Fake<Thiscall, double(uint32_t)>(ComponentTestEntry(60), [values](uint32_t m) {
      EXPECT_EQ(m, values);
      return 5.0;
    });
    Fake<Thiscall, void(uint32_t, float)>(ComponentTestEntry(61), [this, values](uint32_t m, float v) {
      EXPECT_EQ(m, values);
      currentSet = v;
      Log("values");
    });
    // Setters on 4 and 14 and getters on 5 and 15 are shared, as these tests do not look at scale
    // or property.
    OwnerSlot(4, ComponentTestEntry(62));
    OwnerSlot(5, ComponentTestEntry(63));
    OwnerSlot(7, ComponentTestEntry(64));
    OwnerSlot(14, ComponentTestEntry(62));
    OwnerSlot(15, ComponentTestEntry(63));
    Fake<Thiscall, void(uint32_t, float)>(ComponentTestEntry(62), [this](uint32_t o, float) { EXPECT_EQ(o, owner); });
    Fake<Thiscall, double(uint32_t)>(ComponentTestEntry(63), [this](uint32_t o) {
      EXPECT_EQ(o, owner);
      return 1.0;
    });
    Fake<Thiscall, double(uint32_t)>(ComponentTestEntry(64), [this](uint32_t o) {  // the height
      EXPECT_EQ(o, owner);
      return 4.0;
    });
    auto slotReturning = [this](uint32_t slot, uint32_t k, uint32_t object) {
      OwnerSlot(slot, ComponentTestEntry(k));
      Fake<Thiscall, uint32_t(uint32_t)>(ComponentTestEntry(k), [this, object](uint32_t o) {
        EXPECT_EQ(o, owner);
        return object;
      });
    };
    slotReturning(35, 65, model);
    slotReturning(38, 66, part);
    slotReturning(39, 67, script);
    slotReturning(40, 68, values);
    Fake<Cdecl, void(uint32_t)>(0xCE33B, [this](uint32_t o) { Log(o == owner ? "hooks" : "hooks of another"); });
    // One fake for each definition reader. The text gains " of another" unless both the owner and
    // its name 0x4321 are passed, so a wrong key fails the order check too.
    for (auto [at, what] : {std::pair{0xCDF6Fu, "properties"}, {0xCDCACu, "links"}, {0xCF475u, "resources"}})
      Fake<Cdecl, void(uint32_t, uint32_t)>(at, [this, what = std::string(what)](uint32_t o, uint32_t key) {
        Log(what + (o == owner && key == 0x4321 ? "" : " of another"));
      });
    // Particles: each sphere draw and each draw of the generator answers the next of distinct
    // values; every emission is recorded.
    Fake<Cdecl, uint32_t(uint32_t)>(0x22C99, [this](uint32_t out) {
      memory::Ref<math::Vec3f>(out) = Sphere(spheres++);
      return out;
    });
    // Each draw differs by 256 and carries 0x70000 above the low 16 bits, so code that forgot to
    // mask the draw would give a far larger drop.
    Fake<Cdecl, uint32_t()>(0xE7AED, [this]() { return 0x70000u + 256u * uint32_t(draws++); });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t at, uint32_t v,
                                                                         float preAge) {
      if (def == kTypedComponentMTemplates) ++emitsA;
      if (def == kTypedComponentMTemplates + kTypedComponentMTemplateBytes) ++emitsB;
      // Copied out now, since the addresses may point to memory that the next pass uses again.
      const math::Vec3f p = memory::Ref<math::Vec3f>(at), d = memory::Ref<math::Vec3f>(v);
      emitted.push_back({def, {p.x, p.y, p.z, d.x, d.y, d.z, preAge}});
    });
    Fake<Cdecl, void(float, float, float, float, uint32_t, uint32_t, uint32_t, float)>(
        0x40A70, [this](float x, float, float, float size, uint32_t a, uint32_t b, uint32_t t3, float value) {
          const uint32_t t = kTypedComponentMTemplates;
          const uint32_t n = kTypedComponentMTemplateBytes;
          Log(x == 1.0f && size == kTypedComponentMBurstSize() && a == t + 2 * n && b == t + 3 * n &&
                      t3 == t + 4 * n && value == 0.0f
                  ? "burst"
                  : "odd burst");
        });
    Fake<Thiscall, void(uint32_t)>(kTypedComponentMFadeStepAt, [this](uint32_t self) {
      EXPECT_EQ(self, component);
      ++fades;
    });
  }
  // Makes an object with a table of twelve slots. Slots not listed stay 0, and a slot number of 12
  // or more would write outside the vector; the highest used here is 10.
  uint32_t Member(std::initializer_list<std::pair<uint32_t, uint32_t>> slots) {
    const uint32_t object = Alloc(16);
    std::vector<uint32_t> table(12, 0);
    for (auto [slot, at] : slots) table[slot] = at;
    const uint32_t vtable = Alloc(4 * 12);
    for (uint32_t i = 0; i < table.size(); ++i) memory::Store32(vtable + 4 * i, table[i]);
    memory::Store32(object, vtable);
    return object;
  }
  void OwnerSlot(uint32_t slot, uint32_t at) { memory::Store32(ownerTable + 4 * slot, at); }
  // Distinct for each n and built from sums of powers of two, so small n give exact floats and a
  // swapped draw shows up in the comparison.
  static math::Vec3f Sphere(int n) {
    return {0.25f + 0.015625f * float(n), -0.5f + 0.03125f * float(n), 0.125f + 0.0078125f * float(n)};
  }
  void Log(const std::string& what) { events.push_back(what); }
  void Build(int32_t duration, float size) {
    component = AllocFilled(sizeof(TypedComponentM));
    Call<Thiscall, uint32_t(uint32_t, uint32_t, int32_t, float)>(kTypedComponentMConstructAt, component, owner,
                                                                 duration, size);
    ASSERT_TRUE(AddOrDelete(c, owner, component));
  }
  bool Step() {
    emitsA = emitsB = 0;
    events.clear();
    emitted.clear();
    return Call<Thiscall, bool(uint32_t)>(kTypedComponentMUpdateAt, component);
  }
  bool Gone() const { return Attached(owner).empty(); }

  uint32_t component = 0;
  std::vector<std::string> events;
  int emitsA = 0, emitsB = 0, fades = 0, spheres = 0, draws = 0;
  std::vector<std::pair<uint32_t, std::vector<float>>> emitted;
  std::vector<uint32_t> refsDestroyed;
  float fullSet = 0.0f, currentSet = 0.0f;
};

// Duration 5: particles on all five steps, the closing burst where the counter reaches 0
// (the owner re-applied then), thirty fading steps, and the end.
TEST_F(TypedComponentMStepTest, AShortRunEmitsThroughoutThenClosesAndFades) {
  Build(5, 2.0f);
  for (int step = 1; step <= 5; ++step) {
    SCOPED_TRACE(step);
    EXPECT_TRUE(Step());
    EXPECT_EQ(emitsA, 15);
    EXPECT_EQ(emitsB, 30);
    // The fifth step brings the counter to 0, and the closing resets it to 30 within the same
    // step.
    EXPECT_EQ(memory::Ref<TypedComponentM>(component).counter, step < 5 ? 5 - step : 30);
  }
  ASSERT_FALSE(events.empty());
  // events still holds the fifth step. The burst comes first because the update spawns it before
  // it re-applies the owner.
  EXPECT_EQ(events.front(), "burst");
  EXPECT_EQ(memory::Ref<TypedComponentM>(component).ended, 1);
  EXPECT_EQ(fades, 1);
  int steps = 5;
  // The bound of 100 ends the loop if the component is never deleted; the count of 35 below then
  // fails.
  while (!Gone() && steps < 100) {
    EXPECT_TRUE(Step());
    EXPECT_EQ(std::count(events.begin(), events.end(), "burst"), 0);
    ++steps;
  }
  // Five steps to the closing and thirty more from 30 down to 0. The closing step fades too, which
  // gives 1 + 30 = 31 fades.
  EXPECT_EQ(steps, 35);
  EXPECT_EQ(fades, 31);
  EXPECT_EQ(freed, std::vector<uint32_t>{component});
  EXPECT_EQ(refsDestroyed, std::vector<uint32_t>{component + uint32_t(offsetof(TypedComponentM, hook))});
}

// Each pass draws a direction (scaled, lowered by a drawn drop) and then a step of the running
// point that starts at the owner's position raised by its height; the first template goes out
// along the direction on even passes, the second at rest on every pass.
TEST_F(TypedComponentMStepTest, EachPassDrawsItsDirectionThenItsStep) {
  // These scales are powers of two, so scaling the drawn values loses nothing and the lists can be
  // compared for equality.
  PlantF32(guest::UnlocatedData(14, 0xB9200, 4), 0.5f);          // the direction's scale
  PlantF32(guest::UnlocatedData(14, 0xB9204, 4), 1.0f / 65536);  // the drop's scale
  PlantF32(guest::UnlocatedData(14, 0xB9208, 4), 0.25f);         // and its base
  PlantF32(guest::UnlocatedData(14, 0xB920C, 4), 0.25f);         // the step's scale
  Build(100, 2.0f);
  ASSERT_TRUE(Step());
  const uint32_t t0 = kTypedComponentMTemplates, t1 = t0 + kTypedComponentMTemplateBytes;
  std::vector<std::pair<uint32_t, std::vector<float>>> expected;
  // The owner's position has z = 3 and its height is 4, so the walk starts at z = 7.
  math::Vec3f point{1.0f, 2.0f, 7.0f};
  for (int pass = 0; pass < 30; ++pass) {
    const math::Vec3f a = Sphere(2 * pass), b = Sphere(2 * pass + 1);
    // Addition binds tighter than &, so the mask takes the whole draw. For pass 1 that is 0x70100,
    // which leaves 256, and the drop is 256 / 65536 + 0.25 = 0.25390625.
    const double drop = double(0x70000u + 256u * uint32_t(pass) & 0xFFFF) / 65536 + 0.25;  // the low 16 bits
    const std::vector<float> d{a.x * 0.5f, a.y * 0.5f, float(double(a.z * 0.5f) - drop)};
    point = {point.x + b.x * 0.25f, point.y + b.y * 0.25f, point.z + b.z * 0.25f};
    if (pass % 2 == 0) expected.push_back({t0, {point.x, point.y, point.z, d[0], d[1], d[2], 0.0f}});
    expected.push_back({t1, {point.x, point.y, point.z, 0.0f, 0.0f, 0.0f, 0.0f}});
  }
  EXPECT_EQ(emitted, expected);
}

// The component list's step (slot 1, with its step record) runs the update.
TEST_F(TypedComponentMStepTest, TheListsStepSlotRunsTheUpdate) {
  Build(100, 2.0f);
  const uint32_t esp = c.esp;
  const uint32_t step = memory::Load32(memory::Load32(component) + 4);
  EXPECT_EQ((guest::CallAt<Thiscall, uint8_t(uint32_t, uint32_t)>(c, step, component, 0u)), 1);
  // The step record is passed on the stack and the callee has to remove it, or the pointer would
  // differ here.
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ(memory::Ref<TypedComponentM>(component).counter, 99);
  EXPECT_EQ(emitsB, 30);
}

// A long run emits on its first ten steps only, and closes early when the owner is defeated.
TEST_F(TypedComponentMStepTest, ALongRunEmitsTenStepsAndClosesOnDefeat) {
  Build(100, 2.0f);
  int emitting = 0;
  for (int step = 1; step <= 20; ++step) {
    EXPECT_TRUE(Step());
    if (emitsB) ++emitting;
  }
  // With a duration of 100 the steps that start from 100 down to 91 emit; the other ten of these
  // twenty do not.
  EXPECT_EQ(emitting, 10);
  EXPECT_TRUE(events.empty());
  // The counter is still 80 here, so the closing can come only from this bit.
  memory::Ref<core::GameObject>(owner).stateMaskLow = 0x800000;
  EXPECT_TRUE(Step());
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front(), "burst");
  EXPECT_EQ(memory::Ref<TypedComponentM>(component).counter, 30);
  EXPECT_TRUE(Step());
  EXPECT_EQ(std::count(events.begin(), events.end(), "burst"), 0);
}

// Re-applying resets the render part, runs the hooks, resets the script source, re-reads the
// owner's definition, restores the render word, restarts pose 18 only for a defeated owner,
// writes the motion values back (the full one over the size factor) and hands the hook over.
TEST_F(TypedComponentMStepTest, ReapplyRestoresTheOwnerInOrder) {
  Build(100, 2.0f);
  // Reapply leaves the component attached and its record unchanged, so both owner states can be
  // tried on the same one.
  for (uint32_t mask : {0u, 0x800000u}) {
    memory::Ref<core::GameObject>(owner).stateMaskLow = mask;
    events.clear();
    Call<Thiscall, void(uint32_t)>(kTypedComponentMReapplyAt, component);
    // 21845 is 0x5555, the word the render part gave when the component was constructed.
    std::vector<std::string> expected = {"render reset", "hooks", "script reset", "properties", "links",
                                         "resources", "render word 21845"};
    if (mask) expected.push_back("pose 18 unit");
    expected.insert(expected.end(), {"values", "hook"});
    EXPECT_EQ(events, expected);
    EXPECT_EQ(currentSet, 5.0f);
    // The full value of 6 times 1 / 2.0 for the size factor; the current value of 5 goes back as
    // it was.
    EXPECT_EQ(fullSet, 3.0f);
  }
}

// In the global mode, a player of hero kind 6 that is defeated or in state 12 ends the
// component at once, after re-applying the owner; other heroes do not.
TEST_F(TypedComponentMStepTest, TheGlobalModeEndsItForHeroKindSix) {
  const uint32_t hero = Alloc(2048);
  memory::Store32(hero, MakeVtable({}));
  // The slot of player 1, so the search has to go past player 0 and step by the right 184 bytes to
  // find the hero.
  const uint32_t slot = state::kPlayerSlots + 184;
  state::PlayerCount.Set(2);
  memory::Store32(slot + 0x6C, hero);
  GlobalModeByte.Set(1);
  struct Case {
    // The last case has both the defeated bit and state 12 but kind 5, so it shows that the kind
    // is tested as well; state 11 shows that a near number does not count.
    uint32_t kind, mask, state;
    bool ends;
  } cases[] = {{6, 0, 12, true}, {6, 0x800000, 0, true}, {6, 0, 11, false}, {5, 0x800000, 12, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.kind * 100 + k.state);
    Build(100, 2.0f);
    memory::Store32(slot, k.kind);
    memory::Ref<core::GameObject>(hero).stateMaskLow = k.mask;
    memory::Store32(hero + 1872, k.state);
    EXPECT_EQ(Step(), !k.ends);
    EXPECT_EQ(Gone(), k.ends);
    EXPECT_EQ(!events.empty() && events.front() == "render reset", k.ends);
    EXPECT_EQ(emitsB, k.ends ? 0 : 30);
    // A survivor is removed so that the next case starts with an empty owner; otherwise Gone would
    // see the old component.
    if (!Gone()) DeleteComponent(c, component);
  }
}

}  // namespace
}  // namespace components
