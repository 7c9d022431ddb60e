/*
 * Runs the component that gives a hero another form for a limited time against a fake hero built
 * in guest memory, and checks its start, its phases, its ways of ending and the restore. SetUp
 * plants the constants and strings, MakeHero builds the hero with its function tables, and
 * FakeServices replaces guest functions with fakes that note their arguments in vectors. A test
 * attaches or constructs the component, moves state::GameTick, calls the update at 0x94915 and
 * compares the vectors and guest memory. Steps count from the tick at which the component was
 * built, so GameTick matters before Attach as well as before Update. ClearCalls between the two
 * separates the calls of the start from those of the step.
 */
#include "title/powers/hero_transform_component.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "title/libs/entries.h"
#include "title/powers/test_power_objects.h"
#include "title/state/frame.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using power_testing::kObjHeading;
using power_testing::kObjHeight;
using power_testing::kObjList;
using power_testing::kObjRenderPart;
using power_testing::kObjStateLow;
using power_testing::PowerObjectsFixture;
using power_testing::PowerTestEntry;

// Stand-ins for the image's constants.
constexpr float kTransformTestOne = 1.0f, kTfBlend = 0.5f, kTfHalf = 0.75f, kTfLanding = 1.5f, kTfStepsPerSecond = -30.0f,
                kTfAlphaSpan = 255.0f, kTfCooldown = 30.0f;
// The top byte is neither 0 nor 0xFF, so a tint that wrongly kept the stored alpha would show.
// Expected values are 0x00345678, 0xFF345678 or a computed alpha over 0x345678.
constexpr uint32_t kTfColour = 0x12345678;
// The hero's entry-5 float, away from its byte +104.
constexpr uint32_t kTfValueA = 1600;
// High enough that the last refusal can be planted 500 steps earlier without going below zero.
constexpr int32_t kTfStart = 1000;
// Not zero, so that tables indexed by player are reached at a real offset: 4 bytes on for the
// modifier masks, 1452 bytes on for the state given to 0x7BC09.
constexpr int32_t kTfPlayer = 1;
// Guest address that the burst before the swap hands over as its velocity. The burst of the new
// model must pass a different address, which is how the tests tell the two apart.
constexpr uint32_t kTfStillVelocity = 0x2AFA3C;

// Turns a vector into a type that EXPECT_EQ can compare and print component by component.
std::vector<float> TransformXyz(const Vec3f& v) { return {v.x, v.y, v.z}; }

// One call of the item lookup at 0x53968. A result of 0 stands for an item that the pack does not
// have.
struct TransformLookup {
  std::string pack, item;
  uint32_t mode, result;
};
// The slot is the index in the render part's function table: 2 sets model A and 4 sets model B.
// Both setters write to one vector so that their order can be checked.
struct TransformPartSet {
  uint32_t slot, value;
};
// One call to 0x560FF, which works out where a section of a model is. The point it writes back is
// not kept here, since SectionPoint gives it again from the section number.
struct TransformSectionCall {
  uint32_t model, player;
  Vec3f at;
  int32_t heading, section;
  uint32_t second, zero;
  float scale;
};
// Keeps the velocity both as an address and as a value. The address shows whether the fixed vector
// was used, and the value is copied during the call because the memory behind it may be reused
// afterwards.
struct TransformEmitCall {
  uint32_t def;
  Vec3f at;
  uint32_t velocityAt;
  Vec3f velocity;
  float extra;
};
struct TransformPushCall {
  uint32_t player, clip;
  float blend;
  uint32_t flags;
};

// Holds the fake hero and the call records. GoogleTest builds a new fixture object for each test,
// so records start empty there, but a test that loops over cases has to clear lists, freed and the
// records itself.
class HeroTransformTest : public PowerObjectsFixture {
 protected:
  void SetUp() override {
    PowerObjectsFixture::SetUp();
    state::GameTick = kTfStart;
    PlantF32(0x1B3D70, kTransformTestOne);
    PlantF32(0x1B58D8, 0.5f);
    PlantF32(0x1B4790, 0.25f);
    PlantF32(0x1B4FF8, kTfCooldown);
    PlantF32(0x1B4A24, kTfBlend);
    PlantF32(0x1B4990, kTfHalf);
    PlantF32(0x1BD5D4, kTfLanding);
    PlantF32(0x1B58D4, kTfStepsPerSecond);
    PlantF32(0x1B5920, kTfAlphaSpan);
    PlantString(0x1BD8F8, "grow");
    PlantString(0x1BD8E8, "swell");
    PlantString(0x1BD968, "shrink");
    PlantString(0x1B47CC, "pk_%s");
    PlantString(0x1B9A64, "%s_b");
    PlantString(0x1BBD84, "%s_a");
    // Entry 20 of the component's table is the deleting destructor. Without this plant, a refused
    // attach or an ending update could not delete the component through its table.
    PlantU32(kHeroTransformVtable + 4 * 20, 0x987D2);
    typeOfVtable[kHeroTransformVtable] = kHeroTransformTypeId;
    PlantU32(0x44B610, uint32_t(kTfStart - 500));  // the last refusal is long past
    PlantU32(0x2AFD54, 0x0C10E7E1);
    // The mask is stored per player; the update is expected to ask the pad for exactly this value,
    // 0x400.
    PlantU32(0x2C43B8 + 4 * kTfPlayer, 0x400);  // the modifier of player 1
    // The name table is read from index 1 to 106, so the word at 0x1E0020 itself stays unplanted.
    // Distinct names let the swap test match each lookup to its index.
    for (int j = 1; j <= 106; ++j) PlantU32(0x1E0020 + 4 * j, AllocString("item" + std::to_string(j)));

    // MakeHero has to run before FakeServices, which files the section count under modelOld. In
    // the other order the count would be stored for model 0 and the first burst would find no
    // sections.
    MakeHero();
    FakeServices();
    // Bare memory for tests that call the constructor or a single method directly. Attach does not
    // use it, because it allocates its own block.
    self = Alloc(sizeof(HeroTransformComponent));
    formName = AllocString("wolf");
  }

  // Builds the hero from the bottom up: floats behind object table entries, then the render part,
  // the animation chain, the component list, the cue and the resource record. Setters both note
  // the value and store it, so a later getter returns what the component wrote.
  void MakeHero() {
    hero = MakeObject(11.0f, 13.0f, 17.0f);
    memory::Store32(hero + kObjHeading, 0x1234);
    memory::StoreF32(hero + kTfValueA, 2.5f);
    memory::StoreF32(hero + kObjHeight, 6.0f);  // entry 7
    // Entries 4, 6 and 14 set floats, entry 5 gets the one entry 4 sets.
    memory::Store32(objectTable + 4 * 5, PowerTestEntry(29));
    Fake<Thiscall, float(uint32_t)>(PowerTestEntry(29), [](uint32_t o) { return memory::LoadF32(o + kTfValueA); });
    memory::Store32(objectTable + 4 * 4, PowerTestEntry(16));
    Fake<Thiscall, void(uint32_t, float)>(PowerTestEntry(16), [this](uint32_t o, float v) {
      EXPECT_EQ(o, hero);
      setA.push_back(v);
      memory::StoreF32(o + kTfValueA, v);
    });
    memory::Store32(objectTable + 4 * 6, PowerTestEntry(17));
    Fake<Thiscall, void(uint32_t, float)>(PowerTestEntry(17), [this](uint32_t o, float v) {
      EXPECT_EQ(o, hero);
      setB.push_back(v);
      memory::StoreF32(o + kObjHeight, v);
    });
    memory::Store32(objectTable + 4 * 14, PowerTestEntry(18));
    Fake<Thiscall, void(uint32_t, float)>(PowerTestEntry(18), [this](uint32_t o, float v) {
      EXPECT_EQ(o, hero);
      scales.push_back(v);
    });
    // The render part: model A at +4, model B at +8, the tint at +12.
    part = Alloc(16);
    // The position in this list is the table index the component calls: 1 and 2 get and set model
    // A, 3 and 4 do the same for model B, and 9 and 10 get and set the tint.
    memory::Store32(part, MakeVtable({0, PowerTestEntry(19), PowerTestEntry(20), PowerTestEntry(21),
                                      PowerTestEntry(22), 0, 0, 0, 0, PowerTestEntry(23), PowerTestEntry(24)}));
    memory::Store32(hero + kObjRenderPart, part);
    // The models need no contents. They are compared by address and used as keys into
    // sectionCounts.
    modelOld = Alloc(4);
    itemBOld = Alloc(4);
    memory::Store32(part + 4, modelOld);
    memory::Store32(part + 8, itemBOld);
    memory::Store32(part + 12, kTfColour);
    Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(19), [](uint32_t p) { return memory::Load32(p + 4); });
    Fake<Thiscall, void(uint32_t, uint32_t)>(PowerTestEntry(20), [this](uint32_t p, uint32_t v) {
      partSets.push_back({2, v});
      memory::Store32(p + 4, v);
    });
    Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(21), [](uint32_t p) { return memory::Load32(p + 8); });
    Fake<Thiscall, void(uint32_t, uint32_t)>(PowerTestEntry(22), [this](uint32_t p, uint32_t v) {
      partSets.push_back({4, v});
      memory::Store32(p + 8, v);
    });
    Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(23), [](uint32_t p) { return memory::Load32(p + 12); });
    Fake<Thiscall, void(uint32_t, uint32_t)>(PowerTestEntry(24), [this](uint32_t p, uint32_t colour) {
      EXPECT_EQ(p, part);
      // The setter only records the colour and leaves part + 12 alone, so each tint is computed
      // from kTfColour again and not from the one before it.
      tints.push_back({p, colour});
    });
    // Entry 35 gives a member whose entry 7 gives the posed record, whose entry 10 is the player.
    const uint32_t member = Alloc(8), posed = Alloc(8);
    animationPlayer = Alloc(4);
    memory::Store32(member, MakeVtable({0, 0, 0, 0, 0, 0, 0, PowerTestEntry(25)}));
    memory::Store32(member + 4, posed);
    memory::Store32(posed, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, PowerTestEntry(26)}));
    memory::Store32(posed + 4, animationPlayer);
    memory::Store32(hero + power_testing::kObjBehaviour, member);
    Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(25), [](uint32_t m) { return memory::Load32(m + 4); });
    Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(26), [](uint32_t p) { return memory::Load32(p + 4); });
    // The component list's entry 12.
    memory::Store32(hero + kObjList, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, PowerTestEntry(27)}));
    Fake<Thiscall, void(uint32_t, float)>(PowerTestEntry(27), [this](uint32_t list, float v) {
      EXPECT_EQ(list, hero + kObjList);
      listValues.push_back(v);
    });
    // The hero's cue.
    cue = Alloc(48);
    memory::Store32(cue, MakeVtable({0, PowerTestEntry(28)}));
    Fake<Thiscall, uint8_t(uint32_t)>(PowerTestEntry(28), [this](uint32_t q) {
      EXPECT_EQ(q, cue);
      ++cueUpdates;
      return uint8_t(1);
    });
    memory::Store32(hero + 2044, cue);
    // The resource record: a pack name and distinct words.
    record = Alloc(856);
    // Each word carries its own offset, for example 0xB0000064 at +100, so a word restored to the
    // wrong place or left over from the form is noticed.
    for (uint32_t k = 0; k < 856; k += 4) memory::Store32(record + k, 0xB0000000u + k);
    memory::Store32(record, AllocString("heropack"));
    // The host copy is taken after the pack name went in, because RecordIsSaved later compares all
    // 856 bytes, the name pointer included.
    memory::CopyFromGuest(savedRecord, record, sizeof(savedRecord));
    memory::Store32(hero + 608, record);
    memory::Store32(hero + 872, kTfPlayer);
    // Neither 0 nor 1. The constructor writes 1 here, so seeing 0x5A at the end proves that the
    // old byte was put back and not a fixed value.
    memory::Store8(hero + 984, 0x5A);
    // While this word is not 0 the destructor clears the byte at +104; with 0 it leaves that byte
    // as it is.
    memory::Store32(hero + 1140, 1);
  }

  // Replaces the guest functions the component calls. Arguments that must hold in every test are
  // checked inside the fakes, while those that differ are recorded for the test to compare.
  void FakeServices() {
    // The constructor passes 1 here and the destructor passes 0, a silent component included.
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x103CBF, [this](uint32_t s, uint32_t v) {
      EXPECT_EQ(s, hero + 1732);
      stateByte20.push_back(v);
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t mode) {
      const std::string name = memory::ReadGuestCString(item, 200);
      // The result is numbered by the position in lookups, so it is unique until ClearCalls
      // empties that vector. The second lookup after a clear returns 0xA1000001, which the burst
      // test relies on.
      const uint32_t r = missing.count(name) ? 0u : 0xA1000000u + uint32_t(lookups.size());
      lookups.push_back({memory::ReadGuestCString(pack, 200), name, mode, r});
      return r;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t sound, uint32_t emitter, float volume) {
      EXPECT_EQ(emitter, hero);
      EXPECT_EQ(volume, 1.0f);
      sounds.push_back(sound);
      return 5;
    });
    Fake<Thiscall, bool(uint32_t, uint32_t)>(0x9B978, [this](uint32_t q, uint32_t colour) {
      EXPECT_EQ(q, cue);
      cueColours.push_back(colour);
      return true;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(
        0x1455F, [this](uint32_t player, uint32_t clip, float blend, uint32_t flags) {
          pushes.push_back({player, clip, blend, flags});
          return 0u;
        });
    Fake<Cdecl, double(uint32_t, float, float, float, float, int32_t)>(
        0x75C61, [this](uint32_t level, float x, float y, float z, float radius, int32_t kind) {
          EXPECT_EQ(level, 0x0C10E7E1u);
          EXPECT_EQ(TransformXyz({x, y, z}), TransformXyz({11.0f, 13.0f, 17.0f}));
          // The radius has to be the hero's current entry-5 float, not the one saved at the start,
          // so tests may change it before the update.
          EXPECT_EQ(radius, memory::LoadF32(hero + kTfValueA));
          EXPECT_EQ(kind, 7);
          ++floorQueries;
          return floorDistance;
        });
    Fake<Cdecl, uint32_t(int32_t)>(0x7ED9F, [this](int32_t p) {
      EXPECT_EQ(p, kTfPlayer);
      return pad;
    });
    pad = Alloc(56);
    Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x7CD38, [this](uint32_t p, uint32_t mask) {
      EXPECT_EQ(p, pad);
      modifierMasks.push_back(mask);
      // The mask matches if one of its bits is set in at least one of the three pad words. A
      // modifier that is merely held in +12 is therefore enough.
      return uint32_t(((memory::Load32(p + 12) | memory::Load32(p + 16) | memory::Load32(p + 20)) & mask) != 0);
    });
    Fake<Cdecl, int32_t(int32_t)>(0x7F139, [this](int32_t p) {
      EXPECT_EQ(p, kTfPlayer);
      return int32_t(equipped.size());
    });
    Fake<Cdecl, uint32_t(int32_t, int32_t)>(0x7F104, [this](int32_t p, int32_t e) {
      EXPECT_EQ(p, kTfPlayer);
      // A fresh record is allocated per call with only the id at +772 filled in, as that is the
      // field by which the component recognises its own power.
      const uint32_t d = Alloc(800);
      memory::Store32(d + 772, equipped.at(size_t(e)).id);
      return d;
    });
    Fake<Cdecl, int32_t(int32_t, int32_t)>(0x7F163, [this](int32_t p, int32_t e) {
      EXPECT_EQ(p, kTfPlayer);
      return int32_t(equipped.at(size_t(e)).mask);
    });
    Fake<Cdecl, void(int32_t)>(0x7D149, [this](int32_t p) { recordAnimations.push_back(p); });
    Fake<Thiscall, void(uint32_t)>(0x7BC09, [this](uint32_t s) { invalidated.push_back(s); });
    Fake<Cdecl, uint32_t(int32_t)>(0x7CD9D, [this](int32_t h) {
      tuningHeroes.push_back(h);
      return AllocString("tuningpack");
    });
    // Only the old model has sections by default. Models without an entry count 0, so the form's
    // model gives no burst unless a test adds it.
    sectionCounts[modelOld] = 2;
    Fake<Cdecl, int32_t(uint32_t)>(0x55F93, [this](uint32_t model) {
      return sectionCounts.count(model) ? sectionCounts[model] : 0;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, float, int32_t, int32_t, uint32_t, uint32_t, uint32_t, float)>(
        0x560FF, [this](uint32_t model, uint32_t player, float x, float y, float z, int32_t heading, int32_t i,
                        uint32_t point, uint32_t second, uint32_t zero, float scale) {
          sectionCalls.push_back({model, player, {x, y, z}, heading, i, second, zero, scale});
          // The result goes back through the pointer, as the component reads the emit position
          // from there.
          memory::Ref<Vec3f>(point) = SectionPoint(i);
        });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [this](uint32_t v, uint32_t out) {
      const Vec3f d = memory::Ref<Vec3f>(v);
      normalised.push_back(d);
      // The length is never 0 here: SectionPoint starts at x = 20 while the hero stands at x = 11.
      // The vector is changed in place as well as copied to out.
      const float n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
      memory::Ref<Vec3f>(v) = {d.x / n, d.y / n, d.z / n};
      memory::Ref<Vec3f>(out) = memory::Ref<Vec3f>(v);
      return out;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(
        0x60571, [this](uint32_t def, uint32_t at, uint32_t velocity, float extra) {
          emits.push_back({def, memory::Ref<Vec3f>(at), velocity, memory::Ref<Vec3f>(velocity), extra});
        });
    // snprintf as the console library has it: a text that does not fit is cut to count
    // characters without terminator and the result is -1.
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        libs::kSnprintfAt, [this](uint32_t buffer, uint32_t count, uint32_t format, uint32_t name) {
          std::string text = memory::ReadGuestCString(format, 200);
          text.replace(text.find("%s"), 2, memory::ReadGuestCString(name, 200));
          formats.push_back(count);
          // With a count of 64, a text of 73 characters fills all 64 bytes, gets no terminator and
          // returns -1. A text of exactly 64 also stays unterminated but returns 64, so the caller
          // has to end the string itself in both cases.
          if (text.size() > count) {
            memory::CopyToGuest(buffer, text.data(), count);
            return -1;
          }
          memory::CopyToGuest(buffer, text.c_str(), uint32_t(text.size()) + (text.size() < count ? 1 : 0));
          return int32_t(text.size());
        });
  }

  // Sections are spread along x and z so that each has its own direction from the hero: section 0
  // is at (20, 13, 17) and section 2 at (22, 13, 25).
  static Vec3f SectionPoint(int32_t i) { return {20.0f + float(i), 13.0f, 17.0f + 4.0f * float(i)}; }

  // Returns 1 both when a new component is added and when a running one is extended, and 0 when
  // the add is refused or the allocation fails.
  uint8_t Attach(float duration = 10.0f, float add = 3.0f, float factor = 2.0f, float listValue = 0.625f) {
    return Call<Cdecl, uint8_t(uint32_t, uint32_t, uint32_t, float, float, float, float)>(
        kAttachHeroTransformAt, hero, formName, 0x5EED, duration, add, factor, listValue);
  }
  // The component an accepted attach left on the hero.
  uint32_t Attached() { return lists[hero + kObjList].empty() ? 0 : lists[hero + kObjList].back(); }
  // Returns 1 while the transform goes on. After a 0 the component has been freed, so its address
  // must not be updated or read again.
  uint8_t Update(uint32_t component) {
    return Call<Thiscall, uint8_t(uint32_t, uint32_t)>(0x94915, component, 0x0BADu);
  }
  // A view straight into guest memory: writing through it changes the live component, which some
  // tests use to preset saved values or the landing flag.
  HeroTransformComponent& T(uint32_t component) { return memory::Ref<HeroTransformComponent>(component); }
  std::vector<uint32_t> TintColours() const {
    std::vector<uint32_t> v;
    for (const auto& t : tints) v.push_back(t.colour);
    return v;
  }
  // Leaves cueColours, modifierMasks, formats, tuningHeroes and floorQueries alone. A test that
  // counts those must clear them itself or account for the calls made during the attach.
  void ClearCalls() {
    tints.clear();
    partSets.clear();
    setA.clear();
    setB.clear();
    scales.clear();
    lookups.clear();
    sounds.clear();
    pushes.clear();
    emits.clear();
    sectionCalls.clear();
    normalised.clear();
    recordAnimations.clear();
    invalidated.clear();
    listValues.clear();
    stateByte20.clear();
    cueUpdates = 0;
  }
  bool RecordIsSaved() {
    uint8_t now[856];
    memory::CopyFromGuest(now, record, sizeof(now));
    return std::memcmp(now, savedRecord, sizeof(now)) == 0;
  }
  // A parameter component on the hero.
  uint32_t AddParamComponent() {
    // The float at +52 starts at 9, a value the component never writes: a normal start sets it to
    // 0 and a normal end to 1, so 9 means it was not touched. Add this before Attach, since
    // Attached returns the last list entry.
    const uint32_t table = Alloc(4 * 24);
    typeOfVtable[table] = 0x1DDC3C;
    const uint32_t p = Alloc(56);
    memory::Store32(p, table);
    memory::StoreF32(p + 52, 9.0f);
    lists[hero + kObjList].push_back(p);
    return p;
  }

  // The id is what 0x7F104 exposes at +772 and the mask is the button from 0x7F163. In the tests,
  // 39 is the id of the transform's own power.
  struct Equipped {
    uint32_t id, mask;
  };

  uint32_t hero = 0, part = 0, cue = 0, record = 0, self = 0, formName = 0, pad = 0, animationPlayer = 0;
  uint32_t modelOld = 0, itemBOld = 0;
  uint8_t savedRecord[856] = {};
  // Far above the landing limit, so a hero waiting for the floor does not land unless a test
  // lowers it.
  double floorDistance = 10.0;
  int floorQueries = 0, cueUpdates = 0;
  std::vector<Equipped> equipped;
  std::map<std::string, bool> missing;
  std::map<uint32_t, int32_t> sectionCounts;
  std::vector<TransformPartSet> partSets;
  std::vector<float> setA, setB, scales, listValues;
  std::vector<TransformLookup> lookups;
  std::vector<uint32_t> sounds, cueColours, stateByte20, modifierMasks, invalidated, formats;
  std::vector<int32_t> recordAnimations, tuningHeroes;
  std::vector<TransformPushCall> pushes;
  std::vector<TransformSectionCall> sectionCalls;
  std::vector<Vec3f> normalised;
  std::vector<TransformEmitCall> emits;
};

// A factor below 1 is halved, negative ones included: 0.5 becomes 0.25 and -2 becomes -1. Exactly
// 1 is not below the limit and stays as it is.
TEST_F(HeroTransformTest, FactorBelowOneIsWeakened) {
  struct Case {
    float f, stored;
  };
  for (const Case& k : {Case{0.5f, 0.25f}, Case{-2.0f, -1.0f}, Case{1.0f, 1.0f}, Case{3.0f, 3.0f}}) {
    Call<Thiscall, void(uint32_t, float)>(0x95636, self, k.f);
    EXPECT_EQ(T(self).factor, k.stored) << k.f;
  }
}

// Both entries change the float at +8 of the record in place and return the record, so they can be
// chained: 10 + 3.5 = 13.5 goes into the second call.
TEST_F(HeroTransformTest, ModifierEntriesAddAndScaleTheRunningValue) {
  const uint32_t valueRecord = Alloc(12);
  T(self).addValue = 3.5f;
  T(self).factor = 2.0f;
  memory::StoreF32(valueRecord + 8, 10.0f);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x9565C, self, valueRecord)), valueRecord);
  EXPECT_EQ(memory::LoadF32(valueRecord + 8), 13.5f);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x987EE, self, valueRecord)), valueRecord);
  EXPECT_EQ(memory::LoadF32(valueRecord + 8), 20.25f);  // 13.5 x (2 x 0.25 + 1)
}

// The list holds at most one transform per hero. The second attach adds its 4.5 to the running 10
// and drops its other arguments, so the add value, the factor and the list value keep their first
// settings.
TEST_F(HeroTransformTest, AttachBuildsAndAddsOrExtendsTheRunningOne) {
  EXPECT_EQ(Attach(10.0f, 3.0f, 0.5f, 0.625f), 1);
  const uint32_t t = Attached();
  ASSERT_NE(t, 0u);
  EXPECT_EQ(allocated, std::vector<uint32_t>({1012}));
  EXPECT_EQ(T(t).vtable, kHeroTransformVtable);
  EXPECT_EQ(T(t).addValue, 3.0f);
  EXPECT_EQ(T(t).factor, 0.25f);  // weakened below one
  EXPECT_EQ(T(t).duration, 10.0f);
  EXPECT_EQ(listValues, std::vector<float>({0.625f}));

  // A second attach only lengthens the running one.
  EXPECT_EQ(Attach(4.5f, 7.0f, 3.0f, 0.875f), 1);
  EXPECT_EQ(allocated.size(), 1u);
  EXPECT_EQ(lists[hero + kObjList], std::vector<uint32_t>({t}));
  EXPECT_EQ(T(t).duration, 14.5f);
  EXPECT_EQ(T(t).addValue, 3.0f);
  EXPECT_EQ(T(t).factor, 0.25f);
  EXPECT_EQ(listValues.size(), 1u);
}

// A refused component must be destroyed once and freed once, or its memory would leak. If the
// allocation fails, no add may be attempted at all.
TEST_F(HeroTransformTest, RefusedOrUnallocatedAttachLeavesNothing) {
  refuseAdds = true;
  EXPECT_EQ(Attach(), 0);
  ASSERT_EQ(addAttempts.size(), 1u);
  EXPECT_EQ(destroyedBases, addAttempts);  // deleted through its table
  EXPECT_EQ(freed, addAttempts);
  EXPECT_TRUE(lists[hero + kObjList].empty());

  refuseAdds = false;
  failAllocations = true;
  addAttempts.clear();
  EXPECT_EQ(Attach(), 0);
  EXPECT_TRUE(addAttempts.empty());
  EXPECT_TRUE(lists[hero + kObjList].empty());
}

TEST_F(HeroTransformTest, ConstructionSavesTheHeroAndStarts) {
  const uint32_t param = AddParamComponent();
  // The filler makes fields that the constructor does not write stand out, such as the last byte
  // of packName.
  memory::FillGuest(self, 0xAB, sizeof(HeroTransformComponent));
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, float, float)>(
                0x946D6, self, hero, formName, 0x5EED, 7.5f, 0.375f)),
            self);
  const HeroTransformComponent& t = T(self);
  EXPECT_EQ(t.vtable, kHeroTransformVtable);
  EXPECT_EQ(t.owner, hero);
  EXPECT_EQ(t.hero, hero);
  EXPECT_EQ(t.startTick, kTfStart);
  EXPECT_EQ(t.formName, formName);
  EXPECT_EQ(t.a3, 0x5EEDu);
  EXPECT_EQ(t.duration, 7.5f);
  EXPECT_EQ(t.updates, 0);
  EXPECT_EQ(t.silent, 0);
  EXPECT_EQ(t.waitingForFloor, 0);
  for (int i = 0; i < 63; ++i) EXPECT_EQ(uint8_t(t.packName[i]), 0) << i;
  EXPECT_EQ(uint8_t(t.packName[63]), 0xAB);  // only 63 bytes are cleared
  EXPECT_EQ(stateByte20, std::vector<uint32_t>({1}));
  EXPECT_EQ(t.savedItemA, modelOld);
  EXPECT_EQ(t.savedItemB, itemBOld);
  EXPECT_EQ(std::memcmp(t.savedRecord, savedRecord, 856), 0);
  EXPECT_EQ(t.savedTransformed, 0x5A);
  EXPECT_EQ(memory::Load8(hero + 984), 1);
  EXPECT_EQ(t.savedValueB, 6.0f);
  EXPECT_EQ(t.savedValueA, 2.5f);

  ASSERT_EQ(lookups.size(), 2u);
  EXPECT_EQ(lookups[0].pack, "heropack");
  EXPECT_EQ(lookups[0].item, "grow");
  EXPECT_EQ(lookups[0].mode, 1u);
  // The sound must be the handle that the first lookup returned, and the pushed clip below that of
  // the second, so swapping the two items would fail.
  EXPECT_EQ(sounds, std::vector<uint32_t>({lookups[0].result}));
  EXPECT_EQ(cueColours, std::vector<uint32_t>({0x21C4394A}));
  EXPECT_EQ(lookups[1].pack, "heropack");
  EXPECT_EQ(lookups[1].item, "swell");
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(pushes[0].player, hero + 164);
  EXPECT_EQ(pushes[0].clip, lookups[1].result);
  EXPECT_EQ(pushes[0].blend, kTfBlend);
  EXPECT_EQ(pushes[0].flags, 4u);
  EXPECT_EQ(listValues, std::vector<float>({0.375f}));
  EXPECT_EQ(memory::LoadF32(param + 52), 0.0f);
}

// The clip is pushed only if the byte at hero + 978 is 0 and the pack has the item. The sound does
// not depend on either condition and is still played.
TEST_F(HeroTransformTest, StartAnimationNeedsTheItemAndTheFirstVariant) {
  struct Case {
    uint8_t variant;
    bool itemMissing;
  };
  for (const Case& k : {Case{1, false}, Case{0, true}}) {
    pushes.clear();
    sounds.clear();
    memory::Store8(hero + 978, k.variant);
    missing.clear();
    if (k.itemMissing) missing["swell"] = true;
    Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, float, float)>(0x946D6, self, hero, formName, 0,
                                                                                   7.5f, 0.375f);
    EXPECT_TRUE(pushes.empty()) << int(k.variant);
    EXPECT_EQ(sounds.size(), 1u);
  }
}

// A start is silent when fewer than 30 steps have passed since the last refusal: 29 is silent, 30
// is not. With a NaN cooldown the comparison is false and the start is normal, so the test must
// keep the form "passed < cooldown" and not its negation.
TEST_F(HeroTransformTest, StartWithinTheCooldownIsSilentAndGoneAfterOneUpdate) {
  struct Case {
    int32_t since;
    float cooldown;
    bool silent;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const Case& k : {Case{29, kTfCooldown, true}, Case{0, kTfCooldown, true}, Case{30, kTfCooldown, false},
                        Case{31, kTfCooldown, false}, Case{0, nan, false}}) {
    PlantU32(0x44B610, uint32_t(kTfStart - k.since));
    PlantF32(0x1B4FF8, k.cooldown);
    ClearCalls();
    cueColours.clear();
    Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, float, float)>(0x946D6, self, hero, formName, 0,
                                                                                   7.5f, 0.375f);
    EXPECT_EQ(T(self).silent, k.silent ? 1 : 0) << k.since;
    EXPECT_EQ(sounds.size(), k.silent ? 0u : 1u) << k.since;
    EXPECT_EQ(cueColours.size(), k.silent ? 0u : 1u) << k.since;
    EXPECT_EQ(listValues.size(), k.silent ? 0u : 1u) << k.since;
    // The state call is made for silent starts too, because the destructor undoes it in either
    // case.
    EXPECT_EQ(stateByte20, std::vector<uint32_t>({1})) << k.since;
  }
}

// A silent start has saved the hero but played and changed little, so its first update ends it.
// The destructor still puts back the record, both floats, model B and the byte at +984, but skips
// model A, the sound, the bursts, the tint and the parameter component.
TEST_F(HeroTransformTest, SilentTransformOnlyRestoresWhatItSaved) {
  PlantU32(0x44B610, uint32_t(kTfStart - 3));
  const uint32_t param = AddParamComponent();
  ASSERT_EQ(Attach(), 1);
  const uint32_t t = Attached();
  ASSERT_EQ(T(t).silent, 1);
  // The hero changed meanwhile; the destructor puts the saved look back.
  memory::Store32(record + 100, 0x77);
  memory::StoreF32(hero + kTfValueA, 8.0f);
  ClearCalls();
  state::GameTick = kTfStart + 1;
  EXPECT_EQ(Update(t), 0);
  EXPECT_TRUE(lists[hero + kObjList] == std::vector<uint32_t>({param}));
  EXPECT_EQ(freed, std::vector<uint32_t>({t}));
  EXPECT_TRUE(RecordIsSaved());
  EXPECT_EQ(setB, std::vector<float>({6.0f}));
  EXPECT_EQ(setA, std::vector<float>({2.5f}));
  ASSERT_EQ(partSets.size(), 1u);  // only model B goes back
  EXPECT_EQ(partSets[0].slot, 4u);
  EXPECT_EQ(partSets[0].value, itemBOld);
  EXPECT_EQ(memory::LoadF32(param + 52), 9.0f);
  EXPECT_TRUE(sounds.empty());
  EXPECT_TRUE(emits.empty());
  EXPECT_TRUE(recordAnimations.empty());
  EXPECT_TRUE(tints.empty());
  // For player 1 this is 0x449C68 + 1452 = 0x44A214.
  EXPECT_EQ(invalidated, std::vector<uint32_t>({0x449C68 + 1452 * kTfPlayer}));
  EXPECT_EQ(listValues, std::vector<float>({1.0f}));
  EXPECT_EQ(memory::Load8(hero + 984), 0x5A);
  EXPECT_EQ(stateByte20, std::vector<uint32_t>({0}));
}

// With a duration of 10 s and -30 steps a second, L = -300: the swap A is S + 10, the first fade
// ends at B = S + 18, the end E is S + 310 and the last fade runs from S + 190 to S + 198.
TEST_F(HeroTransformTest, UpdateTintsGrowsAndRunsTheCueByPhase) {
  // These work out as 0x00345678 and 0xFF345678; the stored alpha 0x12 appears in neither.
  constexpr uint32_t kTfRgb = kTfColour & 0xFFFFFF, kTfOpaque = 0xFF000000 | kTfColour;
  // Each row gives the step since the start and what a single update must do there. The tints are
  // listed in call order, since the last one decides what is seen: at step 1 the clear tint comes
  // before the opaque one. Step 10 is left to the swap test.
  struct Case {
    int32_t t;
    std::vector<uint32_t> tints;
    std::vector<float> scales;
    int cues;
    uint8_t opaque;
  };
  const Case cases[] = {
      {0, {kTfRgb}, {}, 1, 0},
      {1, {kTfRgb, kTfOpaque}, {1.05f}, 1, 1},  // 1/10 x 0.5 + 1
      {7, {kTfRgb, kTfOpaque}, {1.35f}, 1, 1},
      {8, {kTfOpaque}, {1.4f}, 1, 1},
      {9, {kTfOpaque}, {1.45f}, 1, 1},
      {11, {kTfOpaque, 0xE0000000 | kTfRgb}, {}, 1, 1},  // a = trunc(1/8 x 255) = 31, NOT 31 = 0xE0
      {17, {kTfOpaque, 0x20000000 | kTfRgb}, {}, 1, 1},  // a = trunc(7/8 x 255) = 223, NOT 223 = 0x20
      {18, {kTfOpaque, kTfRgb}, {}, 0, 1},
      {189, {kTfOpaque, kTfRgb}, {}, 0, 1},
      {190, {kTfOpaque, kTfRgb, kTfRgb}, {}, 0, 1},          // a = 0
      {191, {kTfOpaque, 0x1F000000 | kTfRgb}, {}, 1, 1},  // a = 31
      {197, {kTfOpaque, 0xDF000000 | kTfRgb}, {}, 1, 1},  // a = 223
      {198, {kTfOpaque}, {}, 1, 1},
      {309, {kTfOpaque}, {}, 1, 1},
  };
  for (const Case& k : cases) {
    // Without this the next Attach would find the component of the last case and extend it instead
    // of starting a new one.
    lists.clear();
    ASSERT_EQ(Attach(10.0f), 1);
    const uint32_t t = Attached();
    memory::Store8(hero + 104, 0);
    ClearCalls();
    state::GameTick = kTfStart + k.t;
    EXPECT_EQ(Update(t), 1) << k.t;
    EXPECT_EQ(TintColours(), k.tints) << k.t;
    EXPECT_EQ(scales, k.scales) << k.t;
    EXPECT_EQ(cueUpdates, k.cues) << k.t;
    EXPECT_EQ(memory::Load8(hero + 104), k.opaque) << k.t;
    EXPECT_EQ(T(t).updates, 1) << k.t;
    EXPECT_TRUE(emits.empty()) << k.t;
    // The next Attach takes its start tick from here, so each case counts its steps from 1000
    // again.
    state::GameTick = kTfStart;
  }
}

// The end is tested for equality, not for being past it. The extension makes L = (10 + 1) x -30 =
// -330 and moves the end from step 310 to 340, so step 341 goes on although it lies beyond the
// end.
TEST_F(HeroTransformTest, EndsExactlyAtTheEndStepWhichAnExtensionMoves) {
  ASSERT_EQ(Attach(10.0f), 1);
  const uint32_t t = Attached();
  ASSERT_EQ(Attach(1.0f), 1);  // L = -330: E = S + 340
  state::GameTick = kTfStart + 310;
  EXPECT_EQ(Update(t), 1);
  state::GameTick = kTfStart + 341;  // passed over: it goes on
  EXPECT_EQ(Update(t), 1);
  state::GameTick = kTfStart + 340;
  ClearCalls();
  EXPECT_EQ(Update(t), 0);
  EXPECT_EQ(freed, std::vector<uint32_t>({t}));
  EXPECT_TRUE(lists[hero + kObjList].empty());
}

// At step 10 the component bursts with the old model, saves the look again, loads the form's
// models and record items, and then bursts with the new model. The first burst has to come before
// the models change, or the old sections could no longer be found.
TEST_F(HeroTransformTest, SwapStepPutsTheFormOnBetweenTwoBursts) {
  ASSERT_EQ(Attach(10.0f), 1);
  const uint32_t t = Attached();
  const uint32_t heroPack = memory::Load32(record);
  ClearCalls();
  state::GameTick = kTfStart + 10;
  EXPECT_EQ(Update(t), 1);

  EXPECT_EQ(memory::ReadGuestCString(t + offsetof(HeroTransformComponent, packName), 64), "pk_wolf");
  // Two models and 106 record items, in that order. The models are looked up as B then A and set
  // in the same order.
  ASSERT_EQ(lookups.size(), 108u);
  EXPECT_EQ(lookups[0].pack, "pk_wolf");
  EXPECT_EQ(lookups[0].item, "wolf_b");
  EXPECT_EQ(lookups[1].pack, "pk_wolf");
  EXPECT_EQ(lookups[1].item, "wolf_a");
  ASSERT_EQ(partSets.size(), 2u);
  EXPECT_EQ(partSets[0].slot, 4u);
  EXPECT_EQ(partSets[0].value, lookups[0].result);
  EXPECT_EQ(partSets[1].slot, 2u);
  EXPECT_EQ(partSets[1].value, lookups[1].result);
  // The record's 106 items come from the form's pack under the image's names; +0 and +4 stay.
  EXPECT_EQ(memory::Load32(record), heroPack);
  EXPECT_EQ(memory::Load32(record + 4), 0xB0000004u);
  for (uint32_t j = 1; j <= 106; ++j) {
    const TransformLookup& l = lookups[1 + j];
    // Item j takes two words: the name at 8 x j and the looked-up handle 4 bytes later. Item 106
    // ends at byte 856, the exact size of the record.
    EXPECT_EQ(memory::Load32(record + 8 * j), memory::Load32(0x1E0020 + 4 * j)) << j;
    EXPECT_EQ(l.item, "item" + std::to_string(j));
    EXPECT_EQ(l.pack, "pk_wolf");
    EXPECT_EQ(memory::Load32(record + 8 * j + 4), l.result) << j;
  }
  // The look saved again before the swap, the hero's values after it.
  EXPECT_EQ(T(t).savedItemA, modelOld);
  EXPECT_EQ(T(t).savedItemB, itemBOld);
  EXPECT_EQ(T(t).waitingForFloor, 1);
  EXPECT_EQ(scales, std::vector<float>({1.0f}));
  EXPECT_EQ(recordAnimations, std::vector<int32_t>({kTfPlayer}));
  EXPECT_EQ(invalidated, std::vector<uint32_t>({0x449C68 + 1452 * kTfPlayer}));
  constexpr uint32_t kTfOpaque = 0xFF000000 | kTfColour;
  // The opening tint, the two of the swap, then the first fade at a = 0 (alpha NOT 0).
  EXPECT_EQ(TintColours(), std::vector<uint32_t>({kTfOpaque, kTfOpaque, kTfOpaque, 0xFF000000 | kTfColour}));
  EXPECT_EQ(cueUpdates, 1);

  // Two sections of the old model stand still, none of the new model (no model record).
  ASSERT_EQ(emits.size(), 2u);
  ASSERT_EQ(sectionCalls.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    const TransformSectionCall& s = sectionCalls[size_t(i)];
    EXPECT_EQ(s.model, modelOld);
    EXPECT_EQ(s.player, animationPlayer);
    EXPECT_EQ(TransformXyz(s.at), TransformXyz({11.0f, 13.0f, 17.0f}));
    EXPECT_EQ(s.heading, 0x1234);
    EXPECT_EQ(s.section, i);
    EXPECT_EQ(s.zero, 0u);
    EXPECT_EQ(s.scale, 1.0f);
    EXPECT_EQ(emits[size_t(i)].def, 0x44BBA8u);
    EXPECT_EQ(TransformXyz(emits[size_t(i)].at), TransformXyz(SectionPoint(i)));
    EXPECT_EQ(emits[size_t(i)].velocityAt, kTfStillVelocity);
    EXPECT_EQ(emits[size_t(i)].extra, 0.0f);
  }
  EXPECT_TRUE(normalised.empty());
}

TEST_F(HeroTransformTest, BurstAfterTheSwapMovesAwayFromTheHerosMiddle) {
  ASSERT_EQ(Attach(10.0f), 1);
  const uint32_t t = Attached();
  ClearCalls();
  missing.clear();
  state::GameTick = kTfStart + 10;
  // The form's model A (the second lookup) has three sections; the old model none.
  sectionCounts.clear();
  sectionCounts[0xA1000001] = 3;
  EXPECT_EQ(Update(t), 1);
  ASSERT_EQ(emits.size(), 3u);
  // Centre: the position raised by entry 7 (6) x 0.75.
  const Vec3f centre = {11.0f, 13.0f, 17.0f + 4.5f};
  ASSERT_EQ(normalised.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const Vec3f p = SectionPoint(i);
    EXPECT_EQ(sectionCalls[size_t(i)].model, 0xA1000001u);
    // For section 0 the direction is (20 - 11, 13 - 13, 17 - 21.5) = (9, 0, -4.5), recorded before
    // the fake normalises it in place.
    EXPECT_EQ(TransformXyz(normalised[size_t(i)]), TransformXyz({p.x - centre.x, p.y - centre.y, p.z - centre.z})) << i;
    EXPECT_EQ(TransformXyz(emits[size_t(i)].at), TransformXyz(p));
    EXPECT_NE(emits[size_t(i)].velocityAt, kTfStillVelocity);
    const Vec3f d = normalised[size_t(i)];
    const float n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    EXPECT_EQ(TransformXyz(emits[size_t(i)].velocity), TransformXyz({d.x / n, d.y / n, d.z / n})) << i;
  }
}

// With L = 0 the end falls on step 10, the step of the swap. The form is put on and taken off
// within one update, and the hero's record must come out unchanged.
TEST_F(HeroTransformTest, ZeroDurationSwapsAndEndsOnTheSameStep) {
  ASSERT_EQ(Attach(0.0f), 1);
  const uint32_t t = Attached();
  state::GameTick = kTfStart + 10;
  EXPECT_EQ(Update(t), 0);
  EXPECT_EQ(freed, std::vector<uint32_t>({t}));
  EXPECT_TRUE(RecordIsSaved());
}

// The float is scaled only when the distance is below 0.5, and 0.5 itself does not count. The flag
// is then cleared, so the third update neither asks for the floor nor scales again; that keeps 2 x
// 1.5 = 3 from growing further.
TEST_F(HeroTransformTest, LandingScalesTheHeroOnceWhenTheFloorIsNear) {
  ASSERT_EQ(Attach(10.0f), 1);
  const uint32_t t = Attached();
  T(t).waitingForFloor = 1;
  memory::StoreF32(hero + kTfValueA, 2.0f);
  state::GameTick = kTfStart + 50;
  floorDistance = 0.5;  // not below the threshold
  EXPECT_EQ(Update(t), 1);
  EXPECT_EQ(T(t).waitingForFloor, 1);
  EXPECT_TRUE(setA.empty());
  floorDistance = 0.25;
  EXPECT_EQ(Update(t), 1);
  EXPECT_EQ(T(t).waitingForFloor, 0);
  ASSERT_EQ(setA.size(), 1u);
  EXPECT_EQ(setA[0], 3.0f) << setA[0] - 3.0f;  // 2 x 1.5
  EXPECT_EQ(Update(t), 1);
  EXPECT_EQ(floorQueries, 2);
  EXPECT_EQ(setA.size(), 1u);
}

// The transform ends early when the modifier is down and the button of another equipped power is
// newly pressed, counting from the eighth update. The component's own id, 39, is skipped, so its
// own button does not end it.
TEST_F(HeroTransformTest, AnotherPowersButtonWithTheModifierEndsItFromTheEighthUpdate) {
  struct Case {
    const char* what;
    int updates;
    uint32_t modifier, pressed;
    std::vector<Equipped> equipped;
    bool ends;
  };
  const std::vector<Equipped> two = {{39, 0x10}, {12, 0x20}};
  // The modifier goes to pad + 12 and the pressed button to pad + 16. In the "held" row 0x420
  // contains button 0x20 in the first word only, which must not count as a press.
  const Case cases[] = {
      {"other power at update 8", 8, 0x400, 0x20, two, true},
      {"other power at update 7", 7, 0x400, 0x20, two, false},
      {"no modifier", 8, 0, 0x20, two, false},
      {"own power's button", 8, 0x400, 0x10, two, false},
      {"no button", 8, 0x400, 0, two, false},
      {"button held but not pressed", 8, 0x420, 0, two, false},
      {"nothing equipped", 8, 0x400, 0x20, {}, false},
      {"first entry", 9, 0x400, 0x01, {{5, 0x01}, {39, 0x02}}, true},
  };
  for (const Case& k : cases) {
    lists.clear();
    freed.clear();
    ASSERT_EQ(Attach(10.0f), 1);
    const uint32_t t = Attached();
    equipped = k.equipped;
    memory::Store32(pad + 12, k.modifier);
    memory::Store32(pad + 16, k.pressed);
    state::GameTick = kTfStart + 50;
    uint8_t r = 1;
    // The loop stops at the first 0, because another call would use a freed component. The row
    // with 9 updates therefore ends on its eighth.
    for (int i = 0; i < k.updates && r; ++i) r = Update(t);
    EXPECT_EQ(r, k.ends ? 0 : 1) << k.what;
    EXPECT_EQ(freed.size(), k.ends ? 1u : 0u) << k.what;
    if (!modifierMasks.empty()) EXPECT_EQ(modifierMasks.back(), 0x400u) << k.what;
  }
}

// Losing the state bit makes the update restore the hero, push a clip and return 0. The destructor
// then restores a second time, so the checks look at the first entries of each vector and allow
// more.
TEST_F(HeroTransformTest, StateBitGoneRestoresTheHeroAndEnds) {
  ASSERT_EQ(Attach(10.0f), 1);
  const uint32_t t = Attached();
  state::GameTick = kTfStart + 10;
  sectionCounts.clear();
  ASSERT_EQ(Update(t), 1);  // the form is on
  ASSERT_FALSE(RecordIsSaved());
  memory::StoreF32(hero + kTfValueA, 8.0f);
  memory::StoreF32(hero + kObjHeight, 9.0f);
  T(t).savedValueA = 2.5f;
  T(t).savedValueB = 6.0f;
  const uint32_t formA = memory::Load32(part + 4);
  // Overwrites the whole word, so every bit other than 0x800000 is cleared.
  memory::Store32(hero + kObjStateLow, 0x800000);
  ClearCalls();
  state::GameTick = kTfStart + 11;
  EXPECT_EQ(Update(t), 0);
  EXPECT_EQ(freed, std::vector<uint32_t>({t}));
  EXPECT_TRUE(RecordIsSaved());
  // The update restores, then the destructor restores again.
  ASSERT_GE(partSets.size(), 2u);
  EXPECT_EQ(partSets[0].slot, 2u);
  EXPECT_EQ(partSets[0].value, modelOld);
  EXPECT_EQ(partSets[1].slot, 4u);
  EXPECT_EQ(partSets[1].value, itemBOld);
  EXPECT_NE(formA, modelOld);
  ASSERT_GE(setB.size(), 1u);
  EXPECT_EQ(setB[0], 6.0f);
  EXPECT_EQ(setA[0], 2.5f);
  ASSERT_GE(recordAnimations.size(), 1u);
  EXPECT_EQ(recordAnimations[0], kTfPlayer);
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(pushes[0].player, hero + 164);
  // The record has been restored by then, so this is the hero's own word, 0xB0000000 + 76, and not
  // the form's item. The push has to come after the restore for that.
  EXPECT_EQ(pushes[0].clip, memory::Load32(record + 76));
  EXPECT_EQ(pushes[0].blend, kTfHalf);
  EXPECT_EQ(pushes[0].flags, 3u);
  ASSERT_GE(tints.size(), 1u);
  EXPECT_EQ(tints[0].colour, 0xFF000000 | kTfColour);
}

// Calls the deleting destructor directly on a transform that has swapped, so nothing the update
// does on its way out is mixed in. The two cases differ in the word at +1140 and hence in the byte
// at +104.
TEST_F(HeroTransformTest, DestructorPutsTheHeroBackAndBursts) {
  struct Case {
    uint32_t word1140;
    uint8_t opaqueAfter;
  };
  for (const Case& k : {Case{1, 0}, Case{0, 1}}) {
    lists.clear();
    freed.clear();
    state::GameTick = kTfStart;
    const uint32_t param = AddParamComponent();
    ASSERT_EQ(Attach(10.0f), 1);
    const uint32_t t = Attached();
    state::GameTick = kTfStart + 10;
    sectionCounts.clear();
    ASSERT_EQ(Update(t), 1);
    const uint32_t formA = memory::Load32(part + 4);
    // Different counts for the two models make the order visible: one section of the form is burst
    // before the restore and two of the old model after it.
    sectionCounts[formA] = 1;
    sectionCounts[modelOld] = 2;
    memory::Store32(hero + 1140, k.word1140);
    memory::Store8(hero + 104, 1);
    memory::StoreF32(param + 52, 0.0f);
    T(t).savedValueA = 2.5f;
    T(t).savedValueB = 6.0f;
    ClearCalls();
    // The argument 1 asks the destructor to free the memory as well, which the check of freed
    // confirms.
    Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x987D2, t, 1);

    EXPECT_EQ(memory::LoadF32(param + 52), kTransformTestOne);
    EXPECT_EQ(invalidated, std::vector<uint32_t>({0x449C68 + 1452 * kTfPlayer}));
    EXPECT_EQ(listValues, std::vector<float>({1.0f}));
    EXPECT_EQ(memory::Load8(hero + 984), 0x5A);
    EXPECT_EQ(tuningHeroes.back(), 1);
    ASSERT_EQ(lookups.size(), 1u);
    EXPECT_EQ(lookups[0].pack, "tuningpack");
    EXPECT_EQ(lookups[0].item, "shrink");
    EXPECT_EQ(sounds, std::vector<uint32_t>({lookups[0].result}));
    ASSERT_EQ(partSets.size(), 2u);
    EXPECT_EQ(partSets[0].slot, 2u);
    EXPECT_EQ(partSets[0].value, modelOld);
    EXPECT_EQ(partSets[1].slot, 4u);
    EXPECT_EQ(partSets[1].value, itemBOld);
    EXPECT_EQ(setB, std::vector<float>({6.0f}));
    EXPECT_EQ(setA, std::vector<float>({2.5f}));
    EXPECT_TRUE(RecordIsSaved());
    EXPECT_EQ(recordAnimations, std::vector<int32_t>({kTfPlayer}));
    EXPECT_EQ(TintColours(), std::vector<uint32_t>({0xFF000000 | kTfColour}));
    EXPECT_EQ(stateByte20, std::vector<uint32_t>({0}));
    EXPECT_EQ(memory::Load8(hero + 104), k.opaqueAfter);
    // One section of the form's model, then two of the restored one, all moving outward.
    ASSERT_EQ(sectionCalls.size(), 3u);
    EXPECT_EQ(sectionCalls[0].model, formA);
    EXPECT_EQ(sectionCalls[1].model, modelOld);
    EXPECT_EQ(sectionCalls[2].model, modelOld);
    // One normalised vector per section shows that both bursts move outward, unlike the burst
    // before the swap, which stands still.
    EXPECT_EQ(normalised.size(), 3u);
    EXPECT_EQ(destroyedBases.back(), t);
    EXPECT_EQ(freed, std::vector<uint32_t>({t}));
  }
}

// The form name goes through three formats, each into 64 bytes. "pk_" plus 70 characters is 73 and
// gets cut, and the last byte is given up for the terminator, which leaves 63.
TEST_F(HeroTransformTest, LongFormNamesAreCutTo63Characters) {
  const std::string longName(70, 'x');
  formName = AllocString(longName);
  ASSERT_EQ(Attach(10.0f), 1);
  const uint32_t t = Attached();
  state::GameTick = kTfStart + 10;
  ClearCalls();
  EXPECT_EQ(Update(t), 1);
  // ClearCalls does not empty formats, so the three entries also show that the attach formats
  // nothing.
  EXPECT_EQ(formats, std::vector<uint32_t>({64, 64, 64}));
  const std::string cut = ("pk_" + longName).substr(0, 63);
  EXPECT_EQ(memory::ReadGuestCString(t + offsetof(HeroTransformComponent, packName), 100), cut);
  // The duration must survive, as a write past the end of packName could damage the fields around
  // it.
  EXPECT_EQ(T(t).duration, 10.0f);
  ASSERT_GE(lookups.size(), 2u);
  EXPECT_EQ(lookups[0].pack, cut);
  // The cut removes the suffixes "_b" and "_a" along with the end of the name, so both model
  // lookups ask for the same item.
  EXPECT_EQ(lookups[0].item, longName.substr(0, 63));
  EXPECT_EQ(lookups[1].item, longName.substr(0, 63));
  EXPECT_TRUE(LogContains("form name"));
}

}  // namespace
}  // namespace powers
