#pragma once
// For tests of the families that name the items their packs do not hold: the lines that name
// them, each from its level on ("error: objects: the pack P holds no sample S\n").

#include <string>
#include <vector>

namespace core_testing {

inline std::vector<std::string> MissingItemLines(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& line : lines)
    if (line.find(" holds no ") != std::string::npos) out.push_back(line.substr(line.find("error: ")));
  return out;
}

}  // namespace core_testing
