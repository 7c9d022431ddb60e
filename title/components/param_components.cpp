// Parameter components: construction, the merge of a second request, and the accessors.

#include "title/components/param_components.h"

#include "host/runtime/fpu.h"
#include "title/components/attach.h"
#include "title/components/entries.h"
#include "title/components/marker_components.h"
#include "title/components/pack_model.h"
#include "title/main/frame.h"

namespace components {

using guest::Entry;
using guest::Thiscall;

namespace {

constexpr Entry<0x2C0BC, Thiscall, uint32_t(uint32_t self, uint32_t owner)> kParamBaseConstruct;

ParamComponent& ParamAt(uint32_t self) { return memory::Ref<ParamComponent>(self); }
DualParamComponent& DualParamAt(uint32_t self) { return memory::Ref<DualParamComponent>(self); }

}  // namespace

uint32_t ParamComponent::Construct(X86Context& c, uint32_t self, uint32_t owner, float level, float floatParam,
                                   uint32_t wordA, uint32_t wordB, float duration) {
  kParamBaseConstruct(c, self, owner);
  ParamComponent& p = ParamAt(self);
  p.base.vtable = kParamComponentVtable;
  p.endTick = 0;
  p.count = 0;
  p.level = level;
  p.floatParam = floatParam;
  p.wordA = uint16_t(wordA);
  p.wordB = uint16_t(wordB);
  if (duration >= kParamMinDuration())
    p.endTick = mainloop::GameTick - fpu::Truncate(fpu::Round(double(duration) * kParamNegTicksPerSecond()));
  return self;
}
GUEST_ROUTINE(0x2FE5E, ParamComponent::Construct, Thiscall);

uint32_t ParamComponent::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  return EarlyComponentDeletingDestructor(c, self, flags, kParamComponentVtable);
}
GUEST_VIRTUAL(kParamComponentVtable, kDeletingDestructorSlot, ParamComponent::DeletingDestructor, Thiscall);
GUEST_ROUTINE(kParamDeletingDestructorAt, ParamComponent::DeletingDestructor, Thiscall);

uint16_t ParamComponent::GetWordA(uint32_t self) { return ParamAt(self).wordA; }
GUEST_ROUTINE(kParamGetWordAAt, ParamComponent::GetWordA, Thiscall);
uint16_t ParamComponent::GetWordB(uint32_t self) { return ParamAt(self).wordB; }
GUEST_ROUTINE(kParamGetWordBAt, ParamComponent::GetWordB, Thiscall);
void ParamComponent::SetWordA(uint32_t self, uint32_t value) { ParamAt(self).wordA = uint16_t(value); }
GUEST_ROUTINE(kParamSetWordAAt, ParamComponent::SetWordA, Thiscall);
void ParamComponent::SetWordB(uint32_t self, uint32_t value) { ParamAt(self).wordB = uint16_t(value); }
GUEST_ROUTINE(kParamSetWordBAt, ParamComponent::SetWordB, Thiscall);
void ParamComponent::CopyWordAToB(uint32_t self) { ParamAt(self).wordB = ParamAt(self).wordA; }
GUEST_ROUTINE(kParamCopyWordAToBAt, ParamComponent::CopyWordAToB, Thiscall);
// Also called on plain game objects, whose float at +20 is the same word.
void ParamComponent::SetFloatParam(uint32_t self, float value) { ParamAt(self).floatParam = value; }
GUEST_ROUTINE(0x2FEF6, ParamComponent::SetFloatParam, Thiscall);
float ParamComponent::GetFloatParam(uint32_t self) { return ParamAt(self).floatParam; }
GUEST_ROUTINE(kParamGetFloatParamAt, ParamComponent::GetFloatParam, Thiscall);
float ParamComponent::ResetFloatParam(uint32_t self) { return ParamAt(self).floatParam = 1.0f; }
GUEST_ROUTINE(kParamResetFloatParamAt, ParamComponent::ResetFloatParam, Thiscall);

uint32_t DualParamComponent::Construct(X86Context& c, uint32_t self, uint32_t owner, float level, float floatParam,
                                       uint32_t wordA, uint32_t wordB, float floatC, float floatD, uint32_t wordD,
                                       uint32_t wordE, float duration) {
  ParamComponent::Construct(c, self, owner, level, floatParam, wordA, wordB, duration);
  DualParamComponent& d = DualParamAt(self);
  d.param.base.vtable = kDualParamComponentVtable;
  d.floatC = floatC;
  d.floatD = floatD;
  d.wordC = 0;
  d.wordD = uint16_t(wordD);
  d.wordE = uint16_t(wordE);
  d.scaleA = 1.0f;
  d.scaleB = 1.0f;
  return self;
}
GUEST_ROUTINE(0x2FFE5, DualParamComponent::Construct, Thiscall);

uint32_t DualParamComponent::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  return EarlyComponentDeletingDestructor(c, self, flags, kDualParamComponentVtable);
}
GUEST_VIRTUAL(kDualParamComponentVtable, kDeletingDestructorSlot, DualParamComponent::DeletingDestructor, Thiscall);
GUEST_ROUTINE(kDualParamDeletingDestructorAt, DualParamComponent::DeletingDestructor, Thiscall);

uint16_t DualParamComponent::GetWordD(uint32_t self) { return DualParamAt(self).wordD; }
GUEST_ROUTINE(kDualParamGetWordDAt, DualParamComponent::GetWordD, Thiscall);
uint16_t DualParamComponent::GetWordE(uint32_t self) { return DualParamAt(self).wordE; }
GUEST_ROUTINE(kDualParamGetWordEAt, DualParamComponent::GetWordE, Thiscall);
void DualParamComponent::SetWordE(uint32_t self, uint32_t value) { DualParamAt(self).wordE = uint16_t(value); }
GUEST_ROUTINE(kDualParamSetWordEAt, DualParamComponent::SetWordE, Thiscall);
void DualParamComponent::SetWordD(uint32_t self, uint32_t value) { DualParamAt(self).wordD = uint16_t(value); }
GUEST_ROUTINE(kDualParamSetWordDAt, DualParamComponent::SetWordD, Thiscall);
void DualParamComponent::SetWordC(uint32_t self, uint32_t value) { DualParamAt(self).wordC = uint16_t(value); }
GUEST_ROUTINE(kDualParamSetWordCAt, DualParamComponent::SetWordC, Thiscall);
void DualParamComponent::CopyWordDToE(uint32_t self) { DualParamAt(self).wordE = DualParamAt(self).wordD; }
GUEST_ROUTINE(kDualParamCopyWordDToEAt, DualParamComponent::CopyWordDToE, Thiscall);
float DualParamComponent::GetFloatC(uint32_t self) { return DualParamAt(self).floatC; }
GUEST_ROUTINE(kDualParamGetFloatCAt, DualParamComponent::GetFloatC, Thiscall);
void DualParamComponent::SetFloatD(uint32_t self, float value) { DualParamAt(self).floatD = value; }
GUEST_ROUTINE(kDualParamSetFloatDAt, DualParamComponent::SetFloatD, Thiscall);
float DualParamComponent::GetFloatD(uint32_t self) { return DualParamAt(self).floatD; }
GUEST_ROUTINE(kDualParamGetFloatDAt, DualParamComponent::GetFloatD, Thiscall);
float DualParamComponent::ResetFloatD(uint32_t self) { return DualParamAt(self).floatD = 1.0f; }
GUEST_ROUTINE(kDualParamResetFloatDAt, DualParamComponent::ResetFloatD, Thiscall);

bool AttachParamComponent(X86Context& c, uint32_t owner, float level, float floatParam, uint32_t wordA,
                          uint32_t wordB, float duration) {
  if (const uint32_t found = FindComponent(c, owner, kParamComponentType)) {
    // Merge: the level becomes the time-weighted mean of the two requests, the run grows by
    // the new duration.
    ParamComponent& p = ParamAt(found);
    const int32_t rem = p.endTick - mainloop::GameTick;
    const int32_t add = fpu::Truncate(fpu::Round(double(duration) * kTicksPerSecond()));
    const int32_t total = int32_t(uint32_t(rem) + uint32_t(add));
    if (total != 0) {  // nothing to weigh by: the old level stays
      const double weighted = fpu::Round(fpu::Round(double(rem) * p.level) + fpu::Round(double(add) * level));
      p.level = float(fpu::Round(weighted / double(total)));
    }
    p.endTick = int32_t(uint32_t(p.endTick) + uint32_t(add));
    return false;
  }
  return AttachAlwaysAdds(c, owner, sizeof(ParamComponent), [&](uint32_t at) {
    return ParamComponent::Construct(c, at, owner, level, floatParam, wordA, wordB, duration);
  });
}
GUEST_ROUTINE(0x2FF16, AttachParamComponent, guest::Cdecl);

bool AttachDualParamComponent(X86Context& c, uint32_t owner, float level, float floatParam, uint32_t wordA,
                              uint32_t wordB, float floatC, float floatD, uint32_t wordD, uint32_t wordE,
                              float duration) {
  return AttachGetOrAdd(c, owner, kDualParamComponentType, sizeof(DualParamComponent), [&](uint32_t at) {
    return DualParamComponent::Construct(c, at, owner, level, floatParam, wordA, wordB, floatC, floatD, wordD, wordE,
                                         duration);
  });
}
GUEST_ROUTINE(0x300B2, AttachDualParamComponent, guest::Cdecl);

}  // namespace components
