#pragma once
// The program's own HLSL compiler: vkd3d-shader (built by scripts/setup.sh), a generated text
// to DXBC bytecode for shader model 5. It accepts every text the program generates, where
// Wine's compiler refuses most of them (ternaries, calls of a text's own functions); the
// program's compiler library (halvern_hlsl.dll) is built from it, and so are the tests'.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace gpu {

// The text vkd3d-shader is given for a generated text. The vertex programs' infinity literal,
// which the system's compiler reads and this one does not, becomes the same value spelt as a
// bit pattern; nothing else changes.
std::string Vkd3dCompilerText(const std::string& text);

// Wine 8's Direct3D 12 (the vkd3d inside it) runs a move between registers whose source
// swizzle is x, y, z, w as a copy of the whole register, whatever the destination's write
// mask, so "mov r0.yzw, r1.xyzw" also overwrites r0.x. Such a move is rewritten with the
// source components the mask leaves out set to the first one it keeps ("mov r0.yzw,
// r1.yyzw"), which reads the same on every device and is translated as written. Takes a
// shader program's tokens (version, length, instructions); returns how many moves it rewrote.
size_t RewriteWholeRegisterMoves(std::span<uint32_t> program);

// Compiles a generated text (through Vkd3dCompilerText) for a profile such as "ps_5_0", with
// its moves rewritten (RewriteWholeRegisterMoves). False with the compiler's messages when
// it refuses the text. Safe to call from several threads at once.
bool CompileWithVkd3d(const std::string& text, const char* entry, const char* profile,
                      std::vector<uint8_t>& bytecode, std::string& messages);

// The compiler's name and version, for messages.
const char* Vkd3dCompilerName();

}  // namespace gpu
