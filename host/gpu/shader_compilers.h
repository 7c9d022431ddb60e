#pragma once
// The HLSL compilers the Direct3D 12 back end has: the system's (d3dcompiler_47.dll) and the
// program's own (halvern_hlsl.dll beside it, vkd3d-shader). Wine's compiler refuses most
// generated texts, so under Wine the program's own compiles first; elsewhere the system's
// does, and the program's own takes every text the system's refuses.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace gpu {

// Compiles a text for (entry, profile); false with the compiler's messages when it refuses it.
using HlslCompileFn = std::function<bool(const std::string& text, const char* entry, const char* profile,
                                         std::vector<uint8_t>& bytecode, std::string& messages)>;

struct HlslCompilers {
  HlslCompileFn system;  // empty: no system compiler
  HlslCompileFn own;     // empty: the program's own is missing
  bool ownFirst = false;  // under Wine
};

enum class CompiledBy { kNone, kSystem, kOwn };

// The first compiler of the order that accepts the text makes its bytecode. When every one
// refuses it (or there is none), kNone with each compiler's messages, named.
CompiledBy CompileHlslText(const HlslCompilers& compilers, const std::string& text, const char* entry,
                           const char* profile, std::vector<uint8_t>& bytecode, std::string& messages);

// The file name of the program's own compiler, beside the program.
inline constexpr char kOwnHlslCompilerFile[] = "halvern_hlsl.dll";

}  // namespace gpu
