/*
 * Calls the carrier's routines through their guest addresses while the engine around them is
 * replaced by fakes. The fakes append short lines to a shared log, and the tests compare that log,
 * so the order of calls is checked along with the arguments. SetUp builds a carrier and a payload
 * with tables holding just the slots the code asks for. Each test then adds its own fakes, sets
 * the handle word and the switches the fakes read, and clears the log between runs.
 */
#include "title/world/payload_carrier_object.h"

#include "title/world/test_level_hazards.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using test_hazards::HazardTest;
using test_hazards::HzHex;
using test_hazards::HzNum;

// The switches attached, variantBits and allocFails are read by the fakes at call time, so a test
// can change them between calls without installing anything again.
class PayloadCarrierObjectTest : public HazardTest {
 protected:
  void SetUp() override {
    HazardTest::SetUp();
    // The planted spread 0.5 and speed 3 are exact in binary, as are the sphere points, so the
    // expected log text needs no tolerance.
    PlantF32(0x1B4FD4, 0.5f);
    PlantF32(0x1B49E0, 3.0f);
    FakeBase();
    FakeEmit();
    // Each object's render part is its own and its logs name it; the carrier's model is 4A4A, its
    // value 4B4B, the payload's 3A3A and 3B3B.
    const auto renderOf = [this](const uint32_t* owner) {
      // The owner is held by pointer because renderOf runs while MakeObject's arguments are being
      // built, when self or payload has not yet received its address.
      const uint32_t render = Alloc(48);
      memory::Store32(render, Table({{1, Stub<uint32_t(uint32_t)>([this, owner, render](uint32_t r) {
                                        EXPECT_EQ(r, render);
                                        Log("model " + Name(*owner));
                                        return *owner == payload ? 0x3A3Au : 0x4A4Au;
                                      })},
                                     {3, Stub<uint32_t(uint32_t)>([this, owner, render](uint32_t r) {
                                        EXPECT_EQ(r, render);
                                        Log("value " + Name(*owner));
                                        return *owner == payload ? 0x3B3Bu : 0x4B4Bu;
                                      })},
                                     {7, Stub<uint32_t(uint32_t)>([this, owner, render](uint32_t r) {
                                        EXPECT_EQ(r, render);
                                        // Only the carrier reports variantBits; the payload
                                        // answers 0, so a release decision read from the wrong
                                        // render part would show up in the damage test.
                                        return *owner == self ? variantBits : 0u;
                                      })},
                                     {10, Stub<void(uint32_t, uint32_t)>([this, owner, render](uint32_t r, uint32_t v) {
                                        EXPECT_EQ(r, render);
                                        Log("tint " + Name(*owner) + " " + HzHex(v));
                                      })}}));
      return Stub<uint32_t(uint32_t)>([owner, render](uint32_t o) {
        EXPECT_EQ(o, *owner);
        return render;
      });
    };
    // The attachment is an object of its own with one slot, 9, which answers with the attached
    // switch; the carrier hands it out through slot 37.
    attachment = Alloc(16);
    memory::Store32(attachment, Table({{9, Stub<uint8_t(uint32_t)>([this](uint32_t a) {
                                          EXPECT_EQ(a, attachment);
                                          return attached;
                                        })}}));
    self = MakeObject(208, {1.0f, 2.0f, 3.0f},
                      {{7, Stub<double(uint32_t)>([this](uint32_t o) {
                          EXPECT_EQ(o, self);
                          return 4.0;
                        })},
                       {37, Stub<uint32_t(uint32_t)>([this](uint32_t o) {
                          EXPECT_EQ(o, self);
                          return attachment;
                        })},
                       {38, renderOf(&self)}});
    payload = MakeObject(96, {10.0f, 20.0f, 30.0f}, {{38, renderOf(&payload)}});
    // Any nonzero handle word resolves to the payload, whatever its value, and an empty one
    // resolves to the null game object at 0x44F340.
    Fake<Cdecl, uint32_t(uint32_t)>(0xCE880, [this](uint32_t h) {
      EXPECT_EQ(h, self + 200);
      return memory::Load32(h) != 0 ? payload : 0x44F340u;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x5A119, [this](uint32_t o, uint32_t out) {
      EXPECT_EQ(o, self);
      // Even draws give the first point and odd draws the second. Draw takes two per particle, so
      // positions use the first and velocities the second, and the count stays even between draws.
      memory::Ref<math::Vec3f>(out) = sphere[size_t(draws++) % 2];
      return out;
    });
    Fake<Cdecl, void(uint32_t)>(0x5AA98, [this](uint32_t o) { Log("retire " + Name(o)); });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0xCFB57, [this](uint32_t o, uint32_t m) {
      Log(std::string("matrix ") + Name(o));
      matrix = m;
      // The matrix buffer must arrive zeroed. The fake then writes 1.0 at its start as a mark,
      // which the rigid body fake looks for at the same address to tell that this matrix was
      // passed on.
      for (uint32_t i = 0; i < 48; i += 4) EXPECT_EQ(memory::Load32(m + i), 0u);
      memory::StoreF32(m, 1.0f);
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      Log("new " + std::to_string(size));
      // A zero here stands for a failed allocation; 0x7100 is just a recognisable address, since
      // the body fake logs it and does not write to it.
      return allocFails ? 0u : 0x7100u;
    });
    Fake<Thiscall, uint32_t(uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                            float)>(
        0xF5CF6, [this](uint32_t b, float x, float y, float z, uint32_t m, uint32_t model, uint32_t value, uint32_t lo,
                        uint32_t hi, uint32_t flags, float scale) {
          Log("body " + HzHex(b) + " " + HzNum(x) + "," + HzNum(y) + "," + HzNum(z) + " " +
              (m == matrix && memory::LoadF32(m) == 1.0f ? "matrix " : "other ") + HzHex(model) + " " + HzHex(value) +
              " " + std::to_string(lo) + " " + std::to_string(hi) + " " + HzHex(flags) + " " + HzNum(scale));
          return b;
        });
    Fake<Thiscall, void(uint32_t)>(0x109633, [this](uint32_t o) { Log("base draw " + Name(o)); });
  }
  std::string Name(uint32_t o) { return o == self ? "self" : o == payload ? "payload" : HzHex(o); }
  PayloadCarrierObject& P() { return memory::Ref<PayloadCarrierObject>(self); }

  uint32_t self = 0, payload = 0, attachment = 0, matrix = 0;
  uint32_t variantBits = 0;
  uint8_t attached = 0;
  bool allocFails = false;
  int draws = 0;
  math::Vec3f sphere[2] = {{1.0f, -1.0f, 0.5f}, {0.5f, 0.25f, -1.0f}};
};

TEST_F(PayloadCarrierObjectTest, ConstructsItsPayload) {
  // Fills the 12 bytes after the compact part with a pattern, so that cleared fields stand out and
  // byte197, still 0x6B afterwards, shows that the constructor leaves it alone.
  memory::FillGuest(self + 196, 0x6B, 12);
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
      0x1096E3, [this](uint32_t o, uint32_t name, float x, float y, float z, uint32_t props) {
        Log("compact " + HzHex(name) + " " + HzNum(x) + "," + HzNum(y) + "," + HzNum(z) + " " + HzHex(props));
        // The heading is planted by the base constructor's fake, so 9ABC in the spawn line shows
        // that it is read after the base has run.
        memory::Store16(o + 4, 0x9ABC);
        return o;
      });
  Fake<Thiscall, uint32_t(uint32_t)>(0x13C80, [this](uint32_t h) {
    Log(h == self + 200 ? "handle init" : "handle elsewhere");
    memory::Store32(h, 0);
    return h;
  });
  uint32_t made = payload;
  // Captures by reference so that setting made to 0 later changes what the same fake returns.
  Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t, uint32_t)>(
      0x59653, [&](uint32_t name, float x, float y, float z, int32_t h, uint32_t props) {
        Log("spawn " + HzHex(name) + " " + HzNum(x) + "," + HzNum(y) + "," + HzNum(z) + " " + HzHex(uint32_t(h)) + " " +
            HzHex(props));
        return made;
      });
  Fake<Cdecl, void(uint32_t, uint32_t)>(0xD0246, [this](uint32_t h, uint32_t t) {
    Log("handle set " + Name(t));
    // Stores a token instead of the target's address, as the handle word need not be a pointer; a
    // null target leaves the handle empty.
    memory::Store32(h, t != 0 ? 0x5151 : 0);
  });
  Fake<Cdecl, void(uint32_t)>(0x5A88C, [this](uint32_t o) { Log("list 20 " + Name(o)); });
  // Gives the payload an existing state bit: 0x10 joined with 0x4000000 must be logged as 4000010,
  // which shows that old bits survive.
  memory::Ref<core::GameObject>(payload).stateMaskLow = 0x10;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(0x100E2C, self, 0x4E4E, 1.0f,
                                                                                          2.0f, 3.0f, 0x6060)),
            self);
  EXPECT_EQ(memory::Load32(self), 0x1C754Cu);
  EXPECT_EQ(P().breakable, 0);
  EXPECT_EQ(P().byte197, 0x6B);
  EXPECT_EQ(P().word204, 0u);
  EXPECT_EQ(calls, (std::vector<std::string>{"compact 4E4E 1,2,3 6060", "handle init", "spawn 1C752C 1,2,3 9ABC 0",
                                             "handle set payload", "mask " + HzHex(payload) + " 4000010 0",
                                             "list 20 payload"}));
  // Without a hook the null game object takes the state and the list.
  made = 0;
  calls.clear();
  Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(0x100E2C, self, 0x4E4E, 1.0f, 2.0f, 3.0f,
                                                                             0x6060);
  // With nothing spawned the handle stays empty and resolves to 0x44F340, which therefore ends the
  // log.
  EXPECT_EQ(calls.back(), "list 20 44F340");
}

TEST_F(PayloadCarrierObjectTest, DrawTintsSpraysAndReleasesWhenAttached) {
  Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x22BFB, [this](uint32_t h, uint32_t o) {
    EXPECT_EQ(h, self + 200);
    EXPECT_EQ(o, 0u);
    return memory::Load32(h) != 0 ? 1u : 0u;
  });
  const auto draw = [&] {
    calls.clear();
    Call<Thiscall, void(uint32_t)>(0x100EF6, self);
  };
  P().payload = 0x5151;
  // The handle is filled here, so the overlay word alone must stop the draw after the base part;
  // the next case clears that word and empties the handle instead.
  PlantU32(0x2C44EC, 1);
  draw();
  EXPECT_EQ(calls, (std::vector<std::string>{"base draw self"}));
  PlantU32(0x2C44EC, 0);
  P().payload = 0;
  draw();
  EXPECT_EQ(calls, (std::vector<std::string>{"base draw self"}));
  P().payload = 0x5151;
  draw();
  ASSERT_EQ(Count("emit"), 10);
  EXPECT_EQ(calls[1], "tint payload 806060");
  // top = (10, 20, 30 + 4 + 0.5); p = top + u x 0.5; v = w x 3.
  EXPECT_EQ(Matching("emit")[0], "emit 453378 10.5,19.5,34.75 1.5,0.75,-3 0");
  EXPECT_EQ(draws, 20);
  EXPECT_EQ(Count("body"), 0);
  attached = 1;
  draw();
  // The body starts from the carrier, not the payload: (1, 2, 3) raised by height 4 gives 1,2,7,
  // while model and value are the payload's.
  EXPECT_EQ(Matching("body"), (std::vector<std::string>{"body 7100 1,2,7 matrix 3A3A 3B3B 1 0 830A 1"}));
  EXPECT_EQ(calls.back(), "retire payload");
}

TEST_F(PayloadCarrierObjectTest, DamageReleasesOnAPositiveVariant) {
  Fake<Thiscall, void(uint32_t, uint32_t)>(0x109FF9, [this](uint32_t o, uint32_t r) {
    Log("base damage " + Name(o) + " " + HzHex(r));
  });
  P().payload = 0x5151;
  // Covers both ends of the signed range: 0x80000000 and 0xFFFFFFFF are negative and must not
  // release, 1 and 0x7FFFFFFF are the smallest and largest positive values and must.
  for (uint32_t bits : {0u, 0x80000000u, 0xFFFFFFFFu, 1u, 0x7FFFFFFFu}) {
    variantBits = bits;
    calls.clear();
    Call<Thiscall, void(uint32_t, uint32_t)>(0x101046, self, 0x8888);
    EXPECT_EQ(calls.front(), "base damage self 8888");
    EXPECT_EQ(Count("retire"), int32_t(bits) > 0 ? 1 : 0) << bits;
  }
}

TEST_F(PayloadCarrierObjectTest, ReleaseOrderAndFailures) {
  P().payload = 0;
  Call<Thiscall, void(uint32_t)>(0xFAF3D, self);
  // An empty handle returns before the matrix or the allocation is asked for.
  EXPECT_TRUE(calls.empty());
  P().payload = 0x5151;
  Call<Thiscall, void(uint32_t)>(0xFAF3D, self);
  // The render part's slot 3 is asked before slot 1.
  EXPECT_EQ(calls, (std::vector<std::string>{"matrix self", "new 568", "value payload", "model payload",
                                             "body 7100 1,2,7 matrix 3A3A 3B3B 1 0 830A 1", "retire payload"}));
  allocFails = true;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0xFAF3D, self);
  // Without memory the model and value are not queried, yet the payload is still retired.
  EXPECT_EQ(calls, (std::vector<std::string>{"matrix self", "new 568", "retire payload"}));
  // The retire fake only logs, so the unchanged word shows that the release routine does not clear
  // the handle itself.
  EXPECT_EQ(P().payload, 0x5151u);
}

TEST_F(PayloadCarrierObjectTest, TeardownAndForwards) {
  Fake<Cdecl, uint32_t(uint32_t)>(0x528A8, [this](uint32_t h) {
    Log(h == self + 200 ? "release handle" : "release elsewhere");
    return 0u;
  });
  // Logs the vtable word at the moment the base destructor runs, which proves that the carrier's
  // own table was put back before it.
  Fake<Thiscall, void(uint32_t)>(0x1095F9, [this](uint32_t o) { Log("~compact " + HzHex(memory::Load32(o))); });
  Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t o) { Log("delete " + Name(o)); });
  Fake<Thiscall, void(uint32_t)>(0x10981E, [this](uint32_t o) { Log("compact update " + Name(o)); });
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1033AA, self, 1)), self);
  EXPECT_EQ(calls, (std::vector<std::string>{"release handle", "~compact 1C754C", "delete self"}));
  calls.clear();
  // With flag bit 0 clear the object is torn down but not freed.
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1033AA, self, 0);
  EXPECT_EQ(Count("delete"), 0);
  Call<Thiscall, void(uint32_t)>(0xFAF38, self);
  EXPECT_EQ(calls.back(), "compact update self");
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x100ED1, self)), self + 172);
}

}  // namespace
}  // namespace world
