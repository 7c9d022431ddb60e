/*
 * Reads the command line into options and builds the message shown when the game stops on a trap,
 * along with the UI mutex and the instance suffix for file names. The program's own arguments are
 * parsed once, on first use, and the accessors for instance, error and relaunch flag answer from
 * that one result.
 */
#include "host/shell/shell.h"

#include <charconv>


namespace shell {

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine result;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    if (a == "--relaunched") {
      result.relaunched = true;
    } else if (a == "--instance") {
      // A following word that starts with "--" is left for the next round, so "--instance
      // --relaunched" is an error yet still sets the relaunch flag. "-1" has one dash, so it is
      // consumed and quoted in the error.
      const bool given = i + 1 < arguments.size() && arguments[i + 1].rfind("--", 0) != 0;
      const std::string next = given ? arguments[++i] : std::string();
      int n = -1;
      auto [end, ec] = std::from_chars(next.data(), next.data() + next.size(), n);
      // from_chars accepts a minus sign, and -1 would pass the upper bound, so only digits are let
      // through. 2147483648 is all digits but overflows int, which ec reports.
      const bool digits = !next.empty() && next.find_first_not_of("0123456789") == std::string::npos;
      if (digits && ec == std::errc() && end == next.data() + next.size() && n <= kMaxInstance) {
        result.instance = n;
        continue;
      }
      // A bad option also discards an earlier good one: "--instance 3 --instance x" ends with
      // instance 0.
      result.instance = 0;
      // The first error is the one kept.
      if (result.error.empty())
        result.error = "--instance wants a number from 0 to " + std::to_string(kMaxInstance) +
                       (given ? ", not \"" + next + "\"" : " after it");
    }
  }
  return result;
}

namespace {
const CommandLine& Parsed() {
  static const CommandLine* parsed = new CommandLine(ParseCommandLine(Arguments()));
  return *parsed;
}
}  // namespace

int InstanceNumber() { return Parsed().instance; }
const std::string& CommandLineError() { return Parsed().error; }
bool Relaunched() { return Parsed().relaunched; }

std::string InstanceSuffix(int instance) {
  return instance >= 2 ? std::to_string(instance) : std::string();
}

std::mutex& UiMutex() {
  static std::mutex* mutex = new std::mutex;  // never destroyed: threads may hold it at exit
  return *mutex;
}

// The cause picks the opening sentence, and a non-empty trap.damaged then replaces it whatever the
// cause. The opening carries no full stop, because the part about the log follows after a
// semicolon.
std::string TrapMessage(const runtime::TrapInfo& trap, const std::string& logPath, const std::string& dumpFolder) {
  std::string what;
  switch (trap.cause) {
    case runtime::TrapCause::kMissingRoutine:
      what = "The game reached a part of the program that does not exist, so it has to stop";
      break;
    case runtime::TrapCause::kMissingData:
      what = "The game's data is not where the program expected it (the game's disc may differ from the release the "
             "program was built from), so it has to stop";
      break;
    case runtime::TrapCause::kTitleStopped:
      what = "The game stopped itself: its files look damaged or differ from the release the program was built from";
      break;
    case runtime::TrapCause::kOther:
      what = "The game ran into an error it cannot get past, so it has to stop";
      break;
    // The one cause whose text includes trap.message.
    case runtime::TrapCause::kUnseenStop:
      what = "The game's files look damaged or differ from the release the program was built from: " + trap.message +
             ", so it has to stop";
      break;
  }
  // Files the run named damaged come first: whatever stopped the game then most likely came from
  // them, and the player's remedy is the same.
  if (!trap.damaged.empty())
    what = "The game's files look damaged or differ from the release the program was built from: " + trap.damaged +
           ", so it has to stop";
  std::string text = what + "; the log" + (logPath.empty() ? std::string() : " at " + logPath) + " says where.";
  if (!dumpFolder.empty())
    text += " A crash dump is being written to " + dumpFolder + "; the program ends when it is written.";
  return text;
}

}  // namespace shell
