#pragma once
// Our own layer of the console's texture swizzle library.

#include <cstdint>

namespace swizzle {

// Copies the source rectangle {left, top, right, bottom} (whole source when 0) of a
// row-major image into a swizzled destination image of width x height texels at the
// destination point {x, y} (0: the origin).
void SwizzleRect(uint32_t source, uint32_t sourcePitch, uint32_t rect, uint32_t dest,
                 uint32_t width, uint32_t height, uint32_t point, uint32_t bytesPerTexel);

// Fills a texture header for memory the caller owns and returns the data size in bytes.
uint32_t SetTextureHeader(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                          uint32_t format, uint32_t pool, uint32_t header, uint32_t data,
                          uint32_t pitch);

}  // namespace swizzle
