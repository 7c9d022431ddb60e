/*
 * Passes Direct3D state on only when it differs from what is in force, and builds the matrices
 * used for drawing. Render and texture-stage states are compared with the library's own arrays,
 * while textures, palettes, vertex programs and pixel shaders have separate records here. Program
 * and shader selections are also tied to the frame counter, so the first use in a new frame goes
 * through even when the number is the same. LoadVertexProgram fills the records that
 * SetVertexProgramCached selects from; a slot of -1 links the two and means the program must be
 * uploaded before use.
 */
#include "title/platform/caches.h"

#include "host/gpu/d3d8.h"
#include "host/gpu/d3d8_entries.h"
#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/libs/entries.h"
#include "title/platform/entries.h"
#include "title/platform/services.h"
#include "title/state/frame.h"
#include "title/math/entries.h"

namespace platform {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Stdcall;
using RegisterPair = guest::Regs<guest::Reg::Ecx, guest::Reg::Edx>;

// Typed handles for library routines called by address. The register pair versions take their two
// arguments in ecx and edx, the others on the stack.
constexpr Entry<d3d::kWriteRegisterImageAt, RegisterPair, void(uint32_t method, uint32_t value)> kCacheWriteRegisterImage;
constexpr Entry<d3d::kSetTextureStageState22To27At, Stdcall, void(uint32_t, uint32_t, uint32_t)> kCacheStageState22To27;
constexpr Entry<d3d::kSetTextureStageState28At, Stdcall, void(uint32_t, uint32_t)> kCacheStageState28;
constexpr Entry<d3d::kSetTextureStageState29At, Stdcall, void(uint32_t, uint32_t)> kCacheStageState29;
constexpr Entry<d3d::kSetTextureStageState30At, Stdcall, void(uint32_t, uint32_t)> kCacheStageState30;
constexpr Entry<d3d::kUploadVertexProgramAt, Stdcall, void(uint32_t program, uint32_t slot)> kCacheUploadVertexProgram;
constexpr Entry<0x17D4A0, RegisterPair, void(uint32_t reg, uint32_t data)> kCacheVertexConstant1;
constexpr Entry<0x17D500, RegisterPair, void(uint32_t reg, uint32_t data)> kCacheVertexConstant4;

uint32_t RenderStateWord(uint32_t state) { return d3d::kRenderStateTable + 4 * state; }
// Each stage has 128 bytes, room for 32 words. Stage 2, type 5 lies at 2 * 128 + 5 * 4 = 276; a
// type of 32 or more would reach into the next stage.
uint32_t StageWord(uint32_t stage, uint32_t type) { return d3d::kTextureStageArray + 128 * stage + 4 * type; }
VertexProgramRecord& ProgramRecord(int32_t n) { return TheVertexPrograms->at(size_t(n)); }

// Bytes that one attribute occupies in its vertex stream, used to advance the offset to the next.
// 0x32 is three floats, 12 bytes, and 0x45 four shorts, 8 bytes. An unlisted type counts as 0, so
// the attribute after it gets the same offset.
uint32_t DeclarationTypeSize(uint32_t type) {
  switch (type) {
    case 0x12: case 0x40: case 0x25: case 0x21: case 0x16: case 0x44: return 4;
    case 0x22: case 0x45: case 0x41: case 0x72: return 8;
    case 0x32: return 12;
    case 0x42: return 16;
    case 0x15: case 0x11: case 0x24: return 2;
    case 0x35: case 0x31: return 6;
    case 0x34: return 3;
    case 0x14: return 1;
    default: return 0;
  }
}

}  // namespace

void SetRenderStateCached(X86Context& c, uint32_t state, uint32_t value) {
  // The bound comes first so that a state past the end of the table is not used to read it.
  if (state < d3d::kRenderStateTableCount && memory::Load32(RenderStateWord(state)) == value) return;
  // States 0 to 91 map straight to a hardware register, so the value is written at once and
  // recorded here.
  if (state <= 91) {
    kCacheWriteRegisterImage(c, kRegisterMethodTable().at(state), value);
    memory::Store32(RenderStateWord(state), value);
  } else if (state <= 135) {
    // States 92 to 135 are only marked dirty and recorded. The mask is added to the word, since
    // bits already set still stand for other pending changes.
    D3dDirtyWord = D3dDirtyWord | kRenderStateDirtyMasks().at(state);
    memory::Store32(RenderStateWord(state), value);
  } else if (state == 149) {
    // 149 has its own setter and must be picked out before the range test below, which would
    // otherwise include it.
    d3d8::kSetZBias(c, value);
  } else if (state <= 165) {
    // The setters for 136 to 165 lie 4 bytes apart with no place for 149, so later states move
    // down by one: 148 is at index 12 and 150 at 13.
    const uint32_t setter = d3d::kSetRenderState136At + 4 * (state - 136 - (state > 149 ? 1 : 0));
    // The setter records the value itself, so nothing is stored here. States above 165 fall
    // through without effect.
    guest::CallAt<Stdcall, void(uint32_t)>(c, setter, value);
  }
}
// Makes the function callable at this guest address with the given convention; the tests reach it
// that way.
GUEST_ROUTINE(0x1409DE, SetRenderStateCached, guest::Cdecl);

void SetTextureStageStateCached(X86Context& c, uint32_t stage, uint32_t type, uint32_t value) {
  if (memory::Load32(StageWord(stage, type)) == value) return;
  if (int32_t(type) <= 11) {
    // Types 0 to 11 share one dirty bit per stage, so stage 2 sets bit value 4.
    D3dDirtyWord = D3dDirtyWord | (1u << (stage & 31));
    memory::Store32(StageWord(stage, type), value);
  } else if (type <= 21) {
    // Types 12 to 21 are marked by type, with the same mask whichever stage changed.
    D3dDirtyWord = D3dDirtyWord | kTextureStageDirtyMasks().at(type);
    memory::Store32(StageWord(stage, type), value);
  } else if (type <= 27) {
    // From type 22 on, the library's setters take over and the array is not written here. Types
    // above 30 match no branch and are dropped.
    kCacheStageState22To27(c, stage, type, value);
  } else if (type == 28) {
    kCacheStageState28(c, stage, value);
  } else if (type == 29) {
    kCacheStageState29(c, stage, value);
  } else if (type == 30) {
    kCacheStageState30(c, stage, value);
  }
}
GUEST_ROUTINE(0x140C2B, SetTextureStageStateCached, guest::Cdecl);

void SetTextureCached(X86Context& c, uint32_t stage, uint32_t texture, uint32_t palette) {
  if (!TextureCacheCleared) {
    TextureCacheCleared = 1;
    // Done once, on the first call, because the memory may hold anything before that. Eight stages
    // have two words each, texture then palette, and zero afterwards stands for nothing set.
    memory::FillGuest(kTextureCache, 0, 8 * 8);
  }
  const uint32_t entry = kTextureCache + 8 * stage;
  if (memory::Load32(entry) != texture) {
    memory::Store32(entry, texture);
    d3d8::kSetTexture(c, stage, texture);
  }
  // Compared apart from the texture, so a new palette on the same texture costs only the palette
  // call.
  if (memory::Load32(entry + 4) != palette) {
    memory::Store32(entry + 4, palette);
    d3d8::kSetPalette(c, stage, palette);
  }
}
GUEST_ROUTINE(0x140CAB, SetTextureCached, guest::Cdecl);

// A program is selected again at least once in every frame that uses it.
void SetVertexProgramCached(X86Context& c, int32_t n) {
  if (n == CurrentVertexProgram && VertexProgramFrame == state::FrameCounter) return;
  VertexProgramRecord& r = ProgramRecord(n);
  // -1 marks a program that is not in program memory, either because it did not fit when loaded or
  // because another one overwrote it.
  if (r.slot == -1) {
    r.slot = 0;
    kCacheUploadVertexProgram(c, r.program, 0);
    // The upload covers slots 0 up to count - 1, so any other program starting there is lost: a
    // count of 40 evicts one at 39 and keeps one at 40. The unsigned comparison turns -1 into a
    // huge number, which passes over programs already evicted.
    for (int32_t k = 0; k <= 12; ++k)
      if (k != n && uint32_t(ProgramRecord(k).slot) < r.count) ProgramRecord(k).slot = -1;
  }
  VertexProgramFrame = int32_t(state::FrameCounter);
  CurrentVertexProgram = n;
  // The guest address of the record itself is passed, so the attribute layout goes along with the
  // slot.
  d3d8::kSelectVertexShaderDirect(c, TheVertexPrograms.kAddress + uint32_t(n) * sizeof(VertexProgramRecord), uint32_t(r.slot));
}
GUEST_ROUTINE(0x1407A4, SetVertexProgramCached, guest::Cdecl);

uint32_t LoadVertexProgram(X86Context& c, uint32_t declaration, int32_t n, uint32_t program, int32_t slot) {
  VertexProgramRecord& r = ProgramRecord(n);
  // Registers that the declaration does not mention keep type 2 and offset 0.
  for (VertexAttribute& a : r.attributes) a = {0, 0, 2, 0};
  r.program = program;
  r.slot = slot;
  r.count = memory::Load16(program + 2);
  // The stream is found in a pass of its own and applies to all attributes of the declaration. If
  // several tokens name a stream, the last one counts.
  uint32_t stream = 0;
  for (uint32_t p = declaration; memory::Load32(p) != 0xFFFFFFFFu; p += 4)
    if (memory::Load32(p) & 0x20000000) stream = memory::Load32(p) & ~0x20000000u;
  uint32_t offset = 0;
  for (uint32_t p = declaration;; p += 4) {
    const uint32_t token = memory::Load32(p);
    if (token == 0xFFFFFFFFu) break;
    // Must be tested before the word skip, whose bits it contains. 0x58080000 skips 8 bytes; read
    // as a word skip it would be 32.
    if ((token & 0x58000000) == 0x58000000) {
      offset += (token >> 16) & 0xF;
    } else if ((token & 0x50000000) == 0x50000000) {
      offset += 4 * ((token >> 16) & 0xF);
    } else if (!(token & 0x20000000)) {
      // Bits 16 to 23 are the type and the low five bits the register: 0x40450002 puts type 0x45
      // in register 2.
      const uint32_t type = (token >> 16) & 0xFF;
      r.attributes[token & 0x1F] = {stream, offset, type, 0};
      offset += DeclarationTypeSize(type);
    }
  }
  // 30 instructions at slot 100 end at 130 and are uploaded. At slot 107 they reach 137, so the
  // program is left out with slot -1 and goes in at slot 0 when first selected.
  if (r.count + uint32_t(slot) < 137)
    kCacheUploadVertexProgram(c, program, uint32_t(slot));
  else
    r.slot = -1;
  return r.count;
}
GUEST_ROUTINE(kLoadVertexProgramAt, LoadVertexProgram, guest::Regs<guest::Reg::Eax>);

void SetShaderStateIfChanged(X86Context& c, int32_t n) {
  if (n == CurrentPixelShader && PixelShaderFrame == state::FrameCounter) return;
  CurrentPixelShader = n;
  PixelShaderFrame = int32_t(state::FrameCounter);
  // The table holds one word per shader number.
  d3d8::kSetPixelShaderProgram(c, memory::Load32(kPixelShaderTable + 4 * uint32_t(n)));
}
GUEST_ROUTINE(0x14082E, SetShaderStateIfChanged, guest::Cdecl);

void SetVertexConstants(X86Context& c, int32_t reg, uint32_t data, uint32_t count) {
  // Callers number constants from -96, the library from 0.
  const uint32_t r = uint32_t(reg + 96);
  if (count == 4)
    kCacheVertexConstant4(c, r, data);
  else if (count == 1)
    kCacheVertexConstant1(c, r, data);
  else
    d3d8::kSetVertexConstantsShadowed(c, r, data, 4 * count);
}
GUEST_ROUTINE(0x140860, SetVertexConstants, guest::Cdecl);

void SetVertexConstantsBySlot(X86Context& c, int32_t slot, uint32_t data, uint32_t count) {
  // The table gives a register in the callers' numbering, so the shift by 96 still has to be
  // applied by the call.
  SetVertexConstants(c, int32_t(memory::Load32(kVertexConstantSlots + 4 * uint32_t(slot))), data, count);
}
GUEST_ROUTINE(0x1408A2, SetVertexConstantsBySlot, guest::Cdecl);

void SetPixelShaderConstantWrapper(X86Context& c, int32_t reg, uint32_t data, uint32_t count) {
  d3d8::kSetPixelShaderConstant(c, uint32_t(reg), data, count);
}
GUEST_ROUTINE(0x140890, SetPixelShaderConstantWrapper, guest::Cdecl);

// Stops at 2^30, where doubling further would overflow.
int32_t NextPowerOfTwo(int32_t n) {
  // Zero and negative sizes give 1 as well, which keeps the divisor in TextureCoverage above zero.
  if (n <= 1) return 1;
  int32_t p = 2;
  while (p < n && p < (1 << 30)) p *= 2;
  return p;
}
GUEST_ROUTINE(0x140435, NextPowerOfTwo, guest::Cdecl);

// The part of a power-of-two texture that an image of size n fills: 200 / 256 = 0.78125, and 1
// when n is itself a power of two.
float TextureCoverage(X86Context& c, int32_t n) { return float(fpu::Round(c, double(n) / double(NextPowerOfTwo(n)))); }
GUEST_ROUTINE(0x140447, TextureCoverage, guest::Cdecl);

// The name and the arguments after the format are passed by the callers and not used.
uint32_t CreateRenderTexture(X86Context& c, uint32_t name, uint32_t width, uint32_t height, uint32_t format,
                             uint32_t) {
  (void)name;
  const uint32_t t = d3d8::kCreateTextureResource(c, width, height, 1, 1, 0, format, 3);
  // A failed creation gives zero, which is returned to the caller without any clearing.
  if (t) {
    guest::StackFrame frame(c);
    const uint32_t locked = frame.Alloc(8);
    d3d8::kLockTextureRect(c, t, 0, locked, 0, 0);
    // The lock fills two words, the bytes per row and the address of the pixels. Height times
    // bytes per row also clears any padding at the ends of the rows.
    libs::kMemset(c, memory::Load32(locked + 4), 0, height * memory::Load32(locked));
  }
  return t;
}
GUEST_ROUTINE(0x140561, CreateRenderTexture, guest::Cdecl);

void ReleaseRenderTexture(X86Context& c, uint32_t texture) {
  // Zero is accepted, so the result of a failed creation can be handed in.
  if (texture) d3d8::kReleaseResource(c, texture);
}
GUEST_ROUTINE(0x1405AC, ReleaseRenderTexture, guest::Cdecl);

void BuildProjectionMatrix(X86Context& c, uint32_t out, uint32_t, uint32_t, float ys, float zs, float nearZ,
                           float farZ) {
  const DisplayInfoRecord& info = *TheDisplayInfo;
  const double h = double(float(info.height));
  const float k = kProjectionConstant();
  // Rounded after each product, in this order; joining the steps could change the last bits. With
  // a factor of 2, height 480 and a constant of 0.25 this is 240.
  const float d0 = float(fpu::Round(c, fpu::Round(c, double(info.xFactor) * h) * k));
  const float d1 = float(fpu::Round(c, fpu::Round(c, double(info.yFactor) * h) * k));
  // A negative index, as before a mode is chosen, stands for mode 0.
  const int32_t index = DisplayModeIndex < 0 ? 0 : int32_t(DisplayModeIndex);
  const DisplayModeRecord mode = kDisplayModes().at(size_t(index));
  // The aspect correction touches only the horizontal scale. A mode that matches none of the cases
  // keeps xs equal to ys.
  float xs = ys;
  if (mode.widescreen && mode.width == 640)
    xs = float(fpu::Round(c, double(ys) * kProjectionWide640()));
  else if (mode.widescreen && mode.width == 1280)
    xs = float(fpu::Round(c, double(ys) * kProjectionWide1280()));
  else if (!mode.widescreen && mode.width == 640)
    xs = float(fpu::Round(c, double(ys) * kProjectionStandard()));
  // Modes wider than 640 scale both directions, on top of the correction above.
  if (mode.width > 640) {
    xs = float(fpu::Round(c, double(xs) * kProjectionWideMode()));
    ys = float(fpu::Round(c, double(ys) * kProjectionWideMode()));
  }
  // Together with -q * nearZ this maps nearZ to depth 0 and farZ to 1 after the division by w. For
  // 2 and 10, q is 1.25: 1.25 * 10 - 2.5 = 10, and 10 / 10 = 1. The two planes must differ.
  const float q = float(fpu::Round(c, double(farZ) / fpu::Round(c, double(farZ) - nearZ)));
  guest::StackFrame frame(c);
  // The multiply routine takes guest addresses, so both factors are built on the guest stack.
  const uint32_t p = frame.Alloc(64), d = frame.Alloc(64);
  memory::FillGuest(p, 0, 64);
  memory::FillGuest(d, 0, 64);
  memory::StoreF32(p + 0, xs);
  memory::StoreF32(p + 20, ys);
  memory::StoreF32(p + 40, q);
  // Row 2, column 3: copies the view depth into w, which makes the perspective division possible.
  memory::StoreF32(p + 44, 1.0f);
  memory::StoreF32(p + 56, float(fpu::Round(c, -double(q) * nearZ)));
  memory::StoreF32(d + 0, d0);
  memory::StoreF32(d + 20, d1);
  memory::StoreF32(d + 40, zs);
  memory::StoreF32(d + 60, 1.0f);
  math::kMultiplyFull(c, out, p, d);
}
GUEST_ROUTINE(0x140D07, BuildProjectionMatrix, guest::Cdecl);

// Built in a temporary first, so out may be a.
void BuildScreenMatrix(X86Context& c, uint32_t out, uint32_t a, uint32_t b) {
  // b has rows of three floats, 12 bytes apart, and an implied fourth column of 0, 0, 0, 1. Its
  // first three rows are scaled by s, the translation row is not.
  const float s = kScreenMatrixScale();
  float t[4][4];
  auto A = [a](int i, int j) { return double(memory::LoadF32(a + 16 * i + 4 * j)); };
  auto B = [b](int i, int j) { return double(memory::LoadF32(b + 12 * i + 4 * j)); };
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      // The sum is built left to right and rounded after each step. Regrouping the terms could
      // give different low bits.
      double v = fpu::Round(c, B(i, 0) * A(0, j));
      v = fpu::Round(c, v + fpu::Round(c, B(i, 1) * A(1, j)));
      v = fpu::Round(c, v + fpu::Round(c, B(i, 2) * A(2, j)));
      // The implied 1 of the translation row adds a's row 3.
      t[i][j] = float(i < 3 ? fpu::Round(c, double(s) * v) : fpu::Round(c, v + A(3, j)));
    }
  memory::CopyToGuest(out, t, sizeof t);
}
GUEST_ROUTINE(0x140F89, BuildScreenMatrix, guest::Cdecl);
// The shadow pass's product of a 4x3 and a 4x4 matrix is the same routine at a second entry.
GUEST_ROUTINE(0x140464, BuildScreenMatrix, guest::Cdecl);

void ExpandScaledMatrix43(X86Context& c, uint32_t out, uint32_t in) {
  // Writes straight to out while still reading in, and the output rows are longer. The two must
  // not overlap, or the zero stored after the first row would destroy input not yet read.
  const double s = kScreenMatrixScale();
  for (uint32_t i = 0; i < 3; ++i) {
    for (uint32_t j = 0; j < 3; ++j)
      memory::StoreF32(out + 16 * i + 4 * j, float(fpu::Round(c, s * memory::LoadF32(in + 12 * i + 4 * j))));
    memory::StoreF32(out + 16 * i + 12, 0.0f);
  }
  // Copies four words as they are, so in must be 52 bytes long and the word after the translation
  // ends up in the last corner.
  for (uint32_t j = 0; j < 4; ++j) memory::Store32(out + 48 + 4 * j, memory::Load32(in + 36 + 4 * j));
}
GUEST_ROUTINE(kExpandScaledMatrix43At, ExpandScaledMatrix43, guest::Cdecl);

}  // namespace platform
