/*
 * Turns generated HLSL into DXBC bytecode in memory through vkd3d-shader. CompileForTests first
 * passes the text through TestCompilerText, then compiles the result and copies bytecode and
 * messages into the caller's containers, so no library buffer outlives the call.
 */
#include "host/shaders/test_compiler.h"

#include <vkd3d_shader.h>

#include <cstdlib>
#include <mutex>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HVN_ADDRESS_SANITIZER 1
#endif
#endif
#if (defined(__SANITIZE_ADDRESS__) || defined(HVN_ADDRESS_SANITIZER)) && \
    __has_include(<sanitizer/lsan_interface.h>)
#include <sanitizer/lsan_interface.h>
// The object lasts to the end of the enclosing block, so leak tracking stays off for the rest of
// the function that uses the macro.
#define HVN_LEAKS_IGNORED_HERE() __lsan::ScopedDisabler leaks_ignored
#else
#define HVN_LEAKS_IGNORED_HERE() (void)0
#endif

namespace gpu::testing {

std::string TestCompilerText(const std::string& text) {
  static constexpr char kInfinity[] = "1.#INF";
  std::string out;
  out.reserve(text.size());
  size_t from = 0;
  for (size_t at = text.find(kInfinity); at != std::string::npos; at = text.find(kInfinity, from)) {
    out.append(text, from, at - from);
    out += "asfloat(0x7f800000)";
    // sizeof counts the terminating zero, hence the minus one: in "x=1.#INF;" the match is at 2
    // and copying resumes at 8, the semicolon.
    from = at + sizeof kInfinity - 1;
  }
  out.append(text, from, std::string::npos);
  return out;
}

bool CompileForTests(const std::string& text, const char* entry, const char* profile,
                     std::vector<uint8_t>& bytecode, std::string& messages) {
  // The compiler's own notes on what it does not fold yet are not about the text.
  static std::once_flag quiet;
  // The last argument 0 keeps a value already set in the environment.
  std::call_once(quiet, [] { setenv("VKD3D_SHADER_DEBUG", "none", 0); });
  const std::string source = TestCompilerText(text);
  vkd3d_shader_hlsl_source_info hlsl{};
  hlsl.type = VKD3D_SHADER_STRUCTURE_TYPE_HLSL_SOURCE_INFO;
  hlsl.entry_point = entry;
  hlsl.profile = profile;
  vkd3d_shader_compile_info info{};
  info.type = VKD3D_SHADER_STRUCTURE_TYPE_COMPILE_INFO;
  info.next = &hlsl;
  // This points into source without copying, so source has to live until the compile returns.
  info.source = {source.data(), source.size()};
  info.source_type = VKD3D_SHADER_SOURCE_HLSL;
  info.target_type = VKD3D_SHADER_TARGET_DXBC_TPF;
  info.log_level = VKD3D_SHADER_LOG_WARNING;
  vkd3d_shader_code out{};
  char* log = nullptr;
  // The compiler keeps a few parser allocations past a compile; they are its own.
  HVN_LEAKS_IGNORED_HERE();
  const int rc = vkd3d_shader_compile(&info, &out, &log);
  messages = log ? log : "";
  vkd3d_shader_free_messages(log);
  // On failure bytecode keeps whatever the caller had in it; only messages changes.
  if (rc < 0) {
    if (messages.empty()) messages = "vkd3d-shader error " + std::to_string(rc);
    return false;
  }
  const auto* p = static_cast<const uint8_t*>(out.code);
  bytecode.assign(p, p + out.size);
  vkd3d_shader_free_shader_code(&out);
  return true;
}

const char* TestCompilerName() {
  // The static string keeps the returned pointer valid after the call.
  static const std::string name = std::string("vkd3d-shader ") + vkd3d_shader_get_version(nullptr, nullptr);
  return name.c_str();
}

}  // namespace gpu::testing
