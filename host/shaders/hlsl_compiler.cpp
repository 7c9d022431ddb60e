/*
 * Turns generated HLSL into DXBC bytecode through vkd3d-shader and then patches the result.
 * CompileWithVkd3d substitutes the infinity literal, compiles, copies the output and hands it to
 * RewriteMovesInContainer, which unpacks the container, runs the move rewrite on its program
 * tokens and packs it again if a move changed. Buffers and messages allocated by the library are
 * copied into standard containers and released with the library's own functions.
 */
#include "host/shaders/hlsl_compiler.h"

#include <vkd3d_shader.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports the sanitizer through __has_feature, GCC through __SANITIZE_ADDRESS__. The tests
// are nested because a preprocessor without __has_feature could not parse its call.
#define HVN_ADDRESS_SANITIZER 1
#endif
#endif
#if (defined(__SANITIZE_ADDRESS__) || defined(HVN_ADDRESS_SANITIZER)) && \
    __has_include(<sanitizer/lsan_interface.h>)
#include <sanitizer/lsan_interface.h>
// Declares an object, so leak reports stay off until the enclosing scope ends.
#define HVN_LEAKS_IGNORED_HERE() __lsan::ScopedDisabler leaks_ignored
#else
#define HVN_LEAKS_IGNORED_HERE() (void)0
#endif

namespace gpu {

std::string Vkd3dCompilerText(const std::string& text) {
  static constexpr char kInfinity[] = "1.#INF";
  std::string out;
  out.reserve(text.size());
  size_t from = 0;
  for (size_t at = text.find(kInfinity); at != std::string::npos; at = text.find(kInfinity, from)) {
    out.append(text, from, at - from);
    out += "asfloat(0x7f800000)";
    // sizeof counts the terminating zero, so the step is the literal's six characters.
    from = at + sizeof kInfinity - 1;
  }
  out.append(text, from, std::string::npos);
  return out;
}

size_t RewriteWholeRegisterMoves(std::span<uint32_t> program) {
  constexpr uint32_t kMov = 0x36, kCustomData = 0x35;
  // An operand of four components with one immediate index and no extended token; its
  // selection mode in bits 2..3 (0 mask, 1 swizzle) and the mask or swizzle from bit 4.
  auto plain = [](uint32_t operand, uint32_t mode) {
    return (operand & 3) == 2 && ((operand >> 2) & 3) == mode && ((operand >> 20) & 3) == 1 &&
           ((operand >> 22) & 7) == 0 && (operand >> 31) == 0;
  };
  // x, y, z, w at two bits each: 0xE4.
  constexpr uint32_t kIdentity = 0 | 1 << 2 | 2 << 4 | 3 << 6;
  size_t rewritten = 0;
  // Starts behind the version and length tokens.
  for (size_t i = 2; i < program.size();) {
    const uint32_t opcode = program[i] & 0x7FF;
    size_t length = (program[i] >> 24) & 0x7F;
    // Custom data keeps its length in the second token, not in the opcode token.
    if (opcode == kCustomData) length = i + 1 < program.size() ? program[i + 1] : 0;
    // A zero length would loop forever and an overlong one would leave the span; moves already
    // rewritten stay so.
    if (length == 0 || length > program.size() - i) break;
    // Five tokens are the opcode plus two each for destination and source. Extended opcodes and
    // operands, which carry modifiers, are left as they are.
    if (opcode == kMov && length == 5 && (program[i] >> 31) == 0 && plain(program[i + 1], 0) &&
        plain(program[i + 3], 1)) {
      const uint32_t mask = (program[i + 1] >> 4) & 15;
      uint32_t& source = program[i + 3];
      // A full mask needs no change, and an empty one has no first component for the search below
      // to find.
      if (mask != 0 && mask != 15 && ((source >> 4) & 0xFF) == kIdentity) {
        uint32_t first = 0;
        while (((mask >> first) & 1) == 0) ++first;
        uint32_t swizzle = 0;
        // Mask yzw is 14, so first is 1 and the swizzle becomes y, y, z, w: 0xE5 instead of 0xE4.
        for (uint32_t c = 0; c < 4; ++c) swizzle |= ((mask >> c) & 1 ? c : first) << (2 * c);
        source = (source & ~0xFF0u) | swizzle << 4;
        ++rewritten;
      }
    }
    i += length;
  }
  return rewritten;
}

namespace {

// The bytecode with its program's moves rewritten, the container's checksum made again.
bool RewriteMovesInContainer(std::vector<uint8_t>& bytecode, std::string& messages) {
  vkd3d_shader_code code{bytecode.data(), bytecode.size()};
  vkd3d_shader_dxbc_desc desc{};
  char* log = nullptr;
  if (vkd3d_shader_parse_dxbc(&code, 0, &desc, &log) < 0) {
    messages = log ? log : "the compiler's bytecode does not parse";
    vkd3d_shader_free_messages(log);
    return false;
  }
  vkd3d_shader_free_messages(log);
  std::vector<vkd3d_shader_dxbc_section_desc> sections(desc.sections, desc.sections + desc.section_count);
  // Declared outside the loop because the section points into it until serialization is done.
  std::vector<uint32_t> program;
  size_t rewritten = 0;
  for (vkd3d_shader_dxbc_section_desc& section : sections) {
    if (std::memcmp(&section.tag, "SHEX", 4) != 0 && std::memcmp(&section.tag, "SHDR", 4) != 0) continue;
    program.resize(section.data.size / 4);
    std::memcpy(program.data(), section.data.code, program.size() * 4);
    rewritten = RewriteWholeRegisterMoves(program);
    section.data = {program.data(), program.size() * 4};
  }
  bool ok = true;
  // With no move changed, the compiler's bytes and checksum are kept as they are.
  if (rewritten != 0) {
    vkd3d_shader_code out{};
    // Cleared because the earlier messages are already freed and this pointer is freed again
    // below.
    log = nullptr;
    ok = vkd3d_shader_serialize_dxbc(sections.size(), sections.data(), &out, &log) >= 0;
    if (ok) {
      const auto* p = static_cast<const uint8_t*>(out.code);
      std::vector<uint8_t> rebuilt(p, p + out.size);
      vkd3d_shader_free_shader_code(&out);
      // Replaced only now, since the parsed sections point into the old bytes.
      bytecode = std::move(rebuilt);
    } else {
      messages = log ? log : "the rewritten bytecode does not serialize";
    }
    vkd3d_shader_free_messages(log);
  }
  vkd3d_shader_free_dxbc(&desc);
  return ok;
}

}  // namespace

bool CompileWithVkd3d(const std::string& text, const char* entry, const char* profile,
                      std::vector<uint8_t>& bytecode, std::string& messages) {
  // The compiler's own notes on what it does not fold yet are not about the text.
  static std::once_flag quiet;
  // Runs once, before the first compile, because changing the environment is not thread-safe. A
  // value the user has set is kept.
  std::call_once(quiet, [] {
#ifdef _WIN32
    if (!std::getenv("VKD3D_SHADER_DEBUG")) _putenv_s("VKD3D_SHADER_DEBUG", "none");
#else
    setenv("VKD3D_SHADER_DEBUG", "none", 0);
#endif
  });
  // Must outlive the compile call, as info holds only a pointer to it.
  const std::string source = Vkd3dCompilerText(text);
  vkd3d_shader_hlsl_source_info hlsl{};
  hlsl.type = VKD3D_SHADER_STRUCTURE_TYPE_HLSL_SOURCE_INFO;
  hlsl.entry_point = entry;
  hlsl.profile = profile;
  vkd3d_shader_compile_info info{};
  info.type = VKD3D_SHADER_STRUCTURE_TYPE_COMPILE_INFO;
  info.next = &hlsl;
  info.source = {source.data(), source.size()};
  info.source_type = VKD3D_SHADER_SOURCE_HLSL;
  info.target_type = VKD3D_SHADER_TARGET_DXBC_TPF;
  info.log_level = VKD3D_SHADER_LOG_WARNING;
  vkd3d_shader_code out{};
  char* log = nullptr;
  // The compiler keeps a few parser allocations past a compile; they are its own.
  HVN_LEAKS_IGNORED_HERE();
  const int rc = vkd3d_shader_compile(&info, &out, &log);
  // Filled on success too, when the compiler has warnings.
  messages = log ? log : "";
  vkd3d_shader_free_messages(log);
  if (rc < 0) {
    if (messages.empty()) messages = "vkd3d-shader error " + std::to_string(rc);
    return false;
  }
  const auto* p = static_cast<const uint8_t*>(out.code);
  bytecode.assign(p, p + out.size);
  vkd3d_shader_free_shader_code(&out);
  return RewriteMovesInContainer(bytecode, messages);
}

// The static string is built once, and its pointer stays valid until the program exits.
const char* Vkd3dCompilerName() {
  // The library's own text names it ("vkd3d-shader 1.14 ..."); the name is added when it does not.
  static const std::string name = [] {
    const std::string version = vkd3d_shader_get_version(nullptr, nullptr);
    return version.starts_with("vkd3d-shader") ? version : "vkd3d-shader " + version;
  }();
  return name.c_str();
}

}  // namespace gpu
