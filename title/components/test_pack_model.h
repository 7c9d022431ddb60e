/*
 * The classes under test run at their guest entries, while their calls into the base, the members,
 * the allocator, the random draws and the model lookups end in fakes. SetUp plants slots in three
 * class tables, so an object made by MakeNamed or MakeFixed reaches the fakes as soon as it
 * carries one of them. The member fakes keep their state in the object's own bytes, the render
 * part at +312 and the motion member at +360; other fakes append to vectors or counters. Floor
 * sweeps are answered once a test has called AnswerFloorSweeps.
 */
#pragma once
// A fixture for pack model objects and rigid bodies: the game-object base, its render part
// and motion member, the object lists, the random draws and the model queries, each faked
// with the contract its owner gives.

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "host/runtime/dispatch.h"
#include "host/testing/guest_test.h"
#include "title/components/pack_model.h"

namespace components::pack_testing {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

// Fakes of this fixture stand at test entries of the role.
inline constexpr uint32_t PackTestEntry(uint32_t k) { return dispatch::TitleEntry(14, 0xBC0 + k); }

class PackModelFixture : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The image's seconds-to-ticks factor, its negative and the tick-to-time factor.
    PlantF32(kTicksPerSecond.kAddress, 30.0f);
    PlantF32(kNegTicksPerSecond.kAddress, -40.0f);
    PlantF32(kPackTickToTime.kAddress, 0.0625f);
    // The object's own slots, read from the class table of the image.
    const uint32_t objectSlots[][2] = {{core::kSlotMoveTo, PackTestEntry(0)},  {core::kSlotPosition, PackTestEntry(1)},
                                       {4, PackTestEntry(2)},                  {core::kSlotRadius, PackTestEntry(3)},
                                       {kSlotMotion, PackTestEntry(4)},        {core::kSlotRender, PackTestEntry(5)},
                                       {13, PackTestEntry(6)}};
    // The planting happens in the shared class tables, not in an object, so it must be done before
    // a test makes calls through them.
    for (uint32_t table : {kPackModelObjectVtable, kPresetRigidBodyVtable, kPresetRigidBodyBVtable})
      for (const auto& s : objectSlots) PlantU32(table + 4 * s[0], s[1]);
    // moves counts calls through this slot alone; the position setter at 0x5D8CE writes the same
    // field without counting.
    Fake<Thiscall, void(uint32_t, uint32_t)>(PackTestEntry(0), [this](uint32_t self, uint32_t p) {
      Obj(self).position = memory::Ref<Vec3f>(p);
      ++moves;
    });
    // Gives the address of the live position, so reads through it see the latest move.
    Fake<Thiscall, uint32_t(uint32_t)>(PackTestEntry(1), [](uint32_t self) { return self + 56; });
    // This slot and the radius slot share word8: setting 2.5 here makes the radius 2.5.
    Fake<Thiscall, void(uint32_t, float)>(PackTestEntry(2), [](uint32_t self, float v) { Obj(self).word8 = v; });
    Fake<Thiscall, double(uint32_t)>(PackTestEntry(3), [](uint32_t self) { return double(Obj(self).word8); });
    Fake<Thiscall, uint32_t(uint32_t)>(PackTestEntry(4), [](uint32_t self) { return self + 360; });
    Fake<Thiscall, uint32_t(uint32_t)>(PackTestEntry(5), [](uint32_t self) { return self + 312; });
    Fake<Thiscall, int32_t(uint32_t)>(PackTestEntry(6), [this](uint32_t) { return surfaceKind; });

    // Render part: model +4, second item +8, part mask +12, colour +20.
    renderTable = MakeVtable({0, PackTestEntry(10), PackTestEntry(11), PackTestEntry(12), PackTestEntry(13),
                              PackTestEntry(14), PackTestEntry(15), 0, 0, PackTestEntry(16)});
    Fake<Thiscall, uint32_t(uint32_t)>(PackTestEntry(10), [](uint32_t p) { return memory::Load32(p + 4); });
    Fake<Thiscall, void(uint32_t, uint32_t)>(PackTestEntry(11), [](uint32_t p, uint32_t v) { memory::Store32(p + 4, v); });
    Fake<Thiscall, uint32_t(uint32_t)>(PackTestEntry(12), [](uint32_t p) { return memory::Load32(p + 8); });
    Fake<Thiscall, void(uint32_t, uint32_t)>(PackTestEntry(13), [](uint32_t p, uint32_t v) { memory::Store32(p + 8, v); });
    Fake<Thiscall, uint64_t(uint32_t)>(PackTestEntry(14), [](uint32_t p) { return memory::Load64(p + 12); });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(PackTestEntry(15), [](uint32_t p, uint32_t lo, uint32_t hi) {
      memory::Store32(p + 12, lo);
      memory::Store32(p + 16, hi);
    });
    Fake<Thiscall, uint32_t(uint32_t)>(PackTestEntry(16), [](uint32_t p) { return memory::Load32(p + 20); });
    Fake<Thiscall, uint32_t(uint32_t)>(0x1084DF, [this](uint32_t p) {
      // Clears 48 bytes, which from +312 ends exactly at +360, where the motion member begins. A
      // larger fill would wipe that member if it were built first.
      memory::FillGuest(p, 0, 48);
      memory::Store32(p, renderTable);
      return p;
    });
    // Render part, motion member and base report to the same vector, so it shows the order of
    // teardown: for an object at p the entries are p + 312, p + 360 and p.
    Fake<Thiscall, void(uint32_t)>(0x10513A, [this](uint32_t p) { destroyed.push_back(p); });

    // Motion member: velocity +4, the slot-9 sign +16.
    motionTable = MakeVtable({0, 0, 0, 0, PackTestEntry(20), PackTestEntry(21), 0, 0, 0, PackTestEntry(22)});
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(PackTestEntry(20), [](uint32_t m, uint32_t, uint32_t v) {
      memory::Ref<Vec3f>(m + 4) = memory::Ref<Vec3f>(v);
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(PackTestEntry(21), [](uint32_t m, uint32_t out) {
      memory::Ref<Vec3f>(out) = memory::Ref<Vec3f>(m + 4);
      return out;
    });
    Fake<Thiscall, double(uint32_t)>(PackTestEntry(22), [](uint32_t m) { return double(memory::LoadF32(m + 16)); });
    Fake<Thiscall, uint32_t(uint32_t)>(0x105890, [this](uint32_t m) {
      memory::FillGuest(m, 0, 24);
      memory::Store32(m, motionTable);
      // The sign is copied when the member is built, so a test sets motionSign before it makes the
      // object; a later change has no effect on it. surfaceKind, in contrast, is read at each
      // call.
      memory::StoreF32(m + 16, motionSign);
      return m;
    });
    Fake<Thiscall, void(uint32_t)>(0x1039B8, [this](uint32_t m) { destroyed.push_back(m); });

    // The game-object base and its lists.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0x5D65A, [](uint32_t self, uint32_t, float x, float y, float z, uint32_t) {
          // Clears just the first 88 bytes, the base's part. What lies beyond keeps its old
          // contents until the class under test writes it. The fill must precede the position,
          // which lies inside it.
          memory::FillGuest(self, 0, 88);
          Obj(self).position = {x, y, z};
          return self;
        });
    Fake<Thiscall, void(uint32_t)>(0x5D7EA, [this](uint32_t self) { destroyed.push_back(self); });
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [](uint32_t self) { return Obj(self).StateMask(); });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [](uint32_t self, uint32_t lo, uint32_t hi) {
      Obj(self).stateMaskLow = lo;
      Obj(self).stateMaskHigh = hi;
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x5D8CE, [](uint32_t self, uint32_t p) {
      Obj(self).position = memory::Ref<Vec3f>(p);
    });
    // These three note the object and leave its state mask unchanged, so a mask a test reads
    // afterwards was set by some other call.
    Fake<Cdecl, void(uint32_t)>(0x5A845, [this](uint32_t o) { entered.push_back(o); });
    Fake<Cdecl, void(uint32_t)>(0x5A9AB, [this](uint32_t o) { left.push_back(o); });
    Fake<Cdecl, void(uint32_t)>(0x5AA98, [this](uint32_t o) { retired.push_back(o); });
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      // With failAllocations set the caller gets 0, as from a failed allocation, and
      // lastAllocation becomes 0 too. Otherwise the block comes filled, so a field left unset
      // shows up.
      lastAllocation = failAllocations ? 0u : AllocFilled(size);
      return lastAllocation;
    });
    Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t at) { freed.push_back(at); });

    // Random draws, counted; the next scripted value or the default.
    Fake<Thiscall, int32_t(uint32_t)>(0x5A06A, [this](uint32_t) {
      // Counted before the queue is looked at, so default answers count as draws as well.
      ++intDraws;
      return nextInts.empty() ? 0x1234 : Pop(nextInts);
    });
    Fake<Thiscall, double(uint32_t)>(0x5A07F, [this](uint32_t) {
      ++floatDraws;
      return nextFloats.empty() ? 0.5 : Pop(nextFloats);
    });

    // Packs and models.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t) {
      const std::string key = memory::ReadGuestCString(pack, 64) + "/" + memory::ReadGuestCString(item, 64);
      auto it = items.find(key);
      // The block is allocated on the first lookup of a name pair and found again later, so equal
      // names give equal addresses. "model" in "pack" is kept under "pack/model", where a test can
      // look it up.
      if (it == items.end()) it = items.emplace(key, Alloc(16)).first;
      return it->second;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x55D77, [this](uint32_t model, uint32_t lo, uint32_t hi, uint32_t a, uint32_t b, uint32_t cc, uint32_t d,
                        uint32_t e, uint32_t f) {
          boundsQueries.push_back({model, lo, hi});
          const uint32_t outs[6] = {a, b, cc, d, e, f};
          // With the default bounds the outputs get -4, -6, 0, 4, 6 and 10 in argument order. All
          // six addresses are written without a check for 0.
          for (int k = 0; k < 6; ++k) memory::Store32(outs[k], uint32_t(bounds[k]));
        });
  }

  // The floor sweep, with the contract its owner gives: each call's arguments are kept, and it
  // answers sweepFraction, writing sweepNormal as the contact's normal when that is below 1. With
  // it the wall response's constants (the least speed 0.0625, the sweep's z factor 0.125, the
  // response 1.5) and the current level's word.
  struct FloorSweep {
    uint32_t level;
    Vec3f from, by;
    float radius;
    uint32_t mask, normal, reach;
  };
  void AnswerFloorSweeps(uint32_t level) {
    PlantF32(kMinPlanarSpeed.kAddress, 0.0625f);
    PlantF32(kSweepZ.kAddress, 0.125f);
    PlantF32(kWallResponse.kAddress, 1.5f);
    memory::Store32(core::kCurrentLevel, level);
    Fake<Cdecl, float(uint32_t, float, float, float, float, float, float, float, uint32_t, uint32_t, uint32_t)>(
        0x79795, [this](uint32_t at, float x, float y, float z, float mx, float my, float mz, float radius,
                        uint32_t mask, uint32_t normal, uint32_t reach) {
          floorSweeps.push_back({at, {x, y, z}, {mx, my, mz}, radius, mask, normal, reach});
          // At 1 or above nothing is written and the caller's normal keeps its old contents. The
          // default fraction of 1 therefore means no contact, and a test that wants one sets both
          // sweepFraction and sweepNormal.
          if (sweepFraction < 1.0f) memory::Ref<Vec3f>(normal) = sweepNormal;
          return sweepFraction;
        });
  }
  // The one sweep of a step: from the place, by the move, with the radius, mask 1, a normal to
  // write and no reach (the radius is the reach).
  void ExpectOneFloorSweep(uint32_t level, Vec3f from, Vec3f by, float radius) {
    // A wrong count ends this helper, which protects the access to element 0, but the calling test
    // goes on.
    ASSERT_EQ(floorSweeps.size(), 1u);
    const FloorSweep& s = floorSweeps[0];
    EXPECT_EQ(s.level, level);
    EXPECT_EQ(s.from.x, from.x);
    EXPECT_EQ(s.from.y, from.y);
    EXPECT_EQ(s.from.z, from.z);
    EXPECT_EQ(s.by.x, by.x);
    EXPECT_EQ(s.by.y, by.y);
    EXPECT_EQ(s.by.z, by.z);
    EXPECT_EQ(s.radius, radius);
    EXPECT_EQ(s.mask, 1u);
    EXPECT_NE(s.normal, 0u);
    EXPECT_EQ(s.reach, 0u);
  }
  std::vector<FloorSweep> floorSweeps;
  float sweepFraction = 1.0f;
  Vec3f sweepNormal{};

  template <class T>
  static T Pop(std::deque<T>& q) {
    // Copied out before pop_front destroys the element. The queue must not be empty, which the
    // callers check first.
    T v = q.front();
    q.pop_front();
    return v;
  }
  static core::GameObject& Obj(uint32_t self) { return memory::Ref<core::GameObject>(self); }
  static PackModelObject& Pack(uint32_t self) { return memory::Ref<PackModelObject>(self); }
  // The low word lies at +12 and the high word at +16 of the part, so lo = 1 and hi = 2 read back
  // as 0x200000001.
  static uint64_t PartMask(uint32_t self) { return memory::Load64(self + 312 + 12); }

  uint32_t MakeNamed(float x, float y, float z, uint32_t flags, uint32_t lo = 1, uint32_t hi = 0) {
    // The block is sized for RigidBodyObject, though the constructor called here is the one at
    // kPackModelObjectAt.
    const uint32_t self = Alloc(sizeof(RigidBodyObject));
    // flags comes before lo and hi in the helper, so that those can have defaults, but goes last
    // to the constructor.
    return Call<Thiscall, uint32_t(uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                   uint32_t)>(kPackModelObjectAt, self, x, y, z, AllocString("pack"),
                                              AllocString("model"), AllocString("second"), lo, hi, flags);
  }
  uint32_t MakeFixed(uint32_t modelFlags, uint32_t lo = 1, uint32_t hi = 0) {
    const uint32_t self = Alloc(sizeof(RigidBodyObject));
    const uint32_t frame = Alloc(48);
    // Position, items and frame are of the helper's choosing: the object stands at {1, 2, 3}, and
    // the two items are fresh 16-byte blocks passed directly, with no names to look up.
    return Call<Thiscall, uint32_t(uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                   uint32_t)>(0xF4965, self, 1.0f, 2.0f, 3.0f, Alloc(16), Alloc(16), lo, hi,
                                              modelFlags, frame);
  }

  uint32_t renderTable = 0, motionTable = 0;
  float motionSign = -1.0f;
  int32_t surfaceKind = 3;
  bool failAllocations = false;
  uint32_t lastAllocation = 0;
  int32_t bounds[6] = {-4, -6, 0, 4, 6, 10};
  std::deque<int32_t> nextInts;
  std::deque<double> nextFloats;
  int intDraws = 0, floatDraws = 0, moves = 0;
  std::map<std::string, uint32_t> items;
  std::vector<uint32_t> entered, left, retired, destroyed, freed;
  std::vector<std::vector<uint32_t>> boundsQueries;
};

}  // namespace components::pack_testing
