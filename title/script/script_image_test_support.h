#pragma once
// Hand-assembled script images for the script machine's tests: a header, tables of 24-byte
// records, code and data as cells, and a stack area, built in the fixture's scratch memory.

#include <cstdint>
#include <string>
#include <vector>

#include "host/runtime/memory.h"
#include "host/testing/guest_test.h"
#include "title/script/script_machine.h"

namespace testing_script {

// Routines of the tests' own (command handlers, hooks) stand at entries of the script
// block kept for tests.
inline constexpr uint32_t ScriptTestRoutine(uint32_t k) { return script::ScriptEntry(0x5F0 + k); }

struct ScriptImageSpec {
  std::vector<std::pair<std::string, int32_t>> publics;  // name, code offset
  std::vector<std::string> natives;
  std::vector<uint32_t> code;
  std::vector<uint32_t> data;
  int32_t main = -1;
  int32_t stackBytes = 1024;
  int8_t fileVersion = 7;
  int8_t amxVersion = 7;
};

struct ScriptImage {
  uint32_t image = 0;
  uint32_t code = 0;  // guest address of the code section
  uint32_t data = 0;  // guest address of the data section
  int32_t codeSize = 0;
  int32_t dataSize = 0;
  uint32_t natives = 0;  // first import record
};

inline ScriptImage BuildScriptImage(testing_guest::GuestTest& t, const ScriptImageSpec& s) {
  constexpr int32_t kRecord = 24;
  const int32_t publics = 56;
  const int32_t natives = publics + kRecord * int32_t(s.publics.size());
  const int32_t libraries = natives + kRecord * int32_t(s.natives.size());
  const int32_t cod = libraries;
  const int32_t dat = cod + 4 * int32_t(s.code.size());
  const int32_t hea = dat + 4 * int32_t(s.data.size());
  const int32_t stp = hea + s.stackBytes;
  const uint32_t image = t.Alloc(uint32_t(stp));
  auto& h = memory::Ref<script::ScriptImageHeader>(image);
  h.size = stp;
  h.magic = script::kScriptMagic;
  h.file_version = s.fileVersion;
  h.amx_version = s.amxVersion;
  h.defsize = kRecord;
  h.cod = cod;
  h.dat = dat;
  h.hea = hea;
  h.stp = stp;
  h.cip = s.main;
  h.publics = publics;
  h.natives = natives;
  h.libraries = h.pubvars = h.tags = h.nametable = libraries;
  auto record = [&](int32_t at, uint32_t word, const std::string& name) {
    memory::Store32(image + uint32_t(at), word);
    memory::WriteGuestCString(image + uint32_t(at) + 4, name, 20);
  };
  for (size_t i = 0; i < s.publics.size(); ++i)
    record(publics + kRecord * int32_t(i), uint32_t(s.publics[i].second), s.publics[i].first);
  for (size_t i = 0; i < s.natives.size(); ++i) record(natives + kRecord * int32_t(i), 0, s.natives[i]);
  for (size_t i = 0; i < s.code.size(); ++i) memory::Store32(image + uint32_t(cod) + 4 * uint32_t(i), s.code[i]);
  for (size_t i = 0; i < s.data.size(); ++i) memory::Store32(image + uint32_t(dat) + 4 * uint32_t(i), s.data[i]);
  return {image, image + uint32_t(cod), image + uint32_t(dat), dat - cod, hea - dat, image + uint32_t(natives)};
}

// A zeroed module in scratch memory initialised from the image; returns the module.
inline uint32_t InitScriptModule(testing_guest::GuestTest& t, const ScriptImage& img) {
  const uint32_t module = t.Alloc(sizeof(script::ScriptModule));
  t.Call<guest::Cdecl, int32_t(uint32_t, uint32_t)>(script::kScriptModuleInitAt, module, img.image);
  return module;
}

// Instruction numbers the tests assemble with.
enum : uint32_t {
  LOAD_PRI = 1, CONST_PRI = 11, CONST_ALT = 12, ADDR_PRI = 13, STOR_PRI = 15, STOR_ALT = 16, LCTRL = 31,
  SCTRL = 32, PUSH_PRI = 36, PUSH_C = 39, POP_PRI = 42, STACK = 44, HEAP = 45, PROC = 46, RET = 47,
  RETN = 48, CALL = 49, JUMP = 51, JZER = 53, SDIV = 73, SDIV_ALT = 74, UDIV = 76, ADD_C = 87,
  MOVS = 117, CMPS = 118, FILL = 119, HALT = 120, BOUNDS = 121, SYSREQ_PRI = 122, SYSREQ_C = 123,
  JUMP_PRI = 128, NOP = 134, SWITCH = 129, CASETBL = 130, SYSREQ_D = 135,
};

// A fixture for command handlers: a module of one HALT whose 16 data cells hold the texts
// the commands are given, and an argument block the handler reads.
class ScriptCommandTest : public testing_guest::GuestTest {
 protected:
  void SetUpModule(uint32_t argBytes) {
    ScriptImageSpec s;
    s.code = {HALT, 0};
    s.data = std::vector<uint32_t>(16, 0);
    img = BuildScriptImage(*this, s);
    module = InitScriptModule(*this, img);
    args = Alloc(argBytes);
  }
  // Puts a text into the module's data, a character a cell, with its terminator.
  void PutText(const std::string& text) {
    for (size_t i = 0; i <= text.size(); ++i)
      memory::Store32(img.data + 4 * uint32_t(i), i < text.size() ? uint32_t(uint8_t(text[i])) : 0);
  }
  int32_t RunCommand(uint32_t at) { return Call<guest::Cdecl, int32_t(uint32_t, uint32_t)>(at, module, args); }
  // Runs a command with a text (at data offset 0) as its first argument and `more` after it.
  int32_t Command(uint32_t at, const std::string& name, std::vector<uint32_t> more = {}) {
    PutText(name);
    memory::Store32(args, 4 * uint32_t(1 + more.size()));
    memory::Store32(args + 4, 0);
    for (size_t i = 0; i < more.size(); ++i) memory::Store32(args + 8 + 4 * uint32_t(i), more[i]);
    return RunCommand(at);
  }
  ScriptImage img;
  uint32_t module = 0, args = 0;
};

}  // namespace testing_script
