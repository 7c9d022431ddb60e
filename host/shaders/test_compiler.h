#pragma once
// The HLSL compilers the native tests use: vkd3d-shader, the program's own compiler, a
// generated text to DXBC bytecode; and glslang's HLSL front end (Debian's glslang-dev), which
// also takes geometry shaders.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/shaders/hlsl_compiler.h"

namespace gpu::testing {

// The tests compile as the program's own compiler does (host/shaders/hlsl_compiler.h).
inline std::string TestCompilerText(const std::string& text) { return Vkd3dCompilerText(text); }
inline size_t RewriteWholeRegisterMoves(std::span<uint32_t> program) { return gpu::RewriteWholeRegisterMoves(program); }
inline bool CompileForTests(const std::string& text, const char* entry, const char* profile,
                            std::vector<uint8_t>& bytecode, std::string& messages) {
  return CompileWithVkd3d(text, entry, profile, bytecode, messages);
}
inline const char* TestCompilerName() { return Vkd3dCompilerName(); }

// Compiles a generated text as it is with glslang, for a stage "vert", "frag" or "geom", to
// SPIR-V for Vulkan, as glslangValidator does with -D -V -e main -S <stage>. False with
// glslang's messages when it refuses the text. Safe to call from several threads at once.
bool CompileWithGlslang(const std::string& text, const char* stage, std::string& messages);

}  // namespace gpu::testing
