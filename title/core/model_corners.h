#pragma once
// The corners of one part of a model: the eight corners of the part's bounds record, for the
// rigid bodies' floor contacts.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/globals.h"

namespace core {

inline constexpr uint32_t kModelPartCornersAt = dispatch::TitleEntry(8, 0xB02);

// Eight corners of three signed 16-bit coordinates each.
inline constexpr uint32_t kModelCornerCount = 8;
inline constexpr uint32_t kModelCornerRecordSize = kModelCornerCount * 6;
// The record the routine fills and returns; the caller reads it before it asks for the next part.
GUEST_UNLOCATED_DATA(kModelCornerRecord, 8, 0xF8000, kModelCornerRecordSize);

uint32_t ModelPartCorners(uint32_t model, int32_t part);

}  // namespace core

// One view of each routine here that files of other folders or families call, named after
// the routine, with its owner's contract; callers use these rather than views of their own.
namespace core {

inline constexpr guest::Entry<kModelPartCornersAt, guest::Cdecl,
                              uint32_t(uint32_t model, int32_t part)>
    kModelPartCorners;

}  // namespace core
