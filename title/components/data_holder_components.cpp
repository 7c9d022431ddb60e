/*
 * Constructs, attaches and deletes a family of small components that mainly hold values for their
 * owner. An attach routine hands the shared helpers a size and a constructor, which runs the base
 * construction with the class's vtable and then fills in the fields. Some classes go through the
 * helper that takes no class type, others through the one that is given a type to look for. The
 * template-reinit component does those steps itself, because its construction can fail and delete
 * the object. The deleting destructors are bound to the vtables by slot, and the type colour
 * lookup serves both the image and the template-reinit constructor.
 */
#include "title/components/data_holder_components.h"

#include "host/runtime/trap.h"
#include "title/components/attach.h"
#include "title/components/component_classes.h"
#include "title/core/game_object.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/components/entries.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using U = uint32_t;

// The eight words after the definition are two groups of four colour values; the constructor below
// passes the same colour in both.
constexpr Entry<0x60126, Cdecl, void(U def, U, U, U, U, U, U, U, U, float, float, float, U, U, U, U)>
    kHolderFamilyReinitTemplate;
// Bound to the address at which GetTypeColour is registered further down, so the constructor's
// call arrives there.
constexpr Entry<kGetTypeColourAt, Cdecl, void(U object, U c0, U c1, U c2, U c3)> kHolderFamilyTypeColour;
// The game clock, declared with the main loop's words.
constexpr guest::Global<int32_t, 0x2AFD58> kHolderFamilyGameTick;

// Sizes the table and bounds the type number in both places that check it, so a new row needs this
// number raised with it.
constexpr uint32_t kTypeColourKinds = 6;
// One row for each type number, in the order of the four outputs. The template-reinit constructor
// halves the last column, so type 0 has 44 here and ends up with 22.
constexpr int32_t kColourTable[kTypeColourKinds][4] = {{236, 29, 0, 44}, {163, 58, 14, 53}, {128, 0, 218, 44},
                                                       {0, 220, 30, 44}, {0, 83, 243, 54}, {178, 128, 0, 28}};

// The two classes that hold a handle to their owner release it before the base.
template <uint32_t Vtable, uint32_t HandleOffset>
uint32_t HolderHandleDelete(X86Context& c, uint32_t self, uint32_t flags) {
  // Puts the class's own vtable back first, as a C++ destructor does, so the object counts as this
  // class while its own part is torn down.
  memory::Store32(self, Vtable);
  // The handle lies inside the object, so it has to be released while that memory is still owned.
  math::kReleaseLinks(c, self + HandleOffset);
  kRegisteredObjectDestroy(c, self);
  // Bit 0 of the flags asks for the memory to be freed as well. Without it the object is only torn
  // down and its storage stays with the caller. The address is returned either way.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}

// The vtable is a template argument, so each class gets a function of its own with the plain
// destructor signature that a vtable slot needs.
template <uint32_t Vtable>
uint32_t HolderPlainDelete(X86Context& c, uint32_t self, uint32_t flags) {
  return PlainComponentDelete(c, self, flags, Vtable);
}

uint32_t TypedComponentGAnswersYes(uint32_t, uint32_t) { return 1; }

// Views guest memory as a component. The address must be that of a block with at least the size of
// T.
template <class T>
T& HolderAt(uint32_t at) {
  return memory::Ref<T>(at);
}

// The TemplateReinit constructor's work; false when it gave up and ended its own object.
bool BuildTemplateReinit(X86Context& c, uint32_t at, uint32_t owner, uint32_t source) {
  // The base comes first: the handle to the owner and the vtable must be in place before the early
  // exit below can delete the object.
  ConstructComponentBase(c, at, owner, kTemplateReinitVtable);
  HolderAt<TemplateReinitComponent>(at).createdTick = kHolderFamilyGameTick;
  HolderAt<TemplateReinitComponent>(at).source = source;
  const int32_t type = int32_t(memory::Load32(source + kCollectibleTypeNumberOffset));
  // Types from 6 upwards have no row in the colour table, so no template can be set up for them.
  if (type >= int32_t(kTypeColourKinds)) {
    // The address is dead after this. The false answer tells the caller neither to add the
    // component nor to delete it again.
    DeleteComponent(c, at);
    return false;
  }
  const uint32_t colour = at + offsetof(TemplateReinitComponent, colour);
  // The four outputs are the consecutive words of the component's own colour array, 4 bytes apart.
  kHolderFamilyTypeColour(c, source, colour, colour + 4, colour + 8, colour + 12);
  const TemplateReinitComponent& t = HolderAt<TemplateReinitComponent>(at);
  // The values are copied out before the next guest call. The halving is an integer division that
  // drops the remainder, so 53 gives 26.
  const int32_t c0 = t.colour[0], c1 = t.colour[1], c2 = t.colour[2], half = t.colour[3] / 2;
  const float spread = kTemplateSpread();
  kHolderFamilyReinitTemplate(c, kTypeColourTemplate, U(c0), U(c1), U(c2), U(half), U(c0), U(c1), U(c2), U(half),
                              spread, spread, 0.0f, 1, 1, 7, 0);
  // Stores the halved fourth value, so the component keeps the same colour that the template was
  // given.
  HolderAt<TemplateReinitComponent>(at).colour[3] = half;
  return true;
}

}  // namespace

// Each line puts the class's deleting destructor in its vtable, so deleting through the slot
// reaches the right teardown. The vtable named first and the one in the template argument must be
// the same.
GUEST_VIRTUAL(kTypedComponentDVtable, kDeletingDestructorSlot, HolderPlainDelete<kTypedComponentDVtable>, Thiscall);
GUEST_VIRTUAL(kTemplatePulseVtable, kDeletingDestructorSlot, HolderPlainDelete<kTemplatePulseVtable>, Thiscall);
GUEST_VIRTUAL(kAnchorPointsVtable, kDeletingDestructorSlot, HolderPlainDelete<kAnchorPointsVtable>, Thiscall);
GUEST_VIRTUAL(kTypedComponentEVtable, kDeletingDestructorSlot, HolderPlainDelete<kTypedComponentEVtable>, Thiscall);
GUEST_VIRTUAL(kTypedComponentFVtable, kDeletingDestructorSlot, HolderPlainDelete<kTypedComponentFVtable>, Thiscall);
GUEST_VIRTUAL(kNameSetVtable, kDeletingDestructorSlot, HolderPlainDelete<kNameSetVtable>, Thiscall);
GUEST_VIRTUAL(kValueRecordVtable, kDeletingDestructorSlot, HolderPlainDelete<kValueRecordVtable>, Thiscall);
// Its one-argument operation that always answers yes: its slot in the image's table of the
// class is not known, so it stands at an entry of its own rather than over a slot the base may
// share.
GUEST_ROUTINE(kTypedComponentGAnswersYesAt, TypedComponentGAnswersYes, Thiscall);
GUEST_VIRTUAL(kTypedComponentGVtable, kDeletingDestructorSlot, HolderPlainDelete<kTypedComponentGVtable>, Thiscall);
GUEST_VIRTUAL(kTickStampVtable, kDeletingDestructorSlot, HolderPlainDelete<kTickStampVtable>, Thiscall);
GUEST_VIRTUAL(kTemplateReinitVtable, kDeletingDestructorSlot, HolderPlainDelete<kTemplateReinitVtable>, Thiscall);
// This class owns a second handle, and the offset tells the destructor where it lies. The
// parentheses keep the comma between the template arguments from splitting the macro's arguments.
GUEST_VIRTUAL(kTypedComponentHVtable, kDeletingDestructorSlot,
              (HolderHandleDelete<kTypedComponentHVtable, offsetof(TypedComponentH, ownerRef)>), Thiscall);
GUEST_VIRTUAL(kOwnerHandleVtable, kDeletingDestructorSlot,
              (HolderHandleDelete<kOwnerHandleVtable, offsetof(OwnerHandleComponent, ownerRef)>), Thiscall);
GUEST_VIRTUAL(kRangeVtable, kDeletingDestructorSlot, HolderPlainDelete<kRangeVtable>, Thiscall);

// Looks up the colour for the type number stored in the object and writes it through four guest
// addresses. Type 3, for example, gives 0, 220, 30 and 44.
void GetTypeColour(uint32_t object, uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3) {
  const int32_t type = int32_t(memory::Load32(object + kCollectibleTypeNumberOffset));
  // The number is read as signed, so the lower bound is needed to keep a negative type from
  // indexing in front of the table.
  if (type >= 0 && type < int32_t(kTypeColourKinds)) {
    memory::Store32(c0, uint32_t(kColourTable[type][0]));
    memory::Store32(c1, uint32_t(kColourTable[type][1]));
    memory::Store32(c2, uint32_t(kColourTable[type][2]));
    memory::Store32(c3, uint32_t(kColourTable[type][3]));
  } else {
    // Other types get 255 in the first three outputs. The fourth is not written and keeps what the
    // caller had there.
    memory::Store32(c0, 255);
    memory::Store32(c1, 255);
    memory::Store32(c2, 255);
  }
}
GUEST_ROUTINE(kGetTypeColourAt, GetTypeColour, Cdecl);

bool AttachTypedComponentD(X86Context& c, uint32_t owner, uint32_t valueA, uint32_t point, uint32_t valueB,
                           uint8_t flagA, uint8_t flagB) {
  return AttachAlwaysAdds(c, owner, sizeof(TypedComponentD), [&](uint32_t at) {
    ConstructComponentBase(c, at, owner, kTypedComponentDVtable);
    TypedComponentD& d = HolderAt<TypedComponentD>(at);
    d.valueA = valueA;
    d.state = 0;
    // Both points start as copies of the caller's vector, so the component does not depend on that
    // vector afterwards.
    d.pointA = d.pointB = memory::Ref<math::Vec3f>(point);
    d.valueB = valueB;
    d.flagA = flagA;
    d.flagB = flagB;
    return at;
  });
}
GUEST_ROUTINE(kAttachTypedComponentDAt, AttachTypedComponentD, Cdecl);

bool AttachTemplatePulseComponent(X86Context& c, uint32_t owner, uint32_t valueA, int32_t period, int32_t kind) {
  return AttachAlwaysAdds(c, owner, sizeof(TemplatePulseComponent), [&](uint32_t at) {
    ConstructComponentBase(c, at, owner, kTemplatePulseVtable);
    TemplatePulseComponent& p = HolderAt<TemplatePulseComponent>(at);
    // Kinds 1 to 4 use entries 0 to 3, and any other kind falls back to entry 4: kind 3 reads
    // entry 2, while kinds 0 and 9 both read entry 4.
    p.templ = kPulseTemplateAt[kind >= 1 && kind <= 4 ? kind - 1 : 4];
    // Keeps the number as it was passed, even when the template came from the fallback entry.
    p.kind = kind;
    p.valueA = valueA;
    // A period of 0 would divide by zero here and in the per-frame code: it counts as 1.
    p.period = period == 0 ? 1 : period;
    // A random starting phase, taken as a remainder of the period. It uses the stored period and
    // not the argument, so a 0 has already become 1 and the phase is then 0. The period must
    // therefore be set first.
    const int32_t phase = runtime::RemainderSigned(c, int32_t(math::kRandomNext(c)), HolderAt<TemplatePulseComponent>(at).period);
    HolderAt<TemplatePulseComponent>(at).phase = phase;
    return at;
  });
}
GUEST_ROUTINE(kAttachTemplatePulseComponentAt, AttachTemplatePulseComponent, Cdecl);

bool AttachAnchorPointsComponent(X86Context& c, uint32_t owner) {
  return AttachAlwaysAdds(c, owner, sizeof(AnchorPointsComponent), [&](uint32_t at) {
    ConstructComponentBase(c, at, owner, kAnchorPointsVtable);
    // The owner is read back through the handle that the base construction has just filled in, so
    // this cannot move above it.
    const uint32_t o = core::kObjectHandleGet(c, at + offsetof(RegisteredObject, owner));
    // The slot answers with the address of the position. The vector is copied at once, and all
    // five points are worked out from that one copy.
    const math::Vec3f p = memory::Ref<math::Vec3f>(
        guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, core::VirtualSlot(o, core::kSlotPosition), o));
    const float rear = kAnchorRear(), side = kAnchorSide(), front = kAnchorFront(), wing = kAnchorWing();
    const float low = kAnchorLowHeight(), high = kAnchorHighHeight();
    AnchorPointsComponent& a = HolderAt<AnchorPointsComponent>(at);
    // The offsets are added along the world axes, without turning them by the owner's heading. The
    // points are fixed at construction.
    a.anchors[0] = {p.x - rear, p.y - rear, p.z + low};
    a.anchors[1] = {p.x - side, p.y + side, p.z + low};
    // This point and the next share x and z and lie on either side of the owner: with the owner at
    // y = 20 and a wing of 5 they would be at 15 and 25.
    a.anchors[2] = {p.x + front, p.y - wing, p.z + high};
    a.anchors[3] = {p.x + front, p.y + wing, p.z + high};
    // The nose point lies on the owner's own y. Adding 0.0 changes no value, except that a
    // negative zero becomes a positive one.
    a.anchors[4] = {p.x + kAnchorNose(), p.y + 0.0f, p.z + kAnchorNoseHeight()};
    return at;
  });
}
GUEST_ROUTINE(kAttachAnchorPointsComponentAt, AttachAnchorPointsComponent, Cdecl);

bool AttachTypedComponentE(X86Context& c, uint32_t owner, uint32_t point, uint32_t valueA, uint32_t valueB,
                           uint32_t valueC, uint32_t valueD, uint32_t valueE, uint8_t flag) {
  return AttachAlwaysAdds(c, owner, sizeof(TypedComponentE), [&](uint32_t at) {
    ConstructComponentBase(c, at, owner, kTypedComponentEVtable);
    TypedComponentE& e = HolderAt<TypedComponentE>(at);
    e.point = memory::Ref<math::Vec3f>(point);
    e.valueA = valueA;
    // The held value starts out as valueA when the flag is nonzero and as 0 otherwise; valueA
    // itself is stored in both cases.
    e.heldValue = flag ? valueA : 0;
    e.valueB = valueB;
    e.valueC = valueC;
    e.valueD = valueD;
    e.valueE = valueE;
    e.state = 0;
    e.flag = flag;
    return at;
  });
}
GUEST_ROUTINE(kAttachTypedComponentEAt, AttachTypedComponentE, Cdecl);

bool AttachTypedComponentF(X86Context& c, uint32_t owner, uint32_t valueA, uint32_t valueB, uint32_t valueC,
                           uint32_t valueD) {
  return AttachAlwaysAdds(c, owner, sizeof(TypedComponentF), [&](uint32_t at) {
    ConstructComponentBase(c, at, owner, kTypedComponentFVtable);
    TypedComponentF& f = HolderAt<TypedComponentF>(at);
    f.valueA = valueA;
    f.valueB = valueB;
    f.valueC = valueC;
    // The state is not an argument and starts at 0, while the four values are stored just as they
    // were passed.
    f.state = 0;
    f.valueD = valueD;
    return at;
  });
}
GUEST_ROUTINE(kAttachTypedComponentFAt, AttachTypedComponentF, Cdecl);

bool AttachNameSetComponent(X86Context& c, uint32_t owner, uint32_t point) {
  return AttachGetOrAdd(c, owner, kNameSetType, sizeof(NameSetComponent), [&](uint32_t at) {
    ConstructComponentBase(c, at, owner, kNameSetVtable);
    NameSetComponent& n = HolderAt<NameSetComponent>(at);
    n.point = memory::Ref<math::Vec3f>(point);
    n.count = 0;
    n.flag = 0;
    n.stateA = n.stateB = 0;
    // Each name has a slot of 256 bytes, so the third starts 512 bytes into the array. The copy
    // stops only at the terminator, so a text may have at most 255 characters before it, or it
    // would run into the next slot.
    for (uint32_t i = 0; i < kNameSetCount; ++i)
      crt::kStrcpy(c, at + offsetof(NameSetComponent, names) + 256 * i, kNameSetTextAt[i]);
    return at;
  });
}
GUEST_ROUTINE(kAttachNameSetComponentAt, AttachNameSetComponent, Cdecl);

bool AttachValueRecordComponent(X86Context& c, uint32_t owner, uint32_t valueA, float level, uint8_t flag,
                                uint32_t valueB, uint32_t valueC) {
  // The type is what the helper uses to tell this class from the owner's other components, so it
  // must belong to the vtable set in the constructor.
  return AttachGetOrAdd(c, owner, kValueRecordType, sizeof(ValueRecordComponent), [&](uint32_t at) {
    ConstructComponentBase(c, at, owner, kValueRecordVtable);
    ValueRecordComponent& v = HolderAt<ValueRecordComponent>(at);
    v.valueA = valueA;
    v.level = level;
    v.flag = flag;
    v.valueB = valueB;
    v.valueC = valueC;
    return at;
  });
}
GUEST_ROUTINE(kAttachValueRecordComponentAt, AttachValueRecordComponent, Cdecl);

bool AttachTypedComponentG(X86Context& c, uint32_t owner, float level) {
  // The class type is derived from the vtable address here instead of coming from a named
  // constant.
  return AttachGetOrAdd(c, owner, ImageClassType(kTypedComponentGVtable), sizeof(TypedComponentG), [&](uint32_t at) {
    ConstructComponentBase(c, at, owner, kTypedComponentGVtable);
    HolderAt<TypedComponentG>(at).level = level;
    return at;
  });
}
GUEST_ROUTINE(kAttachTypedComponentGAt, AttachTypedComponentG, Cdecl);

bool AttachTickStampComponent(X86Context& c, uint32_t owner, uint32_t valueA) {
  return AttachGetOrAdd(c, owner, kTickStampType, sizeof(TickStampComponent), [&](uint32_t at) {
    ConstructComponentBase(c, at, owner, kTickStampVtable);
    // Takes the game clock at construction. Nothing else in these routines changes the stamp.
    HolderAt<TickStampComponent>(at).createdTick = kHolderFamilyGameTick;
    HolderAt<TickStampComponent>(at).valueA = valueA;
    return at;
  });
}
GUEST_ROUTINE(kAttachTickStampComponentAt, AttachTickStampComponent, Cdecl);

bool AttachTemplateReinitComponent(X86Context& c, uint32_t owner, uint32_t source) {
  // An owner that already has this component is turned away before anything is allocated, so the
  // refusal leaves nothing to clean up.
  if (FindComponent(c, owner, kTemplateReinitType)) return false;
  const uint32_t at = core::kOperatorNew(c, sizeof(TemplateReinitComponent));
  // When the allocation gives no memory the attach fails here, before the constructor could write
  // to address 0.
  if (!at) return false;
  // A source without a colour ends the component in its constructor: nothing is left to add.
  if (!BuildTemplateReinit(c, at, owner, source)) return false;
  return AddOrDelete(c, owner, at);
}
GUEST_ROUTINE(kAttachTemplateReinitComponentAt, AttachTemplateReinitComponent, Cdecl);

bool AttachTypedComponentH(X86Context& c, uint32_t owner, uint32_t valueA, uint32_t choice) {
  return AttachGetOrAdd(c, owner, kTypedComponentHType, sizeof(TypedComponentH), [&](uint32_t at) {
    ConstructComponentBase(c, at, owner, kTypedComponentHVtable);
    TypedComponentH& h = HolderAt<TypedComponentH>(at);
    h.state = 0;
    h.valueA = valueA;
    // A choice of 0 takes template A and any other value takes template B.
    h.templ = choice ? kHTemplateB : kHTemplateA;
    // A handle to the owner in addition to the one in the base. The class's destructor releases
    // it, so it has to be set up before the component can be deleted.
    math::kInitFrom(c, at + offsetof(TypedComponentH, ownerRef), owner);
    return at;
  });
}
GUEST_ROUTINE(kAttachTypedComponentHAt, AttachTypedComponentH, Cdecl);

bool AttachOwnerHandleComponent(X86Context& c, uint32_t owner, float level) {
  return AttachGetOrAdd(c, owner, kOwnerHandleType, sizeof(OwnerHandleComponent), [&](uint32_t at) {
    ConstructComponentBase(c, at, owner, kOwnerHandleVtable);
    // This handle is the one that HolderHandleDelete releases at the same offset, ahead of the
    // base.
    math::kInitFrom(c, at + offsetof(OwnerHandleComponent, ownerRef), owner);
    HolderAt<OwnerHandleComponent>(at).level = level;
    return at;
  });
}
GUEST_ROUTINE(kAttachOwnerHandleComponentAt, AttachOwnerHandleComponent, Cdecl);

bool AttachRangeComponent(X86Context& c, uint32_t owner, uint32_t index, int32_t duration, float start, float end,
                          uint32_t valueA) {
  return AttachAlwaysAdds(c, owner, sizeof(RangeComponent), [&](uint32_t at) {
    ConstructComponentBase(c, at, owner, kRangeVtable);
    RangeComponent& r = HolderAt<RangeComponent>(at);
    r.index = index;
    r.duration = duration;
    // A negative duration means endless and is also kept as it is in the duration field. A
    // duration of 0 is not endless.
    r.endless = duration < 0;
    r.start = start;
    // Keeps the distance and not the end: a start of 2 and an end of 5 give 3. An end below the
    // start gives a negative span.
    r.span = end - start;
    r.valueA = valueA;
    return at;
  });
}
GUEST_ROUTINE(kAttachRangeComponentAt, AttachRangeComponent, Cdecl);

// Attaches two range components with indices 0 and 1, and two more with indices 2 and 3 when the
// last argument is nonzero. They all get the same duration, the same start and end, and the value
// 4, so only the index tells them apart.
bool AttachRangeComponentSet(X86Context& c, uint32_t owner, int32_t duration, uint8_t four) {
  bool result = AttachRangeComponent(c, owner, 0, duration, kRangeStart(), kRangeEnd(), 4);
  result = AttachRangeComponent(c, owner, 1, duration, kRangeStart(), kRangeEnd(), 4);
  if (four) {
    result = AttachRangeComponent(c, owner, 2, duration, kRangeStart(), kRangeEnd(), 4);
    result = AttachRangeComponent(c, owner, 3, duration, kRangeStart(), kRangeEnd(), 4);
  }
  return result;
}
GUEST_ROUTINE(kAttachRangeComponentSetAt, AttachRangeComponentSet, Cdecl);

}  // namespace components
