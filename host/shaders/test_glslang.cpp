/*
 * Checks that glslang accepts a generated HLSL text by taking it through parse, link and SPIR-V
 * generation, stopping at the first step that fails. The SPIR-V itself is dropped; the caller gets
 * the verdict and the messages.
 */
#include "host/shaders/test_compiler.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>

#include <cstring>
#include <mutex>

namespace gpu::testing {

// The options glslangValidator takes from "-D -V -e main -S <stage>": HLSL source, Vulkan
// 1.0 rules, SPIR-V 1.0, client input version 100, default version 100, the default limits.
bool CompileWithGlslang(const std::string& text, const char* stage, std::string& messages) {
  static std::once_flag started;
  // glslang needs this before any shader object is made, and call_once makes other threads wait
  // until it is done.
  std::call_once(started, [] { glslang::InitializeProcess(); });
  // Any name other than "vert" or "frag" is compiled as a geometry shader, without an error.
  const EShLanguage language = std::strcmp(stage, "vert") == 0   ? EShLangVertex
                               : std::strcmp(stage, "frag") == 0 ? EShLangFragment
                                                                 : EShLangGeometry;
  const EShMessages rules = EShMessages(EShMsgSpvRules | EShMsgVulkanRules | EShMsgReadHlsl);
  glslang::TShader shader(language);
  const char* source = text.c_str();
  shader.setStrings(&source, 1);
  shader.setEntryPoint("main");
  shader.setEnvInput(glslang::EShSourceHlsl, language, glslang::EShClientVulkan, 100);
  shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_0);
  shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
  if (!shader.parse(GetDefaultResources(), 100, false, rules)) {
    messages = shader.getInfoLog();
    return false;
  }
  // Declared after shader, so it is destroyed first; the program refers to the shader it was
  // given.
  glslang::TProgram program;
  program.addShader(&shader);
  // Needed even for one stage, since getIntermediate below reads what linking produced.
  if (!program.link(rules)) {
    messages = program.getInfoLog();
    return false;
  }
  std::vector<unsigned> spirv;
  spv::SpvBuildLogger logger;
  glslang::GlslangToSpv(*program.getIntermediate(language), spirv, &logger);
  // Messages can hold text on success too, so the return value alone tells the outcome.
  messages = logger.getAllMessages();
  if (spirv.empty()) {
    messages += "no SPIR-V was made";
    return false;
  }
  return true;
}

}  // namespace gpu::testing
