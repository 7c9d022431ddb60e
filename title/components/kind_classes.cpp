// The kind classes: construction, destruction, their virtual tables and CreateKindObject.
#include "title/components/kind_classes.h"

#include "host/runtime/fpu.h"
#include "host/runtime/game_data.h"
#include "host/runtime/trap.h"
#include "title/components/entries.h"
#include "title/components/kind_factory.h"
#include "title/components/kind_support.h"
#include "title/core/game_object.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/core/missing_items.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

// Constants, pack and item names of the title's data whose image addresses are not known here;
// each stands in for the image's own.
GUEST_STAND_IN_VALUE(float, kKind17Extra, 14, 0xA1000, 1.0f);
// Copied into the base's rate field once the base constructor has run. Kinds 29 and 54 fill the
// same field from constants of their own.
GUEST_STAND_IN_VALUE(float, kKind40Rate, 14, 0xA1004, 0.5f);
GUEST_STAND_IN_VALUE(float, kKind58Speed, 14, 0xA1008, 1.0f);
GUEST_STAND_IN_VALUE(float, kKind35PhaseBase, 14, 0xA100C, 0.0f);
GUEST_STAND_IN_VALUE(float, kKind22Scale, 14, 0xA1010, 1.0f);
GUEST_STAND_IN_VALUE(float, kKind24ScaleFactor, 14, 0xA1014, 1.0f / 65536);
GUEST_STAND_IN_VALUE(float, kKind24ScaleBase, 14, 0xA1018, 0.5f);
GUEST_STAND_IN_VALUE(float, kKind29Rate, 14, 0xA101C, 0.5f);
GUEST_STAND_IN_VALUE(float, kKind29Scale, 14, 0xA1020, 1.0f);
// The trail constants are the last floats of the trail call: A is the width, B the side width, C
// the point weight. The green and violet trails share B1 and take C1 and C2 respectively; the dark
// trail takes B2 and a literal 1.0 for C.
GUEST_STAND_IN_VALUE(float, kTrailA, 14, 0xA1024, 4.0f);
GUEST_STAND_IN_VALUE(float, kTrailB1, 14, 0xA1028, 1.0f);
GUEST_STAND_IN_VALUE(float, kTrailB2, 14, 0xA102C, 1.0f);
GUEST_STAND_IN_VALUE(float, kTrailC1, 14, 0xA1030, 1.0f);
GUEST_STAND_IN_VALUE(float, kTrailC2, 14, 0xA1034, 1.0f);
GUEST_STAND_IN_VALUE(float, kKind49Extra, 14, 0xA1038, 1.0f);
GUEST_STAND_IN_VALUE(float, kKind50Extra, 14, 0xA103C, 1.0f);
GUEST_STAND_IN_VALUE(float, kKind14Speed, 14, 0xA1040, 1.0f);
GUEST_STAND_IN_VALUE(float, kKind14Extra, 14, 0xA1044, 1.0f);
GUEST_STAND_IN_VALUE(float, kKind54Rate, 14, 0xA1048, 0.5f);
GUEST_STAND_IN_VALUE(float, kKind33Extra, 14, 0xA104C, 1.0f);
GUEST_STAND_IN_VALUE(float, kKind53Extra, 14, 0xA1050, 1.0f);
GUEST_STAND_IN_VALUE(float, kKind57Extra, 14, 0xA1054, 1.0f);
// The swirl kind's per-instance value and ring layout (first radius, radius step, height
// step): image words that the game objects, the view and the math constants declare.
constexpr guest::ImageConstant<float, 0x1B4A58> kKind52Extra;
constexpr guest::ImageConstant<float, 0x1B4FD4> kRingR0;
constexpr guest::ImageConstant<float, 0x1B49FC> kRingR1;
constexpr guest::ImageConstant<float, 0x1B4788> kRingH1;
// The kinds' model and sound names stand in for the image's.
GUEST_STAND_IN_TEXT(kKindModelPack, 14, 0xA1080, "KindModels");
// Item pairs: three for kinds 8, 11, 12, 13, then kinds 22, 23 and 24, and 29.
GUEST_STAND_IN_TEXTS(kKindModelItems, 14, 0xA10A0, 16, "Rock1", "Rock1B", "Rock2", "Rock2B", "Rock3", "Rock3B",
                     "Kind22", "Kind22B", "Kind23", "Kind23B", "Kind29", "Kind29B");
GUEST_STAND_IN_TEXT(kKindSoundPackA, 14, 0xA1160, "KindSoundsA");
// Found in the image: the pack KindObject52's constructor hands FindPackItem.
GUEST_LOCATE(kKindSoundPackA, 0, guest::CallArgument(0xF1E6D, 0x53968, 1, 0).Of(1));
GUEST_STAND_IN_TEXT(kKindSoundPackB, 14, 0xA1180, "KindSoundsB");
// BuildKind addresses these 16-byte slots by hand. Kinds 44, 45, 47 and 48 use offsets 0, 16, 32
// and 48 with pack A, kinds 55 and 56 use 64 and 80 with pack B. A name inserted in the middle
// shifts the later ones, so those offsets must move with it.
GUEST_STAND_IN_TEXTS(kKindTrailSounds, 14, 0xA11A0, 16, "SoundA", "SoundB", "SoundC", "SoundD", "SoundE", "SoundF");
GUEST_STAND_IN_TEXT(kKind52SoundItem, 14, 0xA1200, "SwirlLoop");
// Found in the image: the ring sound KindObject52's constructor hands FindPackItem.
GUEST_LOCATE(kKind52SoundItem, 0, guest::CallArgument(0xF1E6D, 0x53968, 1, 1).Of(1));
// The swirl kind's closing sound: the image's pack name, and the image's word that holds the
// item name's address.
inline constexpr uint32_t kKind52ClosingPack = 0x1B72C0;
// Holds a pointer, not text: the destructor loads this word when it runs and passes on what it
// finds, while the pack address above is passed as it stands.
inline constexpr uint32_t kKind52ClosingItemWord = 0x1E5914;

// Has to run before a class writes its own members or its vtable; Base and the kind 52 case both
// call it first.
constexpr Entry<0xEFA7F, Thiscall, uint32_t(uint32_t self, uint32_t owner, int32_t kind)> kKindsBaseConstruct;
constexpr Entry<kAttachFollowTrailComponentAt, Cdecl,
                bool(uint32_t owner, uint32_t tag, uint32_t trailKind, uint32_t length, float width, int32_t red,
                     int32_t green, int32_t blue, int32_t alpha, float sideWidth, float pointWeight)>
    kKindsAttachFollowTrail;

// Views a guest address as the common base of the kind classes. It neither checks the address nor
// owns the object.
Ptr<KindObject> Kind(uint32_t self) { return Ptr<KindObject>(self); }

// The property copy may be missing when its allocation failed: tuning it is then skipped.
void SetProperty(uint32_t self, uint32_t field, float value) {
  // The field argument is a byte offset inside KindProperties, not inside the kind object, so
  // offsets of the derived classes must not be passed here.
  if (uint32_t p = Kind(self)->properties) memory::StoreF32(p + field, value);
}
constexpr uint32_t kSpeed = offsetof(KindProperties, speed);
// The classes that write this property are 14, 17, 33, 49, 50, 52, 53 and 57, and the same classes
// set flag bit 0x4. Keep the two together when adding a class.
constexpr uint32_t kExtra = offsetof(KindProperties, extra);

// Adds bits and keeps those already there, so it must come after the base constructor. Masks
// combine several bits: 0x14 is 0x10 and 0x4, 0x19 is 0x10, 0x8 and 0x1.
void OrFlags(uint32_t self, uint32_t bits) { Kind(self)->flags = Kind(self)->flags | bits; }

void SetOwnerModelItems(X86Context& c, uint32_t owner, uint32_t pair) {
  // A pair is two neighbouring 16-byte names, hence the stride of 32. Pair 4 starts at byte 128,
  // so the two items are Kind23 at 128 and Kind23B at 144. Valid pairs run from 0 to 5.
  KindSetModelItems(c, owner, kKindModelPack, kKindModelItems + 32 * pair, kKindModelItems + 32 * pair + 16);
}

// The trail classes' look: colour, fourth value and trail constants B and C.
struct TrailLook {
  int32_t red, green, blue, alpha;
  // Passed on as the trail's side width and point weight.
  float b, c;
};

void AttachKindTrail(X86Context& c, uint32_t owner, const TrailLook& look) {
  // Tag, trail kind 3, length 500 and width are the same for each trail class; only colour, side
  // width and point weight come from the look. The bool result is dropped, so construction goes on
  // whatever the call reports.
  kKindsAttachFollowTrail(c, owner, 0xFFFFFFFFu, 3, 500, kTrailA(), look.red, look.green, look.blue, look.alpha,
                          look.b, look.c);
}

int32_t StartKindSound(X86Context& c, uint32_t owner, uint32_t pack, uint32_t item) {
  // The owner comes first here but last in KindPlaySound. Callers store the result in the object's
  // sound field, where -1 is the value written before a sound has been started.
  return KindPlaySound(c, pack, item, owner);
}

// Zeroes the whole 60-byte node, links, flag bytes and centre included. The object's memory is not
// cleared by the class code, so this has to happen before the node is used.
void ClearGridNode(uint32_t node) { memory::FillGuest(node, 0, sizeof(KindGridNode)); }

// Declared ahead because the tables below take its address, while its body compares against those
// same tables.
uint32_t KindClassDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);

// The kind classes' tables, each with the class's destruction in slot 0.
#define KIND_CLASS_TABLE(name, start, draw, finish, hit)                                          \
  const dispatch::OwnedVtable k##name##Table(                                                      \
      #name, {&guest::Thunk<&KindClassDeletingDestructor, Thiscall>, &guest::Thunk<start, Thiscall>, \
              &guest::Thunk<&KindTraceNothing, Thiscall>, &guest::Thunk<draw, Thiscall>,           \
              &guest::Thunk<finish, Thiscall>, &guest::Thunk<hit, Thiscall>})

// Arguments after the name fill slots 1, 3, 4 and 5; slot 2, tracing, does nothing in each of
// these tables. A class without special behaviour still needs a table of its own, since the
// table's address is also how the destructor tells classes apart.
KIND_CLASS_TABLE(DefaultKindObject, &KindObjectStartNothing, &KindDrawNothing, &PlainKindFinish, &PlainKindHit);
KIND_CLASS_TABLE(SharedKindObject, &KindObjectStartNothing, &KindDrawNothing, &PlainKindFinish, &PlainKindHit);
KIND_CLASS_TABLE(KindObject1, &KindObjectStartNothing, &KindDrawNothing, &PlainKindFinish, &PlainKindHit);
KIND_CLASS_TABLE(KindObject2, &KindObjectStartNothing, &KindDrawNothing, &PlainKindFinish, &PlainKindHit);
KIND_CLASS_TABLE(KindObject3, &KindObjectStartNothing, &KindDrawNothing, &PlainKindFinish, &PlainKindHit);
KIND_CLASS_TABLE(KindObject4, &KindObjectStartNothing, &KindDrawNothing, &PlainKindFinish, &PlainKindHit);
// The first class with its own hit operation; the other slots keep the plain behaviour.
KIND_CLASS_TABLE(KindObject6, &KindObjectStartNothing, &KindDrawNothing, &PlainKindFinish, &KindObject6Hit);
KIND_CLASS_TABLE(KindObject8, &KindObjectStartNothing, &KindDrawNothing, &PlainKindFinish, &PlainKindHit);
// Shares its finish operation with KindObject54. Both also embed a grid node that the destructor
// has to unlink.
KIND_CLASS_TABLE(KindObject14, &KindObjectStartNothing, &KindObject14Draw, &KindFinishPointBursts, &KindObject14Hit);
KIND_CLASS_TABLE(KindObject17, &KindObjectStartNothing, &KindDrawNothing, &PlainKindFinish, &PlainKindHit);
KIND_CLASS_TABLE(KindObject18, &KindObjectStartNothing, &KindObject18Draw, &PlainKindFinish, &PlainKindHit);
KIND_CLASS_TABLE(KindObject20, &KindObjectStartNothing, &KindDrawNothing, &PlainKindFinish, &PlainKindHit);
KIND_CLASS_TABLE(KindObject21, &KindObjectStartNothing, &KindDrawNothing, &PlainKindFinish, &PlainKindHit);
KIND_CLASS_TABLE(KindObject22, &KindObjectStartNothing, &KindDrawNothing, &PlainKindFinish, &PlainKindHit);
KIND_CLASS_TABLE(KindObject23, &KindObjectStartNothing, &KindDrawNothing, &KindObject23Finish, &PlainKindHit);
KIND_CLASS_TABLE(KindObject24, &KindObjectStartNothing, &KindDrawNothing, &PlainKindFinish, &PlainKindHit);
KIND_CLASS_TABLE(KindObject25, &KindObjectStartNothing, &KindDrawNothing, &PlainKindFinish, &PlainKindHit);
KIND_CLASS_TABLE(KindObject26, &KindObjectStartNothing, &KindDrawNothing, &PlainKindFinish, &PlainKindHit);
KIND_CLASS_TABLE(KindObject27, &KindObjectStartNothing, &KindDrawNothing, &PlainKindFinish, &PlainKindHit);
KIND_CLASS_TABLE(KindObject28, &KindObjectStartNothing, &KindDrawNothing, &PlainKindFinish, &PlainKindHit);
KIND_CLASS_TABLE(KindObject29, &KindObjectStartNothing, &KindDrawNothing, &PlainKindFinish, &PlainKindHit);
KIND_CLASS_TABLE(KindObject32, &KindObjectStartNothing, &KindDrawNodeTrail, &PlainKindFinish, &PlainKindHit);
KIND_CLASS_TABLE(KindObject33, &KindObjectStartNothing, &KindDrawNodeTrail, &PlainKindFinish, &PlainKindHit);
KIND_CLASS_TABLE(KindObject34, &KindObjectStartNothing, &KindDrawNothing, &PlainKindFinish, &PlainKindHit);
KIND_CLASS_TABLE(KindObject35, &KindObjectStartNothing, &KindDrawNothing, &PlainKindFinish, &PlainKindHit);
KIND_CLASS_TABLE(KindObject36, &KindObjectStartNothing, &KindDrawNothing, &PlainKindFinish, &PlainKindHit);
KIND_CLASS_TABLE(KindObject37, &KindObjectStartNothing, &KindDrawNothing, &PlainKindFinish, &PlainKindHit);
KIND_CLASS_TABLE(KindObject40, &KindObjectStartNothing, &KindDrawNothing, &PlainKindFinish, &PlainKindHit);
KIND_CLASS_TABLE(KindObject43, &KindObjectStartNothing, &KindDrawNothing, &PlainKindFinish, &KindObject43Hit);
// KindFinishEndSound also serves KindObject55, which has the same KindObjectSound layout, so the
// routine finds the sound at the same offset in both.
KIND_CLASS_TABLE(KindObject44, &KindObjectStartNothing, &KindDrawNothing, &KindFinishEndSound, &KindObject44Hit);
KIND_CLASS_TABLE(KindObject45, &KindObjectStartNothing, &KindDrawNothing, &PlainKindFinish, &KindObject45Hit);
KIND_CLASS_TABLE(KindObject46, &KindObjectStartNothing, &KindDrawNothing, &PlainKindFinish, &KindObject46Hit);
KIND_CLASS_TABLE(KindObject47, &KindObjectStartNothing, &KindDrawNothing, &PlainKindFinish, &KindObject47Hit);
KIND_CLASS_TABLE(KindObject48, &KindObjectStartNothing, &KindObject48Draw, &PlainKindFinish, &KindObject48Hit);
KIND_CLASS_TABLE(KindObject49, &KindObjectStartNothing, &KindDrawNothing, &PlainKindFinish, &KindObject49Hit);
KIND_CLASS_TABLE(KindObject50, &KindObjectStartNothing, &KindDrawNothing, &PlainKindFinish, &PlainKindHit);
KIND_CLASS_TABLE(KindObject51, &KindObjectStartNothing, &KindDrawNodeTrail, &PlainKindFinish, &PlainKindHit);
// Class 52 is left out of this list: its objects take the table at kKindObject52Vtable and have a
// separate destructor further down.
KIND_CLASS_TABLE(KindObject53, &KindObjectStartNothing, &KindDrawNothing, &PlainKindFinish, &PlainKindHit);
KIND_CLASS_TABLE(KindObject54, &KindObjectStartNothing, &KindDrawNothing, &KindFinishPointBursts, &KindObject54Hit);
KIND_CLASS_TABLE(KindObject55, &KindObjectStartNothing, &KindDrawNothing, &KindFinishEndSound, &KindObject55Hit);
KIND_CLASS_TABLE(KindObject56, &KindObjectStartNothing, &KindDrawNothing, &KindFinishFlashBurst, &PlainKindHit);
// The draw operation here returns a double, unlike the other draws. guest::Thunk is instantiated
// on each function itself, so the differing signature fits the same slot.
KIND_CLASS_TABLE(KindObject57, &KindObjectStartNothing, &KindDrawAdvanceTimer, &KindFinishTimedSound, &KindObject57Hit);
KIND_CLASS_TABLE(KindObject58, &KindObjectStartNothing, &KindDrawNothing, &PlainKindFinish, &PlainKindHit);
#undef KIND_CLASS_TABLE

// Identity is the exact table address, so this holds only while the object still carries the table
// that Base gave it.
bool IsClass(uint32_t self, const dispatch::OwnedVtable& table) { return Kind(self)->vtable == table.address(); }

// One destructor serves all the tables above. It picks the class-specific step from the vtable,
// then destroys the base, then frees the memory on request. A new class that embeds a grid node
// needs a branch here, because nothing else in this routine would take the node out of its list.
uint32_t KindClassDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  // The class test and the unlinking come before DestroyBase, while the vtable and the node are
  // still intact. The node lives inside the object, so freeing the object with the node still
  // linked would leave its neighbours pointing at freed memory.
  if (IsClass(self, kKindObject14Table))
    core::kUnlinkListNode(c, self + offsetof(KindObject14, gridNode));
  else if (IsClass(self, kKindObject37Table))
    core::kUnlinkListNode(c, self + offsetof(KindObject37, gridNode));
  else if (IsClass(self, kKindObject54Table))
    core::kUnlinkListNode(c, self + offsetof(KindObject54, gridNode));
  KindObject::DestroyBase(c, self);
  // Bit 0 asks for the memory to be freed as well; with flags 0 the object is only destroyed and
  // the caller keeps the storage. The address returned afterwards is just a number and must not be
  // read through once the memory is freed.
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}

// Common first step of the classes with a table in this namespace. Members of the class are
// written after it returns, so that the base construction cannot overwrite them.
uint32_t Base(X86Context& c, uint32_t self, uint32_t owner, int32_t kind, const dispatch::OwnedVtable& table) {
  kKindsBaseConstruct(c, self, owner, kind);
  // Set after the base constructor, so the class's table is the one that remains.
  Kind(self)->vtable = table.address();
  return self;
}

void MarkOwner(X86Context& c, uint32_t owner) {
  // An owner that is not an effect object yields 0 and is left alone. The byte lies inside the
  // effect object, so writing it without the conversion could hit some other kind of object.
  if (uint32_t effect = KindAsEffectObject(c, owner)) memory::Store8(effect + kEffectObjectOriented, 1);
}

// Trail classes: the trail, state bit 35, then the sound and the mark where the class has them.
void DressTrailOwner(X86Context& c, uint32_t self, uint32_t owner, const TrailLook& look, uint32_t soundField,
                     uint32_t pack, uint32_t item, bool mark) {
  AttachKindTrail(c, owner, look);
  // The two arguments are the low and high halves of a 64-bit mask: 0x8 in the high half is bit 32
  // + 3 = 35.
  KindAddOwnerState(c, owner, 0, 0x8);
  // An offset of 0 means the class starts no sound. It cannot clash with a real field, because
  // offset 0 belongs to the base.
  if (soundField) memory::Store32(self + soundField, uint32_t(StartKindSound(c, owner, pack, item)));
  if (mark) MarkOwner(c, owner);
}

// The largest extent of the owner's model, less 3.
void SizeFromOwnerModel(X86Context& c, uint32_t owner, uint32_t sizeField, uint32_t self) {
  // The render object comes from the owner's virtual slot, and the model from slot 1 of that
  // render object.
  const uint32_t render = KindCallSlot(c, owner, core::kSlotRender);
  const uint32_t model = KindCallSlot(c, render, 1);
  // Without a model the size field keeps its old value, so callers set it to 0 beforehand.
  if (!model) return;
  // Guest code needs guest addresses to write to, so the six 32-bit results live in a guest stack
  // frame: the three lower corner words at bytes 0 to 8, the three upper ones at 12 to 20.
  guest::StackFrame frame(c);
  const uint32_t bounds = frame.Alloc(24);
  guest::CallAt<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      c, core::VirtualSlot(render, 5), render, bounds, bounds + 4, bounds + 8, bounds + 12, bounds + 16, bounds + 20);
  // The first two words are both input and output. They are loaded by value before the call, so
  // the call may overwrite the same buffer with the model's bounds.
  core::kComputeModelBounds(c, model, memory::Load32(bounds), memory::Load32(bounds + 4), bounds, bounds + 4,
                           bounds + 8, bounds + 12, bounds + 16, bounds + 20);
  int32_t largest = 0;
  for (uint32_t axis = 0; axis < 3; ++axis) {
    const int32_t extent = int32_t(memory::Load32(bounds + 12 + 4 * axis)) - int32_t(memory::Load32(bounds + 4 * axis));
    // The first axis is taken unconditionally, so the starting 0 never competes with a real
    // extent, even a negative one.
    if (axis == 0 || extent > largest) largest = extent;
  }
  // With corners (-5, 0, -4) and (7, 20, 4) the extents are 12, 20 and 8, and 17 is stored. An
  // extent below 3 gives a negative size: 2 becomes -1.
  memory::Store32(self + sizeField, uint32_t(largest - 3));
}

// Red, green, blue and alpha. The two zeros are filled in by Look when an object is built, because
// the trail constants are read through calls at that time.
constexpr TrailLook kGreenTrail{70, 255, 40, 60, 0.0f, 0.0f};
constexpr TrailLook kDarkTrail{0, 0, 0, 40, 0.0f, 0.0f};
constexpr TrailLook kVioletTrail{92, 16, 168, 60, 0.0f, 0.0f};
// Works on a copy, so the shared constant looks stay unchanged.
TrailLook Look(TrailLook look, float b, float cc) {
  look.b = b;
  look.c = cc;
  return look;
}

// The enumerators are plain positions, not kind numbers: k14 has the value 8, since the numbering
// skips absent kinds. Never cast a kind number to this type.
enum class KindClassId {
  kDefault, kShared, k1, k2, k3, k4, k6, k8, k14, k17, k18, k20, k21, k22, k23, k24, k25, k26, k27, k28, k29,
  k32, k33, k34, k35, k36, k37, k40, k43, k44, k45, k46, k47, k48, k49, k50, k51, k52, k53, k54, k55, k56, k57, k58
};

void ConstructKind43(X86Context& c, uint32_t self, uint32_t owner) {
  Ptr<KindObject43> k = self;
  k->level = 1;
  // Cleared first, then handed by address to the node lookup below, which asks for node 9 of the
  // effect's source object.
  k->origin = {0.0f, 0.0f, 0.0f};
  const uint32_t source = KindEffectSource(c, owner);
  // The level of the source hero's power would be read here; that member of the hero is not
  // known, so the level stays 1.
  core::kGetNodePoint(c, self + offsetof(KindObject43, origin), source, 9);
  KindAddOwnerState(c, owner, 0, 0x8);
}

// Fills the members in an order that matters: the particle reference and default values first,
// then the ring, then the sound. It expects the base constructor and the vtable to be in place
// already.
void ConstructKind52(X86Context& c, uint32_t self, uint32_t owner) {
  Ptr<KindObject52> k = self;
  ParticleGroupRef::Construct(c, self + offsetof(KindObject52, particles));
  // Gives each entry defined contents, padding included. The second loop replaces radius, height
  // and angle, while the padding keeps its 0.
  for (uint32_t i = 0; i < 20; ++i) k->ring[i] = {1.0f, 0.0f, 0, 0};
  k->sound = -1;
  OrFlags(self, 0x14);
  // Zero leaves the looping sound in this object's care: the destructor then stops it and plays
  // the closing sound.
  k->done = 0;
  SetProperty(self, kExtra, kKind52Extra());
  for (uint32_t i = 0; i < 20; ++i) {
    // Entry i gets the first radius plus i steps, so entry 0 has the first radius itself and entry
    // 19 lies 19 steps further out. Product and sum are rounded separately through fpu::Round;
    // folding them into one expression could change the last bits.
    k->ring[i].radius = float(fpu::Round(c, double(kRingR0()) + fpu::Round(c, double(i) * kRingR1())));
    k->ring[i].height = float(fpu::Round(c, double(i) * kRingH1()));
    // One draw per entry, made inside the loop, so the entries start at independent angles. Only
    // 16 bits are kept.
    k->ring[i].angle = uint16_t(KindDraw16(c));
  }
  KindAddOwnerState(c, owner, 0, 0x8);
  const uint32_t item = core::FindExpectedSample(c, "components", kKindSoundPackA, kKind52SoundItem);
  const uint32_t effect = KindAsEffectObject(c, owner);
  // An owner that is not an effect object has no source to ask for, so the sound is started on the
  // null game object instead.
  const uint32_t source = effect ? KindEffectSource(c, effect) : core::kNullGameObject;
  k->sound = script::kPlaySound(c, item, source, 1.0f);
  // Needs the handle from the line above, so the sound must be started before it is held.
  script::kHoldSound(c, k->sound);
}

// Each case builds one class in place: base and table first, then members, flags, properties and
// the owner's look. It returns self, as the constructors must. The variant argument is read only
// by classes 18, 35 and 37; the others receive 0.
uint32_t BuildKind(X86Context& c, KindClassId id, uint32_t self, uint32_t owner, int32_t kind, int32_t variant) {
  using K = KindClassId;
  switch (id) {
    // The classes down to k36 add nothing beyond their table, so their cases end with Base.
    case K::kDefault: return Base(c, self, owner, kind, kDefaultKindObjectTable);
    case K::kShared: return Base(c, self, owner, kind, kSharedKindObjectTable);
    case K::k1: return Base(c, self, owner, kind, kKindObject1Table);
    case K::k2: return Base(c, self, owner, kind, kKindObject2Table);
    case K::k3: return Base(c, self, owner, kind, kKindObject3Table);
    case K::k6: return Base(c, self, owner, kind, kKindObject6Table);
    case K::k20: return Base(c, self, owner, kind, kKindObject20Table);
    case K::k21: return Base(c, self, owner, kind, kKindObject21Table);
    case K::k26: return Base(c, self, owner, kind, kKindObject26Table);
    case K::k27: return Base(c, self, owner, kind, kKindObject27Table);
    case K::k28: return Base(c, self, owner, kind, kKindObject28Table);
    case K::k34: return Base(c, self, owner, kind, kKindObject34Table);
    case K::k36: return Base(c, self, owner, kind, kKindObject36Table);
    case K::k17:
      Base(c, self, owner, kind, kKindObject17Table);
      OrFlags(self, 0x4);
      SetProperty(self, kExtra, kKind17Extra());
      return self;
    case K::k40:
      Base(c, self, owner, kind, kKindObject40Table);
      Kind(self)->rate = kKind40Rate();
      return self;
    case K::k58:
      Base(c, self, owner, kind, kKindObject58Table);
      SetProperty(self, kSpeed, kKind58Speed());
      return self;
    case K::k4:
      Base(c, self, owner, kind, kKindObject4Table);
      // Keeps the number the factory passed, so the object can still tell which kind it was built
      // as.
      Ptr<KindObject4>(self)->kindNumber = kind;
      return self;
    case K::k18:
      Base(c, self, owner, kind, kKindObject18Table);
      // Narrowed to 16 bits: 0x12345 would be stored as 0x2345.
      Ptr<KindObject18>(self)->variant = int16_t(variant);
      return self;
    case K::k25:
      Base(c, self, owner, kind, kKindObject25Table);
      Ptr<KindObjectDone>(self)->done = 0;
      return self;
    case K::k35: {
      Base(c, self, owner, kind, kKindObject35Table);
      Ptr<KindObject35> k = self;
      // For this class the variant argument carries the start flag; its constructor below reorders
      // the arguments to match.
      k->startFlag = variant;
      // The remainder gives 0 to 35, to which the base is added. With a base of 0.0 a draw of 100
      // becomes 28.0.
      k->phase = float(fpu::Round(c, double(KindDraw16(c) % 36) + kKind35PhaseBase()));
      return self;
    }
    case K::k43:
      Base(c, self, owner, kind, kKindObject43Table);
      ConstructKind43(c, self, owner);
      return self;
    case K::k8: {
      Base(c, self, owner, kind, kKindObject8Table);
      Ptr<KindObject8> k = self;
      k->word = 0;
      for (uint32_t& w : k->words) w = 0;
      // Picks one of the pairs 0 to 2: a draw of 7 gives pair 1, the items Rock2 and Rock2B.
      SetOwnerModelItems(c, owner, KindDraw16(c) % 3);
      MarkOwner(c, owner);
      return self;
    }
    case K::k22:
      Base(c, self, owner, kind, kKindObject22Table);
      // A null owner is accepted here and for kinds 23, 24 and 29: the object is still built in
      // full, and only the dressing of the owner is skipped.
      if (owner) {
        SetOwnerModelItems(c, owner, 3);
        KindSetScale(c, owner, kKind22Scale());
        MarkOwner(c, owner);
      }
      return self;
    case K::k23:
      Base(c, self, owner, kind, kKindObject23Table);
      Ptr<KindObjectDone>(self)->done = 0;
      if (owner) {
        SetOwnerModelItems(c, owner, 4);
        // The remainder keeps headings in 0 to 65533; a draw of 65535 becomes 1.
        KindSetHeading(c, owner, int32_t(KindDraw16(c) % 65534));
      }
      return self;
    case K::k24:
      Base(c, self, owner, kind, kKindObject24Table);
      if (owner) {
        // Uses the same pair as kind 23; the two differ in the scale, which only this kind sets.
        SetOwnerModelItems(c, owner, 4);
        // The scale takes the first draw and the heading the second. Swapping the two statements
        // would hand each the other's number, and with no owner neither draw is made.
        const uint32_t u = KindDraw16(c);
        // With factor 1/65536 and base 0.5, a draw of 0 gives 0.5 and 32768 gives 1.0; the largest
        // 16-bit draw stays just under 1.5. Each step is rounded on its own, as in the ring.
        KindSetScale(c, owner, float(fpu::Round(c, fpu::Round(c, double(u) * kKind24ScaleFactor()) + kKind24ScaleBase())));
        KindSetHeading(c, owner, int32_t(KindDraw16(c) % 65534));
      }
      // Outside the owner test, so the flag is set even without an owner.
      OrFlags(self, 0x40);
      return self;
    case K::k29:
      Base(c, self, owner, kind, kKindObject29Table);
      Kind(self)->rate = kKind29Rate();
      if (owner) {
        SetOwnerModelItems(c, owner, 5);
        KindSetScale(c, owner, kKind29Scale());
        MarkOwner(c, owner);
      }
      return self;
    case K::k44:
      Base(c, self, owner, kind, kKindObject44Table);
      // Holds -1 until DressTrailOwner stores the handle of the started sound.
      Ptr<KindObjectSound>(self)->sound = -1;
      OrFlags(self, 0x19);
      DressTrailOwner(c, self, owner, Look(kGreenTrail, kTrailB1(), kTrailC1()), offsetof(KindObjectSound, sound),
                      kKindSoundPackA, kKindTrailSounds, true);
      return self;
    case K::k45:
      Base(c, self, owner, kind, kKindObject45Table);
      Ptr<KindObject45>(self)->sound = -1;
      OrFlags(self, 0x10);
      DressTrailOwner(c, self, owner, Look(kGreenTrail, kTrailB1(), kTrailC1()), offsetof(KindObject45, sound),
                      kKindSoundPackA, kKindTrailSounds + 16, true);
      return self;
    case K::k46: {
      Base(c, self, owner, kind, kKindObject46Table);
      Ptr<KindObject46> k = self;
      for (float& f : k->floats) f = 0.0f;
      k->knockBack = 0;
      k->byte2 = 0;
      k->sound = -1;
      OrFlags(self, 0x19);
      // Passing 0 for the sound field starts nothing, so the sound stays at -1 after construction.
      DressTrailOwner(c, self, owner, Look(kGreenTrail, kTrailB1(), kTrailC1()), 0, 0, 0, true);
      return self;
    }
    case K::k47: {
      Base(c, self, owner, kind, kKindObject47Table);
      Ptr<KindObject47> k = self;
      k->pulse = 1.0f;
      ParticleGroupRef::Construct(c, self + offsetof(KindObject47, particles));
      // Must be set before SizeFromOwnerModel, which leaves the field untouched when the owner has
      // no model.
      k->size = 0;
      k->sound = -1;
      OrFlags(self, 0x10);
      // Does the steps of DressTrailOwner by hand, because the model has to be measured between
      // attaching the trail and adding the owner state.
      AttachKindTrail(c, owner, Look(kGreenTrail, kTrailB1(), kTrailC1()));
      SizeFromOwnerModel(c, owner, offsetof(KindObject47, size), self);
      KindAddOwnerState(c, owner, 0, 0x8);
      k->sound = StartKindSound(c, owner, kKindSoundPackA, kKindTrailSounds + 32);
      MarkOwner(c, owner);
      return self;
    }
    case K::k48: {
      Base(c, self, owner, kind, kKindObject48Table);
      // Same sequence as class 47, but hitScale shifts the later members by four bytes, so the
      // offsets must come from KindObject48.
      Ptr<KindObject48> k = self;
      k->pulse = 1.0f;
      ParticleGroupRef::Construct(c, self + offsetof(KindObject48, particles));
      k->size = 0;
      k->sound = -1;
      OrFlags(self, 0x10);
      AttachKindTrail(c, owner, Look(kGreenTrail, kTrailB1(), kTrailC1()));
      SizeFromOwnerModel(c, owner, offsetof(KindObject48, size), self);
      KindAddOwnerState(c, owner, 0, 0x8);
      k->sound = StartKindSound(c, owner, kKindSoundPackA, kKindTrailSounds + 48);
      MarkOwner(c, owner);
      return self;
    }
    case K::k49:
      Base(c, self, owner, kind, kKindObject49Table);
      OrFlags(self, 0x14);
      SetProperty(self, kExtra, kKind49Extra());
      // The dark trail classes pass no sound field and do not mark the owner, so only the trail
      // and the state bit are applied.
      DressTrailOwner(c, self, owner, Look(kDarkTrail, kTrailB2(), 1.0f), 0, 0, 0, false);
      return self;
    case K::k50:
      Base(c, self, owner, kind, kKindObject50Table);
      Ptr<KindObject50>(self)->bytes[0] = Ptr<KindObject50>(self)->bytes[1] = 0;
      OrFlags(self, 0x16);
      SetProperty(self, kExtra, kKind50Extra());
      DressTrailOwner(c, self, owner, Look(kDarkTrail, kTrailB2(), 1.0f), 0, 0, 0, false);
      return self;
    case K::k55:
      Base(c, self, owner, kind, kKindObject55Table);
      Ptr<KindObjectSound>(self)->sound = -1;
      OrFlags(self, 0x19);
      DressTrailOwner(c, self, owner, Look(kVioletTrail, kTrailB1(), kTrailC2()), offsetof(KindObjectSound, sound),
                      kKindSoundPackB, kKindTrailSounds + 64, true);
      return self;
    case K::k56:
      Base(c, self, owner, kind, kKindObject56Table);
      Ptr<KindObject56>(self)->pulse = 1.0f;
      OrFlags(self, 0x10);
      // Here the sound field has no earlier value: the handle stored by this call is its first
      // write.
      DressTrailOwner(c, self, owner, Look(kVioletTrail, kTrailB1(), kTrailC2()), offsetof(KindObject56, sound),
                      kKindSoundPackB, kKindTrailSounds + 80, true);
      return self;
    case K::k14: {
      Base(c, self, owner, kind, kKindObject14Table);
      // The node only starts out zeroed here; the destructor recognises this class by its table
      // and unlinks it.
      ClearGridNode(self + offsetof(KindObject14, gridNode));
      Ptr<KindObject14>(self)->pushed = 0;
      SetProperty(self, kSpeed, kKind14Speed());
      OrFlags(self, 0x84);
      SetProperty(self, kExtra, kKind14Extra());
      return self;
    }
    case K::k37:
      Base(c, self, owner, kind, kKindObject37Table);
      ClearGridNode(self + offsetof(KindObject37, gridNode));
      // Only the low 8 bits are kept: 300 would be stored as 44.
      Ptr<KindObject37>(self)->variant = uint8_t(variant);
      return self;
    case K::k54:
      Base(c, self, owner, kind, kKindObject54Table);
      Ptr<KindObject54>(self)->active = 1;
      ClearGridNode(self + offsetof(KindObject54, gridNode));
      ParticleGroupRef::Construct(c, self + offsetof(KindObject54, particles));
      KindAddOwnerState(c, owner, 0, 0x8);
      Kind(self)->rate = kKind54Rate();
      return self;
    case K::k51:
      Base(c, self, owner, kind, kKindObject51Table);
      ParticleGroupRef::Construct(c, self + offsetof(KindObjectParticles, particles));
      OrFlags(self, 0x10);
      KindAddOwnerState(c, owner, 0, 0x8);
      return self;
    case K::k32:
      Base(c, self, owner, kind, kKindObject32Table);
      ParticleGroupRef::Construct(c, self + offsetof(KindObjectParticles, particles));
      // Adds bit 36 (0x10 in the high half) where the trail classes use bit 35. Kind 33 does the
      // same.
      KindAddOwnerState(c, owner, 0, 0x10);
      return self;
    case K::k33:
      Base(c, self, owner, kind, kKindObject33Table);
      ParticleGroupRef::Construct(c, self + offsetof(KindObjectParticles, particles));
      KindAddOwnerState(c, owner, 0, 0x10);
      OrFlags(self, 0x4);
      SetProperty(self, kExtra, kKind33Extra());
      return self;
    case K::k53:
      Base(c, self, owner, kind, kKindObject53Table);
      Ptr<KindObject53>(self)->word = 0;
      ParticleGroupRef::Construct(c, self + offsetof(KindObject53, particles));
      OrFlags(self, 0x14);
      SetProperty(self, kExtra, kKind53Extra());
      return self;
    case K::k57:
      Base(c, self, owner, kind, kKindObject57Table);
      Ptr<KindObject57>(self)->sound = -1;
      Ptr<KindObject57>(self)->timer = 0.0f;
      OrFlags(self, 0x14);
      SetProperty(self, kExtra, kKind57Extra());
      KindAddOwnerState(c, owner, 0, 0x8);
      return self;
    case K::k52:
      kKindsBaseConstruct(c, self, owner, kind);
      // Bypasses Base because this table is a fixed guest address rather than an OwnedVtable. Its
      // construction is otherwise ordered the same way: base, table, then members.
      Kind(self)->vtable = kKindObject52Vtable;
      ConstructKind52(c, self, owner);
      return self;
  }
  // Each enumerator has a case that returns, so this is reached only with a value outside the
  // enum, and self then comes back with nothing constructed.
  return self;
}

}  // namespace

// The constructors, one per class, where the factory reaches them.
#define KIND_CONSTRUCTOR(id, entry)                                                              \
  uint32_t ConstructKindClass##id(X86Context& c, uint32_t self, uint32_t owner, int32_t kind) {   \
    return BuildKind(c, KindClassId::id, self, owner, kind, 0);                                   \
  }                                                                                               \
  GUEST_ROUTINE(entry, ConstructKindClass##id, guest::Thiscall)
// For constructors that take a fifth argument. The parameter lists must match what guest callers
// push, because a thiscall callee removes its own stack arguments.
#define KIND_CONSTRUCTOR_WITH_VARIANT(id, entry)                                                              \
  uint32_t ConstructKindClass##id(X86Context& c, uint32_t self, uint32_t owner, int32_t kind, int32_t variant) { \
    return BuildKind(c, KindClassId::id, self, owner, kind, variant);                                          \
  }                                                                                                            \
  GUEST_ROUTINE(entry, ConstructKindClass##id, guest::Thiscall)

KIND_CONSTRUCTOR(kDefault, KindClassConstructorAt(kDefaultKindRow));
KIND_CONSTRUCTOR(kShared, KindClassConstructorAt(kSharedKindRow));
KIND_CONSTRUCTOR(k1, KindClassConstructorAt(kKind1Row));
KIND_CONSTRUCTOR(k2, KindClassConstructorAt(kKind2Row));
KIND_CONSTRUCTOR(k3, KindClassConstructorAt(kKind3Row));
KIND_CONSTRUCTOR(k4, KindClassConstructorAt(kKind4Row));
KIND_CONSTRUCTOR(k6, KindClassConstructorAt(kKind6Row));
KIND_CONSTRUCTOR(k8, KindClassConstructorAt(kKind8Row));
KIND_CONSTRUCTOR(k14, KindClassConstructorAt(kKind14Row));
KIND_CONSTRUCTOR(k17, KindClassConstructorAt(kKind17Row));
KIND_CONSTRUCTOR_WITH_VARIANT(k18, KindClassConstructorAt(kKind18Row));
KIND_CONSTRUCTOR(k20, KindClassConstructorAt(kKind20Row));
// Kinds 21 to 29 occupy consecutive rows, so the row is the kind number minus 21: kind 24 is at
// offset 3.
KIND_CONSTRUCTOR(k21, KindClassConstructorAt(kKind21Row + 0));
KIND_CONSTRUCTOR(k22, KindClassConstructorAt(kKind21Row + 1));
KIND_CONSTRUCTOR(k23, KindClassConstructorAt(kKind21Row + 2));
KIND_CONSTRUCTOR(k24, KindClassConstructorAt(kKind21Row + 3));
KIND_CONSTRUCTOR(k25, KindClassConstructorAt(kKind21Row + 4));
KIND_CONSTRUCTOR(k26, KindClassConstructorAt(kKind21Row + 5));
KIND_CONSTRUCTOR(k27, KindClassConstructorAt(kKind21Row + 6));
KIND_CONSTRUCTOR(k28, KindClassConstructorAt(kKind21Row + 7));
KIND_CONSTRUCTOR(k29, KindClassConstructorAt(kKind21Row + 8));
KIND_CONSTRUCTOR(k32, KindClassConstructorAt(kKind32Row));
KIND_CONSTRUCTOR(k33, KindClassConstructorAt(kKind33Row));
KIND_CONSTRUCTOR(k34, KindClassConstructorAt(kKind34Row));
KIND_CONSTRUCTOR(k36, KindClassConstructorAt(kKind36Row));
KIND_CONSTRUCTOR(k40, KindClassConstructorAt(kKind40Row));
// Kinds 43 to 58 follow the same scheme from row kKind43Row, so kind 52 is at offset 9.
KIND_CONSTRUCTOR(k43, KindClassConstructorAt(kKind43Row + 0));
KIND_CONSTRUCTOR(k44, KindClassConstructorAt(kKind43Row + 1));
KIND_CONSTRUCTOR(k45, KindClassConstructorAt(kKind43Row + 2));
KIND_CONSTRUCTOR(k46, KindClassConstructorAt(kKind43Row + 3));
KIND_CONSTRUCTOR(k47, KindClassConstructorAt(kKind43Row + 4));
KIND_CONSTRUCTOR(k48, KindClassConstructorAt(kKind43Row + 5));
KIND_CONSTRUCTOR(k49, KindClassConstructorAt(kKind43Row + 6));
KIND_CONSTRUCTOR(k50, KindClassConstructorAt(kKind43Row + 7));
KIND_CONSTRUCTOR(k51, KindClassConstructorAt(kKind43Row + 8));
KIND_CONSTRUCTOR(k52, KindClassConstructorAt(kKind43Row + 9));
KIND_CONSTRUCTOR(k53, KindClassConstructorAt(kKind43Row + 10));
KIND_CONSTRUCTOR(k54, KindClassConstructorAt(kKind43Row + 11));
KIND_CONSTRUCTOR(k55, KindClassConstructorAt(kKind43Row + 12));
KIND_CONSTRUCTOR(k56, KindClassConstructorAt(kKind43Row + 13));
KIND_CONSTRUCTOR(k57, KindClassConstructorAt(kKind43Row + 14));
KIND_CONSTRUCTOR(k58, KindClassConstructorAt(kKind43Row + 15));
#undef KIND_CONSTRUCTOR

// The swirl kind's constructor has an address of its own as well.
uint32_t KindObject52Construct(X86Context& c, uint32_t self, uint32_t owner, int32_t kind) {
  // Runs the same BuildKind case as the row constructor, so both addresses produce identical
  // objects.
  return BuildKind(c, KindClassId::k52, self, owner, kind, 0);
}
GUEST_ROUTINE(kKindObject52ConstructAt, KindObject52Construct, guest::Thiscall);

// KindObject35 takes (owner, startFlag, kind); KindObject37 (owner, kind, variant).
uint32_t ConstructKindClassk35(X86Context& c, uint32_t self, uint32_t owner, int32_t startFlag, int32_t kind) {
  // Kind and start flag swap places here: the guest passes the flag first, while BuildKind expects
  // the kind first and the flag as the variant.
  return BuildKind(c, KindClassId::k35, self, owner, kind, startFlag);
}
GUEST_ROUTINE(KindClassConstructorAt(kKind35Row), ConstructKindClassk35, guest::Thiscall);
KIND_CONSTRUCTOR_WITH_VARIANT(k37, KindClassConstructorAt(kKind37Row));
#undef KIND_CONSTRUCTOR_WITH_VARIANT

// Swirl kind: its sound unless a ring component took it over, then the base.
uint32_t KindObject52DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Ptr<KindObject52> k = self;
  // A nonzero done skips both the closing sound and the stop, so whoever sets it must also take
  // charge of the handle in sound.
  if (!k->done) {
    // Reads the owner through the base, so it has to run before DestroyBase.
    const Vec3f at = KindPositionOf(c, k->base.owner);
    audio::kPlaySoundAtAt6C759(
        c, core::FindExpectedSample(c, "components", kKind52ClosingPack, memory::Load32(kKind52ClosingItemWord)), at.x, at.y,
        at.z, 1.0f);
    script::kStopSound(c, k->sound);
  }
  KindObject::DestroyBase(c, self);
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(kKindObject52DeletingDestructorAt, KindObject52DeletingDestructor, guest::Thiscall);

// The operations that do nothing for the classes that ignore tracing and drawing.
void KindTraceNothing(uint32_t, uint32_t, uint32_t) {}
void KindDrawNothing(uint32_t, uint32_t, uint32_t) {}

}  // namespace components
