#include "host/shell/shell.h"

#include <charconv>

#include "host/shell/log.h"

namespace shell {

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine result;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    if (a == "--relaunched") {
      result.relaunched = true;
    } else if (a == "--instance") {
      int n = 0;
      const std::string next = i + 1 < arguments.size() ? arguments[i + 1] : std::string();
      auto [end, ec] = std::from_chars(next.data(), next.data() + next.size(), n);
      if (next.empty() || ec != std::errc() || end != next.data() + next.size()) {
        log::Print(log::kError, "shell: --instance wants a number from 0 to %d; using 0",
                   kMaxInstance);
        result.instance = 0;
        if (!next.empty() && next.rfind("--", 0) != 0) ++i;
        continue;
      }
      ++i;
      result.instance = n < 0 ? 0 : n > kMaxInstance ? kMaxInstance : n;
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
bool Relaunched() { return Parsed().relaunched; }

std::string InstanceSuffix(int instance) {
  return instance >= 2 ? std::to_string(instance) : std::string();
}

std::mutex& UiMutex() {
  static std::mutex* mutex = new std::mutex;  // never destroyed: threads may hold it at exit
  return *mutex;
}

}  // namespace shell
