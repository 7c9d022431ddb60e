/*
 * Puts host lambdas in place of the guest routines that effect operations call, so a test can run
 * one operation and then compare what it asked for. SetUp plants the constants, then installs the
 * samplers and maths, the services and the owner. Each lambda copies its arguments into a record
 * vector, and most also append a line to the shared `calls` log, which keeps the order across
 * kinds of call. Answers come from fixture fields read at call time, so a test may change them
 * after SetUp. Kind builds the object under test, and Op or Start runs it.
 */
#pragma once
// A fixture for the kind operations and composite effects: recording fakes of the particle,
// spray, sprite, line, light and sound services, the samplers (answering planted vectors and
// draws in order), the angle and matrix routines (exact), and an owner object whose virtual
// slots log and answer from its state. Calls are logged in order ("emit", "sphere", "cos
// 4000", "owner.2", ...).

#include <cmath>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/runtime/dispatch.h"
#include "host/testing/guest_test.h"
#include "title/math/vector.h"

namespace effects::testing_fx {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

// Table writes these numbers into the object tables and the Fake calls register under them, so
// both sides must go through this function. Motion slot 4, for example, is k = 54 and gives 0xF80
// + 0x36 = 0xFB6.
inline constexpr uint32_t FxEntry(uint32_t k) { return dispatch::TitleEntry(17, 0xF80 + k); }
// Slots of the fake objects' tables, one block per kind of object.
enum FxSlotBase : uint32_t { kFxOwnerSlots = 0, kFxMotionSlots = 50, kFxRenderSlots = 60 };

// The vectors are copied during the call, because the guest memory behind them may be reused
// before the test looks. `velocityAt` keeps the address too, which shows whether several emissions
// were given the same vector in memory.
struct FxEmit {
  uint32_t def;
  Vec3f p;
  uint32_t velocityAt;
  Vec3f v;
  float age;
};
struct FxSprite {
  Vec3f p;
  float bias, size;
  int32_t red, green, blue, alpha;
  uint32_t texture, rotation, flags;
};
struct FxLine {
  Vec3f a, b;
  uint32_t colours[8];
  uint32_t value;
};
struct FxPoints {
  Vec3f p;
  float size;
  int32_t count, steps;
  uint32_t def;
  Vec3f v;
};
struct FxScaled {
  Vec3f p;
  float size;
  uint32_t def;
  Vec3f v;
};
// The last four words keep the order of the burst routine's final four arguments.
struct FxBurst {
  Vec3f p;
  float size;
  uint32_t smoke, trail, shell, quiet;
};
struct FxLight {
  uint32_t block;
  std::vector<float> values;  // x, y, z, then the twelve of the set
  uint32_t target, allowNegative;
};
// A sound played at a point has emitter 0, and one played on an emitter has a zero `p`.
struct FxSound {
  uint32_t item;
  Vec3f p;
  uint32_t emitter;
  float volume;
};

// The image's float constants the operations read; each test plants them with distinct
// values (0.75, 1.0, 1.25, ... in this order), which the expectations read back.
inline constexpr uint32_t kFxConstants[] = {
    0x1B3E48, 0x1B4788, 0x1B478C, 0x1B4798, 0x1B479C, 0x1B4944, 0x1B4948, 0x1B4954,
    0x1B4990, 0x1B4994, 0x1B49C8, 0x1B49D0, 0x1B49D8, 0x1B49DC, 0x1B49E0, 0x1B49F4,
    0x1B49FC, 0x1B4A0C, 0x1B4A20, 0x1B4A24, 0x1B4A58, 0x1B4A68, 0x1B4A6C, 0x1B4A70,
    0x1B4A74, 0x1B4B2C, 0x1B4B34, 0x1B4DF0, 0x1B4E0C, 0x1B4F3C, 0x1B4FD0, 0x1B4FD4,
    0x1B4FE0, 0x1B4FE8, 0x1B4FEC, 0x1B4FF8, 0x1B5894, 0x1B58B0, 0x1B58D8, 0x1B58EC,
    0x1B58F0, 0x1B5904, 0x1B5920, 0x1B5C48, 0x1B5C4C, 0x1B7AD0, 0x1B7AFC, 0x1B7B10,
    0x1B7F50, 0x1B8070, 0x1B80A8, 0x1B8410, 0x1B8414, 0x1B8418, 0x1B841C, 0x1B8420,
    0x1B8424, 0x1B8428, 0x1B842C, 0x1B8430, 0x1B8434, 0x1B8438, 0x1B843C, 0x1B8440,
    0x1B8444, 0x1B8448, 0x1B844C, 0x1B8450, 0x1B8454, 0x1B8458, 0x1B845C, 0x1B8460,
    0x1B8464, 0x1B8480, 0x1B9CA0, 0x1C0814, 0x1C4F94, 0x1C4F98, 0x1C4F9C, 0x1C4FA0,
    0x1C4FA4, 0x1C4FA8,
};

// Nothing here clears the records between operations. A test that runs two operations sees both in
// `calls` and the vectors unless it clears them itself.
class KindFxTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    float v = 0.75f;
    // Quarter steps are exact in a float, so expectations can compare without tolerance. The
    // eighth address, 0x1B4954, gets 0.75 + 7 * 0.25 = 2.5. Inserting an address shifts the value
    // of those after it, so expectations should read values through Kv instead of writing them
    // out.
    for (uint32_t a : kFxConstants) PlantF32(a, v), v += 0.25f;
    InstallSamplers();
    InstallServices();
    InstallOwner();
  }

  // ---- samplers and maths ----------------------------------------------------------------
  void InstallSamplers() {
    // Installed ahead of the early return, so the group routines are recorded in both modes. With
    // `realRandom` set, the return also skips InstallMathFakes, and a test that wants those as
    // well has to call it.
    InstallGroupFakes();
    if (realRandom) return;  // the title's own generator and samplers
    // The 16-bit draw is placed in both halves of the result, so a caller reading either half gets
    // the same number. `draws` advances for queued values too: with one value queued, the second
    // draw is the default 0x4000 + 2 * 0x111 = 0x4222.
    Fake<Cdecl, uint32_t()>(0xE7AED, [this] {
      calls.push_back("random");
      ++draws;
      uint32_t r = 0x4000 + 0x111 * draws;
      if (!randoms.empty()) r = randoms.front(), randoms.pop_front();
      return (r << 16) | (r & 0xFFFF);
    });
    // The three samplers take from the one `vectors` queue, so a test queues its vectors in the
    // order of the calls, whichever sampler makes them.
    Fake<Cdecl, uint32_t(uint32_t)>(0xE7B8F, [this](uint32_t out) { return Vector("sphere", out); });
    Fake<Cdecl, uint32_t(uint32_t)>(0xE7C24, [this](uint32_t out) { return Vector("dir", out); });
    Fake<Thiscall, void(uint32_t)>(0xE7B09, [this](uint32_t out) { Vector("ball", out); });
    InstallMathFakes();
  }
  void InstallMathFakes() {
    // Normalises in place and also writes the result to the second address. The input is saved
    // before it is overwritten, so `normalised` holds the vectors as the operation passed them.
    // Nothing goes to `calls`.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [this](uint32_t v, uint32_t result) {
      normalised.push_back(memory::Ref<Vec3f>(v));
      memory::Ref<Vec3f>(v) = Unit(memory::Ref<Vec3f>(v));
      memory::Ref<Vec3f>(result) = memory::Ref<Vec3f>(v);
      return result;
    });
    Fake<Cdecl, double(uint32_t)>(0x112FF, [this](uint32_t v) {
      calls.push_back("vec3normalize");
      // The length has to be taken before the vector is overwritten, since the routine returns the
      // old length.
      const double l = Length(memory::Ref<Vec3f>(v));
      memory::Ref<Vec3f>(v) = Unit(memory::Ref<Vec3f>(v));
      return l;
    });
    // Angles are logged modulo 65536: a quarter turn reads "cos 16384", and an angle of -1 reads
    // "cos 65535".
    Fake<Cdecl, double(int32_t)>(0x3748B, [this](int32_t a) {
      calls.push_back("cos " + std::to_string(uint16_t(a)));
      return std::cos(Radians(a));
    });
    Fake<Cdecl, double(int32_t)>(0x37520, [this](int32_t a) {
      calls.push_back("sin " + std::to_string(uint16_t(a)));
      return std::sin(Radians(a));
    });
    // Only the arguments are checked. The answer is the fixed `atan2Answer`, whatever they are,
    // and no line is logged.
    Fake<Cdecl, int32_t(float, float)>(0x38BDE, [this](float a, float b) {
      atan2Args.push_back({a, b});
      return atan2Answer;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x36D00, [this](uint32_t m) {
      calls.push_back("identity");
      // The matrix is twelve floats: three rows of three, then the translation at byte 36.
      // Elements 0, 4 and 8 are the diagonal, and the translation starts as zero.
      for (int i = 0; i < 12; ++i) memory::StoreF32(m + 4 * i, (i == 0 || i == 4 || i == 8) ? 1.0f : 0.0f);
      return m;
    });
    // Only logs the axis and the angle and leaves the matrix as it was, so later transforms give
    // unrotated results. Rotations are checked through the log text.
    Fake<Cdecl, uint32_t(uint32_t, int32_t, int32_t)>(0x3836A, [this](uint32_t m, int32_t axis, int32_t angle) {
      calls.push_back("rotate " + std::to_string(axis) + " " + std::to_string(angle));
      return m;
    });
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, float, float, float, float)>(
        0x38CF2, [this](uint32_t m, float px, float py, float pz, float dx, float dy, float dz, float s) {
          calls.push_back("fromdirection");
          fromDirection.push_back({px, py, pz, dx, dy, dz, s});
          // A frame whose axes are x -> frameX, y -> frameY, z -> frameZ.
          const Vec3f rows[3] = {frameX, frameY, frameZ};
          // The axes come from the fixture and not from the direction passed in, so a test picks
          // the frame and works out the transformed vectors by hand. The direction itself is
          // checked through `fromDirection`.
          for (int r = 0; r < 3; ++r) memory::Ref<Vec3f>(m + 12 * r) = rows[r];
          memory::Ref<Vec3f>(m + 36) = {px, py, pz};
          return m;
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x372FB, [this](uint32_t out, uint32_t m, uint32_t v) {
      calls.push_back("transform");
      // All inputs are copied before the result is written, so `out` may be the same address as
      // `v` or lie inside the matrix.
      const Vec3f in = memory::Ref<Vec3f>(v);
      const Vec3f r0 = memory::Ref<Vec3f>(m), r1 = memory::Ref<Vec3f>(m + 12), r2 = memory::Ref<Vec3f>(m + 24);
      // Multiplies a row vector by the three rows and leaves out the translation at byte 36. With
      // frameX = (0,1,0), frameY = (1,0,0) and frameZ = (0,0,1), the vector (1,2,3) becomes
      // (2,1,3).
      memory::Ref<Vec3f>(out) = {in.x * r0.x + in.y * r1.x + in.z * r2.x, in.x * r0.y + in.y * r1.y + in.z * r2.y,
                                 in.x * r0.z + in.y * r1.z + in.z * r2.z};
      return out;
    });
    // Reads only x and y, so (3, 4, 12) gives 5 and not 13.
    Fake<Cdecl, double(uint32_t)>(0x1C8A1, [this](uint32_t v) {
      calls.push_back("length2");
      return std::hypot(double(memory::LoadF32(v)), double(memory::LoadF32(v + 4)));
    });
  }
  // The particle group record's routines and the end of a group.
  void InstallGroupFakes() {
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x22DEB, [this](uint32_t g, uint32_t p, uint32_t d) {
      calls.push_back("grouptransform");
      groupTransforms.push_back({g, memory::Ref<Vec3f>(p), memory::Ref<Vec3f>(d)});
    });
    Fake<Thiscall, void(uint32_t)>(0x22DB7, [this](uint32_t g) {
      calls.push_back("groupbegin");
      groupBegins.push_back(g);
    });
    Fake<Cdecl, void(uint32_t)>(0x5E534, [this](uint32_t h) { calls.push_back("groupend " + std::to_string(h)); });
  }
  // Shared body of the samplers: logs the name, takes the next queued vector or (0.5, -0.25,
  // 0.125) once the queue is empty, and returns the address it wrote to.
  uint32_t Vector(const char* kind, uint32_t out) {
    calls.push_back(kind);
    Vec3f v = {0.5f, -0.25f, 0.125f};
    if (!vectors.empty()) v = vectors.front(), vectors.pop_front();
    memory::Ref<Vec3f>(out) = v;
    return out;
  }

  // ---- services --------------------------------------------------------------------------
  void InstallServices() {
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t p, uint32_t v,
                                                                           float age) {
      calls.push_back("emit");
      emits.push_back({def, memory::Ref<Vec3f>(p), v, memory::Ref<Vec3f>(v), age});
    });
    Fake<Cdecl, void(float, float, float, float, float, int32_t, int32_t, int32_t, int32_t, uint32_t, uint32_t,
                     uint32_t)>(0x606D9, [this](float x, float y, float z, float bias, float size, int32_t r,
                                                int32_t g, int32_t b, int32_t a, uint32_t t, uint32_t rot, uint32_t f) {
      calls.push_back("sprite");
      sprites.push_back({{x, y, z}, bias, size, r, g, b, a, t, rot, f});
    });
    Fake<Cdecl, void(float, float, float, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                     uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x5E834, [this](float ax, float ay, float az, float bx, float by, float bz, uint32_t c0, uint32_t c1,
                        uint32_t c2, uint32_t c3, uint32_t c4, uint32_t c5, uint32_t c6, uint32_t c7, uint32_t value) {
          calls.push_back("line");
          lines.push_back({{ax, ay, az}, {bx, by, bz}, {c0, c1, c2, c3, c4, c5, c6, c7}, value});
        });
    Fake<Cdecl, void(float, float, float, float, int32_t, int32_t, uint32_t, float, float, float)>(
        0x406BD, [this](float x, float y, float z, float size, int32_t n, int32_t steps, uint32_t def, float vx,
                        float vy, float vz) {
          calls.push_back("points");
          points.push_back({{x, y, z}, size, n, steps, def, {vx, vy, vz}});
        });
    Fake<Cdecl, void(float, float, float, float, uint32_t, float, float, float)>(
        0x4087C, [this](float x, float y, float z, float size, uint32_t def, float vx, float vy, float vz) {
          calls.push_back("scaled");
          scaled.push_back({{x, y, z}, size, def, {vx, vy, vz}});
        });
    Fake<Cdecl, void(float, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x40A70, [this](float x, float y, float z, float size, uint32_t a, uint32_t b, uint32_t d, uint32_t q) {
          calls.push_back("burst");
          bursts.push_back({{x, y, z}, size, a, b, d, q});
        });
    // The request is logged even when `failAllocations` makes it answer 0, so a test can check
    // that an operation asked for memory and then did without it.
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      calls.push_back("new " + std::to_string(size));
      return failAllocations ? 0u : AllocFilled(size);
    });
    Fake<Thiscall, uint32_t(uint32_t, float, float, float, float, float, float, float, float, float, float, float,
                            float, float, float, float, uint32_t, uint32_t)>(
        0x402CD, [this](uint32_t block, float x, float y, float z, float r, float g, float b, float a, float er,
                        float eg, float eb, float ea, float radius, float endRadius, float node, float duration,
                        uint32_t target, uint32_t negative) {
          calls.push_back("light");
          // Fifteen floats go in argument order: index 3 is the first red, 7 the end red, 11 the
          // radius and 14 the duration.
          lights.push_back({block, {x, y, z, r, g, b, a, er, eg, eb, ea, radius, endRadius, node, duration}, target,
                            negative});
          return block;
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t load) {
      EXPECT_EQ(load, 1u);
      const std::string name = memory::ReadGuestCString(pack, 64) + "/" + memory::ReadGuestCString(item, 64);
      found.push_back(name);
      calls.push_back("find " + name);
      // Items are numbered from 0x9001 in the order of the lookups, so a sound's item leads back
      // to its name as found[item - 0x9001]. Looking up one name twice gives two different items.
      return 0x9000u + uint32_t(found.size());
    });
    Fake<Cdecl, int32_t(uint32_t, float, float, float, float)>(0x6C759, [this](uint32_t item, float x, float y, float z,
                                                                             float volume) {
      calls.push_back("soundat");
      sounds.push_back({item, {x, y, z}, 0, volume});
      // Differs from the 78 of the emitter version, so a handle stored by an operation shows which
      // of the two routines started the sound.
      return 77;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t item, uint32_t emitter, float volume) {
      calls.push_back("sound");
      sounds.push_back({item, {}, emitter, volume});
      return 78;
    });
    // Writes the planted offset and velocity through the second and third arguments; the first is
    // neither checked nor recorded.
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x5FC34, [this](uint32_t, uint32_t a, uint32_t b) {
      calls.push_back("cone");
      memory::Ref<Vec3f>(a) = coneOffset;
      memory::Ref<Vec3f>(b) = coneVelocity;
    });
    // Its arguments are dropped, so a test can check that an impact happened and where it falls in
    // the order, but not its values.
    Fake<Cdecl, void(uint32_t, float, int32_t, int32_t, uint32_t, uint32_t)>(
        0x72769, [this](uint32_t, float, int32_t, int32_t, uint32_t, uint32_t) { calls.push_back("impact"); });
    Fake<Cdecl, void(int32_t)>(0x6C560, [this](int32_t handle) {
      calls.push_back("stop " + std::to_string(handle));
      stopped.push_back(handle);
    });
  }

  // ---- the owner ---------------------------------------------------------------------------
  void InstallOwner() {
    // The blocks take entries 0 to 47, 50 to 59 and 60 to 75. The motion table cannot grow past
    // ten slots without running into the render block.
    ownerTable = Table(kFxOwnerSlots, 48);
    motionTable = Table(kFxMotionSlots, 10);
    renderTable = Table(kFxRenderSlots, 16);
    owner = Alloc(256);
    // The filler goes in first, since it would otherwise wipe the table pointer stored next. A
    // 16-bit owner field that the test has not set reads 0x3C3C, or 15420, so set the fields an
    // operation compares.
    memory::FillGuest(owner, 0x3C, 256);
    memory::Store32(owner, ownerTable);
    motion = Alloc(32);
    memory::Store32(motion, motionTable);
    render = Alloc(32);
    memory::Store32(render, renderTable);
    // Each owner slot logs its number; each is asked of the owner.
    Fake<Thiscall, uint32_t(uint32_t)>(FxEntry(kFxOwnerSlots + 1), [this](uint32_t o) {
      EXPECT_EQ(o, owner) << "owner slot 1";
      calls.push_back("owner.1");
      memory::Ref<Vec3f>(o + 200) = ownerPosition;
      return o + 200;
    });
    // Records the heading without changing `ownerHeading`, so a later call of slot 3 still answers
    // the old one.
    Fake<Thiscall, void(uint32_t, uint32_t)>(FxEntry(kFxOwnerSlots + 2), [this](uint32_t o, uint32_t h) {
      EXPECT_EQ(o, owner) << "owner slot 2";
      calls.push_back("owner.2");
      headingsSet.push_back(h);
    });
    Fake<Thiscall, uint16_t(uint32_t)>(FxEntry(kFxOwnerSlots + 3), [this](uint32_t o) {
      EXPECT_EQ(o, owner) << "owner slot 3";
      calls.push_back("owner.3");
      return ownerHeading;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(FxEntry(kFxOwnerSlots + 34), [this](uint32_t o) {
      EXPECT_EQ(o, owner) << "owner slot 34";
      calls.push_back("owner.34");
      return motion;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(FxEntry(kFxOwnerSlots + 38), [this](uint32_t o) {
      EXPECT_EQ(o, owner) << "owner slot 38";
      calls.push_back("owner.38");
      return render;
    });
    // The motion object must be passed as the object and the owner as the first argument. The
    // pushed vector is copied, as it may live on the caller's stack frame.
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(FxEntry(kFxMotionSlots + 4), [this](uint32_t m, uint32_t o,
                                                                                          uint32_t v) {
      calls.push_back("motion.4");
      EXPECT_EQ(m, motion);
      EXPECT_EQ(o, owner);
      pushes.push_back(memory::Ref<Vec3f>(v));
    });
    // Render slots 10 and 12 share the `colours` list, with the slot number as the first of each
    // pair.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(FxEntry(kFxRenderSlots + 10), [this](uint32_t, uint32_t v) {
      calls.push_back("render.10");
      colours.push_back({10, v});
      return 0u;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(FxEntry(kFxRenderSlots + 12), [this](uint32_t, uint32_t v) {
      calls.push_back("render.12");
      colours.push_back({12, v});
      return 0u;
    });
  }
  uint32_t Table(uint32_t base, uint32_t slots) {
    const uint32_t t = Alloc(4 * slots);
    // Every slot gets an entry, but only those faked in InstallOwner have an answer here. An
    // operation that calls another one, such as owner slot 5, needs its own Fake on FxEntry(5).
    for (uint32_t i = 0; i < slots; ++i) memory::Store32(t + 4 * i, FxEntry(base + i));
    return t;
  }

  // A kind object of `size` bytes over 0x5C filler: owner at +4 and a record (speed, spread,
  // damage) at +8.
  uint32_t Kind(uint32_t size = 400, float speed = 2.5f, float damage = 7.25f) {
    // `size` must be at least 16 to hold the words stored below. Fields past them keep the 0x5C
    // filler, so a test sets any counter or flag its operation reads. `record` follows the latest
    // Kind call only.
    const uint32_t k = Alloc(size);
    memory::FillGuest(k, 0x5C, size);
    memory::Store32(k, 0x1C5000);
    memory::Store32(k + 4, owner);
    record = Alloc(20);
    memory::StoreF32(record, speed);
    memory::StoreF32(record + 4, 0.75f);
    memory::StoreF32(record + 8, damage);
    memory::Store32(k + 8, record);
    memory::Store32(k + 12, 0);
    return k;
  }
  uint32_t At(const Vec3f& v) {
    const uint32_t a = Alloc(12);
    memory::Ref<Vec3f>(a) = v;
    return a;
  }
  // A two-argument operation (P, D) or a start operation (P, D, delay) through its entry.
  void Op(uint32_t at, uint32_t self, const Vec3f& p, const Vec3f& d) {
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(at, self, At(p), At(d));
    // A Thiscall routine removes its own stack arguments, so the stack pointer must be back at the
    // top. A wrong argument count or an unreleased frame shows up here.
    EXPECT_EQ(c.esp, kStackTop);
  }
  void Start(uint32_t at, uint32_t self, const Vec3f& p, const Vec3f& d) {
    // The fourth argument is the address of a new four-byte block whose content is not set here.
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t)>(at, self, At(p), At(d), Alloc(4));
    EXPECT_EQ(c.esp, kStackTop);
  }
  void PlantFloats(std::initializer_list<std::pair<uint32_t, float>> values) {
    for (const auto& [a, v] : values) PlantF32(a, v);
  }

  // ---- helpers -----------------------------------------------------------------------------
  static float Kv(uint32_t a) { return memory::LoadF32(a); }
  // The cast wraps the angle to one turn first: 16384 gives pi/2, and -16384 becomes 49152 and
  // gives 3 pi/2.
  static double Radians(int32_t a) { return double(uint16_t(a)) * (6.283185307179586 / 65536.0); }
  static double Length(const Vec3f& v) { return std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z); }
  // The vector must not be zero: its length would be 0 and the divisions would give NaN.
  static Vec3f Unit(const Vec3f& v) {
    const double l = Length(v);
    return {float(v.x / l), float(v.y / l), float(v.z / l)};
  }
  std::vector<uint32_t> Defs() const {
    std::vector<uint32_t> out;
    for (const FxEmit& e : emits) out.push_back(e.def);
    return out;
  }
  size_t Count(uint32_t def) const {
    size_t n = 0;
    for (const FxEmit& e : emits) n += e.def == def;
    return n;
  }
  // Matches the start of each line, so a short prefix catches longer names too: "owner.3" also
  // counts "owner.34" and "owner.38", and "sound" also counts "soundat".
  size_t Logged(const std::string& prefix) const {
    size_t n = 0;
    for (const std::string& s : calls) n += s.rfind(prefix, 0) == 0;
    return n;
  }
  // Keeps the log's order, not that of the prefixes. The break adds a line once even if several
  // prefixes match it.
  std::vector<std::string> Calls(std::initializer_list<std::string> prefixes) const {
    std::vector<std::string> out;
    for (const std::string& e : calls)
      for (const std::string& p : prefixes)
        if (e.rfind(p, 0) == 0) {
          out.push_back(e);
          break;
        }
    return out;
  }
  static void ExpectVec(const Vec3f& v, const Vec3f& want, float tolerance = 0.0f) {
    // Zero tolerance asks for exact equality, which suits values that are only copied or computed
    // exactly.
    if (tolerance == 0.0f) {
      EXPECT_EQ(v.x, want.x);
      EXPECT_EQ(v.y, want.y);
      EXPECT_EQ(v.z, want.z);
    } else {
      EXPECT_NEAR(v.x, want.x, tolerance);
      EXPECT_NEAR(v.y, want.y, tolerance);
      EXPECT_NEAR(v.z, want.z, tolerance);
    }
  }

  // Guest addresses, 0 until InstallOwner and, for `record`, Kind have run.
  uint32_t owner = 0, motion = 0, render = 0, record = 0;
  uint32_t ownerTable = 0, motionTable = 0, renderTable = 0;
  Vec3f ownerPosition = {11.0f, 22.0f, 33.0f};
  uint16_t ownerHeading = 0x1234;
  Vec3f coneOffset = {0.0f, 0.0f, 7.0f}, coneVelocity = {1.0f, 1.0f, 40.0f};
  // The default frame is the identity, so a transform after "fromdirection" returns its input
  // unless a test changes the axes.
  Vec3f frameX = {1, 0, 0}, frameY = {0, 1, 0}, frameZ = {0, 0, 1};
  int32_t atan2Answer = 0;
  bool failAllocations = false;
  bool realRandom = false;  // set before SetUp: the title's generator and samplers run
  int draws = 0;
  std::deque<uint32_t> randoms;  // 16-bit draws, in order (then a counting default)
  std::deque<Vec3f> vectors;     // the samplers' vectors, in order (then a fixed one)
  std::vector<std::string> calls, found;
  std::vector<std::pair<float, float>> atan2Args;
  std::vector<std::vector<float>> fromDirection;
  std::vector<Vec3f> normalised, pushes;
  struct GroupTransform {
    uint32_t group;
    Vec3f p, d;
  };
  std::vector<GroupTransform> groupTransforms;
  std::vector<uint32_t> groupBegins;
  std::vector<FxEmit> emits;
  std::vector<FxSprite> sprites;
  std::vector<FxLine> lines;
  std::vector<FxPoints> points;
  std::vector<FxScaled> scaled;
  std::vector<FxBurst> bursts;
  std::vector<FxLight> lights;
  std::vector<FxSound> sounds;
  std::vector<int32_t> stopped;
  std::vector<uint32_t> headingsSet;
  std::vector<std::pair<uint32_t, uint32_t>> colours;
};

}  // namespace effects::testing_fx
