/*
 * Runs power 25's descriptor and instance through their bound guest addresses, with the beam, ray,
 * handle, animation and sound routines replaced by fakes. SetUp plants round constants and stats,
 * so that the expected numbers can be worked out by hand, and gives the hero, the targets and the
 * null object one shared virtual table. The fakes write to two lists, log for starts, sounds and
 * releases and draws for what Draw puts out, and comparing them checks the order of calls too.
 * Create has to run before Update, Draw or Destroy, because it sets the instance they work on.
 */
#include "title/powers/power25.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "title/powers/test_powers.h"
#include "title/core/game_object.h"
#include "title/state/session.h"

namespace powers {
namespace {

using namespace testing_powers;

// Guest addresses for the fakes behind virtual slots. The tables below hold these addresses, so a
// slot call made by the power lands in the fake.
constexpr uint32_t kP25TestPosition = 0x0F9000;
constexpr uint32_t kP25TestHeading = 0x0F9010;
constexpr uint32_t kP25TestRadius = 0x0F9020;
constexpr uint32_t kP25TestHeight = 0x0F9030;
constexpr uint32_t kP25TestHeightScale = 0x0F9040;
constexpr uint32_t kP25TestRenderPart = 0x0F9050;
constexpr uint32_t kP25TestModel = 0x0F9060;
constexpr uint32_t kP25TestList = 0x0F9070;
constexpr uint32_t kP25TestFind = 0x0F9080;
constexpr uint32_t kP25TestTurn = 0x0F9090;
constexpr uint32_t kP25TestEnd = 0x0F90A0;
constexpr uint32_t kP25TestDelete = 0x0F90B0;
// The stat keys the power asks for; SetUp gives each a value for level 2, the level Create passes.
constexpr uint32_t kP25Named00 = 0x1BD48C, kP25Named02 = 0x1BD494, kP25Named05 = 0x1BD4B4, kP25Named14 = 0x1BD564;

// Holds the fake world of one hero: its components, what the ray finds, its own beam, and the
// records of what the power did.
class Power25Test : public PowersTest {
 protected:
  void SetUp() override {
    PowersTest::SetUp();
    PlantString(0x1BB51C, "reachbeam");
    PlantString(0x1BF1A0, "Reach Beam");
    PlantString(0x1BF1B4, "the reach");
    PlantU32(0x1BF17C + 4 * kDescriptorCostSlot, kDescriptorEnergyCostAt);
    // Slot 1 of the instance's table is the end call, which UpdateLinger makes through the virtual
    // table.
    PlantU32(0x1BF1D4 + 4 * 1, kP25TestEnd);
    // Names are plain numbers here, each different, so the log shows which of the four words was
    // read.
    PlantU32(0x1E425C, 0x7701);  // wind-up names
    PlantU32(0x1E4260, 0x7702);
    PlantU32(0x1E4264, 0x7703);  // start sound
    PlantU32(0x1E4268, 0x7704);  // miss sound
    PlantU32(0x1E376C, 0xFF00AA55);
    PlantF32(0x1B49C0, 0.2f);
    PlantF32(0x1B4A24, 0.3f);
    PlantF32(0x1B49DC, 0.5f);  // wind-up: 20 frames x 0.5 = 10 updates
    PlantF32(0x1BF11C, 1.5f);
    PlantF32(0x1BF120, 2.5f);
    PlantF32(0x1BF128, 3.5f);
    // The reach scale: with the stat of 3 it gives beam A the rate 30, and it shows up as 10 in
    // the kind-3 and kind-4 starts.
    PlantF32(0x1B4994, 10.0f);
    PlantF32(0x1BF1CC, 4.5f);
    PlantF32(0x1B4948, 6.0f);
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1BF1C8, 7.5f);
    PlantF32(0x1B4978, 8.5f);
    PlantF32(0x1B9CA8, 0.25f);  // beam A from update 2 of 10
    PlantF32(0x1BF1C4, 0.75f);  // beam B from update 7 of 10
    // As the z of the up vector in Draw this also shapes beam C's frame, so it must not be zero.
    PlantF32(0x1B47FC, 1.0f);

    descriptor = kPower25Descriptor;
    Call<Thiscall, uint32_t(uint32_t)>(kPower25ConstructAt, descriptor);
    // The stats are looked up under this name, so it must be in the descriptor before an instance
    // is built. The four bytes include the terminator.
    memory::CopyToGuest(descriptor + 784, "p25", 4);
    SetStat("p25", kEnergyCostStat, 2, 6.0f);
    SetStat("p25", kP25Named00, 2, 3.0f);  // reach rate 30
    SetStat("p25", kP25Named02, 2, 12.5f);
    // Has a fraction on purpose: 4.75 is truncated to 4 and passed on less one, so the chain beam
    // must get 3.
    SetStat("p25", kP25Named05, 2, 4.75f);
    SetStat("p25", kP25Named14, 2, 9.25f);

    // 48 entries, because the highest slot the power calls is 47. Slots without a fake stay 0.
    std::vector<uint32_t> slots(48, 0);
    slots[1] = kP25TestPosition, slots[3] = kP25TestHeading, slots[5] = kP25TestRadius, slots[7] = kP25TestHeight,
    slots[15] = kP25TestHeightScale, slots[38] = kP25TestRenderPart, slots[41] = kP25TestList, slots[47] = kP25TestTurn;
    objectTable = Table(slots);
    memory::Store32(hero, objectTable);
    // The position fake gives the address of the vector at +200, so each object made for these
    // tests needs one there.
    memory::Ref<math::Vec3f>(hero + 200) = {1, 2, 3};
    Fake<Thiscall, uint32_t(uint32_t)>(kP25TestPosition, [](uint32_t o) { return o + 200; });
    // Heading 0 makes straight ahead the +x direction, which keeps the aim without a target easy
    // to compute.
    Fake<Thiscall, uint32_t(uint32_t)>(kP25TestHeading, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return 0u;
    });
    Fake<Thiscall, float(uint32_t)>(kP25TestRadius, [](uint32_t o) {
      EXPECT_EQ(o, core::kNullGameObject);  // asked of the empty handle's null object
      return 6.0f;
    });
    // A target's centre height: only targets are asked.
    Fake<Thiscall, float(uint32_t)>(kP25TestHeight, [this](uint32_t o) {
      EXPECT_NE(o, hero);
      return 4.0f;
    });
    Fake<Thiscall, float(uint32_t)>(kP25TestHeightScale, [this](uint32_t o) {
      EXPECT_NE(o, hero);
      return 3.0f;
    });
    // Only x is kept; the targets share y and z, so x is enough to tell which one the hero turned
    // to.
    Fake<Thiscall, void(uint32_t, uint32_t, float, float, float)>(
        kP25TestTurn, [this](uint32_t o, uint32_t zero, float x, float, float) {
          EXPECT_EQ(o, hero);
          EXPECT_EQ(zero, 0u);
          turns.push_back(x);
        });
    // The render part has a table of its own, whose slot 1 gives the model. The model is just a
    // token that the node-point fake checks.
    renderPart = Alloc(8);
    memory::Store32(renderPart, Table({0, kP25TestModel}));
    Fake<Thiscall, uint32_t(uint32_t)>(kP25TestRenderPart, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return renderPart;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(kP25TestModel, [this](uint32_t r) {
      EXPECT_EQ(r, renderPart);
      return 0x6600u;
    });
    componentList = Alloc(8);
    memory::Store32(componentList, Table({0, 0, kP25TestFind}));
    // The hero's components (every list asked is the hero's).
    Fake<Thiscall, uint32_t(uint32_t)>(kP25TestList, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return componentList;
    });
    // A type that a test has not put into components is reported as 0, which the power reads as
    // not carried.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kP25TestFind, [this](uint32_t l, uint32_t type) {
      EXPECT_EQ(l, componentList);
      const auto it = components.find(type);
      return it == components.end() ? 0u : it->second;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kP25TestDelete, [this](uint32_t k, uint32_t flags) {
      log.push_back("delete " + std::to_string(k) + " " + std::to_string(flags));
      return k;
    });
    // Counts the end calls but leaves the instance alone, so a test can look at it or destroy it
    // afterwards.
    Fake<Thiscall, void(uint32_t)>(kP25TestEnd, [this](uint32_t o) {
      EXPECT_EQ(o, instance);
      ++ends;
    });

    // The power-use state holds the running instance until its destructor detaches it.
    FakeActivation(instance);
    Fake<Thiscall, uint32_t(uint32_t)>(0x10476F, [](uint32_t s) { return memory::Load32(s + 28); });
    FakeOwnerRelease();
    // The hero's own beam: 40 points and the floats 1.25, 2.25, 3.25 and 4.25. They all differ, so
    // the log of a built beam shows whether each argument came from the right field.
    ownBeam = Alloc(kPowerBeamSize);
    memory::Store32(ownBeam, 40);
    for (uint32_t i = 1; i < 5; ++i) memory::StoreF32(ownBeam + 4 * i, float(i) + 0.25f);
    Hero().powerBeam = ownBeam;

    // The pack lookup hands the name straight back, so the number of an animation or sound in the
    // log is the planted name.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t, uint32_t item, uint32_t) { return item; });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t)>(
        0x14484, [this](uint32_t player, uint32_t clip, float, float, uint32_t flags) {
          EXPECT_EQ(player, hero + 164);
          log.push_back("play " + std::to_string(clip) + " " + std::to_string(flags));
          return 1u;
        });
    // The result comes back in xmm0, hence the separate calling convention. Only the two wind-up
    // names may be asked for.
    Fake<guest::Conv<guest::kResultXmm0>, float(uint32_t)>(0x1476A, [this](uint32_t clip) {
      EXPECT_TRUE(clip == 0x7701 || clip == 0x7702) << "the wind-up's length: " << clip;
      return animationLength;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t sound, uint32_t emitter, float volume) {
      EXPECT_EQ(emitter, hero);
      EXPECT_EQ(volume, 1.0f);
      log.push_back("sound " + std::to_string(sound));
      return 1;
    });
    Fake<Cdecl, void(uint32_t)>(0x590FF, [](uint32_t mask) {
      EXPECT_EQ(memory::Load32(mask), 0x820200u);
      EXPECT_EQ(memory::Load32(mask + 4), 0x20u);
    });
    Fake<Cdecl, void()>(0x59128, [] {});
    // Stands in for the ray and checks its fixed arguments. The radius of 30 is beam A's rate, so
    // it also proves that the constructor set the length before the first update.
    Fake<Cdecl, void(float, float, float, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, float,
                     uint32_t)>(0xE5AB8, [this](float, float, float, uint32_t, float radius, float range, uint32_t low,
                                                uint32_t high, uint32_t out, uint32_t, float, uint32_t front) {
      EXPECT_EQ(radius, 30.0f);
      EXPECT_EQ(range, 6.0f);
      EXPECT_EQ(low, 0u);
      EXPECT_EQ(high, 16u);
      EXPECT_EQ(front, 1u);
      uint32_t next = 0;
      // Built from the back, so that walking the list meets the objects in the order of found.
      // Next at +0 and the object at +12 is the layout the wind-up reads.
      for (auto it = found.rbegin(); it != found.rend(); ++it) {
        const uint32_t node = Alloc(16);
        memory::Store32(node, next);
        memory::Store32(node + 12, *it);
        next = node;
      }
      memory::Store32(out, next);
    });
    // Also called for the wind-up's local ray list. Only the release of the instance's handle at
    // +464 is logged, or each update would add an entry.
    Fake<Cdecl, void(uint32_t)>(0x528A8, [this](uint32_t head) {
      if (head == instance + 464) log.push_back("release target");
      memory::Store32(head, 0);
    });
    Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
        0x56A71, [](uint32_t model, float, float, float, int32_t, uint32_t, int32_t node, uint32_t out, uint32_t, float) {
          EXPECT_EQ(model, 0x6600u);
          EXPECT_EQ(node, 1);
          // The point of node 1, from which an aim without a target starts.
          memory::Ref<math::Vec3f>(out) = {2, 0, 5};
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(0x5A2E5, [](uint32_t m, uint32_t, int32_t node) {
      for (uint32_t i = 0; i < 9; ++i) memory::StoreF32(m + 4 * i, 0.0f);
      // The matrix carries its node number as the x of its position. The advance fake logs that x,
      // so 17.000000 in draws means the beam was given node 17's matrix.
      memory::Ref<math::Vec3f>(m + 36) = {float(node), 1.0f, 2.0f};
      return m;
    });
    // Angles are 16-bit, with 65536 to a full turn.
    Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t a) { return std::cos((a & 0xFFFF) * 6.283185307179586 / 65536); });
    Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) { return std::sin((a & 0xFFFF) * 6.283185307179586 / 65536); });
    // Writes the unit vector both in place and to out, because Draw goes on with the vector it
    // passed in. A zero vector is left as it is.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      math::Vec3f& p = memory::Ref<math::Vec3f>(v);
      const float l = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
      if (l > 0) p = {p.x / l, p.y / l, p.z / l};
      memory::Ref<math::Vec3f>(out) = p;
      return out;
    });
    // In these fakes a handle is one word holding the object's address, and 0 is empty. A test can
    // therefore lose a target by storing 0.
    Fake<Thiscall, uint32_t(uint32_t)>(0x13C80, [](uint32_t h) {
      memory::Store32(h, 0);
      return h;
    });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0xD0246, [](uint32_t h, uint32_t t) { memory::Store32(h, t); });
    Fake<Cdecl, uint32_t(uint32_t)>(0xCE880, [](uint32_t h) {
      return memory::Load32(h) != 0 ? memory::Load32(h) : core::kNullGameObject;
    });
    // The null object needs the table as well, since a miss asks it for its radius.
    memory::Store32(core::kNullGameObject, objectTable);
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x2BDFB, [](uint32_t h, uint32_t from) {
      memory::Store32(h, memory::Load32(from));
      return h;
    });
    Fake<Cdecl, bool(uint32_t, float, uint32_t, float, float, int32_t)>(
        0x36B02, [this](uint32_t o, float value, uint32_t target, float range, float duration, int32_t count) {
          EXPECT_EQ(o, hero);
          EXPECT_EQ(Hero().powerBeam, ownBeam);  // given back before the chain beam takes it
          log.push_back("chain " + std::to_string(value) + " " + std::to_string(target) + " " + std::to_string(range) +
                        " " + std::to_string(duration) + " " + std::to_string(count));
          return false;  // refused: the power lingers all the same
        });

    // The beam record's routines: a recording fake that names each beam.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, float)>(
        0x67441, [this](uint32_t b, uint32_t a, float p, float rate, float q, float r) {
          log.push_back("new " + Name(b) + " " + std::to_string(a) + " " + std::to_string(p) + " " +
                        std::to_string(rate) + " " + std::to_string(q) + " " + std::to_string(r));
          // a built beam holds a point buffer of its count
          memory::Store32(b, 2);
          // Whatever count was asked for, the built beam gets 2 points of 24 bytes, hence the 48.
          // The second, (9, 8, 7), is the tip at which Draw places beam C.
          memory::Store32(b + kPowerBeamPoints, Alloc(48));
          memory::Ref<math::Vec3f>(memory::Load32(b + kPowerBeamPoints) + 24) = {9, 8, 7};
          return b;
        });
    Fake<Thiscall, void(uint32_t, float)>(0x64C58, [this](uint32_t b, float rate) {
      log.push_back("rate " + Name(b) + " " + std::to_string(rate));
      // The rate must really be stored: the wind-up reads it back for its ray and for the aim
      // without a target.
      memory::StoreF32(b + kPowerBeamRate, rate);
    });
    Fake<Thiscall, void(uint32_t)>(0x648D6, [this](uint32_t b) { log.push_back("stop " + Name(b)); });
    Fake<Thiscall, void(uint32_t, float, float)>(0x64F23, [this](uint32_t b, float a, float c) {
      log.push_back("kind1 " + Name(b) + " " + std::to_string(a) + " " + std::to_string(c));
    });
    Fake<Thiscall, void(uint32_t, float, float, int32_t)>(0x648DB, [this](uint32_t b, float a, float c, int32_t g) {
      log.push_back("kind3 " + Name(b) + " " + std::to_string(a) + " " + std::to_string(c) + " " + std::to_string(g));
    });
    Fake<Thiscall, void(uint32_t, float, uint32_t, uint32_t)>(0x65039, [this](uint32_t b, float rate, uint32_t n,
                                                                             uint32_t pair) {
      log.push_back("kind4 " + Name(b) + " " + std::to_string(rate) + " " + std::to_string(n) + " " +
                    std::to_string(memory::LoadF32(pair)) + " " + std::to_string(memory::LoadF32(pair + 4)));
      // Draw takes this rate as the distance by which beam A stops short of the target, so the
      // fake has to keep it.
      memory::StoreF32(b + kPowerBeamKind4Rate, rate);
    });
    Fake<Thiscall, void(uint32_t, float)>(0x6513B, [this](uint32_t b, float v) {
      log.push_back("kind5 " + Name(b) + " " + std::to_string(v));
    });
    Fake<Thiscall, void(uint32_t)>(0x64C0A, [this](uint32_t b) { log.push_back("free " + Name(b)); });
    // The x at +36 of the frame is the node number for beams drawn on a node.
    Fake<Thiscall, void(uint32_t, uint32_t, float)>(0x67B52, [this](uint32_t b, uint32_t frame, float) {
      draws.push_back("advance " + Name(b) + " " + std::to_string(memory::LoadF32(frame + 36)));
    });
    Fake<Thiscall, void(uint32_t, uint32_t, int32_t, float)>(0x66318, [this](uint32_t b, uint32_t colour, int32_t one,
                                                                            float) {
      EXPECT_EQ(colour, 0xFF00AA55u);
      EXPECT_EQ(one, 1);
      draws.push_back("draw " + Name(b));
    });
  }

  // Names a beam by its address. The offsets are those of the three beams inside the instance, so
  // a beam passed with a wrong address shows up as a question mark.
  std::string Name(uint32_t b) {
    if (b == ownBeam) return "own";
    if (b == instance + 80) return "A";
    if (b == instance + 208) return "B";
    if (b == instance + 336) return "C";
    return "?";
  }
  uint32_t Create() {
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      EXPECT_EQ(size, 468u);
      // The instance is set inside the allocation, before the constructor runs, because the fakes
      // called by the constructor already compare addresses with it.
      return instance = AllocFilled(size);
    });
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, int32_t)>(kPower25CreateInstanceAt,
                                                                                    descriptor, 2, hero, 0, 0);
  }
  // The four arguments are filler: Update does not read them, and the tests would show it if their
  // values mattered.
  void Update() {
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(kPower25InstanceUpdateAt, instance,
                                                                           0xCCCCCCCC, 0xCCCCCCCC, 0xCCCCCCCC, 0xCCCCCCCC);
  }
  void Draw() { Call<Thiscall, void(uint32_t)>(kPower25InstanceDrawAt, instance); }
  // Flags 0 runs the destructor without freeing, so operator delete needs no fake here.
  void Destroy() { Call<Thiscall, uint32_t(uint32_t, uint8_t)>(kPower25InstanceDeletingDestructorAt, instance, 0); }
  Power25Instance& P() { return memory::Ref<Power25Instance>(instance); }
  // An object the wind-up accepts, since its mask has bit 31 set. Its centre is at z 1 + 4 x 0.5 x
  // 3 = 7.
  uint32_t Target(float x) {
    const uint32_t o = Alloc(256);
    memory::Store32(o, objectTable);
    memory::Ref<math::Vec3f>(o + 200) = {x, 20, 1};
    masks[o] = 0x1000000000ull | 0x80000000u;
    return o;
  }
  // Runs the wind-up to its last update.
  void WindUp() {
    // Ten updates, from the animation length of 20 and the scale of 0.5; a test that changes
    // animationLength cannot use this helper.
    for (int i = 0; i < 10; ++i) Update();
    ASSERT_EQ(P().phase, 1);
  }

  uint32_t descriptor = 0, instance = 0, renderPart = 0, componentList = 0, objectTable = 0, ownBeam = 0;
  float animationLength = 20.0f;
  int ends = 0;
  // The hero's components by type address; a test adds one to make the hero shielded or to have it
  // replaced.
  std::map<uint32_t, uint32_t> components;
  // What the next ray casts will find, in list order. It can be changed between updates.
  std::vector<uint32_t> found;
  std::vector<float> turns;
  std::vector<std::string> log, draws;
};

TEST_F(Power25Test, DescriptorAndConstruction) {
  const PowerDescriptor& d = Descriptor(descriptor);
  EXPECT_EQ(d.vtable, 0x1BF17Cu);
  EXPECT_EQ(d.id, 25u);
  EXPECT_EQ(d.heroIndex, 3);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(d.flags[i], 0) << i;

  ASSERT_EQ(Create(), instance);
  EXPECT_EQ(P().base.vtable, 0x1BF1D4u);
  EXPECT_EQ(P().base.kind, 3);
  EXPECT_EQ(P().heroBeam, ownBeam);
  EXPECT_EQ(Hero().powerBeam, 0u);
  EXPECT_EQ(P().length, 10);
  EXPECT_EQ(P().phase, 0);
  // The exact sequence matters: the three beams are built before beam A's rate is set, and 2054 is
  // the play call's flags 0x806.
  EXPECT_EQ(log, (std::vector<std::string>{
                     "new A 40 1.250000 2.250000 3.250000 4.250000", "new B 25 1.500000 0.000000 2.500000 0.000000",
                     "new C 40 1.250000 2.250000 3.250000 4.250000", "rate A 30.000000",
                     "kind3 A 10.000000 4.500000 0", "play " + std::to_string(0x7701) + " 2054", "kind5 B 3.500000",
                     "sound " + std::to_string(0x7703)}));
}

TEST_F(Power25Test, TheVariantPlaysItsOwnWindUpAndAMissingAnimationEndsTheWindUpAtOnce) {
  memory::Store8(hero + kHeroVariant, 1);
  animationLength = 0.0f;
  Create();
  // Entry 5 follows three built beams, the rate and the kind-3 start.
  EXPECT_EQ(log[5], "play " + std::to_string(0x7702) + " 2054");
  EXPECT_EQ(P().length, 0);
  // One update is enough: the count becomes 1, which is not below the length of 0.
  Update();
  EXPECT_EQ(P().phase, 1);
}

TEST_F(Power25Test, PhasesWithATargetAndTheChainBeam) {
  Create();
  const uint32_t early = Target(50), last = Target(60), passive = Target(70);
  // Without bit 31 the object is found by the ray but is no target, even though it stands first in
  // the list.
  masks[passive] = 0x1000000000ull;
  found = {early};
  for (int i = 0; i < 9; ++i) Update();
  EXPECT_EQ(P().phase, 0);
  // On the tenth update the passive object is skipped and last is taken before early, so the first
  // fitting object in list order wins, not the one followed until then.
  found = {passive, last, early};
  log.clear();
  Update();
  // the hero turned each update; only the last update's target is kept
  EXPECT_EQ(turns, (std::vector<float>{50, 50, 50, 50, 50, 50, 50, 50, 50, 60}));
  EXPECT_EQ(P().target, last);
  EXPECT_EQ(P().phase, 1);
  EXPECT_EQ(P().length, 8);
  // aimed at the target's centre: z 1 + 4 x 0.5 x 3
  EXPECT_EQ(P().aim.x, 60.0f);
  EXPECT_EQ(P().aim.z, 7.0f);
  EXPECT_EQ(memory::Ref<math::Vec3f>(instance + 80 + kPowerBeamEnd).z, 7.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"kind4 C 10.000000 4 1.000000 0.000000", "kind1 A 7.500000 8.500000"}));

  // Seven updates leave the reach running and the hero still without its beam.
  for (int i = 0; i < 7; ++i) Update();
  EXPECT_EQ(P().phase, 1);
  EXPECT_EQ(Hero().powerBeam, 0u);
  log.clear();
  Update();  // the 8th update of the reach
  EXPECT_EQ(P().phase, 2);
  EXPECT_EQ(Hero().powerBeam, ownBeam);
  // Level 2, the kept target, the range 12.5 and the duration 9.25 from the stats, and 4 - 1 = 3
  // as the count.
  EXPECT_EQ(log, (std::vector<std::string>{"chain 2.000000 " + std::to_string(last) + " 12.500000 9.250000 3"}));

  // The linger ends only when the count is above 16, so sixteen updates must not end it.
  for (int i = 0; i < 16; ++i) Update();
  EXPECT_EQ(ends, 0);
  Update();  // the 17th update of the linger
  EXPECT_EQ(ends, 1);
}

TEST_F(Power25Test, AReachWithoutTargetMissesAndEnds) {
  Create();
  WindUp();
  // aimed straight ahead of node 1 at beam A's rate
  EXPECT_EQ(P().aim.x, 32.0f);
  EXPECT_EQ(P().aim.z, 5.0f);
  for (int i = 0; i < 7; ++i) Update();
  log.clear();
  Update();
  // Beam C's new rate of 3 is the null object's radius of 6 times 0.5.
  EXPECT_EQ(log, (std::vector<std::string>{"stop A", "sound " + std::to_string(0x7704),
                                           "kind4 C 3.000000 4 1.000000 0.000000"}));
  EXPECT_EQ(Hero().powerBeam, 0u);  // the destructor gives it back
  // With an empty handle the first update of the linger ends the power, without waiting for the
  // count.
  Update();
  EXPECT_EQ(ends, 1);
  log.clear();
  Destroy();
  EXPECT_EQ(Hero().powerBeam, ownBeam);
  // The handle goes first, then the beams in the reverse of their construction.
  EXPECT_EQ(log, (std::vector<std::string>{"release target", "free C", "free B", "free A"}));
}

TEST_F(Power25Test, ALostTargetEndsTheLinger) {
  Create();
  found = {Target(60)};
  WindUp();
  for (int i = 0; i < 8; ++i) Update();
  ASSERT_EQ(P().phase, 2);
  // Empties the handle as if the target had gone; the linger then ends after one update instead of
  // seventeen.
  memory::Store32(instance + 464, 0);
  Update();
  EXPECT_EQ(ends, 1);
}

TEST_F(Power25Test, AShieldedHeroChoosesNoTarget) {
  const uint32_t shield = Alloc(16);
  // The byte at +12 is what makes the component a shield; its mere presence would not do.
  memory::Store8(shield + 12, 1);
  components[0x1DE0DC] = shield;
  Create();
  found = {Target(60)};
  WindUp();
  // The ray does find an object, but the shield test comes before the choice, so the hero is not
  // even turned to it.
  EXPECT_TRUE(turns.empty());
  EXPECT_EQ(P().target, 0u);
}

TEST_F(Power25Test, TestFlag4RefusesBlockedOrShieldedHeroes) {
  const uint32_t shield = Alloc(16);
  struct Case {
    uint64_t mask;
    uint8_t shieldByte;
    bool withShield;
    // The four cases are a plain hero, state bit 38, a shield with its byte set, and a shield
    // whose byte is 0, which must pass like the plain hero.
    uint8_t expected;
  } cases[] = {{0x100000, 0, false, 1}, {0x4000000000ull | 0x100000, 0, false, 0}, {0x100000, 1, true, 0},
               {0x100000, 0, true, 1}};
  for (const Case& k : cases) {
    heroMask = k.mask;
    components.clear();
    if (k.withShield) components[0x1DE0DC] = shield;
    memory::Store8(shield + 12, k.shieldByte);
    EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kPower25TestFlag4At, descriptor, hero)), k.expected);
  }
  // no hero: the base's flag
  Descriptor(descriptor).flags[4] = 1;
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kPower25TestFlag4At, descriptor, 0u)), 1);
}

TEST_F(Power25Test, TheReplacedComponentIsDestroyedEvenWhenAllocationFails) {
  const uint32_t old = Alloc(16);
  // 21 entries, because the delete call sits in slot 20.
  memory::Store32(old, Table(std::vector<uint32_t>(21, 0)));
  SetSlot(old, 20, kP25TestDelete);
  components[0x1DE0B8] = old;
  Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [](uint32_t size) {
    EXPECT_EQ(size, 468u);
    return 0u;
  });
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, int32_t)>(kPower25CreateInstanceAt,
                                                                                      descriptor, 2, hero, 0, 0)),
            0u);
  EXPECT_EQ(log, (std::vector<std::string>{"delete " + std::to_string(old) + " 1"}));
  // The failed allocation returns before the constructor, so the hero's beam was never taken.
  EXPECT_EQ(Hero().powerBeam, ownBeam);
}

TEST_F(Power25Test, EveryEndingGivesTheHeroItsBeamBack) {
  // Ends the power before its first update, during the wind-up, and two updates into the reach (10
  // + 2 = 12). In all three the beam is still on loan.
  for (int reached : {0, 3, 12}) {
    Create();
    for (int i = 0; i < reached; ++i) Update();
    Destroy();
    EXPECT_EQ(Hero().powerBeam, ownBeam) << reached;
  }
}

TEST_F(Power25Test, DrawShowsBeamsByPhase) {
  Create();
  const uint32_t t = Target(60);
  Draw();  // update 0 of the wind-up: only the hero's beam, on node 17
  EXPECT_EQ(draws, (std::vector<std::string>{"advance own 17.000000", "draw own"}));
  draws.clear();
  // At count 7 of 10 both thresholds are met: beam A from 10 x 0.25 = 2.5, cut to 2, and beam B
  // from 7.5, cut to 7.
  for (int i = 0; i < 7; ++i) Update();
  Draw();  // update 7: beams A and B shown, the hero's beam on node 0
  EXPECT_EQ(draws, (std::vector<std::string>{"advance own 0.000000", "draw own", "advance A 1.000000", "draw A",
                                             "advance B 1.000000", "draw B"}));
  found = {t};
  // Updates 8 to 10 finish the wind-up with the target in view, so the next draw is in the reach.
  for (int i = 0; i < 3; ++i) Update();
  draws.clear();
  state::SessionMode = 1;  // frozen: drawn but not advanced
  Draw();
  EXPECT_EQ(draws, (std::vector<std::string>{"draw own", "draw A", "draw B", "draw C"}));
  // beam A ends short of the target's centre by beam C's first rate, towards node 0
  const math::Vec3f end = memory::Ref<math::Vec3f>(instance + 80 + kPowerBeamEnd);
  // From the target's centre (60, 20, 7) to node 0, which the matrix fake puts at (0, 1, 2). The
  // end lies 10 along this direction, beam C's rate from the wind-up.
  const math::Vec3f d = {0 - 60.0f, 1 - 20.0f, 2 - 7.0f};
  const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  EXPECT_NEAR(end.x, 60 + d.x / l * 10, 1e-3);
  EXPECT_NEAR(end.z, 7 + d.z / l * 10, 1e-3);
  // The mode is shared state that outlives the instance, so it is set back before the test goes
  // on.
  state::SessionMode = 0;
  for (int i = 0; i < 8; ++i) Update();
  ASSERT_EQ(P().phase, 2);
  draws.clear();
  Draw();  // linger with a target: nothing at all
  EXPECT_TRUE(draws.empty());
}

}  // namespace
}  // namespace powers
