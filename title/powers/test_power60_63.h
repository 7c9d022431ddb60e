/*
 * Runs hero 10's powers against scripted services: a test sets the answers in members, calls the
 * power, then reads the recorders. Playing the animation yields `clip`, marker lookups on that
 * clip yield numbered handles, and a handle the test puts in `due` makes the matching marker fire
 * once. From there the powers reach the fakes for emits, particle groups, bolts, searches and
 * sweeps. `calls` keeps the relative order of mask push, sweep and mask pop, which the separate
 * vectors could not show.
 */
#pragma once
// A fixture for hero 10's four powers: the animation with scripted markers, the global random
// floats, the hero's nodes, render part and facing, particle groups, launched bolts with their
// kind records and motion, target searches and sweeps, each fake keeping what it was given.

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "title/math/vector.h"
#include "title/powers/test_power_classes.h"

namespace powers::power_testing {

// Holds copies of the vectors taken during the call; the fourth argument is not kept because the
// fake already requires it to be 0.
struct EmitCall {
  uint32_t def;
  math::Vec3f position, velocity;
};
// `block` is the guest memory the bolt was constructed in, and the motion fake compares it with
// the object it is asked about.
struct BoltCall {
  uint32_t block, creator;
  math::Vec3f position, direction;
  int32_t kind;
  uint32_t name;
};
// Fields are filled by position in the call's argument order. `f` is the selection word that picks
// the answer from `found`.
struct SearchCall {
  uint32_t owner;
  float a, b, range;
  uint32_t d;
  uint8_t turn;
  uint32_t e, f, g;
};
// Leaves out the hit list's address, which goes to `castLists` at the same index.
struct CastCall {
  math::Vec3f from;
  uint32_t heading;
  float radius, value;
  uint32_t a, category, filter;
  float corridor;
  uint32_t d, e, f;
};

// A made-up clip word: the play fake hands it out, and the marker fakes check that it comes back
// to them.
inline constexpr uint32_t kHero10Clip = 0x7A10;
// This is the address of the blend float, not its value; SetUp plants 0.375 there.
inline constexpr uint32_t kHero10Blend = 0x1B58D0;

class Hero10PowersFixture : public PowerClassFixture {
 protected:
  // The descriptor a power's constructor builds: hero 10's power `id` with its table, the three
  // names it reads from the words given, and flags 2 and 3 set.
  void ExpectHero10Descriptor(uint32_t constructAt, uint32_t id, uint32_t vtable, uint32_t keyAt, uint32_t nameBAt,
                              uint32_t nameCAt) {
    // Each name gets its own text, for example "p60key", "p60b" and "p60c" for id 60, so a name
    // read from the wrong word fails the comparison.
    const std::string prefix = "p" + std::to_string(id);
    PlantString(keyAt, prefix + "key");
    PlantString(nameBAt, prefix + "b");
    PlantString(nameCAt, prefix + "c");
    // A fresh block, separate from the fixture's `descriptor`, so the check does not disturb a
    // power built on that one.
    const uint32_t d = Alloc(872);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(constructAt, d)), d);
    EXPECT_EQ(Descriptor(d).id, id);
    EXPECT_EQ(Descriptor(d).heroIndex, 10);
    EXPECT_EQ(Descriptor(d).vtable, vtable);
    EXPECT_STREQ(Descriptor(d).keyName, (prefix + "key").c_str());
    EXPECT_STREQ(Descriptor(d).nameB, (prefix + "b").c_str());
    EXPECT_STREQ(Descriptor(d).nameC, (prefix + "c").c_str());
    EXPECT_EQ(std::vector<uint8_t>(Descriptor(d).flags, Descriptor(d).flags + 6),
              (std::vector<uint8_t>{0, 0, 1, 1, 0, 0}));
  }

  void SetUp() override {
    // Must come first, since `hero` and its render part are used further down.
    PowerClassFixture::SetUp();
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1B4944, 2.0f);
    PlantF32(kHero10Blend, 0.375f);
    // The animation: played by name into the out word, markers by time, tested by handle.
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t)>(
        0x9B782, [this](uint32_t owner, uint32_t alt, uint32_t name, int32_t mode, float blend, uint32_t flags,
                        uint32_t out) {
          EXPECT_EQ(owner, hero);
          played.push_back({alt, name, uint32_t(mode), flags});
          blends.push_back(blend);
          // Writes `out` without a check, so the power has to pass a real word. Setting `clip` to
          // 0 scripts a failed play: the word becomes 0 and the result is -1.
          memory::Store32(out, clip);
          return clip ? frames : -1;
        });
    Fake<Cdecl, uint32_t(uint32_t, float, int32_t)>(0x153A3, [this](uint32_t a, float t, int32_t kind) {
      EXPECT_EQ(a, clip);
      EXPECT_EQ(kind, 3);
      markerTimes.push_back(t);
      // Handles count the lookups: the first gives 0x10001, the second 0x20001. A test can
      // therefore name a marker in `due` by the order in which the power looks them up.
      return 0x10000u * uint32_t(markerTimes.size()) + 1;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x15473, [this](uint32_t player, uint32_t a, uint32_t handle, uint32_t consume) {
          EXPECT_EQ(player, hero + 164);
          EXPECT_EQ(a, clip);
          EXPECT_EQ(consume, 1u);
          tested.push_back(handle);
          // Answers 0 for a handle that is due and 2 otherwise. One match removes one entry, so a
          // handle listed twice fires on two tests.
          for (auto it = due.begin(); it != due.end(); ++it)
            if (*it == handle) {
              // The erase invalidates the iterator, so the function has to return before the loop
              // steps again.
              due.erase(it);  // a consumed marker never reads 0 again
              return 0u;
            }
          return 2u;
        });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t item, uint32_t emitter, float volume) {
      EXPECT_EQ(emitter, hero);
      EXPECT_EQ(volume, 1.0f);
      sounds.push_back(item);
      return 1;
    });
    // The global generator's floats, in turn.
    Fake<guest::Conv<guest::kResultXmm0>, float()>(0xA39A7, [this] {
      // Wraps round: with the default three floats the draws give 0.75, 0.5, 0.25 and then 0.75
      // again. The list must not be empty, as its size is the divisor.
      const float f = globalFloats[globalDraws % globalFloats.size()];
      ++globalDraws;
      return f;
    });
    // Normalising leaves the vector as it is, so the drawn components show.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [this](uint32_t v, uint32_t result) {
      normalized.push_back(memory::Ref<math::Vec3f>(v));
      memory::Ref<math::Vec3f>(result) = memory::Ref<math::Vec3f>(v);
      return result;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(0x5A379, [this](uint32_t out, uint32_t o, int32_t node) {
      EXPECT_EQ(o, hero);
      nodeCalls.push_back(node);
      // Nodes 0 and 18 have distinct positions by default; asking for another node adds a default
      // entry to the map, so check `nodeCalls` when a position looks wrong.
      memory::Ref<math::Vec3f>(out) = nodes[node];
      return out;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [this](uint32_t o, uint32_t out) {
      EXPECT_EQ(o, hero);
      memory::Ref<math::Vec3f>(out) = facing;
      return out;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t p, uint32_t v,
                                                                           float age) {
      EXPECT_EQ(age, 0.0f);
      emits.push_back({def, memory::Ref<math::Vec3f>(p), memory::Ref<math::Vec3f>(v)});
    });
    // Particle groups: the record's handle comes with its first begin.
    Fake<Thiscall, uint32_t(uint32_t)>(0x2BEB9, [this](uint32_t r) {
      groupRefs.push_back(r);
      return r;
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x22DEB, [this](uint32_t r, uint32_t p, uint32_t d) {
      transforms.push_back({float(r), memory::LoadF32(p), memory::LoadF32(p + 4), memory::LoadF32(p + 8),
                            memory::LoadF32(d), memory::LoadF32(d + 4), memory::LoadF32(d + 8)});
    });
    Fake<Thiscall, void(uint32_t)>(0x22DB7, [this](uint32_t r) {
      begun.push_back(r);
      // All records get the same handle, 0x305, so the handle proves that a begin took place but
      // does not tell two groups apart.
      memory::Store32(r + 4, 0x305);
    });
    Fake<Cdecl, void(uint32_t)>(0x5E534, [this](uint32_t h) { ended.push_back(h); });
    Fake<Thiscall, void(uint32_t)>(0x9B618, [this](uint32_t r) { groupReleases.push_back(r); });
    // Launched bolts: a kind object with its record, and a motion member.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, float, float, float, int32_t, uint32_t)>(
        0xE6E4B, [this](uint32_t self, uint32_t creator, float x, float y, float z, float dx, float dy, float dz,
                        int32_t kind, uint32_t name) {
          bolts.push_back({self, creator, {x, y, z}, {dx, dy, dz}, kind, name});
          // Gives the bolt a table in which only slot 34 is filled; it answers the motion member.
          // The other 39 slots are 0, so a power that uses another virtual of the bolt needs it
          // added here.
          std::vector<uint32_t> slots(40, 0);
          slots[34] = PowerTestEntry(60);
          memory::Store32(self, SlotTable(slots));
          // The path is bolt +88 to the kind object, then +8 to its record. Both are new for each
          // bolt, so a value written to one bolt's record does not show in another's.
          const uint32_t k = Alloc(32);
          memory::Store32(k + 8, Alloc(16));
          memory::Store32(self + 88, k);
          // The masks are copied at launch, so changing the members affects later bolts only.
          memory::Store32(self + kObjStateLow, boltMaskLow);
          memory::Store32(self + kObjStateHigh, boltMaskHigh);
          return self;
        });
    // One motion member serves all bolts. Its slot 4 takes the velocity (entry 61) and slot 5
    // gives the direction (entry 62).
    motion = Alloc(16);
    memory::Store32(motion, SlotTable({0, 0, 0, 0, PowerTestEntry(61), PowerTestEntry(62)}));
    Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(60), [this](uint32_t o) {
      EXPECT_FALSE(bolts.empty());
      // EXPECT_FALSE reports but does not stop, so the second test is needed to keep back() off an
      // empty vector. The match with the last bolt means a power must fetch a bolt's motion before
      // it launches the next.
      if (!bolts.empty()) EXPECT_EQ(o, bolts.back().block) << "the bolt just launched";
      return motion;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(PowerTestEntry(62), [this](uint32_t m, uint32_t out) {
      EXPECT_EQ(m, motion);
      memory::Ref<math::Vec3f>(out) = motionDirection;
      return out;
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(PowerTestEntry(61), [this](uint32_t m, uint32_t e, uint32_t v) {
      EXPECT_EQ(m, motion);
      velocities.push_back({e, memory::Ref<math::Vec3f>(v)});
    });
    // The hero's render part: slot 8 takes a value, slot 15 gives the reference height.
    heroPart = memory::Load32(hero + kObjRenderPart);
    std::vector<uint32_t> partSlots(16, 0);
    partSlots[8] = PowerTestEntry(63);
    partSlots[15] = PowerTestEntry(64);
    memory::Store32(heroPart, SlotTable(partSlots));
    Fake<Thiscall, void(uint32_t, int32_t)>(PowerTestEntry(63), [this](uint32_t p, int32_t v) {
      EXPECT_EQ(p, heroPart);
      partValues.push_back(v);
    });
    Fake<Thiscall, float(uint32_t)>(PowerTestEntry(64), [this](uint32_t p) {
      EXPECT_EQ(p, heroPart);
      return referenceHeight;
    });
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, uint32_t, uint8_t, uint32_t, uint32_t, uint32_t)>(
        0x9B82B, [this](uint32_t o, float a, float b, float range, uint32_t d, uint8_t turn, uint32_t e, uint32_t f,
                        uint32_t g) {
          searches.push_back({o, a, b, range, d, turn, e, f, g});
          // Uses find rather than operator[], so a selection word without an answer gives 0,
          // meaning no target, and leaves `found` as the test wrote it.
          const auto it = found.find(f);
          return it == found.end() ? 0u : it->second;
        });
    Fake<Cdecl, void(uint32_t)>(0x590FF, [this](uint32_t mask) {
      // Reads both mask words during the call, before the caller can reuse the memory.
      pushedMasks.push_back({memory::Load32(mask), memory::Load32(mask + 4)});
      calls.push_back("push");
    });
    Fake<Cdecl, void()>(0x59128, [this] { calls.push_back("pop"); });
    Fake<Cdecl, void(float, float, float, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, float,
                     uint32_t, uint32_t, uint32_t)>(
        0xE3573, [this](float x, float y, float z, uint32_t heading, float radius, float value, uint32_t a,
                        uint32_t category, uint32_t list, uint32_t filter, float corridor, uint32_t d, uint32_t e,
                        uint32_t f) {
          casts.push_back({{x, y, z}, heading, radius, value, a, category, filter, corridor, d, e, f});
          calls.push_back("cast");
          // Builds the hit list in the caller's head word with fresh nodes in the order of `met`.
          // The same objects are met by later sweeps too, unless the test changes `met` in
          // between.
          FillHits(list, met);
          castLists.push_back(list);
        });
    // Its default of 6 differs from the 8 the base fixture answers for the other scaled value, so
    // using the wrong one shows in the result.
    Fake<Thiscall, float(uint32_t)>(0x6A034, [this](uint32_t) { return scaledValueB; });
    // Levels join the same `statLevels` as the base fixture's stat lookups, in call order across
    // all of them. A stat that was not given through SetStat answers 0.
    Fake<Thiscall, float(uint32_t, int32_t)>(0x932EC, [this](uint32_t stats, int32_t level) {
      EXPECT_EQ(stats, descriptor + 780);
      statLevels.push_back(level);
      return stats_[0x932EC];
    });
    Fake<Thiscall, float(uint32_t, int32_t)>(0x714D1, [this](uint32_t stats, int32_t level) {
      EXPECT_EQ(stats, descriptor + 780);
      statLevels.push_back(level);
      return stats_[0x714D1];
    });
    // Only notes the masks and leaves the object unchanged, so a later read of a bolt's state
    // still gives the masks it was launched with.
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [this](uint32_t o, uint32_t low, uint32_t high) {
      stateMasks.push_back({o, low, high});
    });
    // A nonzero heading that is no quarter turn, so a sweep's recorded heading can be told from a
    // default 0.
    memory::Store32(hero + kObjHeading, 0x2345);
  }
  // A guest table of the given slots.
  uint32_t SlotTable(const std::vector<uint32_t>& slots) {
    // Slot i lies at byte 4 * i, so slot 34 is at +136. The table is exactly as long as the
    // vector; pad it with zeros up to the highest slot in use.
    const uint32_t t = Alloc(uint32_t(4 * slots.size()));
    for (size_t i = 0; i < slots.size(); ++i) memory::Store32(t + 4 * uint32_t(i), slots[i]);
    return t;
  }
  // Instance floats enough for n draws, all v.
  void InstanceFloats(size_t n, float v) { instanceFloats.insert(instanceFloats.end(), n, v); }
  // Keeps call order and returns copies, so the result stays valid when further updates add to
  // `emits`.
  std::vector<EmitCall> EmitsOf(uint32_t def) const {
    std::vector<EmitCall> out;
    for (const EmitCall& e : emits)
      if (e.def == def) out.push_back(e);
    return out;
  }

  uint32_t clip = kHero10Clip, motion = 0, heroPart = 0, boltMaskLow = 0x11, boltMaskHigh = 0xFF;
  int32_t frames = 30;
  float referenceHeight = 40.0f, scaledValueB = 6.0f;
  math::Vec3f facing{0.0f, 1.0f, 0.0f}, motionDirection{1.0f, 0.5f, 0.25f};
  std::map<int32_t, math::Vec3f> nodes{{0, {3.0f, 5.0f, 7.0f}}, {18, {4.0f, 9.0f, 15.0f}}};
  std::vector<float> globalFloats{0.75f, 0.5f, 0.25f};
  size_t globalDraws = 0;
  std::map<uint32_t, uint32_t> found;  // search answers by selection word
  std::vector<uint32_t> met;           // objects the sweep meets
  // `due` is the one input here, and the marker fake uses it up; what is left after a run are
  // markers that were never tested while due.
  std::vector<uint32_t> due, tested, sounds, groupRefs, begun, ended, groupReleases, castLists;
  std::vector<int32_t> nodeCalls, partValues;
  std::vector<float> markerTimes, blends;
  std::vector<std::vector<uint32_t>> played, pushedMasks, stateMasks;
  std::vector<std::vector<float>> transforms;
  std::vector<math::Vec3f> normalized;
  std::vector<EmitCall> emits;
  std::vector<BoltCall> bolts;
  std::vector<std::pair<uint32_t, math::Vec3f>> velocities;
  std::vector<SearchCall> searches;
  std::vector<CastCall> casts;
  // Holds only "push", "cast" and "pop"; a sweep under its own mask reads as these three in that
  // order.
  std::vector<std::string> calls;
};

// A vector's components, for comparisons.
inline std::vector<float> Floats(const math::Vec3f& v) { return {v.x, v.y, v.z}; }

}  // namespace powers::power_testing
