// The teleport prompt: per-player prompts by distance, and the move of every living hero to
// the arrival point beside the target object.

#include "title/world/teleport_prompt_object.h"

#include "host/runtime/fpu.h"
#include "title/session/player_roster.h"
#include "title/state/session.h"
#include "title/world/plain_object_deletion.h"
#include "title/world/world_calls.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/components/entries.h"
#include "title/world/entries.h"
#include "title/core/missing_items.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// The Key, Pack and Sound words here are guest addresses of texts, not hashes or values; they are
// handed on as addresses, and kTeleportDefaultPromptKey is itself stored as a prompt text.
constexpr uint32_t kTeleportNameKey = 0x1BA3C0;
constexpr uint32_t kTeleportRaiseKey = 0x1C43C4;
constexpr uint32_t kTeleportPromptKeyKey = 0x1BBC54;
constexpr uint32_t kTeleportDefaultPromptKey = 0x1C42FC;
constexpr uint32_t kTeleportTargetKey = 0x1C42F8;
constexpr uint32_t kTeleportPack = 0x1C42EC;
constexpr uint32_t kTeleportArrivalSound = 0x1C43D0;
constexpr guest::ImageConstant<float, 0x1B4B28> kTeleportWord124;
constexpr guest::ImageConstant<float, 0x1B83D4> kTeleportRadius;
constexpr guest::ImageConstant<float, 0x1B47FC> kTeleportPromptParam;
constexpr guest::ImageConstant<float, 0x1B5898> kTeleportSpriteSize;
constexpr guest::ImageConstant<uint32_t, 0x2AFAC8> kTeleportSpriteTexture;
// The per-player button masks, the HUD list object and the hero pointer of each player slot.
constexpr uint32_t kTeleportButtonMasks = 0x2C43E0;
constexpr uint32_t kTeleportHudList = 0x2C4B78;
// Slots are 184 bytes apart, so slot 1's pointer is read from 0x44A944.
constexpr uint32_t kTeleportHeroWord = 0x44A88C;
constexpr uint32_t kTeleportHeroBusyWord = 0x750;
constexpr uint32_t kTeleportHeroArrivedByte = 0x3DA;
// Passed to the activation check that gates the whole scan; the distance at which a prompt appears
// is kTeleportRadius instead.
constexpr int32_t kTeleportActivationRadius = 600;

TeleportPromptObject& Teleport(uint32_t self) { return memory::Ref<TeleportPromptObject>(self); }
uint32_t TeleportHero(uint32_t slot) { return memory::Load32(kTeleportHeroWord + 184 * slot); }
uint32_t TeleportButtonMask(int32_t player) { return memory::Load32(kTeleportButtonMasks + 4 * uint32_t(player)); }

// Reports presence only. The target's address is not kept, so Activate looks the name up again
// when it needs the object.
bool TeleportFindTarget(X86Context& c, uint32_t self) {
  return core::kFindObjectByName(c, core::kFindProperty(c, self, kTeleportTargetKey, 0)) != 0;
}

}  // namespace

// The base constructor must run first: the property lookups, the state mask and the table word
// stored below all build on what it sets up.
uint32_t TeleportPromptObject::Construct(X86Context& c, uint32_t self, float x, float y, float z,
                                         uint32_t properties) {
  core::kGameObjectConstruct(c, self, 0, x, y, z, properties);
  Teleport(self).unused124 = kTeleportWord124();
  memory::Store32(self, kTeleportPromptVtable);
  // Assumed found here; the lookup further down clears it when the target does not exist yet.
  Teleport(self).targetKnown = 1;
  Teleport(self).retryAllowed = 1;
  Teleport(self).unused123 = 0;
  Teleport(self).radiusSquared = kTeleportRadius();
  // Any nonzero number counts, so a property value of 3 is stored as 1.
  Teleport(self).raiseMask = core::kGetPropertyInt(c, self, kTeleportRaiseKey, 0) != 0;
  // The name buffer holds 31 characters and the terminator; a longer name is cut.
  const uint32_t name = core::kFindProperty(c, self, kTeleportNameKey, 0);
  memory::WriteGuestCString(self + offsetof(TeleportPromptObject, name),
                            name ? memory::ReadGuestCString(name, kTeleportPromptNameBytes - 1) : std::string(),
                            kTeleportPromptNameBytes);
  const uint32_t prompt = core::kFindProperty(c, self, kTeleportPromptKeyKey, 0);
  // Keeps the address of the property text, not a copy, so that text must stay in place for as
  // long as the prompt can be shown.
  Teleport(self).promptKey = prompt ? prompt : kTeleportDefaultPromptKey;
  if (!TeleportFindTarget(c, self)) Teleport(self).targetKnown = 0;
  TeleportPromptObject& t = Teleport(self);
  // Until this line the field holds the plain radius. It is squared in place, 5 becoming 25, so
  // Update can compare without a square root.
  t.radiusSquared = float(fpu::Round(c, double(t.radiusSquared) * t.radiusSquared));
  t.hudElement[0] = t.hudElement[1] = 0;
  // -1 means no element has been made for the player yet; ShowPrompt replaces it with a real key.
  t.hudKey[0] = t.hudKey[1] = -1;
  core::kLoadPackByName(c, kTeleportPack);
  core::kLinkPair(c, kTeleportPromptListHead, self + offsetof(core::GameObject, referrers), self);
  const uint64_t mask = core::kGetStateMask(c, self);
  // Only bits in the low half are added and the high half goes back as read: 0x10000 becomes
  // 0x10200, or 0x210200 with the raise property.
  core::kSetStateMask(c, self, uint32_t(mask) | 0x200 | (Teleport(self).raiseMask ? 0x200000u : 0u),
                     uint32_t(mask >> 32));
  core::kEnterListState10(c, self);
  return self;
}
GUEST_ROUTINE(0xE2AAB, TeleportPromptObject::Construct, Thiscall);

void TeleportPromptObject::Update(X86Context& c, uint32_t self) {
  // One second chance for a target that did not exist at construction. It comes before the
  // activation check, so it is spent on the first such Update even when that check fails.
  if (Teleport(self).targetKnown == 0 && Teleport(self).retryAllowed != 0) {
    Teleport(self).retryAllowed = 0;
    if (TeleportFindTarget(c, self)) Teleport(self).targetKnown = 1;
  }
  // The activation call stands first so that it runs even without a target.
  if (!core::kUpdateActivationByDistance(c, self, kTeleportActivationRadius) || Teleport(self).targetKnown == 0) return;
  for (int32_t i = 0; i < state::PlayerCount; ++i) {
    const uint32_t hero = TeleportHero(uint32_t(i));
    // Bit 8 alone does not count as busy: 8 passes, while 0x10 or 0x18 skips the player.
    if ((memory::Load32(hero + kTeleportHeroBusyWord) & ~8u) != 0) continue;
    if (platform::kIsPlayerSlotAiDriven(c, i) != 0) continue;
    if (uint32_t(core::kGetStateMask(c, hero)) & 0x800000) continue;
    const math::Vec3f h = WorldPosition(c, hero);
    const math::Vec3f p = WorldPosition(c, self);
    // Height is left out, so a hero far above or below still counts as near. Each step is rounded
    // on its own; regrouping the arithmetic could change results at the edge.
    const double dx = fpu::Round(c, double(h.x) - p.x);
    const double dy = fpu::Round(c, double(h.y) - p.y);
    const double d2 = fpu::Round(c, fpu::Round(c, dx * dx) + fpu::Round(c, dy * dy));
    // The edge is outside: with radius 5, an offset of (3, 4) gives 25 and hides, while (3, 3.9)
    // gives 24.21 and shows.
    if (d2 >= Teleport(self).radiusSquared) {
      HidePrompt(c, self, i);
      continue;
    }
    const uint32_t pad = components::kGetPlayerPad(c, i);
    if ((TeleportButtonMask(i) & (memory::Load32(pad + 12) | memory::Load32(pad + 16))) == 0) {
      ShowPrompt(c, self, i);
      continue;
    }
    // Activate moves the other heroes too, so the scan stops here and both prompts go, the second
    // index being 1 for player 0 and 0 for player 1.
    Activate(c, self);
    HidePrompt(c, self, i);
    HidePrompt(c, self, (i + 1) % 2);
    return;
  }
}
GUEST_ROUTINE(0xE5901, TeleportPromptObject::Update, Thiscall);

void TeleportPromptObject::Draw(X86Context& c, uint32_t self) {
  const math::Vec3f p = WorldPosition(c, self);
  audio::kQueueSprite(c, p.x, p.y, p.z, 0.0f, kTeleportSpriteSize(), 255, 0, 0, 128, kTeleportSpriteTexture(), 0, 2);
}
GUEST_ROUTINE(0xE2BED, TeleportPromptObject::Draw, Thiscall);

void TeleportPromptObject::Activate(X86Context& c, uint32_t self) {
  const uint32_t name = core::kFindProperty(c, self, kTeleportTargetKey, 0);
  if (name == 0) return;
  guest::StackFrame frame(c);
  const uint32_t found = frame.Alloc(8);
  // The 8 bytes hold the two results asked for; only the first is used, and zero there means no
  // such object.
  core::kFindObjectsByName(c, name, found, 2);
  const uint32_t target = memory::Load32(found);
  if (target == 0) return;
  const math::Vec3f p = WorldPosition(c, target);
  auto q = frame.New<math::Vec3f>();
  core::kFindFreeSpotNear(c, q.address, p.x, p.y, p.z, 90, 24, 0, 0);
  const math::Vec3f at = memory::Ref<math::Vec3f>(q.address);
  // The list holds slot numbers, not heroes, and its order is the order of the moves. All go to
  // the same spot, however far they stood from the prompt.
  for (int32_t k = 0; k < session::LivingPlayerCount; ++k) {
    const uint32_t hero = TeleportHero(memory::Load32(session::kLivingPlayerList + 4 * uint32_t(k)));
    kResetFromPowerState(c, hero, at.x, at.y, at.z);
    memory::Store8(hero + kTeleportHeroArrivedByte, 1);
  }
  camera::kStartFrameCountdown(c, 5, 1);
  audio::kPlaySoundAtAt6C759(c, core::FindExpectedSample(c, "objects", kTeleportPack, kTeleportArrivalSound), at.x, at.y, at.z, 1.0f);
}
GUEST_ROUTINE(0xE2C30, TeleportPromptObject::Activate, Thiscall);

void TeleportPromptObject::ShowPrompt(X86Context& c, uint32_t self, int32_t player) {
  TeleportPromptObject& t = Teleport(self);
  if (t.promptKey == 0 || t.hudElement[player & 1] != 0) return;
  const uint32_t slot = uint32_t(player & 1);
  // An element hidden earlier is found by its key and enabled again; fade and button mask are set
  // only on creation.
  uint32_t e = script::kFindByKey(c, memory::Load32(kTeleportHudList), Teleport(self).hudKey[slot]);
  Teleport(self).hudElement[slot] = e;
  if (e != 0) {
    script::kSetParamFloat(c, e, kTeleportPromptParam());
    script::kSetEnabled(c, e, 1);
    return;
  }
  e = script::kCreateHudElementA(c, Teleport(self).promptKey, player == 1 ? 1 : 0);
  Teleport(self).hudElement[slot] = e;
  components::kSetFadeFrames(c, e, 15);
  script::kSetParamFloat(c, e, kTeleportPromptParam());
  script::kSetLinkWord(c, e, int32_t(TeleportButtonMask(player)));
  // Remembered so that the next ShowPrompt can find this element instead of making another.
  Teleport(self).hudKey[slot] = int32_t(memory::Load32(e + 0x530));
}
GUEST_ROUTINE(0xE2D0D, TeleportPromptObject::ShowPrompt, Thiscall);

// Forgets the element but keeps hudKey, which is what lets ShowPrompt reuse it.
void TeleportPromptObject::HidePrompt(X86Context& c, uint32_t self, int32_t player) {
  const uint32_t slot = uint32_t(player & 1);
  const uint32_t e = Teleport(self).hudElement[slot];
  if (Teleport(self).promptKey == 0 || e == 0) return;
  script::kSetEnabled(c, e, 0);
  Teleport(self).hudElement[slot] = 0;
}
GUEST_ROUTINE(0xE2DBD, TeleportPromptObject::HidePrompt, Thiscall);

uint32_t TeleportPromptObject::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  return DeletePlainObject(c, self, flags, kTeleportPromptVtable);
}
GUEST_ROUTINE(0xE58DF, TeleportPromptObject::DeletingDestructor, Thiscall);

}  // namespace world
