#pragma once
// Guest traps: where the guest reaches something the runtime cannot do, or the title
// stops itself. A trap logs "guest trap at %08X: %s", a register dump with stack words,
// flushes the log, breaks into an attached debugger and hands over to the trap handler,
// which never returns to the trapping code (the default ends the process; tests install
// one that throws so that a trap can be asserted).

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "host/runtime/context.h"

namespace runtime {

// What stopped the guest, as far as the runtime can tell; the shell words what it tells the
// player after it.
enum class TrapCause : uint8_t {
  kOther,
  // A call reached an address where the program has no routine (nor the kernel an export).
  kMissingRoutine,
  // A load or store reached an address where no data is: a record the game's code looked for
  // is not where the program expected it.
  kMissingData,
  // The title stopped itself: its one-byte zero store to address 0, its fatal-error marker.
  kTitleStopped,
  // Nothing trapped, but the game would wait for ever on a screen that shows nothing (its
  // read-error screen without its font or its text, a menu without its movie): StopUnseen.
  kUnseenStop,
};

struct TrapInfo {
  uint32_t address = 0;  // guest address named in the message
  std::string message;
  TrapCause cause = TrapCause::kOther;
  // The first of the game's files the run named damaged before the trap ("the pack fonts is
  // damaged"), or empty: whatever the trap's cause, a stop after it most likely comes from it.
  std::string damaged;
};

// The game's files the run names damaged (a pack, an item of one, the disc image): the first
// note is kept for the run's traps; later ones change nothing. `what` names the file and its
// verdict ("the pack fonts is damaged", "the movie m.swf of pack fe is refused").
void NoteDamagedFiles(const std::string& what);
// The first note, or empty.
std::string DamagedFiles();
// Forgets the note, and the items noted below (tests that check them start from none).
void ForgetDamagedFiles();
// An item of a pack the run named damaged (a font, a picture, a sample), by the guest address of
// its data: a screen that draws with it can tell it would show nothing.
void NoteDamagedItemAt(uint32_t address);
bool DamagedItemAt(uint32_t address);

// A stop of the game that the player would not see: the title would go on waiting on a screen
// that shows nothing. The caller has said in the log what failed; `what` says it in the player's
// words ("the game cannot read "x" from the disc"). Hands the trap handler a TrapInfo of cause
// kUnseenStop (with the damaged files noted) without the trap's own lines: no "guest trap" line
// and no register dump. Without a handler the process ends with kTrapExitCode.
[[noreturn]] void StopUnseen(uint32_t address, const std::string& what);

// Thrown by the test trap handler.
struct GuestTrapped : std::runtime_error {
  TrapInfo info;
  explicit GuestTrapped(TrapInfo i) : std::runtime_error(i.message), info(std::move(i)) {}
};

// The handler must not return: it ends the process, or throws.
using TrapHandler = std::function<void(const TrapInfo&)>;
void SetTrapHandler(TrapHandler handler);  // empty restores the default
// Exit code of the process when the default handler ends it.
inline constexpr int kTrapExitCode = 3;

// context may be null (no guest thread at hand); the register dump is then left out.
[[noreturn]] void Trap(X86Context* context, uint32_t address, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// The same, with the cause it is known to have.
[[noreturn]] void Trap(X86Context* context, TrapCause cause, uint32_t address, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// The context of the guest code that runs on this host thread, or null.
X86Context* CurrentContext();
void SetCurrentContext(X86Context* context);

// Integer division as the guest's div and idiv: a zero divisor (or the one signed
// quotient that overflows) traps with "divide error".
int32_t DivideSigned(X86Context& c, int32_t dividend, int32_t divisor);
int32_t RemainderSigned(X86Context& c, int32_t dividend, int32_t divisor);
uint32_t DivideUnsigned(X86Context& c, uint32_t dividend, uint32_t divisor);
uint32_t RemainderUnsigned(X86Context& c, uint32_t dividend, uint32_t divisor);

}  // namespace runtime
