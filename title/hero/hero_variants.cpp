// The heroes' variants. Byte +1 of a hero's record holds its current variant (low four bits)
// and which of variants 1..3 are available (bits 5..7); byte +2 holds the variant picked in
// the front end until it is applied. Unlock codes make variants available or bring the
// other heroes' records to level 5. The asset names of heroes 0..6 follow their variant;
// the model's name becomes the hero's current asset name.

#include "title/hero/hero_variants.h"

#include "host/runtime/memory.h"
#include "title/libs/entries.h"
#include "title/state/hero_table.h"
#include "title/core/entries.h"
#include "title/main/entries.h"

namespace hero {
namespace {

using guest::Cdecl;

constexpr uint32_t kHeroAnimationTables = 0x1E35B8;  // a table pointer per hero; word 0 is the asset name
constexpr uint32_t kHeroDefaultAssets = 0x1E35F8;    // 24 bytes per hero; word 0 is the default asset name
constexpr uint32_t kHeroDefaultAssetStride = 24;
constexpr uint32_t kUnlockCodeFlags = 0x437358;  // 23 bytes; declared with the cheat codes' view of them
constexpr uint8_t kVariantMask = 0x0F;
constexpr uint8_t kNoPendingVariant = 255;
constexpr uint8_t kAvailableBitBase = 4;  // variant v is available with bit v + 4
constexpr uint8_t kVariantCount = 4;      // the default and three more
constexpr int32_t kUnlockCodeCount = 23;
constexpr int32_t kUnlockStatsLevel = 5;
// Hero 3's special model: chosen by the level option or when its pack is loaded.
constexpr int32_t kSpecialModelHero = 3;
constexpr uint32_t kLevelOptionNumber = 0x2C44DA;
constexpr int32_t kSpecialModelLevel = 11;
constexpr uint32_t kSpecialModelName = 0x1B4AB8;
constexpr uint32_t kSpecialModelKind1 = 0x1BC238;
constexpr uint32_t kSpecialModelKind2 = 0x1BC248;
constexpr int32_t kVariantHeroCount = 7;
constexpr int32_t kKindModel = 0;
constexpr int32_t kKindFloats = 3;

uint8_t& VariantByte(int32_t i) {
  return memory::Ref<state::HeroRecord>(state::HeroTableRecords + uint32_t(i) * sizeof(state::HeroRecord)).byteB;
}
uint8_t& PendingByte(int32_t i) {
  return memory::Ref<state::HeroRecord>(state::HeroTableRecords + uint32_t(i) * sizeof(state::HeroRecord)).byteC;
}

// Names by hero, kind 0..2, then variant 1, 2 and any other; 0 keeps the caller's default.
constexpr uint32_t kVariantAssetNames[kVariantHeroCount][3][3] = {
    {{0x1BBFEC, 0x1BBFE0, 0x1BBFD0}, {0x1BBFC0, 0x1BBFB0, 0x1BBFA0}, {0x1BBF90, 0x1BBF80, 0x1BBF70}},
    {{0x1BC048, 0x1BC03C, 0x1BC03C}, {0x1BC02C, 0x1BC01C, 0x1BC01C}, {0x1BC00C, 0x1BBFFC, 0x1BBFFC}},
    {{0x1BC0A8, 0x1BC098, 0x1BC098}, {0x1BC088, 0x1BC078, 0x1BC078}, {0x1BC068, 0x1BC058, 0x1BC058}},
    {{0x1BC108, 0x1BC0FC, 0x1BC0FC}, {0x1BC0EC, 0x1BC0DC, 0x1BC0DC}, {0x1BC0CC, 0x1BC0BC, 0x1BC0BC}},
    {{0x1BC168, 0x1BC158, 0x1BC158}, {0x1BC148, 0x1BC138, 0x1BC138}, {0x1BC128, 0x1BC118, 0x1BC118}},
    {{0x1BC1B8, 0x1BC1C8, 0x1BC1B8}, {0x1BC198, 0x1BC1A8, 0x1BC198}, {0x1BC178, 0x1BC188, 0x1BC178}},
    {{0x1BC228, 0x1BC21C, 0x1BC21C}, {0x1BC20C, 0x1BC1FC, 0}, {0x1BC1EC, 0x1BC1DC, 0x1BC1DC}},
};

// The two tuning floats kind 3 writes: {record offset, float address} twice; an address of 0
// stands for the shared float P.
constexpr uint32_t kSharedTuningFloat = 0x1B4A34;
struct TuningWrite {
  uint32_t offset, source;
};
struct TuningPair {
  TuningWrite first, second;
};
constexpr TuningPair kVariantTuning[kVariantHeroCount][3] = {
    {{{56, 0x1B4A24}, {40, 0}}, {{40, 0x1BBF6C}, {32, 0x1BBF68}}, {{36, 0x1B5910}, {56, 0x1B5970}}},
    {{{56, 0x1B4F1C}, {60, 0x1B4F10}}, {{40, 0x1BC0B8}, {60, 0x1B4F10}}, {{40, 0x1BC0B8}, {60, 0x1B4F10}}},
    {{{60, 0x1B49C0}, {40, 0}}, {{44, 0x1BC054}, {28, 0x1B8484}}, {{44, 0x1BC054}, {28, 0x1B8484}}},
    {{{36, 0x1B671C}, {40, 0}}, {{28, 0x1BC0B8}, {36, 0x1B49D0}}, {{28, 0x1BC0B8}, {36, 0x1B49D0}}},
    {{{28, 0x1BC114}, {40, 0}}, {{44, 0x1B59A0}, {28, 0x1BBD90}}, {{44, 0x1B59A0}, {28, 0x1BBD90}}},
    {{{60, 0x1B4F1C}, {32, 0}}, {{32, 0x1B671C}, {36, 0}}, {{60, 0x1B4F1C}, {32, 0}}},
    {{{36, 0x1BC1D8}, {40, 0}}, {{60, 0x1B4A04}, {32, 0}}, {{60, 0x1B4A04}, {32, 0}}},
};

void WriteTuning(uint32_t record, const TuningWrite& w) {
  memory::StoreF32(record + w.offset, memory::LoadF32(w.source != 0 ? w.source : kSharedTuningFloat));
}

// The unlock codes' actions, code 1 first. The title keeps them in a jump table whose order
// is its own; this is the order of the actions' kinds.
struct UnlockAction {
  enum Kind { kVariant, kStats } kind;
  int32_t hero;
  uint8_t variant;
};
constexpr UnlockAction kUnlockActions[kUnlockCodeCount] = {
    {UnlockAction::kVariant, 0, 1},  {UnlockAction::kVariant, 1, 1},  {UnlockAction::kVariant, 2, 1},
    {UnlockAction::kVariant, 3, 1},  {UnlockAction::kVariant, 4, 1},  {UnlockAction::kVariant, 5, 1},
    {UnlockAction::kVariant, 6, 1},  {UnlockAction::kVariant, 0, 2},  {UnlockAction::kVariant, 1, 2},
    {UnlockAction::kVariant, 2, 2},  {UnlockAction::kVariant, 3, 2},  {UnlockAction::kVariant, 4, 2},
    {UnlockAction::kVariant, 5, 2},  {UnlockAction::kVariant, 6, 2},  {UnlockAction::kVariant, 0, 3},
    {UnlockAction::kStats, 7, 0},    {UnlockAction::kStats, 8, 0},    {UnlockAction::kStats, 9, 0},
    {UnlockAction::kStats, 10, 0},   {UnlockAction::kStats, 11, 0},   {UnlockAction::kStats, 12, 0},
    {UnlockAction::kStats, 13, 0},   {UnlockAction::kStats, 14, 0},
};

}  // namespace

int32_t GetHeroVariant(int32_t i) { return VariantByte(i) & kVariantMask; }
GUEST_ROUTINE(kGetHeroVariantAt, GetHeroVariant, guest::Cdecl);

int32_t GetSelectedHeroVariant(int32_t i) {
  const uint8_t pending = PendingByte(i);
  return pending != kNoPendingVariant ? pending : GetHeroVariant(i);
}
GUEST_ROUTINE(kGetSelectedHeroVariantAt, GetSelectedHeroVariant, guest::Cdecl);

uint8_t SetHeroVariant(int32_t i, uint8_t variant) {
  uint8_t& b = VariantByte(i);
  b = uint8_t((b & 0xF0) | (variant & kVariantMask));
  return b;
}
GUEST_ROUTINE(kSetHeroVariantAt, SetHeroVariant, guest::Cdecl);

uint8_t SetPendingHeroVariant(int32_t i, uint8_t value) { return PendingByte(i) = value; }
GUEST_ROUTINE(kSetPendingHeroVariantAt, SetPendingHeroVariant, guest::Cdecl);

bool IsHeroVariantAvailable(int32_t i, uint8_t variant) {
  if (variant == 0) return true;
  if (variant >= kVariantCount) return false;
  return (VariantByte(i) & (1u << (variant + kAvailableBitBase))) != 0;
}
GUEST_ROUTINE(kIsHeroVariantAvailableAt, IsHeroVariantAvailable, guest::Cdecl);

void ApplyPendingHeroRecordByte(int32_t i) {
  const uint8_t pending = PendingByte(i);
  if (pending == kNoPendingVariant) return;
  SetHeroVariant(i, pending);
  PendingByte(i) = kNoPendingVariant;
}
GUEST_ROUTINE(kApplyPendingHeroRecordByteAt, ApplyPendingHeroRecordByte, guest::Cdecl);

int32_t CountAvailableHeroVariants(int32_t i) {
  int32_t n = 0;
  for (uint8_t v = 0; v < kVariantCount; ++v) n += IsHeroVariantAvailable(i, v) ? 1 : 0;
  return n;
}
GUEST_ROUTINE(kCountAvailableHeroVariantsAt, CountAvailableHeroVariants, guest::Cdecl);

void UnlockHeroVariant(int32_t i, uint8_t variant) {
  if (variant == 0 || IsHeroVariantAvailable(i, variant)) return;
  // Only bits of the byte can be set: variants past 3 set nothing.
  const uint32_t bit = variant + kAvailableBitBase;
  if (bit < 8) VariantByte(i) = uint8_t(VariantByte(i) | (1u << bit));
}
GUEST_ROUTINE(kUnlockHeroVariantAt, UnlockHeroVariant, guest::Cdecl);

void ApplyUnlockCode(X86Context& c, int32_t code, uint8_t flag) {
  if (code < 1 || code > kUnlockCodeCount) return;
  memory::Store8(kUnlockCodeFlags + uint32_t(code - 1), flag);
  if (flag == 0) return;
  const UnlockAction& action = kUnlockActions[code - 1];
  if (action.kind == UnlockAction::kVariant) {
    UnlockHeroVariant(action.hero, action.variant);
  } else {
    mainloop::kHeroUnlockHero(c, action.hero, kUnlockStatsLevel);
  }
}
GUEST_ROUTINE(kApplyUnlockCodeAt, ApplyUnlockCode, guest::Cdecl);

uint32_t GetHeroDefaultAssetName(int32_t i) {
  return memory::Load32(kHeroDefaultAssets + kHeroDefaultAssetStride * uint32_t(i));
}
GUEST_ROUTINE(kGetHeroDefaultAssetNameAt, GetHeroDefaultAssetName, guest::Cdecl);

uint32_t GetHeroAssetName(int32_t i) { return memory::Load32(memory::Load32(kHeroAnimationTables + 4 * uint32_t(i))); }
GUEST_ROUTINE(kGetHeroAssetNameAt, GetHeroAssetName, guest::Cdecl);

void SetHeroAssetName(uint32_t value, int32_t i) {
  memory::Store32(memory::Load32(kHeroAnimationTables + 4 * uint32_t(i)), value);
}
GUEST_ROUTINE(kSetHeroAssetNameAt, SetHeroAssetName, guest::Cdecl);

uint32_t SelectHeroAssetName(X86Context& c, uint32_t defaultName, int32_t i, int32_t kind, uint32_t record) {
  if (i == kSpecialModelHero &&
      (crt::kAtoi(c, kLevelOptionNumber) == kSpecialModelLevel || core::kFindPack(c, kSpecialModelName) != 0)) {
    switch (kind) {
      case kKindModel: SetHeroAssetName(kSpecialModelName, i); return kSpecialModelName;
      case 1: return kSpecialModelKind1;
      case 2: return kSpecialModelKind2;
      case kKindFloats: return 0;
      default: break;
    }
  }
  uint32_t result = defaultName;
  if (defaultName == 0 && kind == kKindModel) result = GetHeroDefaultAssetName(i);
  const int32_t v = GetHeroVariant(i);
  if (v != 0 && i >= 0 && i < kVariantHeroCount) {
    const int32_t column = v == 1 ? 0 : v == 2 ? 1 : 2;
    if (kind >= kKindModel && kind < kKindFloats) {
      const uint32_t name = kVariantAssetNames[i][kind][column];
      if (name != 0) result = name;
    } else if (kind == kKindFloats) {
      const TuningPair& t = kVariantTuning[i][column];
      WriteTuning(record, t.first);
      WriteTuning(record, t.second);
    }
  }
  if (kind == kKindModel) SetHeroAssetName(result, i);
  return result;
}
GUEST_ROUTINE(kSelectHeroAssetNameAt, SelectHeroAssetName, guest::Cdecl);

}  // namespace hero
