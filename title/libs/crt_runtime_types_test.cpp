// Dynamic casts and type identity over a small hierarchy planted in the compiler's layout.
#include "title/libs/crt_runtime_types.h"

#include "host/kernel/allocators.h"
#include "host/testing/guest_test.h"
#include "title/libs/entries.h"

namespace crt {
namespace {

// The helpers plant type records in guest memory and return their guest addresses. They build on
// one another: types go into base descriptors, those into a hierarchy, that into a virtual table's
// locator, and the table into an object.
class RuntimeTypeTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    memory::ResetAllocatorsForTests();
  }

  uint32_t Type(const std::string& decorated) {
    // Room for the two header words, the decorated name and its terminator. The undecoratedName
    // word must read 0 for TypeInfoName to build a name.
    uint32_t type = Alloc(uint32_t(8 + decorated.size() + 1), 4);
    PlantString(type + kDecoratedNameOffset, decorated);
    return type;
  }
  uint32_t BaseDescriptor(uint32_t type, uint32_t contained, int32_t member, uint32_t attributes = 0) {
    auto d = New<BaseClassDescriptor>();
    d->type = type;
    d->containedBases = contained;
    // The -1 means no virtual-base table, so BaseAddress uses the member offset alone.
    d->where = {member, -1, 0};
    d->attributes = attributes;
    return d;
  }
  uint32_t Hierarchy(uint32_t attributes, std::initializer_list<uint32_t> bases) {
    uint32_t array = Alloc(uint32_t(4 * bases.size()), 4);
    uint32_t at = array;
    // The order given is the order DynamicCast searches, with the class itself first as in the
    // compiler's layout.
    for (uint32_t b : bases) memory::Store32(at, b), at += 4;
    auto h = New<ClassHierarchyDescriptor>();
    h->attributes = attributes;
    h->baseCount = uint32_t(bases.size());
    h->bases = array;
    return h;
  }
  // A virtual table whose word before slot 0 points at a locator.
  uint32_t Vtable(uint32_t type, uint32_t hierarchy, uint32_t offset) {
    auto locator = New<CompleteObjectLocator>();
    locator->offset = offset;
    locator->type = type;
    locator->hierarchy = hierarchy;
    // One word for the locator and two slots. The address returned is that of slot 0, so the
    // locator is found 4 bytes before it.
    uint32_t table = Alloc(12, 4);
    memory::Store32(table, locator);
    return table + 4;
  }
  // Each pair is an offset and the virtual table stored there, so an object with several bases can
  // carry one table per subobject.
  uint32_t Object(uint32_t size, std::initializer_list<std::pair<uint32_t, uint32_t>> vtables) {
    uint32_t object = Alloc(size, 4);
    for (auto [offset, table] : vtables) memory::Store32(object + offset, table);
    return object;
  }
};

// Derived : Middle : Base, single inheritance.
TEST_F(RuntimeTypeTest, CastsAlongASingleChain) {
  uint32_t base = Type(".?AVBase@@"), middle = Type(".?AVMiddle@@"), derived = Type(".?AVDerived@@");
  uint32_t other = Type(".?AVOther@@");
  uint32_t dBase = BaseDescriptor(base, 0, 0), dMiddle = BaseDescriptor(middle, 1, 0);
  uint32_t dDerived = BaseDescriptor(derived, 2, 0);
  uint32_t derivedObject = Object(16, {{0, Vtable(derived, Hierarchy(0, {dDerived, dMiddle, dBase}), 0)}});
  uint32_t middleObject = Object(16, {{0, Vtable(middle, Hierarchy(0, {dMiddle, dBase}), 0)}});

  EXPECT_EQ(kDynamicCast(c, derivedObject, 0, base, derived, 0), derivedObject);
  EXPECT_EQ(kDynamicCast(c, derivedObject, 0, base, middle, 0), derivedObject);
  // The hierarchy of a Middle object lists only Middle and Base, so a cast down to Derived finds
  // no match.
  EXPECT_EQ(kDynamicCast(c, middleObject, 0, base, derived, 0), 0u);
  EXPECT_EQ(kDynamicCast(c, derivedObject, 0, base, other, 0), 0u);
  EXPECT_EQ(kDynamicCast(c, 0, 0, base, derived, 0), 0u);
  // A record of the same name elsewhere (another module's copy) is the same type.
  EXPECT_EQ(kDynamicCast(c, derivedObject, 0, base, Type(".?AVDerived@@"), 0), derivedObject);
  EXPECT_EQ(c.esp, kStackTop);
  // The same failing cast as above, but with the reference flag set, must trap instead of
  // answering 0.
  EXPECT_GUEST_TRAP(kDynamicCast(c, middleObject, 0, base, derived, 1), "bad_cast");
  // The trap cuts the call short, so the stack pointer is put back by hand before the next calls.
  c.esp = kStackTop;

  EXPECT_EQ(kTypeIdOfObject(c, middleObject), middle);
  // The second record has another address but the same text, so only the name comparison can make
  // them equal.
  EXPECT_EQ(kTypeInfoEquals(c, middle, Type(".?AVMiddle@@")), 1u);
  EXPECT_EQ(kTypeInfoEquals(c, middle, derived), 0u);
  EXPECT_GUEST_TRAP(kTypeIdOfObject(c, 0), "bad_typeid");
}

// Both : Left, Right, with Right's subobject at +8; Hidden is a private base.
TEST_F(RuntimeTypeTest, CastsAcrossSeveralBases) {
  uint32_t left = Type(".?AVLeft@@"), right = Type(".?AVRight@@"), both = Type(".?AVBoth@@");
  uint32_t hidden = Type(".?AVHidden@@");
  uint32_t hierarchy = Hierarchy(kMultipleInheritance,
                                 {BaseDescriptor(both, 3, 0), BaseDescriptor(left, 0, 0),
                                  BaseDescriptor(right, 0, 8), BaseDescriptor(hidden, 0, 12, kBaseNotVisible)});
  // Both tables share one hierarchy and differ in their locator offset, 0 and 8, which is how a
  // cast starting from either subobject finds the same complete object.
  uint32_t object = Object(16, {{0, Vtable(both, hierarchy, 0)}, {8, Vtable(both, hierarchy, 8)}});
  uint32_t asRight = object + 8;
  // The locator offset of 8 takes asRight back to object, and the entry for Both adds 0.
  EXPECT_EQ(kDynamicCast(c, asRight, 0, right, both, 0), object);
  EXPECT_EQ(kDynamicCast(c, asRight, 0, right, left, 0), object);  // across
  // The complete object is object itself, and the entry for Right adds 8.
  EXPECT_EQ(kDynamicCast(c, object, 0, left, right, 0), asRight);
  // Hidden is in the list and matches by name, but its not-visible flag makes the cast pass over
  // it.
  EXPECT_EQ(kDynamicCast(c, object, 0, left, hidden, 0), 0u);
  // The type is that of the complete object, whichever subobject is asked.
  EXPECT_EQ(kTypeIdOfObject(c, asRight), both);
}

TEST_F(RuntimeTypeTest, ReadableNamesAreMadeOnceAndKept) {
  uint32_t type = Type(".?AVInner@Outer@@");
  uint32_t name = TypeInfoName(c, type);
  EXPECT_EQ(memory::ReadGuestCString(name, 64), "class Outer::Inner");
  // The same address again shows that the kept text is returned and not a second copy.
  EXPECT_EQ(TypeInfoName(c, type), name);
  EXPECT_EQ(memory::Ref<TypeDescriptor>(type).undecoratedName, name);
  struct Case {
    const char* decorated;
    const char* readable;
  } cases[] = {
      {".?AUPoint@@", "struct Point"},
      {".?AW4Mode@@", "enum Mode"},
      {".?AVGameObject@@", "class GameObject"},
      {".?AV?$List@H@@", ".?AV?$List@H@@"},  // templates stay decorated
      {"odd", "odd"},
  };
  // These cover each branch: the enum's digit is dropped, while a template name or text without
  // the expected frame comes back unchanged.
  for (const Case& k : cases) EXPECT_EQ(UndecorateTypeName(k.decorated), k.readable);
}

}  // namespace
}  // namespace crt
