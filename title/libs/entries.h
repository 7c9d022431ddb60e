#pragma once
// Guest entry points of the console's system library and C runtime that the title calls,
// with the name the title's callers know them by and the convention they call them with.
// Our own layer stands at most of them (title/libs); a few are host overrides of the
// controller and title-adaptation layer, or start-up routines of the static initialisation.
//
// Another family reaches a routine through the typed entries below:
//
//     libs::kMemset(c, destination, 0, size);
//
// or, for the routines with variable arguments, through guest::CallAt with the address.
//
// Routines the title calls whose guest entry is not known yet exist in our layer as plain
// functions with their convention written next to them, ready to be bound: CreateThread,
// ResumeThread, SuspendThread, SetThreadPriority, GetThreadPriority, GetCurrentThread,
// GetCurrentThreadId, GetExitCodeThread, ExitThread, Sleep, SleepEx, CreateEvent, SetEvent,
// ResetEvent, CreateMutex, WaitForSingleObjectEx, WaitForMultipleObjects,
// WaitForMultipleObjectsEx, CloseHandle, GetLastError, QueryPerformanceCounter,
// QueryPerformanceFrequency, GetTickCount, GetSystemTime, FileTimeToSystemTime, GetLanguage,
// GetVideoFlags, GlobalMemoryStatus, AllocatePhysicalMemory, LoadSection, FreeSection (stdcall);
// memmove, strncpy, strcat, strncat, strncmp, strnicmp, strrchr, strstr, wcslen, tolower,
// toupper, atoi, atof, itoa, snprintf, vsprintf, vsnprintf, sscanf, qsort, srand, fmod,
// malloc, free, calloc, realloc, set_new_handler, SetFloatControlWord (cdecl);
// VectorDestructorIterator, Int64Multiply, UInt64Divide (stdcall); TypeInfoName,
// InitLibraryLocks, ReleaseLibraryLocks (thiscall); Int64ShiftLeft (edx:eax by cl),
// CheckStackCookie (ecx), StackProbe (eax); pow's x87 entry (ST(1), ST(0)).

#include <cstdint>

#include "host/runtime/bind.h"

namespace libs {

enum class BoundBy : uint8_t {
  Libs,       // our layer, title/libs
  Overrides,  // a host override of the controller and title-adaptation layer
  Startup,    // the title thread's start-up, written with the static initialisation
};

struct LibraryEntry {
  const char* name;        // as the title's callers know it
  uint32_t address;        // guest entry
  const char* convention;  // arguments and result as the callers pass and take them
  BoundBy boundBy;
};

inline constexpr LibraryEntry kLibraryEntries[] = {
    // System library.
    {"ReleaseMutex", 0x156579, "stdcall (mutex) -> nonzero when released", BoundBy::Libs},
    {"WaitForSingleObject", 0x1566AF, "stdcall (handle, ms) -> 0, 0x80, 258 or 0xFFFFFFFF", BoundBy::Libs},
    {"LaunchNewImage", 0x15759D, "stdcall (path, launch data) -> error, or no return", BoundBy::Libs},
    {"MountUtilityDrive", 0x158776, "stdcall (format flag) -> 1", BoundBy::Overrides},
    {"TitleThreadStart", 0x1588D8, "thread start routine of the title thread", BoundBy::Startup},
    {"LeaveToDashboard", 0x159C13, "(1, 1, 0); never returns", BoundBy::Startup},
    {"CRuntimeStartup", 0x15A11C, "no arguments; runs the initialiser tables", BoundBy::Startup},
    // C runtime.
    {"VectorConstructorIterator", 0x1480A, "stdcall (first, size, count, constructor)", BoundBy::Libs},
    {"TypeInfoEquals", 0x161C40, "thiscall (type record in ecx, other) -> 1 or 0", BoundBy::Libs},
    {"sqrt", 0x161CE0, "x87: ST(0) -> ST(0); pops the return address only", BoundBy::Libs},
    {"sqrt core", 0x161CE9, "x87: ST(0) -> ST(0)", BoundBy::Overrides},
    {"memset", 0x161D90, "cdecl (destination, byte, size) -> destination", BoundBy::Libs},
    {"FloatToInt64", 0x161E30, "ST(0) popped, truncated -> edx:eax", BoundBy::Libs},
    {"strcpy", 0x161EB0, "cdecl (destination, source) -> destination", BoundBy::Libs},
    {"sprintf", 0x1620E6, "cdecl (buffer, format, ...) -> length", BoundBy::Libs},
    {"TypeIdOfObject", 0x16213E, "cdecl (object) -> type record", BoundBy::Libs},
    {"DynamicCast", 0x162571, "cdecl (object, 0, source type, target type, 0) -> object or 0", BoundBy::Libs},
    {"pow core", 0x16269C, "x87: doubles at esp+4, esp+12 -> ST(0)", BoundBy::Overrides},
    {"strlen", 0x162890, "cdecl (text) -> length", BoundBy::Libs},
    {"memcpy", 0x162920, "cdecl (destination, source, size) -> destination; overlap-safe", BoundBy::Libs},
    {"atexit", 0x162DAF, "cdecl (routine) -> 0 or -1", BoundBy::Libs},
    {"acos second entry", 0x162DC4, "x87: ST(0) -> ST(0)", BoundBy::Overrides},
    {"acos", 0x162DE1, "x87: ST(0) -> ST(0)", BoundBy::Overrides},
    {"fabs", 0x162E8F, "cdecl (double) -> ST(0)", BoundBy::Libs},
    {"abs", 0x16309E, "cdecl (int) -> int", BoundBy::Libs},
    {"strcmp", 0x1630B0, "cdecl (a, b) -> -1, 0 or 1", BoundBy::Libs},
    {"strchr", 0x163150, "cdecl (text, character) -> address or 0", BoundBy::Libs},
    {"cos", 0x163319, "x87: ST(0) -> ST(0)", BoundBy::Overrides},
    {"sin", 0x1633C9, "x87: ST(0) -> ST(0)", BoundBy::Overrides},
    {"rand", 0x163467, "cdecl () -> 0..32767", BoundBy::Libs},
    {"atan2", 0x1634A0, "cdecl (double y, double x) -> ST(0)", BoundBy::Libs},
    {"Int64ShiftRight", 0x1634C0, "edx:eax >> cl (arithmetic) -> edx:eax", BoundBy::Libs},
    {"ceil", 0x163A2D, "cdecl (double) -> ST(0)", BoundBy::Libs},
    {"floor", 0x163B00, "cdecl (double) -> ST(0)", BoundBy::Libs},
    {"memcmp", 0x163F30, "cdecl (a, b, size) -> -1, 0 or 1", BoundBy::Libs},
    {"log", 0x164063, "x87: ST(0) -> ST(0)", BoundBy::Overrides},
    {"tan", 0x16417C, "x87: ST(0) -> ST(0); pops the return address only", BoundBy::Libs},
    {"tan core", 0x164185, "x87: ST(0) -> ST(0)", BoundBy::Overrides},
    {"log10", 0x16427B, "x87: ST(0) -> ST(0)", BoundBy::Overrides},
    {"stricmp", 0x164A87, "cdecl (a, b) -> difference of the first unequal lower-cased characters", BoundBy::Libs},
};

// Typed entries for calls from other families.
inline constexpr guest::Entry<0x156579, guest::Stdcall, uint32_t(uint32_t)> kReleaseMutex;
inline constexpr guest::Entry<0x1566AF, guest::Stdcall, uint32_t(uint32_t, uint32_t)> kWaitForSingleObject;
inline constexpr guest::Entry<0x1480A, guest::Stdcall, void(uint32_t, uint32_t, int32_t, uint32_t)>
    kVectorConstructorIterator;
inline constexpr guest::Entry<0x161C40, guest::Thiscall, uint32_t(uint32_t, uint32_t)> kTypeInfoEquals;
inline constexpr guest::Entry<0x161D90, guest::Cdecl, uint32_t(uint32_t, int32_t, uint32_t)> kMemset;
inline constexpr guest::Entry<0x161EB0, guest::Cdecl, uint32_t(uint32_t, uint32_t)> kStrcpy;
inline constexpr guest::Entry<0x16213E, guest::Cdecl, uint32_t(uint32_t)> kTypeIdOfObject;
inline constexpr guest::Entry<0x162571, guest::Cdecl, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>
    kDynamicCast;
inline constexpr guest::Entry<0x162890, guest::Cdecl, uint32_t(uint32_t)> kStrlen;
inline constexpr guest::Entry<0x162920, guest::Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)> kMemcpy;
inline constexpr guest::Entry<0x162DAF, guest::Cdecl, int32_t(uint32_t)> kAtexit;
inline constexpr guest::Entry<0x162E8F, guest::Cdecl, double(double)> kFabs;
inline constexpr guest::Entry<0x16309E, guest::Cdecl, int32_t(int32_t)> kAbs;
inline constexpr guest::Entry<0x1630B0, guest::Cdecl, int32_t(uint32_t, uint32_t)> kStrcmp;
inline constexpr guest::Entry<0x163150, guest::Cdecl, uint32_t(uint32_t, int32_t)> kStrchr;
inline constexpr guest::Entry<0x163467, guest::Cdecl, int32_t()> kRand;
inline constexpr guest::Entry<0x1634A0, guest::Cdecl, double(double, double)> kAtan2;
inline constexpr guest::Entry<0x163A2D, guest::Cdecl, double(double)> kCeil;
inline constexpr guest::Entry<0x163B00, guest::Cdecl, double(double)> kFloor;
inline constexpr guest::Entry<0x163F30, guest::Cdecl, int32_t(uint32_t, uint32_t, uint32_t)> kMemcmp;
inline constexpr guest::Entry<0x164A87, guest::Cdecl, int32_t(uint32_t, uint32_t)> kStricmp;
inline constexpr uint32_t kSprintfAddress = 0x1620E6;
inline constexpr uint32_t kSqrtX87Address = 0x161CE0;
inline constexpr uint32_t kTanX87Address = 0x16417C;
inline constexpr uint32_t kFloatToInt64Address = 0x161E30;
inline constexpr uint32_t kInt64ShiftRightAddress = 0x1634C0;
inline constexpr uint32_t kLaunchNewImageAddress = 0x15759D;

}  // namespace libs
