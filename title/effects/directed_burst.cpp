/*
 * Emits a directed burst in three phases: a thrown body, a drift and two last particles. The view
 * check comes first and ends the call before any random sample is taken. The body and drift counts
 * grow with size, while the last two particles always follow once the check passes.
 */
#include "title/effects/directed_burst.h"

#include "title/effects/effect_spawner_steps.h"
#include "title/session/entries.h"

namespace effects {
namespace {

using guest::Cdecl;
using math::Vec3f;
using steps::R;

constexpr guest::ImageConstant<float, 0x1B8258> kSequenceNearSquared;
constexpr guest::ImageConstant<float, 0x1B4788> kSequenceBodyCount;
constexpr guest::ImageConstant<float, 0x1B4990> kSequenceHalf;
constexpr guest::ImageConstant<float, 0x1B4944> kSequenceBackOff;
constexpr guest::ImageConstant<float, 0x1B8070> kSequenceRandomSpeed;
constexpr guest::ImageConstant<float, 0x1B49DC> kSequenceBodyDirection;
constexpr guest::ImageConstant<float, 0x1B49F4> kSequenceDriftCount;

Vec3f SequenceSample(X86Context& c) { return steps::DrawVector<0x3EBBC>(c); }

// U * random speed + D * k, each product and sum on the x87 stack.
Vec3f Thrown(X86Context& c, const Vec3f& u, const Vec3f& d, double k) {
  const double s = kSequenceRandomSpeed();
  return {float(R(c, R(c, double(u.x) * s) + R(c, double(d.x) * k))),
          float(R(c, R(c, double(u.y) * s) + R(c, double(d.y) * k))),
          float(R(c, R(c, double(u.z) * s) + R(c, double(d.z) * k)))};
}

}  // namespace

void SpawnEffectSequence(X86Context& c, uint32_t position, uint32_t direction, float spread, float size,
                         uint32_t backOff, uint32_t marked, uint32_t strong) {
  // Position is read through its guest address only after this check passes.
  if (!session::kIsNearViewCentre(c, position)) return;
  const Vec3f p = steps::LoadVec(position);
  const Vec3f d = steps::LoadVec(direction);
  bool nearView = false;
  if (memory::Load32(memory::Load32(kSequenceViewStateWord) + 80) == 0) {
    const double dx = R(c, double(p.x) - memory::LoadF32(kSequenceViewX));
    const double dy = R(c, double(p.y) - memory::LoadF32(kSequenceViewY));
    // Compares squares, in x and y only, so height does not count. A point exactly at the limit is
    // not near.
    nearView = R(c, R(c, dx * dx) + R(c, dy * dy)) < kSequenceNearSquared();
  }
  // Only the low byte of the flag counts, so 0x100 reads as false. The later phases start from p,
  // not from this shifted base.
  const Vec3f base = uint8_t(backOff) ? steps::AddScaled(c, p, d, -double(kSequenceBackOff())) : p;

  const int32_t body = steps::RoundHalfAway(c, R(c, double(size) * kSequenceBodyCount()));
  // A zero or negative rounded count skips the loop.
  for (int32_t i = 0; i < body; ++i) {
    // Velocity takes its sample before position does. Separate statements fix that order; as
    // arguments of one call, the order would be left to the compiler.
    const Vec3f velocity = Thrown(c, SequenceSample(c), d, kSequenceBodyDirection());
    const Vec3f at = steps::AddScaled(c, base, SequenceSample(c), spread);
    steps::Emit(c, nearView ? kSequenceNearTemplate : kSequenceFarTemplate, at, velocity);
  }

  // Strong wins when both flags are set.
  const uint32_t drift = uint8_t(strong)   ? kSequenceStrongTemplate
                         : uint8_t(marked) ? kSequenceMarkedTemplate
                                           : kSequencePlainTemplate;
  const int32_t drifting = steps::RoundHalfAway(c, R(c, double(size) * kSequenceDriftCount()));
  for (int32_t i = 0; i < drifting; ++i) {
    const Vec3f velocity = steps::Scale(c, d, kSequenceHalf());
    const Vec3f at = steps::AddScaled(c, p, SequenceSample(c), spread);
    steps::Emit(c, drift, at, velocity);
  }

  // The back-off constant is used again here, to widen the spread of the last pair.
  const double lastSpread = R(c, double(spread) + kSequenceBackOff());
  for (int i = 0; i < 2; ++i) {
    const Vec3f velocity = Thrown(c, SequenceSample(c), d, kSequenceHalf());
    const Vec3f at = steps::AddScaled(c, p, SequenceSample(c), lastSpread);
    steps::Emit(c, kSequenceLastTemplate, at, velocity);
  }
}
GUEST_ROUTINE(0x3FDEC, SpawnEffectSequence, guest::Cdecl);

}  // namespace effects
