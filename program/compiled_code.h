#pragma once
// Routines of the title's reading code compiled by a real compiler for the console's processor:
// the C files of program/compiled/ hold the steps that hand the title's data on, each routine
// named after its guest entry, and the build compiles each by clang and by GCC in several builds
// (guest_build.h: levels, the i686 or the console's Pentium III, a frame pointer) into a COFF
// object for i386 (the console's calling conventions). This places such an object's routines at their entries and links their references
// to where a disc puts the data.
//
// The names of an object's symbols say where they go:
// - at_<hex>: a routine, placed at guest entry <hex>;
// - vt_<table>_<slot>: a routine reached through a slot of a virtual table of the image, placed
//   where the caller says (the slot is written to name it);
// - in_<name>: a routine of the title whose entry is not known here, placed in free code
//   where the caller says; another object's code calls it by the same name once it is placed;
// - call_<hex>: a routine of another family, called at its guest entry <hex>;
// - x_<name>: a routine whose entry the image does not give here, called outside the code;
// - w_<hex>: a word of the image at <hex>;
// - v_<name>, k_<name>: a word of the title's variables, a constant of its data, put where the
//   caller says;
// - L_<name>[_<element>...]: a text or value of the game's data the program declares as <name>
//   (its elements, for a list) and finds through a locator, put where the caller says;
// - N_<name>: a whole number of the game's data the program declares as <name> that the code
//   writes into its instructions (its immediates): the caller gives the number itself.
// The compiler's own data (literal pools, jump tables) goes to free constants. The compiler's own
// names of the title's C runtime stand for what the runtime has: its stack cookie
// (`__security_cookie`) a word of the title's variables, kStackCookieVariable; the cookie's check
// (`__security_check_cookie`) and the stack probe (`_chkstk`) the in_ routines kStackCookieCheck
// and kStackProbe (compiled/c_runtime.c holds them). A compiler's clone of a routine (its name and
// `.constprop.N`, `.isra.N`, `.part.N` or `.cold`, a routine of the object's own) is a routine of its
// own, placed in free code as an in_ routine is; its callers in the object call it there.

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "program/guest_build.h"

namespace disc {

struct CompiledObject {
  const char* name;  // the C file's, without its extension
  GuestBuild build;  // the compiler and its level
  const uint8_t* bytes;
  size_t size;
};
// Every object the build compiled (generated at build time).
std::span<const CompiledObject> CompiledObjects();
// The object of a C file by a compiler at a level; throws when the build has none.
const CompiledObject& FindCompiledObject(std::string_view name, const GuestBuild& build);

// A symbol an object refers to that is not one of its routines or callees: its name without
// the compiler's decoration (`v_mode`, `L_kShadowPackName`).
struct DataSymbol {
  std::string name;
  // For L_ symbols: the declaration and the elements it stands for ({0} for a single value).
  std::string declaration;
  std::vector<uint32_t> elements;
  bool number = false;  // an N_ symbol: dataAddress answers the number, not an address
};

struct PlacedRoutine {
  std::string name;  // at_148B31, vt_1B9F3C_22, in_RunOptionCommand
  uint32_t entry = 0, size = 0;
  // Where its code lies: the entry, or for a routine longer than its room there, the free code its
  // entry jumps to (the entry then holds the 5 bytes of that jump).
  uint32_t body = 0;
};
// The names the title's C runtime's stack cookie, its check and the stack probe stand for.
inline constexpr const char kStackCookieVariable[] = "v_stackCookie";
inline constexpr const char kStackCookieCheck[] = "in_CheckStackCookie";
inline constexpr const char kStackProbe[] = "in_StackProbe";

// The 5 bytes of a jump an entry holds when its routine lies apart.
inline constexpr uint32_t kEntryJumpBytes = 5;

// Where a placement writes and finds things.
struct CodeSite {
  // Writes bytes at a guest address (the image's code or data).
  std::function<void(uint32_t address, const std::vector<uint8_t>& bytes)> write;
  // Puts bytes among free constants (read-only) and answers where.
  std::function<uint32_t(const std::vector<uint8_t>& bytes)> placeConstant;
  // The address of a data symbol (v_, k_, L_), or the number of an N_ one; w_ symbols are their
  // own address.
  std::function<uint32_t(const DataSymbol& symbol)> dataAddress;
  // The entry of a vt_ routine of `size` bytes (the caller writes its slot).
  std::function<uint32_t(uint32_t table, uint32_t slot, uint32_t size)> virtualEntry;
  // The entry of an in_ routine of `size` bytes, and the entry of one an object placed before
  // (for a call from another object's code).
  std::function<uint32_t(const std::string& name, uint32_t size)> freeEntry;
  std::function<uint32_t(const std::string& name)> placedEntry;
  // Where an at_ or vt_ routine of `size` bytes goes that is longer than its room at its entry (it
  // would run past the next routine the program binds): free code of the disc's own, with a jump
  // there at the entry, as an incremental linker's thunk places a routine. Unset: such a routine is
  // refused.
  std::function<uint32_t(const std::string& name, uint32_t size)> bodyEntry;
};

class CompiledCode {
 public:
  // Reads a COFF object of i386 code; throws std::runtime_error on one it cannot read.
  explicit CompiledCode(std::span<const uint8_t> object);

  std::vector<DataSymbol> DataSymbols() const;
  // The entries of the routines its code calls (call_ symbols).
  std::vector<uint32_t> Callees() const;
  // The names of the routines it holds (at_, vt_ and in_ symbols; not its clones), and of the in_
  // routines its code calls that another object holds (which must be placed first: the C runtime's
  // among them).
  std::vector<std::string> Routines() const;
  std::vector<std::string> RoutinesOfOthers() const;
  // The names of the compiler's clones of routines it holds.
  std::vector<std::string> Clones() const;
  // Places every routine and links every reference; throws when a symbol has no place, or when
  // a routine runs past the next routine the program binds (its bytes would cover that one's) and
  // the site has no code apart for it, or no room for the jump there.
  std::vector<PlacedRoutine> Place(const CodeSite& site) const;

  struct Section {
    std::string name;
    uint32_t characteristics = 0;
    std::vector<uint8_t> bytes;  // zeros for uninitialised data
    struct Relocation {
      uint32_t offset, symbol;
      uint16_t type;
    };
    std::vector<Relocation> relocations;
  };
  struct Symbol {
    std::string name;  // undecorated
    uint32_t value = 0;
    int32_t section = 0;  // 1-based; 0 undefined
    uint8_t storageClass = 0;
  };

 private:
  std::vector<Section> sections_;
  std::vector<Symbol> symbols_;  // by symbol table index (aux records leave empty entries)
};

// The name without the compiler's decoration: _name, _name@8, @name@8.
std::string Undecorated(std::string_view symbol);
// The name a symbol stands for here: Undecorated, and the C runtime's by the names above.
std::string SymbolName(std::string_view symbol);
// Whether a name is a compiler's clone of a routine (in_Spawn.constprop.0, at_2E9C8.cold).
bool CloneName(std::string_view name);
// The declaration and elements an L_ (or N_) name stands for.
DataSymbol ParseDataSymbol(const std::string& name);

}  // namespace disc
