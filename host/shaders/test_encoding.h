/*
 * Packs named instruction fields into the four-word form of a vertex-program instruction. A test
 * fills VpInstruction values, and Program runs Encode on each in order and joins the words into
 * one vector.
 */
#pragma once
// Test helpers: vertex-program instructions from their fields, so tests read as the
// instruction they build rather than as hex words.

#include <array>
#include <cstdint>
#include <vector>

namespace gpu::testing {

enum Select : uint32_t { kConstant = 0, kTemporary = 1, kInput = 2 };

struct VpOperand {
  uint32_t select = kTemporary;
  uint32_t temporary = 0;
  bool negate = false;
  // Two bits per component when packed; the default 0, 1, 2, 3 becomes 0x1B in operand a.
  std::array<uint32_t, 4> swizzle = {0, 1, 2, 3};
};

struct VpInstruction {
  uint32_t mac = 0, ilu = 0;
  uint32_t constant = 0, input = 0;
  VpOperand a, b, c;
  uint32_t mac_mask = 0, temporary = 0, ilu_mask = 0;
  uint32_t output_mask = 0;
  bool output_register = false;
  uint32_t output_address = 0;
  bool output_from_ilu = false;
  bool relative = false;
  bool final = false;

  // Fields are shifted but not masked, so a value too wide for its place would spill into its
  // neighbour: input has four bits, 0 to 15, below constant.
  std::array<uint32_t, 4> Encode() const {
    uint32_t w1 = ilu << 25 | mac << 21 | constant << 13 | input << 9 | uint32_t(a.negate) << 8 |
                  a.swizzle[0] << 6 | a.swizzle[1] << 4 | a.swizzle[2] << 2 | a.swizzle[3];
    uint32_t w2 = a.temporary << 28 | a.select << 26 | uint32_t(b.negate) << 25 | b.swizzle[0] << 23 |
                  b.swizzle[1] << 21 | b.swizzle[2] << 19 | b.swizzle[3] << 17 | b.temporary << 13 |
                  b.select << 11 | uint32_t(c.negate) << 10 | c.swizzle[0] << 8 | c.swizzle[1] << 6 |
                  c.swizzle[2] << 4 | c.swizzle[3] << 2 | c.temporary >> 2;
    // Operand c's temporary straddles two words: 13 (binary 1101) leaves 3 in the low bits of w2
    // and 1 in the top bits of w3.
    uint32_t w3 = (c.temporary & 3) << 30 | c.select << 28 | mac_mask << 24 | temporary << 20 |
                  ilu_mask << 16 | output_mask << 12 | uint32_t(output_register) << 11 |
                  output_address << 3 | uint32_t(output_from_ilu) << 2 | uint32_t(relative) << 1 |
                  uint32_t(final);
    return {0, w1, w2, w3};
  }
};

// Two instructions give eight words, and an empty list gives none. The final flag is not added
// here, so the caller sets it on the last instruction.
inline std::vector<uint32_t> Program(std::initializer_list<VpInstruction> instructions) {
  std::vector<uint32_t> words;
  for (const VpInstruction& in : instructions)
    for (uint32_t w : in.Encode()) words.push_back(w);
  return words;
}

}  // namespace gpu::testing
