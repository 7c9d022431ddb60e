#pragma once
// The abstract machine that runs the game's compiled scripts: the image the compiler
// writes, the machine state record every command handler receives, and the statuses its
// routines answer.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/script/entries.h"

namespace script {

// Statuses of the machine's routines. A HALT answers its operand, whatever it is.
enum ScriptStatus : int32_t {
  kScriptOk = 0,
  kScriptExit = 1,
  kScriptAssert = 2,
  kScriptStackCollision = 3,
  kScriptBounds = 4,
  kScriptMemoryAccess = 5,
  kScriptInvalidInstruction = 6,
  kScriptStackUnderflow = 7,
  kScriptHeapUnderflow = 8,
  kScriptNoCallback = 9,
  kScriptCommandFailed = 10,
  kScriptDivide = 11,
  kScriptSleep = 12,
  kScriptOutOfMemory = 16,
  kScriptFormat = 17,
  kScriptVersion = 18,
  kScriptNotFound = 19,
  kScriptIndex = 20,
  kScriptNoDebugger = 21,
  kScriptInit = 22,
  kScriptParameter = 25,
  kScriptDomain = 26,
};

inline constexpr uint16_t kScriptMagic = 0xF1E0;
inline constexpr int8_t kScriptMinFileVersion = 6;
inline constexpr int8_t kScriptMaxAmxVersion = 7;
inline constexpr int16_t kScriptCompactFlag = 0x04;

// The header at the start of a script image (the pack item).
struct ScriptImageHeader {
  int32_t size;
  uint16_t magic;
  int8_t file_version;
  int8_t amx_version;
  int16_t flags;
  int16_t defsize;
  int32_t cod;
  int32_t dat;
  int32_t hea;
  int32_t stp;
  int32_t cip;
  int32_t publics;
  int32_t natives;
  int32_t libraries;
  int32_t pubvars;
  int32_t tags;
  int32_t nametable;
};
static_assert(sizeof(ScriptImageHeader) == 56);
static_assert(offsetof(ScriptImageHeader, defsize) == 10);
static_assert(offsetof(ScriptImageHeader, nametable) == 52);

// Module flags.
inline constexpr uint32_t kModuleDebugging = 0x02;
inline constexpr uint32_t kModuleRelocating = 0x4000;
inline constexpr uint32_t kModuleRelocated = 0x8000;

// Debug-hook reasons.
enum ScriptDebugCode : uint32_t {
  kDebugStart = 0,
  kDebugFile = 1,
  kDebugLine = 2,
  kDebugSymbol = 3,
  kDebugClearScope = 4,
  kDebugCall = 5,
  kDebugReturn = 6,
  kDebugTerminate = 7,
  kDebugRange = 8,
  kDebugTag = 9,
};

// The machine's state record; data, frame, heap and stack values are data addresses.
struct ScriptModule {
  uint32_t base;
  uint32_t data;
  uint32_t callback;
  uint32_t debug;
  int32_t cip;
  int32_t frm;
  int32_t hea;
  int32_t hlw;
  int32_t stk;
  int32_t stp;
  uint32_t flags;
  int32_t curline;
  int32_t curfile;
  uint32_t dbgcode;
  int32_t dbgaddr;
  int32_t dbgparam;
  uint32_t dbgname;
  uint32_t usertags[4];
  uint32_t userdata[4];
  int32_t error;
  int32_t pri;
  int32_t alt;
  int32_t reset_stk;
  int32_t reset_hea;
  uint32_t sysreq_d;
};
static_assert(sizeof(ScriptModule) == 124);
static_assert(offsetof(ScriptModule, flags) == 40);
static_assert(offsetof(ScriptModule, dbgname) == 64);
static_assert(offsetof(ScriptModule, error) == 100);
static_assert(offsetof(ScriptModule, sysreq_d) == 120);

// Instruction numbers the loader and the interpreter name.
enum ScriptOpcode : uint32_t {
  kOpCall = 49,
  kOpHalt = 120,
  kOpSysreqPri = 122,
  kOpSysreqC = 123,
  kOpFile = 124,
  kOpLine = 125,
  kOpSymbol = 126,
  kOpSrange = 127,
  kOpSwitch = 129,
  kOpCasetbl = 130,
  kOpSysreqD = 135,
  kOpSymtag = 136,
};
inline constexpr uint32_t kScriptOpcodeCount = 137;

// What follows an opcode in the code, as the relocation pass walks it.
enum class OperandKind : uint8_t { kNone, kValue, kTarget, kFile, kLine, kSymbol, kRange, kTag, kCaseTable };
OperandKind ScriptOperandKind(uint32_t opcode);

// Entries of the machine's routines (all cdecl).
constexpr guest::Entry<kScriptModuleInitAt, guest::Cdecl, int32_t(uint32_t module, uint32_t image)> kScriptModuleInit;
constexpr guest::Entry<kScriptExecuteAt, guest::Cdecl,
                       int32_t(uint32_t module, uint32_t result, int32_t entry, int32_t count, uint32_t args)>
    kScriptExecute;
constexpr guest::Entry<kScriptRegisterAt, guest::Cdecl, int32_t(uint32_t module, uint32_t list, int32_t count)>
    kScriptRegister;
constexpr guest::Entry<kScriptAllotAt, guest::Cdecl,
                       int32_t(uint32_t module, int32_t cells, uint32_t outAddress, uint32_t outPointer)>
    kScriptAllot;
constexpr guest::Entry<kScriptReleaseAt, guest::Cdecl, int32_t(uint32_t module, int32_t address)> kScriptRelease;
constexpr guest::Entry<kScriptRaiseErrorAt, guest::Cdecl, int32_t(uint32_t module, int32_t status)>
    kScriptRaiseError;
constexpr guest::Entry<kScriptFindPublicAt, guest::Cdecl, int32_t(uint32_t module, uint32_t name, uint32_t outIndex)>
    kScriptFindPublic;
constexpr guest::Entry<kScriptStrLenAt, guest::Cdecl, int32_t(uint32_t cells, uint32_t outLength)> kScriptStrLen;
constexpr guest::Entry<kScriptGetStringAt, guest::Cdecl, int32_t(uint32_t dest, uint32_t cells, int32_t wide)>
    kScriptGetString;
constexpr guest::Entry<kScriptSetStringAt, guest::Cdecl,
                       int32_t(uint32_t cells, uint32_t text, int32_t pack, int32_t wide)>
    kScriptSetString;

}  // namespace script
