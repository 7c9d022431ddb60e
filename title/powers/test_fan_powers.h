/*
 * Guest routines at fixed addresses are replaced by lambdas that check who is calling with what,
 * append the arguments to a member vector, and return answers a test can set beforehand. A test
 * normally adjusts those members, runs the power through `UpdateAt`, then reads the vectors. `log`
 * holds one sequence across several fakes and is the place to check their relative order. The
 * allocation fake sets `instance`, which later fakes compare against, so the power object has to
 * be allocated through it before its values are asked for.
 */
#pragma once
// A fixture for hero 9's fan powers: the power-class fixture with the fan record, the
// animation player, the aiming cast, sounds and launched effect objects faked by their
// owners' contracts, each recording what it was asked.

#include <bit>
#include <cmath>
#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "title/components/object_routines.h"
#include "title/powers/power55.h"
#include "title/powers/test_power_classes.h"

namespace powers::power_testing {

// One request to 0x9B782. The owner is left out because the fake checks it against the hero at
// once.
struct FanAnimationCall {
  uint32_t altName, name;
  int32_t mode;
  float blend;
  uint32_t flags, out;
};
// Both vectors are copies taken during the call, so the record survives reuse of the caller's
// memory.
struct FanLaunchCall {
  uint32_t creator;
  math::Vec3f position;
  int32_t index;
  math::Vec3f direction;
  uint32_t a, b;
  int32_t kind;
  uint32_t name;
};
// Filled by position from a brace list in the cast fake, so the order of these fields must stay in
// step with that list.
struct FanCastCall {
  math::Vec3f from;
  uint32_t heading;
  float radius, wedge;
  uint32_t maskLow, maskHigh, filter;
  float corridor;
  uint32_t frontOnly;
  uint32_t excludeLow, excludeHigh;  // the exclusion mask in force
};
// The arguments of the turn step at 0x39034, in call order.
struct FanTurnCall {
  int32_t current, target;
  float rate, minStep, maxStep;
};
// Colour is kept in the order the call passes it: blue, green, red.
struct FanSegmentCall {
  math::Vec3f a, b;
  uint32_t lifetime, width;
  float paramA, paramB;
  uint32_t blue, green, red, target;
};

// Planted image values of the shared steps.
inline constexpr float kFanTestBlend = 0.25f, kFanTestChannelBlend = 0.5f, kFanTestRadius = 300.0f,
                       kFanTestWedge = 0.75f, kFanTestMinimum = 40.0f, kFanTestTargetHeight = 6.0f,
                       kFanTestTurnRate = 0.125f, kFanTestNoLimit = -1.0f;

// Tests of the fan powers derive from this. Its public-looking counters and vectors are reached
// from the fakes through `this`, so they reflect the state at the moment of each call.
class FanPowerFixture : public PowerClassFixture {
 protected:
  // The base set-up runs first because the code below relies on `hero`, `objectTable` and
  // `descriptor`.
  void SetUp() override {
    PowerClassFixture::SetUp();
    // The planted values all differ, so a routine reading the wrong constant gives a visibly wrong
    // result, and each is exact in binary, so tests can compare without a tolerance.
    for (const auto& [at, v] : std::vector<std::pair<uint32_t, float>>{
             {0x1B58D0, kFanTestBlend}, {0x1B4A24, kFanTestChannelBlend}, {0x1B4794, kFanTestRadius},
             {0x1B7AFC, kFanTestWedge}, {0x1B7F50, kFanTestMinimum}, {0x1C0584, kFanTestTargetHeight},
             {0x1B4990, kFanTestTurnRate}, {0x1B47FC, kFanTestNoLimit}, {0x1B3D70, 1.0f}})
      PlantF32(at, v);
    // The title words that hold item names hold distinct name addresses: word + 0x10000.
    for (uint32_t w = 0x1E49D0; w < 0x1E4BBC; w += 4) PlantU32(w, w + 0x10000);
    memory::Store8(hero + 168, 7);  // the hero's track count: channel 5
    // Hero slots: 2 takes the new heading; 35 the rider whose slot 4 picks the turn rate.
    memory::Store32(objectTable + 4 * 2, PowerTestEntry(20));
    // Records the heading without writing it to the hero. The word at `kObjHeading` therefore
    // stays 0x1234 across updates unless a test changes it.
    Fake<Thiscall, void(uint32_t, int32_t)>(PowerTestEntry(20), [this](uint32_t o, int32_t heading) {
      EXPECT_EQ(o, hero);
      headings.push_back(heading);
    });
    memory::Store32(hero + kObjHeading, 0x1234);
    rider = Alloc(8);
    memory::Store32(rider, MakeVtable({0, 0, 0, 0, PowerTestEntry(21)}));
    memory::Store32(hero + kObjBehaviour, rider);
    Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(21), [this](uint32_t o) {
      EXPECT_EQ(o, rider);
      return riderAnswer;
    });
    // The hero's component list finds the channel component by type.
    memory::Store32(hero + kObjList, MakeVtable({0, 0, PowerTestEntry(22)}));
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(PowerTestEntry(22), [this](uint32_t list, uint32_t type) {
      EXPECT_EQ(list, hero + kObjList);
      EXPECT_EQ(type, 0x1DDF4Cu);
      return channel;
    });
    Fake<Thiscall, void(uint32_t)>(0x29B22, [this](uint32_t component) {
      EXPECT_EQ(component, channel);
      log.push_back("reset");
    });
    // Three stat routines share one body. `k` is captured by value so that each copy looks up its
    // own answer and logs its own address.
    for (uint32_t k : {0x932ECu, 0x93364u, 0x714D1u})
      Fake<Thiscall, float(uint32_t, int32_t)>(k, [this, k](uint32_t stats, int32_t level) {
        EXPECT_EQ(stats, descriptor + 780);
        statLevels.push_back(level);
        statOrder.push_back(k);
        return stats_[k];
      });
    // The instance's value and draws, asked of the instance (the rig's first allocation of another size
    // than a volley object's).
    Fake<Thiscall, float(uint32_t)>(0x6A034, [this](uint32_t o) {
      EXPECT_EQ(o, instance);
      return scaledValueB;
    });
    // Hands out queued draws from the front. An empty queue fails the test but still returns 0,
    // because `front` on an empty deque is undefined. A draw adds to `statOrder` and not to
    // `statLevels`, so the two vectors no longer line up by index once a draw has been made.
    Fake<Thiscall, float(uint32_t)>(0x9D3DE, [this](uint32_t o) {
      EXPECT_EQ(o, instance);
      EXPECT_FALSE(instanceFloats.empty());
      statOrder.push_back(0x9D3DE);
      const float f = instanceFloats.empty() ? 0.0f : instanceFloats.front();
      if (!instanceFloats.empty()) instanceFloats.pop_front();
      return f;
    });
    Fake<Thiscall, float(uint32_t, int32_t)>(0x93454, [this](uint32_t stats, int32_t level) {
      EXPECT_EQ(stats, descriptor + 780);
      statLevels.push_back(level);
      statOrder.push_back(0x93454);
      return stats_[0x93454];
    });
    // A negative `frames` stands for a failed start: the clip written to `out` is then 0.
    // Otherwise the clip is name + 0x200000. The word at 0x1E49D0 holds name 0x1F49D0, which gives
    // clip 0x3F49D0 and the log entry "animation 2050512", since names are logged in decimal.
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t)>(
        0x9B782, [this](uint32_t owner, uint32_t alt, uint32_t name, int32_t mode, float blend, uint32_t flags,
                        uint32_t out) {
          EXPECT_EQ(owner, hero);
          animations.push_back({alt, name, mode, blend, flags, out});
          log.push_back("animation " + std::to_string(name));
          if (out) memory::Store32(out, frames < 0 ? 0 : name + 0x200000);
          return frames;
        });
    // The time is stored as its bit pattern so it fits a row of integers without loss; compare it
    // with a `bit_cast` of the expected float. The fixed handle 0x4D can be looked for in
    // `markerTests`.
    Fake<Cdecl, uint32_t(uint32_t, float, int32_t)>(0x153A3, [this](uint32_t clip, float time, int32_t kind) {
      markers.push_back({clip, std::bit_cast<uint32_t>(time), uint32_t(kind)});
      return 0x4D;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x15473, [this](uint32_t player, uint32_t clip, uint32_t handle, uint32_t consume) {
          markerTests.push_back({player, clip, handle, consume});
          return markerAnswer;
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(
        0x1455F, [this](uint32_t player, uint32_t clip, float blend, uint32_t flags) {
          pushed.push_back({player, clip, std::bit_cast<uint32_t>(blend), flags});
          return 0u;
        });
    Fake<Cdecl, void(uint32_t, int32_t, float, uint32_t)>(0x34FE3, [this](uint32_t o, int32_t ch, float v, uint32_t w) {
      channels.push_back({o, uint32_t(ch), std::bit_cast<uint32_t>(v), w});
    });
    // Handles count up from 0x701 because the item is stored before the size is read. The first
    // sound stopped thus appears as 0x701 in `stopped` and as "stop 1793" in the log.
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t item, uint32_t emitter, float volume) {
      EXPECT_EQ(emitter, hero);
      EXPECT_EQ(volume, 1.0f);
      sounds.push_back(item);
      log.push_back("sound " + std::to_string(item));
      return int32_t(0x700 + sounds.size());
    });
    // Adds an entry per call, so a sound held over three updates appears three times.
    Fake<Cdecl, void(int32_t)>(0x6B03D, [this](int32_t h) { held.push_back(h); });
    Fake<Cdecl, void(int32_t)>(0x6C560, [this](int32_t h) {
      stopped.push_back(h);
      log.push_back("stop " + std::to_string(h));
    });
    Fake<Thiscall, uint8_t(uint32_t)>(0x88347, [this](uint32_t state) {
      EXPECT_EQ(state, hero + 1732);
      return uint8_t(inputUp ? 1 : 0);
    });
    // Keeps only the latest mask, not a stack.
    Fake<Cdecl, void(uint32_t)>(0x590FF, [this](uint32_t mask) {
      exclude = {memory::Load32(mask), memory::Load32(mask + 4)};
      ++pushes;
    });
    // Clears the mask whatever was set before, so nested pushes would not get the outer mask back.
    // Comparing `pushes` with `pops` shows whether the calls balance.
    Fake<Cdecl, void()>(0x59128, [this] {
      exclude = {0, 0};
      ++pops;
    });
    // Records every cast, with the exclusion mask copied at that moment. Hits are written only
    // when the high mask word equals `targetCategory` and a target is set; otherwise the list is
    // left untouched. The target comes first and a fresh object second, so a test can tell which
    // hit was taken.
    Fake<Cdecl, void(float, float, float, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, float,
                     uint32_t)>(0xE5AB8, [this](float x, float y, float z, uint32_t heading, float radius, float wedge,
                                                uint32_t low, uint32_t high, uint32_t list, uint32_t filter,
                                                float corridor, uint32_t front) {
      casts.push_back({{x, y, z}, heading, radius, wedge, low, high, filter, corridor, front, exclude[0], exclude[1]});
      if (high == targetCategory && target != 0) FillHits(list, {target, MakeObject()});
    });
    // Length in the xy plane only; z is ignored, unlike the fake that follows.
    Fake<Thiscall, double(uint32_t)>(0x49D83, [](uint32_t v) {
      return std::sqrt(double(memory::LoadF32(v)) * memory::LoadF32(v) +
                       double(memory::LoadF32(v + 4)) * memory::LoadF32(v + 4));
    });
    Fake<components::Vec3fLengthConv, double(uint32_t)>(components::kVec3fLengthAt, [](uint32_t v) {
      const math::Vec3f e = memory::Ref<math::Vec3f>(v);
      return std::sqrt(double(e.x) * e.x + double(e.y) * e.y + double(e.z) * e.z);
    });
    // The answer is the same for any input, so tests check the recorded (y, x) pair. 0x2345 from
    // here, 0x1500 from the turn step and the hero's initial 0x1234 are distinct, which shows
    // which of them reached a heading.
    Fake<Cdecl, int32_t(float, float)>(0x38BDE, [this](float y, float x) {
      atans.push_back({y, x});
      return 0x2345;
    });
    Fake<Cdecl, int32_t(int32_t, int32_t, float, float, float)>(
        0x39034, [this](int32_t current, int32_t to, float rate, float mn, float mx) {
          turns.push_back({current, to, rate, mn, mx});
          return 0x1500;
        });
    // The fan record: its constructor keeps what the fan's contract stores.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, int32_t, int32_t, int16_t)>(
        0x9D35D, [this](uint32_t self, uint32_t owner, uint32_t pack, uint32_t a, uint32_t b, int32_t node,
                        int32_t count, int16_t spread) {
          fans.push_back({self, owner, pack, a, b, uint32_t(node), uint32_t(count), uint32_t(uint16_t(spread))});
          // Fills in the fields itself, since the real constructor does not run. Model and
          // animation are the arguments plus 0x100000, so a resolved value cannot be mistaken for
          // the name passed in.
          AttachedEffect& f = memory::Ref<AttachedEffect>(self);
          f.count = count;
          f.node = node;
          f.spread = spread;
          f.scale = 1.0f;
          f.size = 0;
          f.word24 = 0;
          f.owner = owner;
          f.model = a + 0x100000;
          f.animation = b + 0x100000;
          // Gives the five groups handles 0x6600 to 0x6604, 56 bytes apart: group 0 at +32, group
          // 1 at +88, group 4 at +256. `groupEnds` can be checked against them.
          for (uint32_t g = 0; g < 5; ++g) memory::Store32(self + 28 + 56 * g + 4, 0x6600 + g);
          return self;
        });
    // Either output pointer may be 0, and the row records which were given. The direction's xy
    // part (0.6, 0.8) has length 1 and z varies by segment: segment 2 yields position (102, 200,
    // 50) and direction (0.6, 0.8, 2.5).
    Fake<Thiscall, void(uint32_t, int32_t, uint32_t, uint32_t)>(
        0x9CD66, [this](uint32_t self, int32_t i, uint32_t position, uint32_t direction) {
          transforms.push_back({self, uint32_t(i), position != 0, direction != 0});
          if (position) memory::Ref<math::Vec3f>(position) = SegmentAt(i);
          if (direction) memory::Ref<math::Vec3f>(direction) = {0.6f, 0.8f, 0.5f + float(i)};
        });
    Fake<Thiscall, void(uint32_t)>(0x9CB9E, [this](uint32_t self) { drawn.push_back(self); });
    Fake<Thiscall, void(uint32_t)>(0x9CFAF, [this](uint32_t self) { emittedAlong.push_back(self); });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(0x9CE4B, [](uint32_t, uint32_t out, int32_t i) {
      memory::Ref<math::Vec3f>(out) = TipAt(i);
      return out;
    });
    // Placing a group must come before beginning it; the next fake compares its group with the
    // last one placed here.
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x22DEB, [this](uint32_t group, uint32_t origin,
                                                                       uint32_t direction) {
      groupFrames.push_back({group, memory::Ref<math::Vec3f>(origin), memory::Ref<math::Vec3f>(direction)});
      log.push_back("frame");
    });
    Fake<Thiscall, void(uint32_t)>(0x22DB7, [this](uint32_t group) {
      EXPECT_FALSE(groupFrames.empty());
      // The expectation above does not stop the test, so this check keeps `back` from being called
      // on an empty vector.
      if (!groupFrames.empty()) EXPECT_EQ(group, groupFrames.back().group) << "the group just placed";
      log.push_back("begin");
    });
    Fake<Cdecl, void(uint32_t)>(0x5E534, [this](uint32_t handle) {
      groupEnds.push_back(handle);
      log.push_back("end group");
    });
    // Copies position and velocity at once, so one guest buffer can serve several emits without
    // blurring the records.
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t p, uint32_t v,
                                                                           float extra) {
      emits.push_back({def, memory::Ref<math::Vec3f>(p), memory::Ref<math::Vec3f>(v), extra});
      log.push_back("emit");
    });
    manager = Alloc(16);
    Fake<Cdecl, uint32_t()>(0xEED94, [this] { return manager; });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t,
                        uint32_t)>(0x2C04D, [this](uint32_t m, uint32_t a, uint32_t b, uint32_t life, uint32_t width,
                                                   float pa, float pb, uint32_t blue, uint32_t green, uint32_t red,
                                                   uint32_t t) {
      EXPECT_EQ(m, manager);
      segments.push_back({memory::Ref<math::Vec3f>(a), memory::Ref<math::Vec3f>(b), life, width, pa, pb, blue, green,
                          red, t});
    });
    // Allocations: the instance, then volley objects, some of which may be refused.
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      allocated.push_back(size);
      // Size 208 marks a volley object. The counter advances only for that size, and for refused
      // requests too: with `refused` = {2}, the first succeeds, the second returns 0 and the third
      // succeeds.
      if (size == 208 && refused.count(++volleyAllocations)) return 0u;
      const uint32_t block = AllocFilled(size);
      // Any other size replaces `instance`, so a second allocation of that sort moves the identity
      // checks to the new block.
      if (size != 208) instance = block;
      return block;
    });
    motion = Alloc(8);
    // Slot 4 receives a new velocity and slot 5 reports the current one.
    memory::Store32(motion, MakeVtable({0, 0, 0, 0, PowerTestEntry(23), PowerTestEntry(24)}));
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, int32_t, uint32_t, uint32_t, uint32_t, int32_t, uint32_t)>(
        0xE7010, [this](uint32_t self, uint32_t creator, uint32_t at, int32_t index, uint32_t dir, uint32_t a,
                        uint32_t b, int32_t kind, uint32_t name) {
          launches.push_back({creator, memory::Ref<math::Vec3f>(at), index, memory::Ref<math::Vec3f>(dir), a, b, kind,
                              name});
          // The table has to be in the object before the launch returns, since slot 34 is then
          // called through it to get the motion member.
          memory::Store32(self, effectTable);
          const uint32_t k = Alloc(96);
          // The filler comes before the two stores below, which it would otherwise overwrite.
          // Bytes still reading 0xEE afterwards were not written by the power.
          memory::FillGuest(k, 0xEE, 96);
          memory::Store8(k + 13, 0x40);
          memory::Store32(k + 8, Alloc(16));
          memory::Store32(self + 88, k);
          // Non-zero starting state words let a test tell bits being added or cleared from the
          // whole word being replaced.
          memory::Store32(self + kObjStateLow, 0x5);
          memory::Store32(self + kObjStateHigh, 0x30);
          effects.push_back(self);
          log.push_back("launch");
          return self;
        });
    // Allocated after the launch fake is registered, which works because the lambda reads the
    // member when called; it must still be set before the first launch.
    effectTable = Alloc(4 * 40);
    memory::Store32(effectTable + 4 * 34, PowerTestEntry(25));
    // Slot 34 of the effect table: the effect's motion member.
    Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(25), [this](uint32_t o) {
      EXPECT_FALSE(effects.empty());
      if (!effects.empty()) EXPECT_EQ(o, effects.back()) << "the effect just launched";
      ++motionAsks;
      return motion;
    });
    // A non-zero starting velocity with a different value on each axis, so a test can tell whether
    // it was kept, added to or swapped between axes.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(PowerTestEntry(24), [](uint32_t, uint32_t out) {
      memory::Ref<math::Vec3f>(out) = {0.5f, -0.25f, 2.0f};
      return out;
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(PowerTestEntry(23), [this](uint32_t m, uint32_t e, uint32_t v) {
      EXPECT_EQ(m, motion);
      velocities.push_back({e, memory::Ref<math::Vec3f>(v)});
    });
    // The damage amount goes to +8 of the kind object's record.
    Fake<Thiscall, void(uint32_t, uint32_t)>(0xE654F, [this](uint32_t effect, uint32_t word) {
      // The amount arrives as raw bits: it is kept here as a float, while the guest record gets
      // the unchanged word. The store follows the pointer at +8 that the launch fake planted, so
      // the effect must come from that fake.
      linked.push_back({effect, std::bit_cast<float>(word)});
      memory::Store32(memory::Load32(memory::Load32(effect + 88) + 8) + 8, word);
    });
    // Only records the request; the object's own state words stay as they were.
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [this](uint32_t o, uint32_t low, uint32_t high) {
      stateMasks.push_back({o, low, high});
    });
  }

  // Segment i's position and the point its tip reaches (as the fakes give them).
  static math::Vec3f SegmentAt(int32_t i) { return {100.0f + float(i), 200.0f, 50.0f}; }
  static math::Vec3f TipAt(int32_t i) { return {float(i), 7.0f, 9.0f}; }

  // The instance's table: slot 0 the class's deleting destructor, slot 1 End (recorded).
  void PlantInstanceTable(uint32_t table, uint32_t deletingDestructor) {
    PlantU32(table, deletingDestructor);
    PlantU32(table + 4, PowerTestEntry(50));
  }
  // Sets the tick before the call so the update runs at that time. The four extra arguments are
  // fixed, distinct markers.
  void UpdateAt(uint32_t update, uint32_t self, int32_t tick) {
    state::GameTick = tick;
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(update, self, 0x11, 0x22, 0x33, 0x44);
  }
  FanPowerInstance& F(uint32_t self) { return FanPower(self); }
  // Reads the slope directly at its byte offset instead of through the `FanPowerInstance` view.
  float Slope(uint32_t self) { return memory::LoadF32(self + kFanPowerAimSlope); }
  // `launches` and `effects` grow together in the launch fake, so one index serves for both.
  uint32_t Kind(size_t launch) { return memory::Load32(effects[launch] + 88); }

  // While `target` is 0 no cast reports a hit.
  uint32_t rider = 0, riderAnswer = 0, channel = 0x5C00, manager = 0, motion = 0, effectTable = 0, target = 0,
           instance = 0;
  uint32_t targetCategory = 16, markerAnswer = 1;
  // Set it negative to make animation starts fail; 0 still counts as success.
  int32_t frames = 40;
  bool inputUp = false;
  float scaledValueB = 6.5f;
  uint32_t pushes = 0, pops = 0, motionAsks = 0, volleyAllocations = 0;
  std::set<uint32_t> refused;  // the volley allocations (1-based) that fail
  // Must keep two elements, as the cast fake reads both without checking the size.
  std::vector<uint32_t> exclude{0, 0};
  std::vector<std::string> log;
  std::vector<uint32_t> statOrder, sounds, drawn, emittedAlong, groupEnds, effects;
  std::vector<int32_t> headings, held, stopped;
  std::vector<FanAnimationCall> animations;
  // Each inner vector is one call, with its arguments in the order its fake lists them; floats in
  // these rows are bit patterns.
  std::vector<std::vector<uint32_t>> markers, markerTests, pushed, channels, fans, transforms, stateMasks;
  std::vector<FanCastCall> casts;
  std::vector<std::pair<float, float>> atans;
  std::vector<FanTurnCall> turns;
  std::vector<FanLaunchCall> launches;
  std::vector<std::pair<uint32_t, math::Vec3f>> velocities;
  std::vector<std::pair<uint32_t, float>> linked;
  // A copy of the frame given to a group, kept so that the begin fake can match its group against
  // the latest one.
  struct GroupFrame {
    uint32_t group;
    math::Vec3f origin, direction;
  };
  std::vector<GroupFrame> groupFrames;
  struct Emit {
    uint32_t def;
    math::Vec3f position, velocity;
    float extra;
  };
  std::vector<Emit> emits;
  std::vector<FanSegmentCall> segments;
};

}  // namespace powers::power_testing
