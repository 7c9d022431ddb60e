/*
 * SetUp installs the fakes and then builds an owner whose table words lead to test entries, so the
 * code under test reaches the lambdas here through ordinary virtual calls. A logged call on a fake
 * object appends "label.slot" to calls, and service fakes such as the emitter append a bare word
 * to the same list, so the order between the two can be compared. The answers come from the
 * FxObject records and from fields such as randoms, vectors and chance, which a test fills before
 * it calls Update or Draw. Afterwards it reads the recorded arguments, directly or through Calls,
 * Words, Floats and Defs.
 */
#pragma once
// A fixture for the owner-effect components: fake game objects whose virtual slots log each
// call ("owner.35", "model.7", "set.10", "render.1", ...) and answer from per-object state,
// fakes of the particle, sprite, model-point and random services that log and record their
// arguments, and components whose deletion through their slot 20 is recorded.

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
#include "title/components/owner_effect_calls.h"
#include "title/core/object_queries.h"
#include "title/math/vector.h"

namespace components::owner_effects_testing {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

// Slot s of a kind stands at FxTestEntry(kind + s): the render part's slot 10 is k = 90 + 10 =
// 100, which becomes index 0x40 + 100 = 164.
inline constexpr uint32_t FxTestEntry(uint32_t k) { return dispatch::TitleEntry(15, 0x40 + k); }

// Bases of the fake tables' slot entries, one block per kind of object.
enum FxKind : uint32_t { kGame = 0, kModel = 50, kSet = 70, kRender = 90, kAttach = 110, kValue = 130, kList = 150,
                         // A block has to end before the next base, or two kinds would share
                         // entries. The 48 game-object slots use 0 to 47, just below kModel at 50,
                         // and the 16 render slots use 90 to 105, below kAttach at 110.
                         kMount = 170, kMember = 190, kSettings = 210, kFlags = 230, kVisitor = 250 };
inline constexpr uint32_t kFxDeleteFake = 300;

// One record type serves game objects and their parts alike, and it matters which record holds a
// value. pose and modelRecord are read from the game object's record, found through OwnerOf, while
// renderCount, colour, parentHandle, attached, current, maximum, found and mountMatrix are read
// from the part's own. So a test sets Obj(owner).pose, but Obj(Obj(owner).render).renderCount.
struct FxObject {
  std::string label;
  Vec3f position{};
  uint16_t heading = 0;
  double radius = 0, height = 0, scale = 1;
  uint64_t mask = 0;
  // Members the slots hand out.
  uint32_t model = 0, set = 0, render = 0, attachment = 0, mount = 0, value = 0, list = 0, o39 = 0;
  uint32_t pose = 0;         // the set's slot 10
  uint32_t modelRecord = 0;  // the render part's slot 1
  int32_t renderCount = 0;   // the render part's slot 7
  uint32_t colour = 0;       // the render part's slot 9, set by its slot 10
  uint32_t parentHandle = 0; // guest word the attachment's slot 5 points at
  uint8_t attached = 0;      // the attachment's slot 9
  double current = 0, maximum = 0;  // the value object's slots 9 and 7
  uint32_t found = 0;        // the component list's slot 2
  float mountMatrix[12] = {};
};

// Both vectors are copied during the call, because the caller may reuse the memory behind them.
// velocityAt keeps the address as well, which tells which vector was passed.
struct FxEmission {
  uint32_t def;
  Vec3f at;
  uint32_t velocityAt;
  Vec3f velocity;
  float age;
};
// The fields stand in the order of the sprite call's arguments, since the fake fills the struct by
// position. Swapping two fields of the same type would put values under the wrong names without a
// compile error.
struct FxSprite {
  float x, y, z, depth, size;
  int32_t red, green, blue, alpha;
  uint32_t texture;
  int32_t rotation, mode;
};
// What a sprite looks like, apart from where it is.
struct FxSpriteStyle {
  float depth, size;
  int32_t red, green, blue, alpha;
  uint32_t texture;
  int32_t rotation, mode;
};
// Shared by the node and the section queries. second is the address of the optional extra output:
// the direction vector for a node, the size float for a section, or 0 when the caller wants none.
struct FxPointQuery {
  uint32_t model, pose;
  Vec3f at;
  int32_t heading, node;
  uint32_t out, second;
  float scale;
};
// An argument is kept as a word or as a float, and the other member stays 0: slot 14 called with
// 1.5 gives {"owner.14", 0, 1.5}.
struct FxSlotArg {
  std::string call;
  uint32_t word;
  float value;
};

class OwnerEffectsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallObjectFakes();
    InstallServiceFakes();
    owner = MakeObject("owner");
    Obj(owner).position = {10.0f, 20.0f, 30.0f};
  }

  // ---- fake objects ---------------------------------------------------------------------
  FxObject& Obj(uint32_t o) { return objects_.at(o); }
  // The first word of a fake is its table, which it shares with the others of its kind, so
  // planting a slot there changes it for them too.
  static uint32_t Table(uint32_t object) { return memory::Load32(object); }

  // A game object with its members; `label` names it in the log, its members are
  // "<label>model", ... (the owner's are "model", "set", "render", ...).
  uint32_t MakeObject(const std::string& label) {
    // The 0x200 bytes leave room for the position that slot 1 writes at +0x100.
    const uint32_t o = NewFake(label, kGame, 48, 0x200);
    // An object labelled "parent" has parts named "parent:model", "parent:set" and so on. Its
    // model logs "parent:model.7" where the owner's logs "model.7".
    const std::string p = label == "owner" ? "" : label + ":";
    const uint32_t model = NewFake(p + "model", kModel, 12), set = NewFake(p + "set", kSet, 12);
    const uint32_t render = NewFake(p + "render", kRender, 16), attachment = NewFake(p + "attach", kAttach, 12);
    const uint32_t mount = NewFake(p + "mount", kMount, 12), value = NewFake(p + "value", kValue, 12);
    const uint32_t list = NewFake(p + "list", kList, 16), o39 = NewFake(p + "o39", kList, 16);
    FxObject& t = Obj(o);
    t.model = model, t.set = set, t.render = render, t.attachment = attachment, t.mount = mount, t.value = value;
    t.list = list, t.o39 = o39;
    ++made_;
    // made_ has already been counted up, so the first object gets 0x7A01 and 0x7B01 and the second
    // 0x7A02 and 0x7B02. These are marks that show which object a query was about; the fakes don't
    // read memory at them.
    t.pose = 0x7A00 + made_;
    t.modelRecord = 0x7B00 + made_;
    // The attachment hands out the address of this word, not an object. The handle fake then loads
    // the word, so a test names the parent by storing its address here.
    Obj(attachment).parentHandle = Alloc(4);
    return o;
  }

  // A table of fake entries for the slots of one kind, shared by every object of that kind.
  uint32_t NewFake(const std::string& label, FxKind kind, uint32_t slots, uint32_t size = 64) {
    // The table is built for the first object of a kind and reused afterwards, so slots has an
    // effect on that first call alone.
    auto [it, added] = tables_.try_emplace(kind, 0);
    if (added) {
      it->second = Alloc(4 * slots);
      for (uint32_t i = 0; i < slots; ++i) memory::Store32(it->second + 4 * i, FxTestEntry(kind + i));
    }
    const uint32_t o = Alloc(size);
    memory::Store32(o, it->second);
    objects_[o].label = label;
    return o;
  }

  void Log(uint32_t object, uint32_t slot) { calls.push_back(Obj(object).label + "." + std::to_string(slot)); }
  void Arg(uint32_t object, uint32_t slot, uint32_t word, float value = 0) {
    args.push_back({Obj(object).label + "." + std::to_string(slot), word, value});
  }

  // A fake is bound to the slot's entry, not to one object. The lambda gets the object's address
  // as its first argument and looks up the state by it.
  template <class Sig, class F>
  void ObjectSlot(FxKind kind, uint32_t slot, F fn) {
    Fake<Thiscall, Sig>(FxTestEntry(kind + slot), std::move(fn));
  }
  // Hands out what the record holds at the time of the call, so setting Obj(owner).model to 0
  // makes slot 35 answer 0.
  uint32_t Member(uint32_t o, uint32_t slot, uint32_t FxObject::*field) {
    Log(o, slot);
    return Obj(o).*field;
  }

  void InstallObjectFakes() {
    // Game objects.
    ObjectSlot<uint32_t(uint32_t)>(kGame, 1, [this](uint32_t o) {
      Log(o, 1);
      // The copy is refreshed at each call, so a test may change the position in between. A write
      // by guest code through the returned address does not reach the record and is overwritten by
      // the next call.
      memory::Ref<Vec3f>(o + 0x100) = Obj(o).position;
      return o + 0x100;
    });
    // Records the word but leaves the record's heading as it is, so slot 3 goes on answering the
    // planted value. Slots 14 and 15 behave the same way for the scale.
    ObjectSlot<void(uint32_t, uint32_t)>(kGame, 2, [this](uint32_t o, uint32_t h) { Log(o, 2), Arg(o, 2, h); });
    ObjectSlot<uint16_t(uint32_t)>(kGame, 3, [this](uint32_t o) { return Log(o, 3), Obj(o).heading; });
    ObjectSlot<double(uint32_t)>(kGame, 5, [this](uint32_t o) { return Log(o, 5), Obj(o).radius; });
    ObjectSlot<double(uint32_t)>(kGame, 7, [this](uint32_t o) { return Log(o, 7), Obj(o).height; });
    ObjectSlot<void(uint32_t, float)>(kGame, 14, [this](uint32_t o, float v) { Log(o, 14), Arg(o, 14, 0, v); });
    ObjectSlot<double(uint32_t)>(kGame, 15, [this](uint32_t o) { return Log(o, 15), Obj(o).scale; });
    ObjectSlot<uint32_t(uint32_t)>(kGame, 35, [this](uint32_t o) { return Member(o, 35, &FxObject::model); });
    ObjectSlot<uint32_t(uint32_t)>(kGame, 36, [this](uint32_t o) { return Member(o, 36, &FxObject::mount); });
    ObjectSlot<uint32_t(uint32_t)>(kGame, 37, [this](uint32_t o) { return Member(o, 37, &FxObject::attachment); });
    ObjectSlot<uint32_t(uint32_t)>(kGame, 38, [this](uint32_t o) { return Member(o, 38, &FxObject::render); });
    ObjectSlot<uint32_t(uint32_t)>(kGame, 39, [this](uint32_t o) { return Member(o, 39, &FxObject::o39); });
    ObjectSlot<uint32_t(uint32_t)>(kGame, 40, [this](uint32_t o) { return Member(o, 40, &FxObject::value); });
    ObjectSlot<uint32_t(uint32_t)>(kGame, 41, [this](uint32_t o) { return Member(o, 41, &FxObject::list); });
    // The model object and its node-matrix set.
    ObjectSlot<uint32_t(uint32_t)>(kModel, 7, [this](uint32_t m) {
      Log(m, 7);
      // A model that no record points at answers 0 here, whereas the set's slot 10 below needs an
      // owner: Obj(0) would throw.
      return OwnerOf(m, &FxObject::model) ? Obj(OwnerOf(m, &FxObject::model)).set : 0u;
    });
    ObjectSlot<uint32_t(uint32_t)>(kSet, 10, [this](uint32_t s) {
      Log(s, 10);
      return Obj(OwnerOf(s, &FxObject::set)).pose;
    });
    // The render part.
    ObjectSlot<void(uint32_t)>(kRender, 0, [this](uint32_t r) { Log(r, 0); });
    ObjectSlot<uint32_t(uint32_t)>(kRender, 1, [this](uint32_t r) {
      Log(r, 1);
      return Obj(OwnerOf(r, &FxObject::render)).modelRecord;
    });
    ObjectSlot<int32_t(uint32_t)>(kRender, 7, [this](uint32_t r) { return Log(r, 7), Obj(r).renderCount; });
    ObjectSlot<void(uint32_t, uint32_t)>(kRender, 8, [this](uint32_t r, uint32_t v) { Log(r, 8), Arg(r, 8, v); });
    ObjectSlot<uint32_t(uint32_t)>(kRender, 9, [this](uint32_t r) { return Log(r, 9), Obj(r).colour; });
    ObjectSlot<uint32_t(uint32_t, uint32_t)>(kRender, 10, [this](uint32_t r, uint32_t v) {
      Log(r, 10), Arg(r, 10, v);
      // This setter does feed back: slot 9 answers the new colour from now on.
      Obj(r).colour = v;
      // The result depends on the argument, so a test can follow it further: 10 gives 0x5100 + 10
      // % 7 = 0x5103, and slot 12 gives 0x5203 for the same word.
      return 0x5100u + v % 7;
    });
    ObjectSlot<uint32_t(uint32_t, uint32_t)>(kRender, 12, [this](uint32_t r, uint32_t v) {
      Log(r, 12), Arg(r, 12, v);
      return 0x5200u + v % 7;
    });
    // The attachment object.
    ObjectSlot<uint32_t(uint32_t)>(kAttach, 5, [this](uint32_t a) { return Log(a, 5), Obj(a).parentHandle; });
    ObjectSlot<uint8_t(uint32_t)>(kAttach, 9, [this](uint32_t a) { return Log(a, 9), Obj(a).attached; });
    // The mount of a parent: its slot 11 fills a matrix.
    ObjectSlot<void(uint32_t, uint32_t)>(kMount, 11, [this](uint32_t m, uint32_t out) {
      Log(m, 11);
      for (uint32_t i = 0; i < 12; ++i) memory::StoreF32(out + 4 * i, Obj(m).mountMatrix[i]);
    });
    // The value object.
    ObjectSlot<double(uint32_t)>(kValue, 7, [this](uint32_t v) { return Log(v, 7), Obj(v).maximum; });
    ObjectSlot<void(uint32_t, float)>(kValue, 8, [this](uint32_t v, float x) { Log(v, 8), Arg(v, 8, 0, x); });
    ObjectSlot<double(uint32_t)>(kValue, 9, [this](uint32_t v) { return Log(v, 9), Obj(v).current; });
    ObjectSlot<void(uint32_t, float)>(kValue, 10, [this](uint32_t v, float x) {
      Log(v, 10), Arg(v, 10, 0, x);
      // Stored as given, with no clamp to maximum. Slot 8, by contrast, records its float and
      // changes nothing.
      Obj(v).current = x;
    });
    // The component list (and the slot-39 object, which shares its table).
    ObjectSlot<void(uint32_t)>(kList, 0, [this](uint32_t l) { Log(l, 0); });
    ObjectSlot<uint32_t(uint32_t, uint32_t)>(kList, 2, [this](uint32_t l, uint32_t type) {
      Log(l, 2), Arg(l, 2, type);
      // The type asked for is recorded but does not influence the answer.
      return Obj(l).found;
    });
    ObjectSlot<void(uint32_t, float)>(kList, 12, [this](uint32_t l, float x) { Log(l, 12), Arg(l, 12, 0, x); });
    // The component's deletion.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(FxTestEntry(kFxDeleteFake), [this](uint32_t self, uint32_t flags) {
      calls.push_back("delete");
      deleted.push_back(self);
      EXPECT_EQ(flags, 1u);
      return self;
    });
  }

  // The object whose member `field` is m.
  uint32_t OwnerOf(uint32_t m, uint32_t FxObject::*field) {
    // Searches in address order and returns the first match, so a part given to two game objects
    // counts as belonging to the one at the lower address.
    for (const auto& [o, s] : objects_)
      if (s.*field == m) return o;
    return 0;
  }

  void InstallServiceFakes() {
    Fake<Cdecl, uint32_t(uint32_t)>(0xCE880, [this](uint32_t h) {
      ++handleGets;
      const uint32_t o = memory::Load32(h);
      // An empty handle yields a fixed nonzero address, so the caller does not get 0 from it. The
      // call is counted in handleGets and left out of the log.
      return o ? o : 0x44F340u;
    });
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [this](uint32_t o) { return Obj(o).mask; });
    Fake<Cdecl, uint32_t()>(0xE7AED, [this]() {
      calls.push_back("random");
      if (randoms.empty()) {
        ADD_FAILURE() << "a draw more than the test planted";
        return 0u;
      }
      const uint32_t r = randoms.front();
      randoms.pop_front();
      // The value fills both halves, so a caller that takes the high or the low 16 bits sees the
      // same number: 0x1234 gives 0x12341234. A planted value must fit in 16 bits, or its upper
      // bits would spill into the high half.
      return (r << 16) | r;
    });
    Fake<Cdecl, double(int32_t)>(0x37520, [this](int32_t a) {
      // Angles are kept modulo 65536, so -16384 is recorded as 49152. Sine and cosine share the
      // one list, and the order in calls tells them apart.
      calls.push_back("sin"), angles.push_back(uint16_t(a));
      return std::sin(Radians(a));
    });
    Fake<Cdecl, double(int32_t)>(0x3748B, [this](int32_t a) {
      calls.push_back("cos"), angles.push_back(uint16_t(a));
      return std::cos(Radians(a));
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x22C99, [this](uint32_t out) { return DrawVector("sphere", out); });
    Fake<Cdecl, uint32_t(uint32_t)>(0x22D2E, [this](uint32_t out) { return DrawVector("unit", out); });
    Fake<Cdecl, uint32_t(int32_t)>(0x22D9F, [this](int32_t percent) {
      calls.push_back("percent"), percents.push_back(percent);
      return chance ? 1u : 0u;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t at, uint32_t v,
                                                                           float age) {
      calls.push_back("emit");
      emissions.push_back({def, memory::Ref<Vec3f>(at), v, memory::Ref<Vec3f>(v), age});
    });
    Fake<Cdecl, void(float, float, float, float, float, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t, int32_t)>(
        0x606D9, [this](float x, float y, float z, float depth, float size, int32_t r, int32_t g, int32_t b,
                        int32_t alpha, uint32_t texture, int32_t rotation, int32_t mode) {
          calls.push_back("sprite");
          sprites.push_back({x, y, z, depth, size, r, g, b, alpha, texture, rotation, mode});
        });
    // Here the pose comes after the heading, while the section query takes it right after the
    // model. Both end up in the same fields of FxPointQuery.
    Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
        0x56A71, [this](uint32_t model, float x, float y, float z, int32_t heading, uint32_t pose, int32_t n,
                        uint32_t out, uint32_t direction, float scale) {
          calls.push_back("node");
          nodeQueries.push_back({model, pose, {x, y, z}, heading, n, out, direction, scale});
          // Heading and scale are recorded but do not move the answer, so expected points need no
          // rotation.
          memory::Ref<Vec3f>(out) = Placed(n, {x, y, z});
          if (direction) memory::Ref<Vec3f>(direction) = NodeDirection(n);
        });
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, float, int32_t, int32_t, uint32_t, uint32_t, uint32_t, float)>(
        0x560FF, [this](uint32_t model, uint32_t pose, float x, float y, float z, int32_t heading, int32_t n,
                        uint32_t out, uint32_t size, uint32_t matrix, float scale) {
          calls.push_back("section");
          sectionQueries.push_back({model, pose, {x, y, z}, heading, n, out, size, scale});
          EXPECT_EQ(matrix, 0u);
          memory::Ref<Vec3f>(out) = Placed(n, {x, y, z});
          if (size) memory::StoreF32(size, 0.5f);
        });
  }

  // ---- the fakes' answers ---------------------------------------------------------------
  static double Radians(int32_t a) { return double(uint16_t(a)) * (6.283185307179586 / 65536.0); }
  // Node n's point in the model's frame; the queries place it by adding the position.
  static Vec3f NodePoint(int32_t n) { return {1.5f * float(n) + 0.25f, 2.0f - 0.5f * float(n), 3.0f + float(n)}; }
  static Vec3f NodeDirection(int32_t n) { return {0.5f, -1.0f * float(n), 2.0f}; }
  // Node 2 at {10, 20, 30} has the model point {3.25, 1, 5} and so lands at {13.25, 21, 35}.
  static Vec3f Placed(int32_t n, Vec3f at) {
    const Vec3f p = NodePoint(n);
    return {p.x + at.x, p.y + at.y, p.z + at.z};
  }
  uint32_t DrawVector(const char* kind, uint32_t out) {
    calls.push_back(kind);
    Vec3f v{0.25f, -0.5f, 0.75f};
    // Both kinds of draw take from the same queue in call order. Running out is allowed and gives
    // the fixed vector, unlike randoms, where it fails the test.
    if (!vectors.empty()) {
      v = vectors.front();
      vectors.pop_front();
    }
    memory::Ref<Vec3f>(out) = v;
    return out;
  }

  // ---- components -----------------------------------------------------------------------
  // A component of `size` bytes on the owner, its bytes first filled with 0xA5, with the
  // image's table `vtable` (or, for 0, a table of the test's own) whose slot 20 is the
  // recording deletion.
  uint32_t NewComponent(uint32_t vtable, uint32_t size) {
    if (!vtable) vtable = Alloc(4 * 24);
    const uint32_t at = Alloc(size);
    // The fill has to come before the three header words, which it would otherwise wipe. size must
    // be at least 12 to hold them.
    memory::FillGuest(at, 0xA5, size);
    memory::Store32(at, vtable);
    memory::Store32(at + 4, 0);
    memory::Store32(at + 8, owner);
    // For an image table this replaces the one slot in the class table itself, so calls through
    // its other slots still go where the class sends them.
    PlantU32(vtable + 4 * kDeletingDestructorSlot, FxTestEntry(kFxDeleteFake));
    return at;
  }
  // An update through its guest entry: one stack word, popped by the method; the result in al.
  bool Update(uint32_t at, uint32_t component, uint32_t record = 0) {
    // The first call without a record allocates one and later calls reuse it, so a test can read
    // it back or plant values in it between updates.
    if (!record) record = updateRecord ? updateRecord : (updateRecord = Alloc(32));
    const bool r = Call<Thiscall, bool(uint32_t, uint32_t)>(at, component, record);
    EXPECT_EQ(c.esp, kStackTop);
    return r;
  }
  void Draw(uint32_t at, uint32_t component) {
    Call<Thiscall, void(uint32_t)>(at, component);
    EXPECT_EQ(c.esp, kStackTop);
  }
  void PlantFloats(std::initializer_list<std::pair<uint32_t, float>> values) {
    for (const auto& [a, v] : values) PlantF32(a, v);
  }
  // The log entries that start with one of the prefixes, in order.
  std::vector<std::string> Calls(std::initializer_list<std::string> prefixes) const {
    // Prefixes are plain text, so "owner.3" also picks up "owner.35". Words and Floats compare the
    // whole entry instead.
    std::vector<std::string> out;
    for (const std::string& e : calls)
      for (const std::string& p : prefixes)
        if (e.rfind(p, 0) == 0) {
          // One match is enough: without leaving the inner loop, an entry that fits two prefixes
          // would be listed twice.
          out.push_back(e);
          break;
        }
    return out;
  }
  // A slot that takes a float yields zeros here, because its word is left at 0; Floats has its
  // values.
  std::vector<uint32_t> Words(const std::string& call) const {
    std::vector<uint32_t> out;
    for (const FxSlotArg& a : args)
      if (a.call == call) out.push_back(a.word);
    return out;
  }
  std::vector<float> Floats(const std::string& call) const {
    std::vector<float> out;
    for (const FxSlotArg& a : args)
      if (a.call == call) out.push_back(a.value);
    return out;
  }
  std::vector<uint32_t> Defs() const {
    std::vector<uint32_t> out;
    for (const FxEmission& e : emissions) out.push_back(e.def);
    return out;
  }
  // QueryObjectsInBox answering `found`, recording the box, the capacity and the exclusion mask.
  void FakeObjectQuery() {
    // SetUp does not install this one, so a test that wants it calls it. found is read when the
    // query runs and may be filled later.
    Fake<Cdecl, uint32_t(float, float, float, float, float, float, uint32_t, int32_t)>(
        0x5AC73, [this](float x0, float y0, float z0, float x1, float y1, float z1, uint32_t out, int32_t n) {
          calls.push_back("query");
          box = {x0, y0, z0, x1, y1, z1};
          capacity = n;
          // Read during the call, since the code around the query may change the mask again once
          // it returns.
          maskAtQuery = memory::Load64(core::kQueryExcludeMask);
          for (size_t i = 0; i < found.size(); ++i) memory::Store32(out + 4 * uint32_t(i), found[i]);
          // A zero word ends the list, so out needs found.size() + 1 words. The capacity is
          // recorded and does not shorten the list.
          memory::Store32(out + 4 * uint32_t(found.size()), 0);
          return out;
        });
  }
  static void ExpectSpriteStyle(const FxSprite& s, const FxSpriteStyle& want) {
    EXPECT_EQ(s.depth, want.depth);
    EXPECT_EQ(s.size, want.size);
    EXPECT_EQ(s.red, want.red);
    EXPECT_EQ(s.green, want.green);
    EXPECT_EQ(s.blue, want.blue);
    EXPECT_EQ(s.alpha, want.alpha);
    EXPECT_EQ(s.texture, want.texture);
    EXPECT_EQ(s.rotation, want.rotation);
    EXPECT_EQ(s.mode, want.mode);
  }
  static void ExpectVec(const Vec3f& v, const Vec3f& want, float tolerance = 0.0f) {
    // A tolerance of 0 asks for exact equality; otherwise each component may be off by the
    // tolerance on its own.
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

  uint32_t owner = 0, updateRecord = 0;
  std::vector<std::string> calls;
  std::vector<FxSlotArg> args;
  std::vector<uint32_t> deleted;
  std::deque<uint32_t> randoms;  // 16-bit values the generator gives, in order
  std::deque<Vec3f> vectors;     // the shared random vectors, in order (then a fixed one)
  bool chance = false;           // the percent chance's answer
  std::vector<int32_t> percents;
  std::vector<uint16_t> angles;
  std::vector<FxEmission> emissions;
  std::vector<FxSprite> sprites;
  std::vector<FxPointQuery> nodeQueries, sectionQueries;
  int handleGets = 0;
  std::vector<uint32_t> found;  // what an object query finds
  std::vector<float> box;
  int32_t capacity = 0;
  uint64_t maskAtQuery = 0;

 private:
  std::map<uint32_t, FxObject> objects_;
  std::map<uint32_t, uint32_t> tables_;
  uint32_t made_ = 0;
};

}  // namespace components::owner_effects_testing
