#pragma once
// A WorldObject under test: its table planted at the image's address with the class's own
// accessors and the fixture's other slots, its members' constructors faked to hand each
// member a fake table, the value pair's table planted, and the base constructor writing the
// GameObject fields the class reads.

#include <cstdint>
#include <set>

#include "title/world/test_world.h"
#include "title/world/world_object.h"

namespace world::world_testing {

class WorldObjectTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    FakeStateMask();
    FakeTextDatabase();
    Key(0x1BD304, "world");
    Key(0x1C32D0, "solid");
    Key(0x1C32C4, "burst");
    Key(0x1C32B4, "early");
    Key(0x1C329C, "range");
    Key(0x1C3294, "becomes");
    Key(0x1C3278, "replacements");
    Key(0x1C3288, "pack");
    Key(0x1B47CC, "%s_r");
    Key(0x1BE8DC, "flags");
    Key(0x1BD310, "flag");
    PlantF32(0x1B4A58, 45.0f);
    PlantF32(0x1BE2DC, 100.0f);
    PlantF32(0x1B58D8, 50.0f);
    // The class's table (47 slots before the image's texts that follow it): the fixture's
    // slots with WorldObject's own accessors; the fixture's slots hand out each object's own
    // model, link, script and component members.
    for (uint32_t i = 0; i < 47; ++i) PlantU32(kWorldObjectVtable + 4 * i, memory::Load32(objectTable + 4 * i));
    PlantU32(kWorldObjectVtable + 4 * 34, 0xD9E88);
    PlantU32(kWorldObjectVtable + 4 * 37, 0xD9ED0);
    PlantU32(kWorldObjectVtable + 4 * 38, 0xCD614);
    PlantU32(kWorldObjectVtable + 4 * 40, 0xD9E8F);
    // The value pair: +4 current, +8 maximum, for these tests; its logs name the object it is in.
    PlantU32(kValuePairVtable + 4 * 7, Stub<Thiscall, double(uint32_t)>([](uint32_t v) { return memory::LoadF32(v + 8); }));
    PlantU32(kValuePairVtable + 4 * 8, Stub<Thiscall, void(uint32_t, float)>([this](uint32_t v, float f) {
      memory::StoreF32(v + 8, f);
      Log("points.max " + Hex(v - offsetof(WorldObject, hitPoints)) + " " + Num(f));
    }));
    PlantU32(kValuePairVtable + 4 * 9, Stub<Thiscall, double(uint32_t)>([](uint32_t v) { return memory::LoadF32(v + 4); }));
    PlantU32(kValuePairVtable + 4 * 10, Stub<Thiscall, void(uint32_t, float)>([this](uint32_t v, float f) {
      memory::StoreF32(v + 4, f);
      Log("points.current " + Hex(v - offsetof(WorldObject, hitPoints)) + " " + Num(f));
    }));
    ownedTable = MakeVtable({0, 0, 0, 0, 0, 0, 0, 0,
                             Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t list, uint32_t r) {
                               Log("owned.hit " + Hex(list - offsetof(WorldObject, ownedObjects)) + " " + Hex(r) + " " +
                                   Num(memory::LoadF32(r + 8)));
                             })});
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0x5D65A, [this](uint32_t self, uint32_t name, float x, float y, float z, uint32_t props) {
          Log("base " + Hex(name) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Hex(props));
          core::GameObject& g = memory::Ref<core::GameObject>(self);
          g.vtable = 0x1B9F3C;
          g.name = name;
          g.properties = props;
          g.position = {x, y, z};
          g.word8 = baseRadius;
          g.objectHeight = baseHeight;
          g.flags70 = flags70;
          g.stateMaskLow = 0x10000;
          g.stateMaskHigh = 2;
          return self;
        });
    // The member constructors log the member's offset in the object being built.
    Fake<Thiscall, uint32_t(uint32_t)>(0x1084DF, [this](uint32_t m) {
      AdoptPart(m);
      Part(m) = partSetup;
      Log("ctor.part +" + Hex(m - building));
      return m;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x105EDC, [this](uint32_t m) {
      AdoptMember(m, attachmentTable);
      memory::Store32(m + 4, 0);
      Log("ctor.attachment +" + Hex(m - building));
      return m;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x105890, [this](uint32_t m) {
      AdoptMember(m, motionTable);
      Log("ctor.motion +" + Hex(m - building));
      return m;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x108702, [this](uint32_t m) {
      memory::Store32(m, ownedTable);
      Log("ctor.owned +" + Hex(m - building));
      return m;
    });
    for (auto [at, what] : {std::pair{0x10513Au, "dtor.part"}, {0x105EFDu, "dtor.attachment"},
                            {0x1039B8u, "dtor.motion"}, {0x10871Cu, "dtor.owned"}, {0x5D7EAu, "dtor.base"}})
      Fake<Thiscall, void(uint32_t)>(at, [this, what = std::string(what)](uint32_t m) { Log(what + " " + Hex(m)); });
    Fake<Cdecl, void(uint32_t)>(0x5A964, [this](uint32_t o) { Log("list80 " + Hex(o)); });
    Fake<Cdecl, void(uint32_t)>(0x5A845, [this](uint32_t o) { Log("list10 " + Hex(o)); });
    Fake<Cdecl, void(uint32_t)>(0xCF9B2, [this](uint32_t o) { Log("definition " + Hex(o)); });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x5A217, [this](uint32_t o, uint32_t v) {
      Log("short68 " + Hex(o) + " " + std::to_string(v));
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x5A271, [](uint32_t o) { return memory::Ref<core::GameObject>(o).flags70 & 3u; });
    Fake<Cdecl, uint32_t(uint32_t, int32_t)>(0x55EA9, [this](uint32_t model, int32_t k) {
      Log("hasGroup " + Hex(model) + " " + std::to_string(k));
      return hasLayer ? 1u : 0u;
    });
    Fake<Cdecl, uint8_t()>(0x67CB7, [this] { return statusFlag; });
    Fake<Cdecl, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t)>(0x3596E, [this](uint32_t o, uint32_t a, uint32_t b, uint32_t cc) {
      Log("componentJ " + Hex(o) + " " + std::to_string(a) + std::to_string(b) + std::to_string(cc) + " " +
          Hex(memory::Ref<core::GameObject>(o).stateMaskLow));
      return uint8_t(1);
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x53940, [this](uint32_t pack) {
      Log("pack " + memory::ReadGuestCString(pack, 64));
      return 1u;
    });
    name = AllocString("Barrel");
  }

  uint32_t Construct(uint32_t properties = 0) {
    const uint32_t self = Alloc(kWorldObjectSize + 8);
    memory::FillGuest(self, 0xCD, kWorldObjectSize + 8);
    FakeObject& f = TrackObject(self);
    f.memberE = MakeMember(memberETable);
    f.link = MakeMember(linkTable);
    f.script = MakeMember(scriptTable, 8);
    f.components = MakeMember(componentsTable);
    f.part = PartAt(self);
    f.attachment = AttachmentAt(self);
    f.motion = MotionAt(self);
    building = self;
    const uint32_t r = Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0xDA58E, self, name, 1.5f, -2.0f, 3.0f, properties);
    EXPECT_EQ(r, self);
    return self;
  }
  // A WorldObject laid out in memory without its constructor: the fixture's table, with its
  // render part, attachment and motion member at their places in the record, its owned list
  // the test's, and the two stages of 10 points each.
  uint32_t MakeFakeWorldObject(uint32_t name = 0) {
    FakeObject& f = MakeObject(kWorldObjectSize + 8, name ? name : this->name);
    const uint32_t self = f.address;
    f.part = PartAt(self);
    AdoptPart(f.part);
    f.attachment = AttachmentAt(self);
    AdoptMember(f.attachment, attachmentTable);
    memory::Store32(f.attachment + 4, 0);
    f.motion = MotionAt(self);
    AdoptMember(f.motion, motionTable);
    memory::Store32(self + offsetof(WorldObject, ownedObjects), ownedTable);
    WorldObject& w = W(self);
    w.stageCount = 2;
    w.stage = 0;
    w.stagePoints = w.stagePointsLeft = 10;
    w.strikeFlag = 1;
    w.hitPoints.vtable = kValuePairVtable;
    return self;
  }
  // The run-time cast answers for the objects the test marks as the hero's power objects.
  void FakeDynamicCast() {
    Fake<Cdecl, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(
        0x162571, [this](uint32_t o, int32_t offset, uint32_t from, uint32_t to, uint32_t reference) {
          EXPECT_EQ(offset, 0);
          EXPECT_EQ(reference, 0u);
          EXPECT_EQ(from, kGameObjectTypeRecord);
          return to == kHeroPowerObjectTypeRecord && powerObjects.count(o) ? o : 0u;
        });
  }
  std::set<uint32_t> powerObjects;
  WorldObject& W(uint32_t self) { return memory::Ref<WorldObject>(self); }
  uint32_t PartAt(uint32_t self) { return self + offsetof(WorldObject, renderPart); }
  uint32_t AttachmentAt(uint32_t self) { return self + offsetof(WorldObject, attachment); }
  uint32_t MotionAt(uint32_t self) { return self + offsetof(WorldObject, motion); }
  void Row(uint32_t column, const std::string& value) { SetCell(0x1BD304, name, column, value); }

  uint32_t name = 0, ownedTable = 0, building = 0;
  FakePart partSetup;
  float baseRadius = 10, baseHeight = 20;
  uint8_t flags70 = 0xFC, statusFlag = 0;
  bool hasLayer = false;
};

}  // namespace world::world_testing
