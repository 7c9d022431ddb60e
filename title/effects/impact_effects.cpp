/*
 * Spawns the particles and sounds of an impact and loads the sound list they are chosen from. The
 * entry points share EmitImpactParticles for the particles, and ChooseImpactSound for drawing one
 * item from a kind's slice of ImpactSoundList. Those slices are the counts and bases that
 * LoadImpactSounds writes into the kind table, so it has to run before an impact can be heard.
 * Sound choice steps the seed at 0x2AFA30, while particle positions draw from
 * camera::kRandomFloat.
 */
#include "title/effects/impact_effects.h"

#include "host/runtime/trap.h"
#include "title/core/game_object.h"
#include "title/core/game_object_slots.h"
#include "title/effects/effect_spawner_steps.h"
#include "title/math/vector.h"
#include "title/libs/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/components/entries.h"

namespace effects {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

// The impact routines compute in single precision (the scalar SSE unit).
constexpr guest::ImageConstant<float, 0x1B4944> kImpactDrawScale;
constexpr guest::ImageConstant<float, 0x1B3D70> kImpactOne;
constexpr guest::ImageConstant<float, 0x1BB90C> kImpactParticlesPerCube;
// Serves twice: as the least particle count and as the scale of the random shift that burst
// particles get.
constexpr guest::ImageConstant<float, 0x1B49F4> kImpactMinimumCount;
constexpr guest::ImageConstant<float, 0x1B4B34> kImpactBurstSpeed;
constexpr uint32_t kImpactItemFormat = 0x1BB8FC;
constexpr uint32_t kImpactPackFormat = 0x1B47CC;
constexpr uint32_t kImpactListTag = 0x1BB910;
constexpr uint32_t kImpactNameBytes = 256;
constexpr uint32_t kImpactKindSlot = 11;
// An object that keeps no impact kind answers the kind an unmatched name gets.
static_assert(core::kUnnamedImpactKind == kImpactUnknownKind);
constexpr uint32_t kImpactVariantSlot = 13;

constexpr Entry<0x1620E6, Cdecl, int32_t(uint32_t buffer, uint32_t format, uint32_t name, int32_t variant,
                                        int32_t index)>
    kImpactFormatItem;

Ptr<ImpactKindRecord> KindRecordOf(int32_t kind) {
  // The kind is not range checked. Rows are 16 bytes, so kind 5 starts 80 bytes into the table.
  return Ptr<ImpactKindRecord>(kImpactKindTable + uint32_t(kind) * sizeof(ImpactKindRecord));
}
// A side's count and first index, read as the title reads them whatever kind and variant it is given.
int32_t SoundCountOf(int32_t kind, int32_t variant) {
  // The byte is sign extended. For kind 5 and variant 1 it lies at table + 85, and the matching
  // base at table + 90.
  return int8_t(memory::Load8(KindRecordOf(kind).address + offsetof(ImpactKindRecord, count) + uint32_t(variant)));
}
int32_t SoundBaseOf(int32_t kind, int32_t variant) {
  return int16_t(memory::Load16(KindRecordOf(kind).address + offsetof(ImpactKindRecord, base) + 2 * uint32_t(variant)));
}

// Draws points in a cube until one falls inside the sphere, so the number of draws varies by
// threes. Separate statements fix the draw order as x, y, z. With a scale of 2 and a one of 1, a
// draw of 0.75 gives 0.5. A point exactly on the surface is kept.
Vec3f UnitSpherePoint(X86Context& c) {
  for (;;) {
    Vec3f v;
    v.x = camera::kRandomFloat(c) * kImpactDrawScale() - kImpactOne();
    v.y = camera::kRandomFloat(c) * kImpactDrawScale() - kImpactOne();
    v.z = camera::kRandomFloat(c) * kImpactDrawScale() - kImpactOne();
    if (!(v.x * v.x + v.y * v.y + v.z * v.z > kImpactOne())) return v;
  }
}

// A burst needs 3 or 7 on one side and 3, 4 or 7 on the other: 3 with 4 bursts, 4 with 4 does not.
bool IsBurstSide(int32_t kind) { return kind == 3 || kind == 7; }
bool IsBurstPartner(int32_t kind) { return kind == 3 || kind == 4 || kind == 7; }

Vec3f Scaled(const Vec3f& v, float k) { return {v.x * k, v.y * k, v.z * k}; }
Vec3f Plus(const Vec3f& a, const Vec3f& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

void EmitImpactParticles(X86Context& c, uint32_t position, float size, bool burst) {
  float count = size * size * size * kImpactParticlesPerCube();
  if (count < kImpactMinimumCount()) count = kImpactMinimumCount();
  // Written as a negation so that a NaN count leaves here along with zero and negative ones.
  if (!(count > 0.0f)) return;
  const Vec3f origin = steps::LoadVec(position);
  guest::StackFrame frame(c);
  auto p = frame.New<Vec3f>();
  auto t = frame.New<Vec3f>();
  // The count stays fractional, which rounds it up: 2.4565 runs for i = 0, 1 and 2.
  for (float i = 0.0f; i < count; i += 1.0f) {
    // The offset is both the place relative to the origin and the velocity, so particles fly
    // outward, faster the farther out they start.
    const Vec3f offset = Scaled(UnitSpherePoint(c), size);
    *p = Plus(origin, offset);
    Vec3f velocity = offset;
    // The template is chosen for the particle's own place, before a burst moves p.
    steps::Emit(c, components::kChooseImpactParticleTemplate(c, p.address), *p, velocity);
    if (!burst) continue;
    RandomFloatInUnitSphere(c, t.address);
    *p = Plus(*p, Scaled(*t, kImpactMinimumCount()));
    // Template A goes out on odd particles only and has to come before the scaling below, since it
    // uses the plain velocity.
    if (int32_t(i) & 1) steps::Emit(c, kImpactBurstTemplateA, *p, velocity);
    velocity = Scaled(velocity, kImpactBurstSpeed());
    for (int k = 0; k < 3; ++k) steps::Emit(c, kImpactBurstTemplateB, *p, velocity);
  }
}

// The sound of one side, chosen from the object-seed generator; 0 when the side has none (and
// then no draw is taken).
uint32_t ChooseImpactSound(X86Context& c, int32_t kind, int32_t variant) {
  const int32_t n = SoundCountOf(kind, variant);
  if (!n) return 0;
  constexpr guest::Global<uint32_t, 0x2AFA30> seed;
  // The seed steps even when there is a single sound to choose from, so later draws depend on this
  // call having been made.
  seed = seed * 1664525u + 1013904223u;
  // The upper half of the seed is at most 65535, so the dividend is never negative. Seed 0x1234
  // steps to 180656131, whose upper half is 2756; with three sounds that picks index 2.
  const int32_t i = runtime::RemainderSigned(c, int32_t(seed >> 16), n);
  return memory::Load32(ImpactSoundList + 4 * uint32_t(SoundBaseOf(kind, variant) + i));
}

void PlayImpactSound(X86Context& c, uint32_t sound, uint32_t position) {
  if (position) {
    const Vec3f p = steps::LoadVec(position);
    audio::kPlaySoundAtAt6C759(c, sound, p.x, p.y, p.z, 1.0f);
  } else {
    script::kPlaySound(c, sound, 0, 1.0f);
  }
}

// One pass of the loader over the table: the first only counts, the second also records. The
// lookups test which bank holds a kind's sounds and how many there are, so a miss is no loss.
void ImpactSoundPass(X86Context& c, bool record, uint32_t pack, uint32_t item) {
  for (int32_t k = 0; k < kImpactKindCount; ++k) {
    Ptr<ImpactKindRecord> r = KindRecordOf(k);
    // An empty pack name means that no bank is chosen for this kind yet. It is cleared per kind,
    // not per variant, so the first bank found serves the kind's remaining variants as well.
    memory::Store8(pack, 0);
    for (int32_t v = 0; v < 3; ++v) {
      // Zeroed in both passes, otherwise the recording pass would add to the counts of the first.
      r->count[v] = 0;
      if (!memory::Load8(pack)) {
        // A bank qualifies if it holds the variant's item of index 0.
        kImpactFormatItem(c, item, kImpactItemFormat, r->name, v, 0);
        bool found = false;
        for (uint32_t bank = kImpactSoundBankNames; memory::Load32(bank) && !found; bank += 4) {
          crt::kSprintf(c, pack, kImpactPackFormat, memory::Load32(bank));
          found = core::kFindPackDirectoryEntry(c, core::kFindPack(c, pack), item, 0) != 0;
        }
        // After a failed search the buffer still holds the last bank tried; leaving it there would
        // stop the next variant from searching.
        if (!found) memory::Store8(pack, 0);
      }
      if (!memory::Load8(pack)) continue;
      // Indices must run without a gap, because the first missing item ends the variant.
      for (int32_t i = 0;; ++i) {
        kImpactFormatItem(c, item, kImpactItemFormat, r->name, v, i);
        const uint32_t sound = core::kFindPackItem(c, pack, item, 1);
        if (!sound) break;
        if (record) {
          // The base is the running total when the variant's first sound is stored. A variant
          // without sounds keeps its old base, which is not read while the count is 0.
          if (i == 0) r->base[v] = int16_t(ImpactSoundCount.Get());
          memory::Store32(ImpactSoundList + 4 * ImpactSoundCount.Get(), sound);
        }
        r->count[v] = int8_t(r->count[v] + 1);
        ImpactSoundCount = ImpactSoundCount + 1;
      }
    }
  }
}

}  // namespace

uint32_t RandomFloatInUnitSphere(X86Context& c, uint32_t out) {
  memory::Ref<Vec3f>(out) = UnitSpherePoint(c);
  return out;
}
GUEST_ROUTINE(0x72264, RandomFloatInUnitSphere, guest::Cdecl);

void SpawnImpactEffect(X86Context& c, uint32_t position, float size, int32_t kindA, int32_t variantA, int32_t kindB,
                       int32_t variantB, uint32_t flags) {
  if (!(flags & kImpactNoParticles)) {
    const bool burst =
        (IsBurstSide(kindA) && IsBurstPartner(kindB)) || (IsBurstSide(kindB) && IsBurstPartner(kindA));
    EmitImpactParticles(c, position, size, burst);
  }
  if (flags & kImpactNoSounds) return;
  // Both draws are taken before either sound starts.
  const uint32_t a = ChooseImpactSound(c, kindA, variantA);
  const uint32_t b = ChooseImpactSound(c, kindB, variantB);
  // The count decides whether to play, not the chosen item.
  if (SoundCountOf(kindA, variantA)) PlayImpactSound(c, a, position);
  if (SoundCountOf(kindB, variantB)) PlayImpactSound(c, b, position);
}
GUEST_ROUTINE(0x722EA, SpawnImpactEffect, guest::Cdecl);

void SpawnImpactEffectBetween(X86Context& c, uint32_t position, float size, uint32_t a, uint32_t b, uint32_t flags) {
  auto slot = [&c](uint32_t object, uint32_t n) {
    return int32_t(guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, core::VirtualSlot(object, n), object));
  };
  // Both objects are asked through their virtual slots, B before A and variant before kind. Keep
  // these as separate statements: as call arguments their order would be unspecified.
  const int32_t variantB = slot(b, kImpactVariantSlot);
  const int32_t kindB = slot(b, kImpactKindSlot);
  const int32_t variantA = slot(a, kImpactVariantSlot);
  const int32_t kindA = slot(a, kImpactKindSlot);
  SpawnImpactEffect(c, position, size, kindA, variantA, kindB, variantB, flags);
}
GUEST_ROUTINE(0x72727, SpawnImpactEffectBetween, guest::Cdecl);

void SpawnImpactEffectAt(X86Context& c, uint32_t position, float size, int32_t kind, int32_t variant, uint32_t flags,
                         uint32_t burst) {
  // Only the low byte of burst counts, so 0x100 means no burst. The kind has no say in it here.
  if (!(flags & kImpactNoParticles)) EmitImpactParticles(c, position, size, uint8_t(burst) != 0);
  if (flags & kImpactNoSounds) return;
  if (const uint32_t sound = ChooseImpactSound(c, kind, variant); SoundCountOf(kind, variant)) {
    const Vec3f p = steps::LoadVec(position);
    audio::kPlaySoundAtAt6C759(c, sound, p.x, p.y, p.z, 1.0f);
  }
}
GUEST_ROUTINE(0x72769, SpawnImpactEffectAt, guest::Cdecl);

int32_t FindImpactKindByName(X86Context& c, uint32_t name) {
  for (int32_t k = 0; k < kImpactKindCount; ++k)
    if (crt::kStrcmp(c, name, KindRecordOf(k)->name) == 0) return k;
  // Kind 3 is also a real row, so a caller cannot tell a miss from a match with that row.
  return kImpactUnknownKind;
}
GUEST_ROUTINE(0x72A7B, FindImpactKindByName, guest::Cdecl);

void LoadImpactSounds(X86Context& c) {
  guest::StackFrame frame(c);
  const uint32_t pack = frame.Alloc(kImpactNameBytes);
  const uint32_t item = frame.Alloc(kImpactNameBytes);
  // The passes only add to ImpactSoundCount, so it must be 0 on entry for the size below to be
  // right.
  ImpactSoundPass(c, false, pack, item);
  ImpactSoundList = core::kAllocWithTag(c, 4 * ImpactSoundCount.Get(), kImpactListTag);
  // Back to zero so that the recording pass starts at the head of the new list; otherwise the
  // bases and stores would begin past its end.
  ImpactSoundCount = 0;
  ImpactSoundPass(c, true, pack, item);
}
GUEST_ROUTINE(0x72C27, LoadImpactSounds, guest::Cdecl);

}  // namespace effects
