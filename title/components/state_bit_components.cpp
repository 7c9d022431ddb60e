/*
 * Attaches a family of small components to game objects, and deletes them again. Each attach
 * routine hands a construction callback to a shared helper; the callback builds the base first,
 * then fills the fields and sometimes changes the owner's state bits or update-list membership.
 * Each class supplies a deleting destructor that releases the handles or script references its
 * construction took. The paired-move component also has an update, which acts on its first run and
 * removes the component on its second.
 */
#include "title/components/state_bit_components.h"

#include "title/components/attach.h"
#include "title/components/component_classes.h"
#include "title/core/game_object.h"
#include "title/script/entries.h"
#include "title/script/script_manager.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kSmallOutOfIndex = 0x200;
// Set on the owner by the first paired-move update and cleared by the second, so it lasts from one
// update to the next.
constexpr uint32_t kSmallPending = 0x200000;
// Tells whether the object is already in the update list; it is tested before entering.
constexpr uint32_t kSmallListState10 = 0x10;
// With the slot number above the two low bits, 251 is slot 62 with both low bits set. Bytes 252 to
// 255, number 63, fall outside the range.
constexpr uint8_t kSmallLastSlotByteForModeOne = 251;
constexpr int32_t kSmallHeldKind = 21;
// These three are virtual table slot numbers, not byte offsets. The paired-move update uses them
// to find the owner's script source, find the holder and hand it the hook.
constexpr uint32_t kSmallScriptSourceSlot = 39;
constexpr uint32_t kSmallAiHolderSlot = 6;
constexpr uint32_t kSmallAiRaiseSlot = 4;
constexpr uint32_t kScriptRefWithByteSize = 20;
// The mode byte of a hook that runs an entry of the object's own script.
constexpr uint32_t kSmallScriptHookMode = 19;

// Reads the owner through the component's handle, so the base must be constructed before this is
// called.
uint32_t SmallOwnerOf(X86Context& c, uint32_t component) {
  return core::kObjectHandleGet(c, component + offsetof(RegisteredObject, owner));
}

// Bit 0x200 of the owner's low state word, which takes it out of the world index.
void SetOutOfIndexBit(X86Context& c, uint32_t owner) {
  // The mask is 64 bits wide but is set as two halves, so the high half has to be passed back
  // unchanged. For example, 0x200010000 becomes low 0x10200 and high 2.
  const uint64_t mask = core::kGetStateMask(c, owner);
  core::kSetStateMask(c, owner, uint32_t(mask) | kSmallOutOfIndex, uint32_t(mask >> 32));
}

// The state bit is tested first so that an object already in the list is not entered again. The
// object must be nonzero, since its state word is read directly.
void EnterUpdateListUnlessThere(X86Context& c, uint32_t object) {
  if (!(memory::Ref<core::GameObject>(object).stateMaskLow & kSmallListState10)) core::kEnterListState10(c, object);
}

// For virtual methods that take only the object and return one 32-bit word, usually an address.
uint32_t CallSlot(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, core::VirtualSlot(object, slot), object);
}

// Deleting destructors with work of their own: the handle, script or partner they hold.
template <uint32_t (*Vtable)(), void (*Work)(X86Context&, uint32_t)>
uint32_t SmallDeleteWith(X86Context& c, uint32_t self, uint32_t flags) {
  // The order matters. The class's own table goes back first, then Work releases the class's links
  // while the fields are intact, then the base is destroyed. Storage is freed last and only when
  // bit 0 of flags is set; with flags 0 it stays with the caller.
  memory::Store32(self, Vtable());
  Work(c, self);
  kRegisteredObjectDestroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}

void ReleaseHandleByteOther(X86Context& c, uint32_t self) {
  math::kReleaseLinks(c, self + offsetof(HandleByteComponent, other));
}
void ReleasePairedPartner(X86Context& c, uint32_t self) {
  math::kReleaseLinks(c, self + offsetof(PairedMoveComponent, partner));
}
// Releases in the reverse of the order in which the attach routine fills the fields: the target
// link first, then the script reference copied from the caller.
void ReleaseScriptHandle(X86Context& c, uint32_t self) {
  math::kReleaseLinks(c, self + offsetof(ScriptHandleComponent, target));
  script::kScriptRefDtor(c, self + offsetof(ScriptHandleComponent, script));
}
void ReleaseScript(X86Context& c, uint32_t self) {
  script::kScriptRefDtor(c, self + offsetof(ScriptComponent, script));
}

// Declared ahead because of a cycle: the class objects below name these functions as template
// arguments, while the functions read their addresses from those same objects.
uint32_t MarkerBVtable();
uint32_t MarkerCVtable();
uint32_t PairedMoveVtable();
uint32_t BlockVtable();

// Takes the table address as a compile-time constant, which gives each class its own function to
// register even though the work is the same.
template <uint32_t Vtable>
uint32_t SmallImageClassDelete(X86Context& c, uint32_t self, uint32_t flags) {
  return PlainComponentDelete(c, self, flags, Vtable);
}

// Deleting destructors with work of their own, for the classes whose tables the image holds.
template <uint32_t Vtable, void (*Work)(X86Context&, uint32_t)>
uint32_t SmallImageClassDeleteWith(X86Context& c, uint32_t self, uint32_t flags) {
  // Follows the same order as SmallDeleteWith: table, own links, base, then storage if bit 0 is
  // set. Only the source of the table address differs, being a constant here and a function there.
  memory::Store32(self, Vtable);
  Work(c, self);
  kRegisteredObjectDestroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}

constexpr uint32_t kSlot20 = kDeletingDestructorSlot;
const ComponentClass kMarkerBClass("MarkerComponentB", kMarkerComponentBTypeOffset,
                                   {{kSlot20, &guest::Thunk<&PlainComponentDeleteOf<&MarkerBVtable>, Thiscall>}});
const ComponentClass kMarkerCClass("MarkerComponentC", kMarkerComponentCTypeOffset,
                                   {{kSlot20, &guest::Thunk<&PlainComponentDeleteOf<&MarkerCVtable>, Thiscall>}});
// The only class here that overrides the update slot as well as the destructor. Its destructor
// must release the partner link.
const ComponentClass kPairedMoveClass(
    "PairedMoveComponent", kPairedMoveComponentTypeOffset,
    {{kComponentUpdateSlot, &guest::Thunk<&PairedMoveComponent::Update, Thiscall>},
     {kSlot20, &guest::Thunk<&SmallDeleteWith<&PairedMoveVtable, &ReleasePairedPartner>, Thiscall>}});
// The eight-word member's destructor does nothing, so the block's is the plain one.
const ComponentClass kBlockClass("BlockComponent", kBlockComponentTypeOffset, LocatedTypeRecord{kBlockComponentType},
                                 {{kSlot20, &guest::Thunk<&PlainComponentDeleteOf<&BlockVtable>, Thiscall>}});

// Valid only once the class objects above are constructed, so these must not be called from an
// earlier static initializer.
uint32_t MarkerBVtable() { return kMarkerBClass.vtable(); }
uint32_t MarkerCVtable() { return kMarkerCClass.vtable(); }
uint32_t PairedMoveVtable() { return kPairedMoveClass.vtable(); }
uint32_t BlockVtable() { return kBlockClass.vtable(); }

}  // namespace

GUEST_VIRTUAL(kStateBitComponentVtable, kDeletingDestructorSlot, SmallImageClassDelete<kStateBitComponentVtable>, Thiscall);
GUEST_VIRTUAL(kStateBitComponentBVtable, kDeletingDestructorSlot, SmallImageClassDelete<kStateBitComponentBVtable>,
              Thiscall);
GUEST_VIRTUAL(kFloatValueComponentVtable, kDeletingDestructorSlot, SmallImageClassDelete<kFloatValueComponentVtable>,
              Thiscall);
GUEST_VIRTUAL(kTypedComponentIVtable, kDeletingDestructorSlot, SmallImageClassDelete<kTypedComponentIVtable>, Thiscall);
// The parentheses around the template are required: without them the preprocessor would split the
// macro argument at the comma between the two template arguments.
GUEST_VIRTUAL(kHandleByteComponentVtable, kDeletingDestructorSlot,
              (SmallImageClassDeleteWith<kHandleByteComponentVtable, &ReleaseHandleByteOther>), Thiscall);
GUEST_VIRTUAL(kScriptHandleComponentVtable, kDeletingDestructorSlot,
              (SmallImageClassDeleteWith<kScriptHandleComponentVtable, &ReleaseScriptHandle>), Thiscall);
GUEST_VIRTUAL(kScriptComponentVtable, kDeletingDestructorSlot,
              (SmallImageClassDeleteWith<kScriptComponentVtable, &ReleaseScript>), Thiscall);
GUEST_VIRTUAL(kKindObjectComponentVtable, kDeletingDestructorSlot, SmallImageClassDelete<kKindObjectComponentVtable>,
              Thiscall);

// The type id is looked up from the class's table, so only the table address has to be kept as a
// constant.
uint32_t StateBitComponentTypeId() { return ImageClassType(kStateBitComponentVtable); }
uint32_t KindObjectComponentTypeId() { return ImageClassType(kKindObjectComponentVtable); }
uint32_t KindObjectComponentVtable() { return kKindObjectComponentVtable; }

bool AttachStateBitComponent(X86Context& c, uint32_t owner) {
  return AttachGetOrAddUnchecked(c, owner, StateBitComponentTypeId(), sizeof(StateBitComponent), [&](uint32_t at) {
    // The base comes first because it stores the owner handle that SmallOwnerOf reads two lines
    // below.
    ConstructComponentBase(c, at, owner, kStateBitComponentVtable);
    memory::Ref<StateBitComponent>(at).value = 0;
    SetOutOfIndexBit(c, SmallOwnerOf(c, at));
    return at;
  });
}
GUEST_ROUTINE(kAttachStateBitComponentAt, AttachStateBitComponent, Cdecl);

bool AttachStateBitComponentB(X86Context& c, uint32_t owner, uint8_t mode) {
  return AttachGetOrAddUnchecked(c, owner, ImageClassType(kStateBitComponentBVtable), sizeof(StateBitComponentB), [&](uint32_t at) {
    ConstructComponentBase(c, at, owner, kStateBitComponentBVtable);
    // The caller's mode is provisional. With mode 5 and an owner whose flags70 is 4, the check
    // below changes it to 1; with flags70 at 252 it stays 5.
    memory::Ref<StateBitComponentB>(at).mode = mode;
    memory::Ref<StateBitComponentB>(at).value = 0;
    SetOutOfIndexBit(c, SmallOwnerOf(c, at));
    memory::Ref<StateBitComponentB>(at).value = 0;
    // Objects in a spawn slot (slot-number byte 0 to 251) take mode 1.
    if (memory::Ref<core::GameObject>(SmallOwnerOf(c, at)).flags70 <= kSmallLastSlotByteForModeOne)
      memory::Ref<StateBitComponentB>(at).mode = 1;
    return at;
  });
}
GUEST_ROUTINE(kAttachStateBitComponentBAt, AttachStateBitComponentB, Cdecl);

bool AttachMarkerComponentB(X86Context& c, uint32_t owner) {
  // The component has no fields beyond the base, so its presence under this type id is the whole
  // of its information.
  return AttachGetOrAddUnchecked(c, owner, kMarkerBClass.typeId(), sizeof(RegisteredObject),
                                 [&](uint32_t at) { return ConstructComponentBase(c, at, owner, MarkerBVtable()); });
}
GUEST_ROUTINE(kAttachMarkerComponentBAt, AttachMarkerComponentB, Cdecl);

bool AttachMarkerComponentC(X86Context& c, uint32_t owner) {
  // The layout equals that of the other marker; the separate type id and table keep the two apart
  // on the same owner.
  return AttachGetOrAdd(c, owner, kMarkerCClass.typeId(), sizeof(RegisteredObject),
                        [&](uint32_t at) { return ConstructComponentBase(c, at, owner, MarkerCVtable()); });
}
GUEST_ROUTINE(kAttachMarkerComponentCAt, AttachMarkerComponentC, Cdecl);

bool AttachFloatValueComponent(X86Context& c, uint32_t owner, float value) {
  return AttachGetOrAdd(c, owner, kFloatValueComponentType, sizeof(FloatValueComponent), [&](uint32_t at) {
    ConstructComponentBase(c, at, owner, kFloatValueComponentVtable);
    memory::Ref<FloatValueComponent>(at).value = value;
    return at;
  });
}
GUEST_ROUTINE(kAttachFloatValueComponentAt, AttachFloatValueComponent, Cdecl);

bool AttachTypedComponentI(X86Context& c, uint32_t owner, float value) {
  return AttachGetOrAdd(c, owner, ImageClassType(kTypedComponentIVtable), sizeof(TypedComponentI), [&](uint32_t at) {
    ConstructComponentBase(c, at, owner, kTypedComponentIVtable);
    // The scale always starts at 1 and only the value comes from the caller.
    memory::Ref<TypedComponentI>(at).scale = 1.0f;
    memory::Ref<TypedComponentI>(at).value = value;
    return at;
  });
}
GUEST_ROUTINE(kAttachTypedComponentIAt, AttachTypedComponentI, Cdecl);

bool AttachHandleByteComponent(X86Context& c, uint32_t owner, uint8_t value, uint32_t other) {
  return AttachGetOrAdd(c, owner, ImageClassType(kHandleByteComponentVtable), sizeof(HandleByteComponent), [&](uint32_t at) {
    ConstructComponentBase(c, at, owner, kHandleByteComponentVtable);
    memory::Ref<HandleByteComponent>(at).value = value;
    // The handle is initialized in raw storage, not assigned over an old one.
    // ReleaseHandleByteOther undoes this link when the component is deleted.
    math::kInitFrom(c, at + offsetof(HandleByteComponent, other), other);
    return at;
  });
}
GUEST_ROUTINE(kAttachHandleByteComponentAt, AttachHandleByteComponent, Cdecl);

bool AttachPairedMoveComponent(X86Context& c, uint32_t owner, uint32_t partner) {
  return AttachGetOrAddUnchecked(c, owner, kPairedMoveClass.typeId(), sizeof(PairedMoveComponent), [&](uint32_t at) {
    ConstructComponentBase(c, at, owner, PairedMoveVtable());
    // The partner handle must be set before the end of this callback, where the partner is read
    // back through it to enter the update list.
    math::kInitFrom(c, at + offsetof(PairedMoveComponent, partner), partner);
    // Zero here makes the first Update see 1, which is the run that does the work.
    memory::Ref<PairedMoveComponent>(at).updates = 0;
    SetOutOfIndexBit(c, SmallOwnerOf(c, at));
    EnterUpdateListUnlessThere(c, SmallOwnerOf(c, at));
    EnterUpdateListUnlessThere(c, core::kObjectHandleGet(c, at + offsetof(PairedMoveComponent, partner)));
    return at;
  });
}
GUEST_ROUTINE(kAttachPairedMoveComponentAt, AttachPairedMoveComponent, Cdecl);

// Runs in two steps, counted by updates. The first (0 to 1) starts the owner's sequence, hooks its
// script, moves it to the partner and sets the pending bit. The second (1 to 2) clears that bit
// and deletes the component.
bool PairedMoveComponent::Update(X86Context& c, uint32_t self, uint32_t) {
  const uint32_t updates = ++memory::Ref<PairedMoveComponent>(self).updates;
  const uint32_t o = SmallOwnerOf(c, self);
  // Repeated on each update, for the owner and the partner, so that either one is put back if it
  // has left the list since the last run.
  EnterUpdateListUnlessThere(c, o);
  const uint32_t partner = core::kObjectHandleGet(c, self + offsetof(PairedMoveComponent, partner));
  EnterUpdateListUnlessThere(c, partner);
  if (updates == 1) {
    kRunObjectSequence(c, o);
    mainloop::kApplyDefinition(c, o);
    // The script is reached in three steps, and each may give 0: the source object, the address of
    // its script pointer, and the pointer itself. A 0 at any of them ends at kEmptyScript, so the
    // virtual call below has an object to act on.
    const uint32_t source = CallSlot(c, o, kSmallScriptSourceSlot);
    const uint32_t scriptSlot = source ? CallSlot(c, source, 1) : 0;
    uint32_t script = scriptSlot ? memory::Load32(scriptSlot) : 0;
    if (!script) script = script::kEmptyScript;
    // Both script references live on the guest stack, so their addresses are valid only while this
    // frame exists.
    guest::StackFrame frame(c);
    const uint32_t ref = frame.Alloc(sizeof(script::ScriptRef));
    const uint32_t wrapped = frame.Alloc(kScriptRefWithByteSize);
    // Slot 0 of the script writes a reference to the named entry into ref; the wrapper then copies
    // it together with the hook mode.
    guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(c, core::VirtualSlot(script, 0), script, ref,
                                                                    kPairedMoveEntryName);
    kScriptRefWithByteCopyConstruct(c, wrapped, ref, kSmallScriptHookMode);
    // The holder is two virtual calls away: the owner's animation object first, then slot 6 of
    // that object. Neither result is tested for 0, so the owner must have both.
    const uint32_t holder = CallSlot(c, CallSlot(c, o, core::kSlotAnimation), kSmallAiHolderSlot);
    guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, core::VirtualSlot(holder, kSmallAiRaiseSlot), holder, wrapped);
    // Temporaries are destroyed in reverse order of construction, after the holder has been given
    // the hook. Flags 0 keeps the wrapper's destructor from freeing stack memory.
    kScriptRefWithByteDeletingDestructor(c, wrapped, 0);
    script::kScriptRefDtor(c, ref);
    // This is the address of the partner's position, handed straight to the owner's move routine.
    const uint32_t at = CallSlot(c, partner, core::kSlotPosition);
    guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, core::VirtualSlot(o, core::kSlotMoveTo), o, at);
    const uint64_t mask = core::kGetStateMask(c, o);
    core::kSetStateMask(c, o, uint32_t(mask) | kSmallPending, uint32_t(mask >> 32));
    core::kEnterListState10(c, o);
  } else if (updates > 1) {
    const uint64_t mask = core::kGetStateMask(c, o);
    // Only the pending bit is cleared; the other low bits and the high half are written back as
    // read.
    core::kSetStateMask(c, o, uint32_t(mask) & ~kSmallPending, uint32_t(mask >> 32));
    // Must stay the last use of self, since the component's storage may be gone afterwards. The
    // return below does not touch it.
    DeleteComponent(c, self);
  }
  return true;
}
GUEST_ROUTINE(kPairedMoveUpdateAt, PairedMoveComponent::Update, Thiscall);

uint32_t ConstructBlockComponent(X86Context& c, uint32_t self, uint32_t owner) {
  ConstructComponentBase(c, self, owner, BlockVtable());
  // The storage is not assumed to be zeroed, so each word is cleared by reference after the base
  // is built.
  for (uint32_t& w : memory::Ref<BlockComponent>(self).words) w = 0;
  return self;
}
GUEST_ROUTINE(kBlockComponentConstructAt, ConstructBlockComponent, Thiscall);

bool AttachBlockComponent(X86Context& c, uint32_t owner) {
  // Uses the constructor that is also registered as a routine of its own, so both ways of building
  // the component give the same zeroed block.
  return AttachGetOrAddUnchecked(c, owner, kBlockClass.typeId(), sizeof(BlockComponent),
                                 [&](uint32_t at) { return ConstructBlockComponent(c, at, owner); });
}
GUEST_ROUTINE(kAttachBlockComponentAt, AttachBlockComponent, Cdecl);

bool AttachScriptHandleComponent(X86Context& c, uint32_t owner, uint32_t script) {
  // No type id is passed, unlike in the get-or-add routines above, so there is nothing to find an
  // existing component by. Attaching twice gives the owner two components.
  return AttachAlwaysAdds(c, owner, sizeof(ScriptHandleComponent), [&](uint32_t at) {
    ConstructComponentBase(c, at, owner, kScriptHandleComponentVtable);
    // The component takes its own copy of the reference, so the caller keeps and releases the one
    // it passed in.
    script::kScriptRefCopy(c, at + offsetof(ScriptHandleComponent, script), script);
    // The target starts as an empty handle. It has to be cleared because the destructor releases
    // its links even if no target was ever set.
    memory::Ref<ScriptHandleComponent>(at).target = 0;
    memory::Ref<ScriptHandleComponent>(at).value = 0;
    return at;
  });
}
GUEST_ROUTINE(kAttachScriptHandleComponentAt, AttachScriptHandleComponent, Cdecl);

bool AttachScriptComponent(X86Context& c, uint32_t owner, uint32_t script) {
  // Adds a component on each call too, but holds only the script reference and a value. Its
  // destructor therefore releases the script and no target link.
  return AttachAlwaysAdds(c, owner, sizeof(ScriptComponent), [&](uint32_t at) {
    ConstructComponentBase(c, at, owner, kScriptComponentVtable);
    script::kScriptRefCopy(c, at + offsetof(ScriptComponent, script), script);
    memory::Ref<ScriptComponent>(at).value = 0;
    return at;
  });
}
GUEST_ROUTINE(kAttachScriptComponentAt, AttachScriptComponent, Cdecl);

uint32_t KindObjectComponent::Construct(X86Context& c, uint32_t self, uint32_t owner) {
  ConstructComponentBase(c, self, owner, KindObjectComponentVtable());
  memory::Ref<KindObjectComponent>(self).value = 0;
  // The object is created through the kind registry for the same owner, after the base and value
  // are in place, and its address is kept in the component.
  const uint32_t object = kCreateKindObject(c, kGetKindRegistry(c), owner, kSmallHeldKind);
  memory::Ref<KindObjectComponent>(self).kindObject = object;
  return self;
}
GUEST_ROUTINE(kKindObjectComponentConstructAt, KindObjectComponent::Construct, Thiscall);

}  // namespace components
