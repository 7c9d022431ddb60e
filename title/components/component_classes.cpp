#include "title/components/component_classes.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "host/runtime/globals.h"
#include "host/runtime/trap.h"
#include "title/components/registered_object.h"
#include "title/core/entries.h"
#include "title/components/entries.h"

namespace components {
namespace {

constexpr uint32_t kComponentTypesSubsystem = 14;
// The base class's own type record (type descriptor: table word, name word, decorated name).
constexpr uint32_t kRegisteredObjectTypeOffset = 0xC0F00;

uint32_t ComponentRecordAddress(uint32_t offset) {
  return guest::kUnlocatedDataBase + kComponentTypesSubsystem * guest::kUnlocatedBlockSize + offset;
}

void PutWord(std::vector<uint8_t>& bytes, uint32_t at, uint32_t value) { std::memcpy(&bytes[at], &value, 4); }

std::vector<uint8_t> TypeDescriptorBytes(const std::string& name, uint32_t size) {
  std::vector<uint8_t> bytes(size, 0);
  const std::string decorated = ".?AV" + name + "@@";
  std::memcpy(&bytes[8], decorated.data(), std::min<size_t>(decorated.size(), 0x3F));
  return bytes;
}

const guest::DataRegistration kRegisteredObjectTypeDeclared{[] {
  guest::DataDeclaration d("RegisteredObjectType", ComponentRecordAddress(kRegisteredObjectTypeOffset), 0x48,
                           guest::DataKind::kImage);
  d.initial = TypeDescriptorBytes("RegisteredObject", 0x48);
  return guest::WithOrigin(std::move(d), guest::ValueOrigin::kStandIn, __FILE__);
}()};

// Record layout from the class's offset: type descriptor (+0, 0x48 bytes), complete object
// locator (+0x48), hierarchy (+0x5C), base array (+0x6C), base descriptors of the class and
// of RegisteredObject (+0x74, +0x8C).
constexpr uint32_t kLocatorAt = 0x48, kHierarchyAt = 0x5C, kBaseArrayAt = 0x6C, kBaseSelfAt = 0x74, kBaseRootAt = 0x8C;

// The records of a class named `name` at `offset` of the block; `imageType` is the class's
// type record in the image, or 0 when its descriptor is ours too (at the block's start).
// Returns the class's type record.
uint32_t DeclareComponentTypeRecords(const char* name, uint32_t offset, uint32_t imageType) {
  const uint32_t at = ComponentRecordAddress(offset);
  const uint32_t type = imageType ? imageType : at;
  std::vector<uint8_t> bytes = TypeDescriptorBytes(name, kComponentTypeRecordSize);
  PutWord(bytes, kLocatorAt + 12, type);                     // type
  PutWord(bytes, kLocatorAt + 16, at + kHierarchyAt);        // hierarchy
  PutWord(bytes, kHierarchyAt + 8, 2);                       // two classes: itself, the base
  PutWord(bytes, kHierarchyAt + 12, at + kBaseArrayAt);
  PutWord(bytes, kBaseArrayAt, at + kBaseSelfAt);
  PutWord(bytes, kBaseArrayAt + 4, at + kBaseRootAt);
  PutWord(bytes, kBaseSelfAt, type);
  PutWord(bytes, kBaseSelfAt + 4, 1);                        // one base below it
  PutWord(bytes, kBaseSelfAt + 12, 0xFFFFFFFFu);             // no virtual-base table
  PutWord(bytes, kBaseRootAt, ComponentRecordAddress(kRegisteredObjectTypeOffset));
  PutWord(bytes, kBaseRootAt + 12, 0xFFFFFFFFu);
  // With the image's descriptor, only the locator and the hierarchy are ours.
  const uint32_t from = imageType ? kLocatorAt : 0;
  guest::DataDeclaration d(name, at + from, kComponentTypeRecordSize - from, guest::DataKind::kImage);
  d.initial.assign(bytes.begin() + from, bytes.end());
  guest::Declare(guest::WithOrigin(std::move(d), guest::ValueOrigin::kStandIn, __FILE__));
  return type;
}

void ComponentSlotNotBuilt(X86Context& c) {
  runtime::Trap(&c, c.eip, "a slot of a component class whose per-frame code is not built");
}

uint32_t ComponentAcceptsEverySibling(uint32_t, uint32_t) { return 1; }
// The list's walks call slots 0 (no argument) and 1 to 4 (one argument) of every attached
// component; a class without per-frame code of its own does nothing there and answers no.
void ComponentWalkIdle(uint32_t) {}
uint32_t ComponentWalkAnswersNo(uint32_t, uint32_t) { return 0; }
void ComponentWalkIdleWithArgument(uint32_t, uint32_t) {}

template <size_t... I>
dispatch::OwnedVtable MakeComponentTable(const char* name, const std::array<HostFunction, kOwnedComponentSlots>& s,
                                         uint32_t locator, std::index_sequence<I...>) {
  return dispatch::OwnedVtable(name, {s[I]...}, locator);
}

std::array<HostFunction, kOwnedComponentSlots> ComponentSlots(
    std::initializer_list<std::pair<uint32_t, HostFunction>> given) {
  std::array<HostFunction, kOwnedComponentSlots> s;
  s.fill(&ComponentSlotNotBuilt);
  s[0] = &guest::Thunk<&ComponentWalkIdle, guest::Thiscall>;
  s[1] = &guest::Thunk<&ComponentWalkAnswersNo, guest::Thiscall>;
  s[2] = s[3] = s[4] = &guest::Thunk<&ComponentWalkIdleWithArgument, guest::Thiscall>;
  s[kAcceptsSiblingSlot] = &guest::Thunk<&ComponentAcceptsEverySibling, guest::Thiscall>;
  for (const auto& [slot, fn] : given) s.at(slot) = fn;
  return s;
}

}  // namespace

ComponentTypeRecord::ComponentTypeRecord(const char* name, uint32_t recordOffset)
    : typeId_(ComponentRecordAddress(recordOffset)) {
  guest::DataDeclaration d(name, typeId_, 0x48, guest::DataKind::kImage);
  d.initial = TypeDescriptorBytes(name, 0x48);
  guest::Declare(guest::WithOrigin(std::move(d), guest::ValueOrigin::kStandIn, __FILE__));
}

uint32_t RegisteredObjectTypeId() { return ComponentRecordAddress(kRegisteredObjectTypeOffset); }

ComponentClass::ComponentClass(const char* name, uint32_t recordOffset, ComponentSlotList slots)
    : ComponentClass(name, recordOffset, LocatedTypeRecord{0}, slots) {}

ComponentClass::ComponentClass(const char* name, uint32_t recordOffset, LocatedTypeRecord type, ComponentSlotList slots)
    : typeId_(DeclareComponentTypeRecords(name, recordOffset, type.address)),
      table_(MakeComponentTable(name, ComponentSlots(slots), ComponentRecordAddress(recordOffset) + kLocatorAt,
                                std::make_index_sequence<kOwnedComponentSlots>())) {}

uint32_t PlainComponentDelete(X86Context& c, uint32_t self, uint32_t flags, uint32_t vtable) {
  memory::Store32(self, vtable);
  kRegisteredObjectDestroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}

uint32_t ConstructComponentBase(X86Context& c, uint32_t self, uint32_t owner, uint32_t vtable) {
  kRegisteredObjectConstruct(c, self, owner);
  memory::Store32(self, vtable);
  return self;
}

}  // namespace components
