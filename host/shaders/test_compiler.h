#pragma once
// The HLSL compilers the native tests use: vkd3d-shader (built by scripts/setup-deps.sh), a
// generated text to DXBC bytecode, as the system's compiler would make it; and glslang's HLSL
// front end (Debian's glslang-dev), which also takes geometry shaders.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace gpu::testing {

// The text the test compiler is given for a generated text. The vertex programs' infinity
// literal, which the system's compiler reads and this one does not, becomes the same value
// spelt as a bit pattern; nothing else changes.
std::string TestCompilerText(const std::string& text);

// Wine 8's Direct3D 12 (the vkd3d inside it) runs a move between registers whose source
// swizzle is x, y, z, w as a copy of the whole register, whatever the destination's write
// mask, so "mov r0.yzw, r1.xyzw" also overwrites r0.x. Such a move is rewritten with the
// source components the mask leaves out set to the first one it keeps ("mov r0.yzw,
// r1.yyzw"), which reads the same and is translated as written. Takes a shader program's
// tokens (version, length, instructions); returns how many moves it rewrote.
size_t RewriteWholeRegisterMoves(std::span<uint32_t> program);

// Compiles a generated text (through TestCompilerText) for a profile such as "ps_5_0", with
// its moves rewritten (RewriteWholeRegisterMoves). False with the compiler's messages when
// it refuses the text.
bool CompileForTests(const std::string& text, const char* entry, const char* profile,
                     std::vector<uint8_t>& bytecode, std::string& messages);

// The compiler's name and version, for messages.
const char* TestCompilerName();

// Compiles a generated text as it is with glslang, for a stage "vert", "frag" or "geom", to
// SPIR-V for Vulkan, as glslangValidator does with -D -V -e main -S <stage>. False with
// glslang's messages when it refuses the text. Safe to call from several threads at once.
bool CompileWithGlslang(const std::string& text, const char* stage, std::string& messages);

}  // namespace gpu::testing
