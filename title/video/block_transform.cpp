/*
 * Turns the 64 16-bit coefficients of a block into 8x8 bytes in guest memory. The three guest
 * routines run Transform into a local 64-byte array first and store afterwards, so they differ
 * just in the dequantiser table and the store. Transform scales the coefficients during its column
 * pass, then runs the row pass and rounds. Nothing is kept between calls.
 */
#include "title/video/block_transform.h"

#include "host/runtime/bind.h"
#include "host/runtime/memory.h"
#include "title/video/entries.h"

namespace video {
namespace {

// The product wraps to 32 bits as unsigned, then shifts as signed. A factor of 2048 is 1.0, so
// 2896 scales by about 1.414.
int32_t Mul(int32_t a, int32_t k) { return int32_t(uint32_t(a) * uint32_t(k)) >> 11; }

// Works in place on eight values that lie stride apart, so all eight are loaded before the first
// store. Even inputs form e0 to e3, odd ones o4 to o7, and each output pair is a sum and a
// difference.
void Idct8(int32_t* v, uint32_t stride) {
  int32_t x0 = v[0], x1 = v[stride], x2 = v[2 * stride], x3 = v[3 * stride];
  int32_t x4 = v[4 * stride], x5 = v[5 * stride], x6 = v[6 * stride], x7 = v[7 * stride];
  auto add = [](int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); };
  auto sub = [](int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); };
  int32_t t10 = add(x0, x4), t11 = sub(x0, x4), t13 = add(x2, x6);
  int32_t t12 = sub(Mul(sub(x2, x6), 2896), t13);
  int32_t e0 = add(t10, t13), e3 = sub(t10, t13), e1 = add(t11, t12), e2 = sub(t11, t12);
  int32_t z13 = add(x5, x3), z10 = sub(x5, x3), z11 = add(x1, x7), z12 = sub(x1, x7);
  int32_t o7 = add(z11, z13);
  int32_t z5 = Mul(add(z10, z12), 3784);
  int32_t o6 = sub(add(Mul(sub(x3, x5), 5352), z5), o7);
  int32_t o5 = sub(Mul(sub(z11, z13), 2896), o6);
  int32_t o4 = add(sub(Mul(z12, 2217), z5), o5);
  v[0] = add(e0, o7);
  v[7 * stride] = sub(e0, o7);
  v[stride] = add(e1, o6);
  v[6 * stride] = sub(e1, o6);
  v[2 * stride] = add(e2, o5);
  v[5 * stride] = sub(e2, o5);
  v[4 * stride] = add(e3, o4);
  v[3 * stride] = sub(e3, o4);
}

// Runs both passes; out receives the 64 output bytes, row-major.
void Transform(uint32_t coefficients, uint32_t table, uint8_t* out) {
  int32_t work[64];
  for (uint32_t col = 0; col < 8; ++col) {
    bool acZero = true;
    for (uint32_t row = 0; row < 8; ++row) {
      int16_t k = int16_t(memory::Load16(coefficients + 2 * (8 * row + col)));
      work[8 * row + col] = Mul(k, int32_t(memory::Load32(table + 4 * (8 * row + col))));
      if (row != 0 && k != 0) acZero = false;
    }
    // With rows 1 to 7 zero, Idct8 would put its first input in all eight places, so the copy
    // gives the same result.
    if (acZero) {
      for (uint32_t row = 1; row < 8; ++row) work[8 * row + col] = work[col];
    } else {
      Idct8(work + col, 8);
    }
  }
  for (uint32_t row = 0; row < 8; ++row) {
    Idct8(work + 8 * row, 1);
    // Adding 127 rounds an exact half down: 128 gives 0 and 129 gives 1. The cast keeps the low
    // byte, so 0x13480 becomes 0x134 and is stored as 0x34.
    for (uint32_t col = 0; col < 8; ++col) out[8 * row + col] = uint8_t((uint32_t(work[8 * row + col]) + 127) >> 8);
  }
}

}  // namespace

// A table is 64 words, or 256 bytes, and there are 16 of them, so q runs from 0 to 15.
void BlockIdctPut(uint32_t dest, uint32_t pitch, uint32_t coefficients, uint32_t q) {
  uint8_t out[64];
  Transform(coefficients, IntraDequantTables + 256 * q, out);
  for (uint32_t row = 0; row < 8; ++row) {
    for (uint32_t col = 0; col < 8; ++col) memory::Store8(dest + row * pitch + col, out[8 * row + col]);
  }
}
GUEST_ROUTINE(kBlockIdctPutAt, BlockIdctPut, guest::Cdecl);

void BlockIdctPutDoubled(uint32_t dest, uint32_t pitch, uint32_t coefficients, uint32_t q) {
  uint8_t out[64];
  Transform(coefficients, IntraDequantTables + 256 * q, out);
  for (uint32_t row = 0; row < 8; ++row) {
    for (uint32_t col = 0; col < 8; ++col) {
      uint8_t v = out[8 * row + col];
      // Output row 3, column 5 fills rows 6 and 7, columns 10 and 11; dest needs room for 16 rows
      // of 16 bytes.
      uint32_t at = dest + 2 * row * pitch + 2 * col;
      memory::Store8(at, v);
      memory::Store8(at + 1, v);
      memory::Store8(at + pitch, v);
      memory::Store8(at + pitch + 1, v);
    }
  }
}
GUEST_ROUTINE(kBlockIdctPutDoubledAt, BlockIdctPutDoubled, guest::Cdecl);

void BlockIdctAdd(uint32_t dest, uint32_t pitch, uint32_t coefficients, uint32_t q, uint32_t prediction) {
  uint8_t out[64];
  Transform(coefficients, InterDequantTables + 256 * q, out);
  for (uint32_t row = 0; row < 8; ++row) {
    for (uint32_t col = 0; col < 8; ++col) {
      // The prediction is packed, eight bytes to a row, whatever the pitch of dest.
      uint8_t p = memory::Load8(prediction + 8 * row + col);
      memory::Store8(dest + row * pitch + col, uint8_t(p + out[8 * row + col]));
    }
  }
}
GUEST_ROUTINE(kBlockIdctAddAt, BlockIdctAdd, guest::Cdecl);

}  // namespace video
