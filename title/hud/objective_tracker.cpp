// The objective tracker: its textures, target search, arrow and drawing.

#include "title/hud/objective_tracker.h"

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/core/game_object.h"
#include "title/hud/hud_services.h"
#include "title/math/vector.h"
#include "title/state/frame.h"
#include "title/state/session.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/hud/entries.h"

namespace hud {
namespace {

using guest::Entry;

// The result arrives as 32 bits, but UpdateTarget keeps just the low 16, read as a signed number.
constexpr Entry<0x57F76, Cdecl, uint32_t(int32_t player)> kTrackerViewHeading;

constexpr uint32_t kFrameTextureName = 0x1B961C;
constexpr uint32_t kArrowTextureName = 0x1B9608;
constexpr uint32_t kCounterFormat = 0x1B4820;
constexpr guest::ImageConstant<float, 0x1B3D48> kTrackerZero;
// Compared with squared distances, so the search reaches as far as the square root of this value.
constexpr guest::ImageConstant<float, 0x1B7B58> kTrackerFarthest;
constexpr guest::ImageConstant<float, 0x1B9634> kTrackerAngleScale;
constexpr guest::ImageConstant<float, 0x1B9630> kTrackerHeadingScale;
constexpr guest::ImageConstant<float, 0x1B4A58> kTrackerQuadLast;

constexpr uint32_t kFirstHero = 0x44A88C;
constexpr uint32_t kSecondHero = 0x44A944;
constexpr uint32_t kDeadState = 0x800000;
// Holds the kDeadState bit and 0x20000; a search candidate with either bit is passed over.
constexpr uint32_t kUntrackedStates = 0x820000;
constexpr int32_t kSearchPeriod = 60;
constexpr int32_t kSearchCapacity = 64;
// The method in this slot returns the address of three consecutive floats x, y and z.
constexpr uint32_t kPositionSlot = 1;
constexpr uint32_t kHeroPlayer = 0x368;
constexpr int32_t kArrowMode = 7;
constexpr int32_t kPanelIndent = 40;
constexpr int32_t kWholeCounter = 10000;

HudElementD& Tracker(uint32_t self) { return memory::Ref<HudElementD>(self); }
uint32_t HandleOf(uint32_t self) { return self + offsetof(HudElementD, targetHandle); }
// An empty handle reads back as kNullGameObject, not as 0, so the result has to be compared with
// that address.
bool HoldsObject(X86Context& c, uint32_t self) { return core::kObjectHandleGet(c, HandleOf(self)) != core::kNullGameObject; }
uint32_t PositionOf(X86Context& c, uint32_t object) {
  return guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, core::VirtualSlot(object, kPositionSlot), object);
}

// The hero the arrow measures from: player 0's while a pad drives it and it lives, else player 1's.
uint32_t ReferenceHero(X86Context& c) {
  // The null test comes before the state read, so no mask is asked of address 0. The second hero
  // is returned untested and may be 0, which UpdateTarget checks for.
  const uint32_t first = memory::Load32(kFirstHero);
  if (platform::kIsPlayerSlotAiDriven(c, 0) == 0 && first != 0 && !(uint32_t(core::kGetStateMask(c, first)) & kDeadState))
    return first;
  return memory::Load32(kSecondHero);
}

// Leaves in the handle the object with the smallest squared distance to the hero in the x/y plane;
// z plays no part. No root is needed, since squares sort alike: offsets (30, 40) give 2500, and a
// later (3, 4) gives 25 and replaces it. The handle is cleared first, so it stays empty when no
// object qualifies.
void SearchNearest(X86Context& c, uint32_t self, uint32_t hero) {
  math::kObjectHandleSet(c, HandleOf(self), 0);
  guest::StackFrame frame(c);
  const uint32_t found = frame.Alloc(4 * kSearchCapacity);
  core::kFindObjectsByName(c, self + offsetof(HudElementD, target), found, kSearchCapacity);
  double best = kTrackerFarthest();
  for (int32_t i = 0; i < kSearchCapacity; ++i) {
    const uint32_t object = memory::Load32(found + 4 * uint32_t(i));
    // A 0 ends a list shorter than the buffer; a full one ends at kSearchCapacity.
    if (object == 0) break;
    if (uint32_t(core::kGetStateMask(c, object)) & kUntrackedStates) continue;
    const uint32_t at = PositionOf(c, object), from = PositionOf(c, hero);
    // Each intermediate result goes through fpu::Round before it is used further. Folding these
    // steps into one expression could change which of two nearly equal distances wins.
    const double dx = fpu::Round(c, double(memory::LoadF32(at)) - memory::LoadF32(from));
    const double dy = fpu::Round(c, double(memory::LoadF32(at + 4)) - memory::LoadF32(from + 4));
    const double d = fpu::Round(c, fpu::Round(c, dx * dx) + fpu::Round(c, dy * dy));
    // Strictly greater, so of two objects equally far away the one found first is kept.
    if (best > d) {
      math::kObjectHandleSet(c, HandleOf(self), object);
      best = d;
    }
  }
}

}  // namespace

// Works on raw memory, so each field that is read later needs a value here. The base is built
// first because its constructor must not overwrite the vtable set below, and because SetTextColour
// reads the alpha from the base.
uint32_t HudElementD::Construct(X86Context& c, uint32_t self) {
  kHudElementConstruct(c, self);
  HudElementD& d = Tracker(self);
  d.base.vtable = kObjectiveVtable;
  d.counter = 0;
  d.frameTexture = 0;
  d.panelTexture = 0;
  d.textBoxMode = 0;
  d.arrowTexture = 0;
  d.arrowAngle = 0.0f;
  math::kObjectHandleInit(c, HandleOf(self));
  d.panelName[0] = 0;
  d.target[0] = 0;
  kSetColourRGB(c, self, 67, 91, 102);
  SetTextColour(self, 93, 92, 28);
  return self;
}
GUEST_ROUTINE(0x4DE55, HudElementD::Construct, Thiscall);

// Releases the handle but does not free the tracker's memory; DeletingDestructor does that. The
// base vtable goes in last, so later virtual calls reach the base's methods.
void HudElementD::Destroy(X86Context& c, uint32_t self) {
  Tracker(self).base.vtable = kObjectiveVtable;
  math::kReleaseLinks(c, HandleOf(self));
  Tracker(self).base.vtable = kHudElementVtable;
}
GUEST_ROUTINE(0x4DECB, HudElementD::Destroy, Thiscall);

uint32_t HudElementD::GetTypeName(uint32_t) { return kObjectiveTypeName; }
GUEST_ROUTINE(0x4DEC5, HudElementD::GetTypeName, Thiscall);

// Update takes a nonzero frameTexture as the sign that loading was done. While the frame picture
// is not found, it therefore calls this again on each step.
void HudElementD::LoadTextures(X86Context& c, uint32_t self) {
  HudElementD& d = Tracker(self);
  d.frameTexture = HudTextureData(c, kHudElementPack, kFrameTextureName);
  d.panelTexture = HudTextureData(c, kHudElementPack, self + offsetof(HudElementD, panelName));
  d.arrowTexture = HudTextureData(c, kHudElementPack, kArrowTextureName);
}
GUEST_ROUTINE(0x4D033, HudElementD::LoadTextures, Thiscall);

void HudElementD::SetCount(uint32_t self, int32_t count) { Tracker(self).counter = count; }
GUEST_ROUTINE(0x4D08E, HudElementD::SetCount, Thiscall);

// A name of 256 or more characters fills panelName without a terminator, so the zero in
// panelNameEnd, the byte right behind it, ends the string. All three textures are then looked up
// again, not the panel alone.
void HudElementD::SetPanelTexture(X86Context& c, uint32_t self, uint32_t name) {
  crt::kStrncpy(c, self + offsetof(HudElementD, panelName), name, kTextKeySize);
  Tracker(self).panelNameEnd = 0;
  LoadTextures(c, self);
}
GUEST_ROUTINE(0x4D09B, HudElementD::SetPanelTexture, Thiscall);

// The nearest target is chosen again when forced, every 60 steps, or when the last one is gone;
// the arrow's angle is the target's direction less the view's heading.
void HudElementD::UpdateTarget(X86Context& c, uint32_t self, uint8_t force) {
  // Comes before the force test, so even a forced call does nothing without a name.
  if (Tracker(self).target[0] == 0) return;
  const uint32_t hero = ReferenceHero(c);
  if (hero == 0) return;
  // With GameTick at 120 a search runs; at 121 it runs only if forced or if the handle is empty.
  // Between searches the held object is followed even when another has come nearer.
  if (force != 0 || state::GameTick % kSearchPeriod == 0 || !HoldsObject(c, self)) SearchNearest(c, self, hero);
  // arrowAngle keeps its last value here, which doesn't show because Draw leaves out the arrow
  // while the handle is empty.
  if (!HoldsObject(c, self)) return;
  const uint32_t target = core::kObjectHandleGet(c, HandleOf(self));
  guest::StackFrame frame(c);
  const auto v = frame.New<math::Vec3f>();
  const auto copy = frame.New<math::Vec3f>();
  const uint32_t to = PositionOf(c, target), from = PositionOf(c, hero);
  for (uint32_t k = 0; k < 3; ++k)
    memory::StoreF32(v.address + 4 * k,
                     float(fpu::Round(c, double(memory::LoadF32(to + 4 * k)) - memory::LoadF32(from + 4 * k))));
  // Normalises v in place, and the next step reads v; the second vector only receives the call's
  // output. Unlike the search, the difference includes z.
  math::kVec3fNormalize(c, v.address, copy.address);
  // The x component is negated: a normalised (0.6, 0.8) goes in as y = 0.8 and x = -0.6.
  double angle = fpu::Round(c, math::kAtan2f(c, v->y, -v->x) * kTrackerAngleScale());
  // The cast drops the high half and keeps the sign: 0xFFFF0100 counts as 256, 0xFF00 as -256.
  const int16_t heading = int16_t(kTrackerViewHeading(c, int32_t(memory::Load32(hero + kHeroPlayer))));
  angle = fpu::Round(c, angle - fpu::Round(c, double(heading) * kTrackerHeadingScale()));
  Tracker(self).arrowAngle = float(angle);
}
GUEST_ROUTINE(0x4D0C8, HudElementD::UpdateTarget, Thiscall);

// The same name in any letter case searches nothing.
void HudElementD::SetTargetName(X86Context& c, uint32_t self, uint32_t name) {
  // Clearing the name alone would leave the old object in the handle, and Draw would go on showing
  // the arrow.
  if (name == 0 || memory::Load8(name) == 0) {
    Tracker(self).target[0] = 0;
    math::kObjectHandleSet(c, HandleOf(self), 0);
    return;
  }
  if (crt::kStricmp(c, name, self + offsetof(HudElementD, target)) == 0) return;
  crt::kStrncpy(c, self + offsetof(HudElementD, target), name, kTargetNameSize);
  // Forced, because the handle may still hold an object of the previous name, which would be
  // followed until the next periodic search.
  UpdateTarget(c, self, 1);
}
GUEST_ROUTINE(0x4D2D0, HudElementD::SetTargetName, Thiscall);

void HudElementD::Draw(X86Context& c, uint32_t self) {
  HudElementD& d = Tracker(self);
  if (d.base.displayTime == kTrackerZero() || d.frameTexture == 0) return;
  // Runs before position and alpha are read, so whatever it changes in them counts for this
  // drawing.
  CallElementSlot<void(uint32_t)>(c, self, kSlotPrepareDraw);
  int32_t x, y;
  // Both coordinates must be 0 or more to count as a set position. Otherwise the tracker is placed
  // from the screen centre: a width of 1280 and a panel 100 wide give x = 640 - (50 + 40) = 550.
  if (d.base.x >= 0.0f && d.base.y >= 0.0f) {
    x = fpu::Truncate(d.base.x);
    y = fpu::Truncate(d.base.y);
  } else {
    x = (core::kGetDisplayWidth(c) >> 1) - ((TextureWidth(d.panelTexture) >> 1) + kPanelIndent);
    y = script::kScaleToViewportY(c);
  }
  const int32_t alpha = PlainAlphaByte(d.base);
  if (HoldsObject(c, self) && d.arrowTexture != 0)
    kDrawQuadScreen(c, d.arrowTexture, float(x + U(c, 30)), float(y + U(c, 30)), d.arrowAngle, 1.0f, kArrowMode,
                       NeutralColour(d.base), kTrackerQuadLast());
  script::kSetTextStyle(c, kHudTextFont, kHudLayer, kGetDrawColour(c, self), -1);
  const uint32_t text = self + offsetof(HudElement, text);
  // The label takes the element's draw colour from the style set above. The box text or number
  // further down takes the text colour, so the colour change must stay between them.
  if (d.textBoxMode == 0) mainloop::kDrawWText(c, x + U(c, 62), y + U(c, 46), text, 114, -100, 500, 14);
  mainloop::kSetTextColour(c, GetTextColour(self), alpha, 0);
  if (d.textBoxMode != 0) {
    // The box wins over the counter, whatever the count is. Without it 0 is still drawn and a
    // negative count draws no number.
    mainloop::kDrawWTextCentered(c, x + U(c, 65), y + U(c, 21), text, kHudWholeText);
  } else if (d.counter >= 0) {
    guest::StackFrame frame(c);
    const uint32_t number = frame.Alloc(32);
    guest::CallAt<Cdecl, int32_t(uint32_t, uint32_t, int32_t)>(c, libs::kSprintfAddress, number, kCounterFormat,
                                                                 d.counter);
    mainloop::kDrawTextCentered(c, x + U(c, 65), y + U(c, 21), number, kWholeCounter);
  }
  platform::kQueueStateCommand(c);
  if (d.panelTexture != 0) mainloop::kDrawSpriteEntry(c, d.panelTexture, x + U(c, 7), y + U(c, 7), kHudLayer, NeutralColour(d.base));
  mainloop::kDrawSpriteEntry(c, d.frameTexture, x, y, kHudLayer, NeutralColour(d.base));
  // Stores the whole-pixel position actually used, not the requested one: a base.x of 100.75 is
  // recorded as 100.
  d.base.drawnX = float(x);
  d.base.drawnY = float(y);
}
GUEST_ROUTINE(0x4DEE9, HudElementD::Draw, Thiscall);

void HudElementD::SetTextColour(uint32_t self, int32_t c0, int32_t c1, int32_t c2) {
  Tracker(self).textColour = PackColour(PlainAlphaByte(Tracker(self).base), c0, c1, c2);
}
GUEST_ROUTINE(0x4DCC1, HudElementD::SetTextColour, Thiscall);

// Swaps the stored alpha for the element's present one, so text fades with the element without its
// colour being set again. With alpha 64.5 a stored 0x001C5C5D comes back as 0x401C5C5D.
uint32_t HudElementD::GetTextColour(uint32_t self) {
  return WithAlpha(Tracker(self).textColour, PlainAlphaByte(Tracker(self).base));
}
GUEST_ROUTINE(0x4DCEE, HudElementD::GetTextColour, Thiscall);

void HudElementD::Update(X86Context& c, uint32_t self) {
  kUpdateLifetime(c, self);
  if (Tracker(self).frameTexture == 0) LoadTextures(c, self);
  UpdateTarget(c, self, 0);
}
GUEST_ROUTINE(0x4E15E, HudElementD::Update, Thiscall);

// Bit 0 of flags decides whether the memory is freed. Destroy must come first because it still
// uses the handle inside that memory; the returned value is just the address.
uint32_t HudElementD::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(0x4F487, HudElementD::DeletingDestructor, Thiscall);

}  // namespace hud
