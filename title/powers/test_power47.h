/*
 * Drives the power through guest calls at its creation and update addresses, while fakes stand in
 * for the services those calls reach and note the arguments in vectors. Inputs run the other way:
 * the fakes read members such as `nearby`, `characters`, `frames` and `otherPower` when they are
 * called, so a test can change them between updates. SetUp must run first, because the tables it
 * builds are what Takable writes into each object. The usual order is Takable and the input
 * members, then Hold and Create or Holding, then Update, then a look at the recorders.
 */
#pragma once
// A fixture for the held vortex: its image floats planted with distinct values, held objects
// whose virtual answers come from their own bytes (state, flags, attachment, AI flag object,
// motion member), and recorders for every service the power and its drawing call.

#include <cmath>
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "title/libs/entries.h"
#include "title/powers/power47.h"
#include "title/powers/test_power_classes.h"

namespace powers::power47_testing {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using power_testing::PowerTestEntry;

// Offsets of a test object's further answers.
inline constexpr uint32_t kP47ObjState = 200, kP47ObjFlags = 204, kP47ObjAttachment = 208, kP47ObjMotion = 212;

// Serves two recorders with different layouts: `pushes` holds motion member, object, 0 and the
// velocity, while `moves` holds the object, 0, 0 and the step.
struct P47Call {
  uint32_t a, b, cc;
  Vec3f v;
};
// The vectors are copied out of guest memory during the call, so they stay right even if the
// caller reuses its buffers afterwards.
struct P47Emit {
  uint32_t def;
  Vec3f position, velocity;
  float extra;
};
// Fields follow the argument order of the call at 0x606D9, with the first three floats gathered
// into `at`; the recorder fills it by position, so the order must not change.
struct P47Sprite {
  Vec3f at;
  float a4, size;
  int32_t red, green, blue, alpha;
  uint32_t texture;
  int32_t w1, w2;
};
// `pair` is the handle the fake at 0x6121C gave out, which ties a move to an entry of
// `trailPairs`.
struct P47TrailMove {
  uint32_t pair;
  Vec3f a, b;
  int32_t alpha, width;
};

// Most fakes capture `this` and look members up at call time, but `floats` is copied into guest
// memory just once, in SetUp; a later change to the map reaches F() and not the power.
class Power47Fixture : public power_testing::PowerClassFixture {
 protected:
  void SetUp() override {
    // Has to come first: `hero` and the other base objects used below exist only after it.
    PowerClassFixture::SetUp();
    for (const auto& [a, v] : floats) PlantF32(a, v);
    // These words double as keys: the animation fake looks its name argument up in `frames`, so
    // 0x5A0 planted here gives a length of 4, 0x5B0 gives 30 and 0x5C0 gives 10.
    PlantU32(0x1E498C, 0x5A0);
    PlantU32(0x1E4990, 0x5B0);
    PlantU32(0x1E4994, 0x5C0);
    PlantU32(0x1E4998, 0x5D0);
    PlantU32(0x1E499C, 0x5E0);
    PlantU32(0x1E49A0, 0x5F0);
    PlantU32(0x2C2FD8, 0x7E57);
    memory::Ref<Vec3f>(0x2AFA3C) = {0.0f, 0.0f, 0.0f};
    // Entry 50 is the base fixture's end recorder, so a call through slot 1 of this table lands in
    // `endCalls`.
    PlantU32(kPower47InstanceVtable + 4, PowerTestEntry(50));
    // Heading 0 makes the angle fakes answer exactly 1 for the cosine and 0 for the sine.
    memory::Store32(hero + power_testing::kObjHeading, 0);
    memory::Store32(hero + 872, 1);

    // Further object slots: 2 turns, 9 the state, 19 the flags, 34 the motion member, 37 the
    // attachment, 48 the hero's variant word.
    const auto slot = [this](uint32_t n, uint32_t k) { memory::Store32(objectTable + 4 * n, PowerTestEntry(k)); };
    // The slots go into the shared object table, so they hold for all objects that use it, the
    // ones made before this point included; the getters tell objects apart by reading the object's
    // own bytes.
    slot(2, 20);
    Fake<Thiscall, void(uint32_t, uint32_t)>(PowerTestEntry(20), [this](uint32_t o, uint32_t a) {
      turns.push_back({o, a});
    });
    slot(9, 21);
    Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(21), [](uint32_t o) { return memory::Load32(o + kP47ObjState); });
    slot(19, 22);
    Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(22), [](uint32_t o) { return memory::Load32(o + kP47ObjFlags); });
    slot(34, 23);
    Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(23), [](uint32_t o) { return memory::Load32(o + kP47ObjMotion); });
    slot(37, 24);
    Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(24),
                                       [](uint32_t o) { return memory::Load32(o + kP47ObjAttachment); });
    slot(48, 25);
    Fake<Thiscall, void(uint32_t, uint32_t)>(PowerTestEntry(25), [this](uint32_t o, uint32_t w) {
      variants.push_back({o, w});
    });
    // Attachment: slot 9 answers its word +4 (only its low byte counts).
    attachmentTable = MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, PowerTestEntry(26)});
    Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(26), [](uint32_t a) { return memory::Load32(a + 4); });
    // AI: slot 6 gives its flag object (word +4), whose slots 6 and 7 add and remove flags.
    aiTable = MakeVtable({0, 0, 0, 0, 0, 0, PowerTestEntry(27)});
    Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(27), [](uint32_t a) { return memory::Load32(a + 4); });
    // Both flag slots feed one vector, with '+' or '-' as the first word, so the order of adds and
    // removes across objects is kept.
    flagTable = MakeVtable({0, 0, 0, 0, 0, 0, PowerTestEntry(28), PowerTestEntry(29)});
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(PowerTestEntry(28), [this](uint32_t f, uint32_t o, uint32_t w) {
      flagCalls.push_back({'+', f, o, w});
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(PowerTestEntry(29), [this](uint32_t f, uint32_t o, uint32_t w) {
      flagCalls.push_back({'-', f, o, w});
    });
    // Motion member: slot 4 takes (object, velocity).
    motionTable = MakeVtable({0, 0, 0, 0, PowerTestEntry(30)});
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(PowerTestEntry(30), [this](uint32_t m, uint32_t o, uint32_t v) {
      pushes.push_back({m, o, 0, memory::Ref<Vec3f>(v)});
    });
    // Slot 2 holds a guest code address directly rather than a test entry, so a call through it
    // goes to whatever is registered at 0x10538A.
    listTable = MakeVtable({0, 0, 0x10538A});

    // Writes the masks back as well as noting them, so that code which reads the object's state
    // later in the same update sees the new bits.
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [this](uint32_t o, uint32_t low, uint32_t high) {
      setMasks.push_back({o, low, high});
      memory::Store32(o + power_testing::kObjStateLow, low);
      memory::Store32(o + power_testing::kObjStateHigh, high);
    });
    Fake<guest::Stdcall, void(uint32_t, uint32_t, int32_t, uint32_t)>(
        0x1480A, [this](uint32_t first, uint32_t size, int32_t count, uint32_t fn) {
          iterators.push_back({first, size, uint32_t(count), fn});
          // The iterator runs the constructor on each element, first to last.
          for (int32_t k = 0; k < count; ++k)
            Call<Thiscall, uint32_t(uint32_t)>(fn, first + uint32_t(k) * size);
        });
    // Unlike the constructor iterator, this one only notes its arguments and does not call `fn` on
    // the elements.
    Fake<guest::Stdcall, void(uint32_t, uint32_t, int32_t, uint32_t)>(
        libs::kVectorDestructorIteratorAt, [this](uint32_t first, uint32_t size, int32_t count, uint32_t fn) {
          iterators.push_back({first, size, uint32_t(count), fn});
        });
    // The expected blend 0.375 is the float planted at 0x1B4A20. A name that has no entry in
    // `frames` gets length 0, because operator[] inserts a zero.
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t)>(
        0x9B782, [this](uint32_t owner, uint32_t alt, uint32_t name, int32_t mode, float blend, uint32_t flags,
                        uint32_t out) {
          EXPECT_EQ(owner, hero);
          EXPECT_EQ(alt, name);
          EXPECT_EQ(blend, 0.375f);
          EXPECT_EQ(out, 0u);
          animations.push_back({name, uint32_t(mode), flags});
          return frames[name];
        });
    // The handle returned here is what a test looks for in `held` and `stopped`; 77 is easy to
    // tell from a zero or a count.
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t item, uint32_t o, float v) {
      EXPECT_EQ(o, hero);
      EXPECT_EQ(v, 1.0f);
      sounds.push_back(item);
      return soundHandle;
    });
    Fake<Cdecl, void(int32_t)>(0x6B03D, [this](int32_t h) { held.push_back(h); });
    Fake<Cdecl, void(int32_t)>(0x6C560, [this](int32_t h) { stopped.push_back(h); });
    Fake<Cdecl, uint32_t(float, float, float, float, float, float, int32_t, int32_t, float, float, uint32_t)>(
        0x6121C, [this](float ax, float ay, float az, float bx, float by, float bz, int32_t width, int32_t bands,
                        float pa, float pb, uint32_t colour) {
          // The colour is shifted down by 8 because a float holds integers exactly only up to 24
          // bits: 0xFF7864FF becomes 0xFF7864, which fits. The full word is checked separately
          // below.
          trailPairs.push_back({ax, ay, az, bx, by, bz, float(width), float(bands), pa, pb, float(colour >> 8)});
          EXPECT_EQ(colour, 0xFF7864FFu);
          // Taken after the push, so the first pair gets handle 0x101, the second 0x102, and
          // handle minus 0x101 is the index into `trailPairs`.
          return 0x100u + uint32_t(trailPairs.size());
        });
    Fake<Cdecl, void(uint32_t, float, float, float, float, float, float, int32_t, int32_t)>(
        0x5F22E, [this](uint32_t pair, float ax, float ay, float az, float bx, float by, float bz, int32_t alpha,
                        int32_t width) { trailMoves.push_back({pair, {ax, ay, az}, {bx, by, bz}, alpha, width}); });
    Fake<Cdecl, void(float, float, float, float, float, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t,
                     int32_t)>(0x606D9, [this](float x, float y, float z, float a4, float size, int32_t r, int32_t g,
                                                int32_t b, int32_t alpha, uint32_t texture, int32_t w1, int32_t w2) {
      sprites.push_back({{x, y, z}, a4, size, r, g, b, alpha, texture, w1, w2});
    });
    // Player 1 is the slot number the base fixture stores in the hero.
    Fake<Cdecl, uint32_t(int32_t)>(0x7ED9F, [this](int32_t player) {
      EXPECT_EQ(player, 1);
      return pad;
    });
    pad = Alloc(56);
    Fake<Thiscall, uint8_t(uint32_t, uint32_t)>(0x82374, [this](uint32_t h, uint32_t p) {
      EXPECT_EQ(h, hero);
      EXPECT_EQ(p, pad);
      return otherPower;
    });
    // The two globals are sampled during the call, so `boxes` shows what they held while the
    // search ran, even if the power restores them afterwards.
    Fake<Cdecl, uint32_t(float, float, float, float, float, float, uint32_t, int32_t)>(
        0x5AC73, [this](float x0, float y0, float z0, float x1, float y1, float z1, uint32_t out, int32_t capacity) {
          boxes.push_back({x0, y0, z0, x1, y1, z1, float(capacity), float(memory::Load32(0x3189B0)),
                           float(memory::Load32(0x3189B4))});
          // Writes the objects and then a zero word, so three objects need room for four words.
          // The capacity is noted but not applied; keep `nearby` shorter than the buffer the power
          // passes.
          for (size_t i = 0; i < nearby.size(); ++i) memory::Store32(out + 4 * uint32_t(i), nearby[i]);
          memory::Store32(out + 4 * uint32_t(nearby.size()), 0);
          return uint32_t(nearby.size());
        });
    Fake<Cdecl, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(
        0x162571, [this](uint32_t o, int32_t z, uint32_t from, uint32_t to, uint32_t z2) {
          EXPECT_EQ(z, 0);
          EXPECT_EQ(from, 0x1DCEC4u);
          EXPECT_EQ(to, 0x1E37E4u);
          EXPECT_EQ(z2, 0u);
          casts.push_back(o);
          // An object missing from `characters` answers 0, which is how a test makes the cast
          // fail; the count test keeps the lookup from adding entries.
          return characters.count(o) ? characters[o] : 0u;
        });
    Fake<Thiscall, void(uint32_t)>(0x109878, [this](uint32_t ch) {
      // Byte +196 is read at the moment of the call, which shows whether the power wrote it before
      // or after asking for the refresh.
      refreshed.push_back({ch, memory::Load8(ch + 196)});
    });
    // Changes the vector in place and also copies it to `out`. A zero vector has length 0 and
    // comes out as NaNs, so tests should keep objects off the exact point that directions are
    // measured from.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      Vec3f& u = memory::Ref<Vec3f>(v);
      const float l = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
      u = {u.x / l, u.y / l, u.z / l};
      memory::Ref<Vec3f>(out) = u;
      return out;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x5C83C, [this](uint32_t o, uint32_t step, uint32_t ignore, uint32_t widen, uint32_t hit, uint32_t quiet) {
          EXPECT_EQ(ignore, hero);
          EXPECT_EQ(widen, 1u);
          EXPECT_EQ(hit | quiet, 0u);
          // The step is noted but the object's position is left alone, so an object stays where
          // the test put it unless the power itself writes the position.
          moves.push_back({o, 0, 0, memory::Ref<Vec3f>(step)});
          return 0u;
        });
    Fake<Thiscall, void(uint32_t)>(0x13CAC, [this](uint32_t h) { destroyedHandles.push_back(h); });
    // Angles: exact at the quarter turns.
    Fake<Cdecl, double(int32_t)>(0x3748B, [this](int32_t a) {
      cosines.push_back(a);
      return Quarter(a, 0);
    });
    Fake<Cdecl, double(int32_t)>(0x37520, [this](int32_t a) {
      sines.push_back(a);
      return Quarter(a, 0x4000);
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x9D407, [this](uint32_t self, uint32_t out) {
      EXPECT_NE(self, 0u);
      spheres += 1;
      memory::Ref<Vec3f>(out) = sphere;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float,
                     float, float, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x60126, [this](uint32_t def, uint32_t a1, uint32_t a2, uint32_t a3, uint32_t a4, uint32_t a5, uint32_t a6,
                        uint32_t a7, uint32_t a8, float a9, float a10, float a11, uint32_t a12, uint32_t a13,
                        uint32_t a14, uint32_t a15) {
          // The eight integer words pass through int32_t so that a negative argument keeps its
          // sign: 0xFFFFFFFF is stored as -1 and not as about 4.29 billion.
          reinits.push_back({float(def), float(int32_t(a1)), float(int32_t(a2)), float(int32_t(a3)),
                             float(int32_t(a4)), float(int32_t(a5)), float(int32_t(a6)), float(int32_t(a7)),
                             float(int32_t(a8)), a9, a10, a11, float(a12), float(a13), float(a14), float(a15)});
        });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t p, uint32_t v,
                                                                         float extra) {
      emits.push_back({def, memory::Ref<Vec3f>(p), memory::Ref<Vec3f>(v), extra});
    });
  }
  // cos(a - shift) at a quarter turn, exactly; elsewhere the true value.
  static double Quarter(int32_t a, int32_t shift) {
    // A full turn is 0x10000, and the mask folds negative and larger angles into it. For the sine
    // the shift is 0x4000: angle 0x4000 gives case 0 and 1.0, while angle 0 gives 0xC000 and 0.0.
    // The cases are needed because std::cos of a quarter turn returns a tiny nonzero value, which
    // would upset exact comparisons.
    switch ((a - shift) & 0xFFFF) {
      case 0: return 1.0;
      case 0x4000: return 0.0;
      case 0x8000: return -1.0;
      case 0xC000: return 0.0;
      default: return std::cos((a - shift) * 3.14159265358979323846 / 32768.0);
    }
  }
  // The descriptor is the `this` argument and the result is the instance's guest address, to be
  // passed to Update and P. The last two words are fixed, recognisable values.
  uint32_t Create(int32_t level = 3) {
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(0xBD068, descriptor, level, hero,
                                                                                     0x1111, 0x2222);
  }
  void Update(uint32_t p) { Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(0xBD68C, p, 1, 2, 3, 4); }
  Power47Instance& P(uint32_t at) { return memory::Ref<Power47Instance>(at); }
  // Only bit 0 changes between the two values; the high bits stay set both ways, so code that
  // tested the whole byte for nonzero would see the button as held all the time.
  void Hold(bool on) { memory::Store8(pad + 12, on ? 0xF1 : 0xF0); }
  // Runs the start phase through to the first hold update's start.
  uint32_t Holding(int32_t level = 3) {
    const uint32_t p = Create(level);
    // The bound is inclusive: with a start animation of 4 frames this makes 5 updates. It reads
    // `frames`, so a test that wants another start length must change the map before calling.
    for (int32_t i = 0; i <= frames[0x5A0]; ++i) Update(p);
    EXPECT_EQ(P(p).phase, 1);
    return p;
  }
  // A held object that passes every test of the power, at (x, y, z).
  uint32_t Takable(float x, float y, float z, uint32_t low = 0x40, uint32_t high = 0x1000) {
    // Builds the whole chain of helpers the power may ask for. Each object gets its own
    // attachment, AI, flag object and motion member over shared tables, so the addresses in
    // `flagCalls` and `pushes` identify the object. Pass other masks, or overwrite one field
    // afterwards, to make a single test of the power fail.
    const uint32_t o = MakeObject(x, y, z);
    memory::Store32(o + power_testing::kObjStateLow, low);
    memory::Store32(o + power_testing::kObjStateHigh, high);
    memory::StoreF32(o + power_testing::kObjRadius, 1.0f);
    memory::StoreF32(o + 8, 1.0f);
    const uint32_t attachment = Alloc(8);
    memory::Store32(attachment, attachmentTable);
    memory::Store32(o + kP47ObjAttachment, attachment);
    const uint32_t ai = Alloc(8), flags = Alloc(8);
    memory::Store32(ai, aiTable);
    // The AI's slot 6 answers this word, which is how the power gets from the object to the flag
    // object.
    memory::Store32(ai + 4, flags);
    memory::Store32(flags, flagTable);
    memory::Store32(o + power_testing::kObjBehaviour, ai);
    const uint32_t motion = Alloc(8);
    memory::Store32(motion, motionTable);
    memory::Store32(o + kP47ObjMotion, motion);
    memory::Store32(o + power_testing::kObjList, listTable);
    return o;
  }
  // Follows the same two steps as the power, object to AI to flag object, and gives the value
  // expected as the second word of a `flagCalls` entry. The object must come from Takable or have
  // its behaviour member set likewise.
  uint32_t FlagObject(uint32_t o) { return memory::Load32(memory::Load32(o + power_testing::kObjBehaviour) + 4); }
  // Answers the planted value, not what guest memory holds now, and throws for an address that is
  // not in the map, so a mistyped address cannot pass as 0.
  float F(uint32_t at) const { return floats.at(at); }

  // Distinct image floats (level rows and constants share some addresses, as in the image).
  std::map<uint32_t, float> floats{
      {0x1B3D70, 1.0f},    {0x1B4A20, 0.375f},  {0x1B49E0, 2.0f},   {0x1B4FF8, 6.0f},  {0x1B49F4, 0.5f},
      {0x1BC054, 0.25f},   {0x1B83D0, 1.5f},    {0x1B4944, 2.0f},   {0x1B479C, 0.0625f}, {0x1B4A68, 3.0f},
      {0x1B49FC, 1.5f},    {0x1B4990, 0.5f},    {0x1B4A54, 7.0f},   {0x1B58F4, 100.0f}, {0x1B5910, 0.25f},
      {0x1B4948, 2.0f},    {0x1B49DC, 0.25f},   {0x1C0454, 0.125f}, {0x1B4F3C, 0.75f},  {0x1B4A58, 11.0f},
      {0x1B58B0, 12.0f},   {0x1B4ACC, 13.0f},   {0x1B6168, 14.0f},  {0x1C042C, 15.0f},  {0x1B7B10, 16.0f},
      {0x1B4A6C, 17.0f},   {0x1C0430, 18.0f},   {0x1B49C8, 19.0f},  {0x1B4F38, 20.0f},  {0x1B6E8C, 21.0f},
      {0x1B58D8, 22.0f},   {0x1BA970, 23.0f},   {0x1B957C, 24.0f},  {0x1B4FD4, 1.25f},  {0x1B4A0C, 0.125f},
      {0x1B4A24, 0.75f},   {0x1B3D48, 0.5f},    {0x1B4B34, 4.0f},   {0x1B4A70, 8.0f},   {0x1B84E0, 25.0f},
      {0x1B6718, 3.0f},    {0x1B4FE8, 2.5f},    {0x1C0450, 26.0f},  {0x1E49C4, 40.0f},  {0x1E49C8, 44.0f},
      {0x1E49CC, 48.0f},   {0x1B8494, 52.0f},   {0x1B4788, 56.0f},  {0x1B7AFC, 60.0f}};
  // Keyed by animation name. The entry for 0x5A0 also decides how many updates Holding makes.
  std::map<uint32_t, int32_t> frames{{0x5A0, 4}, {0x5B0, 30}, {0x5C0, 10}};
  int32_t soundHandle = 77;
  uint8_t otherPower = 0;
  uint32_t pad = 0, attachmentTable = 0, aiTable = 0, flagTable = 0, motionTable = 0, listTable = 0;
  // Three different components, one of them negative, so that a swapped axis or a lost sign shows
  // in the results.
  Vec3f sphere{0.5f, -0.25f, 0.125f};
  int32_t spheres = 0;
  // `nearby` is set by the test as the answer to the box search; the other three are filled by the
  // fakes.
  std::vector<uint32_t> nearby, sounds, casts, destroyedHandles;
  std::map<uint32_t, uint32_t> characters;
  std::vector<int32_t> held, stopped, cosines, sines;
  std::vector<std::vector<uint32_t>> turns, variants, flagCalls, setMasks, iterators, animations, refreshed;
  std::vector<std::vector<float>> trailPairs, boxes, reinits;
  std::vector<P47Call> pushes, moves;
  std::vector<P47Emit> emits;
  std::vector<P47Sprite> sprites;
  std::vector<P47TrailMove> trailMoves;
};

}  // namespace powers::power47_testing
