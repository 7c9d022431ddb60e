// NpcType08's frame update, its start, its attach operation, the state entries and the short
// reaction states.

#include <cmath>

#include "host/runtime/fpu.h"
#include "title/characters/npc_type08.h"
#include "title/characters/npc_type08_calls.h"
#include "title/components/attach.h"
#include "title/components/overlay_components.h"
#include "title/components/override_components.h"
#include "title/world/object_frame.h"
#include "title/core/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/world/entries.h"
#include "title/members/entries.h"
#include "title/characters/entries.h"

namespace characters {
namespace {

constexpr guest::ImageConstant<float, 0x1B3D70> kNpc08Unit;
constexpr uint32_t kNpc08KindFlagsSlot = 19;
constexpr uint32_t kNpc08NamedScriptMode = 19;

bool Npc08BothHeroesOut(X86Context& c) {
  for (uint32_t i = 0; i < 2; ++i) {
    const uint32_t hero = PlayerHero(i);
    if (hero == 0) return false;  // an empty slot is not a defeated hero
    if ((uint32_t(core::kGetStateMask(c, hero)) & kStateOut) == 0) return false;
  }
  return true;
}

void Npc08DeleteComponent(X86Context& c, uint32_t self, uint32_t typeId) {
  if (uint32_t found = components::FindComponent(c, self, typeId)) components::DeleteComponent(c, found);
}

}  // namespace

void NpcType08::UpdateFrame(X86Context& c, uint32_t self) {
  if (N8(self).startPending) Start(c, self);
  kN8ArenaUpdate(c, N8Arena(self));
  if (!N8(self).held) {
    N8(self).stateFrames += 1;
    const uint32_t mask = uint32_t(core::kGetStateMask(c, self));
    if ((mask & kStateOut) != 0 || N8CurrentHealth(c, self) <= 0.0) {
      if (N8(self).state != 2) EnterDefeated(c, self);
    } else {
      if (Npc08BothHeroesOut(c)) EnterIdle(c, self);
      if (kIsClockOnInterval(c, kNpc08RegenInterval())) {
        const double current = N8CurrentHealth(c, self);
        if (current < N8MaxHealth(c, self)) {
          const bool above = current > double(float(N8(self).healthMark));
          const float step = above ? kNpc08RegenAboveMark() : kNpc08RegenBelowMark();
          N8SetHealth(c, self, float(fpu::Round(c, current + step)));
        }
      }
      if (!N8(self).lowHealthTriggered && kN8HealthFraction(c, self) <= kNpc08LowHealthFraction() &&
          !N8(self).hitReactionActive && !N8(self).flinchActive) {
        N8(self).lowHealthTriggered = 1;
        N8(self).staggerDamage = 0.0f;
        EnterHeal(c, self);
        return;  // this frame runs no state, draws no arena and skips the object update
      }
      const double threshold = fpu::Round(c, N8MaxHealth(c, self) * Npc08StaggerFraction.Get());
      if (double(N8(self).staggerDamage) >= threshold &&
          kN8HealthFraction(c, self) > kNpc08StaggerMinFraction() && N8(self).state != 11) {
        EnterHitReaction(c, self);
      }
      if (kCharacterTargetInStates3To5(c, self) && !N8(self).tauntActive && !N8(self).flinchActive &&
          N8(self).attackKind != 3) {
        EnterTaunt(c, self);
      }
    }
    switch (N8(self).state) {
      case 1: UpdateChoose(c, self); break;
      case 2: UpdateDefeated(c, self); break;
      case 3: UpdateStagger(c, self); break;
      case 4: UpdateRecover(c, self); break;
      case 5: UpdateAttack(c, self); break;
      case 7: UpdatePursue(c, self); break;
      case 8: UpdateTaunt(c, self); break;
      case 9: UpdateFlinch(c, self); break;
      case 10: UpdateSlam(c, self); break;
      case 11: UpdateHeal(c, self); break;
      case 12: UpdateSpecial(c, self); break;
      default: break;  // 0 and 6 run nothing
    }
  } else if (kIsClockOnInterval(c, 1.0f)) {
    if (components::FindComponent(c, self, components::kTypedComponentMType) == 0) N8(self).held = 0;
  }
  kN8ArenaDraw(c, N8Arena(self));
  guest::StackFrame frame(c);
  auto step = frame.New<world::MotionStep>();
  step->object = self;
  step->scale = kNpc08Unit();
  step->displacement = {0.0f, 0.0f, 0.0f};
  step->turn = 0;
  step->pad22 = 0;
  step->flags = 0;
  mainloop::kUpdateObjectFrame(c, self, step.address);
}
GUEST_ROUTINE(kNpc08Entry(0x270), NpcType08::UpdateFrame, guest::Thiscall);

void NpcType08::Start(X86Context& c, uint32_t self) {
  kN8ArenaStart(c, N8Arena(self), self);
  N8EnterState(self, 1);
  N8(self).startPending = 0;
  Npc08ArenaDamageValue = float(fpu::Round(c, N8MaxHealth(c, self) * kNpc08RegenInterval()));
}
GUEST_ROUTINE(kNpc08Entry(0x280), NpcType08::Start, guest::Thiscall);

void NpcType08::AttachTo(X86Context& c, uint32_t self, uint32_t first, uint32_t second) {
  if (!N8(self).hitReactionActive && second != 0) {
    const uint8_t kinds = CharSlot<uint8_t(uint32_t)>(c, second, kNpc08KindFlagsSlot);
    if (kinds & 8) {
      if (kN8QueryNearbyObjects(c, self, kNpc08AttackRange(), kNpc08ReactionHalfAngle(), kNpc08ReactionOffset(),
                                kNpc08ReactionHeight()) != 0 &&
          kN8GetAIMode(c, self) != kNpc08NamedScriptMode) {
        kCharacterStartNamedScript(c, self, kNpc08ReactionScript);
      }
    }
  }
  members::kPostEvent(c, self, first, second);
}
GUEST_ROUTINE(kNpc08Entry(0x281), NpcType08::AttachTo, guest::Thiscall);

void NpcType08::EnterIdle(X86Context& c, uint32_t self) {
  Npc08DeleteComponent(c, self, kNpc08ScriptComponentType);
  N8EnterState(self, 0);
  kCharacterSetAIFlag400000(c, self);
  kCharacterSetTargetPlayer(c, self, -1);
}
GUEST_ROUTINE(kNpc08Entry(0x271), NpcType08::EnterIdle, guest::Thiscall);

void NpcType08::EnterChoose(X86Context& c, uint32_t self) {
  N8EnterState(self, 1);
  kCharacterSetAIFlag400000(c, self);
}
GUEST_ROUTINE(kNpc08Entry(0x272), NpcType08::EnterChoose, guest::Thiscall);

void NpcType08::EnterDefeated(X86Context& c, uint32_t self) {
  N8EnterState(self, 2);
  kCharacterSetAIFlag400000(c, self);
  Npc08DeleteComponent(c, self, kNpc08ScriptComponentType);
}
GUEST_ROUTINE(kNpc08Entry(0x273), NpcType08::EnterDefeated, guest::Thiscall);

void NpcType08::EnterPursue(X86Context& c, uint32_t self) {
  N8EnterState(self, 7);
  world::kCharacterEngagePlayer(c, self, 3, 0);
}
GUEST_ROUTINE(kNpc08Entry(0x274), NpcType08::EnterPursue, guest::Thiscall);

void NpcType08::EnterTaunt(X86Context& c, uint32_t self) {
  N8EnterState(self, 8);
  N8(self).tauntActive = 1;
  kCharacterStartNamedScript(c, self, kNpc08TauntScript);
}
GUEST_ROUTINE(kNpc08Entry(0x275), NpcType08::EnterTaunt, guest::Thiscall);

void NpcType08::EnterFlinch(X86Context& c, uint32_t self, math::Vec3f point) {
  N8EnterState(self, 9);
  kCharacterSetAIFlag400000(c, self);
  kCharacterSetTargetPlayer(c, self, -1);
  guest::StackFrame frame(c);
  auto at = frame.New<math::Vec3f>();
  *at = point;
  const int32_t d = components::kFacingAngleToPoint(c, self, at.address);
  uint32_t script = 0;
  if (d <= 30 || d >= 340) script = 0;
  else if (d <= 120) script = 1;
  else if (d <= 210) script = 2;
  else script = 3;
  kCharacterStartNamedScript(c, self, kNpc08FlinchScripts + 32 * script);
  N8(self).flinchActive = 1;
}
GUEST_ROUTINE(kNpc08Entry(0x276), NpcType08::EnterFlinch, guest::Thiscall);

void NpcType08::EnterSlam(X86Context& c, uint32_t self) {
  N8EnterState(self, 10);
  kCharacterStartNamedScript(c, self, kNpc08SlamScript);
}
GUEST_ROUTINE(kNpc08Entry(0x277), NpcType08::EnterSlam, guest::Thiscall);

void NpcType08::EnterHeal(X86Context& c, uint32_t self) {
  N8EnterState(self, 11);
  kCharacterStartNamedScript(c, self, kNpc08HealScript);
  kCharacterSetTargetPlayer(c, self, -1);
}
GUEST_ROUTINE(kNpc08Entry(0x278), NpcType08::EnterHeal, guest::Thiscall);

void NpcType08::EnterSpecial(X86Context& c, uint32_t self) {
  N8EnterState(self, 12);
  kCharacterStartNamedScript(c, self, kNpc08SpecialScript);
}
GUEST_ROUTINE(kNpc08Entry(0x279), NpcType08::EnterSpecial, guest::Thiscall);

void NpcType08::UpdateDefeated(X86Context& c, uint32_t self) {
  if (N8(self).stateFrames != 1) return;
  kCharacterSetTargetPlayer(c, self, -1);
  CharChangeMask(c, self, kStateOut, 0, 0, 0);
}
GUEST_ROUTINE(kNpc08Entry(0x27A), NpcType08::UpdateDefeated, guest::Thiscall);

void NpcType08::UpdateStagger(X86Context& c, uint32_t self) {
  const int32_t f = N8(self).stateFrames;
  if (f < 180 || f % 120 != 0) return;
  Npc08DeleteComponent(c, self, components::TypedComponentBType());
  kCharacterStartNamedScript(c, self, kNpc08RecoverScript);
  N8(self).staggerDamage = 0.0f;
  N8EnterState(self, 4);
  Npc08StaggerFraction = kNpc08StaggerFractionNormal();
}
GUEST_ROUTINE(kNpc08Entry(0x27B), NpcType08::UpdateStagger, guest::Thiscall);

void NpcType08::UpdateRecover(X86Context& c, uint32_t self) {
  if (kCharacterAIModeBelow2(c, self) || kCharacterAIModeBelow7(c, self)) {
    N8(self).hitReactionActive = 0;
    EnterChoose(c, self);
  }
}
GUEST_ROUTINE(kNpc08Entry(0x27C), NpcType08::UpdateRecover, guest::Thiscall);

void NpcType08::UpdateTaunt(X86Context& c, uint32_t self) {
  kCharacterSetTargetPlayer(c, self, 3);
  if (!kCharacterTargetInStates3To5(c, self)) {
    N8(self).tauntActive = 0;
    EnterChoose(c, self);
  }
}
GUEST_ROUTINE(kNpc08Entry(0x27D), NpcType08::UpdateTaunt, guest::Thiscall);

void NpcType08::UpdateFlinch(X86Context& c, uint32_t self) {
  if (kCharacterAIModeBelow7(c, self)) {
    N8(self).flinchActive = 0;
    EnterChoose(c, self);
  }
}
GUEST_ROUTINE(kNpc08Entry(0x27E), NpcType08::UpdateFlinch, guest::Thiscall);

}  // namespace characters
