#pragma once
// The heroes' variants (the current one, the one picked in the front end, which are
// available), the unlock codes, and the names of a hero's assets for its variant.

#include <cstdint>

#include "host/runtime/bind.h"

namespace hero {

inline constexpr uint32_t kGetHeroVariantAt = 0x7C5D8;
inline constexpr uint32_t kGetSelectedHeroVariantAt = 0x7C5EA;
inline constexpr uint32_t kSetHeroVariantAt = 0x7C60B;
inline constexpr uint32_t kSetPendingHeroVariantAt = 0x7C624;
inline constexpr uint32_t kIsHeroVariantAvailableAt = 0x7C636;
inline constexpr uint32_t kApplyPendingHeroRecordByteAt = 0x7C656;
inline constexpr uint32_t kSelectHeroAssetNameAt = 0x7C681;
inline constexpr uint32_t kCountAvailableHeroVariantsAt = 0x7CBDB;
inline constexpr uint32_t kUnlockHeroVariantAt = 0x7CBFB;
inline constexpr uint32_t kApplyUnlockCodeAt = 0x7CC2F;
inline constexpr uint32_t kGetHeroDefaultAssetNameAt = 0x7CD8E;
inline constexpr uint32_t kGetHeroAssetNameAt = 0x7CD9D;
inline constexpr uint32_t kSetHeroAssetNameAt = 0x7CDAB;

int32_t GetHeroVariant(int32_t i);
int32_t GetSelectedHeroVariant(int32_t i);
uint8_t SetHeroVariant(int32_t i, uint8_t variant);
uint8_t SetPendingHeroVariant(int32_t i, uint8_t value);
bool IsHeroVariantAvailable(int32_t i, uint8_t variant);
void ApplyPendingHeroRecordByte(int32_t i);
int32_t CountAvailableHeroVariants(int32_t i);
void UnlockHeroVariant(int32_t i, uint8_t variant);
void ApplyUnlockCode(X86Context& c, int32_t code, uint8_t flag);
uint32_t GetHeroDefaultAssetName(int32_t i);
uint32_t GetHeroAssetName(int32_t i);
void SetHeroAssetName(uint32_t value, int32_t i);
uint32_t SelectHeroAssetName(X86Context& c, uint32_t defaultName, int32_t i, int32_t kind, uint32_t record);

}  // namespace hero
