/*
 * These tests run the guest routine at kMeleeUpdateAt on hand-built hero, pad and target objects
 * and check what it writes and which routines it calls. The fixture's SetUp plants vtables and
 * constants in guest memory and puts a fake at the address of each callee, and most fakes append
 * their arguments to vectors. A test sets the attack state through M(), plants the clock at
 * 0x2AFD58, calls Update with the pressed buttons and then compares the vectors and the guest
 * memory. Since the update compares the clock with startTick, endTick and nextHitTick, these have
 * to be set before the call. A Fake on an address that SetUp already covered takes its place for
 * that test.
 */
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/hero/hero_character.h"
#include "title/hero/hero_combat.h"
#include "title/hero/melee_attack_state.h"
#include "title/hero/player_slots.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// One call of the strike routine at 0x81C17. The target and knock fields are guest addresses, and
// knock is 0 when the strike carries no launch vector. The hit field is the flag word that the
// tests compare bit by bit or as a whole.
struct ComboStrike {
  uint32_t target, hit, knock;
};

// The defaults stand for a hero who reaches nobody, holds nothing, has no power request pending
// and meets no wall. A test changes just the answers it is about, either through a member that a
// fake reads (reach, staggerComponent) or by a new Fake on the same address.
class MeleeAttackUpdateTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    hero = Alloc(2048);
    // The attack state lies inside the hero's own block, 1216 bytes in, so offsets from hero and
    // from self reach the same memory. The block of 2048 bytes has to hold the state and the hero
    // fields up to offset 2044 that a later test plants.
    self = hero + 1216;
    pad = Alloc(56);
    list = Alloc(16);
    holder = Alloc(16);
    table = Alloc(8 * 120);
    target = Alloc(128);
    std::vector<uint32_t> slots(42, 0);
    slots[0] = 0x0F7000, slots[1] = 0x0F7001, slots[2] = 0x0F7002, slots[19] = 0x0F7019, slots[36] = 0x0F7036;
    slots[41] = 0x0F7041;
    const uint32_t vt = Alloc(4 * 42);
    // Every slot that is not named above is planted as 0, so the table shows which virtual calls
    // the default set-up provides for. The hero and the target share this table until HeroSlots
    // gives the hero one of its own.
    for (uint32_t k = 0; k < slots.size(); ++k) PlantU32(vt + 4 * k, slots[k]);
    PlantU32(hero, vt), PlantU32(target, vt);
    // The update receives self alone and finds its hero through this back pointer, so without it
    // none of the fakes that expect hero would see the right object.
    PlantU32(self + 4, hero);
    PlantU32(hero + 608, table);
    // Each 8-byte entry has a word of its own and a clip address that encodes the index: entry 62
    // holds clip 0x0E7000 + 62. The fakes subtract 0x0E7000 to get the animation number back, and
    // a later test subtracts 0x600 from the first word in the same way.
    for (uint32_t i = 0; i < 120; ++i) PlantU32(table + 8 * i + 4, 0x0E7000 + i), PlantU32(table + 8 * i, 0x600 + i);
    PlantU32(list, MakeVtable({0, 0, 0x0F7102, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0F7113}));
    // Slot 6 of the holder is answered with 0 below. The tests about carried loads replace this
    // table with one that also fills slot 2, through which the held object's handle is found.
    PlantU32(holder, MakeVtable({0, 0, 0, 0, 0, 0, 0x0F7206}));
    Hero(hero).player = 0;
    PlayerSlotOf(0).heroIndex = 1;
    PlayerSlotOf(0).hero = hero;
    PlayerSlotOf(0).attackSpeed = 1.0f;
    for (int b = 0; b < 5; ++b) PlantU32(0x2C43D8 + 8 * b, 1u << b);  // b0..b4 of player 0: A = 0x10, B = 0x8
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1B4A24, 0.5f);
    PlantF32(0x1B4944, 2.0f);
    PlantF32(0x1B47FC, -1.0f);
    PlantF32(0x1B4B34, 4.0f);
    PlantF32(0x1B4954, 1.0f / 65536.0f);
    // The player at hero + 164 begins with clip 54 as its current one. The cancel test relies on
    // it, because the fade it expects names clip 54 without any attack having been played first.
    PlantU8(hero + 168, 1);
    PlantU32(hero + 172, 0x0E7000 + 54);
    // At speed 1 a clip's frames equal ticks: the clip fake answers 20 frames, so an attack
    // started at tick 100 ends at 120.
    M().baseSpeed = M().speed = 1.0f;
    M().stepCount = 4;
    // The hero's and the target's slots (one table) check they are asked of one of the two; the
    // hero's own routines, its holder's, list's and stats' check they are asked of those.
    const auto either = [this](uint32_t o) { EXPECT_TRUE(o == hero || o == target) << std::hex << o; };
    Fake<Thiscall, uint32_t(uint32_t)>(0x0F7001, [](uint32_t o) { return o + 8; });
    Fake<Thiscall, void(uint32_t, int32_t)>(0x0F7002, [this](uint32_t o, int32_t h) {
      EXPECT_EQ(o, hero);
      headings.push_back(h);
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x0F7019, [either](uint32_t o) {
      either(o);
      return 1u;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x0F7036, [this, either](uint32_t o) {
      either(o);
      return holder;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x0F7206, [this](uint32_t h) {
      EXPECT_EQ(h, holder);
      return 0u;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x0F7041, [this, either](uint32_t o) {
      either(o);
      return list;
    });
    // The answer depends on the type asked for: the one type 0x1DD8A4 gives staggerComponent,
    // other types give 0. With the default of 0 the target does not have the component yet, so a
    // stagger has to add it through 0x333A4.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x0F7102, [this](uint32_t l, uint32_t type) {
      EXPECT_EQ(l, list);
      return type == 0x1DD8A4 ? staggerComponent : 0u;
    });
    Fake<Thiscall, double(uint32_t)>(0x0F7113, [this](uint32_t l) {
      EXPECT_EQ(l, list);
      return 1.0;
    });
    Fake<Thiscall, void(uint32_t, float)>(0x826A7, [this](uint32_t h, float range) {
      EXPECT_EQ(h, hero);
      EXPECT_EQ(range, 0.0f);
    });
    Fake<Thiscall, uint16_t(uint32_t, float)>(0x7DDC8, [this](uint32_t h, float rate) {
      EXPECT_EQ(h, hero);
      // The expected rate is read when the fake runs, so it follows whatever speed the update has
      // stored by then. A speed of 0.5 would have to arrive here as 1.0, a speed of 1.5 as itself.
      EXPECT_EQ(rate, std::max(M().speed, 1.0f)) << "the attack's speed, at least 1";
      return uint16_t(0);
    });
    Fake<Thiscall, uint16_t(uint32_t, int32_t, uint32_t, uint32_t)>(
        0x80178, [this](uint32_t h, int32_t mode, uint32_t p, uint32_t external) {
          EXPECT_EQ(h, hero);
          EXPECT_EQ(p, pad);
          EXPECT_EQ(external, 0u);
          // The recorded mode tells which branch the update took: 9 while an attack runs, 0 while
          // the state waits after a cancel.
          moves.push_back(mode);
          return uint16_t(0);
        });
    Fake<Thiscall, uint32_t(uint32_t, int32_t)>(0x69B33, [this](uint32_t h, int32_t s) {
      EXPECT_EQ(h, hero);
      // The request is recorded and answered with 1, meaning accepted. The comma keeps this a
      // single return statement; a test that needs a refusal installs its own fake with a variable
      // answer.
      return requests.push_back(s), 1u;
    });
    Fake<Thiscall, uint8_t(uint32_t, uint32_t)>(0x82374, [this](uint32_t h, uint32_t p) {
      EXPECT_EQ(h, hero);
      EXPECT_EQ(p, pad);
      return uint8_t(0);
    });
    // Points the handle at h to character t. A null t writes 0 to the handle; otherwise the
    // character goes to offset 12 of the node and the handle gets the node's address. There is one
    // node for the whole fixture, so two handles set this way name the same character, the one set
    // last.
    Fake<Cdecl, void(uint32_t, uint32_t)>(0xD0246, [this](uint32_t h, uint32_t t) {
      if (t == 0) return memory::Store32(h, 0);
      memory::Store32(node + 12, t);
      memory::Store32(h, node);
    });
    // The node is allocated after the fake that uses it was installed. That works because the fake
    // captures this and reads the member when it is called, and no guest code runs before SetUp
    // has finished.
    node = Alloc(16);
    // Handle assignment copies the node address from one handle to the other, so after it both
    // name the same character. It answers the destination, as an assignment operator does.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x22BDF, [](uint32_t h, uint32_t from) {
      memory::Store32(h, memory::Load32(from));
      return h;
    });
    const uint32_t stats = PlayerStatsAddress(0);
    // The call has to pass the address of the frames field and the current animationIndex, which
    // means the index must be stored before the frames are looked up. The fake writes nothing, so
    // frameCount and frameIndex keep the values a test has set.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(0x7BC23, [this, stats](uint32_t s, uint32_t out, int32_t i) {
      EXPECT_EQ(s, stats);
      EXPECT_EQ(out, self + offsetof(MeleeAttackState, frames));
      EXPECT_EQ(i, M().animationIndex);
      return 0u;
    });
    Fake<guest::Conv<guest::kResultXmm0>, float(uint32_t)>(0x1476A, [](uint32_t clip) {
      // The subtraction is unsigned, so an address below 0x0E7000 wraps to a huge number and fails
      // the same comparison as one past the table's 120 entries.
      EXPECT_LT(clip - 0x0E7000, 120u) << "a clip of the hero's table";
      return 20.0f;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t)>(0x14484, [this](uint32_t p, uint32_t a, float, float,
                                                                                      uint32_t) {
      EXPECT_EQ(p, hero + 164);
      played.push_back(int32_t(a - 0x0E7000));
      // Playing a clip also makes it the player's current clip at hero + 172, so a later step in
      // the same test finds the animation that was really started.
      PlantU32(hero + 172, a);
      return 0u;
    });
    Fake<Cdecl, void(uint32_t, int32_t, uint32_t)>(0x36784, [this](uint32_t h, int32_t, uint32_t) { EXPECT_EQ(h, hero); });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x82540, [this](uint32_t h, int32_t index) {
      EXPECT_EQ(h, hero);
      EXPECT_EQ(index, M().animationIndex);
      // Answers the character that the hero's blow reaches, or 0 for a swing into the air. The
      // value is read at call time, so a test sets reach and needs no fake of its own.
      return reach;
    });
    // An answer of -1 lies outside the 0 to 1 range of a hit along the ray, so by default no
    // impact is spawned. The counter still shows that the wall test ran, which is how a hit frame
    // without a target becomes visible.
    Fake<Cdecl, double(uint32_t, float, float, float, float, float, float, float, uint32_t)>(
        0x78091, [this](uint32_t, float, float, float, float, float, float, float, uint32_t) { return ++rays, -1.0; });
    Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t) { return 1.0; });
    Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t) { return 0.0; });
    // the hit's services
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x6FC67, [](uint32_t r, uint32_t) { return r; });
    const uint32_t db = Alloc(16);
    // The lookup is virtual slot 14 of this object and answers 0, so by default it finds nothing.
    PlantU32(db, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0F7314}));
    Fake<Cdecl, uint32_t()>(0x1C90F, [db] { return db; });
    Fake<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t)>(0x0F7314, [db](uint32_t d, uint32_t, uint32_t, uint32_t) {
      EXPECT_EQ(d, db);
      return uint8_t(0);
    });
    Fake<Thiscall, void(uint32_t, int32_t)>(0x7F496, [this](uint32_t h, int32_t) { EXPECT_EQ(h, hero); });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t, int32_t, int32_t)>(0x7C53B, [stats](uint32_t s, uint32_t out, uint32_t,
                                                                                         int32_t, int32_t) {
      EXPECT_EQ(s, stats);
      // The amount is a 16-bit value written through a pointer, not returned. The base of 10 is
      // what the damageMin and damageMax expectations are worked out from: 10 plain, 12 at the top
      // of the range and 30 with the full meter.
      memory::Store16(out, 10);
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x7C135, [stats](uint32_t s) {
      EXPECT_EQ(s, stats);
      return 0u;
    });
    Fake<guest::Conv<guest::kResultXmm0>, float()>(0xA39A7, [] { return 0.5f; });
    // Answers 0 for the option record's flag, so hits are built by the rules of their kind. One
    // test answers 1 instead to see the flag's effect on kind 2.
    Fake<Thiscall, uint32_t(uint32_t)>(0x1C42B, [](uint32_t record) {
      EXPECT_EQ(record, 0x2ADF14u);
      return 0u;
    });
    Fake<Thiscall, uint8_t(uint32_t, uint32_t, float, uint32_t, uint32_t)>(
        0x81C17, [this](uint32_t h, uint32_t t, float scale, uint32_t hit, uint32_t knock) {
          EXPECT_EQ(h, hero);
          EXPECT_EQ(scale, 0.0f);
          // The strike is recorded in call order and changes nothing on the target. A test that
          // needs a defeated target has its own fake write the state word during the call.
          strikes.push_back({t, hit, knock});
          return uint8_t(1);
        });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, int32_t)>(0x2E276, [this](uint32_t h, uint32_t t, uint32_t, int32_t mode) {
      EXPECT_EQ(h, hero);
      EXPECT_NE(t, 0u);
      bursts.push_back(mode);
    });
    Fake<Cdecl, uint8_t(uint32_t, int32_t)>(0x333A4, [this](uint32_t o, int32_t d) {
      // 240 is what the fake at 0x7C334 answers for player 0, so this check shows that the
      // duration is fetched from there and handed on unchanged.
      EXPECT_EQ(d, 240);
      components.push_back(o);
      return uint8_t(1);
    });
    Fake<Cdecl, int32_t(int32_t)>(0x7C334, [](int32_t player) {
      EXPECT_EQ(player, 0);
      return 240;
    });
    // The gain depends on the kind, so the test can tell which kind was asked for: kind 1 gives 3
    // + 1 = 4, kind 2 would give 5.
    Fake<Cdecl, int32_t(int32_t)>(0x7C349, [](int32_t k) { return 3 + k; });
    Fake<Thiscall, void(uint32_t, int32_t)>(0x8003A, [this](uint32_t h, int32_t g) {
      EXPECT_EQ(h, hero);
      // Only the low 16 bits of the gain are kept, so whatever the upper half of the argument slot
      // holds cannot disturb the comparison.
      gains.push_back(int16_t(g));
    });
    Fake<Thiscall, void(uint32_t)>(0x7D667, [this](uint32_t h) {
      EXPECT_EQ(h, hero);
      ++tiersLost;
    });
    Fake<Cdecl, uint32_t(int32_t)>(0x22E3F, [](int32_t code) { return code == 5 || code == 7 || code == 8 ? 1u : 0u; });
  }
  // A live reference into guest memory, not a copy: a write through it is seen by the next update,
  // and a read after Update shows what the update stored.
  MeleeAttackState& M() { return memory::Ref<MeleeAttackState>(self); }
  // One hit frame at tick 200 of an attack of the given kind; the frame is the attack's last
  // when `last` is set.
  void HitFrameOfKind(uint8_t kind, bool last) {
    // nextHitTick counts from startTick, so 195 + 5 = 200 makes the hit fall exactly on the
    // planted clock. With endTick at 300 the attack cannot end in the same call. A frameIndex of 0
    // is the last frame when frameCount is 1 and has one more after it when frameCount is 2.
    M().kind = kind;
    M().startTick = 195;
    M().nextHitTick = 5;
    M().endTick = 300;
    M().frameCount = last ? 1 : 2;
    M().frameIndex = 0;
    PlantU32(0x2AFD58, 200);
    Update(0);
  }
  // The sweep of a lifted object (carry mode 1) meets nothing.
  void QuietSweep() {
    // Adds slot 7 to the hero's table as it stands, so the order relative to other HeroSlots calls
    // does not matter. The vector and matrix helpers below pass their inputs through, and the
    // final sweep at 0x59CD8 answers 0, which stands for no object met.
    HeroSlots({{7, 0x0F7007}});
    Fake<Thiscall, double(uint32_t)>(0x0F7007, [this](uint32_t h) {
      EXPECT_EQ(h, hero);
      return 2.0;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [this](uint32_t h, uint32_t out) {
      EXPECT_EQ(h, hero);
      memory::StoreF32(out, 1.0f), memory::StoreF32(out + 4, 0.0f), memory::StoreF32(out + 8, 0.0f);
      return out;
    });
    Fake<Thiscall, double(uint32_t)>(0x7EA21, [this](uint32_t h) {
      EXPECT_EQ(h, hero);
      return 1.0;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x36CC4, [](uint32_t m) { return m; });
    Fake<Cdecl, uint32_t(uint32_t, int32_t, int32_t)>(0x3836A, [](uint32_t m, int32_t, int32_t) { return m; });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x372FB, [](uint32_t out, uint32_t, uint32_t v) {
      memory::MoveInGuest(out, v, 12);
      return out;
    });
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, float, uint32_t, uint32_t, uint32_t)>(
        0x59CD8, [](uint32_t, float, float, float, float, uint32_t, uint32_t, uint32_t) { return 0u; });
  }
  // A hero vtable with the given extra slots on top of the fixture's.
  void HeroSlots(std::initializer_list<std::pair<uint32_t, uint32_t>> extra) {
    std::vector<uint32_t> slots(42, 0);
    // Starts from the hero's current table, not from the fixture's first one, so several calls add
    // up and a slot given twice takes the later address. The finished copy is planted for the hero
    // alone; the target keeps the old table. A slot number must be below 42, the size of the
    // vector.
    for (uint32_t k = 0; k < 42; ++k) slots[k] = memory::Load32(memory::Load32(hero) + 4 * k);
    for (const auto& [slot, at] : extra) slots[slot] = at;
    const uint32_t vt = Alloc(4 * 42);
    for (uint32_t k = 0; k < slots.size(); ++k) PlantU32(vt + 4 * k, slots[k]);
    PlantU32(hero, vt);
  }
  void Update(uint32_t pressed) {
    // The pressed word is written on every call, so a button does not stay down from one update to
    // the next; Update(0) is a step with nothing pressed.
    PlantU32(pad + 16, pressed);
    Call<Thiscall, void(uint32_t, uint32_t)>(kMeleeUpdateAt, self, pad);
  }
  // Puts the hero at the first attack of a combo, begun at tick 100. It also sets the clock to
  // 100, so a test that wants another tick has to plant it after this call. The repeat count, the
  // frame fields and the handles at self + 20, 24 and 28 are left alone and must be set by the
  // tests that depend on them.
  void Start(uint8_t kind) {
    M().kind = kind;
    M().comboCount = 1;
    M().history[0] = M().history[1] = M().history[2] = 0;
    M().finisher = M().buffered = M().waiting = 0;
    M().startTick = 100;
    M().endTick = 120;
    // The hit tick is counted from startTick, so -1 names a tick before the attack began.
    M().nextHitTick = -1;
    PlantU32(0x2AFD58, 100);
  }
  // One hit frame at tick 200 on the current target.
  void HitFrame() {
    // The same timing as HitFrameOfKind, 195 + 5 = 200, but fixed to kind 1 and without touching
    // frameCount or frameIndex. Repeats carry over from one call to the next, which the five-hit
    // test depends on.
    M().kind = 1;
    M().startTick = 195;
    M().nextHitTick = 5;
    M().endTick = 300;
    PlantU32(0x2AFD58, 200);
    Update(0);
  }

  // All of these are guest addresses with 0 as null. The first seven are filled by SetUp; reach
  // stays 0 until a test wants the blow to land.
  uint32_t hero = 0, self = 0, pad = 0, list = 0, holder = 0, table = 0, target = 0, node = 0, reach = 0;
  uint32_t staggerComponent = 0;
  int rays = 0, tiersLost = 0;
  std::vector<int32_t> moves, requests, played, bursts, headings;
  std::vector<int16_t> gains;
  std::vector<uint32_t> components;
  std::vector<ComboStrike> strikes;
};

// The first attack is already running, so each list holds the presses after it. Button A gives
// kind 1 and B kind 2, and the pattern is read over the kinds so far: A, A, B ends in kind 3, A,
// B, A in kind 4 and B, A, A, B in kind 5.
TEST_F(MeleeAttackUpdateTest, ButtonPatternsUnlockTheThreeFinishers) {
  struct Case {
    uint8_t first;
    std::vector<uint32_t> presses;
    uint8_t finisher;
    int32_t animation;
  };
  const uint32_t a = 0x10, b = 0x8;
  for (const Case& k : {Case{1, {a, b}, 3, 62}, Case{1, {b, a}, 4, 63}, Case{2, {a, a, b}, 5, 64}}) {
    Start(k.first);
    played.clear();
    // The clock stays at 100 through all presses, so every press has to chain within its own
    // update. The last one turns into the finisher, which sets the finisher flag and puts
    // comboCount back to 0.
    for (uint32_t press : k.presses) Update(press);
    EXPECT_EQ(M().kind, k.finisher) << int(k.first);
    EXPECT_EQ(M().finisher, 1) << int(k.first);
    EXPECT_EQ(M().comboCount, 0) << int(k.first);
    EXPECT_EQ(M().animationIndex, k.animation) << int(k.first);
    ASSERT_FALSE(played.empty());
    EXPECT_EQ(played.back(), k.animation) << int(k.first);
    EXPECT_EQ(M().endTick, 120);  // 100 + the animation's 20 frames
  }
  // A, A, A stays a plain attack
  Start(1);
  Update(a);
  Update(a);
  EXPECT_EQ(M().kind, 1);
  EXPECT_EQ(M().finisher, 0);
  // One attack from Start plus two presses. The history holds the kinds of the attacks before the
  // current one, so both entries are 1 here.
  EXPECT_EQ(M().comboCount, 3);
  EXPECT_EQ(M().history[0], 1);
  EXPECT_EQ(M().history[1], 1);
  Update(b);  // A, A, A, B: the fourth attack is a finisher only after B, A, A
  EXPECT_EQ(M().kind, 2);
  EXPECT_EQ(M().finisher, 0);
}

// With the attack begun at 100 the hit belongs to tick 105. There is no ray at 104, one at 105 and
// still one at 106, so a hit that has fallen does not repeat on the next tick.
TEST_F(MeleeAttackUpdateTest, TheHitFallsOnItsFrameOrAtZeroWhilePaused) {
  Start(1);
  M().nextHitTick = 5;
  M().endTick = 200;
  for (int32_t tick = 104; tick <= 106; ++tick) {
    PlantU32(0x2AFD58, uint32_t(tick));
    Update(0);
    EXPECT_EQ(rays, tick >= 105 ? 1 : 0) << tick;  // a swing into the air tests the wall ahead
  }
  EXPECT_EQ(moves.front(), 9);
  // With this byte set the rule changes: tick 105, which matched before, adds no ray, and tick
  // 100, where no time has passed since the start, adds the second one.
  PlantU8(0x316AC2, 1);
  PlantU32(0x2AFD58, 105);
  Update(0);
  EXPECT_EQ(rays, 1);
  PlantU32(0x2AFD58, 100);
  Update(0);
  EXPECT_EQ(rays, 2);
}

// Repeats on the same target are counted across updates, and the fifth hit sets bit 0x800 in its
// hit word, adds the stagger component and starts the count again from 0. Hits one to four must
// not carry the bit.
TEST_F(MeleeAttackUpdateTest, FivePlainHitsOnOneTargetStaggerIt) {
  reach = target;
  memory::Store32(target + 84, 0x10);
  PlayerSlotOf(0).attackSpeed = 1.0f;
  for (int hit = 1; hit <= 5; ++hit) {
    M().history[0] = 1;
    HitFrame();
    ASSERT_EQ(strikes.size(), size_t(hit));
    EXPECT_EQ(strikes.back().target, target);
    EXPECT_EQ(strikes.back().hit & 0x800, hit == 5 ? 0x800u : 0u) << hit;
  }
  EXPECT_EQ(components, (std::vector<uint32_t>{target}));
  EXPECT_EQ(M().repeats, 0);
  // The handle of the target being counted is cleared together with the count, so a sixth hit
  // would begin a new run.
  EXPECT_EQ(memory::Load32(self + 24), 0u);
  EXPECT_EQ(PlayerSlotOf(0).damageMin, 10);
  EXPECT_EQ(PlayerSlotOf(0).damageMax, 12);  // (0.5 x 0.5 + 1) x 10, truncated
  EXPECT_EQ(gains, (std::vector<int16_t>{4, 4, 4, 4, 4}));  // the global stat of kind 1
  EXPECT_EQ(bursts.back(), 3);

  // the character the factory created last never takes the component
  components.clear();
  strikes.clear();
  // The node's offset 12 already holds the target, because the handle fake wrote it during the
  // first five hits. Planting the node here therefore makes the target the character created last.
  // The fifth hit still gets its 0x800 bit; what is left out is the component.
  PlantU32(0x453A68, node);
  for (int hit = 1; hit <= 5; ++hit) {
    M().history[0] = 1;
    HitFrame();
  }
  EXPECT_EQ(strikes.back().hit & 0x800, 0x800u);
  EXPECT_TRUE(components.empty());
}

// Kinds 2 to 5 on one target: the amount's name kind, the hit word, the launch or the grab, the
// action sound, the rumble and the burst's reaction type.
TEST_F(MeleeAttackUpdateTest, EachKindBuildsItsHitWordLaunchOrGrab) {
  reach = target;
  PlantF32(0x1B4A68, 0.625f);   // rumble strength
  PlantF32(0x1BD200, 7.25f);    // the grab's lift
  std::vector<int32_t> nameKinds, slotsAsked, launches, sounds;
  std::vector<float> rumbles;
  std::vector<std::vector<float>> knocks;
  std::vector<std::pair<uint32_t, uint32_t>> masks;
  uint32_t assignedFrom = 0;
  Fake<Thiscall, void(uint32_t, uint32_t, uint32_t, int32_t, int32_t)>(
      0x7C53B, [&](uint32_t stats, uint32_t out, uint32_t, int32_t k, int32_t slot) {
        EXPECT_EQ(stats, 0x449C68u);
        nameKinds.push_back(k), slotsAsked.push_back(slot);
        memory::Store16(out, 10);
      });
  Fake<Thiscall, void(uint32_t, uint32_t, uint32_t, int32_t)>(0x7BF27, [&](uint32_t stats, uint32_t out, uint32_t t, int32_t k) {
    EXPECT_EQ(stats, 0x449C68u);
    EXPECT_EQ(t, target);
    launches.push_back(k);
    PlantF32(out, 1.5f), PlantF32(out + 4, -2.5f), PlantF32(out + 8, 3.25f);
  });
  // Replaces the silent fixture fake so that the action sound's number can be checked; each kind
  // in the table below is expected to play sound 1 exactly once.
  Fake<Thiscall, void(uint32_t, int32_t)>(0x7F496, [&](uint32_t h, int32_t k) {
    EXPECT_EQ(h, hero);
    sounds.push_back(k);
  });
  Fake<Cdecl, void(float, int32_t)>(0x453C2, [&](float strength, int32_t flag) {
    EXPECT_EQ(flag, 1);
    rumbles.push_back(strength);
  });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x22BDF, [&](uint32_t h, uint32_t from) {
    // Remembering the source address shows which handle the grab copies: the target handle at self
    // + 20 goes into the victim handle at self + 28.
    assignedFrom = from;
    memory::Store32(h, memory::Load32(from));
    return h;
  });
  Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [&](uint32_t o, uint32_t low, uint32_t high) {
    EXPECT_EQ(o, target);
    masks.push_back({low, high});
  });
  Fake<Thiscall, uint8_t(uint32_t, uint32_t, float, uint32_t, uint32_t)>(
      0x81C17, [&](uint32_t, uint32_t t, float, uint32_t hit, uint32_t knock) {
        strikes.push_back({t, hit, knock});
        // The knock argument is an address, so its three floats are copied while the call is
        // running; the memory behind it may be reused once the strike returns. An empty vector
        // stands for a null address.
        knocks.push_back(knock == 0 ? std::vector<float>{}
                                    : std::vector<float>{memory::LoadF32(knock), memory::LoadF32(knock + 4),
                                                         memory::LoadF32(knock + 8)});
        return uint8_t(1);
      });
  struct Case {
    uint8_t kind;
    bool last, grounded;
    uint32_t high;
    uint32_t hit;
    int32_t nameKind, launch;  // launch -1: none
    std::vector<float> knock;
    int32_t burst;
    bool rumble, grab;
  };
  const std::vector<float> launched{1.5f, -2.5f, 3.25f}, grabbed{0.0f, 0.0f, 7.25f}, none{};
  // On a frame that is not the last, kinds 3 to 5 strike with 0x04000000 and no vector. On the
  // last frame kind 3 depends on hero and target: on the ground it launches with 0x50000000, in
  // the air it grabs a target whose high word is 0x10, and otherwise it strikes with 0x04000000.
  // Kinds 4 and 5 launch with 0x20000000 and 0x10000000. In the last-frame rows with bit 0x40 in
  // the high word the result is 0x08000000 without a vector, even when 0x10 is set too.
  for (const Case& k : {
           Case{2, true, false, 0x0, 0x08000000, 1, -1, none, 2, false, false},
           Case{3, false, false, 0x0, 0x04000000, 2, -1, none, 1, true, false},
           Case{3, true, true, 0x0, 0x50000000, 2, 0, launched, 1, true, false},
           Case{3, true, true, 0x40, 0x08000000, 2, -1, none, 1, true, false},
           Case{3, true, false, 0x10, 0x20000000, 2, -1, grabbed, 1, true, true},
           Case{3, true, false, 0x50, 0x08000000, 2, -1, none, 1, true, false},
           Case{3, true, false, 0x0, 0x04000000, 2, -1, none, 1, true, false},
           Case{4, false, false, 0x0, 0x04000000, 2, -1, none, 1, true, false},
           Case{4, true, false, 0x0, 0x20000000, 2, 1, launched, 1, true, false},
           Case{4, true, false, 0x40, 0x08000000, 2, -1, none, 1, true, false},
           Case{5, true, false, 0x0, 0x10000000, 3, 2, launched, 2, true, false},
           Case{5, false, false, 0x0, 0x04000000, 3, -1, none, 2, true, false},
       }) {
    SCOPED_TRACE(testing::Message() << "kind " << int(k.kind) << " last " << k.last << " high " << k.high);
    Hero(hero).hoverMode = k.grounded ? 1 : 0;
    // The grab adds bit 0x200 to this word and keeps the rest: 0x1000 becomes 0x1200, while the
    // high word 0x10 is passed on as it was. A non-zero start value is needed to see that the old
    // bits survive.
    memory::Store32(target + 80, 0x1000);
    memory::Store32(target + 84, k.high);
    memory::Store32(self + 28, 0);
    // Starts above zero so that the check after the hit means something: a hit of kind 2 to 5 ends
    // the run of plain hits and has to bring this back to 0.
    M().repeats = 3;
    nameKinds.clear(), slotsAsked.clear(), launches.clear(), sounds.clear(), rumbles.clear(), knocks.clear();
    masks.clear(), strikes.clear(), bursts.clear(), requests.clear();
    assignedFrom = 0;
    HitFrameOfKind(k.kind, k.last);
    EXPECT_EQ(nameKinds, std::vector<int32_t>{k.nameKind});
    EXPECT_EQ(slotsAsked, std::vector<int32_t>{int32_t(k.kind)});
    EXPECT_EQ(sounds, std::vector<int32_t>{1});
    ASSERT_EQ(strikes.size(), 1u);
    EXPECT_EQ(strikes[0].target, target);
    EXPECT_EQ(strikes[0].hit, k.hit);
    EXPECT_EQ(knocks[0], k.knock);
    EXPECT_EQ(launches, k.launch < 0 ? std::vector<int32_t>{} : std::vector<int32_t>{k.launch});
    EXPECT_EQ(rumbles, k.rumble ? std::vector<float>{0.625f} : std::vector<float>{});
    EXPECT_EQ(bursts, std::vector<int32_t>{k.burst});
    EXPECT_EQ(M().repeats, 0);
    if (k.grab) {
      EXPECT_EQ(assignedFrom, self + 20);
      EXPECT_EQ(memory::Load32(self + 28), node);
      EXPECT_EQ(masks, (std::vector<std::pair<uint32_t, uint32_t>>{{0x1200, 0x10}}));
    } else {
      EXPECT_EQ(memory::Load32(self + 28), 0u);
      EXPECT_TRUE(masks.empty());
    }
    // a hero on the ground with the hover kind goes to state 10 after its hit
    EXPECT_EQ(!requests.empty() && requests.front() == 10, k.grounded);
  }
  // with the option record's first flag, kind 2 strikes with 0x10000000 and reacts with type 2
  Hero(hero).hoverMode = 0;
  memory::Store32(target + 84, 0);
  // The flag changes the hit word of kind 2 on its last frame from 0x08000000, the first row of
  // the table, to 0x10000000.
  Fake<Thiscall, uint32_t(uint32_t)>(0x1C42B, [](uint32_t r) { return r == 0x2ADF14 ? 1u : 0u; });
  strikes.clear(), bursts.clear();
  HitFrameOfKind(2, true);
  ASSERT_EQ(strikes.size(), 1u);
  EXPECT_EQ(strikes[0].hit, 0x10000000u);
  EXPECT_EQ(bursts, std::vector<int32_t>{2});
}

// The reaction type of the burst: the option flag's 2 before the stagger's 3 before the kind's.
TEST_F(MeleeAttackUpdateTest, TheBurstsReactionTypeFollowsFlagStaggerThenKind) {
  reach = target;
  Fake<Cdecl, void(float, int32_t)>(0x453C2, [](float, int32_t) {});
  uint32_t stagger = 0;
  Fake<Thiscall, uint32_t(uint32_t)>(0x7C135, [&](uint32_t s) {
    EXPECT_EQ(s, PlayerStatsAddress(0));
    return stagger;
  });
  for (uint32_t s : {0u, 1u}) {
    // A non-zero answer staggers at once, on the first hit and for each kind, so the 0x800 bit no
    // longer depends on five repeats. The burst is then 3 whatever the kind; with 0 it is 0 for
    // kind 1, 1 for kinds 3 and 4, and 2 for kinds 2 and 5.
    stagger = s;
    for (uint8_t kind : {1, 2, 3, 4, 5}) {
      bursts.clear(), strikes.clear();
      HitFrameOfKind(kind, false);
      ASSERT_EQ(strikes.size(), 1u);
      EXPECT_EQ(strikes[0].hit & 0x800, s != 0 ? 0x800u : 0u);
      const int32_t byKind = kind == 3 || kind == 4 ? 1 : kind == 2 || kind == 5 ? 2 : 0;
      EXPECT_EQ(bursts, std::vector<int32_t>{s != 0 ? 3 : byKind}) << int(kind) << " " << s;
    }
  }
  // a target in high state 4 is struck with no amount, no meter and no burst
  memory::Store32(target + 84, 0x4);
  bursts.clear(), strikes.clear(), gains.clear();
  int asked = 0;
  Fake<Thiscall, void(uint32_t, uint32_t, uint32_t, int32_t, int32_t)>(
      0x7C53B, [&](uint32_t, uint32_t out, uint32_t, int32_t, int32_t) { ++asked, memory::Store16(out, 10); });
  HitFrameOfKind(2, false);
  ASSERT_EQ(strikes.size(), 1u);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(PlayerSlotOf(0).damageMin, 0);
  EXPECT_TRUE(bursts.empty());
  EXPECT_TRUE(gains.empty());
}

// Swings of a grabbed character (kind 6, carry mode 4) and of a lifted object (kind 7, carry
// mode 1) strike every target in range; the fifth swing that reaches one lets the load go.
TEST_F(MeleeAttackUpdateTest, CarriedSwingsStrikeEveryTargetAndTheFifthLetsGo) {
  const uint32_t second = Alloc(128), n1 = Alloc(16), n2 = Alloc(16), held = Alloc(32), heldHandle = Alloc(4);
  PlantU32(second, memory::Load32(target));
  // The targets in range form a linked list headed at hero + 432: word 0 of a node is the next
  // node and offset 12 is the character. The swing walks this list and needs no answer from the
  // reach fake, which stays at 0 here.
  PlantU32(n1, n2), PlantU32(n1 + 12, target);
  PlantU32(n2, 0), PlantU32(n2 + 12, second);
  PlantU32(hero + 432, n1);
  PlantU32(holder, MakeVtable({0, 0, 0x0F7202, 0, 0, 0, 0x0F7206}));
  Fake<Thiscall, uint32_t(uint32_t)>(0x0F7202, [&](uint32_t h) {
    EXPECT_EQ(h, holder);
    return heldHandle;
  });
  // Resolves just the handle that the holder gave out and answers 0 for others, so an update that
  // used a wrong handle would find no held object.
  Fake<Cdecl, uint32_t(uint32_t)>(0xCE880, [&](uint32_t h) { return h == heldHandle ? held : 0u; });
  int32_t sizeClass = 0;
  PlantU32(held, MakeVtable({0, 0, 0, 0, 0, 0x0F7805, 0, 0, 0, 0x0F7809, 0, 0x0F7811}));
  Fake<Thiscall, double(uint32_t)>(0x0F7805, [&](uint32_t o) {
    EXPECT_EQ(o, held);
    return 1.0;
  });
  Fake<Thiscall, int32_t(uint32_t)>(0x0F7809, [&](uint32_t o) {
    EXPECT_EQ(o, held);
    return sizeClass;
  });
  std::vector<std::pair<int32_t, int32_t>> intStats;
  Fake<Thiscall, int32_t(uint32_t, int32_t, int32_t)>(0x7C416, [&](uint32_t stats, int32_t k, int32_t slot) {
    EXPECT_EQ(stats, 0x449C68u);
    intStats.push_back({k, slot});
    return 21;
  });
  int released = 0, dropped = 0;
  Fake<Thiscall, void(uint32_t, uint32_t)>(0x82769, [&](uint32_t h, uint32_t how) {
    EXPECT_EQ(h, hero);
    EXPECT_EQ(how, 1u);
    ++released;
  });
  Fake<Thiscall, void(uint32_t)>(0x84DCB, [&](uint32_t h) {
    EXPECT_EQ(h, hero);
    ++dropped;
  });
  QuietSweep();

  PlantF32(0x1B4FEC, 100.0f);  // the buffered swing waits for its chain time
  struct Case {
    uint8_t kind;
    int32_t carry, size;
    uint32_t hit;
  };
  // A swung character (kind 6) strikes with 0x08000000 in size class 0 and 0x10000000 in class 1.
  // A swung object (kind 7) strikes with 0x10000000 already in class 0.
  for (const Case& k : {Case{6, 4, 0, 0x08000000}, Case{6, 4, 1, 0x10000000}, Case{7, 1, 0, 0x10000000}}) {
    SCOPED_TRACE(testing::Message() << "kind " << int(k.kind) << " size " << k.size);
    Hero(hero).carryMode = k.carry;
    sizeClass = k.size;
    // This byte counts the swings that reached someone. It goes up by one per swing although two
    // targets are struck, runs 1, 2, 3, 4 and returns to 0 on the fifth, when the load is let go.
    PlantU8(hero + 990, 0);
    released = dropped = 0;
    for (int swing = 1; swing <= 5; ++swing) {
      strikes.clear(), intStats.clear();
      // Set again before each swing because the fifth one clears it: the next swing of the load
      // must not stay queued once the load is gone.
      M().buffered = k.kind;
      HitFrameOfKind(k.kind, false);
      ASSERT_EQ(strikes.size(), 2u) << swing;
      EXPECT_EQ(strikes[0].target, target);
      EXPECT_EQ(strikes[1].target, second);
      for (const ComboStrike& s : strikes) {
        EXPECT_EQ(s.hit, k.hit);
        EXPECT_EQ(s.knock, 0u);
      }
      // The stat is asked for once per swing and the amount serves both targets. 21 x 150 / 100 is
      // 31.5, and the stored whole number is 31.
      EXPECT_EQ(intStats, (std::vector<std::pair<int32_t, int32_t>>{{1, k.kind}}));
      EXPECT_EQ(PlayerSlotOf(0).damageMin, 31);  // 21 x 150 / 100
      EXPECT_EQ(memory::Load8(hero + 990), swing < 5 ? swing : 0);
      EXPECT_EQ(M().buffered, swing < 5 ? k.kind : 0);
      // The two kinds let go through different routines: a character through 0x82769 with argument
      // 1, an object through 0x84DCB. Checking both counters on every swing also shows that
      // neither is called early or for the wrong kind.
      EXPECT_EQ(released, k.kind == 6 && swing == 5 ? 1 : 0);
      EXPECT_EQ(dropped, k.kind == 7 && swing == 5 ? 1 : 0);
    }
  }
}

// A thrust of a lifted object bigger than the limit strikes the ground in front of the hero.
TEST_F(MeleeAttackUpdateTest, AThrustOfABigObjectSpawnsAnImpactAtTheHero) {
  const uint32_t held = Alloc(32), heldHandle = Alloc(4);
  Hero(hero).carryMode = 4;
  // An empty list of targets, so whatever impact appears comes from the thrust itself and not from
  // a struck character.
  PlantU32(hero + 432, 0);
  PlantU32(holder, MakeVtable({0, 0, 0x0F7202, 0, 0, 0, 0x0F7206}));
  Fake<Thiscall, uint32_t(uint32_t)>(0x0F7202, [&](uint32_t h) {
    EXPECT_EQ(h, holder);
    return heldHandle;
  });
  Fake<Cdecl, uint32_t(uint32_t)>(0xCE880, [&](uint32_t h) { return h == heldHandle ? held : 0u; });
  double radius = 0.0;
  PlantU32(held, MakeVtable({0, 0, 0, 0, 0, 0x0F7805, 0, 0, 0, 0x0F7809, 0, 0x0F7811}));
  Fake<Thiscall, double(uint32_t)>(0x0F7805, [&](uint32_t o) {
    EXPECT_EQ(o, held);
    return radius;
  });
  // The held object's size class (slot 9) and impact kind (slot 11), neither with an argument.
  std::vector<std::string> asked;
  Fake<Thiscall, uint32_t(uint32_t)>(0x0F7809, [&](uint32_t self) { return asked.push_back("size " + std::to_string(self == held)), 3u; });
  Fake<Thiscall, uint32_t(uint32_t)>(0x0F7811, [&](uint32_t self) { return asked.push_back("kind " + std::to_string(self == held)), 43u; });
  // The first value is the radius limit and the second the size that the impact is expected to
  // have, 1.75. The impact takes its surface kind, 43, from slot 11 of the held object.
  PlantF32(0x1B4A74, 2.5f), PlantF32(0x1B4994, 1.75f);
  std::vector<std::string> impacts;
  Fake<Cdecl, void(uint32_t, float, int32_t, int32_t, uint32_t, uint32_t)>(
      0x72769, [&](uint32_t at, float size, int32_t surface, int32_t a, uint32_t b, uint32_t d) {
        EXPECT_EQ(at, hero + 8);
        impacts.push_back(std::to_string(size) + " " + std::to_string(surface) + " " + std::to_string(a) + " " +
                          std::to_string(b) + " " + std::to_string(d));
      });
  // Both radii and the limit are exact in binary, so the comparison is not blurred by rounding:
  // 2.5 is not above 2.5, and 2.5625 is.
  for (const double r : {2.5, 2.5625}) {
    impacts.clear(), asked.clear();
    radius = r;
    // Set inside the loop so that each pass begins as a thrust, whatever the update before it did
    // to the flag.
    M().thrust = 1;
    HitFrameOfKind(6, false);
    if (r > 2.5) {
      EXPECT_EQ(impacts, std::vector<std::string>{"1.750000 43 0 0 0"});
      EXPECT_EQ(asked, (std::vector<std::string>{"size 1", "kind 1"}));
    } else {
      EXPECT_TRUE(impacts.empty()) << "a radius at the limit is not above it";
    }
  }
}

// A swing into the air whose ray meets a wall before its end spawns one impact at the hit point,
// of the hero's own surface kind.
TEST_F(MeleeAttackUpdateTest, ASwingIntoAWallSpawnsAnImpactAtTheHitPoint) {
  reach = 0;
  PlantF32(hero + 8, 10.0f), PlantF32(hero + 12, 20.0f), PlantF32(hero + 16, 30.0f);
  PlantU16(hero + 4, 0x1234);
  PlantU32(0x2AFD54, 0x0C1000);
  PlantF32(0x1B4A58, 1.5f), PlantF32(0x1B7F50, 8.0f), PlantF32(0x1BBD94, 0.75f), PlantF32(0x1B3D48, 4.0f);
  PlantF32(0x1B49F4, 0.375f);
  std::vector<int32_t> angles;
  // Both direction fakes record their angle, so the test can check that each was given the hero's
  // 16-bit heading from hero + 4. Their answers differ in size and sign, which makes a mix-up of
  // the x and y steps visible.
  Fake<Cdecl, double(int32_t)>(0x3748B, [&](int32_t a) { return angles.push_back(a), 0.5; });
  Fake<Cdecl, double(int32_t)>(0x37520, [&](int32_t a) { return angles.push_back(a), -0.25; });
  double fraction = 0.0;
  std::vector<std::string> rayArgs;
  Fake<Cdecl, double(uint32_t, float, float, float, float, float, float, float, uint32_t)>(
      0x78091, [&](uint32_t level, float sx, float sy, float sz, float mx, float my, float mz, float radius, uint32_t kind) {
        char line[128];
        // Putting all arguments on one line lets a single comparison cover the whole ray. From the
        // planted values it starts at height 30 + 1.5 = 31.5 and moves 0.5 x 8 = 4 in x and -0.25
        // x 8 = -2 in y.
        std::snprintf(line, sizeof line, "%x %g %g %g %g %g %g %g %u", level, sx, sy, sz, mx, my, mz, radius, kind);
        rayArgs.push_back(line);
        return fraction;
      });
  int32_t option = 0;
  Fake<Cdecl, int32_t()>(0x4A93B, [&] { return option; });
  QuietSweep();
  std::vector<std::string> impacts;
  Fake<Cdecl, void(uint32_t, float, int32_t, int32_t, int32_t, int32_t, uint32_t)>(
      0x722EA, [&](uint32_t at, float size, int32_t kind, int32_t a, int32_t b, int32_t d, uint32_t e) {
        char line[128];
        std::snprintf(line, sizeof line, "%g %g %g %g %d %d %d %d %u", memory::LoadF32(at), memory::LoadF32(at + 4),
                      memory::LoadF32(at + 8), size, kind, a, b, d, e);
        impacts.push_back(line);
      });
  struct Case {
    double f;
    int32_t heroIndex, option, carry;
    std::string impact;  // empty: none
  };
  // X = (10 + f x 4, 20 - f x 2, 31.5 + f x 4)
  for (const Case& k : {Case{0.5, 1, 0, 0, "12 19 33.5 0.375 1 0 4 0 2"}, Case{0.0, 1, 0, 0, "10 20 31.5 0.375 1 0 4 0 2"},
                        Case{1.0, 1, 0, 0, ""}, Case{-0.5, 1, 0, 0, ""}, Case{0.25, 3, 11, 0, "11 19.5 32.5 0.375 20 0 4 0 2"},
                        Case{0.25, 3, 10, 0, "11 19.5 32.5 0.375 1 0 4 0 2"}, Case{0.25, 11, 0, 0, "11 19.5 32.5 0.375 21 0 4 0 2"},
                        Case{0.25, 11, 0, 1, "11 19.5 32.5 0.375 1 0 4 0 2"},
                        Case{0.25, 3, 11, 1, "11 19.5 32.5 0.375 1 0 4 0 2"}}) {
    SCOPED_TRACE(testing::Message() << k.f << " hero " << k.heroIndex << " option " << k.option << " carry " << k.carry);
    fraction = k.f;
    PlayerSlotOf(0).heroIndex = k.heroIndex;
    option = k.option;
    Hero(hero).carryMode = k.carry;
    impacts.clear(), rayArgs.clear(), angles.clear();
    // A swing into the air breaks the run of hits on one target, so the count has to go from 2 to
    // 0 even in the cases where no impact is spawned.
    M().repeats = 2;
    HitFrameOfKind(1, false);
    EXPECT_EQ(rayArgs, std::vector<std::string>{"c1000 10 20 31.5 4 -2 0 0.75 7"});
    EXPECT_EQ(angles, (std::vector<int32_t>{0x1234, 0x1234}));
    EXPECT_EQ(impacts, k.impact.empty() ? std::vector<std::string>{} : std::vector<std::string>{k.impact});
    EXPECT_EQ(M().repeats, 0);
    EXPECT_TRUE(strikes.empty());
  }
}

// Between hits the jump, lift and power buttons hand the hero to other states.
TEST_F(MeleeAttackUpdateTest, WithoutAChainTheButtonsHandTheHeroToOtherStates) {
  QuietSweep();
  HeroSlots({{5, 0x0F7005}});
  Fake<Thiscall, double(uint32_t)>(0x0F7005, [this](uint32_t h) {
    EXPECT_EQ(h, hero);
    return 0.75;
  });
  // Three different coordinates, so the text of the floor query shows both the values and their
  // order.
  PlantF32(hero + 8, 1.0f), PlantF32(hero + 12, 2.0f), PlantF32(hero + 16, 3.0f);
  PlantU32(0x2AFD54, 0x0C2000);
  uint8_t power = 0, floorFlag = 0;
  uint32_t accepted = 1;
  int32_t pick = 0;
  double floor = 0.0;
  std::vector<int32_t> subStates;
  std::vector<std::string> queries;
  Fake<Thiscall, uint8_t(uint32_t, uint32_t)>(0x82374, [&](uint32_t h, uint32_t p) {
    EXPECT_EQ(h, hero);
    EXPECT_EQ(p, pad);
    return power;
  });
  Fake<Cdecl, uint8_t(int32_t)>(0x7F241, [&](int32_t i) {
    EXPECT_EQ(i, 0);
    return floorFlag;
  });
  Fake<Cdecl, double(uint32_t, float, float, float, float, uint32_t)>(
      0x75C61, [&](uint32_t level, float x, float y, float z, float r, uint32_t mode) {
        queries.push_back(std::to_string(level) + " " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) +
                          " " + std::to_string(r) + " " + std::to_string(mode));
        return floor;
      });
  Fake<Thiscall, int32_t(uint32_t)>(0x7EBCD, [&](uint32_t h) {
    EXPECT_EQ(h, hero);
    return pick;
  });
  Fake<Thiscall, void(uint32_t, int32_t)>(0x7E79C, [&](uint32_t h, int32_t m) {
    EXPECT_EQ(h, hero);
    subStates.push_back(m);
  });
  Fake<Thiscall, uint32_t(uint32_t, int32_t)>(0x69B33, [&](uint32_t h, int32_t st) {
    EXPECT_EQ(h, hero);
    // The answer can be switched to 0, because the dive acts on it: hero + 1532 is cleared when
    // the request for state 10 is accepted and keeps its value when it is refused.
    return requests.push_back(st), accepted;
  });
  const uint32_t J = 0x4, L = 0x2;
  struct Case {
    const char* name;
    uint32_t pressed;
    int32_t carry;
    uint8_t hover, power, floorFlag, lock;
    uint32_t accepted;
    double floor;
    int32_t pick;
    std::vector<int32_t> requests, played, subStates;
    bool jumpCleared, diveCleared, queried;
  };
  // The jump asks for state 6 and needs a floor answer below 0.5; exactly 0.5 is refused. The lock
  // bit 0x10 stops it before the floor is even queried. The lift button throws in carry modes 1
  // and 4 with an animation and a sub-state, only asks for state 0 in mode 2, and with empty hands
  // follows the pick: 2 asks for state 14, 1 for state 13 and 0 for nothing.
  for (const Case& k : std::vector<Case>{
           {"power", 0, 0, 0, 1, 0, 0, 1, 0.0, 0, {17}, {}, {}, false, false, false},
           {"power while carrying is not asked", 0, 1, 0, 1, 0, 0, 1, 0.0, 0, {}, {}, {}, false, false, false},
           {"jump off the floor", J, 0, 0, 0, 0, 0, 1, 0.25, 0, {6}, {}, {}, true, false, true},
           {"jump needs the floor below the limit", J, 0, 0, 0, 0, 0, 1, 0.5, 0, {}, {}, {}, false, false, true},
           {"jump locked", J, 0, 0, 0, 0, 0x10, 1, 0.25, 0, {}, {}, {}, false, false, false},
           {"hover kind dives", J, 0, 1, 0, 1, 0, 1, 0.0, 0, {10}, {}, {}, false, true, false},
           {"dive refused", J, 0, 1, 0, 1, 0, 0, 0.0, 0, {10}, {}, {}, false, false, false},
           {"no floor flag", J, 0, 1, 0, 0, 0, 1, 0.0, 0, {}, {}, {}, false, false, false},
           {"throw the lifted object", L, 1, 0, 0, 0, 0, 1, 0.0, 0, {0}, {37}, {2}, false, false, false},
           {"throw the grabbed character", L, 4, 0, 0, 0, 0, 1, 0.0, 0, {0}, {47}, {5}, false, false, false},
           {"another carry mode ends", L, 2, 0, 0, 0, 0, 1, 0.0, 0, {0}, {}, {}, false, false, false},
           {"grab", L, 0, 0, 0, 0, 0, 1, 0.0, 2, {14}, {}, {}, false, false, false},
           {"lift", L, 0, 0, 0, 0, 0, 1, 0.0, 1, {13}, {}, {}, false, false, false},
           {"nothing to lift", L, 0, 0, 0, 0, 0, 1, 0.0, 0, {}, {}, {}, false, false, false},
           {"no lift for the hover kind", L, 1, 1, 0, 0, 0, 1, 0.0, 0, {}, {}, {}, false, false, false},
       }) {
    SCOPED_TRACE(k.name);
    Start(1);
    // Planted after Start, which sets the clock to 100 itself.
    PlantU32(0x2AFD58, 101);
    Hero(hero).carryMode = k.carry;
    Hero(hero).hoverMode = k.hover;
    Hero(hero).heroFlags = 0;
    power = k.power, floorFlag = k.floorFlag, accepted = k.accepted, floor = k.floor, pick = k.pick;
    PlantU8(0x2AFCDD, k.lock);
    // Marker values that no case writes on purpose, so a field that was cleared can be told from
    // one that was left alone.
    PlantU8(hero + 1444, 0x77);
    PlantF32(hero + 1532, 3.0f);
    requests.clear(), played.clear(), subStates.clear(), queries.clear();
    Update(k.pressed);
    EXPECT_EQ(requests, k.requests);
    EXPECT_EQ(played, k.played);
    EXPECT_EQ(subStates, k.subStates);
    EXPECT_EQ(memory::Load8(hero + 1444), k.jumpCleared ? 0 : 0x77);
    EXPECT_EQ(memory::LoadF32(hero + 1532), k.diveCleared ? 0.0f : 3.0f);
    EXPECT_EQ(queries, k.queried ? std::vector<std::string>{std::to_string(0x0C2000) + " 1.000000 2.000000 3.000000 0.750000 8"}
                                 : std::vector<std::string>{});
  }
}

// After a cancel the state waits for an attack button; steering past the cancel time cancels.
TEST_F(MeleeAttackUpdateTest, ACancelWaitsEighteenTicksForAnAttackButton) {
  PlantF32(0x1B47B0, 0.375f);
  PlantF32(0x1B4FB4, 0.5f);
  std::vector<std::string> fades;
  Fake<Cdecl, void(uint32_t, uint32_t, float)>(0x14FFF, [&](uint32_t player, uint32_t clip, float seconds) {
    fades.push_back(std::to_string(player - hero) + " " + std::to_string(clip - 0x0E7000) + " " + std::to_string(seconds));
  });
  // the stick at the dead zone does not steer; above it, past the cancel time, it cancels
  for (const float stick : {0.5f, 0.5625f}) {
    Start(1);
    PlantF32(pad + 24, 0.0f), PlantF32(pad + 28, stick);
    PlantU32(0x2AFD58, 110);  // t = 10 > (chain -1 + 1.0) x 1
    fades.clear(), requests.clear();
    Update(0);
    if (stick > 0.5f) {
      EXPECT_EQ(M().waiting, 1);
      // 110 + 18: while the state waits, endTick is reused as the end of the wait, so the attack's
      // own end at 120 no longer applies.
      EXPECT_EQ(M().endTick, 128);
      EXPECT_EQ(fades, std::vector<std::string>{"164 54 0.375000"});
      EXPECT_TRUE(requests.empty());
    } else {
      EXPECT_EQ(M().waiting, 0);
      EXPECT_TRUE(fades.empty());
      EXPECT_TRUE(requests.empty());  // the attack still runs (t < its 20 ticks)
    }
  }
  // waiting: the move step of mode 0 until the end tick, then the default state
  PlantF32(pad + 28, 0.0f);
  // Carries on from the last pass above, which left waiting at 1 and endTick at 128. The default
  // state is requested at 128 and not at 127, and waiting stays set after the request.
  for (const int32_t tick : {127, 128}) {
    moves.clear(), requests.clear();
    PlantU32(0x2AFD58, uint32_t(tick));
    Update(0);
    EXPECT_EQ(moves, std::vector<int32_t>{0});
    EXPECT_EQ(requests, tick >= 128 ? std::vector<int32_t>{0} : std::vector<int32_t>{});
    EXPECT_EQ(M().waiting, 1);
  }
  // an attack button ends the wait and the update runs on in the same call
  moves.clear(), requests.clear();
  // The clock is still at 128, where the wait has run out, yet the button wins: the first move
  // step of this call has mode 9, that of a running attack, and not the waiting mode 0.
  Update(0x8);
  EXPECT_EQ(M().waiting, 0);
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves.front(), 9);
}

// Steering before the cancel time cancels once the tick has reached the attack's end tick, and
// the cancel at the end tick asks for the default state; a tick before it lets the attack run.
TEST_F(MeleeAttackUpdateTest, SteeringAtTheEndTickRequestsTheDefaultState) {
  PlantF32(0x1B4FB4, 0.5f);
  for (const int32_t end : {111, 110}) {
    Start(1);
    // Set after Start, which would put it back to 100. With the attack beginning on the current
    // tick, the end tick alone decides the outcome: 111 lets the attack run and 110 ends it.
    // Neither pass may enter the wait, so endTick has to come out unchanged.
    M().startTick = 110;  // t = 0: not past the cancel time
    M().endTick = end;
    PlantF32(pad + 24, 0.0f), PlantF32(pad + 28, 0.5625f);
    PlantU32(0x2AFD58, 110);
    requests.clear();
    Update(0);
    EXPECT_EQ(requests, end == 110 ? std::vector<int32_t>{0} : std::vector<int32_t>{}) << end;
    EXPECT_EQ(M().waiting, 0) << end;
    EXPECT_EQ(M().endTick, end);
  }
}

// A hovering hero sinks towards its ground height by the blend factor each step, and asks the
// ground height anew on odd ticks.
TEST_F(MeleeAttackUpdateTest, AHoveringHeroSinksTowardsItsGroundHeight) {
  HeroSlots({{0, 0x0F7000}});
  std::vector<std::vector<float>> placed;
  Fake<Thiscall, void(uint32_t, uint32_t)>(0x0F7000, [&](uint32_t h, uint32_t to) {
    EXPECT_EQ(h, hero);
    // The position is read from guest memory while the call runs, and the fake does not move the
    // hero. Both passes therefore start from height 10 and expect the same 6.
    placed.push_back({memory::LoadF32(to), memory::LoadF32(to + 4), memory::LoadF32(to + 8)});
  });
  int grounds = 0;
  Fake<Thiscall, void(uint32_t)>(0x7F2A8, [&](uint32_t h) {
    EXPECT_EQ(h, hero);
    ++grounds;
  });
  PlantF32(hero + 8, 4.0f), PlantF32(hero + 12, -6.0f), PlantF32(hero + 16, 10.0f);
  // The ground height kept in the hero. The fake for the fresh query writes nothing, so it is 2 on
  // the odd tick as well as on the even one, and the ticks differ only in whether the query is
  // made.
  PlantF32(hero + 1860, 2.0f);
  Hero(hero).hoverMode = 1;
  Hero(hero).heroFlags = 1;
  for (const int32_t tick : {101, 102}) {
    Start(1);
    PlantU32(0x2AFD58, uint32_t(tick));
    placed.clear();
    grounds = 0;
    Update(0);
    EXPECT_EQ(grounds, tick % 2);
    EXPECT_EQ(placed, (std::vector<std::vector<float>>{{4.0f, -6.0f, 6.0f}}));  // 10 - (10 - 2) x 0.5
  }
}

// A plain B after a grab throws the victim (state 7); a defeated victim is let go instead.
TEST_F(MeleeAttackUpdateTest, BAfterAGrabThrowsTheVictim) {
  // The victim has a node of its own, apart from the fixture's shared one, so a handle that still
  // names this node was not rewritten.
  const uint32_t victimNode = Alloc(16), victim = Alloc(128);
  PlantU32(victimNode + 12, victim);
  std::vector<std::pair<uint32_t, uint32_t>> sets;
  Fake<Cdecl, void(uint32_t, uint32_t)>(0xD0246, [&](uint32_t h, uint32_t t) {
    sets.push_back({h, t});
    // Does what the fixture's handle fake does and keeps the order of the calls as well: the tests
    // look at the first one to see whether the victim was handed to hero + 1464 or the handle at
    // self + 28 was cleared.
    if (t == 0) return memory::Store32(h, 0);
    memory::Store32(node + 12, t);
    memory::Store32(h, node);
  });
  for (const bool defeated : {false, true}) {
    SCOPED_TRACE(defeated);
    Start(1);
    PlantU32(0x2AFD58, 130);  // past the chain time
    memory::Store32(self + 28, victimNode);
    // Bit 0x800000 marks a defeated character. With it set, B does not ask for state 7; the victim
    // handle is cleared and the same press chains to kind 2.
    memory::Store32(victim + 80, defeated ? 0x800000 : 0);
    sets.clear(), requests.clear();
    Update(0x8);
    if (!defeated) {
      EXPECT_EQ(requests, std::vector<int32_t>{7});
      ASSERT_FALSE(sets.empty());
      EXPECT_EQ(sets[0], (std::pair<uint32_t, uint32_t>{hero + 1464, victim}));
      EXPECT_EQ(memory::Load32(self + 28), victimNode);
    } else {
      EXPECT_TRUE(requests.empty());
      ASSERT_FALSE(sets.empty());
      EXPECT_EQ(sets[0], (std::pair<uint32_t, uint32_t>{self + 28, 0u}));
      EXPECT_EQ(M().kind, 2);  // the chain goes on to a plain B
    }
  }
  // with the lock bit the victim stays held and B chains as usual
  PlantU8(0x2AFCDD, 0x10);
  Start(1);
  PlantU32(0x2AFD58, 130);
  memory::Store32(self + 28, victimNode);
  memory::Store32(victim + 80, 0);
  requests.clear();
  Update(0x8);
  EXPECT_TRUE(requests.empty());
  EXPECT_EQ(memory::Load32(self + 28), victimNode);
}

TEST_F(MeleeAttackUpdateTest, TheFullMeterTriplesTheAmountAndCostsATier) {
  reach = target;
  memory::Store32(target + 84, 0x10);
  // The full meter triples the base amount, 3 x 10 = 30, and sets 0x10000000 in the hit word even
  // for a plain kind 1. The hit costs one tier and, unlike an ordinary hit, earns no gain.
  PlantU8(hero + 966, 1);
  Fake<Cdecl, double(uint32_t)>(0x112FF, [](uint32_t v) {  // normalises in place, answers the length
    math::Vec3f& d = memory::Ref<math::Vec3f>(v);
    const double n = std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
    // A zero vector is left as it is, since dividing by its length would put invalid numbers into
    // guest memory.
    if (n > 0.0) d = {float(d.x / n), float(d.y / n), float(d.z / n)};
    return n;
  });
  HitFrame();
  ASSERT_EQ(strikes.size(), 1u);
  EXPECT_EQ(strikes[0].hit & 0x10000000, 0x10000000u);
  EXPECT_EQ(PlayerSlotOf(0).damageMin, 30);
  EXPECT_EQ(tiersLost, 1);
  EXPECT_TRUE(gains.empty());
}

// A target that the strike leaves in state 0x800000 is let go: the first target node is
// released and forgotten and the target handle cleared; a target still standing is kept.
TEST_F(MeleeAttackUpdateTest, ATargetDefeatedByTheStrikeIsReleased) {
  reach = target;
  const uint32_t first = Alloc(16);
  PlantU32(hero + 432, first);
  std::vector<uint32_t> released;
  Fake<Cdecl, uint32_t(uint32_t)>(0x5284F, [&](uint32_t n) { return released.push_back(n), 0u; });
  for (bool defeat : {false, true}) {
    SCOPED_TRACE(defeat);
    memory::Store32(target + 80, 0);
    Fake<Thiscall, uint8_t(uint32_t, uint32_t, float, uint32_t, uint32_t)>(
        0x81C17, [&](uint32_t, uint32_t t, float, uint32_t hit, uint32_t knock) {
          strikes.push_back({t, hit, knock});
          // The state changes while the strike is running, so the update sees the defeat only if
          // it looks at the target after the strike has returned. A check made before would find
          // 0, which is planted at the start of each pass.
          if (defeat) memory::Store32(t + 80, 0x800000);
          return uint8_t(1);
        });
    strikes.clear();
    released.clear();
    HitFrame();
    ASSERT_EQ(strikes.size(), 1u);
    EXPECT_EQ(strikes[0].target, target);
    if (!defeat) {
      EXPECT_TRUE(released.empty());
      EXPECT_EQ(M().firstNode, first);
      // A target that stands keeps everything: the node still names it, the handle at self + 20
      // still points to the node, and the first node has not been released.
      EXPECT_EQ(memory::Load32(node + 12), target);
      EXPECT_EQ(memory::Load32(self + 20), node);
    } else {
      EXPECT_EQ(released, std::vector<uint32_t>{first});
      EXPECT_EQ(M().firstNode, 0u);
      EXPECT_EQ(memory::Load32(self + 20), 0u);
    }
  }
}

TEST_F(MeleeAttackUpdateTest, TheKindFiveFinisherFlashesForHeroesFiveSevenAndEight) {
  const uint32_t part = Alloc(16), companion = Alloc(16);
  PlantU32(part, MakeVtable({0, 0x0F7401}));
  PlantU32(hero + 2044, companion);
  // The colour is taken apart from the low byte up: 0x10, 0x20 and 0x30 arrive at the sprite as
  // 16, 32 and 48.
  PlantU32(companion + 8, 0x00302010);
  PlantU32(0x2C2FD8, 0x0E6000);
  PlantF32(0x1B4A58, 1.5f), PlantF32(0x1B58F4, 2.5f);
  std::vector<uint32_t> slots(42, 0);
  for (uint32_t k = 0; k < 42; ++k) slots[k] = memory::Load32(memory::Load32(hero) + 4 * k);
  // Slot 38 gives the hero's part, whose own slot 1 gives the model address that the position fake
  // expects.
  slots[38] = 0x0F7038;
  const uint32_t vt = Alloc(4 * 42);
  for (uint32_t k = 0; k < slots.size(); ++k) PlantU32(vt + 4 * k, slots[k]);
  PlantU32(hero, vt);
  Fake<Thiscall, uint32_t(uint32_t)>(0x0F7038, [&](uint32_t h) {
    EXPECT_EQ(h, hero);
    return part;
  });
  Fake<Thiscall, uint32_t(uint32_t)>(0x0F7401, [part](uint32_t p) {
    EXPECT_EQ(p, part);
    return 0x0E5000u;
  });
  Fake<Cdecl, uint32_t(int32_t)>(0x22E3F, [](int32_t code) { return code == 5 || code == 7 || code == 8 ? 1u : 0u; });
  Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
      0x56A71, [this](uint32_t model, float, float, float, int32_t, uint32_t pose, int32_t n, uint32_t out, uint32_t, float) {
        EXPECT_EQ(model, 0x0E5000u);
        EXPECT_EQ(pose, hero + 164);
        EXPECT_EQ(n, 1);
        // Writes the position through the out pointer. The three different values reappear at the
        // front of the sprite line, which ties the flash to this point of the model.
        PlantF32(out, 4.0f), PlantF32(out + 4, 5.0f), PlantF32(out + 8, 6.0f);
      });
  std::vector<std::string> sprites;
  Fake<Cdecl, void(float, float, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x606D9, [&](float x, float y, float z, float a, float size, uint32_t r, uint32_t g, uint32_t b, uint32_t alpha,
                   uint32_t word, uint32_t angle, uint32_t last) {
        char line[160];
        std::snprintf(line, sizeof line, "%g %g %g %g %g %u %u %u %u %x %u %u", x, y, z, a, size, r, g, b, alpha, word, angle,
                      last);
        sprites.push_back(line);
      });
  struct Case {
    int32_t heroIndex, t;
    bool flash;
  };
  // The flash lasts from 13 to 32 ticks after the start, both included: 12 and 33 show nothing.
  // Hero 6 shows nothing at tick 20, in the middle of that span, because the code check at 0x22E3F
  // answers 0 for him.
  for (const Case& k : {Case{5, 13, true}, Case{7, 32, true}, Case{8, 20, true}, Case{5, 12, false}, Case{5, 33, false},
                        Case{6, 20, false}}) {
    sprites.clear();
    PlayerSlotOf(0).heroIndex = k.heroIndex;
    M().kind = 5, M().finisher = 1, M().waiting = 0;
    M().startTick = 100, M().endTick = 200, M().nextHitTick = -1;
    PlantU32(0x2AFD58, uint32_t(100 + k.t));
    Update(0);
    EXPECT_EQ(sprites.size(), k.flash ? 1u : 0u) << k.heroIndex << " " << k.t;
  }
  PlayerSlotOf(0).heroIndex = 5;
  PlantU32(0x2AFD58, 120);
  sprites.clear();
  Update(0);
  EXPECT_EQ(sprites, (std::vector<std::string>{"4 5 6 1.5 2.5 16 32 48 108 e6000 7680 7"}));
}

TEST_F(MeleeAttackUpdateTest, HeroNinesFinisherSetsTwoMarkersThenLaunchesTheEffect) {
  PlayerSlotOf(0).heroIndex = 9;
  PlantF32(0x1BD1C8, 0.25f), PlantF32(0x1BD1C4, 0.75f), PlantF32(0x1B5910, 3.5f), PlantF32(0x1BD204, 2.0f);
  std::vector<std::string> calls;
  Fake<Cdecl, uint32_t(uint32_t, float, int32_t)>(0x153A3, [&](uint32_t clip, float time, int32_t bits) {
    calls.push_back("marker " + std::to_string(clip - 0x0E7000) + " " + std::to_string(time) + " " + std::to_string(bits));
    // The handle depends on how many calls are recorded, this one included. As the first entry
    // after a clear it is 0x30002; as the second, after a test call, it is 0x30003. Clearing calls
    // at another point would change the handles expected below.
    return 0x30001u + uint32_t(calls.size());
  });
  Fake<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, int32_t, float, int32_t)>(
      0x9CF45, [&](uint32_t r, uint32_t h, uint32_t trail, uint32_t a, uint32_t b, int32_t one, int32_t count, int32_t angle) {
        EXPECT_EQ(r, 0x44A990u);
        EXPECT_EQ(h, hero);
        calls.push_back("setup " + std::to_string(trail - 0x600) + " " + std::to_string(a) + " " + std::to_string(b) + " " +
                        std::to_string(one) + " " + std::to_string(count) + " " + std::to_string(angle));
      });
  // A, A, then B: the kind-3 finisher of hero 9
  Start(1);
  Update(0x10);
  // Clears what the first A recorded, so the list holds the calls of the B press alone and the
  // marker's handle comes out as 0x30002.
  calls.clear();
  Update(0x8);
  ASSERT_EQ(M().kind, 3);
  EXPECT_EQ(calls, (std::vector<std::string>{"marker 62 0.250000 3", "setup 0 " + std::to_string(0x1BD1E0) + " " +
                                                                         std::to_string(0x1BD1F0) + " 1 0 5461"}));
  EXPECT_EQ(memory::Load32(0x44AF28), 0x30002u);
  EXPECT_EQ(memory::LoadF32(0x44A99C), 3.5f);

  // the marker's time passes: a second marker on the kind-5 animation's entry (64 here)
  uint32_t passed = 0;
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(0x15473, [&](uint32_t player, uint32_t clip, uint32_t h, uint32_t consume) {
    EXPECT_EQ(player, hero + 164);
    EXPECT_EQ(clip, 0x0E7000u + 64);
    EXPECT_EQ(consume, 1u);
    calls.push_back("test " + std::to_string(h));
    return passed;
  });
  calls.clear();
  // A non-zero answer means that the marker's time has not come: the update tests it and does
  // nothing more. The next update gets 0, sets the second marker and moves the stage word at
  // 0x44A990 to 1.
  passed = 2;
  M().waiting = 0;
  Update(0);
  EXPECT_EQ(calls, (std::vector<std::string>{"test " + std::to_string(0x30002)}));
  passed = 0;
  calls.clear();
  Update(0);
  EXPECT_EQ(calls.back(), "marker 64 0.750000 3");
  EXPECT_EQ(memory::Load32(0x44A990), 1u);

  // then the effect: its linked word is half the stat, its push the record's direction x 2
  PlantU32(0x1E02C0 + 4 * 6, 0x0C6000);
  // The byte picks the entry of the pointer table planted above: index 6 gives 0x0C6000, which the
  // stat fake checks as its second argument.
  PlantU8(0x1DFA73, 6);
  PlantU32(0x1E0230, 0x0C7000);
  Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(0x45381, [&](uint32_t a, uint32_t b, uint32_t k) {
    EXPECT_EQ(a, 0x1BBE44u);
    EXPECT_EQ(b, 0x0C6000u);
    EXPECT_EQ(k, 0x0C7000u);
    // An odd number, to show that the half is a whole number: 9 / 2 gives 4, which the effect
    // receives as 4.0.
    return 9;
  });
  Fake<Thiscall, void(uint32_t, int32_t, uint32_t, uint32_t)>(0x9CD66, [&](uint32_t r, int32_t i, uint32_t q, uint32_t d) {
    EXPECT_EQ(r, 0x44A990u);
    EXPECT_EQ(i, 0);
    // The third component is 9 on purpose. The normalising fake below expects 0 there, so the
    // update has to flatten the direction before it normalises it; (3, 4) then becomes (0.6, 0.8).
    PlantF32(q, 1.0f), PlantF32(d, 3.0f), PlantF32(d + 4, 4.0f), PlantF32(d + 8, 9.0f);
  });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [this](uint32_t v, uint32_t out) {
    EXPECT_EQ(memory::LoadF32(v + 8), 0.0f);
    PlantF32(out, 0.6f), PlantF32(out + 4, 0.8f);
    return out;
  });
  const uint32_t block = Alloc(208), motion = Alloc(16);
  PlantU32(block, MakeVtable(std::initializer_list<uint32_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                              0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0F7534}));
  PlantU32(motion, MakeVtable({0, 0, 0, 0, 0x0F7604, 0x0F7605}));
  PlantU32(0x44AAC8, 0x11), PlantU32(0x44AACC, 0x22);
  // Answers only a request for exactly 208 bytes, so the effect is built in the block whose vtable
  // was planted here.
  Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [&](uint32_t size) { return size == 208 ? block : 0u; });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, int32_t, uint32_t, uint32_t, uint32_t, int32_t, uint32_t)>(
      0xE7010, [&](uint32_t self, uint32_t owner, uint32_t q, int32_t index, uint32_t d, uint32_t ra, uint32_t rb, int32_t kind,
                   uint32_t name) {
        EXPECT_EQ(owner, hero);
        EXPECT_EQ(memory::LoadF32(q), 1.0f);
        EXPECT_EQ(memory::LoadF32(d), 0.6f);
        calls.push_back("effect " + std::to_string(index) + " " + std::to_string(ra) + " " + std::to_string(rb) + " " +
                        std::to_string(kind) + " " + std::to_string(name));
        return self;
      });
  Fake<Thiscall, void(uint32_t, float)>(0xE654F, [&](uint32_t b, float w) {
    EXPECT_EQ(b, block);
    calls.push_back("linked " + std::to_string(w));
  });
  Fake<Thiscall, uint32_t(uint32_t)>(0x0F7534, [&](uint32_t b) {
    EXPECT_EQ(b, block);
    return motion;
  });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x0F7605, [this, motion](uint32_t m, uint32_t out) {
    EXPECT_EQ(m, motion);
    PlantF32(out, 1.0f), PlantF32(out + 4, 2.0f), PlantF32(out + 8, 3.0f);
    return out;
  });
  Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x0F7604, [&](uint32_t, uint32_t e, uint32_t v) {
    EXPECT_EQ(e, block);
    calls.push_back("push " + std::to_string(memory::LoadF32(v)) + " " + std::to_string(memory::LoadF32(v + 8)));
  });
  calls.clear();
  // passed is still 0, so the second marker, 0x30003, counts as reached and the effect is launched
  // in this call. It is built first, then linked, then pushed by (1, 2, 3) x 2, of which the first
  // and last components are recorded as 2 and 6. Afterwards the marker handle and the stage word
  // are both 0 again.
  Update(0);
  EXPECT_EQ(calls, (std::vector<std::string>{"test " + std::to_string(0x30003), "effect -1 17 34 44 " + std::to_string(0x1BD208),
                                             "linked 4.000000", "push 2.000000 6.000000"}));
  EXPECT_EQ(memory::Load32(0x44AF28), 0u);
  EXPECT_EQ(memory::Load32(0x44A990), 0u);
}

}  // namespace
}  // namespace hero
