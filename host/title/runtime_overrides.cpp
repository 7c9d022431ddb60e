#include "host/title/runtime_overrides.h"

#include <cmath>

#include "host/runtime/bind.h"
#include "host/shell/boot.h"
#include "host/shell/files.h"
#include "host/shell/log.h"
#include "host/title/wrap.h"

namespace xapi {
namespace {

inline constexpr size_t kLaunchPathLimit = 4096;
inline constexpr uint32_t kErrorFileNotFound = 2;

// ST(0) = f(ST(0)) in double precision, whatever the guest's control word selects.
template <double (*F)(double)>
void OnTop(X86Context& c) {
  c.St(0) = F(c.St(0));
  c.esp += 4;
}

double Sine(double x) { return std::sin(x); }
double Cosine(double x) { return std::cos(x); }
double Tangent(double x) { return std::tan(x); }
double ArcCosine(double x) { return std::acos(x); }
double ArcSine(double x) { return std::asin(x); }
double ArcTangent(double x) { return std::atan(x); }
double NaturalLog(double x) { return std::log(x); }
double Log10Of(double x) { return std::log10(x); }
// The processor's square root for 0 and above, the library's (a NaN) below.
double SquareRoot(double x) { return std::sqrt(x); }

}  // namespace

void Sin(X86Context& c) { OnTop<Sine>(c); }
void Cos(X86Context& c) { OnTop<Cosine>(c); }
void Tan(X86Context& c) { OnTop<Tangent>(c); }
void Acos(X86Context& c) { OnTop<ArcCosine>(c); }
void AcosSecondEntry(X86Context& c) { OnTop<ArcCosine>(c); }
void Sqrt(X86Context& c) { OnTop<SquareRoot>(c); }
void Log(X86Context& c) { OnTop<NaturalLog>(c); }
void Log10(X86Context& c) { OnTop<Log10Of>(c); }
void Asin(X86Context& c) { OnTop<ArcSine>(c); }
void Atan(X86Context& c) { OnTop<ArcTangent>(c); }
void AsinSecondEntry(X86Context& c) { OnTop<ArcSine>(c); }

void Pow(X86Context& c) {
  // The caller has stored both operands on the stack and popped one x87 register; the
  // result goes over the remaining ST(0).
  c.St(0) = std::pow(memory::LoadF64(c.esp + 4), memory::LoadF64(c.esp + 12));
  c.esp += 4;
}

GUEST_OVERRIDE(0x1633c9, Sin, guest::Raw);
GUEST_OVERRIDE(0x163319, Cos, guest::Raw);
GUEST_OVERRIDE(0x164185, Tan, guest::Raw);
GUEST_OVERRIDE(0x162de1, Acos, guest::Raw);
GUEST_OVERRIDE(0x162dc4, AcosSecondEntry, guest::Raw);
GUEST_OVERRIDE(0x161ce9, Sqrt, guest::Raw);
GUEST_OVERRIDE(0x164063, Log, guest::Raw);
GUEST_OVERRIDE(0x16427b, Log10, guest::Raw);
GUEST_OVERRIDE(0x16269c, Pow, guest::Raw);

void MountUtilityDrive(X86Context& c) {
  // The utility drive is the hard-disk folder's partition 5; it is never formatted.
  files::CreateSymbolicLink("\\??\\Z:", "\\Device\\Harddisk0\\Partition5");
  c.eax = 1;
  c.esp += 8;
}
GUEST_OVERRIDE(0x158776, MountUtilityDrive, guest::Raw);

void LaunchNewImage(X86Context& c) {
  const std::string path = memory::ReadGuestCString(memory::Load32(c.esp + 4), kLaunchPathLimit);
  if (boot::FindRecompiledImage(path)) return title::RunTranslated(c, 0x15759d);
  log::Print(log::kDetail2, "xapi: launch of %s refused, it is not recompiled", path.c_str());
  c.eax = kErrorFileNotFound;
  c.esp += 12;
}
GUEST_OVERRIDE(0x15759d, LaunchNewImage, guest::Raw);

}  // namespace xapi
