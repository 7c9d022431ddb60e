// The segment-effect manager: construction, its per-frame update, its adders and the countdown.
#include "title/components/segment_effects.h"

#include "host/runtime/fpu.h"
#include "host/runtime/game_data.h"
#include "host/shell/log.h"
#include "title/components/entries.h"
#include "title/components/object_vtable.h"
#include "title/core/model_drawing.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

// Texts and constants of the title's data whose image addresses are not known here (stand-ins
// for the image's).
GUEST_STAND_IN_TEXT(kSegmentManagerName, 14, 0xA0010, "SegmentEffectManager");
// Found in the image: the name the manager's constructor hands GameObject::GameObject. The first
// GetSegmentEffectManager allocates the manager and constructs it, the second of its two calls.
GUEST_LOCATE(kSegmentManagerName, 0, guest::CallArgument(0xEED94, 0x5D65A, 1, 0).Of(1).ThroughCall(2, 2));
GUEST_STAND_IN_VALUE(float, kSegmentEffectParamA, 14, 0xA0030, 1.0f);
GUEST_STAND_IN_VALUE(float, kSegmentEffectParamB, 14, 0xA0034, 1.0f);
GUEST_STAND_IN_VALUE(float, kMessageDisplaySeconds, 14, 0xA0038, 5.0f);
GUEST_STAND_IN_VALUE(float, kCountdownDisplaySeconds, 14, 0xA003C, 0.0f);
GUEST_STAND_IN_TEXT(kCountdownKeyA, 14, 0xA0040, "Countdown");
GUEST_STAND_IN_TEXT(kCountdownKeyB, 14, 0xA0050, "CountdownTimer");
GUEST_STAND_IN_TEXT(kCountdownFormat, 14, 0xA0060, "%.0f");
GUEST_STAND_IN_TEXT(kCountdownTwoDigitFormat, 14, 0xA0068, "0%.0f");
// The run-time type records of the HUD element base and of the menu element class.
GUEST_UNLOCATED_DATA(kHudElementTypeRecord, 16, 0xA0010, 16);
GUEST_UNLOCATED_DATA(kMenuElementTypeRecord, 16, 0xA0020, 16);

constexpr uint32_t kSegmentBandCount = 8;
constexpr int32_t kAddSegmentEffectWidth = 200;
// Alpha 200 in the top byte; the other three channels are added below it when a segment is built.
constexpr uint32_t kSegmentAlpha = 0xC8000000;
constexpr uint32_t kHudListPointer = 0x2C4B78;
constexpr uint32_t kHudListSuppressByte = 0x1C;
constexpr uint32_t kHudElementShown = 0x520;  // the element's display byte
constexpr uint32_t kHudElementKey = 0x530;
constexpr int32_t kCountdownFramesPerSecond = 60;
constexpr uint32_t kManagerWideTextBytes = 256;

constexpr Entry<0x3A7DC, Cdecl, void(uint32_t out, uint32_t format, double value)> kManagerFormatWideText;
constexpr uint32_t kKeyedLookupSetTextParamSlot = 5;

Ptr<SegmentEffectManager> Manager(uint32_t self) { return Ptr<SegmentEffectManager>(self); }

// Calls the object's own position method through its table and returns the guest address of the
// position, not a copy.
uint32_t ObjectPosition(X86Context& c, uint32_t object) {
  return guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, core::VirtualSlot(object, core::kSlotPosition), object);
}

// p += the position at `at`, one x87 add per coordinate.
math::Vec3f Offset(const X86Context& c, const math::Vec3f& p, uint32_t at) {
  // The sums are made in double and pass through fpu::Round before they are narrowed to float,
  // which keeps the rounding of the x87 arithmetic.
  const math::Vec3f o = memory::Ref<math::Vec3f>(at);
  return {float(fpu::Round(c, double(p.x) + o.x)), float(fpu::Round(c, double(p.y) + o.y)),
          float(fpu::Round(c, double(p.z) + o.z))};
}

// The segment's two ends now: its points, plus its target's position while it has one.
void SegmentEnds(X86Context& c, uint32_t self, math::Vec3f& a, math::Vec3f& b) {
  Ptr<SegmentEntry> s = self;
  a = s->pointA;
  b = s->pointB;
  // With a target the stored points act as offsets from it, so the segment follows the object.
  // Once the handle is empty the same numbers are taken as they stand.
  if (memory::Load32(self + offsetof(SegmentEntry, target))) {
    uint32_t at = ObjectPosition(c, core::kObjectHandleGet(c, self + offsetof(SegmentEntry, target)));
    a = Offset(c, a, at);
    b = Offset(c, b, at);
  }
}

// The manager's table replaces two slots, deletion and update; it is the update slot that drives
// all the Run functions above and below.
const dispatch::OwnedVtable kSegmentManagerTable = GameObjectTable(
    "SegmentEffectManager", {{core::kSlotDelete, &guest::Thunk<&SegmentEffectManager::DeletingDestructor, Thiscall>},
                             {core::kSlotUpdate, &guest::Thunk<&SegmentEffectManager::Update, Thiscall>}});

// Hands a number to the keyed texts as value 0 or 1.
void SetCountdownValue(X86Context& c, int32_t index, int32_t value, uint32_t format) {
  guest::StackFrame frame(c);
  // The text lives in guest stack space that goes with the frame, so it is valid just until the
  // call below returns.
  uint32_t text = frame.Alloc(kManagerWideTextBytes);
  kManagerFormatWideText(c, text, format, double(value));
  uint32_t lookup = script::kKeyedLookupSingletonInstance(c);
  guest::CallAt<Thiscall, uint8_t(uint32_t, int32_t, uint32_t)>(
      c, memory::Load32(memory::Load32(lookup) + 4 * kKeyedLookupSetTextParamSlot), lookup, index, text);
}

// The list is searched by the element's key, so the element must still be readable when this is
// called.
void RemoveHudElement(X86Context& c, uint32_t element) {
  kRemoveByKey(c, memory::Load32(kHudListPointer), memory::Load32(element + kHudElementKey));
}

// Copies a text key into its 256-byte field, cut to fit.
void CopyMessageKey(uint32_t field, uint32_t key) {
  // Reading at most 255 characters leaves room for the terminator in the 256-byte field.
  memory::WriteGuestCString(field, memory::ReadGuestCString(key, 255), 256);
}

void RunDelayedCalls(X86Context& c, uint32_t self) {
  for (uint32_t i = 0; i < kSlotEntryCapacity; ++i) {
    const uint32_t entry = Manager(self)->slotEntries[i];
    if (!entry) continue;
    Ptr<SlotEntry> e = entry;
    e->delay = e->delay - 1;
    // The delay is lowered before the test: an entry added with 3 runs on the third update, and 1,
    // 0 or a negative delay all run on the next one.
    if (e->delay >= 1) continue;
    if (e->object) {
      const uint64_t mask = core::kGetStateMask(c, e->object);
      // The position was given relative to the object and is made absolute as late as possible,
      // from where the object is now. Objects with one of these state bits are left out, and the
      // stored position is used unchanged.
      if (!(mask & (core::kMaskLocked | 0x800000u))) e->position = Offset(c, e->position, ObjectPosition(c, e->object));
    }
    // An entry added without a routine has nothing to run; it is consumed all the same.
    if (e->callback)
      guest::CallAt<Cdecl, void(uint32_t, float)>(c, e->callback, entry + offsetof(SlotEntry, position), e->param);
    core::kMemFreeUncounted(c, entry);
    Manager(self)->slotEntries[i] = 0;
    Manager(self)->slotEntryCount = Manager(self)->slotEntryCount - 1;
  }
}

void RunSegments(X86Context& c, uint32_t self) {
  for (uint32_t i = 0; i < kSegmentCapacity; ++i) {
    const uint32_t entry = Manager(self)->segments[i];
    if (!entry) continue;
    // Moving comes before counting, and removal waits for a value below 0. A lifetime of 2 is
    // therefore moved on three updates and removed at the end of the third.
    SegmentEntry::Update(c, entry);
    Ptr<SegmentEntry> s = entry;
    s->lifetime = s->lifetime - 1;
    if (s->lifetime >= 0) continue;
    SegmentEntry::DeletingDestructor(c, entry, 1);
    Manager(self)->segments[i] = 0;
    Manager(self)->segmentCount = Manager(self)->segmentCount - 1;
  }
}

// Returns the new HUD element, or 0 when the kind is unknown or no element could be made. Kinds 0,
// 3 and 4 are finished once created; kinds 1 and 2 share a constructor and go on to get a display
// time.
uint32_t ShowMessage(X86Context& c, uint32_t entry) {
  Ptr<SecondaryEntry> m = entry;
  const uint32_t keyA = entry + offsetof(SecondaryEntry, keyA), keyB = entry + offsetof(SecondaryEntry, keyB);
  uint32_t element = 0;
  switch (m->messageKind) {
    case 0: return script::kCreateHudElementA(c, keyB, 7);
    case 3: return script::kCreateHudElementC(c, keyA, keyB, 2);
    case 4: return script::kCreateHudElementA(c, keyB, 5);
    case 1:
    case 2: element = script::kCreateHudElementC(c, keyA, keyB, 1); break;
    default: return 0;
  }
  if (!element) return 0;
  script::kSetParamFloat(c, element, kMessageDisplaySeconds());
  if (m->messageKind != 2) return element;
  // The cast gives 0 for an element that is not a menu. Then just the callback is left out, and
  // the timer and position below are set all the same.
  const uint32_t menu = crt::kDynamicCast(c, element, 0, kHudElementTypeRecord, kMenuElementTypeRecord, 0);
  if (menu) kSetOptionAction(c, menu, kNoticeDialogItemCallbackAt, 0);
  // A high value holds the notice timer until the player's choice reaches
  // NoticeDialogItemCallback, which sets it to 120.
  NoticeTimer = int16_t(9999);
  kSetFadeFrames(c, element, 0);
  const int32_t x = script::kScreenXFromUnitArg(c, 320);
  kSetPosition(c, element, x, camera::kScreenYFromUnitArg(c, 128));
  return element;
}

void RunMessages(X86Context& c, uint32_t self) {
  for (uint32_t i = 0; i < kSecondaryCapacity; ++i) {
    const uint32_t entry = Manager(self)->secondaries[i];
    if (!entry) continue;
    Ptr<SecondaryEntry> m = entry;
    m->delay = m->delay - 1;
    if (m->delay >= 1) continue;
    // A message that could not be shown is not retried: the entry is freed and its slot emptied in
    // either case.
    if (uint32_t element = ShowMessage(c, entry)) kSetFadeFrames(c, element, 30);
    core::kMemFreeUncounted(c, entry);
    Manager(self)->secondaries[i] = 0;
    Manager(self)->secondaryCount = Manager(self)->secondaryCount - 1;
  }
}

void RunCountdown(X86Context& c, uint32_t self) {
  Ptr<SegmentEffectManager> m = self;
  // The element doubles as the running mark; without one the clock stands still.
  if (!m->countdownElement) return;
  m->countdownFrames = int16_t(m->countdownFrames + 1);
  // The counter has to pass 60, so starting from 0 the clock steps on the 61st update and the
  // counter begins again at 0.
  if (m->countdownFrames <= kCountdownFramesPerSecond) return;
  m->countdownFrames = 0;
  m->countdownSeconds = int16_t(m->countdownSeconds - 1);
  // Borrowing from the minutes turns 1:00 into 0:59. From 0:00 it gives minutes -1, which ends the
  // countdown below and stays in the record for IsCountdownExpired to read.
  if (m->countdownSeconds < 0) {
    m->countdownMinutes = int16_t(m->countdownMinutes - 1);
    m->countdownSeconds = 59;
  }
  if (m->countdownMinutes < 0) {
    RemoveHudElement(c, m->countdownElement);
    m->countdownElement = 0;
    return;
  }
  SetCountdownValue(c, 0, m->countdownMinutes, kCountdownFormat);
  const int32_t seconds = m->countdownSeconds;
  // The second format puts a 0 in front, so 7 seconds are written as 07.
  SetCountdownValue(c, 1, seconds, seconds < 10 ? kCountdownTwoDigitFormat : kCountdownFormat);
  // Setting the text key again comes after both values, so the element picks up the new numbers
  // together.
  script::kSetTextKey(c, m->countdownElement, kCountdownKeyA);
}

}  // namespace

uint32_t SegmentEntry::Construct(X86Context& c, uint32_t self, uint32_t a, uint32_t b, int32_t lifetime,
                                 int32_t width, float paramA, float paramB, int32_t blue, int32_t green, int32_t red,
                                 int32_t bands, uint32_t target) {
  Ptr<SegmentEntry> s = self;
  s->pointA = {0.0f, 0.0f, 0.0f};
  s->pointB = {0.0f, 0.0f, 0.0f};
  // The handle must be initialised before kObjectHandleSet works on it, since the storage comes
  // raw from the allocator.
  math::kObjectHandleInit(c, self + offsetof(SegmentEntry, target));
  s->pointA = memory::Ref<math::Vec3f>(a);
  s->pointB = memory::Ref<math::Vec3f>(b);
  s->lifetime = lifetime;
  math::kObjectHandleSet(c, self + offsetof(SegmentEntry, target), target);
  math::Vec3f pa, pb;
  // The target is set by now, so the trail starts at the object's present position and not at the
  // bare offsets.
  SegmentEnds(c, self, pa, pb);
  // The channels are not masked: each must be 0 to 255, or it spills into the one above it.
  const uint32_t colour = kSegmentAlpha | uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue);
  s->trailPair =
      kCreateTrailPair(c, pa.x, pa.y, pa.z, pb.x, pb.y, pb.z, width, bands, paramA, paramB, colour);
  return self;
}
GUEST_ROUTINE(kSegmentEntryConstructAt, SegmentEntry::Construct, guest::Thiscall);

// Recomputes both ends from the target's current position and moves the existing trail pair there;
// the stored points stay unchanged.
void SegmentEntry::Update(X86Context& c, uint32_t self) {
  math::Vec3f a, b;
  SegmentEnds(c, self, a, b);
  kMoveTrailPair(c, Ptr<SegmentEntry>(self)->trailPair, a.x, a.y, a.z, b.x, b.y, b.z, 255, -1);
}
GUEST_ROUTINE(kSegmentEntryUpdateAt, SegmentEntry::Update, guest::Thiscall);

uint32_t SegmentEntry::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  // The target's handle has to be unlinked before the memory is released, or the links would lead
  // into a freed entry.
  math::kReleaseLinks(c, self + offsetof(SegmentEntry, target));
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(kSegmentEntryDeletingDestructorAt, SegmentEntry::DeletingDestructor, guest::Thiscall);

uint32_t SegmentEffectManager::Construct(X86Context& c, uint32_t self) {
  const math::Vec3f view = memory::Ref<math::Vec3f>(core::kCameraPosition);
  core::kGameObjectConstruct(c, self, kSegmentManagerName, view.x, view.y, view.z, 0);
  Ptr<SegmentEffectManager> m = self;
  m->base.vtable = kSegmentManagerTable.address();
  m->slotEntryCount = m->segmentCount = m->secondaryCount = 0;
  // One fill clears all three pointer arrays, so they must stay adjacent, with slotEntries first
  // and 4 bytes per slot. An empty slot is 0, which the adders and the Run functions rely on.
  memory::FillGuest(self + offsetof(SegmentEffectManager, slotEntries), 0,
                    4 * (kSlotEntryCapacity + kSegmentCapacity + kSecondaryCapacity));
  m->countdownElement = 0;
  m->countdownFrames = m->countdownMinutes = m->countdownSeconds = 0;
  const uint64_t mask = core::kGetStateMask(c, self);
  // The 64-bit mask is read first and written back in halves, so the bits already set are kept
  // beside the two added.
  core::kSetStateMask(c, self, uint32_t(mask) | core::kMaskNotIndexed, uint32_t(mask >> 32) | 0x20);
  // Entering the updated list is what gets the manager's update slot called.
  core::kEnterListState10(c, self);
  return self;
}
GUEST_ROUTINE(kSegmentEffectManagerConstructAt, SegmentEffectManager::Construct, guest::Thiscall);

void SegmentEffectManager::Destroy(X86Context& c, uint32_t self) {
  Ptr<SegmentEffectManager> m = self;
  m->base.vtable = kSegmentManagerTable.address();
  for (uint32_t i = 0; i < kSlotEntryCapacity; ++i) {
    if (uint32_t e = m->slotEntries[i]) core::kMemFreeUncounted(c, e);
    m->slotEntries[i] = 0;
  }
  for (uint32_t i = 0; i < kSegmentCapacity; ++i) {
    // Segments go through their own destructor because of the target handle; the other two kinds
    // hold nothing to unlink and are simply freed.
    if (uint32_t e = m->segments[i]) SegmentEntry::DeletingDestructor(c, e, 1);
    m->segments[i] = 0;
  }
  for (uint32_t i = 0; i < kSecondaryCapacity; ++i) {
    if (uint32_t e = m->secondaries[i]) core::kMemFreeUncounted(c, e);
    m->secondaries[i] = 0;
  }
  if (m->countdownElement) {
    RemoveHudElement(c, m->countdownElement);
    m->countdownElement = 0;
  }
  // With the pointer cleared, the next GetSegmentEffectManager call builds a new manager instead
  // of handing out this one.
  SegmentEffectManagerPointer = 0u;
  core::kLeaveListState(c, self);
  core::kGameObjectDestroy(c, self);
}
GUEST_ROUTINE(0xF3D3F, SegmentEffectManager::Destroy, guest::Thiscall);

uint32_t SegmentEffectManager::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  // Bit 0 of the flags decides whether the storage goes too; without it the caller keeps the
  // memory.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}

// The manager is built on first use. If allocation fails the pointer stays 0, the result is 0 and
// the next call tries again, while the error is logged once.
uint32_t GetSegmentEffectManager(X86Context& c) {
  if (!SegmentEffectManagerPointer.Get()) {
    uint32_t m = core::kOperatorNew(c, sizeof(SegmentEffectManager));
    if (m) {
      SegmentEffectManagerPointer = SegmentEffectManager::Construct(c, m);
    } else {
      static bool logged = false;
      if (!logged) log::Print(log::kError, "segment effects: no memory for the effect manager; effects are skipped");
      logged = true;
    }
  }
  return SegmentEffectManagerPointer.Get();
}
GUEST_ROUTINE(0xEED94, GetSegmentEffectManager, guest::Cdecl);

// Callers use the manager without testing it: on a missing one every operation does nothing.
void SegmentEffectManager::AddSegment(X86Context& c, uint32_t self, uint32_t a, uint32_t b, int32_t lifetime,
                                      int32_t width, float paramA, float paramB, int32_t blue, int32_t green,
                                      int32_t red, uint32_t target) {
  if (!self) return;
  uint32_t i = 0;
  while (i < kSegmentCapacity && Manager(self)->segments[i]) ++i;
  // When all slots are taken the new segment is dropped without a sign to the caller.
  if (i == kSegmentCapacity) return;
  uint32_t entry = core::kAllocWithTagA(c, sizeof(SegmentEntry));
  if (!entry) return;
  SegmentEntry::Construct(c, entry, a, b, lifetime, width, paramA, paramB, blue, green, red, kSegmentBandCount,
                          target);
  // The entry goes into its slot after construction, so the update cannot meet a half-built
  // segment, and the count rises only with a stored entry.
  Manager(self)->segments[i] = entry;
  Manager(self)->segmentCount = Manager(self)->segmentCount + 1;
}
GUEST_ROUTINE(0x2C04D, SegmentEffectManager::AddSegment, guest::Thiscall);

void AddSegmentEffect(X86Context& c, uint32_t a, uint32_t b, int32_t lifetime) {
  // Blue 255, green 100 and red 120 give the colour 0xC87864FF. The target 0 makes the two points
  // absolute.
  SegmentEffectManager::AddSegment(c, GetSegmentEffectManager(c), a, b, lifetime, kAddSegmentEffectWidth,
                                   kSegmentEffectParamA(), kSegmentEffectParamB(), 255, 100, 120, 0);
}
GUEST_ROUTINE(kAddSegmentEffectAt, AddSegmentEffect, guest::Cdecl);

void SegmentEffectManager::AddSecondary(X86Context& c, uint32_t self, int32_t delay, uint32_t keyA, uint32_t keyB,
                                        int32_t messageKind, uint32_t extraWord) {
  if (!self) return;
  // The suppress byte is tested when a message is added, not when its delay ends, so messages
  // already queued still appear.
  if (memory::Load8(memory::Load32(kHudListPointer) + kHudListSuppressByte)) return;
  uint32_t i = 0;
  while (i < kSecondaryCapacity && Manager(self)->secondaries[i]) ++i;
  if (i == kSecondaryCapacity) return;
  uint32_t entry = core::kAllocWithTagA(c, sizeof(SecondaryEntry));
  if (!entry) return;
  Ptr<SecondaryEntry> m = entry;
  m->delay = delay;
  m->extraWord = extraWord;
  // The keys are copied, so the caller's strings need not outlive the call although the message
  // may appear much later.
  CopyMessageKey(entry + offsetof(SecondaryEntry, keyB), keyB);
  CopyMessageKey(entry + offsetof(SecondaryEntry, keyA), keyA);
  m->messageKind = messageKind;
  Manager(self)->secondaries[i] = entry;
  Manager(self)->secondaryCount = Manager(self)->secondaryCount + 1;
}
GUEST_ROUTINE(0xEEDBD, SegmentEffectManager::AddSecondary, guest::Thiscall);

void SegmentEffectManager::StartCountdown(X86Context& c, uint32_t self, int16_t minutes, int16_t seconds) {
  if (!self) return;
  Ptr<SegmentEffectManager> m = self;
  m->countdownFrames = 0;
  m->countdownMinutes = minutes;
  m->countdownSeconds = seconds;
  SetCountdownValue(c, 0, minutes, kCountdownFormat);
  SetCountdownValue(c, 1, seconds, kCountdownFormat);
  const uint32_t element = script::kCreateHudElementD(c, kCountdownKeyA, kCountdownKeyB, 20);
  // Stored before the test, so a failed creation leaves 0 and RunCountdown has nothing to do.
  m->countdownElement = element;
  if (!element) return;
  script::kSetParamFloat(c, element, kCountdownDisplaySeconds());
  memory::Store8(element + kHudElementShown, 1);
  kSetTextColour(c, element, 128, 128, 64);
}
GUEST_ROUTINE(kStartCountdownAt, SegmentEffectManager::StartCountdown, guest::Thiscall);

uint8_t SegmentEffectManager::IsCountdownExpired(uint32_t self) {
  if (!self) return 0;
  // Takes the sign bit of the 16-bit minutes: -1 is 0xFFFF and gives 1, while 0 and above give 0.
  // StopCountdown leaves the minutes alone, so stopping does not change the answer.
  return uint8_t(uint16_t(Manager(self)->countdownMinutes) >> 15);
}
GUEST_ROUTINE(0xEEF62, SegmentEffectManager::IsCountdownExpired, guest::Thiscall);

void SegmentEffectManager::StopCountdown(X86Context& c, uint32_t self) {
  if (!self || !Manager(self)->countdownElement) return;
  RemoveHudElement(c, Manager(self)->countdownElement);
  Manager(self)->countdownElement = 0;
}
GUEST_ROUTINE(0xEEF6E, SegmentEffectManager::StopCountdown, guest::Thiscall);

// Delayed calls run first, so a segment or message that one of them adds is already handled in the
// same update.
void SegmentEffectManager::Update(X86Context& c, uint32_t self) {
  RunDelayedCalls(c, self);
  RunSegments(c, self);
  RunMessages(c, self);
  RunCountdown(c, self);
}

uint32_t NoticeDialogItemCallback(uint32_t element) {
  memory::StoreF32(element + 0x528, 0.0f);  // the element's parameter float
  NoticeStatusWordA = 0u;
  NoticeStatusWordB = 0u;
  // Replaces the 9999 that ShowMessage put in, so the notice timer is now short.
  NoticeTimer = int16_t(120);
  return 1;
}
GUEST_ROUTINE(kNoticeDialogItemCallbackAt, NoticeDialogItemCallback, guest::Cdecl);

}  // namespace components
