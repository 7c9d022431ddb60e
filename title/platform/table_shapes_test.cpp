#include "title/platform/table_shapes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace platform {
namespace {

using ::testing::HasSubstr;

void PutWord(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

// Each table of the device in a form the platform layer reads, and each way one can break it: the
// check names what is wrong, with the entry and the word it found there.
struct ShapeCase {
  const char* what;
  std::function<std::string(const std::vector<uint8_t>&)> check;
  std::function<std::vector<uint8_t>()> make;
  const char* problem;  // "" for a table that holds
};

// Register methods: state 0 at 0x304, state 59 at 0x348 with the highest method 0x1FFC at state 91.
std::vector<uint8_t> Methods() {
  std::vector<uint8_t> b(92 * 4, 0);
  PutWord(b, 0, 0x40304);
  PutWord(b, 4 * 59, 0x40348);
  PutWord(b, 4 * 91, 0x41FFC);
  return b;
}
// Masks: every state 92..135 a bit of its own, states 0..91 and 136..165 none.
std::vector<uint8_t> Masks(size_t entries, size_t first, size_t last) {
  std::vector<uint8_t> b(entries * 4, 0);
  for (size_t i = first; i <= last; ++i) PutWord(b, 4 * i, 1u << (i % 32));
  return b;
}
// Definitions: the first of one stage with a texture, the last of eight stages with every flag, the
// widest texture modes and the widest output words, the rest empty.
std::vector<uint8_t> Definitions() {
  std::vector<uint8_t> b(14 * 240, 0);
  PutWord(b, 212, 1);
  PutWord(b, 216, 1);
  PutWord(b, 13 * 240 + 212, 0x11108);
  PutWord(b, 13 * 240 + 216, 0xFFFFF);
  PutWord(b, 13 * 240 + 104 + 4 * 7, 0xFFFFF);
  PutWord(b, 13 * 240 + 180, 0xFFFFF);
  return b;
}
// Definitions as a game writes them: definition i of 1 + i % 8 stages, each stage's inputs naming
// registers in every byte (t0 * v0, then r0 and the constants), its outputs into r0 and r1 (the last
// stage's colour its CD product into v0), colour constants of full alpha, final inputs, one texture.
// Taken a word out of place, their counts and texture modes still read as counts and modes.
std::vector<uint8_t> GameDefinitions() {
  std::vector<uint8_t> b(14 * 240, 0);
  for (uint32_t i = 0; i < 14; ++i) {
    const size_t d = 240 * i;
    const uint32_t stages = 1 + i % 8;
    for (uint32_t s = 0; s < 8; ++s) {
      PutWord(b, d + 4 * s, 0x18141C11 + s);            // alpha inputs
      PutWord(b, d + 136 + 4 * s, 0x08040C01 + 0x100 * s);  // colour inputs
      PutWord(b, d + 104 + 4 * s, 0x000000C0 | (s % 2) << 8);
      PutWord(b, d + 180 + 4 * s, s == 7 ? 0x00000004 : 0x000040D0 | (s % 3) << 15);
    }
    for (uint32_t c = 0; c < 16; ++c) PutWord(b, d + 40 + 4 * c, 0xFF102030 + 0x10101 * (c + i));  // constants
    PutWord(b, d + 32, 0x0C0D0004);
    PutWord(b, d + 36, 0x00001C00);
    PutWord(b, d + 168, 0);
    PutWord(b, d + 172, 0xFF405060 + i);
    PutWord(b, d + 176, 0xFF605040 + i);
    PutWord(b, d + 212, stages | (i % 2 ? 0x1000 : 0));
    PutWord(b, d + 216, 1);
    PutWord(b, d + 220, 0x10 * (i % 3));
    PutWord(b, d + 224, 0);
    for (uint32_t c = 0; c < 3; ++c) PutWord(b, d + 228 + 4 * c, 0xFFFFFF00 - 0x100 * (c + i));
  }
  return b;
}
// The same bytes taken a word later (the record's start one word past the first definition's), or a
// word earlier (the word before it, a constant of the data before, first).
std::vector<uint8_t> AWordLate(std::vector<uint8_t> b) {
  b.erase(b.begin(), b.begin() + 4);
  b.insert(b.end(), {0x33, 0x22, 0x11, 0x00});
  return b;
}
std::vector<uint8_t> AWordEarly(std::vector<uint8_t> b) {
  b.insert(b.begin(), {0x78, 0x56, 0x34, 0x12});
  b.resize(14 * 240);
  return b;
}
// Display modes: widths from 1 to 8192 and heights of their own, flags set and not, a fifth word of
// its own in each.
std::vector<uint8_t> Modes() {
  std::vector<uint8_t> b(5 * 20, 0);
  const uint32_t widths[] = {1, 720, 1280, 1919, 8192}, heights[] = {8192, 576, 721, 1081, 1};
  for (size_t i = 0; i < 5; ++i) {
    PutWord(b, 20 * i, widths[i]);
    PutWord(b, 20 * i + 4, heights[i]);
    PutWord(b, 20 * i + 8, uint32_t(i % 2));
    PutWord(b, 20 * i + 12, uint32_t(i * 3));
    PutWord(b, 20 * i + 16, 0xA5A50000u + uint32_t(i));
  }
  return b;
}
// Programs: program 0 of 3 instructions, program 5 of the most (136), the others empty; each last
// instruction marked final, the block's room as the program takes it.
std::vector<uint8_t> Programs() {
  std::vector<uint8_t> b(12 * (4 + 136 * 16), 0);
  size_t at = 0;
  for (size_t k = 0; k < 12; ++k) {
    const size_t count = k == 0 ? 3 : k == 5 ? 136 : 0;
    b[at + 2] = uint8_t(count);
    b[at + 3] = uint8_t(count >> 8);
    for (size_t i = 0; i < 16 * count; ++i) b[at + 4 + i] = uint8_t(0x20 + i);
    at += 4 + 16 * count;
    if (count) b[at - 4] |= 1;
  }
  return b;
}

template <class F>
std::function<std::vector<uint8_t>()> Changed(std::function<std::vector<uint8_t>()> base, F change) {
  return [base = std::move(base), change] {
    std::vector<uint8_t> b = base();
    change(b);
    return b;
  };
}

TEST(TableShapes, EachTableIsTakenInItsOwnFormOnly) {
  auto renderMasks = [] { return Masks(166, 92, 135); };
  auto stageMasks = [] { return Masks(32, 12, 21); };
  const ShapeCase cases[] = {
      {"register methods", RegisterMethodTableShape, Methods, ""},
      {"a method of two registers", RegisterMethodTableShape,
       Changed(Methods, [](std::vector<uint8_t>& b) { PutWord(b, 4 * 7, 0x80304); }),
       "the entry of state 7, 0x00080304, is no register's method word"},
      {"a method not word-aligned", RegisterMethodTableShape,
       Changed(Methods, [](std::vector<uint8_t>& b) { PutWord(b, 4 * 91, 0x40302); }),
       "the entry of state 91, 0x00040302, is no register's method word"},
      {"a mask where a method belongs", RegisterMethodTableShape,
       Changed(Methods, [](std::vector<uint8_t>& b) { PutWord(b, 0, 0x10); }),
       "the entry of state 0, 0x00000010, is no register's method word"},
      {"no method at all", RegisterMethodTableShape, [] { return std::vector<uint8_t>(92 * 4, 0); },
       "no state has a register"},
      {"a short table of methods", RegisterMethodTableShape, [] { return std::vector<uint8_t>(91 * 4, 0); },
       "fewer than 92"},
      {"render-state masks", RenderStateMaskTableShape, renderMasks, ""},
      {"the first marked state marks nothing", RenderStateMaskTableShape,
       Changed(renderMasks, [](std::vector<uint8_t>& b) { PutWord(b, 4 * 92, 0); }),
       "the mask of state 92, 0x00000000, marks nothing"},
      {"the last marked state marks nothing", RenderStateMaskTableShape,
       Changed(renderMasks, [](std::vector<uint8_t>& b) { PutWord(b, 4 * 135, 0); }),
       "the mask of state 135, 0x00000000, marks nothing"},
      {"the register methods read as masks", RenderStateMaskTableShape,
       Changed(Methods, [](std::vector<uint8_t>& b) { b.resize(166 * 4, 0); }),
       "the mask of state 0, 0x00040304, marks something, though only 92 to 135 are marked by theirs"},
      {"texture-stage masks", TextureStageMaskTableShape, stageMasks, ""},
      {"type 21 marks nothing", TextureStageMaskTableShape,
       Changed(stageMasks, [](std::vector<uint8_t>& b) { PutWord(b, 4 * 21, 0); }),
       "the mask of type 21, 0x00000000, marks nothing"},
      {"the state before the marked ones has a mask", RenderStateMaskTableShape,
       Changed(renderMasks, [](std::vector<uint8_t>& b) { PutWord(b, 4 * 91, 0x10); }),
       "the mask of state 91, 0x00000010, marks something, though only 92 to 135 are marked by theirs"},
      {"the state after the marked ones has a mask", RenderStateMaskTableShape,
       Changed(renderMasks, [](std::vector<uint8_t>& b) { PutWord(b, 4 * 136, 0x20); }),
       "the mask of state 136, 0x00000020, marks something, though only 92 to 135 are marked by theirs"},
      {"the last state has a mask", RenderStateMaskTableShape,
       Changed(renderMasks, [](std::vector<uint8_t>& b) { PutWord(b, 4 * 165, 0x40); }),
       "the mask of state 165, 0x00000040, marks something"},
      {"non-zero words throughout (a text)", RenderStateMaskTableShape,
       [] { return std::vector<uint8_t>(166 * 4, 'a'); },
       "the mask of state 0, 0x61616161, marks something, though only 92 to 135 are marked by theirs"},
      {"type 11 has a mask", TextureStageMaskTableShape,
       Changed(stageMasks, [](std::vector<uint8_t>& b) { PutWord(b, 4 * 11, 0x100); }),
       "the mask of type 11, 0x00000100, marks something, though only 12 to 21 are marked by theirs"},
      {"type 22 has a mask", TextureStageMaskTableShape,
       Changed(stageMasks, [](std::vector<uint8_t>& b) { PutWord(b, 4 * 22, 0x200); }),
       "the mask of type 22, 0x00000200, marks something, though only 12 to 21 are marked by theirs"},
      {"pixel-shader definitions", PixelShaderDefinitionsShape, Definitions, ""},
      {"nine stages", PixelShaderDefinitionsShape,
       Changed(Definitions, [](std::vector<uint8_t>& b) { PutWord(b, 4 * 240 + 212, 9); }),
       "the combiner count of definition 4, 0x00000009, is no count of at most 8 stages and its flags"},
      {"a flag the count does not have", PixelShaderDefinitionsShape,
       Changed(Definitions, [](std::vector<uint8_t>& b) { PutWord(b, 212, 0x201); }),
       "the combiner count of definition 0, 0x00000201,"},
      {"a fifth texture mode", PixelShaderDefinitionsShape,
       Changed(Definitions, [](std::vector<uint8_t>& b) { PutWord(b, 13 * 240 + 216, 0x100000); }),
       "the texture modes of definition 13, 0x00100000, are not four 5-bit modes"},
      {"no stage in any definition", PixelShaderDefinitionsShape, [] { return std::vector<uint8_t>(14 * 240, 0); },
       "no definition has a combiner stage"},
      {"an output word of 21 bits", PixelShaderDefinitionsShape,
       Changed(Definitions, [](std::vector<uint8_t>& b) { PutWord(b, 6 * 240 + 104 + 4 * 3, 0x100000); }),
       "the alpha output of stage 3 of definition 6, 0x00100000, is no output word"},
      {"a colour output word of 32 bits", PixelShaderDefinitionsShape,
       Changed(Definitions, [](std::vector<uint8_t>& b) { PutWord(b, 2 * 240 + 180 + 4 * 7, 0x800000C0); }),
       "the colour output of stage 7 of definition 2, 0x800000C0, is no output word"},
      {"definitions as a game writes them", PixelShaderDefinitionsShape, GameDefinitions, ""},
      // A word late, the alpha outputs' last word is the colour inputs' first; a word early, the
      // alpha outputs' first is the constants' last.
      {"the definitions a word late", PixelShaderDefinitionsShape, [] { return AWordLate(GameDefinitions()); },
       "the alpha output of stage 7 of definition 0, 0x08040C01, is no output word"},
      {"the definitions a word early", PixelShaderDefinitionsShape, [] { return AWordEarly(GameDefinitions()); },
       "the alpha output of stage 0 of definition 0, 0xFF1F2F3F, is no output word"},
      {"display modes", DisplayModeTableShape, Modes, ""},
      {"a mode 0 wide", DisplayModeTableShape, Changed(Modes, [](std::vector<uint8_t>& b) { PutWord(b, 20 * 3, 0); }),
       "the width of mode 3, 0x00000000, is no display's width"},
      {"a mode wider than any display", DisplayModeTableShape,
       Changed(Modes, [](std::vector<uint8_t>& b) { PutWord(b, 20 * 1, 8193); }),
       "the width of mode 1, 0x00002001, is no display's width"},
      {"a mode of no lines", DisplayModeTableShape, Changed(Modes, [](std::vector<uint8_t>& b) { PutWord(b, 20 * 4 + 4, 0); }),
       "the height of mode 4, 0x00000000, is no display's height"},
      {"four modes", DisplayModeTableShape, Changed(Modes, [](std::vector<uint8_t>& b) { b.resize(99); }),
       "it holds fewer than 5 modes"},
      {"vertex programs", VertexProgramImagesShape, Programs, ""},
      {"a program of 137 instructions", VertexProgramImagesShape,
       Changed(Programs, [](std::vector<uint8_t>& b) { b[4 + 3 * 16 + 2] = 137; }),
       "program 1 has 137 instructions, more than 136"},
      {"a last instruction not final", VertexProgramImagesShape,
       Changed(Programs, [](std::vector<uint8_t>& b) { b[4 + 2 * 16 + 12] &= 0xFE; }),
       "the last instruction of program 0 is not marked final"},
      {"programs past the block", VertexProgramImagesShape,
       Changed(Programs, [](std::vector<uint8_t>& b) { b.resize(4 + 3 * 16 + 4 * 4 + 4 + 100 * 16); }),
       "program 5 runs past the block"},
      {"a program of type 0xFFFF", VertexProgramImagesShape,
       Changed(Programs, [](std::vector<uint8_t>& b) { b[0] = b[1] = 0xFF; }),
       "program 0 is of type 0xFFFF, which is no program's"},
      {"an empty program of type 0xFFFF", VertexProgramImagesShape,
       Changed(Programs, [](std::vector<uint8_t>& b) { b[4 + 3 * 16 + 3 * 4] = b[4 + 3 * 16 + 3 * 4 + 1] = 0xFF; }),
       "program 4 is of type 0xFFFF, which is no program's"},
      {"programs of types up to 0xFFFE", VertexProgramImagesShape, Changed(Programs, [](std::vector<uint8_t>& b) {
         b[0] = 0xFE;
         b[1] = 0xFF;
         b[4 + 3 * 16] = 0x78;
         b[4 + 3 * 16 + 1] = 0x20;
       }),
       ""},
      {"no program with instructions", VertexProgramImagesShape,
       [] { return std::vector<uint8_t>(12 * (4 + 136 * 16), 0); }, "no program has instructions"},
  };
  for (const ShapeCase& k : cases) {
    const std::string problem = k.check(k.make());
    if (std::string(k.problem).empty())
      EXPECT_EQ(problem, "") << k.what;
    else
      EXPECT_THAT(problem, HasSubstr(k.problem)) << k.what;
  }
}

}  // namespace
}  // namespace platform
