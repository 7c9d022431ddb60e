/*
 * Tries up to two HLSL compilers in the chosen order and returns the bytecode of the first that
 * yields any, gathering the refusals in case none does.
 */
#include "host/gpu/shader_compilers.h"

namespace gpu {

CompiledBy CompileHlslText(const HlslCompilers& compilers, const std::string& text, const char* entry,
                           const char* profile, std::vector<uint8_t>& bytecode, std::string& messages) {
  struct Step {
    const HlslCompileFn* compile;
    CompiledBy by;
    const char* name;
  };
  const Step system{&compilers.system, CompiledBy::kSystem, "the system's compiler"};
  const Step own{&compilers.own, CompiledBy::kOwn, kOwnHlslCompilerFile};
  const Step order[2] = {compilers.ownFirst ? own : system, compilers.ownFirst ? system : own};
  messages.clear();
  bool any = false;
  for (const Step& step : order) {
    if (!*step.compile) continue;
    any = true;
    std::vector<uint8_t> made;
    std::string said;
    // Success without bytes counts as a refusal too, reported as "no bytecode" if the compiler
    // said nothing.
    if ((*step.compile)(text, entry, profile, made, said) && !made.empty()) {
      bytecode = std::move(made);
      // Drops the refusal of a compiler tried earlier, so success leaves no messages.
      messages.clear();
      return step.by;
    }
    if (!messages.empty()) messages += "\n";
    messages += std::string(step.name) + ": " + (said.empty() ? "no bytecode" : said);
  }
  bytecode.clear();
  if (!any) messages = "no compiler";
  return CompiledBy::kNone;
}

}  // namespace gpu
