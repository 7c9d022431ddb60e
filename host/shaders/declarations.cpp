/*
 * Builds the text that opens generated shaders and keeps the hooks that can alter it.
 * SharedDeclarationsHlsl joins a fixed head, the hooks' constant and a fixed tail, using the
 * installed hooks or, when none are set, one shared default object. The installed pointer is
 * guarded by a mutex, and readers get their own reference to the object. FormatText handles simple
 * formats itself and starts again with the C library when it meets a conversion it does not know.
 */
#include "host/shaders/declarations.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace gpu {

namespace {

constexpr size_t kFormatLimit = 1023;  // what a 1024-byte buffer holds before its terminator

void AppendUnsigned(std::string& out, unsigned long long v) {
  char digits[24];
  int n = 0;
  // Runs at least once so that 0 prints as "0"; the digits come out lowest first, hence the
  // reversed copy below.
  do {
    digits[n++] = char('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (n > 0) out += digits[--n];
}

// The conversions the generators print (%d, %i, %u, %s, %c and %%), without going
// through the C library; false for anything else, which the C library then formats.
bool FormatPlain(std::string& out, const char* format, va_list args) {
  for (const char* p = format; *p != 0; ++p) {
    if (*p != '%') {
      const char* run = p;
      while (p[1] != 0 && p[1] != '%') ++p;
      out.append(run, size_t(p - run + 1));
      continue;
    }
    switch (*++p) {
      case 'd':
      case 'i': {
        // Widened before the sign flips, because the lowest int, -2147483648, has no positive
        // counterpart in 32 bits.
        long long v = va_arg(args, int);
        if (v < 0) {
          out += '-';
          v = -v;
        }
        AppendUnsigned(out, static_cast<unsigned long long>(v));
        break;
      }
      case 'u': AppendUnsigned(out, va_arg(args, unsigned)); break;
      case 's': {
        const char* s = va_arg(args, const char*);
        out += s != nullptr ? s : "(null)";
        break;
      }
      case 'c': out += char(va_arg(args, int)); break;
      case '%': out += '%'; break;
      // A lone % at the end of the format lands here too. Text may already be in out, so the
      // caller must replace it, not append.
      default: return false;
    }
  }
  return true;
}

}  // namespace

std::string FormatText(const char* format, ...) {
  std::string out;
  va_list args;
  va_start(args, format);
  va_list copy;
  // FormatPlain consumes its list, so it gets a copy and vsnprintf can still start from the first
  // argument.
  va_copy(copy, args);
  bool plain = FormatPlain(out, format, copy);
  va_end(copy);
  if (!plain) {
    char buffer[kFormatLimit + 1];
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    // vsnprintf returns the length it wanted, not what it stored: 2000 wanted keeps 1023. A
    // negative result, an error, gives an empty string.
    out.assign(buffer, n < 0 ? 0 : std::min<size_t>(size_t(n), kFormatLimit));
  } else if (out.size() > kFormatLimit) {
    out.resize(kFormatLimit);
  }
  va_end(args);
  return out;
}

ShaderHooks::~ShaderHooks() = default;

std::string ShaderHooks::ConstantDeclaration() const { return "    float4 ext;\n"; }

std::string ShaderHooks::ShadowFunction() const {
  return "// the sampler compares, a linear filter blends the four results like the console does\n"
         "float4 shadow(Texture2D<float> t, SamplerComparisonState s, float2 uv, float z, int fmt, "
         "float2 px, float2 size) {\n"
         "    float mx = fmt == 2 ? 65535.0 : 16777215.0;\n"
         "    return t.SampleCmpLevelZero(s, uv, clamp(z, 0, mx) / mx).xxxx;\n"
         "}\n";
}

std::string ShaderHooks::SpreadScale(const StageTextureRecord&) const { return "1"; }

std::string ShaderHooks::CubeSample(const StageTextureRecord&, int, const std::string&) const {
  return std::string();
}

std::string ShaderHooks::AfterFetch(const StageTextureRecord&, int) const { return std::string(); }

std::string ShaderHooks::AfterAlphaTest() const { return "outc.rgb = saturate(outc.rgb);\n"; }

namespace {

std::mutex hooksMutex;
std::shared_ptr<const ShaderHooks> installedHooks;

const std::shared_ptr<const ShaderHooks>& DefaultHooks() {
  static const std::shared_ptr<const ShaderHooks> hooks = std::make_shared<ShaderHooks>();
  return hooks;
}

constexpr const char kDeclarationsHead[] =
    "\n"
    "struct VOut {\n"
    "    float4 pos : SV_Position;\n"
    "    float4 d0 : COLOR0;\n"
    "    float4 d1 : COLOR1;\n"
    "    float4 b0 : COLOR2;\n"
    "    float4 b1 : COLOR3;\n"
    "    float4 tc0 : TEXCOORD0;\n"
    "    float4 tc1 : TEXCOORD1;\n"
    "    float4 tc2 : TEXCOORD2;\n"
    "    float4 tc3 : TEXCOORD3;\n"
    "    float fogamt : TEXCOORD4;\n"
    "    float point_size : TEXCOORD6;\n"
    "};\n"
    "cbuffer VC : register(b0) { float4 c[192]; };\n"
    "cbuffer DC : register(b1) {\n"
    "    float4 surf;\n"
    "    float4 fogp;\n"
    "    float4 fogcolor;\n"
    "    float4 misc;\n"
    "    float4 pc[18];\n"
    "    float4 tfactor;\n"
    "    float4 texsize[4];\n"
    "    float4 bumpmat[4];\n"
    "    float4 bumplum[4];\n"
    "    float4x4 wvp;\n";

// Order fixes the offsets of the constants. The hooks' constant follows wvp as the 40th float4, so
// one of another size would move spread and everything after it.
constexpr const char kDeclarationsTail[] =
    "    float4 spread[4];\n"
    "    float4x4 wv;\n"
    "    float4x4 wvn;\n"
    "    float4x4 tm[4];\n"
    "    float4 mat[5];\n"
    "    float4 amb;\n"
    "    float4 lt[56];\n"
    "};\n";

}  // namespace

std::shared_ptr<const ShaderHooks> CurrentShaderHooks() {
  std::lock_guard<std::mutex> lock(hooksMutex);
  // Returned by value: a caller's hooks stay alive even if others are installed while it is still
  // generating.
  return installedHooks ? installedHooks : DefaultHooks();
}

void SetCurrentShaderHooks(std::shared_ptr<const ShaderHooks> hooks) {
  std::lock_guard<std::mutex> lock(hooksMutex);
  installedHooks = std::move(hooks);
}

std::string SharedDeclarationsHlsl(const ShaderHooks& hooks) {
  std::string text = kDeclarationsHead;
  text += hooks.ConstantDeclaration();
  text += kDeclarationsTail;
  return text;
}

// The temporary pointer lives until the call returns, which keeps the hooks valid throughout.
std::string SharedDeclarationsHlsl() { return SharedDeclarationsHlsl(*CurrentShaderHooks()); }

}  // namespace gpu
