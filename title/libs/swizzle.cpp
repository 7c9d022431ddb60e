/*
 * Copies row-major guest images into swizzled textures and builds texture headers in guest memory.
 * Both routines are bound for stdcall guest callers and keep no state between calls. The copy
 * takes one source row at a time through a host buffer, then places each texel by its swizzled
 * offset.
 */
#include "title/libs/swizzle.h"
#include "title/libs/entries.h"

#include <algorithm>
#include <vector>

#include "host/gpu/resource.h"
#include "host/runtime/bind.h"
#include "host/runtime/memory.h"

namespace swizzle {

void SwizzleRect(uint32_t source, uint32_t sourcePitch, uint32_t rect, uint32_t dest,
                 uint32_t width, uint32_t height, uint32_t point, uint32_t bytesPerTexel) {
  // Bounds the destination to 4096 x 4096 x 16 bytes, 256 MiB, before any guest memory is read.
  if (bytesPerTexel == 0 || bytesPerTexel > 16 || width == 0 || height == 0 || width > 4096 ||
      height > 4096)
    return;
  int32_t left = 0, top = 0, right = int32_t(width), bottom = int32_t(height);
  if (rect) {
    left = int32_t(memory::Load32(rect)), top = int32_t(memory::Load32(rect + 4));
    right = int32_t(memory::Load32(rect + 8)), bottom = int32_t(memory::Load32(rect + 12));
  }
  int32_t px = point ? int32_t(memory::Load32(point)) : 0;
  int32_t py = point ? int32_t(memory::Load32(point + 4)) : 0;
  gpu::Swizzler s(width, height);
  const uint64_t destBytes = uint64_t(width) * height * bytesPerTexel;
  // The whole destination is mapped up front; if that fails, nothing is written.
  auto out = memory::HostSpan(dest, destBytes);
  if (!out) return;
  std::vector<uint8_t> row;
  for (int32_t y = top; y < bottom; ++y) {
    // Rows and texels are clipped separately: with width 4 and x = 3, a three-texel row keeps its
    // first texel and drops those at 4 and 5.
    int32_t dy = py + (y - top);
    if (dy < 0 || dy >= int32_t(height)) continue;
    uint32_t rowWidth = uint32_t(std::max(0, right - left));
    row.resize(size_t(rowWidth) * bytesPerTexel);
    uint64_t from = uint64_t(source) + uint64_t(uint32_t(y)) * sourcePitch + uint64_t(uint32_t(left)) * bytesPerTexel;
    // An unreadable source row is skipped and its destination texels keep their old contents;
    // later rows still copy.
    if (from > 0xFFFFFFFFull || !memory::CopyFromGuest(row.data(), uint32_t(from), row.size())) continue;
    for (uint32_t i = 0; i < rowWidth; ++i) {
      int32_t dx = px + int32_t(i);
      if (dx < 0 || dx >= int32_t(width)) continue;
      size_t to = size_t(s.Offset(uint32_t(dx), uint32_t(dy))) * bytesPerTexel;
      std::copy_n(&row[size_t(i) * bytesPerTexel], bytesPerTexel, out->data() + to);
    }
  }
}
GUEST_ROUTINE(0x18FDE2, SwizzleRect, guest::Stdcall);

uint32_t SetTextureHeader(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                          uint32_t format, uint32_t pool, uint32_t header, uint32_t data,
                          uint32_t pitch) {
  if (!header || width == 0 || height == 0) return 0;
  // Zero levels count as one.
  gpu::HeaderWords w = gpu::EncodeTextureFormat(width, height, 1, std::max(levels, 1u), format, false, pitch);
  gpu::ResourceHeader h{};
  h.common = 1u | uint32_t(gpu::ResourceType::kTexture) << gpu::kCommonTypeShift;
  h.data = data;
  h.format = w.format;
  h.size = w.size;
  memory::CopyToGuest(header, &h, sizeof h);
  // The size comes from decoding the finished header, so it follows the encoded pitch: 100 x 60 at
  // one byte and pitch 128 gives 7680. A header that does not decode returns 0 but stays written.
  auto desc = gpu::DecodeResourceHeader(h);
  return desc ? gpu::TextureByteSize(*desc) : 0;
}
GUEST_ROUTINE(libs::kSetTextureHeaderAt, SetTextureHeader, guest::Stdcall);

}  // namespace swizzle
