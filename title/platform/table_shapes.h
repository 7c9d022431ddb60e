#pragma once
// The shapes of the device's tables and programs that the image gives: a record taken from the
// player's image only when it holds the form the platform layer reads it in (game_data.h's record
// checks). Each check answers "" when the bytes hold, else what is wrong.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace platform {
namespace shapes_detail {

inline uint32_t ShapeWordAt(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v = 0;
  if (at + 4 <= b.size()) std::memcpy(&v, b.data() + at, 4);
  return v;
}

inline std::string ShapeEntryProblem(const char* what, size_t index, uint32_t word, const char* problem) {
  char text[160];
  std::snprintf(text, sizeof text, "%s %zu, 0x%08X, %s", what, index, word, problem);
  return text;
}

// A table of `entries` masks, one per state, of which only the states first..last are marked by
// theirs: each of those holds at least one bit, and every other state's is 0 (a change of such a
// state reaches the device another way and marks nothing).
inline std::string DirtyMaskTableShape(const std::vector<uint8_t>& bytes, size_t entries, size_t first, size_t last,
                                       const char* what) {
  if (bytes.size() < 4 * entries) return "it holds fewer than " + std::to_string(entries) + " masks";
  for (size_t i = 0; i < entries; ++i) {
    const uint32_t mask = ShapeWordAt(bytes, 4 * i);
    if (i >= first && i <= last && mask == 0) return ShapeEntryProblem(what, i, 0, "marks nothing");
    if ((i < first || i > last) && mask != 0) {
      char problem[96];
      std::snprintf(problem, sizeof problem, "marks something, though only %zu to %zu are marked by theirs", first, last);
      return ShapeEntryProblem(what, i, mask, problem);
    }
  }
  return "";
}

}  // namespace shapes_detail

// The library's register methods of render states 0 to 91: each word one register's method word
// (0x40000 + a word-aligned method below 0x2000, the form the register write takes) or 0 for a state
// the library gives no register, at least one of them a method.
inline std::string RegisterMethodTableShape(const std::vector<uint8_t>& bytes) {
  constexpr size_t kEntries = 92;
  if (bytes.size() < 4 * kEntries) return "it holds fewer than 92 methods";
  bool any = false;
  for (size_t i = 0; i < kEntries; ++i) {
    const uint32_t w = shapes_detail::ShapeWordAt(bytes, 4 * i);
    if (w == 0) continue;
    if ((w & ~0x1FFCu) != 0x40000)
      return shapes_detail::ShapeEntryProblem("the entry of state", i, w, "is no register's method word");
    any = true;
  }
  return any ? "" : "no state has a register";
}

// The dirty masks of render states 0 to 165, of which states 92 to 135 are marked by theirs: each of
// those a mask of at least one bit (a state whose mask is 0 would never reach the device), the
// others 0.
inline std::string RenderStateMaskTableShape(const std::vector<uint8_t>& bytes) {
  return shapes_detail::DirtyMaskTableShape(bytes, 166, 92, 135, "the mask of state");
}

// The dirty masks of texture-stage states 0 to 31, of which types 12 to 21 are marked by theirs (the
// others 0).
inline std::string TextureStageMaskTableShape(const std::vector<uint8_t>& bytes) {
  return shapes_detail::DirtyMaskTableShape(bytes, 32, 12, 21, "the mask of type");
}

// The fourteen pixel-shader definitions of 240 bytes: each one's combiner count at most 8 stages
// with only its three flag bits beside it (0x100, 0x1000, 0x10000), its texture modes four 5-bit
// fields, and the output words of its eight stages' alpha (bytes 104..135) and colour (180..211)
// portions the 20 bits an output word has (destinations, products, mux, mapping, blue into alpha);
// at least one of them has a stage. The words around them (the input words, whose top byte is an
// input's, and the constants, colours of four bytes) do not fit there, so a record taken a word or
// more out of place is refused.
inline std::string PixelShaderDefinitionsShape(const std::vector<uint8_t>& bytes) {
  constexpr size_t kDefinitions = 14, kSize = 240, kCombinerCount = 212, kTextureModes = 216;
  constexpr size_t kAlphaOutputs = 104, kColourOutputs = 180, kStageCount = 8;
  constexpr uint32_t kStages = 0xFF, kCountFlags = 0x100 | 0x1000 | 0x10000, kOutputBits = 0xFFFFF;
  if (bytes.size() < kDefinitions * kSize) return "it holds fewer than 14 definitions";
  bool any = false;
  for (size_t i = 0; i < kDefinitions; ++i) {
    for (size_t s = 0; s < kStageCount; ++s)
      for (const auto& [at, portion] : {std::pair{kAlphaOutputs, "alpha"}, std::pair{kColourOutputs, "colour"}}) {
        const uint32_t output = shapes_detail::ShapeWordAt(bytes, i * kSize + at + 4 * s);
        if (output & ~kOutputBits) {
          char what[80];
          std::snprintf(what, sizeof what, "the %s output of stage %zu of definition", portion, s);
          return shapes_detail::ShapeEntryProblem(what, i, output, "is no output word (bits above the 20 it has)");
        }
      }
    const uint32_t count = shapes_detail::ShapeWordAt(bytes, i * kSize + kCombinerCount),
                   modes = shapes_detail::ShapeWordAt(bytes, i * kSize + kTextureModes);
    if ((count & kStages) > 8 || (count & ~(kStages | kCountFlags)) != 0)
      return shapes_detail::ShapeEntryProblem("the combiner count of definition", i, count,
                                              "is no count of at most 8 stages and its flags");
    if (modes >> 20)
      return shapes_detail::ShapeEntryProblem("the texture modes of definition", i, modes, "are not four 5-bit modes");
    any = any || (count & kStages) != 0;
  }
  return any ? "" : "no definition has a combiner stage";
}

// The twelve vertex programs back to back ({16-bit type, 16-bit instruction count, 16-byte
// instructions}): each of a type other than 0xFFFF (every bit set, as a declaration's end token and
// unwritten bytes read, no program's type) and of at most 136 instructions, all within the block, and
// one that has instructions ends with an instruction marked final; at least one of them has
// instructions.
inline std::string VertexProgramImagesShape(const std::vector<uint8_t>& bytes) {
  constexpr size_t kPrograms = 12, kMostInstructions = 136, kInstructionBytes = 16;
  constexpr size_t kNoType = 0xFFFF;
  size_t at = 0;
  bool any = false;
  for (size_t i = 0; i < kPrograms; ++i) {
    if (at + 4 > bytes.size()) return "program " + std::to_string(i) + " lies past the block";
    const size_t type = size_t(bytes[at]) | size_t(bytes[at + 1]) << 8;
    const size_t count = size_t(bytes[at + 2]) | size_t(bytes[at + 3]) << 8;
    if (type == kNoType) return "program " + std::to_string(i) + " is of type 0xFFFF, which is no program's";
    if (count > kMostInstructions)
      return "program " + std::to_string(i) + " has " + std::to_string(count) + " instructions, more than 136";
    const size_t end = at + 4 + kInstructionBytes * count;
    if (end > bytes.size()) return "program " + std::to_string(i) + " runs past the block";
    if (count && !(shapes_detail::ShapeWordAt(bytes, end - 4) & 1))
      return "the last instruction of program " + std::to_string(i) + " is not marked final";
    any = any || count;
    at = end;
  }
  return any ? "" : "no program has instructions";
}

// The five display modes of 20 bytes: each one's width and height a size a display has (1 to 8192
// pixels and lines); its flags are any words (non-zero: set), its fifth word no routine reads.
inline std::string DisplayModeTableShape(const std::vector<uint8_t>& bytes) {
  constexpr size_t kModes = 5, kSize = 20;
  constexpr uint32_t kLargest = 8192;
  if (bytes.size() < kModes * kSize) return "it holds fewer than 5 modes";
  for (size_t i = 0; i < kModes; ++i) {
    const uint32_t width = shapes_detail::ShapeWordAt(bytes, i * kSize), height = shapes_detail::ShapeWordAt(bytes, i * kSize + 4);
    if (width == 0 || width > kLargest)
      return shapes_detail::ShapeEntryProblem("the width of mode", i, width, "is no display's width");
    if (height == 0 || height > kLargest)
      return shapes_detail::ShapeEntryProblem("the height of mode", i, height, "is no display's height");
  }
  return "";
}

}  // namespace platform
