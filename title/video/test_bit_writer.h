#pragma once
// Tests' writer of the kit's bit streams: values go in from bit 0 of each little-endian
// word upwards.

#include <cstdint>
#include <vector>

namespace video_testing {

class BitWriter {
 public:
  BitWriter& Put(uint32_t value, uint32_t bits) {
    for (uint32_t i = 0; i < bits; ++i) {
      if (used_ % 32 == 0) words_.push_back(0);
      words_.back() |= (i < 32 ? (value >> i) & 1u : 0u) << (used_ % 32);
      ++used_;
    }
    return *this;
  }
  BitWriter& Zeros(uint32_t bits) { return Put(0, bits); }
  uint32_t used() const { return used_; }
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> b;
    for (uint32_t w : words_) {
      for (uint32_t i = 0; i < 4; ++i) b.push_back(uint8_t(w >> (8 * i)));
    }
    for (int i = 0; i < 16; ++i) b.push_back(0);
    return b;
  }

 private:
  std::vector<uint32_t> words_;
  uint32_t used_ = 0;
};

}  // namespace video_testing
