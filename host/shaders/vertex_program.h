#pragma once
// Translation of NV2A vertex programs into HLSL vertex shaders (vs_5_0, entry main), and
// the text pieces the fixed-function vertex shader shares with it.

#include <cstdint>
#include <span>
#include <string>

namespace gpu {

// Operands of a vertex instruction.
enum class VertexOperand { kA, kB, kC };

// The whole shader text of a program (four words an instruction). Never fails: every
// word pattern gives text.
std::string GenerateVertexProgramHlsl(std::span<const uint32_t> program, uint16_t input_mask,
                                      uint64_t layout_word);

// Input declarations and the opening of main for the attributes of the input mask; the
// layout word holds each attribute's 4-bit conversion code.
std::string VertexInputsHlsl(uint16_t input_mask, uint64_t layout_word);

// The text of one operand of an instruction (four words).
std::string FormatVertexOperand(std::span<const uint32_t, 4> instruction, VertexOperand operand,
                                uint16_t input_mask);

// The expression of a MAC operation over the operand texts (empty for operation 0).
std::string FormatMacExpression(uint32_t operation, const std::string& a, const std::string& b,
                                const std::string& c);
// The expression of an ILU operation over operand C (empty for operation 0).
std::string FormatIluExpression(uint32_t operation, const std::string& c);

// Shared with the fixed-function vertex shader.
const char* VertexPreludeHlsl();
const char* VertexRegisterDeclarationsHlsl();
const char* PositionEpilogueHlsl();

}  // namespace gpu
