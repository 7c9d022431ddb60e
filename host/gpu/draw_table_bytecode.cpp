// Compiles the shader texts of the Direct3D 12 draw table and of the random pixel cases with
// the test compiler (vkd3d-shader) into the bytecode file the draw tests under Wine read:
//   draw_table_bytecode <output file>
// Part of the native build; the Windows build's draw tests name the file it writes.

#include <cstdio>
#include <string>

#include "host/gpu/test_draw_table.h"
#include "host/gpu/test_random_pixels.h"
#include "host/shaders/declarations.h"
#include "host/shaders/keys.h"
#include "host/shaders/test_compiler.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: draw_table_bytecode <output file>\n");
    return 2;
  }
  gpu::SetCurrentShaderHooks(nullptr);
  gpu::testing::BytecodeByKey shaders;
  int failures = 0;
  auto compile = [&](const std::string& name, const std::string& vertex, const std::string& pixel) {
    for (auto [text, profile] : {std::pair{&vertex, "vs_5_0"}, std::pair{&pixel, "ps_5_0"}}) {
      uint64_t key = gpu::CompiledShaderKey(profile, "main", *text);
      if (shaders.count(key)) continue;
      std::vector<uint8_t> bytecode;
      std::string messages;
      if (!gpu::testing::CompileForTests(*text, "main", profile, bytecode, messages)) {
        std::fprintf(stderr, "%s: %s text refused by %s:\n%s\n%s\n", name.c_str(), profile,
                     gpu::testing::TestCompilerName(), messages.c_str(), text->c_str());
        ++failures;
        continue;
      }
      shaders[key] = std::move(bytecode);
    }
  };
  for (const gpu::testing::DrawTableRow& row : gpu::testing::DrawTableRows()) {
    auto [vertex, pixel] = gpu::testing::TableTexts(row);
    compile(row.name, vertex, pixel);
  }
  for (const gpu::testing::RandomPixelCase& c :
       gpu::testing::RandomPixelCases(gpu::testing::kRandomPixelSeed, gpu::testing::kRandomPixelCases)) {
    auto [vertex, pixel] = gpu::testing::RandomCaseTexts(c);
    compile("random pixel case " + std::to_string(c.index), vertex, pixel);
  }
  if (failures != 0) return 1;
  if (!gpu::testing::WriteBytecodeFile(argv[1], shaders)) {
    std::fprintf(stderr, "draw_table_bytecode: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
