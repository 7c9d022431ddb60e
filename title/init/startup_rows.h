#pragma once
// Start-up routines bound from tables. The title's static initialisers and exit thunks come in
// families whose members differ only in the object they build or destroy; a family is a table
// of rows, each with the guest address of its routine, and one shared body that finds its row
// by the address it was entered at. StartupRows binds every row of a table at its address.

#include <cstdint>
#include <span>
#include <unordered_map>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/trap.h"

namespace init {

template <class Row, uint32_t Row::*Address, void (*Run)(X86Context&, const Row&)>
class StartupRows {
 public:
  StartupRows(std::span<const Row> rows, const char* name, const char* file, int line) {
    for (const Row& row : rows) {
      Index()[row.*Address] = &row;
      guest::Binding<&Enter, guest::Cdecl, HVN_BINDING_FRAME>(row.*Address, name, dispatch::Kind::Translated, file,
                                                               line);
    }
  }
  static const Row* Find(uint32_t address) {
    const auto it = Index().find(address);
    return it == Index().end() ? nullptr : it->second;
  }

 private:
  // Filled while the program's own static objects are built, read-only afterwards.
  static std::unordered_map<uint32_t, const Row*>& Index() {
    static std::unordered_map<uint32_t, const Row*> index;
    return index;
  }
  static void Enter(X86Context& c) {
    const Row* row = Find(c.eip);
    if (row == nullptr) runtime::Trap(&c, c.eip, "no start-up routine of this family is bound here");
    Run(c, *row);
  }
};

}  // namespace init
