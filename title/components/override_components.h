#pragma once
// Components that change their owner while attached and put it back when they end.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/components/object_routines.h"
#include "title/components/registered_object.h"
#include "title/components/stand_in_templates.h"

namespace components {

struct ScriptHookComponent {
  RegisteredObject base;
  uint32_t value;               // +12
  uint32_t savedLowBits;        // +16
  uint32_t savedHighBits;       // +20
  ScriptRefWithWord savedHook;  // +24
  uint32_t count;               // +44

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner, uint32_t extraArg, uint32_t stateBits,
                            uint32_t value, uint32_t countSource);
  static void Destroy(X86Context& c, uint32_t self);
};
static_assert(sizeof(ScriptHookComponent) == 48 && offsetof(ScriptHookComponent, count) == 44);

struct TypedComponentM {
  RegisteredObject base;
  int32_t counter;           // +12
  int32_t duration;          // +16
  uint8_t ended;             // +20
  uint8_t spare;             // +21
  uint8_t pad22[2];
  ScriptRefWithWord hook;    // +24
  uint32_t savedRenderWord;  // +44
  float savedScale;          // +48
  float savedProperty;       // +52
  float sizeFactor;          // +56

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner, int32_t duration, float size);
  static void Destroy(X86Context& c, uint32_t self);
  // One update step; false when the component ended at once.
  static bool Update(X86Context& c, uint32_t self);
  // Re-reads the owner's definition and puts back the recorded appearance.
  static void Reapply(X86Context& c, uint32_t self);
};
static_assert(sizeof(TypedComponentM) == 60 && offsetof(TypedComponentM, sizeFactor) == 56);

// The type records of the image; the M class's table is the image's too.
inline constexpr uint32_t kScriptHookComponentType = 0x1DD888;
inline constexpr uint32_t kTypedComponentMType = 0x1DD8E8;
inline constexpr uint32_t kTypedComponentMVtable = 0x1B5D84;
// The companion that a TypedComponentM's owner carries and its destructor removes (its type
// record, whose image address is not known here).
uint32_t TypedComponentMCompanionType();

// The smallest size factor (stand-in for the title's value).
GUEST_STAND_IN_VALUE(float, kTypedComponentMMinimumSize, 14, 0xB0400, 0.5f);
// Found in the image: the least size TypedComponentM's constructor compares the size with, the one
// float it compares (read once, or again where it is kept).
GUEST_LOCATE(kTypedComponentMMinimumSize, 0, guest::FloatRead(0x2D495, 1).For(guest::kCompared).OfDistinct(1).Within(0.0, 1000.0));
// Values of the title's data for the update (stand-ins): the particle direction's scale, the
// random drop of its height (a 16-bit draw times the scale, plus the base), the step of the
// running point, and the size of the closing burst.
GUEST_STAND_IN_VALUE(float, kTypedComponentMDirectionScale, 14, 0xB9200, 0.5f);
GUEST_STAND_IN_VALUE(float, kTypedComponentMDropScale, 14, 0xB9204, 1.0f / 65536.0f);
GUEST_STAND_IN_VALUE(float, kTypedComponentMDropBase, 14, 0xB9208, 0.25f);
GUEST_STAND_IN_VALUE(float, kTypedComponentMStepScale, 14, 0xB920C, 0.3f);
GUEST_STAND_IN_VALUE(float, kTypedComponentMBurstSize, 14, 0xB9210, 2.0f);
// Its particle templates: the two of the opening passes, then the closing burst's three.
inline constexpr uint32_t kTypedComponentMTemplateBytes = 0x58;
GUEST_STAND_IN_TEMPLATES(kTypedComponentMTemplates, 17, 0xB9000, 5);

uint32_t ScriptHookComponentVtable();
uint32_t TypedComponentMVtable();
bool AttachScriptHookComponent(X86Context& c, uint32_t owner, uint32_t extraArg, uint32_t stateBits, uint32_t value,
                               uint32_t countSource);

}  // namespace components
