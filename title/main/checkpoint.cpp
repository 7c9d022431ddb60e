// The checkpoint level entity: reaching it lights it up for good; its one saved byte restores
// that state with the glow fully on.
#include "title/main/checkpoint.h"

#include "host/runtime/bind.h"
#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "host/runtime/memory.h"
#include "title/camera/view_state.h"
#include "title/core/game_object.h"
#include "title/core/models.h"
#include "title/core/object_system.h"
#include "title/core/progress.h"
#include "title/libs/entries.h"
#include "title/main/frame.h"
#include "title/main/game_state.h"
#include "title/math/constants.h"
#include "title/script/hero_distance_command.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/core/missing_items.h"

namespace mainloop {

// Image constants of the checkpoint's glow, pulse and particles.
GUEST_IMAGE_VALUE(float, kCheckpointGlowRate, 0x1B4DF4);
// The light's radius is (sine * scale + base) * eased glow, so it swings around the base and grows
// in with the glow.
GUEST_IMAGE_VALUE(float, kCheckpointPulseScale, 0x1B4B2C);
GUEST_IMAGE_VALUE(float, kCheckpointPulseBase, 0x1B4DEC);
// The low and high ends of the random factor that spreads the sparks sideways, both scaled by the
// eased glow.
GUEST_IMAGE_VALUE(float, kCheckpointSpeedLow, 0x1B4DE8);
GUEST_IMAGE_VALUE(float, kCheckpointSpeedHigh, 0x1B4DE4);
// A spark's height is a random share of the rise, scaled by the eased glow, plus the lift, which
// doesn't depend on the glow.
GUEST_IMAGE_VALUE(float, kCheckpointParticleRise, 0x1B4DE0);
GUEST_IMAGE_VALUE(float, kCheckpointParticleLift, 0x1B4DA4);
// Length given to each spark's drift after its direction has been normalized.
GUEST_IMAGE_VALUE(float, kCheckpointParticleDrift, 0x1B4DDC);
// How far the glow model climbs at full glow, on top of the fixed particle lift.
GUEST_IMAGE_VALUE(float, kCheckpointGlowLift, 0x1B49C8);
// The sprite's size is (pulse * this + the base size) * eased glow.
GUEST_IMAGE_VALUE(float, kCheckpointSpritePulse, 0x1B4DA0);
GUEST_IMAGE_VALUE(float, kCheckpointSpriteSize, 0x1B4D9C);

namespace {

// The glow's Hermite slope in is the image float the loading logo's fade also steps by
// (declared with the loading display).
constexpr uint32_t kCheckpointGlowSlopeInAt = 0x1B4DF0;

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

// Works in place on two floats at the given guest address.
constexpr Entry<0x1C8D8, Cdecl, void(uint32_t v)> kCheckpointNormalizeExact;
constexpr Entry<0x68ABA, Cdecl, void(uint32_t flag)> kCheckpointSaveProgress;
constexpr uint32_t kCheckpointGlowModelItem = 0x1B4CB0;
constexpr uint32_t kCheckpointGlowTextureItem = 0x1B4CBC;
// The model drawing's own binding: the caller's draw word rides in its unread slot.

// Image texts of the reached sound and the level script's function; the shared particle template.
constexpr uint32_t kCheckpointSoundPack = 0x1B47DC;
constexpr uint32_t kCheckpointSoundItem = 0x1B4DC8;
constexpr uint32_t kCheckpointScriptFunction = 0x1B4DB8;
constexpr uint32_t kCheckpointParticleTemplate = 0x2ADF48;
// Stands in for the level script when the shared script slot holds 0.
constexpr uint32_t kCheckpointDefaultScript = 0x1DF280;
// The session's sprite word (the glow's sprite) and the image floats of the glow's sprite depth
// and model scale, which other families also read.
constexpr uint32_t kCheckpointGlowSprite = 0x2AFAC8;
constexpr guest::ImageConstant<float, 0x1B4A58> kCheckpointSpriteDepth;
constexpr guest::ImageConstant<float, 0x1B49FC> kCheckpointGlowScale;
constexpr int32_t kCheckpointGlowDrawLevel = 64;
// Session words: the player index and the revive counter compared with the player count.
constexpr uint32_t kCheckpointPlayerIndex = 0x2C2F84;
constexpr uint32_t kCheckpointReviveCounter = 0x2C2F94;
// Player slots lie 184 bytes apart; the word at 0x6C in a slot is the hero's address, or 0 when
// there is none.
constexpr uint32_t kCheckpointPlayerSlotSize = 184;
constexpr uint32_t kCheckpointSlotHero = 0x6C;
constexpr uint32_t kCheckpointHeroState = 1872;
constexpr int32_t kCheckpointHeroDown = 12;
// Passed to the activation test; while that test fails, the update does nothing beyond the
// object's frame and arming.
constexpr int32_t kCheckpointActivationRadius = 600;
constexpr int32_t kCheckpointParticles = 10;

// Image texts: the two keys around the object's name, the pack-name format and the item name
// of the reached animation.
constexpr uint32_t kCheckpointKeyBefore = 0x1B4CC8;
constexpr uint32_t kCheckpointKeyAfter = 0x1B4CD8;
constexpr uint32_t kCheckpointPackFormat = 0x1B47CC;
constexpr uint32_t kCheckpointReachedItem = 0x1B4DA8;

// Object fields beyond the game object.
constexpr uint32_t kCheckpointReached = 136;
// The glow runs linearly from 0 to 1. The field after it holds the same progress after easing, and
// that one scales what is seen.
constexpr uint32_t kCheckpointGlow = 140;
constexpr uint32_t kCheckpointEasedGlow = 144;
constexpr uint32_t kCheckpointPulse = 148;
// Time since the reached animation ended. It is set to 0 on reaching and to 1 on loading a reached
// state.
constexpr uint32_t kCheckpointGlowTime = 152;
constexpr uint32_t kCheckpointPulseCount = 156;
// Radii and reciprocals lie inside the light node that starts at 160. The reciprocal is of the
// squared radius and must be rewritten whenever the radius changes.
constexpr uint32_t kCheckpointLightRadiusA = 188;
constexpr uint32_t kCheckpointLightInverseA = 192;
constexpr uint32_t kCheckpointLightRadiusB = 196;
constexpr uint32_t kCheckpointLightInverseB = 200;
// Set while no player is near and cleared by a save, so staying at the checkpoint saves once and
// coming back saves again.
constexpr uint32_t kCheckpointArmed = 260;
constexpr uint32_t kCheckpointMemberA = 88;
constexpr uint32_t kCheckpointLight = 160;
constexpr uint32_t kCheckpointPlayer = 220;
// This field and the next two lie inside the animation player at 220: a playing byte, flags whose
// bit 0x80 means that the animation has ended, and the address of the current track.
constexpr uint32_t kCheckpointPlayerPlaying = 224;
constexpr uint32_t kCheckpointPlayerFlags = 226;
constexpr uint32_t kCheckpointPlayerTrack = 228;
constexpr uint32_t kCheckpointReachedLength = 252;
constexpr uint32_t kCheckpointObjectName = 44;
constexpr uint32_t kCheckpointNameBufferSize = 256;

// Asks the object through its virtual position slot and returns the guest address of three floats.
// It serves heroes as well as the checkpoint, and the object must not be 0.
uint32_t CheckpointPosition(X86Context& c, uint32_t object) {
  const uint32_t slot = memory::Load32(memory::Load32(object) + 4 * core::kSlotPosition);
  return guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, slot, object);
}

// The name of the checkpoint's own pack, from the text database entry keyed by its name.
uint32_t CheckpointPackName(X86Context& c, uint32_t self, uint32_t buffer) {
  const uint32_t text = kFindByKeys(c, kCheckpointKeyBefore, memory::Load32(self + kCheckpointObjectName),
                                              kCheckpointKeyAfter);
  // The result is written to the caller's buffer, so the returned address is good just as long as
  // the caller's stack frame.
  guest::CallAt<Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(c, libs::kSprintfAddress, buffer, kCheckpointPackFormat,
                                                              text);
  return buffer;
}

float CheckpointF(uint32_t address) { return memory::LoadF32(address); }

// The pulse of a reached checkpoint: the light breathes and ten sparks rise around it.
void CheckpointPulse(X86Context& c, uint32_t self) {
  // The eased glow must be up to date before this runs, as the radius, the spread and the height
  // of the sparks all scale with it.
  const float eased = CheckpointF(self + kCheckpointEasedGlow);
  const int32_t count = int32_t(memory::Load32(self + kCheckpointPulseCount));
  // The count is used before it is raised, so the first pulse has angle 0 and the plain base
  // radius. Each pulse adds 765 to the angle: 0, 765, 1530.
  const float s = float(math::kSinAngle16(c, count * 765));
  memory::Store32(self + kCheckpointPulseCount, uint32_t(count + 1));
  memory::StoreF32(self + kCheckpointPulse, s);
  // Each operation is rounded on its own, here and below. Joining the steps or changing their
  // order could change the last bits of the result.
  const float r = float(fpu::Round(c, 
      fpu::Round(c, fpu::Round(c, double(s) * kCheckpointPulseScale()) + kCheckpointPulseBase()) * eased));
  // A radius of 2 gives 0.25. A radius of 0 would give infinity, but the glow time has already
  // advanced when the update calls this.
  const float inverse = float(fpu::Round(c, 1.0 / fpu::Round(c, double(r) * r)));
  memory::StoreF32(self + kCheckpointLightRadiusA, r);
  memory::StoreF32(self + kCheckpointLightRadiusB, r);
  memory::StoreF32(self + kCheckpointLightInverseA, inverse);
  memory::StoreF32(self + kCheckpointLightInverseB, inverse);

  // With an eased glow of 0.5, both ends are halved. The factor below is then low plus a random
  // share of the span between them.
  const float low = float(fpu::Round(c, double(eased) * kCheckpointSpeedLow()));
  const float span = float(fpu::Round(c, fpu::Round(c, double(eased) * kCheckpointSpeedHigh()) - low));
  guest::StackFrame frame(c);
  // The three buffers are allocated once and overwritten for each spark; the frame gives them back
  // at the end.
  const uint32_t dir = frame.Alloc(8), pos = frame.Alloc(12), drift = frame.Alloc(12);
  // The draws come from one random sequence, so their order is part of the result: factor, two
  // direction parts, height, the two sideways offsets, then the drift. Moving one changes every
  // later draw.
  for (int32_t i = 0; i < kCheckpointParticles; ++i) {
    const float f = float(fpu::Round(c, low + fpu::Round(c, core::kNextRandomFloat(c, self) * span)));
    // Taking away a half centres the draw on zero, so the direction can point to either side on
    // both axes.
    memory::StoreF32(dir, float(fpu::Round(c, core::kNextRandomFloat(c, self) - math::kHalf())));
    memory::StoreF32(dir + 4, float(fpu::Round(c, core::kNextRandomFloat(c, self) - math::kHalf())));
    kCheckpointNormalizeExact(c, dir);
    const float height = float(fpu::Round(c, 
        fpu::Round(c, fpu::Round(c, core::kNextRandomFloat(c, self) * kCheckpointParticleRise()) * eased) +
        kCheckpointParticleLift()));
    // The two offsets are each scaled by a draw of their own, so a spark doesn't lie exactly along
    // the direction but somewhere in the box it spans.
    const float ox = float(fpu::Round(c, fpu::Round(c, double(CheckpointF(dir)) * f) * core::kNextRandomFloat(c, self)));
    const float oy =
        float(fpu::Round(c, fpu::Round(c, double(CheckpointF(dir + 4)) * f) * core::kNextRandomFloat(c, self)));
    const uint32_t at = CheckpointPosition(c, self);
    memory::StoreF32(pos, float(fpu::Round(c, double(CheckpointF(at)) + ox)));
    memory::StoreF32(pos + 4, float(fpu::Round(c, double(CheckpointF(at + 4)) + oy)));
    memory::StoreF32(pos + 8, float(fpu::Round(c, double(CheckpointF(at + 8)) + height)));
    // A random point in the sphere has a random length too; normalizing it keeps just the
    // direction, so all ten sparks drift at the same speed.
    core::kRandomPointInUnitSphere(c, self, drift);
    math::kVec3Normalize(c, drift);
    for (uint32_t k = 0; k < 12; k += 4)
      memory::StoreF32(drift + k, float(fpu::Round(c, double(CheckpointF(drift + k)) * kCheckpointParticleDrift())));
    script::kEmit(c, kCheckpointParticleTemplate, pos, drift, 0.0f);
  }
}

}  // namespace

uint32_t CheckpointConstruct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                             uint32_t properties) {
  // The base part is built first; the table is stored straight after it, so that virtual calls
  // from then on go through the checkpoint's own slots.
  core::kGameObjectConstruct(c, self, name, x, y, z, properties);
  memory::Store32(self, kCheckpointVtable);
  kMemberAConstruct(c, self + kCheckpointMemberA);
  // With radius 0 the light's reciprocals are infinite until the first pulse sets a radius.
  kGridNodeSet(c, self + kCheckpointLight, x, y, z, 0.0f, 0.0f, 140, 140, 300, uint32_t(-16), 0);
  animation::kAnimationPlayerConstruct(c, self + kCheckpointPlayer);
  core::kSetIndexedShort68(c, self, 2);
  kApplyDefinition(c, self);
  core::kEnterListState10(c, self);
  // An unreached checkpoint gives no light, so the node is kept out of the grid until the update
  // or a loaded state inserts it.
  core::kUnlinkListNode(c, self + kCheckpointLight);
  kSetFloatParam(c, self, 1.0f);
  animation::kAnimationPlayerClear(c, self + kCheckpointPlayer);
  memory::Store32(self + kCheckpointPulseCount, 0);
  memory::StoreF32(self + kCheckpointGlow, 0.0f);
  // The glow time isn't set here. It is read just when the reached byte is set, and both ways of
  // setting that byte write the time as well.
  memory::Store8(self + kCheckpointReached, 0);
  // Starting unarmed means that a player who begins next to the checkpoint doesn't trigger a save
  // before having been away from it.
  memory::Store8(self + kCheckpointArmed, 0);
  {
    // The block limits the frame, so the name buffer is released as soon as both lookups are done.
    guest::StackFrame frame(c);
    const uint32_t pack = CheckpointPackName(c, self, frame.Alloc(kCheckpointNameBufferSize));
    // The picture and the model are held in globals, not in the object, so each new checkpoint
    // overwrites what the one before it stored.
    CheckpointGlowTexture = core::FindExpectedPicture(c, "checkpoints", pack, kCheckpointGlowTextureItem);
    CheckpointGlowModel = core::FindExpectedModel(c, "checkpoints", pack, kCheckpointGlowModelItem);
  }
  // The mask has 64 bits and is set as two words. The new bits are added to those already there:
  // 0x20000400 in the low word and 0x20 in the high one.
  const uint64_t mask = core::kGetStateMask(c, self);
  core::kSetStateMask(c, self, uint32_t(mask) | 0x20000400u, uint32_t(mask >> 32) | 0x20u);
  return self;
}
GUEST_ROUTINE(0x1CA0C, CheckpointConstruct, guest::Thiscall);

// Glow, pulse and animation aren't saved: loading sets them to their final state from this one
// byte.
uint32_t CheckpointSaveState(X86Context&, uint32_t self, uint32_t out) {
  memory::Store8(out, memory::Load8(self + kCheckpointReached));
  return 1;
}
GUEST_ROUTINE(0x1CB5D, CheckpointSaveState, guest::Thiscall);

void CheckpointStartAnimation(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  // The name buffer lives in this frame, so the item has to be looked up before the function
  // returns.
  const uint32_t name = CheckpointPackName(c, self, frame.Alloc(kCheckpointNameBufferSize));
  const uint32_t item = core::FindExpectedAnimation(c, "checkpoints", name, kCheckpointReachedItem);
  animation::kAnimationPlayerPush(c, self + kCheckpointPlayer, item, 4, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f);
}
GUEST_ROUTINE(0x1CE74, CheckpointStartAnimation, guest::Thiscall);

// With a saved 0 just the reached byte is written and the rest stays as constructed. Otherwise the
// finished state is set directly, without the sound, the save or the fade-in.
uint32_t CheckpointLoadState(X86Context& c, uint32_t self, uint32_t in) {
  const uint8_t reached = memory::Load8(in);
  memory::Store8(self + kCheckpointReached, reached);
  if (reached != 0) {
    // The update inserts the light just when the glow time has its starting value. The time is set
    // to 1 below, so the light has to be inserted here.
    core::kCellGridInsert(c, self + kCheckpointLight);
    CheckpointStartAnimation(c, self);
    // The track is read after the animation has been started, because starting it is what gives
    // the player its track.
    const uint32_t track = memory::Load32(self + kCheckpointPlayerTrack);
    memory::StoreF32(self + kCheckpointReachedLength, memory::LoadF32(track + 4));
    // Overwrites the whole flag word with the ended bit, 0x80, so the next update can pulse
    // without the animation being played out.
    memory::Store16(self + kCheckpointPlayerFlags, 128);
    memory::StoreF32(self + kCheckpointGlow, 1.0f);
    memory::StoreF32(self + kCheckpointEasedGlow, 1.0f);
    memory::StoreF32(self + kCheckpointGlowTime, 1.0f);
  }
  return 1;
}
GUEST_ROUTINE(0x1CF00, CheckpointLoadState, guest::Thiscall);

void CheckpointUpdate(X86Context& c, uint32_t self) {
  {
    guest::StackFrame frame(c);
    // The record carries the object's address and a factor of 1.0 in its first two words, and
    // lives just for this call.
    const uint32_t record = frame.Alloc(28);
    memory::Store32(record, self);
    memory::StoreF32(record + 4, 1.0f);
    kUpdateObjectFrame(c, self, record);
  }
  // Out of range, the glow and pulse stand still, and the checkpoint is armed because no player
  // can be at it.
  if (!core::kUpdateActivationByDistance(c, self, kCheckpointActivationRadius)) {
    memory::Store8(self + kCheckpointArmed, 1);
    return;
  }
  if (memory::Load8(self + kCheckpointReached) != 0) {
    // The player is advanced before its flags are read, so the fade can begin in the same update
    // in which the animation ends.
    animation::kAnimationPlayerUpdateAtNormalSpeed(c, self + kCheckpointPlayer, CheckpointPosition(c, self), 0, 0);
    const bool ended = (memory::Load8(self + kCheckpointPlayerFlags) & 0x80) != 0;
    if (ended) {
      // The time still has its starting value on the first pass after the animation ends. The test
      // must come before the time is advanced, or the light would never be inserted.
      if (CheckpointF(self + kCheckpointGlowTime) == math::kSmallThreshold())
        core::kCellGridInsert(c, self + kCheckpointLight);
      memory::StoreF32(self + kCheckpointGlowTime,
                       float(fpu::Round(c, double(CheckpointF(self + kCheckpointGlowTime)) + core::kMoveDisplacementScale())));
    }
    float glow = float(fpu::Round(c, double(CheckpointF(self + kCheckpointGlowTime)) * kCheckpointGlowRate()));
    // Written as a negated comparison so that a NaN also becomes 1. A product of 1.3 becomes 1,
    // and 0.4 stays.
    if (!(glow < 1.0f)) glow = 1.0f;
    memory::StoreF32(self + kCheckpointGlow, glow);
    // Eases the linear glow from 0 to 1 along a Hermite curve with a given slope at each end.
    memory::StoreF32(self + kCheckpointEasedGlow,
                     float(math::kHermiteInterpolate(c, glow, 0.0f, 1.0f, memory::LoadF32(kCheckpointGlowSlopeInAt), core::kModelDrawScaleFactor())));
    if (ended) CheckpointPulse(c, self);
  }
  // Collects over all players whether one is still close, so the arming below is decided once
  // after the loop.
  bool near = false;
  const int32_t count = state::SessionPlayerCount;
  for (int32_t i = 0; i < count; ++i) {
    // The list gives the player's number, which need not equal i; that number picks the slot
    // holding the hero.
    const uint32_t player = memory::Load32(script::kActivePlayerList + 4 * uint32_t(i));
    const uint32_t hero = memory::Load32(state::kPlayerSlots + kCheckpointPlayerSlotSize * player + kCheckpointSlotHero);
    const uint32_t heroAt = CheckpointPosition(c, hero);
    const uint32_t at = CheckpointPosition(c, self);
    guest::StackFrame frame(c);
    // Just x and y are compared, so a hero high above or below the checkpoint can still reach it.
    const uint32_t delta = frame.Alloc(8);
    memory::StoreF32(delta, float(fpu::Round(c, double(CheckpointF(heroAt)) - CheckpointF(at))));
    memory::StoreF32(delta + 4, float(fpu::Round(c, double(CheckpointF(heroAt + 4)) - CheckpointF(at + 4))));
    const double d = kVec2fNorm(c, delta);
    // Two shared image floats serve as distances here. The first decides whether a player counts
    // as still near, the second whether the checkpoint is reached; they are tested separately.
    if (d < camera::kFreeTurnRate()) near = true;
    if (!(d < camera::kFollowProbeRadius())) continue;
    // Happens once in the checkpoint's life, as the reached byte is never cleared here. The glow
    // values start from 0 and wait for the animation to end.
    if (memory::Load8(self + kCheckpointReached) == 0) {
      CheckpointStartAnimation(c, self);
      memory::Store8(self + kCheckpointReached, 1);
      memory::StoreF32(self + kCheckpointEasedGlow, 0.0f);
      memory::StoreF32(self + kCheckpointGlow, 0.0f);
      memory::StoreF32(self + kCheckpointGlowTime, 0.0f);
      const uint32_t sound = core::FindExpectedSample(c, "checkpoints", kCheckpointSoundPack, kCheckpointSoundItem);
      script::kPlaySound(c, sound, 0, 1.0f);
    }
    if (memory::Load32(kCheckpointReviveCounter) != uint32_t(int32_t(state::PlayerCount))) {
      // Flips between the two players: 0 gives 1 and 1 gives 0, so this works for player indexes 0
      // and 1 alone.
      const uint32_t other = memory::Load32(kCheckpointPlayerIndex) ^ 1;
      const uint32_t otherHero =
          memory::Load32(state::kPlayerSlots + kCheckpointPlayerSlotSize * other + kCheckpointSlotHero);
      // The test for 0 comes first because the state word is read through the hero's address. A
      // missing hero and one in the down state are both brought back, at the checkpoint's
      // position.
      if (otherHero == 0 || int32_t(memory::Load32(otherHero + kCheckpointHeroState)) == kCheckpointHeroDown) {
        const uint32_t here = CheckpointPosition(c, self);
        kRespawnHero(c, other, CheckpointF(here), CheckpointF(here + 4), CheckpointF(here + 8),
                                   uint32_t(core::kNextRandom(c, self)), 3, 6);
      }
    }
    // Doesn't depend on the first reaching: an old checkpoint saves again on a later visit. With
    // two players in reach, the first one clears the byte and the second doesn't save again.
    if (memory::Load8(self + kCheckpointArmed) != 0) {
      kCheckpointSaveProgress(c, 1);
      uint32_t script = memory::Load32(core::kGetSharedScriptSlot(c));
      if (script == 0) script = kCheckpointDefaultScript;
      const uint32_t table = memory::Load32(script);
      // The script is given this object before its function is called by name, so the order of the
      // two calls matters. The table is loaded again for the second call, in case the first has
      // changed it.
      guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, memory::Load32(table + 8), script,
                                                         kNullToZero(c, self));
      guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, memory::Load32(memory::Load32(script) + 16), script,
                                                         kCheckpointScriptFunction);
      memory::Store8(self + kCheckpointArmed, 0);
    }
  }
  // Arms again once no player is within the near distance, which also covers a session without
  // players.
  if (!near) memory::Store8(self + kCheckpointArmed, 1);
}
GUEST_ROUTINE(0x1CF72, CheckpointUpdate, guest::Thiscall);

// Takes the parts down in the reverse order of their construction, with the base part last. The
// light must leave its list before the memory goes, or the list would keep pointing at it.
void CheckpointDestroy(X86Context& c, uint32_t self) {
  animation::kAnimationPlayerReset(c, self + kCheckpointPlayer);
  core::kListNodeUnlink(c, self + kCheckpointLight);
  kMemberADestroy(c, self + kCheckpointMemberA);
  core::kGameObjectDestroy(c, self);
}
GUEST_ROUTINE(0x1CD34, CheckpointDestroy, guest::Thiscall);

uint32_t CheckpointDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  CheckpointDestroy(c, self);
  // Bit 0 of the flags asks for the memory to be freed as well. The address is still returned
  // after that, but it must not be read through then.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0x1CD18, CheckpointDeletingDestructor, guest::Thiscall);

// Leaves the object untouched; callers of this address simply get control back.
void CheckpointIdle(X86Context&, uint32_t) {}
GUEST_ROUTINE(0x1D460, CheckpointIdle, guest::Thiscall);

void CheckpointDrawGlow(X86Context& c, uint32_t self) {
  using fpu::Round;
  // The eased glow drives both the height and the scale, so the model rises and grows together.
  const double eased = CheckpointF(self + kCheckpointEasedGlow);
  const uint32_t at = CheckpointPosition(c, self);
  const float px = CheckpointF(at), py = CheckpointF(at + 4);
  const float pz = float(Round(c, double(CheckpointF(at + 8)) +
                               Round(c, Round(c, double(kCheckpointGlowLift()) * eased) + kCheckpointParticleLift())));
  const int32_t tick = GameTick;
  // The tick is multiplied as an unsigned number so that a long session wraps instead of
  // overflowing: tick 10 gives 600 before the factor is applied.
  const int32_t angle = fpu::Truncate(Round(c, double(int32_t(uint32_t(tick) * 60u)) * math::kFour()));
  const float scale = float(Round(c, eased * kCheckpointGlowScale()));

  guest::StackFrame frame(c);
  const uint32_t matrix = frame.Alloc(48, 16);
  const uint32_t clip = frame.Alloc(8);
  math::kSetRotationZScale(c, matrix, px, py, pz, angle, scale);
  static constexpr uint16_t kGlowClip[4] = {128, 128, 128, 0};
  for (uint32_t k = 0; k < 4; ++k) memory::Store16(clip + 2 * k, kGlowClip[k]);
  // The colour offsets and the draw level are set for this one model. The two calls after the
  // drawing put the settings back, so that models drawn later aren't affected.
  core::kCopyDrawColourOffsets(c, clip);
  core::kResetDrawColourState(c);
  core::kSetModelDrawLevel(c, kCheckpointGlowDrawLevel);
  core::kDrawModel(c, CheckpointGlowModel, CheckpointGlowTexture, px, py, pz, 1, matrix, 0, 0xFFFFFFFFu,
                       0xFFFFFFFFu);
  core::kLoadDrawSettings(c);
  core::kResetModelDrawState(c);

  // At pulse 0 this is the base size times the eased glow; the pulse then makes the sprite grow
  // and shrink in step with the light's radius.
  const double size = Round(c, 
      Round(c, Round(c, double(CheckpointF(self + kCheckpointPulse)) * kCheckpointSpritePulse()) + kCheckpointSpriteSize()) *
      CheckpointF(self + kCheckpointEasedGlow));
  audio::kQueueSprite(c, px, py, pz, kCheckpointSpriteDepth(), float(size), 32, 32, 128, 64,
                         memory::Load32(kCheckpointGlowSprite), int32_t(uint32_t(tick) * 120u), 3);

  // Takes the climbing part off the height again, so the light stays at the object's height plus
  // the fixed lift while the model rises.
  GridNode& light = memory::Ref<GridNode>(self + kCheckpointLight);
  light.x = px;
  light.y = py;
  light.z = float(Round(c, double(pz) - Round(c, double(kCheckpointGlowLift()) * CheckpointF(self + kCheckpointEasedGlow))));
  // The grid is told after the new coordinates are stored, since it files the node by them. The
  // node is already in the grid whenever the glow is drawn.
  core::kCellGridMove(c, self + kCheckpointLight);
}
GUEST_ROUTINE(0x1CB6F, CheckpointDrawGlow, guest::Thiscall);

void CheckpointDraw(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  const uint32_t matrix = frame.Alloc(48, 16);
  const uint32_t at = CheckpointPosition(c, self);
  const uint16_t heading =
      guest::CallAt<Thiscall, uint16_t(uint32_t)>(c, core::VirtualSlot(self, core::kSlotHeading), self);
  const double scale = guest::CallAt<Thiscall, double(uint32_t)>(c, core::VirtualSlot(self, core::kSlotScale), self);
  // The coordinates are copied out after the heading and scale calls and used for both the matrix
  // and the model.
  const float x = CheckpointF(at), y = CheckpointF(at + 4), z = CheckpointF(at + 8);
  math::kSetRotationZScale(c, matrix, x, y, z, int32_t(heading), float(scale));
  // The arguments are taken from the last one back: the render member's slot 3 before its slot 1.
  const uint32_t player = memory::Load8(self + kCheckpointPlayerPlaying) != 0 ? self + kCheckpointPlayer : 0;
  // Asks the object for its render member on each use, then calls the given slot of that member's
  // own table.
  auto render = [&](uint32_t slot) {
    const uint32_t member =
        guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, core::VirtualSlot(self, core::kSlotRender), self);
    return guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, core::VirtualSlot(member, slot), member);
  };
  const uint32_t second = render(3);
  const uint32_t model = render(1);
  core::kDrawModel(c, model, second, x, y, z, 1, matrix, player, 0xFFFFFFFFu, 0xFFFFFFFFu);
  // The glow is drawn on top of the plain model, and just after the animation has ended and the
  // glow time has left its starting value. The reached byte is tested first because the time has
  // no set value before that.
  if (memory::Load8(self + kCheckpointReached) != 0 && CheckpointF(self + kCheckpointGlowTime) > math::kSmallThreshold())
    CheckpointDrawGlow(c, self);
}
GUEST_ROUTINE(0x1CD5D, CheckpointDraw, guest::Thiscall);

}  // namespace mainloop
