/*
 * Installs the random, emission, normalising and angle fakes in SetUp, while the spawner and sound
 * fakes are added when a test calls FakeSpawners or FakeSounds. Each random source first takes
 * from its scripted queue; once that is empty, the two number generators step a seed in guest
 * memory and the vector sources give defaultVector. Calls are appended to lists in the order they
 * arrive, for tests to compare afterwards.
 */
#pragma once
// A fixture for the effect families: recording fakes of the particle emission, the sprite
// queue, the sprays, the sounds and the pack lookups, and scripted random sources (the shared
// generator, its random vectors and the object-seed generator) whose draws are counted.

#include <cmath>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/math/vector.h"

namespace effects::effect_testing {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

inline constexpr uint32_t kRandomStateAt = 0x2AFA28;
inline constexpr uint32_t kObjectSeedAt = 0x2AFA30;
inline constexpr uint32_t kGameTickAt = 0x2AFD58;
inline constexpr uint32_t kNoVelocityAt = 0x2AFA3C;

// The point and velocity are copied out of guest memory during the call, so the record stays good
// when the caller reuses its vectors.
struct Emission {
  uint32_t def;
  Vec3f at, velocity;
  float preAge;
};
// Shared by three lists. For scaled, count and steps are 0. For bursts, count holds the three
// words or-ed together, steps holds the last argument, and def is 0.
struct PointsCall {
  Vec3f at;
  float size;
  int32_t count, steps;
  uint32_t def;
  Vec3f velocity;
};
struct SpriteCall {
  Vec3f at;
  float bias, size;
  int32_t red, green, blue, alpha;
  uint32_t texture;
  int32_t rotation, flags;
};
// A sound tied to an emitter has no point; it is recorded with the emitter in x and -1 in y and z.
struct SoundCall {
  uint32_t item;
  Vec3f at;
  float volume;
};

// Unsigned arithmetic wraps modulo 2^32, which the sequence relies on.
inline uint32_t Lcg(uint32_t s) { return s * 1664525u + 1013904223u; }

class EffectFakes : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // Fixed seeds make unscripted draws the same on each run.
    PlantU32(kRandomStateAt, 0x1234567u);
    PlantU32(kObjectSeedAt, 0x89ABCDEu);
    Fake<Cdecl, uint32_t()>(0xE7AED, [this] {
      ++draws;
      uint32_t v;
      // A scripted value leaves the seed in memory as it was, so mixing scripted and unscripted
      // draws does not skip any of the sequence.
      if (!script16.empty()) {
        v = script16.front();
        script16.pop_front();
      } else {
        memory::Store32(kRandomStateAt, Lcg(memory::Load32(kRandomStateAt)));
        v = memory::Load32(kRandomStateAt) >> 16;
      }
      // The 16-bit draw fills both halves of the word, 0x1234 giving 0x12341234, so a caller may
      // read either half. Scripted values should stay within 0xFFFF, or their upper bits mix with
      // the copy.
      return v | v << 16;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0xE7B8F, [this](uint32_t out) {
      ++sphereDraws;
      memory::Ref<Vec3f>(out) = NextVector(spheres);
      return out;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0xE7C24, [this](uint32_t out) {
      ++directionDraws;
      memory::Ref<Vec3f>(out) = NextVector(directions);
      return out;
    });
    Fake<Thiscall, void(uint32_t)>(0xE7B09, [this](uint32_t self) {
      ++ballDraws;
      memory::Ref<Vec3f>(self) = NextVector(balls);
    });
    // An unscripted draw lies from 0 up to but not including 1: a state whose upper half is 0x8000
    // gives 0.5. Scripted values are passed on as they are, without a range check.
    Fake<Cdecl, double()>(0xD9E5F, [this] {
      ++objectDraws;
      if (!objectFloats.empty()) {
        const double v = objectFloats.front();
        objectFloats.pop_front();
        return v;
      }
      memory::Store32(kObjectSeedAt, Lcg(memory::Load32(kObjectSeedAt)));
      return double(memory::Load32(kObjectSeedAt) >> 16) / 65536.0;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t p, uint32_t v,
                                                                           float preAge) {
      emissions.push_back({def, memory::Ref<Vec3f>(p), memory::Ref<Vec3f>(v), preAge});
    });
    // The title's normalisations, exact here.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t self, uint32_t result) {
      // The vector is changed in place and also copied to result, so a caller may use either one.
      Vec3f& v = memory::Ref<Vec3f>(self);
      const double n = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
      v = {float(v.x / n), float(v.y / n), float(v.z / n)};
      memory::Ref<Vec3f>(result) = v;
      return result;
    });
    Fake<Cdecl, double(uint32_t)>(0x112FF, [](uint32_t at) {
      Vec3f& v = memory::Ref<Vec3f>(at);
      const double n = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
      v = {float(v.x / n), float(v.y / n), float(v.z / n)};
      // Returns the length from before the change: (3, 0, 4) becomes (0.6, 0, 0.8) and the answer
      // is 5.
      return n;
    });
    Fake<Cdecl, double(int32_t)>(0x3748B, [this](int32_t a) {
      // The angle is recorded as passed, before the cast keeps its low 16 bits. A full turn is
      // 65536, so 0x4000 is a quarter turn and 0x10000 counts as 0.
      angles.push_back(a);
      return std::cos(double(uint16_t(a)) * 3.14159265358979 / 32768);
    });
    Fake<Cdecl, double(int32_t)>(0x37520, [this](int32_t a) {
      angles.push_back(a);
      return std::sin(double(uint16_t(a)) * 3.14159265358979 / 32768);
    });
  }

  // The sprays, the burst, the sprite queue and the sounds, recorded.
  void FakeSpawners() {
    Fake<Cdecl, void(float, float, float, float, int32_t, int32_t, uint32_t, float, float, float)>(
        0x406BD, [this](float x, float y, float z, float size, int32_t n, int32_t s, uint32_t def, float vx, float vy,
                        float vz) { points.push_back({{x, y, z}, size, n, s, def, {vx, vy, vz}}); });
    Fake<Cdecl, void(float, float, float, float, uint32_t, float, float, float)>(
        0x4087C, [this](float x, float y, float z, float size, uint32_t def, float vx, float vy, float vz) {
          scaled.push_back({{x, y, z}, size, 0, 0, def, {vx, vy, vz}});
        });
    Fake<Cdecl, void(float, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x40A70, [this](float x, float y, float z, float size, uint32_t a, uint32_t b, uint32_t cc, uint32_t quiet) {
          bursts.push_back({{x, y, z}, size, int32_t(a | b | cc), int32_t(quiet), 0, {}});
        });
    Fake<Cdecl, void(float, float, float, float, float, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t,
                     int32_t)>(0x606D9, [this](float x, float y, float z, float bias, float size, int32_t r, int32_t g,
                                               int32_t b, int32_t a, uint32_t texture, int32_t rotation,
                                               int32_t flags) {
      sprites.push_back({{x, y, z}, bias, size, r, g, b, a, texture, rotation, flags});
    });
  }
  void FakeSounds() {
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t load) {
      lookups.push_back({pack, item});
      EXPECT_EQ(load, 1u);
      // The answer differs from the key, for example 0x1B72C0 gives 0x51B72C0, so a test can tell
      // a sound played from the looked-up item from one played with the raw key.
      return item ^ 0x5000000u;
    });
    Fake<Cdecl, int32_t(uint32_t, float, float, float, float)>(
        0x6C759, [this](uint32_t item, float x, float y, float z, float volume) {
          sounds.push_back({item, {x, y, z}, volume});
          // The three play routines return 7, 8 and 9, so a stored handle shows which of them was
          // used.
          return 7;
        });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t item, uint32_t emitter, float volume) {
      sounds.push_back({item, {float(emitter), -1.0f, -1.0f}, volume});
      return 8;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float, float, float, float)>(
        0x6CB92, [this](uint32_t pack, uint32_t item, float x, float y, float z, float volume) {
          // This routine takes pack and item together, so one call fills both lists, and the item
          // is recorded without the change made by the lookup above.
          lookups.push_back({pack, item});
          sounds.push_back({item, {x, y, z}, volume});
          return 9;
        });
  }

  // Places a vector in guest memory and returns its address, for routines that take a pointer.
  uint32_t At(const Vec3f& p) {
    auto v = New<Vec3f>();
    *v = p;
    return v.address;
  }
  size_t Count(uint32_t def) const {
    size_t n = 0;
    for (const Emission& e : emissions) n += e.def == def;
    return n;
  }
  std::vector<uint32_t> Defs() const {
    std::vector<uint32_t> out;
    for (const Emission& e : emissions) out.push_back(e.def);
    return out;
  }

  std::deque<uint32_t> script16;
  std::deque<Vec3f> spheres, directions, balls;
  std::deque<double> objectFloats;
  Vec3f defaultVector{0.25f, -0.5f, 0.5f};
  // These count scripted and unscripted draws alike.
  int draws = 0, sphereDraws = 0, directionDraws = 0, ballDraws = 0, objectDraws = 0;
  std::vector<Emission> emissions;
  std::vector<PointsCall> points, scaled, bursts;
  std::vector<SpriteCall> sprites;
  std::vector<SoundCall> sounds;
  std::vector<std::pair<uint32_t, uint32_t>> lookups;
  std::vector<int32_t> angles;

 private:
  // Takes from the front of the queue. An empty queue is no error, so a test needs to script just
  // the leading vectors it cares about.
  Vec3f NextVector(std::deque<Vec3f>& queue) {
    if (queue.empty()) return defaultVector;
    const Vec3f v = queue.front();
    queue.pop_front();
    return v;
  }
};

}  // namespace effects::effect_testing
