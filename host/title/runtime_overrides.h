#pragma once
// Overrides of a few C runtime and system library entry points: the x87 transcendental
// routines, computed by the host's math library in double precision; the mounting of the
// utility drive, which becomes a plain drive link; and the launch of another executable
// image, allowed only for images this program can run itself.
//
// The math overrides take their operand in ST(0), leave the result in ST(0) without moving
// the top, and pop only the return address.

#include "host/runtime/context.h"

namespace xapi {

void Sin(X86Context& c);              // 0x1633c9
void Cos(X86Context& c);              // 0x163319
void Tan(X86Context& c);              // 0x164185
void Acos(X86Context& c);             // 0x162de1
void AcosSecondEntry(X86Context& c);  // 0x162dc4
void Sqrt(X86Context& c);             // 0x161ce9
void Log(X86Context& c);              // 0x164063
void Log10(X86Context& c);            // 0x16427b
// pow(x, y) with x the double at esp+4 and y at esp+12 (the caller removes them).
void Pow(X86Context& c);  // 0x16269c
// Of the same shape; no entry of this title reaches them.
void Asin(X86Context& c);
void Atan(X86Context& c);
void AsinSecondEntry(X86Context& c);

// stdcall (format flag) -> 1: "\??\Z:" becomes a link to the hard disk's partition 5.
void MountUtilityDrive(X86Context& c);  // 0x158776
// stdcall (image path, launch data): the title's own launch for an image this program
// runs, else 2 (file not found).
void LaunchNewImage(X86Context& c);  // 0x15759d

}  // namespace xapi
