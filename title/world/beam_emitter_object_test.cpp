/*
 * Runs BeamEmitterObject through its guest routine addresses, with the engine routines around it
 * replaced by fakes that write what they were asked into one call log. The base fixture builds
 * objects whose slot tables answer fixed values and report to that log; the mode 'D' fixture adds
 * two part objects, an object to hold, countable random draws and the slot and trail routines. A
 * test sets fields directly, makes one call and then compares log entries, counts and fields.
 * Display names have to be registered before the call, because the log text is built while it
 * runs.
 */
#include "title/world/beam_emitter_object.h"

#include <cmath>
#include <map>

#include "title/core/test_missing_items.h"
#include "title/world/object_frame.h"
#include "title/world/test_level_hazards.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using test_hazards::HazardTest;
using test_hazards::HzHex;
using test_hazards::HzNum;

// The address the handle fake answers for an empty handle. It differs from 0, so a test can tell
// an empty handle from a null address.
constexpr uint32_t kNullObject = 0x44F340;

class BeamEmitterTest : public HazardTest {
 protected:
  void SetUp() override {
    HazardTest::SetUp();
    // The expected numbers below are worked out from these values: 0.25 at 0x1B4A24 is the shaking
    // threshold, 2 at 0x1B4994 the top margin and 0.75 at 0x1B4FB4 the share of the height at
    // which the effect pair appears. Changing one means working out the expectations again.
    const std::vector<std::pair<uint32_t, float>> constants = {
        {0x1B4A0C, 0.5f},  {0x1B4DF0, 2.0f},  {0x1B4794, 100.0f}, {0x1B4A68, 3.0f},  {0x1C70E4, 8.0f},
        {0x1B7B4C, 0.25f}, {0x1B479C, 0.4f},  {0x1BE2E0, 0.3f},   {0x1B49C0, 1.5f},  {0x1B58B0, 2.0f},
        {0x1B4A24, 0.25f}, {0x1C62F4, 10.0f}, {0x1B4FE8, 7.0f},   {0x1B4994, 2.0f},  {0x1B49E0, 4.0f},
        {0x1B4FD4, 0.5f},  {0x1B4FB4, 0.75f}, {0x1B58B0, 2.0f}};
    for (const auto& [a, v] : constants) PlantF32(a, v);
    FakeSounds();
    FakeBase();
    FakeEmit();
    FakeRandomDirection();
    // The first object made, so its number is 0; objects made later count on from 1.
    self = subject = Emitter({10.0f, 20.0f, 0.0f});
    Fake<Cdecl, bool(uint32_t, int32_t)>(0x5A9D8, [this](uint32_t o, int32_t r) {
      EXPECT_EQ(o, subject);
      Log("activation " + std::to_string(r));
      return active;
    });
    Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0xD0B52, [this](uint32_t o, uint32_t r) {
      const MotionStep& s = memory::Ref<MotionStep>(r);
      Log("frame " + Name(o) + " " + HzNum(s.scale));
      return uint8_t(0);
    });
    // Handles are plain words here: the stored word is the object's address, so tests can fill or
    // empty a handle by writing the field.
    Fake<Cdecl, uint32_t(uint32_t)>(0xCE880, [](uint32_t h) { return memory::Load32(h) != 0 ? memory::Load32(h) : kNullObject; });
    // Logs the handle as an offset into the object under test, so "handle 316" is the held handle.
    // The offset means nothing for a handle elsewhere.
    Fake<Cdecl, void(uint32_t, uint32_t)>(0xD0246, [this](uint32_t h, uint32_t t) {
      Log("handle " + std::to_string(h - self) + " " + Name(t));
      memory::Store32(h, t);
    });
    Fake<Cdecl, void(uint32_t)>(0x5AA98, [this](uint32_t o) { Log("retire " + Name(o)); });
    Fake<Cdecl, void(uint32_t, int32_t, uint32_t)>(0x10F7B8, [this](uint32_t o, int32_t p, uint32_t f) {
      Log("engage " + Name(o) + " " + std::to_string(p) + " " + std::to_string(f));
    });
  }
  // An object whose slots record what is asked of them. Its model member, render part and value
  // pair are its own: the n-th object made answers the model record 0x3A30 + n and the pose
  // 0x9090 + n, and its members' logs name it.
  uint32_t Emitter(math::Vec3f at) {
    // The number is taken at creation, so the order in which a test makes its objects decides
    // which model and pose values they answer.
    const uint32_t o = MakeObject(344, at), n = count_++;
    const auto answer = [o](double v) {
      return [o, v](uint32_t s) {
        EXPECT_EQ(s, o);
        return v;
      };
    };
    // Builds the member only when its slot is first called, and checks that the slot was called on
    // the object that owns it.
    const auto member = [this, o, n](uint32_t (BeamEmitterTest::*make)(uint32_t, uint32_t)) {
      return Stub<uint32_t(uint32_t)>([this, o, n, make](uint32_t s) {
        EXPECT_EQ(s, o);
        return (this->*make)(o, n);
      });
    };
    // Slot 7 is the height that ReceiveDamage scales: 2 x 0.75 puts the effect pair 1.5 above the
    // object.
    memory::Store32(o, Table({{0, Stub<void(uint32_t, uint32_t)>([this](uint32_t o, uint32_t p) {
                                 const math::Vec3f v = memory::Ref<math::Vec3f>(p);
                                 Log("place " + Name(o) + " " + HzNum(v.x) + "," + HzNum(v.y) + "," + HzNum(v.z));
                               })},
                              {1, PositionSlot()},
                              {2, Stub<void(uint32_t, uint32_t)>([this](uint32_t o, uint32_t h) {
                                 // Only logs the new heading and does not store it, so every
                                 // update in a test starts again from the heading last written at
                                 // +4.
                                 Log("turn " + Name(o) + " " + HzHex(h));
                               })},
                              {3, Stub<uint16_t(uint32_t)>([](uint32_t o) { return memory::Load16(o + 4); })},
                              {5, Stub<double(uint32_t)>(answer(1.5))},
                              {7, Stub<double(uint32_t)>(answer(2.0))},
                              {15, Stub<double(uint32_t)>(answer(1.0))},
                              {29, Stub<void(uint32_t, uint32_t)>([this](uint32_t o, uint32_t r) {
                                 // The amount of a hit is the float at +8 of the damage record.
                                 Log("hit " + Name(o) + " " + HzNum(memory::LoadF32(r + 8)));
                               })},
                              {35, member(&BeamEmitterTest::ModelMember)},
                              {38, member(&BeamEmitterTest::RenderPart)},
                              {40, member(&BeamEmitterTest::ValuePair)}}));
    return o;
  }
  // Makes two linked objects: the member, whose slots 6, 7 and 12 all answer the same inner
  // object, and the inner one, which logs "show" and "pose". They are kept per owner, so repeated
  // calls get the same addresses and the address checks inside the slots hold.
  uint32_t ModelMember(uint32_t owner, uint32_t n) {
    uint32_t& model = model_[owner];
    if (model == 0) {
      const uint32_t inner = Alloc(16);
      memory::Store32(inner, Table({{5, Stub<void(uint32_t, uint32_t, uint32_t)>([this, owner, inner](uint32_t s, uint32_t o,
                                                                                                   uint32_t v) {
                                       EXPECT_EQ(s, inner);
                                       Log("show " + Name(owner) + " " + Name(o) + " " + std::to_string(v));
                                     })},
                                    {6, Stub<void(uint32_t, uint32_t)>([this, owner, inner](uint32_t s, uint32_t v) {
                                       EXPECT_EQ(s, inner);
                                       Log("pose " + Name(owner) + " " + HzHex(v));
                                     })},
                                    {10, Stub<uint32_t(uint32_t)>([inner, n](uint32_t s) {
                                       EXPECT_EQ(s, inner);
                                       return 0x9090u + n;
                                     })}}));
      model = Alloc(16);
      const uint32_t at = model;
      const auto give = [inner, at](uint32_t s) {
        EXPECT_EQ(s, at);
        return inner;
      };
      memory::Store32(model, Table({{6, Stub<uint32_t(uint32_t)>(give)},
                                    {7, Stub<uint32_t(uint32_t)>(give)},
                                    {12, Stub<uint32_t(uint32_t)>(give)}}));
    }
    return model;
  }
  // Slot 1 answers the model record and slot 10 logs a tint. It is kept per owner like the model
  // member.
  uint32_t RenderPart(uint32_t owner, uint32_t n) {
    uint32_t& render = render_[owner];
    if (render == 0) {
      render = Alloc(48);
      const uint32_t at = render;
      memory::Store32(render, Table({{1, Stub<uint32_t(uint32_t)>([at, n](uint32_t s) {
                                        EXPECT_EQ(s, at);
                                        return 0x3A30u + n;
                                      })},
                                     {10, Stub<void(uint32_t, uint32_t)>([this, owner, at](uint32_t s, uint32_t v) {
                                        EXPECT_EQ(s, at);
                                        Log("tint " + Name(owner) + " " + HzHex(v));
                                      })}}));
    }
    return render;
  }
  // The value pair answers for the object being updated or hit.
  uint32_t ValuePair(uint32_t owner, uint32_t) {
    uint32_t& value = value_[owner];
    if (value == 0) {
      value = Alloc(16);
      const uint32_t at = value;
      memory::Store32(value, Table({{7, Stub<double(uint32_t)>([this, owner, at](uint32_t s) {
                                       EXPECT_EQ(s, at);
                                       EXPECT_EQ(owner, subject);
                                       return maximum;
                                     })},
                                    {9, Stub<double(uint32_t)>([this, owner, at](uint32_t s) {
                                       EXPECT_EQ(s, at);
                                       EXPECT_EQ(owner, subject);
                                       return health;
                                     })}}));
    }
    return value;
  }
  // The object under test and the null object come before the registered names; an unregistered
  // address is printed in hex.
  std::string Name(uint32_t o) {
    if (o == self) return "self";
    if (o == kNullObject) return "null";
    for (const auto& [k, v] : names) if (k == o) return v;
    return HzHex(o);
  }
  BeamEmitterObject& B(uint32_t o = 0) { return memory::Ref<BeamEmitterObject>(o ? o : self); }
  // Points subject at the updated object for the length of the call, because the fakes check
  // against it, then puts it back for tests that call a routine directly.
  void Update(uint32_t o = 0) {
    subject = o ? o : self;
    Call<Thiscall, void(uint32_t)>(0xFFCE6, subject);
    subject = self;
  }

  uint32_t self = 0, subject = 0;
  bool active = true;
  // 10 of 40 is exactly the threshold of 0.25, and the comparison is strict, so by default nothing
  // starts to shake.
  double health = 10.0, maximum = 40.0;
  std::vector<std::pair<uint32_t, std::string>> names;

 private:
  uint32_t count_ = 0;
  std::map<uint32_t, uint32_t> model_, render_, value_;
};

class BeamModeDTest : public BeamEmitterTest {
 protected:
  // Adds the mode 'D' surroundings: both parts in place, a slot number set, and nothing held until
  // a test asks for it.
  void SetUp() override {
    BeamEmitterTest::SetUp();
    B().mode = 'D';
    B().slot = 3;
    // This order gives the source number 1, the spinner 2 and the held object 3, which is where
    // the model 3A33 and the pose 9093 in the checks come from.
    source = Emitter({0.0f, 0.0f, 0.0f});
    spinner = Emitter({0.0f, 0.0f, 0.0f});
    held = Emitter({13.0f, 24.0f, 1.0f});
    names = {{source, "source"}, {spinner, "spinner"}, {held, "held"}};
    B().source = source;
    B().spinner = spinner;
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(0x5A379, [this](uint32_t out, uint32_t o, int32_t k) {
      Log("node " + Name(o) + " " + std::to_string(k));
      memory::Ref<math::Vec3f>(out) = {11.0f, 20.0f, 5.0f};
      return out;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      const math::Vec3f a = memory::Ref<math::Vec3f>(v);
      const float n = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
      memory::Ref<math::Vec3f>(out) = {a.x / n, a.y / n, a.z / n};
      return out;
    });
    // This object's generator: floats 0.125, 0.25, ... 0.875 in turn; integers 0x12340007, 0x12340008, ...
    Fake<Thiscall, double(uint32_t)>(0x5A07F, [this](uint32_t o) {
      EXPECT_EQ(o, self);
      Log("draw float");
      return 0.125 * double(1 + floats++ % 7);
    });
    Fake<Thiscall, int32_t(uint32_t)>(0x5A06A, [this](uint32_t o) {
      EXPECT_EQ(o, self);
      Log("draw int");
      // The high half is there to show that it is dropped: the whole of 0x12340007 mod 6 would be
      // 5, while the section test expects 7 mod 6 = 1.
      return int32_t(0x12340007 + ints++);
    });
    Fake<Cdecl, double(uint32_t, int32_t)>(0x10F035, [this](uint32_t o, int32_t p) {
      EXPECT_EQ(o, self);
      return distance[p];
    });
    // Reads slotActive when the routine is called and not when the fake is installed, so a test
    // can change it after SetUp.
    const auto slot = [this](const char* what, uint32_t result) {
      return [this, what, result](int32_t s) {
        Log(std::string(what) + " " + std::to_string(s));
        return std::string(what) == "active?" ? uint32_t(slotActive) : result;
      };
    };
    Fake<Cdecl, uint32_t(int32_t)>(dispatch::TitleEntry(14, 0xC13), slot("active?", 0));
    // The count and limit fakes check the slot number but write no log entry, so counting "slot"
    // entries sees only the switching calls.
    Fake<Cdecl, uint32_t(int32_t)>(dispatch::TitleEntry(14, 0xC17), [this](int32_t s) {
      EXPECT_EQ(s, B().slot);
      return spawnCount;
    });
    Fake<Cdecl, uint32_t(int32_t)>(dispatch::TitleEntry(14, 0xC18), [this](int32_t s) {
      EXPECT_EQ(s, B().slot);
      return spawnLimit;
    });
    Fake<Cdecl, void(int32_t, uint8_t)>(dispatch::TitleEntry(14, 0xC14), [this](int32_t s, uint8_t r) {
      Log("slot on " + std::to_string(s) + " " + std::to_string(r));
    });
    Fake<Cdecl, void(int32_t, uint8_t)>(dispatch::TitleEntry(14, 0xC15), [this](int32_t s, uint8_t r) {
      Log("slot off " + std::to_string(s) + " " + std::to_string(r));
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x5284F, [this](uint32_t n) {
      Log("release pair " + HzHex(n));
      return 0u;
    });
    // The angle is fixed whatever the arguments, which keeps the source's turn independent of real
    // trigonometry.
    Fake<Cdecl, int64_t(float, float)>(0x38BDE, [this](float y, float x) {
      Log("atan2 " + HzNum(y) + " " + HzNum(x));
      return int64_t(0x1100);
    });
    // Asking with any model but that of object 3 fails, so the number of sections must come from
    // the held object and not from the emitter.
    Fake<Cdecl, int32_t(uint32_t)>(0x55F93, [this](uint32_t model) {
      EXPECT_EQ(model, 0x3A33u) << "the held object's model";
      return sections;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, float, int32_t, int32_t, uint32_t, uint32_t, uint32_t, float)>(
        0x560FF, [this](uint32_t m, uint32_t pose, float x, float y, float z, int32_t h, int32_t k, uint32_t out,
                        uint32_t scratch, uint32_t zero, float s) {
          EXPECT_NE(scratch, 0u);
          Log("section " + HzHex(m) + " " + HzHex(pose) + " " + HzNum(x) + "," + HzNum(y) + "," + HzNum(z) + " " +
              HzHex(uint32_t(h)) + " " + std::to_string(k) + " " + std::to_string(zero) + " " + HzNum(s));
          memory::Ref<math::Vec3f>(out) = {1.0f, 2.0f, 3.0f};
        });
    // Only the value handed out by the create fake below counts as a usable trail, so a trail word
    // of 0 leads to a new one.
    Fake<Cdecl, uint8_t(uint32_t)>(0x5EBF1, [](uint32_t t) { return uint8_t(t == 0x7A7A); });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t, int32_t, int32_t, int32_t, int32_t)>(
        0x5EA1D, [this](uint32_t k, uint32_t l, float w, uint32_t cc, int32_t r, int32_t g, int32_t b, int32_t a) {
          Log("create trail " + std::to_string(k) + " " + std::to_string(l) + " " + HzNum(w) + " " +
              std::to_string(cc) + " " + std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b) + " " +
              std::to_string(a));
          return 0x7A7Au;
        });
    Fake<Cdecl, void(uint32_t, float, float, float, float, float, float, float)>(
        0x610A2, [this](uint32_t t, float ax, float ay, float az, float bx, float by, float bz, float w) {
          Log("trail point " + HzHex(t) + " " + HzNum(ax) + "," + HzNum(ay) + "," + HzNum(az) + " " + HzNum(bx) + "," +
              HzNum(by) + "," + HzNum(bz) + " " + HzNum(w));
        });
  }
  // Writes the hero into the player table, whose entries are 184 bytes apart: player 0 at
  // 0x44A88C, player 1 at 0x44A944. The low state word carries the flags a test needs, such as
  // 0x800000 for a dead hero.
  void Hero(int i, uint32_t low) {
    const uint32_t h = MakeObject(96, {0, 0, 0});
    memory::Ref<core::GameObject>(h).stateMaskLow = low;
    memory::Store32(0x44A88C + 184 * uint32_t(i), h);
  }
  // Writes the handle word directly, so no "handle" entry appears in the log.
  void Holding(uint16_t charge) {
    B().held = held;
    B().charge = charge;
  }

  uint32_t source = 0, spinner = 0, held = 0, floats = 0, ints = 0;
  // Both heroes start far outside the radius of 100, so no slot switching disturbs tests about
  // other things.
  double distance[2] = {500.0, 500.0};
  bool slotActive = false;
  // One spawned out of a limit of three leaves room, which is the condition for the emitter's own
  // particles.
  uint32_t spawnCount = 1, spawnLimit = 3;
  int32_t sections = 6;
};

TEST_F(BeamModeDTest, BudgetsAndTheBeam) {
  Hero(0, 0);
  Hero(1, 0);
  // A charge of 70 is past the 60 frames of charging, so this update already draws the beam.
  Holding(70);
  B().beamFrames = 3;
  Update();
  // 4 model points + 5 column + 20 section + 10 beam particles.
  EXPECT_EQ(Count("emit"), 39);
  // Five float draws go to the column and ten to the beam; the sections use the integer draws, one
  // each.
  EXPECT_EQ(Count("draw float"), 15);
  EXPECT_EQ(Count("draw int"), 20);
  EXPECT_EQ(Count("section"), 20);
  // The held object's model 3A33 and pose 9093; k = 7 mod 6, then 8 mod 6.
  EXPECT_EQ(Matching("section")[0], "section 3A33 9093 13,24,1 0 1 0 1");
  EXPECT_EQ(Matching("section")[1], "section 3A33 9093 13,24,1 0 2 0 1");
  // The column: this object's position raised by t x 8 for the five draws 0.125 .. 0.625.
  const std::vector<std::string> emits = Matching("emit");
  // Skips the four model points that come first and takes the five column particles. The lifts are
  // 0.125 x 8 = 1 up to 0.625 x 8 = 5.
  EXPECT_EQ(std::vector<std::string>(emits.begin() + 4, emits.begin() + 9),
            (std::vector<std::string>{"emit 453270 10,20,1 0,0,0 0", "emit 453270 10,20,2 0,0,0 0",
                                      "emit 453270 10,20,3 0,0,0 0", "emit 453270 10,20,4 0,0,0 0",
                                      "emit 453270 10,20,5 0,0,0 0"}));
  EXPECT_EQ(Matching("create trail"), (std::vector<std::string>{"create trail 3 1000 1.5 2 150 50 200 8"}));
  EXPECT_EQ(Count("trail point 7A7A"), 1);
  EXPECT_EQ(B().beamFrames, 4);
  EXPECT_EQ(B().charge, 71);
  // The source turns by a quarter of the offset to the held object (0x1100 - 0).
  EXPECT_EQ(Matching("turn source"), (std::vector<std::string>{"turn source FFFFFBC0"}));
  EXPECT_EQ(Matching("turn spinner"), (std::vector<std::string>{"turn spinner 12C"}));
  EXPECT_EQ(Count("place spinner 10,20,0"), 1);
  // With the count at the limit, or a limit of 0, no emitter particles; the part still moves.
  for (uint32_t limit : {1u, 0u}) {
    spawnLimit = limit;
    calls.clear();
    Update();
    EXPECT_EQ(Count("emit"), 30) << limit;
    EXPECT_EQ(Count("turn spinner"), 1);
  }
  // No sections: no section particles.
  sections = 0;
  calls.clear();
  Update();
  EXPECT_EQ(Count("emit"), 10);
}

// Follows one held object through the whole charge: 59 tinted frames, then the single frame in
// which it is unfrozen and both sounds play.
TEST_F(BeamModeDTest, ChargingAndTheSixtiethFrame) {
  Holding(0);
  // Holds both freeze bits, 0x200000 and 0x200, along with others that have to survive.
  memory::Ref<core::GameObject>(held).stateMaskLow = 0x2202FF;
  for (int frame = 1; frame <= 59; ++frame) Update();
  EXPECT_EQ(Count("tint held FF000000"), 59);
  // Each charging frame sends the nine emitter particles and nothing for sections or beam: 59 x 9
  // = 531.
  EXPECT_EQ(Count("emit 453270"), 0 + 59 * 9);
  EXPECT_EQ(Count("play"), 0);
  calls.clear();
  Update();
  EXPECT_EQ(B().charge, 60);
  EXPECT_EQ(Count("tint"), 0);
  // 0x2202FF without 0x200200 is 0x0200FF; bit 0x20000 and the low byte stay.
  EXPECT_EQ(memory::Ref<core::GameObject>(held).stateMaskLow, 0x0200FFu);
  // One sound at the held object's position and one at the emitter's, both in this frame only.
  EXPECT_EQ(Matching("play"), (std::vector<std::string>{"play 77380 13,24,1 1", "play 773A0 10,20,0 1"}));
  EXPECT_EQ(Count("hold"), 0);
  EXPECT_EQ(Count("show held held 1"), 1);
}

TEST_F(BeamModeDTest, TakesTheLinkedObjectAndReleasesAfterSixtyBeamFrames) {
  const uint32_t first = Alloc(16), partner = Alloc(16);
  // The first node carries no object itself; it points at +8 to the partner, whose +12 holds the
  // object.
  memory::Store32(first + 8, partner);
  memory::Store32(partner + 12, held);  // the spawned object rides on the partner node
  B().linked = first;
  // Leftover counts from an earlier object, to show that taking a new one starts both again.
  B().beamFrames = 0x6B;
  B().charge = 0x6B;
  Update();
  EXPECT_EQ(B().held, held);
  EXPECT_EQ(Count("release pair " + HzHex(first)), 1);
  // Reset to 0 and counted once in the same update, so the frame of taking is already the first
  // frame of charging.
  EXPECT_EQ(B().charge, 1);
  EXPECT_EQ(B().beamFrames, 0);
  // Release: only once the beam frame count exceeds 60.
  for (uint16_t frames : {60, 61}) {
    // Filled again in each round, so the second round does not depend on what the first left
    // behind.
    B().held = held;
    B().beamFrames = frames;
    calls.clear();
    Call<Thiscall, void(uint32_t)>(0xFAD47, self);
    EXPECT_EQ(Count("engage held 3 0"), frames > 60 ? 1 : 0);
    EXPECT_EQ(B().held == 0, frames > 60);
  }
}

// Checks when the spawner slot goes on or off: on needs a living hero nearer than 100 and an
// inactive slot, off needs the heroes farther away and an active slot. A slot already in the
// wanted state gets no call.
TEST_F(BeamModeDTest, SlotSwitchesWithTheHeroes) {
  struct Case {
    double d0, d1;
    bool hero0, dead0, active;
    std::string want;
  };
  const std::vector<Case> cases = {
      {50, 500, true, false, false, "slot on 3 0"},
      {50, 500, true, false, true, ""},
      {50, 50, true, true, false, "slot on 3 0"},   // hero 0 dead: hero 1 switches it on
      {50, 500, false, false, false, ""},           // no hero 0
      {100, 100, true, false, false, ""},           // exactly at the radius: nothing
      {100, 100, true, false, true, ""},
      {150, 101, true, false, true, "slot off 3 0"},
      {150, 101, true, false, false, ""},
  };
  for (const Case& k : cases) {
    distance[0] = k.d0;
    distance[1] = k.d1;
    if (k.hero0) Hero(0, k.dead0 ? 0x800000 : 0);
    else memory::Store32(0x44A88C, 0);
    Hero(1, 0);
    slotActive = k.active;
    calls.clear();
    Update();
    // Joins both kinds of switch into one list, so an unexpected second call fails the comparison
    // too.
    const std::vector<std::string> switched = [&] {
      auto on = Matching("slot on"), off = Matching("slot off");
      on.insert(on.end(), off.begin(), off.end());
      return on;
    }();
    EXPECT_EQ(switched, k.want.empty() ? std::vector<std::string>{} : std::vector<std::string>{k.want})
        << k.d0 << " " << k.d1;
  }
  // Always active, or no slot: no slot calls at all.
  for (int k = 0; k < 2; ++k) {
    B().alwaysActive = k == 0;
    B().slot = k == 0 ? 3 : -1;
    distance[0] = 50;
    slotActive = false;
    calls.clear();
    Update();
    EXPECT_EQ(Count("slot"), 0);
    EXPECT_EQ(Count("active?"), 0);
    // Being always active keeps the 4 + 5 emitter particles coming without asking whether the slot
    // is on; without a slot there are none.
    EXPECT_EQ(Count("emit"), k == 0 ? 9 : 0);
  }
}

// The shaking origin, the hit amount and the guard word live at fixed addresses and not in the
// object, so two objects are shaken in turn to show how one affects the other.
TEST_F(BeamEmitterTest, ShakeDataIsSharedByTheClass) {
  const uint32_t other = Emitter({50.0f, 60.0f, 70.0f});
  names = {{other, "other"}};
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x5A119, [this](uint32_t o, uint32_t out) {
    EXPECT_EQ(o, subject);
    memory::Ref<math::Vec3f>(out) = {0.5f, -0.5f, 0.25f};
    return out;
  });
  // Remembers where the record was constructed, so the destructor fake can check that the same
  // record is taken down.
  uint32_t record = 0;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x13CB4, [this, &record](uint32_t r, uint32_t o) {
    Log("record " + Name(o));
    memory::FillGuest(r, 0, 36);
    record = r;
    return r;
  });
  Fake<Thiscall, void(uint32_t)>(0x13CF1, [this, &record](uint32_t r) {
    EXPECT_EQ(r, record);
    Log("~record");
  });
  // A stale origin and a guard with bit 0 clear but other bits set. The result 0xF1 shows that
  // only bit 0 is added.
  memory::StoreF32(0x45379C, 9.0f);
  PlantU32(0x4537A8, 0xF0);
  B().mode = 'E';
  B().shaking = 1;
  Update();
  // The guard was clear: the origin is cleared, then fixed at this object on its first frame.
  EXPECT_EQ(memory::Load32(0x4537A8), 0xF1u);
  // The offset (0.5, -0.5) is doubled and added to (10, 20), giving (11, 19). The height stays 0,
  // so the random z is not used.
  EXPECT_EQ(Matching("place"), (std::vector<std::string>{"place self 11,19,0"}));
  // Half the health of 10, worked out at the start of the shaking.
  EXPECT_EQ(memory::LoadF32(0x453798), 5.0f);
  // Another object already shaking uses that origin and amount.
  B(other).shaking = 1;
  B(other).mode = 'D';
  // One short of the 15th frame, so the next update has to deal the hit.
  B(other).shakeFrames = 14;
  // Health is now 30, of which half would be 15. The hit below is still 5, because the amount was
  // fixed when the first object started.
  health = 30.0;
  calls.clear();
  Update(other);
  // The object itself stands at (50, 60, 70), yet it is placed around the origin of the first one.
  EXPECT_EQ(Matching("place"), (std::vector<std::string>{"place other 11,19,0"}));
  EXPECT_EQ(Matching("hit"), (std::vector<std::string>{"hit other 5"}));
  // The hit restarts the count, and it ends at 1 and not 0, since a count of 0 would be taken as a
  // new start.
  EXPECT_EQ(B(other).shakeFrames, 1);
  EXPECT_EQ(Count("emit"), 0);
  // The 14th frame after a hit deals none; the 15th does.
  B(other).shakeFrames = 13;
  calls.clear();
  Update(other);
  EXPECT_EQ(Count("hit"), 0);
  EXPECT_EQ(B(other).shakeFrames, 14);
  // A second start moves the origin for the whole class.
  B(other).shakeFrames = 0;
  calls.clear();
  Update(other);
  EXPECT_EQ(Matching("place"), (std::vector<std::string>{"place other 51,59,70"}));
  EXPECT_EQ(memory::LoadF32(0x453798), 15.0f);
  EXPECT_EQ(Count("hit"), 0);
}

// Sends the twelve beams against one hero with scripted ray distances, to pin down which distances
// hit, which keep the latch and which clear it.
TEST_F(BeamEmitterTest, ModeEBeamsHitOncePerLatch) {
  B().mode = 'E';
  // A loop item already in place keeps the sound lookup out of this test.
  B().loopItem = 0x99;
  // Declared before the object is made because the stub captures it by reference; the address is
  // known only after MakeObject returns.
  uint32_t hero = 0;
  hero = MakeObject(96, {40.0f, 20.0f, 0.0f}, {{5, Stub<double(uint32_t)>([&hero](uint32_t o) {
                                                  EXPECT_EQ(o, hero);
                                                  return 1.5;
                                                })}});
  memory::Store32(0x44A88C, hero);
  memory::Store32(0x44A944, 0);
  names = {{hero, "hero"}};
  // Beam b's node lies at (11 + b, 20, 1): its way from the object (10, 20) is (1 + b, 0, 0), made
  // (1, 0, 0); the ray's way, q - p, is (10, 0).
  int32_t beam = -1;
  // Records the beam number for the check in the next fake, which ties each direction to the node
  // it was worked out from.
  Fake<Cdecl, void(uint32_t, int32_t, uint32_t)>(0xCFBF0, [this, &beam](uint32_t o, int32_t b, uint32_t out) {
    EXPECT_EQ(o, self);
    beam = b;
    memory::Ref<math::Vec3f>(out) = {11.0f + float(b), 20.0f, 1.0f};
  });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [&beam](uint32_t v, uint32_t out) {
    const math::Vec3f a = memory::Ref<math::Vec3f>(v);
    EXPECT_EQ(a.x, 1.0f + float(beam));
    EXPECT_EQ(a.y, 0.0f);
    // The node lies 1 above the object, so a z of 0 shows that the height difference is dropped
    // and the beams run level.
    EXPECT_EQ(a.z, 0.0f);
    memory::Ref<math::Vec3f>(out) = {1.0f, 0.0f, 0.0f};
    return out;
  });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x37395, [](uint32_t v, uint32_t out) {
    EXPECT_EQ(memory::LoadF32(v), 10.0f);
    EXPECT_EQ(memory::LoadF32(v + 4), 0.0f);
    memory::StoreF32(out, 1.0f);
    memory::StoreF32(out + 4, 0.0f);
    return out;
  });
  std::vector<float> hits;
  size_t next = 0;
  // Always answers true, so the distance it writes decides the outcome. Once the script runs out
  // it writes -1, which counts as a miss.
  Fake<Cdecl, bool(uint32_t, uint32_t, uint32_t)>(0x39BBF, [&](uint32_t ray, uint32_t circle, uint32_t t) {
    // The circle's radius is the 1.5 that the hero's slot 5 answers.
    EXPECT_EQ(memory::LoadF32(circle + 8), 1.5f);
    Log("ray " + HzNum(memory::LoadF32(ray)));
    memory::StoreF32(t, next < hits.size() ? hits[next++] : -1.0f);
    return true;
  });
  Fake<Thiscall, uint32_t(uint32_t, int32_t)>(0x69B33, [this](uint32_t h, int32_t s) {
    Log("request " + Name(h) + " " + std::to_string(s));
    return 0u;
  });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x48E4A, [this](uint32_t t, uint32_t a, float lo, float hi, uint32_t k, uint32_t extra, uint32_t amountOut,
                      uint32_t resultOut, uint32_t impulse) {
        EXPECT_EQ(extra | amountOut | resultOut | impulse, 0u) << "no further flags, no outputs, no impulse";
        Log("damage " + Name(t) + " " + std::to_string(a) + " " + HzNum(lo) + " " + HzNum(hi) + " " + std::to_string(k));
        return 1u;
      });
  // Beam 0: t = L exactly (no hit, latch kept); beam 1: inside (hit); beam 2: inside again
  // (latched); beam 3: behind (latch cleared); beam 4: inside (hit again).
  hits = {10.0f, 4.0f, 4.0f, 0.0f, 9.5f};
  memory::Store16(self + 4, 0x100);
  Update();
  EXPECT_EQ(Count("emit 4532C8"), 12);
  EXPECT_EQ(Count("ray"), 12);  // one hero: the empty slot is passed over
  // Two hits out of three distances inside the beam: the latch swallows the one at beam 2 until
  // beam 3 clears it.
  EXPECT_EQ(Matching("damage"), (std::vector<std::string>{"damage hero 0 7 7 0", "damage hero 0 7 7 0"}));
  EXPECT_EQ(Matching("request"), (std::vector<std::string>{"request hero 2", "request hero 2"}));
  // The particle sits at the far end of the beam: node (11, 20, 1) plus 10 along x.
  EXPECT_EQ(Matching("emit")[0], "emit 4532C8 21,20,1 0,0,0 0");
  // From heading 0x100 to 0x196, a turn of 0x96 in one update.
  EXPECT_EQ(Matching("turn"), (std::vector<std::string>{"turn self 196"}));
  EXPECT_EQ(B().latch[0], 0);  // cleared by the later beams that miss
  // Every beam exactly at L: no hit, and a set latch stays set.
  for (uint8_t latch : {0, 1}) {
    hits.assign(12, 10.0f);
    next = 0;
    B().latch[0] = latch;
    calls.clear();
    Update();
    EXPECT_EQ(Count("damage"), 0);
    EXPECT_EQ(B().latch[0], latch);
  }
  // Both heroes: 24 ray tests.
  memory::Store32(0x44A944, hero);
  hits.clear();
  calls.clear();
  Update();
  EXPECT_EQ(Count("ray"), 24);
}

// Covers what mode 'E' does besides hitting: the lines of the draw routine and the lookup of the
// loop sound.
TEST_F(BeamEmitterTest, ModeESoundAndDrawnLines) {
  B().mode = 'E';
  // Beam b's node at (b, 0, 1): its way from the object (10, 20) is (b - 10, -20, 0), made (0, 1, 0).
  int32_t beam = -1;
  Fake<Cdecl, void(uint32_t, int32_t, uint32_t)>(0xCFBF0, [this, &beam](uint32_t o, int32_t b, uint32_t out) {
    EXPECT_EQ(o, self);
    beam = b;
    memory::Ref<math::Vec3f>(out) = {float(b), 0.0f, 1.0f};
  });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [&beam](uint32_t v, uint32_t out) {
    const math::Vec3f a = memory::Ref<math::Vec3f>(v);
    EXPECT_EQ(a.x, float(beam) - 10.0f);
    EXPECT_EQ(a.y, -20.0f);
    EXPECT_EQ(a.z, 0.0f);
    memory::Ref<math::Vec3f>(out) = {0.0f, 1.0f, 0.0f};
    return out;
  });
  Fake<Thiscall, void(uint32_t)>(0xDABA7, [this](uint32_t o) { Log("base draw " + Name(o)); });
  Fake<Cdecl, void(float, float, float, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                   uint32_t, uint32_t, uint32_t)>(
      0x5E834, [this](float ax, float ay, float az, float bx, float by, float bz, uint32_t r1, uint32_t g1, uint32_t b1,
                      uint32_t a1, uint32_t r2, uint32_t g2, uint32_t b2, uint32_t a2, uint32_t v) {
        Log("line " + HzNum(ax) + "," + HzNum(ay) + "," + HzNum(az) + " " + HzNum(bx) + "," + HzNum(by) + "," +
            HzNum(bz) + " " + std::to_string(r1) + " " + std::to_string(g1) + " " + std::to_string(b1) + " " +
            std::to_string(a1) + " " + std::to_string(r2) + " " + std::to_string(g2) + " " + std::to_string(b2) + " " +
            std::to_string(a2) + " " + std::to_string(v));
      });
  directions = {{0.0f, 0.0f, 1.0f}};
  Call<Thiscall, void(uint32_t)>(0xFABC8, self);
  EXPECT_EQ(calls.front(), "base draw self");
  // Fifteen lines for each of the twelve beams, each with its own random direction.
  EXPECT_EQ(Count("line"), 180);
  EXPECT_EQ(directionDraws, 180);
  EXPECT_EQ(Matching("line")[15], "line 1,0,2 1,10,2 50 50 12 128 255 0 0 64 0");
  B().mode = 'D';
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0xFABC8, self);
  // In mode 'D' the draw routine adds nothing to the base drawing.
  EXPECT_EQ(calls, (std::vector<std::string>{"base draw self"}));
  // The loop sound is looked up until found, then held; while its pack does not hold it, it is
  // named, once.
  PlantString(0x1C74E8, "beam_sounds");
  PlantString(0x1C7518, "beam_hum");
  B().mode = 'E';
  // Keyed by the address of the sample name, so this lookup alone fails.
  missingItems[0x1C7518] = true;
  memory::Store32(0x44A88C, 0);
  memory::Store32(0x44A944, 0);
  calls.clear();
  Update();
  Update();
  // A failed lookup is not remembered: each update tries again, while the message below appears
  // only once.
  EXPECT_EQ(Count("find item 1C74E8 1C7518 1"), 2);
  EXPECT_EQ(B().loopItem, 0u);
  const std::vector<std::string> named = {"error: objects: the pack beam_sounds holds no sample beam_hum\n"};
  EXPECT_EQ(core_testing::MissingItemLines(LogLines()), named);
  missingItems.clear();
  calls.clear();
  Update();
  Update();
  EXPECT_EQ(Count("find item"), 1);
  // The message lines are not cleared with the call log, so the same single line shows that the
  // successful lookup added no new one.
  EXPECT_EQ(core_testing::MissingItemLines(LogLines()), named);
  EXPECT_EQ(Matching("hold"), (std::vector<std::string>{"hold 80"}));
  // 0x50 is the 80 in the "hold" entry, kept so that the teardown can stop the sound.
  EXPECT_EQ(B().loopHandle, 0x50);
}

// An inactive object must stop after the one activation question; alwaysActive skips the question,
// although the fake would still answer no.
TEST_F(BeamEmitterTest, ActivationGatesTheUpdate) {
  B().mode = 'E';
  B().loopItem = 0x99;
  active = false;
  Update();
  EXPECT_EQ(calls, (std::vector<std::string>{"activation 600"}));
  B().alwaysActive = 1;
  B().shaking = 1;
  // Past the first frame and with the guard set, so the shaking neither moves the origin nor
  // clears it.
  B().shakeFrames = 3;
  PlantU32(0x4537A8, 1);
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x5A119, [this](uint32_t o, uint32_t out) {
    EXPECT_EQ(o, self);
    // Leaves the vector as it found it, which is enough because this test does not look at
    // positions.
    return out;
  });
  calls.clear();
  Update();
  EXPECT_EQ(Count("activation"), 0);
  EXPECT_EQ(Count("frame self 1"), 1);
}

// Walks ReceiveDamage through fractions on both sides of its two limits and through a maximum of
// 0, where the division gives no ordinary number.
TEST_F(BeamEmitterTest, DamageShakesThenBursts) {
  Fake<Thiscall, void(uint32_t, uint32_t)>(0xDBD5E, [this](uint32_t o, uint32_t r) { Log("living " + Name(o) + " " + HzHex(r)); });
  Fake<Cdecl, void(float, float, float, float, uint32_t, float, float, float)>(
      0x4087C, [this](float x, float y, float z, float s, uint32_t d, float a, float b, float cc) {
        Log("burst " + HzNum(x) + "," + HzNum(y) + "," + HzNum(z) + " " + HzNum(s) + " " + HzHex(d) + " " + HzNum(a) +
            " " + HzNum(b) + " " + HzNum(cc));
      });
  Fake<Cdecl, void(uint32_t, float)>(0xEF83F, [this](uint32_t p, float s) {
    Log("pair " + HzNum(memory::LoadF32(p + 8)) + " " + HzNum(s));
  });
  // Not a real object. That is enough, because the handle fake returns the word as it is and the
  // retire fake only logs it.
  B().source = 0x5000;
  names = {{0x5000, "source"}};
  struct Case {
    double health, maximum;
    uint32_t low;
    bool shakes, bursts;
  };
  // 5 of 40 is 0.125, below 0.25 but above 0, so it shakes only; 0 of 40 does both. State bit
  // 0x800000 bursts at 0.75 without shaking. 5 / 0 is plus infinity and passes neither limit.
  const std::vector<Case> cases = {
      {30.0, 40.0, 0, false, false},  {5.0, 40.0, 0, true, false},   {0.0, 40.0, 0, true, true},
      {30.0, 40.0, 0x800000, false, true}, {0.0, 0.0, 0, false, false},  // NaN: nothing
      {5.0, 0.0, 0, false, false},    {-5.0, 0.0, 0, true, true},    // -inf: below both
  };
  for (const Case& k : cases) {
    health = k.health;
    maximum = k.maximum;
    memory::Ref<core::GameObject>(self).stateMaskLow = k.low;
    B().shaking = 0;
    calls.clear();
    Call<Thiscall, void(uint32_t, uint32_t)>(0xFADD9, self, 0x8888);
    EXPECT_EQ(calls.front(), "living self 8888");
    EXPECT_EQ(B().shaking, k.shakes ? 1 : 0) << k.health << "/" << k.maximum;
    // Two retire calls make a burst: the source and the object itself. The spinner handle is empty
    // and must not add a third.
    EXPECT_EQ(Count("retire"), k.bursts ? 2 : 0) << k.health << "/" << k.maximum;
  }
  // The log is cleared for each case, so these three checks see the last one, with its fraction of
  // minus infinity.
  EXPECT_EQ(Matching("burst"), (std::vector<std::string>{"burst 10,20,0 4 4531C0 0 0 0.5"}));
  EXPECT_EQ(Matching("pair"), (std::vector<std::string>{"pair 1.5 2"}));
  EXPECT_EQ(Matching("retire"), (std::vector<std::string>{"retire source", "retire self"}));
}

TEST_F(BeamEmitterTest, ConstructsBothModes) {
  // Set by hand because the fake base constructor below fills in only the position and the
  // heading.
  memory::Ref<core::GameObject>(self).objectHeight = 6.0f;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
      0xDA58E, [this](uint32_t o, uint32_t name, float x, float y, float z, uint32_t props) {
        Log("world object " + HzHex(name) + " " + HzNum(x) + "," + HzNum(y) + "," + HzNum(z) + " " + HzHex(props));
        memory::Ref<core::GameObject>(o).position = {x, y, z};
        memory::Store16(o + 4, 0x4321);
        return o;
      });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x13C94, [this](uint32_t h, uint32_t from) {
    // Accepts the handles at +308 and +312 and no other; the held handle at +316 has its own
    // initialiser.
    EXPECT_EQ(h, self + 308 + (h == self + 308 ? 0 : 4));
    EXPECT_EQ(from, 0u);
    memory::Store32(h, 0);
    return h;
  });
  Fake<Thiscall, uint32_t(uint32_t)>(0x13C80, [](uint32_t h) {
    memory::Store32(h, 0);
    return h;
  });
  Fake<Cdecl, bool(uint32_t)>(0x337A7, [this](uint32_t o) {
    Log("marker " + Name(o));
    return true;
  });
  // Both spawn calls return this one object, so its mask is written twice with the same result.
  const uint32_t part = Emitter({0, 0, 0});
  names = {{part, "part"}};
  Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t, uint32_t)>(
      0x59653, [&](uint32_t name, float x, float y, float z, int32_t h, uint32_t props) {
        Log("spawn " + HzHex(name) + " " + HzNum(x) + "," + HzNum(y) + "," + HzNum(z) + " " + HzHex(uint32_t(h)) + " " +
            std::to_string(props != 0));
        return part;
      });
  PlantString(0x1C73E8, "always");
  PlantString(0x1C6DB4, "target");
  const uint32_t props = Properties({"always=1", "target=gate"});
  // Covers everything behind the base, 248 to 343, so a field the constructor skips still shows
  // 0x6B.
  memory::FillGuest(self + 248, 0x6B, 96);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, int32_t)>(
                0xFF92E, self, 0x4E4E, 1.0f, 2.0f, 3.0f, props, 0x1244)),
            self);
  EXPECT_EQ(memory::Load32(self), 0x1C7424u);
  EXPECT_EQ(B().targetVtable, 0x1C74DCu);
  EXPECT_EQ(B().linked | B().secondList, 0u);
  EXPECT_EQ(B().slot, -1);
  EXPECT_EQ(B().mode, 'D');
  EXPECT_EQ(B().alwaysActive, 1);
  EXPECT_EQ(B().loopHandle, -1);
  EXPECT_EQ(B().topPoint.z, 7.0f);  // 3 + (6 - 2)
  EXPECT_EQ(memory::ReadGuestCString(B().targetName, 16), "gate");
  EXPECT_EQ(B().source, part);
  EXPECT_EQ(B().charge, 0);
  EXPECT_EQ(B().latch[0], 0x6B);  // mode 'E' only
  EXPECT_EQ(Matching("spawn"), (std::vector<std::string>{"spawn 1C7408 1,2,3 4321 1", "spawn 1C73F4 1,2,3 4321 1"}));
  const std::string o = HzHex(self), p = HzHex(part);
  // The second entry still has 0x1000 in its low word, so adding the high bit must not lose what
  // was set just before.
  EXPECT_EQ(Matching("mask"), (std::vector<std::string>{"mask " + o + " 1000 0", "mask " + o + " 1000 10",
                                                        "mask " + p + " 4000000 0", "mask " + p + " 4000000 0"}));
  EXPECT_EQ(calls.back(), "marker self");
  calls.clear();
  // Starts at 88 this time and so wipes part of the base too; the state mask is then set to 0 so
  // that the constructor starts from known flags.
  memory::FillGuest(self + 88, 0x6B, 256);
  memory::Ref<core::GameObject>(self).stateMaskLow = 0;
  memory::Ref<core::GameObject>(self).stateMaskHigh = 0;
  Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, int32_t)>(0xFF92E, self, 0x4E4E, 1.0f,
                                                                                      2.0f, 3.0f, props, 'E');
  EXPECT_EQ(Count("spawn"), 0);
  EXPECT_EQ(B().latch[0] | B().latch[1], 0);
  EXPECT_EQ(memory::Ref<core::GameObject>(self).drawRadius, 255);
  // The properties still contain "always=1", which only mode 'D' reads.
  EXPECT_EQ(B().alwaysActive, 0);
  // Two untouched fill bytes: mode 'E' does not initialise the mode 'D' counters.
  EXPECT_EQ(B().charge, 0x6B6B);
}

TEST_F(BeamEmitterTest, SpawnTargetMethods) {
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0xFFBD5, self)), self + 248);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0xFFBD5, 0)), 0u);
  B().targetName = 0x7654;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0xFADD5, self + 248)), 0x7654u);
  // IsOwnPart: an empty handle answers the null object.
  B().source = 0;
  B().spinner = 0x5000;
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(0xFAF06, self, kNullObject)), 1);
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(0xFAF06, self, 0x5000)), 1);
  // Address 0 matches neither handle, since the empty one resolves to the null object.
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(0xFAF06, self, 0)), 0);
  // Freezing the first linked object; nothing with an empty list.
  Call<Thiscall, void(uint32_t)>(0xFAD7B, self + 248);
  EXPECT_TRUE(calls.empty());
  const uint32_t linked = Emitter({0, 0, 0});
  names = {{linked, "linked"}};
  const uint32_t node = Alloc(16);
  // This node has no partner, so its own +12 is where the object is found.
  memory::Store32(node + 12, linked);
  B().linked = node;
  memory::Ref<core::GameObject>(linked).stateMaskLow = 0x1;
  Call<Thiscall, void(uint32_t)>(0xFAD7B, self + 248);
  // The 0x1 set before is still there: 0x1 | 0x200200 = 0x200201.
  EXPECT_EQ(calls, (std::vector<std::string>{"show linked linked 1", "pose linked FFFE",
                                             "mask " + HzHex(linked) + " 200201 0"}));
}

// Takes the object down through the target part's deleting destructor and checks the whole
// sequence of releases in order.
TEST_F(BeamEmitterTest, TeardownHandsTheHeldObjectToTheNearerHero) {
  const uint32_t held = Emitter({0, 0, 0}), linked = Emitter({0, 0, 0});
  names = {{held, "held"}, {linked, "linked"}};
  // With every bit set, the logged FFDFFDFF shows exactly which two bits the teardown clears.
  memory::Ref<core::GameObject>(held).stateMaskLow = 0xFFFFFFFF;
  B().held = held;
  B().trail = 0x7A;
  B().slot = 2;
  B().loopItem = 0x99;
  B().loopHandle = 0x33;
  const uint32_t node = Alloc(16), empty = Alloc(16);
  // The second node has no object; it must be walked without a second retire call.
  memory::Store32(node, empty);
  memory::Store32(node + 12, linked);
  B().linked = node;
  Fake<Cdecl, void(uint32_t)>(0x5EC39, [this](uint32_t t) { Log("release trail " + HzHex(t)); });
  Fake<Cdecl, uint32_t(int32_t)>(dispatch::TitleEntry(14, 0xC10), [this](int32_t s) {
    Log("occupied? " + std::to_string(s));
    return 1u;
  });
  Fake<Cdecl, void(int32_t, uint8_t)>(dispatch::TitleEntry(14, 0xC15), [this](int32_t s, uint8_t r) {
    Log("slot off " + std::to_string(s) + " " + std::to_string(r));
  });
  Fake<Cdecl, uint32_t(uint32_t)>(0x528A8, [this](uint32_t h) {
    Log("release links " + std::to_string(h - self));
    return 0u;
  });
  Fake<Thiscall, void(uint32_t)>(0xF799A, [this](uint32_t p) { Log("~target " + std::to_string(p - self)); });
  Fake<Thiscall, void(uint32_t)>(0xD9E96, [this](uint32_t o) { Log("~world object " + Name(o)); });
  // Only logs, so the fields can still be read after the delete.
  Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t o) { Log("delete " + Name(o)); });
  // Passes the part's address and bit 0, and expects the address of the whole object back, 248
  // bytes lower.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xFFBE4, self + 248, 1)), self);
  // The order is part of the check: the held object is unfrozen before it is engaged, its handle
  // is emptied before the links are released, and the target part goes before the base. Handle
  // 0x33 appears as 51.
  EXPECT_EQ(calls, (std::vector<std::string>{"release trail 7A", "retire linked", "occupied? 2", "slot off 2 0",
                                             "mask " + HzHex(held) + " FFDFFDFF 0", "engage held 3 0", "handle 316 0",
                                             "stop 51",
                                             "release links 316", "release links 312", "release links 308",
                                             "~target 248", "~world object self", "delete self"}));
  EXPECT_EQ(B().loopHandle, 0);
  EXPECT_EQ(memory::Load32(self), 0x1C7424u);
}

}  // namespace
}  // namespace world
