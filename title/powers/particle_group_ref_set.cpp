/*
 * Fills a caller-supplied record in place: the front words first, then the five group references,
 * the target handle and the two trailing floats.
 */
#include "title/powers/particle_group_ref_set.h"

#include "host/runtime/memory.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"

namespace powers {

uint32_t ParticleGroupRefSet::Construct(X86Context& c, uint32_t self) {
  ParticleGroupRefSet& s = memory::Ref<ParticleGroupRefSet>(self);
  s.phase = -1;
  s.word4 = -1;
  // word8, float12 and word20 are not written, so they keep whatever the memory held.
  s.word16 = 0;
  s.word24 = 0;
  crt::kVectorConstructorIterator(c, self + offsetof(ParticleGroupRefSet, groups),
                                   sizeof(components::ParticleGroupRef), 5, components::kParticleGroupRefConstructAt);
  math::kObjectHandleInit(c, self + offsetof(ParticleGroupRefSet, target));
  s.floatA = 0.0f;
  s.floatB = 0.0f;
  return self;
}
GUEST_ROUTINE(kParticleGroupRefSetConstructAt, ParticleGroupRefSet::Construct, guest::Thiscall);

}  // namespace powers
