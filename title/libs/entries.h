/*
 * Compile-time handles and tables through which host code calls guest library routines by address.
 * Each handle is a guest::Entry whose template arguments fix the address, the calling convention
 * and the C++ signature, so a call site gives just the context and the arguments. An address is
 * either a literal in the guest image or one of the unlocated constants in libs, which the later
 * namespaces reuse as template arguments. Two tables repeat the addresses of libs as data, with
 * names, for code that has to walk them. Guest pointers travel as uint32_t in arguments and
 * results, and nothing here holds run-time state.
 */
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
// Routines the title calls whose guest entry is not known stand at unlocated entries (the
// constants below); the callers reach them there like any other entry.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"

namespace libs {

// Routines the title calls whose guest entry in the image is not known (unlocated entries
// 1 to 0xFFF; the graphics layer keeps its own from 0x1000): each stands at a
// fixed unlocated entry (dispatch::UnlocatedEntry), where our layer binds it and where other
// families call it, until its real address is known.
inline constexpr uint32_t kCreateThreadAt = dispatch::UnlocatedEntry(1);  // CreateThread
// Slots run from 1 to 98 without a gap, and each number belongs to one routine. A further routine
// takes slot 99 and a row in kUnlocatedEntries; reusing a number would put two routines at one
// guest address. Once a real address is known, changing the initialiser here moves the table row
// and any typed view with it, because they refer to the constant and not to the number.
inline constexpr uint32_t kResumeThreadAt = dispatch::UnlocatedEntry(2);  // ResumeThread
inline constexpr uint32_t kSuspendThreadAt = dispatch::UnlocatedEntry(3);  // SuspendThread
inline constexpr uint32_t kSetThreadPriorityAt = dispatch::UnlocatedEntry(4);  // SetThreadPriority
inline constexpr uint32_t kGetThreadPriorityAt = dispatch::UnlocatedEntry(5);  // GetThreadPriority
inline constexpr uint32_t kGetCurrentThreadAt = dispatch::UnlocatedEntry(6);  // GetCurrentThread
inline constexpr uint32_t kGetCurrentThreadIdAt = dispatch::UnlocatedEntry(7);  // GetCurrentThreadId
inline constexpr uint32_t kGetExitCodeThreadAt = dispatch::UnlocatedEntry(8);  // GetExitCodeThread
inline constexpr uint32_t kExitThreadAt = dispatch::UnlocatedEntry(9);  // ExitThread
inline constexpr uint32_t kSleepAt = dispatch::UnlocatedEntry(10);  // Sleep
inline constexpr uint32_t kSleepExAt = dispatch::UnlocatedEntry(11);  // SleepEx
inline constexpr uint32_t kCreateEventAt = dispatch::UnlocatedEntry(12);  // CreateEvent
inline constexpr uint32_t kSetEventAt = dispatch::UnlocatedEntry(13);  // SetEvent
inline constexpr uint32_t kResetEventAt = dispatch::UnlocatedEntry(14);  // ResetEvent
inline constexpr uint32_t kCreateMutexAt = dispatch::UnlocatedEntry(15);  // CreateMutex
// The plain single-object wait has a located entry, 0x1566AF in kLibraryEntries, so this slot is
// for the alertable form alone. The multiple-object waits below have a slot for each form.
inline constexpr uint32_t kWaitForSingleObjectExAt = dispatch::UnlocatedEntry(16);  // WaitForSingleObjectEx
inline constexpr uint32_t kWaitForMultipleObjectsAt = dispatch::UnlocatedEntry(17);  // WaitForMultipleObjects
inline constexpr uint32_t kWaitForMultipleObjectsExAt = dispatch::UnlocatedEntry(18);  // WaitForMultipleObjectsEx
inline constexpr uint32_t kCloseHandleAt = dispatch::UnlocatedEntry(19);  // CloseHandle
inline constexpr uint32_t kGetLastErrorAt = dispatch::UnlocatedEntry(20);  // GetLastError
inline constexpr uint32_t kQueryPerformanceCounterAt = dispatch::UnlocatedEntry(21);  // QueryPerformanceCounter
inline constexpr uint32_t kQueryPerformanceFrequencyAt = dispatch::UnlocatedEntry(22);  // QueryPerformanceFrequency
inline constexpr uint32_t kGetTickCountAt = dispatch::UnlocatedEntry(23);  // GetTickCount
inline constexpr uint32_t kGetSystemTimeAt = dispatch::UnlocatedEntry(24);  // GetSystemTime
inline constexpr uint32_t kFileTimeToSystemTimeAt = dispatch::UnlocatedEntry(25);  // FileTimeToSystemTime
inline constexpr uint32_t kGetLanguageAt = dispatch::UnlocatedEntry(26);  // GetLanguage
inline constexpr uint32_t kGetVideoFlagsAt = dispatch::UnlocatedEntry(27);  // GetVideoFlags
inline constexpr uint32_t kGlobalMemoryStatusAt = dispatch::UnlocatedEntry(28);  // GlobalMemoryStatus
inline constexpr uint32_t kAllocatePhysicalMemoryAt = dispatch::UnlocatedEntry(29);  // AllocatePhysicalMemory
inline constexpr uint32_t kLoadSectionAt = dispatch::UnlocatedEntry(30);  // LoadSection
inline constexpr uint32_t kFreeSectionAt = dispatch::UnlocatedEntry(31);  // FreeSection
inline constexpr uint32_t kCreateFileAt = dispatch::UnlocatedEntry(32);  // CreateFile
inline constexpr uint32_t kReadFileAt = dispatch::UnlocatedEntry(33);  // ReadFile
inline constexpr uint32_t kWriteFileAt = dispatch::UnlocatedEntry(34);  // WriteFile
inline constexpr uint32_t kSetFilePointerAt = dispatch::UnlocatedEntry(35);  // SetFilePointer
inline constexpr uint32_t kGetFileSizeAt = dispatch::UnlocatedEntry(36);  // GetFileSize
inline constexpr uint32_t kReadFileExAt = dispatch::UnlocatedEntry(37);  // ReadFileEx
inline constexpr uint32_t kCopyFileAt = dispatch::UnlocatedEntry(38);  // CopyFile
inline constexpr uint32_t kGetDiskFreeSpaceExAt = dispatch::UnlocatedEntry(39);  // GetDiskFreeSpaceEx
inline constexpr uint32_t kFindFirstSaveGameAt = dispatch::UnlocatedEntry(40);  // FindFirstSaveGame
inline constexpr uint32_t kFindNextSaveGameAt = dispatch::UnlocatedEntry(41);  // FindNextSaveGame
inline constexpr uint32_t kCloseFindHandleAt = dispatch::UnlocatedEntry(42);  // CloseFindHandle
inline constexpr uint32_t kCreateSaveGameAt = dispatch::UnlocatedEntry(43);  // CreateSaveGame
inline constexpr uint32_t kDeleteSaveGameAt = dispatch::UnlocatedEntry(44);  // DeleteSaveGame
inline constexpr uint32_t kBeginDataSignatureAt = dispatch::UnlocatedEntry(45);  // BeginDataSignature
inline constexpr uint32_t kUpdateDataSignatureAt = dispatch::UnlocatedEntry(46);  // UpdateDataSignature
inline constexpr uint32_t kEndDataSignatureAt = dispatch::UnlocatedEntry(47);  // EndDataSignature
// A separate entry from memcpy at 0x162920, although that one also handles overlapping ranges:
// guest callers reach the two at different addresses, so a binding at one does not serve the
// other.
inline constexpr uint32_t kMemmoveAt = dispatch::UnlocatedEntry(48);  // memmove
// Blocks pass between malloc, free, calloc and realloc: what one hands out, another resizes or
// releases. The four slots therefore have to be bound to the same guest heap; rebinding one of
// them alone would let a block reach an allocator that never issued it.
inline constexpr uint32_t kMallocAt = dispatch::UnlocatedEntry(49);  // malloc
inline constexpr uint32_t kFreeAt = dispatch::UnlocatedEntry(50);  // free
inline constexpr uint32_t kCallocAt = dispatch::UnlocatedEntry(51);  // calloc
inline constexpr uint32_t kReallocAt = dispatch::UnlocatedEntry(52);  // realloc
inline constexpr uint32_t kStrncpyAt = dispatch::UnlocatedEntry(53);  // strncpy
inline constexpr uint32_t kStrcatAt = dispatch::UnlocatedEntry(54);  // strcat
inline constexpr uint32_t kStrncatAt = dispatch::UnlocatedEntry(55);  // strncat
inline constexpr uint32_t kStrncmpAt = dispatch::UnlocatedEntry(56);  // strncmp
inline constexpr uint32_t kStrnicmpAt = dispatch::UnlocatedEntry(57);  // strnicmp
inline constexpr uint32_t kStrrchrAt = dispatch::UnlocatedEntry(58);  // strrchr
inline constexpr uint32_t kStrstrAt = dispatch::UnlocatedEntry(59);  // strstr
inline constexpr uint32_t kWcslenAt = dispatch::UnlocatedEntry(60);  // wcslen
inline constexpr uint32_t kTolowerAt = dispatch::UnlocatedEntry(61);  // tolower
inline constexpr uint32_t kToupperAt = dispatch::UnlocatedEntry(62);  // toupper
inline constexpr uint32_t kAtoiAt = dispatch::UnlocatedEntry(63);  // atoi
inline constexpr uint32_t kAtofAt = dispatch::UnlocatedEntry(64);  // atof
inline constexpr uint32_t kItoaAt = dispatch::UnlocatedEntry(65);  // itoa
inline constexpr uint32_t kSnprintfAt = dispatch::UnlocatedEntry(66);  // snprintf
// The two v-forms take the guest address of an argument list, where sprintf and snprintf find
// their variable arguments on the guest stack itself. A binding cannot be shared between the two
// kinds without converting one to the other.
inline constexpr uint32_t kVsprintfAt = dispatch::UnlocatedEntry(67);  // vsprintf
inline constexpr uint32_t kVsnprintfAt = dispatch::UnlocatedEntry(68);  // vsnprintf
inline constexpr uint32_t kSscanfAt = dispatch::UnlocatedEntry(69);  // sscanf
inline constexpr uint32_t kQsortAt = dispatch::UnlocatedEntry(70);  // qsort
// Sets the seed that rand, located at 0x163467, continues from, so the routines bound at the two
// addresses must share one generator state.
inline constexpr uint32_t kSrandAt = dispatch::UnlocatedEntry(71);  // srand
inline constexpr uint32_t kSetNewHandlerAt = dispatch::UnlocatedEntry(72);  // set_new_handler
inline constexpr uint32_t kVectorDestructorIteratorAt = dispatch::UnlocatedEntry(73);  // VectorDestructorIterator
inline constexpr uint32_t kInitLibraryLocksAt = dispatch::UnlocatedEntry(74);  // InitLibraryLocks
inline constexpr uint32_t kReleaseLibraryLocksAt = dispatch::UnlocatedEntry(75);  // ReleaseLibraryLocks
inline constexpr uint32_t kCheckStackCookieAt = dispatch::UnlocatedEntry(76);  // CheckStackCookie
inline constexpr uint32_t kStackProbeAt = dispatch::UnlocatedEntry(77);  // StackProbe
inline constexpr uint32_t kFmodAt = dispatch::UnlocatedEntry(78);  // fmod
inline constexpr uint32_t kSetFloatControlWordAt = dispatch::UnlocatedEntry(79);  // SetFloatControlWord
// The guest is a 32-bit machine, so a 64-bit operand takes two registers or two stack slots. The
// right shift that belongs with these helpers has a located entry, 0x1634C0, and is described in
// kLibraryEntries as taking its value in edx:eax and its count in cl. No typed view is declared
// for this group; callers need the address and the exact register use.
inline constexpr uint32_t kInt64MultiplyAt = dispatch::UnlocatedEntry(80);  // Int64Multiply
inline constexpr uint32_t kUInt64DivideAt = dispatch::UnlocatedEntry(81);  // UInt64Divide
inline constexpr uint32_t kInt64ShiftLeftAt = dispatch::UnlocatedEntry(82);  // Int64ShiftLeft
// Distinct from the "pow core" row in kLibraryEntries, which stands at 0x16269C and reads its two
// doubles from the stack.
inline constexpr uint32_t kPowX87At = dispatch::UnlocatedEntry(83);  // pow x87
inline constexpr uint32_t kTypeInfoNameAt = dispatch::UnlocatedEntry(84);  // TypeInfoName
// Graphics routines that are numbered in this range and not in the graphics layer's own range from
// 0x1000. The views in d3d8 and swizzle take their addresses from these constants, so a change of
// slot here reaches them without an edit there.
inline constexpr uint32_t kCreateTextureResourceAt = dispatch::UnlocatedEntry(85);  // CreateTextureResource
inline constexpr uint32_t kAddRefResourceAt = dispatch::UnlocatedEntry(86);  // AddRefResource
inline constexpr uint32_t kLockSurfaceRectAt = dispatch::UnlocatedEntry(87);  // LockSurfaceRect
inline constexpr uint32_t kGetSurfaceLevelAt = dispatch::UnlocatedEntry(88);  // GetSurfaceLevel
inline constexpr uint32_t kFreeContiguousMemoryAt = dispatch::UnlocatedEntry(89);  // FreeContiguousMemory
inline constexpr uint32_t kGetScissorsAt = dispatch::UnlocatedEntry(90);  // GetScissors
inline constexpr uint32_t kSetZBiasAt = dispatch::UnlocatedEntry(91);  // SetZBias
inline constexpr uint32_t kSelectVertexShaderDirectAt = dispatch::UnlocatedEntry(92);  // SelectVertexShaderDirect
inline constexpr uint32_t kSetPixelShaderProgramAt = dispatch::UnlocatedEntry(93);  // SetPixelShaderProgram
inline constexpr uint32_t kSetPushBufferSizeAt = dispatch::UnlocatedEntry(94);  // SetPushBufferSize
inline constexpr uint32_t kGetDisplayFieldStatusAt = dispatch::UnlocatedEntry(95);  // GetDisplayFieldStatus
inline constexpr uint32_t kSetTextureHeaderAt = dispatch::UnlocatedEntry(96);  // SetTextureHeader
inline constexpr uint32_t kDeviceCheckStubAt = dispatch::UnlocatedEntry(97);  // DeviceCheckStub
// A C runtime routine that follows the graphics ones: slot numbers do not group by subject, so
// nothing should infer a routine's kind from its number or from a range of numbers.
inline constexpr uint32_t kIsdigitAt = dispatch::UnlocatedEntry(98);  // isdigit

// The unlocated entries, for checks.
struct UnlocatedLibraryEntry {
  // A label for messages and look-ups, not necessarily an identifier: "pow x87" contains a space.
  const char* name;
  // Filled from the constants above, so a row cannot drift from the address the typed views use.
  uint32_t address;
};
// One row for each constant above, in slot order: row 0 is slot 1 (CreateThread) and row 97 is
// slot 98 (isdigit). The compiler does not tie the two lists together, so a constant added without
// its row would compile and simply escape whatever check walks this array.
inline constexpr UnlocatedLibraryEntry kUnlocatedEntries[] = {
    {"CreateThread", kCreateThreadAt},
    {"ResumeThread", kResumeThreadAt},
    {"SuspendThread", kSuspendThreadAt},
    {"SetThreadPriority", kSetThreadPriorityAt},
    {"GetThreadPriority", kGetThreadPriorityAt},
    {"GetCurrentThread", kGetCurrentThreadAt},
    {"GetCurrentThreadId", kGetCurrentThreadIdAt},
    {"GetExitCodeThread", kGetExitCodeThreadAt},
    {"ExitThread", kExitThreadAt},
    {"Sleep", kSleepAt},
    {"SleepEx", kSleepExAt},
    {"CreateEvent", kCreateEventAt},
    {"SetEvent", kSetEventAt},
    {"ResetEvent", kResetEventAt},
    {"CreateMutex", kCreateMutexAt},
    {"WaitForSingleObjectEx", kWaitForSingleObjectExAt},
    {"WaitForMultipleObjects", kWaitForMultipleObjectsAt},
    {"WaitForMultipleObjectsEx", kWaitForMultipleObjectsExAt},
    {"CloseHandle", kCloseHandleAt},
    {"GetLastError", kGetLastErrorAt},
    {"QueryPerformanceCounter", kQueryPerformanceCounterAt},
    {"QueryPerformanceFrequency", kQueryPerformanceFrequencyAt},
    {"GetTickCount", kGetTickCountAt},
    {"GetSystemTime", kGetSystemTimeAt},
    {"FileTimeToSystemTime", kFileTimeToSystemTimeAt},
    {"GetLanguage", kGetLanguageAt},
    {"GetVideoFlags", kGetVideoFlagsAt},
    {"GlobalMemoryStatus", kGlobalMemoryStatusAt},
    {"AllocatePhysicalMemory", kAllocatePhysicalMemoryAt},
    {"LoadSection", kLoadSectionAt},
    {"FreeSection", kFreeSectionAt},
    {"CreateFile", kCreateFileAt},
    {"ReadFile", kReadFileAt},
    {"WriteFile", kWriteFileAt},
    {"SetFilePointer", kSetFilePointerAt},
    {"GetFileSize", kGetFileSizeAt},
    {"ReadFileEx", kReadFileExAt},
    {"CopyFile", kCopyFileAt},
    {"GetDiskFreeSpaceEx", kGetDiskFreeSpaceExAt},
    {"FindFirstSaveGame", kFindFirstSaveGameAt},
    {"FindNextSaveGame", kFindNextSaveGameAt},
    {"CloseFindHandle", kCloseFindHandleAt},
    {"CreateSaveGame", kCreateSaveGameAt},
    {"DeleteSaveGame", kDeleteSaveGameAt},
    {"BeginDataSignature", kBeginDataSignatureAt},
    {"UpdateDataSignature", kUpdateDataSignatureAt},
    {"EndDataSignature", kEndDataSignatureAt},
    {"memmove", kMemmoveAt},
    {"malloc", kMallocAt},
    {"free", kFreeAt},
    {"calloc", kCallocAt},
    {"realloc", kReallocAt},
    {"strncpy", kStrncpyAt},
    {"strcat", kStrcatAt},
    {"strncat", kStrncatAt},
    {"strncmp", kStrncmpAt},
    {"strnicmp", kStrnicmpAt},
    {"strrchr", kStrrchrAt},
    {"strstr", kStrstrAt},
    {"wcslen", kWcslenAt},
    {"tolower", kTolowerAt},
    {"toupper", kToupperAt},
    {"atoi", kAtoiAt},
    {"atof", kAtofAt},
    {"itoa", kItoaAt},
    {"snprintf", kSnprintfAt},
    {"vsprintf", kVsprintfAt},
    {"vsnprintf", kVsnprintfAt},
    {"sscanf", kSscanfAt},
    {"qsort", kQsortAt},
    {"srand", kSrandAt},
    {"set_new_handler", kSetNewHandlerAt},
    {"VectorDestructorIterator", kVectorDestructorIteratorAt},
    {"InitLibraryLocks", kInitLibraryLocksAt},
    {"ReleaseLibraryLocks", kReleaseLibraryLocksAt},
    {"CheckStackCookie", kCheckStackCookieAt},
    {"StackProbe", kStackProbeAt},
    {"fmod", kFmodAt},
    {"SetFloatControlWord", kSetFloatControlWordAt},
    {"Int64Multiply", kInt64MultiplyAt},
    {"UInt64Divide", kUInt64DivideAt},
    {"Int64ShiftLeft", kInt64ShiftLeftAt},
    {"pow x87", kPowX87At},
    {"TypeInfoName", kTypeInfoNameAt},
    {"CreateTextureResource", kCreateTextureResourceAt},
    {"AddRefResource", kAddRefResourceAt},
    {"LockSurfaceRect", kLockSurfaceRectAt},
    {"GetSurfaceLevel", kGetSurfaceLevelAt},
    {"FreeContiguousMemory", kFreeContiguousMemoryAt},
    {"GetScissors", kGetScissorsAt},
    {"SetZBias", kSetZBiasAt},
    {"SelectVertexShaderDirect", kSelectVertexShaderDirectAt},
    {"SetPixelShaderProgram", kSetPixelShaderProgramAt},
    {"SetPushBufferSize", kSetPushBufferSizeAt},
    {"GetDisplayFieldStatus", kGetDisplayFieldStatusAt},
    {"SetTextureHeader", kSetTextureHeaderAt},
    {"DeviceCheckStub", kDeviceCheckStubAt},
    {"isdigit", kIsdigitAt},
};

// Tells which layer is responsible for the host code at an address. One routine can be split
// between layers: "sqrt" at 0x161CE0 belongs to Libs, while "sqrt core", nine bytes further at
// 0x161CE9, belongs to Overrides. Binding both from one layer would put two owners on an address.
enum class BoundBy : uint8_t {
  Libs,       // our layer, title/libs
  Overrides,  // a host override of the controller and title-adaptation layer
  Startup,    // the title thread's start-up, written with the static initialisation
};

// A descriptive row for a routine whose guest address is known. No call is generated from it: the
// typed entries below state address and convention again in their template arguments, so a
// correction to one has to be carried to the other by hand.
struct LibraryEntry {
  // Some names carry a qualifier, such as "tan core" or "acos second entry", to tell apart several
  // entry points of one function.
  const char* name;        // as the title's callers know it
  // An address in the guest image, written as a literal; unlocated slots are kept in the other
  // table.
  uint32_t address;        // guest entry
  // Free text for the reader, with arguments before the arrow and the result after it. In "doubles
  // at esp+4, esp+12", esp+0 holds the return address, the first double fills bytes 4 to 11 and
  // the second starts at 12. "Pops the return address only" means the operand came in an x87
  // register, so there are no stack arguments to remove.
  const char* convention;  // arguments and result as the callers pass and take them
  // Exactly one owner for each address; code that installs bindings can use it to pick out its own
  // rows.
  BoundBy boundBy;
};

// Addresses rise within each of the two groups, which makes a duplicate easy to spot;
// VectorConstructorIterator at 0x1480A opens the C runtime group because it lies far below the
// rest. The results noted in the rows are contracts that callers rely on. WaitForSingleObject, for
// instance, gives 0 when signalled, 0x80 for an abandoned mutex, 258 on time-out and 0xFFFFFFFF on
// failure, so a test for nonzero alone would mix three different outcomes.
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
inline constexpr guest::Entry<0x161D90, guest::Cdecl, uint32_t(uint32_t, int32_t, uint32_t)> kMemset;
// Counts bytes up to the terminating zero and leaves the zero out: "abc" gives 3, so a copy needs
// 4 bytes.
inline constexpr guest::Entry<0x162890, guest::Cdecl, uint32_t(uint32_t)> kStrlen;
// Argument order is destination, source, size in bytes, the first two being guest addresses. All
// three are uint32_t, so the compiler will not notice if they are swapped.
inline constexpr guest::Entry<0x162920, guest::Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)> kMemcpy;
inline constexpr guest::Entry<0x16309E, guest::Cdecl, int32_t(int32_t)> kAbs;
// The character travels as a full int32_t stack slot, as C passes it. The result is the guest
// address of the match, or 0 when there is none, and not an index; subtract the text address to
// get one.
inline constexpr guest::Entry<0x163150, guest::Cdecl, uint32_t(uint32_t, int32_t)> kStrchr;
// Results stay within 0..32767, so a single call cannot cover a wider range: rand() % 100000 would
// never exceed 32767.
inline constexpr guest::Entry<0x163467, guest::Cdecl, int32_t()> kRand;
// The order is y, then x, as in C: atan2(1, 0) is a quarter turn, about 1.5708, while atan2(0, 1)
// is 0. Each double takes two stack slots and the result comes back in ST(0).
inline constexpr guest::Entry<0x1634A0, guest::Cdecl, double(double, double)> kAtan2;
// Returns a double, not an integer. Rounding goes up towards positive infinity, so -1.5 gives -1.
inline constexpr guest::Entry<0x163A2D, guest::Cdecl, double(double)> kCeil;
// Rounds towards negative infinity, so -1.5 gives -2, where the truncating FloatToInt64 gives -1.
inline constexpr guest::Entry<0x163B00, guest::Cdecl, double(double)> kFloor;
// The contract in the table narrows the result to -1, 0 or 1. The size is in bytes, and zero bytes
// are compared like any others, unlike with strcmp.
inline constexpr guest::Entry<0x163F30, guest::Cdecl, int32_t(uint32_t, uint32_t, uint32_t)> kMemcmp;
// A plain address for guest::CallAt, because the arguments after the format vary from call to call
// and one fixed signature cannot describe them. The same number stands in the kLibraryEntries row
// and in crt::kSprintf, so all three must change together.
inline constexpr uint32_t kSprintfAddress = 0x1620E6;
// The operand and the result are in ST(0) and nothing is passed on the stack, which is why this is
// an address and not a Cdecl entry: a double pushed on the stack would not be seen by the routine.
// The tangent below works the same way.
inline constexpr uint32_t kSqrtX87Address = 0x161CE0;
inline constexpr uint32_t kTanX87Address = 0x16417C;
// Takes its operand from ST(0) and pops it, so the x87 stack is one level lower afterwards. The
// result is truncated towards zero and split over edx:eax: -2.7 becomes -2, with edx = 0xFFFFFFFF
// and eax = 0xFFFFFFFE. Reading eax alone is right only for values that fit in 32 bits.
inline constexpr uint32_t kFloatToInt64Address = 0x161E30;
// An arithmetic shift, so the sign bit is copied down: -8 shifted by 1 goes from FFFFFFFF:FFFFFFF8
// to FFFFFFFF:FFFFFFFC, which is -4. Value and count are in registers, edx:eax and cl, and must be
// set up there before the call.
inline constexpr uint32_t kInt64ShiftRightAddress = 0x1634C0;
// The same address is also given a typed view as xapi::kLaunchImage; the two must stay equal.
inline constexpr uint32_t kLaunchNewImageAddress = 0x15759D;

}  // namespace libs

// One view of each routine here that files of other folders or families call, named after
// the routine, with its owner's contract; callers use these rather than views of their own.
namespace crt {

// The routine is a guest code address, so a host function pointer cannot be given here. The result
// is 0 when the routine was registered and -1 when it was not.
inline constexpr guest::Entry<0x162DAF, guest::Cdecl, int32_t(uint32_t routine)> kAtexit;
// These views take libs constants as template arguments, which works because the constants are
// constexpr. The parameter names document the slots; they are not part of the type.
inline constexpr guest::Entry<libs::kAtofAt, guest::Cdecl, double(uint32_t text)> kAtof;
inline constexpr guest::Entry<libs::kAtoiAt, guest::Cdecl, int32_t(uint32_t text)> kAtoi;
// The title passes 0 for vfDelta and isReference, and in that form a failed cast returns 0, so the
// result must be tested before use. sourceType and targetType are guest addresses of type records,
// and a successful cast may return an address that differs from object.
inline constexpr guest::Entry<0x162571, guest::Cdecl,
                              uint32_t(uint32_t object, int32_t vfDelta, uint32_t sourceType,
                                       uint32_t targetType, uint32_t isReference)>
    kDynamicCast;
inline constexpr guest::Entry<0x162E8F, guest::Cdecl, double(double value)> kFabs;
// Thiscall puts self in ecx, not on the stack, so declaring this as Cdecl would leave the routine
// with a stale object address.
inline constexpr guest::Entry<libs::kInitLibraryLocksAt, guest::Thiscall,
                              uint32_t(uint32_t self)>
    kInitLibraryLocks;
// The buffer has no size argument, so the caller must provide for the longest text: a 32-bit value
// in radix 2 needs 32 digits and a terminator, 33 bytes, while 255 in radix 16 is just "ff".
inline constexpr guest::Entry<libs::kItoaAt, guest::Cdecl,
                              uint32_t(int32_t value, uint32_t buffer, int32_t radix)>
    kItoa;
inline constexpr guest::Entry<libs::kMallocAt, guest::Cdecl, uint32_t(uint32_t size)> kMalloc;
// The elements are count blocks of width bytes, element i starting at base + i * width. compare is
// the guest address of a cdecl routine that is given two element addresses and returns a negative,
// zero or positive value. Elements that compare equal may end up in either order.
inline constexpr guest::Entry<libs::kQsortAt, guest::Cdecl,
                              void(uint32_t base, uint32_t count, uint32_t width, uint32_t compare)>
    kQsort;
// The mask selects which bits of value are taken and the others keep their setting: new = (old &
// ~mask) | (value & mask). With old 1100, value 0101 and mask 0110 in binary, the result is 1000 |
// 0100 = 1100. A mask of 0 therefore changes nothing.
inline constexpr guest::Entry<libs::kSetFloatControlWordAt, guest::Cdecl,
                              uint32_t(uint32_t value, uint32_t mask)>
    kSetFloatControlWord;
// Returns the handler that was installed before, which a caller has to keep if it means to restore
// it. Both are guest code addresses.
inline constexpr guest::Entry<libs::kSetNewHandlerAt, guest::Cdecl,
                              uint32_t(uint32_t handler)>
    kSetNewHandler;
// A fixed view of a variadic routine, fitted to formats that consume one 32-bit argument after the
// format, such as a string address. A format with more conversions, or with a double, would read
// stack slots this call never wrote.
inline constexpr guest::Entry<libs::kSnprintfAt, guest::Cdecl,
                              int32_t(uint32_t buffer, uint32_t size, uint32_t format, uint32_t text)>
    kSnprintf;
// Also fixed to one 32-bit variable argument. Formats with other arguments go through
// libs::kSprintfAddress and guest::CallAt. There is no size limit, so the buffer must hold the
// longest possible text and its terminator.
inline constexpr guest::Entry<0x1620E6, guest::Cdecl,
                              int32_t(uint32_t buffer, uint32_t format, uint32_t bank)>
    kSprintf;
inline constexpr guest::Entry<libs::kSrandAt, guest::Cdecl, void(uint32_t seed)> kSrand;
// Appends at the terminator of destination, which must already be a terminated string with room
// for both texts and one zero byte. It returns destination, not the new end.
inline constexpr guest::Entry<libs::kStrcatAt, guest::Cdecl,
                              uint32_t(uint32_t destination, uint32_t source)>
    kStrcat;
// Gives -1, 0 or 1 by its table row, so zero means equal; used as a condition it is true for
// different strings.
inline constexpr guest::Entry<0x1630B0, guest::Cdecl, int32_t(uint32_t a, uint32_t b)> kStrcmp;
inline constexpr guest::Entry<0x161EB0, guest::Cdecl,
                              uint32_t(uint32_t destination, uint32_t source)>
    kStrcpy;
// Unlike strcmp, the result is the difference between the first unequal characters after
// lower-casing: "a" against "D" gives 97 - 100 = -3. Test its sign, and do not compare it with -1
// or 1.
inline constexpr guest::Entry<0x164A87, guest::Cdecl, int32_t(uint32_t a, uint32_t b)> kStricmp;
inline constexpr guest::Entry<libs::kStrncmpAt, guest::Cdecl,
                              int32_t(uint32_t a, uint32_t b, uint32_t count)>
    kStrncmp;
// When source has count characters or more, exactly count bytes are copied and no terminator is
// written, so the caller has to place one. A shorter source is padded with zeros up to count.
inline constexpr guest::Entry<libs::kStrncpyAt, guest::Cdecl,
                              uint32_t(uint32_t destination, uint32_t source, uint32_t count)>
    kStrncpy;
inline constexpr guest::Entry<libs::kStrnicmpAt, guest::Cdecl,
                              int32_t(uint32_t a, uint32_t b, uint32_t count)>
    kStrnicmp;
// Returns the guest address of the first match inside text, or 0 if there is none. An empty
// pattern matches at once and returns text itself.
inline constexpr guest::Entry<libs::kStrstrAt, guest::Cdecl,
                              uint32_t(uint32_t text, uint32_t pattern)>
    kStrstr;
inline constexpr guest::Entry<libs::kTolowerAt, guest::Cdecl, int32_t(int32_t character)> kTolower;
// Yields the guest address of the object's type record. That record is what kTypeInfoEquals and
// kTypeInfoName below take as self, so the usual path is object, record, then comparison or name.
inline constexpr guest::Entry<0x16213E, guest::Cdecl, uint32_t(uint32_t object)> kTypeIdOfObject;
// Compare type records through this call and not by address, since equality is its answer: 1 or 0.
inline constexpr guest::Entry<0x161C40, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t other)>
    kTypeInfoEquals;
inline constexpr guest::Entry<libs::kTypeInfoNameAt, guest::Thiscall, uint32_t(uint32_t self)> kTypeInfoName;
// Element i lies at first + i * size, so size must be the full stride of the array element, and
// constructor is a guest code address. Stdcall makes the routine remove its four arguments, 16
// bytes; a signature with another number of parameters would leave the guest stack pointer wrong
// after the call.
inline constexpr guest::Entry<0x1480A, guest::Stdcall,
                              void(uint32_t first, uint32_t size, int32_t count, uint32_t constructor)>
    kVectorConstructorIterator;
// Takes the same first, size and count that built the array; a different size would hand the
// destructor addresses in the middle of elements.
inline constexpr guest::Entry<libs::kVectorDestructorIteratorAt, guest::Stdcall,
                              void(uint32_t first, uint32_t size, int32_t count, uint32_t destructor)>
    kVectorDestructorIterator;

}  // namespace crt

// One view of each routine here that files of other folders or families call, named after
// the routine, with its owner's contract; callers use these rather than views of their own.
namespace d3d8 {

// Each reference added needs one kReleaseResource. An unmatched release can free a resource that
// something else still uses.
inline constexpr guest::Entry<libs::kAddRefResourceAt, guest::Stdcall,
                              uint32_t(uint32_t resource)>
    kAddRefResource;
// The literal addresses in this namespace have no row in kLibraryEntries, so this line is their
// one record here. A block from this routine goes back through kFreeContiguousMemory, not through
// the C heap.
inline constexpr guest::Entry<0x17F840, guest::Stdcall,
                              uint32_t(uint32_t size, uint32_t alignment)>
    kAllocateContiguousMemory;
// Opens an immediate-mode primitive. The vertex data calls, kSetVertexData2f and kSetVertexData4f,
// belong between this and kEnd, and the primitive type given here holds for the whole group.
inline constexpr guest::Entry<0x17D170, guest::Stdcall, void(uint32_t primitive)> kBegin;
// flags select which buffers are cleared, and color, z and stencil supply their values. A count of
// 0 with rects 0 clears the whole target. z is a float between integer slots, so the arguments
// still take six slots, 24 bytes, in the declared order.
inline constexpr guest::Entry<0x17F240, guest::Stdcall,
                              void(uint32_t count, uint32_t rects, uint32_t flags, uint32_t color, float z,
                                   uint32_t stencil)>
    kClear;
inline constexpr guest::Entry<0x17CC60, guest::Stdcall, uint32_t(uint32_t length)> kCreateIndexBuffer;
inline constexpr guest::Entry<0x17CD40, guest::Stdcall, uint32_t(uint32_t sizeCode)> kCreatePalette;
inline constexpr guest::Entry<libs::kCreateTextureResourceAt, guest::Stdcall,
                              uint32_t(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                                       uint32_t usage, uint32_t format, uint32_t type)>
    kCreateTextureResource;
inline constexpr guest::Entry<0x17CCA0, guest::Stdcall, uint32_t(uint32_t length)> kCreateVertexBuffer;
inline constexpr guest::Entry<libs::kDeviceCheckStubAt, guest::Stdcall, void()> kDeviceCheckStub;
// count is the number of indices, not of primitives: two separate triangles need 6. indices is a
// guest address of the index data, while the vertices come from the streams set beforehand.
inline constexpr guest::Entry<0x17CE70, guest::Stdcall,
                              void(uint32_t primitive, uint32_t count, uint32_t indices)>
    kDrawIndexedVertices;
inline constexpr guest::Entry<0x17CDD0, guest::Stdcall,
                              void(uint32_t primitive, uint32_t first, uint32_t count)>
    kDrawVertices;
inline constexpr guest::Entry<0x17D1B0, guest::Stdcall, void()> kEnd;
inline constexpr guest::Entry<libs::kFreeContiguousMemoryAt, guest::Stdcall,
                              void(uint32_t address)>
    kFreeContiguousMemory;
// Like the other surface getters here, this hands the caller a reference that must be given back
// with kReleaseResource, or the surface outlives its last real user.
inline constexpr guest::Entry<0x17E2F0, guest::Stdcall, uint32_t()> kGetDepthStencilSurface;
inline constexpr guest::Entry<libs::kGetDisplayFieldStatusAt, guest::Stdcall,
                              void(uint32_t status)>
    kGetDisplayFieldStatus;
inline constexpr guest::Entry<0x17F6E0, guest::Stdcall,
                              void(uint32_t texture, uint32_t level, uint32_t desc)>
    kGetLevelDesc;
inline constexpr guest::Entry<0x17E2D0, guest::Stdcall, uint32_t()> kGetRenderTarget;
// Returns nothing, so all three parameters are guest addresses that receive results. In
// kSetScissors, which looks the same, count and exclusive are plain values.
inline constexpr guest::Entry<libs::kGetScissorsAt, guest::Stdcall,
                              void(uint32_t count, uint32_t exclusive, uint32_t rects)>
    kGetScissors;
inline constexpr guest::Entry<0x17F800, guest::Stdcall,
                              void(uint32_t surface, uint32_t desc)>
    kGetSurfaceDesc;
inline constexpr guest::Entry<libs::kGetSurfaceLevelAt, guest::Stdcall,
                              uint32_t(uint32_t texture, uint32_t level)>
    kGetSurfaceLevel;
inline constexpr guest::Entry<0x17CDA0, guest::Stdcall,
                              uint32_t(uint32_t palette, uint32_t flags)>
    kLockPalette;
inline constexpr guest::Entry<libs::kLockSurfaceRectAt, guest::Stdcall,
                              void(uint32_t surface, uint32_t locked, uint32_t rect, uint32_t flags)>
    kLockSurfaceRect;
// locked is the guest address of a record that receives the pitch and the address of the texels.
// In a linear texture, texel (3, 2) with 4 bytes per texel and a pitch of 256 lies 2 * 256 + 3 * 4
// = 524 bytes in. Use the returned pitch, since it can exceed width times texel size.
inline constexpr guest::Entry<0x17F740, guest::Stdcall,
                              void(uint32_t texture, uint32_t level, uint32_t locked, uint32_t rect,
                                   uint32_t flags)>
    kLockTextureRect;
inline constexpr guest::Entry<0x17CCF0, guest::Stdcall,
                              uint32_t(uint32_t buffer, uint32_t flags)>
    kLockVertexBuffer;
inline constexpr guest::Entry<0x17F190, guest::Stdcall,
                              void(uint32_t resource, uint32_t base)>
    kRegisterResource;
inline constexpr guest::Entry<0x17F0B0, guest::Stdcall, uint32_t(uint32_t resource)> kReleaseResource;
inline constexpr guest::Entry<libs::kSelectVertexShaderDirectAt, guest::Stdcall,
                              void(uint32_t attributes, uint32_t slot)>
    kSelectVertexShaderDirect;
inline constexpr guest::Entry<0x17DC90, guest::Stdcall, void(uint32_t flags, uint32_t ramp)> kSetGammaRamp;
// baseVertex is added to each index at draw time: index 3 with a base of 100 fetches vertex 103.
// One vertex buffer can so hold several meshes whose indices all start at 0.
inline constexpr guest::Entry<0x17E780, guest::Stdcall,
                              void(uint32_t buffer, uint32_t baseVertex)>
    kSetIndices;
inline constexpr guest::Entry<0x17E6F0, guest::Stdcall, void(uint32_t stage, uint32_t palette)> kSetPalette;
inline constexpr guest::Entry<0x181F50, guest::Stdcall,
                              void(uint32_t reg, uint32_t data, uint32_t count)>
    kSetPixelShaderConstant;
inline constexpr guest::Entry<libs::kSetPixelShaderProgramAt, guest::Stdcall,
                              void(uint32_t definition)>
    kSetPixelShaderProgram;
inline constexpr guest::Entry<libs::kSetPushBufferSizeAt, guest::Stdcall,
                              void(uint32_t size, uint32_t kickoff)>
    kSetPushBufferSize;
inline constexpr guest::Entry<0x17E000, guest::Stdcall,
                              void(uint32_t target, uint32_t depth)>
    kSetRenderTarget;
inline constexpr guest::Entry<0x17E960, guest::Stdcall,
                              void(uint32_t count, uint32_t exclusive, uint32_t rects)>
    kSetScissors;
// stride is the distance in bytes from one vertex to the next and must match the layout the vertex
// shader expects.
inline constexpr guest::Entry<0x17D6D0, guest::Stdcall,
                              void(uint32_t stream, uint32_t buffer, uint32_t stride)>
    kSetStreamSource;
inline constexpr guest::Entry<0x17E540, guest::Stdcall, void(uint32_t stage, uint32_t texture)> kSetTexture;
inline constexpr guest::Entry<0x17D690, guest::Stdcall,
                              void(uint32_t reg, uint32_t data, uint32_t words)>
    kSetVertexConstantsShadowed;
inline constexpr guest::Entry<0x17D0D0, guest::Stdcall,
                              void(uint32_t reg, float x, float y)>
    kSetVertexData2f;
inline constexpr guest::Entry<0x17D110, guest::Stdcall,
                              void(uint32_t reg, float x, float y, float z, float w)>
    kSetVertexData4f;
// The arguments go in ecx and edx, not on the stack. There is no count parameter, so the choice
// between this entry and kSetVertexShaderConstant4 decides how much is read from data.
inline constexpr guest::Entry<0x17D4A0, guest::Regs<guest::Reg::Ecx,guest::Reg::Edx>,
                              void(uint32_t reg, uint32_t data)>
    kSetVertexShaderConstant1;
inline constexpr guest::Entry<0x17D500, guest::Regs<guest::Reg::Ecx,guest::Reg::Edx>,
                              void(uint32_t reg, uint32_t data)>
    kSetVertexShaderConstant4;
inline constexpr guest::Entry<libs::kSetZBiasAt, guest::Stdcall, void(uint32_t value)> kSetZBias;

}  // namespace d3d8

// One view of each routine here that files of other folders or families call, named after
// the routine, with its owner's contract; callers use these rather than views of their own.
namespace swizzle {

// Describes texels that the caller already has: header and data are separate guest addresses, and
// the caller provides the storage of both. Nine parameters make 36 bytes of stack, which the
// stdcall routine removes.
inline constexpr guest::Entry<libs::kSetTextureHeaderAt, guest::Stdcall,
                              uint32_t(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                       uint32_t format, uint32_t pool, uint32_t header, uint32_t data,
                                       uint32_t pitch)>
    kSetTextureHeader;
// Copies linear texels into the interleaved order the graphics hardware samples quickly, where the
// bits of x and y alternate. In a 4 by 4 texture, x = 3 sets bits 0 and 2 and y = 1 sets bit 1, so
// the texel lands at index 5 + 2 = 7, or byte 28 at 4 bytes each. sourcePitch is in bytes, while
// width and height are in texels.
inline constexpr guest::Entry<0x18FDE2, guest::Stdcall,
                              void(uint32_t source, uint32_t sourcePitch, uint32_t rect, uint32_t dest,
                                   uint32_t width, uint32_t height, uint32_t point, uint32_t bytesPerTexel)>
    kSwizzleRect;

}  // namespace swizzle

// One view of each routine here that files of other folders or families call, named after
// the routine, with its owner's contract; callers use these rather than views of their own.
namespace xapi {

inline constexpr guest::Entry<libs::kAllocatePhysicalMemoryAt, guest::Stdcall,
                              uint32_t(uint32_t size, uint32_t highestAddress, uint32_t alignment,
                                       uint32_t protection)>
    kAllocatePhysicalMemory;
// Starts a signature and returns the handle that kUpdateDataSignatureRoutine and
// kEndDataSignatureRoutine take. Updates may be repeated to feed data in pieces, and the end call
// comes last, writing the result at its signature address.
inline constexpr guest::Entry<libs::kBeginDataSignatureAt, guest::Stdcall,
                              uint32_t(uint32_t kind)>
    kBeginDataSignatureRoutine;
inline constexpr guest::Entry<libs::kCloseFindHandleAt, guest::Stdcall,
                              uint32_t(uint32_t findHandle)>
    kCloseFindHandleRoutine;
inline constexpr guest::Entry<libs::kCloseHandleAt, guest::Stdcall,
                              uint32_t(uint32_t handle)>
    kCloseHandleRoutine;
inline constexpr guest::Entry<0x1AD3D5, guest::Stdcall, uint32_t(uint32_t handle)> kCloseInputDevice;
inline constexpr guest::Entry<libs::kCopyFileAt, guest::Stdcall,
                              uint32_t(uint32_t existingName, uint32_t newName, uint32_t failIfExists)>
    kCopyFileRoutine;
// With manualReset nonzero the event stays signalled until it is reset; with 0 each signal
// releases one waiter and clears itself. A result of 0 means failure.
inline constexpr guest::Entry<libs::kCreateEventAt, guest::Stdcall,
                              uint32_t(uint32_t attributes, uint32_t manualReset, uint32_t initialState,
                                       uint32_t name)>
    kCreateEvent;
// Failure is 0xFFFFFFFF, not 0 as with events, mutexes and threads, so a zero test would accept a
// handle that is not one.
inline constexpr guest::Entry<libs::kCreateFileAt, guest::Stdcall,
                              uint32_t(uint32_t name, uint32_t access, uint32_t shareMode, uint32_t security,
                                       uint32_t disposition, uint32_t flags, uint32_t templateFile)>
    kCreateFileRoutine;
inline constexpr guest::Entry<libs::kCreateMutexAt, guest::Stdcall,
                              uint32_t(uint32_t attributes, uint32_t initialOwner, uint32_t name)>
    kCreateMutex;
inline constexpr guest::Entry<libs::kCreateSaveGameAt, guest::Stdcall,
                              uint32_t(uint32_t root, uint32_t name, uint32_t disposition,
                                       uint32_t createFlags, uint32_t pathBuffer, uint32_t bufferSize)>
    kCreateSaveGameRoutine;
// start is the guest address of the thread routine and parameter its single argument. The returned
// handle keeps the thread object alive until it is closed, even after the thread has ended.
inline constexpr guest::Entry<libs::kCreateThreadAt, guest::Stdcall,
                              uint32_t(uint32_t attributes, uint32_t stackSize, uint32_t start,
                                       uint32_t parameter, uint32_t flags, uint32_t idOut)>
    kCreateThread;
inline constexpr guest::Entry<libs::kDeleteSaveGameAt, guest::Stdcall,
                              uint32_t(uint32_t root, uint32_t name)>
    kDeleteSaveGameRoutine;
inline constexpr guest::Entry<libs::kEndDataSignatureAt, guest::Stdcall,
                              uint32_t(uint32_t signatureHandle, uint32_t signature)>
    kEndDataSignatureRoutine;
inline constexpr guest::Entry<libs::kFileTimeToSystemTimeAt, guest::Stdcall,
                              uint32_t(uint32_t fileTime, uint32_t systemTimeOut)>
    kFileTimeToSystemTime;
// Opens a search: the handle returned goes to kFindNextSaveGameRoutine for each further entry and
// finally to kCloseFindHandleRoutine, not to kCloseHandleRoutine.
inline constexpr guest::Entry<libs::kFindFirstSaveGameAt, guest::Stdcall,
                              uint32_t(uint32_t root, uint32_t find)>
    kFindFirstSaveGameRoutine;
inline constexpr guest::Entry<libs::kFindNextSaveGameAt, guest::Stdcall,
                              uint32_t(uint32_t handle, uint32_t find)>
    kFindNextSaveGameRoutine;
inline constexpr guest::Entry<libs::kGetDiskFreeSpaceExAt, guest::Stdcall,
                              uint32_t(uint32_t directory, uint32_t freeToCaller, uint32_t totalBytes,
                                       uint32_t totalFree)>
    kGetDiskFreeSpaceExRoutine;
// Returns the low 32 bits and stores the high half at sizeHigh when that address is given. A file
// of 0x100000010 bytes returns 0x10 and stores 1.
inline constexpr guest::Entry<libs::kGetFileSizeAt, guest::Stdcall,
                              uint32_t(uint32_t handle, uint32_t sizeHigh)>
    kGetFileSizeRoutine;
inline constexpr guest::Entry<0x1AD3E1, guest::Stdcall,
                              uint32_t(uint32_t handle, uint32_t state)>
    kGetInputState;
inline constexpr guest::Entry<libs::kGetLanguageAt, guest::Stdcall, uint32_t()> kGetLanguage;
inline constexpr guest::Entry<libs::kGetLastErrorAt, guest::Stdcall, uint32_t()> kGetLastError;
inline constexpr guest::Entry<libs::kGetSystemTimeAt, guest::Stdcall,
                              void(uint32_t systemTimeOut)>
    kGetSystemTime;
// A millisecond count that wraps after about 49.7 days. Subtract as unsigned to get elapsed time:
// from 0xFFFFFFF0 to 0x10 gives 0x20, which is 32 ms, whereas comparing the two values directly
// would say time ran backwards.
inline constexpr guest::Entry<libs::kGetTickCountAt, guest::Stdcall, uint32_t()> kGetTickCount;
inline constexpr guest::Entry<libs::kGetVideoFlagsAt, guest::Stdcall, uint32_t()> kGetVideoFlags;
inline constexpr guest::Entry<libs::kGlobalMemoryStatusAt, guest::Stdcall,
                              void(uint32_t statusOut)>
    kGlobalMemoryStatus;
inline constexpr guest::Entry<0x1AC18C, guest::Stdcall, uint32_t(uint32_t, uint32_t)> kInitDevices;
// Comes back only when the launch failed, so the code after the call is the error path and the
// result is the error.
inline constexpr guest::Entry<0x15759D, guest::Stdcall,
                              uint32_t(uint32_t path, uint32_t launchData)>
    kLaunchImage;
// The handle returned here is what kGetInputState, kSetInputState and kCloseInputDevice take. The
// two unnamed parameters still occupy stack slots that the stdcall routine pops, so they must be
// passed.
inline constexpr guest::Entry<0x1AD37F, guest::Stdcall,
                              uint32_t(uint32_t deviceType, uint32_t port, uint32_t, uint32_t)>
    kOpenInputDevice;
// Writes a 64-bit count at valueOut, so the caller needs 8 bytes there. Elapsed seconds are the
// difference of two counts divided by the value from kQueryPerformanceFrequency.
inline constexpr guest::Entry<libs::kQueryPerformanceCounterAt, guest::Stdcall,
                              uint32_t(uint32_t valueOut)>
    kQueryPerformanceCounter;
inline constexpr guest::Entry<libs::kQueryPerformanceFrequencyAt, guest::Stdcall,
                              uint32_t(uint32_t valueOut)>
    kQueryPerformanceFrequency;
// Returns before the read is done. The completion routine runs on the calling thread during an
// alertable wait, such as kWaitForSingleObjectEx with alertable nonzero. Until then, buffer and
// the overlapped record must stay in place.
inline constexpr guest::Entry<libs::kReadFileExAt, guest::Stdcall,
                              uint32_t(uint32_t handle, uint32_t buffer, uint32_t length, uint32_t overlapped,
                                       uint32_t routine)>
    kReadFileExRoutine;
inline constexpr guest::Entry<0x156579, guest::Stdcall, uint32_t(uint32_t handle)> kReleaseMutex;
inline constexpr guest::Entry<libs::kResumeThreadAt, guest::Stdcall, uint32_t(uint32_t handle)> kResumeThread;
inline constexpr guest::Entry<libs::kSetEventAt, guest::Stdcall, uint32_t(uint32_t handle)> kSetEvent;
// distance is signed and counted from the origin that method selects: -16 from the end (method 2)
// of a 100-byte file gives position 84. When distanceHigh is given, 0xFFFFFFFF can be a valid low
// half, so failure then has to be confirmed with kGetLastError.
inline constexpr guest::Entry<libs::kSetFilePointerAt, guest::Stdcall,
                              uint32_t(uint32_t handle, int32_t distance, uint32_t distanceHigh,
                                       uint32_t method)>
    kSetFilePointerRoutine;
inline constexpr guest::Entry<0x1AD454, guest::Stdcall,
                              uint32_t(uint32_t handle, uint32_t feedback)>
    kSetInputState;
inline constexpr guest::Entry<libs::kSetThreadPriorityAt, guest::Stdcall,
                              uint32_t(uint32_t handle, int32_t priority)>
    kSetThreadPriority;
inline constexpr guest::Entry<libs::kSleepAt, guest::Stdcall, void(uint32_t milliseconds)> kSleep;
inline constexpr guest::Entry<libs::kUpdateDataSignatureAt, guest::Stdcall,
                              uint32_t(uint32_t signatureHandle, uint32_t data, uint32_t size)>
    kUpdateDataSignatureRoutine;
// handles is the guest address of an array of count handles. With waitAll 0 the result tells which
// object ended the wait, as its index in the array, so 0 is a success for the first handle and not
// a failure.
inline constexpr guest::Entry<libs::kWaitForMultipleObjectsAt, guest::Stdcall,
                              uint32_t(uint32_t count, uint32_t handles, uint32_t waitAll,
                                       uint32_t milliseconds)>
    kWaitForMultipleObjects;
inline constexpr guest::Entry<0x1566AF, guest::Stdcall,
                              uint32_t(uint32_t handle, uint32_t milliseconds)>
    kWaitForSingleObject;
inline constexpr guest::Entry<libs::kWaitForSingleObjectExAt, guest::Stdcall,
                              uint32_t(uint32_t handle, uint32_t milliseconds, uint32_t alertable)>
    kWaitForSingleObjectEx;
// Nonzero means success, and the number of bytes written is stored at done. Compare that number
// with count, because a full disk can cut a write short.
inline constexpr guest::Entry<libs::kWriteFileAt, guest::Stdcall,
                              uint32_t(uint32_t file, uint32_t buffer, uint32_t count, uint32_t done,
                                       uint32_t overlapped)>
    kWriteFileRoutine;

}  // namespace xapi
