#pragma once
// Small components whose design is their fields and their attach pattern: markers, state-bit
// setters, value, handle and script holders, the paired move that puts its owner onto a
// partner, and the component that holds a kind-21 object.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/components/entries.h"
#include "title/components/registered_object.h"

namespace components {

struct StateBitComponent {
  RegisteredObject base;
  uint32_t value;
};
static_assert(sizeof(StateBitComponent) == 16);

struct StateBitComponentB {
  RegisteredObject base;
  uint32_t value;
  uint8_t mode;
  uint8_t pad[3];
};
static_assert(sizeof(StateBitComponentB) == 20 && offsetof(StateBitComponentB, mode) == 16);

struct FloatValueComponent {
  RegisteredObject base;
  float value;
};
static_assert(sizeof(FloatValueComponent) == 16);

struct TypedComponentI {
  RegisteredObject base;
  float scale;
  float value;
};
static_assert(sizeof(TypedComponentI) == 20);

struct HandleByteComponent {
  RegisteredObject base;
  uint8_t value;
  uint8_t pad[3];
  uint32_t other;  // ObjectHandle
};
static_assert(sizeof(HandleByteComponent) == 20 && offsetof(HandleByteComponent, other) == 16);

struct PairedMoveComponent {
  RegisteredObject base;
  uint32_t partner;  // ObjectHandle
  uint32_t updates;

  static bool Update(X86Context& c, uint32_t self, uint32_t ignored);
};
static_assert(sizeof(PairedMoveComponent) == 20);

struct BlockComponent {
  RegisteredObject base;
  uint32_t words[6];
  uint32_t member[8];  // left as it is; its destructor does nothing
};
static_assert(sizeof(BlockComponent) == 68 && offsetof(BlockComponent, member) == 36);

struct ScriptHandleComponent {
  RegisteredObject base;
  uint32_t script[3];  // ScriptRef
  uint32_t target;     // ObjectHandle
  uint32_t value;
};
static_assert(sizeof(ScriptHandleComponent) == 32 && offsetof(ScriptHandleComponent, target) == 24);

struct ScriptComponent {
  RegisteredObject base;
  uint32_t script[3];  // ScriptRef
  uint32_t value;
};
static_assert(sizeof(ScriptComponent) == 28);

struct KindObjectComponent {
  RegisteredObject base;
  uint32_t value;
  uint32_t kindObject;

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner);
};
static_assert(sizeof(KindObjectComponent) == 20);

// Tables of the classes that the image holds, and the type records it gives.
inline constexpr uint32_t kHandleByteComponentVtable = 0x1B6EEC;
inline constexpr uint32_t kStateBitComponentVtable = 0x1B6F9C;
inline constexpr uint32_t kFloatValueComponentVtable = 0x1B6FF4;
inline constexpr uint32_t kStateBitComponentBVtable = 0x1B704C;
inline constexpr uint32_t kScriptHandleComponentVtable = 0x1B7384;
inline constexpr uint32_t kScriptComponentVtable = 0x1B73DC;
inline constexpr uint32_t kTypedComponentIVtable = 0x1B748C;
inline constexpr uint32_t kKindObjectComponentVtable = 0x1B74E4;
inline constexpr uint32_t kFloatValueComponentType = 0x1DDE60;
inline constexpr uint32_t kBlockComponentType = 0x1DDED8;

// Virtual slot of the paired move's per-step operation in the component update walk.
inline constexpr uint32_t kComponentUpdateSlot = 1;

bool AttachStateBitComponent(X86Context& c, uint32_t owner);
bool AttachStateBitComponentB(X86Context& c, uint32_t owner, uint8_t mode);
bool AttachMarkerComponentB(X86Context& c, uint32_t owner);
bool AttachMarkerComponentC(X86Context& c, uint32_t owner);
bool AttachFloatValueComponent(X86Context& c, uint32_t owner, float value);
bool AttachTypedComponentI(X86Context& c, uint32_t owner, float value);
bool AttachHandleByteComponent(X86Context& c, uint32_t owner, uint8_t value, uint32_t other);
bool AttachPairedMoveComponent(X86Context& c, uint32_t owner, uint32_t partner);
bool AttachBlockComponent(X86Context& c, uint32_t owner);
bool AttachScriptHandleComponent(X86Context& c, uint32_t owner, uint32_t script);
bool AttachScriptComponent(X86Context& c, uint32_t owner, uint32_t script);

uint32_t StateBitComponentTypeId();
uint32_t KindObjectComponentTypeId();
uint32_t KindObjectComponentVtable();

// The entry name of the owner's script that the paired move runs (a stand-in for the image's).
GUEST_STAND_IN_TEXT(kPairedMoveEntryName, 14, 0xC0100, "OnPairedMove");

}  // namespace components
