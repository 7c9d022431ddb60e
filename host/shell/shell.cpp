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
      const bool given = i + 1 < arguments.size() && arguments[i + 1].rfind("--", 0) != 0;
      const std::string next = given ? arguments[++i] : std::string();
      int n = -1;
      auto [end, ec] = std::from_chars(next.data(), next.data() + next.size(), n);
      const bool digits = !next.empty() && next.find_first_not_of("0123456789") == std::string::npos;
      if (digits && ec == std::errc() && end == next.data() + next.size() && n <= kMaxInstance) {
        result.instance = n;
        continue;
      }
      result.instance = 0;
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

}  // namespace shell
