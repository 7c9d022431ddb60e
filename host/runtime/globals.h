#pragma once
// Named views of the title's data: the global words, records and buffers it writes, and the
// values (constants, tables, texts) its image holds. Each is declared once, with its guest
// address and size, by one of the macros below; the declaration also lists it in the
// program's data registry, so the program can check that no two declarations claim the same
// bytes (program_data_test) and write its unlocated data at start-up.
//
// Located (the image gives the address):
//
//     GUEST_GLOBAL(uint32_t, RandomState, 0x2AFA28);        // a word of the title's data
//     RandomState = RandomState * 1664525u + 1013904223u;
//     GUEST_IMAGE_VALUE(float, kDrawScale, 0x1B5894);       // a constant of its image
//     float s = kDrawScale();
//     GUEST_DATA(kPackTable, 0x2FD130, 64 * 44);           // a record or buffer: uint32_t address
//     GUEST_IMAGE_DATA(kTagA, 0x1B9B6C, 8);                // a text or table of the image
//     GUEST_FIELD(uint32_t, PackReadEvent, kPackReadRecord, 24);  // a word inside a declared record
//
// Unlocated (the title has the data but no address of it is known): the same views, at a
// fixed place in the runtime's own data region, in the block of the title subsystem that
// owns it (subsystem, byte offset in the block). The runtime writes each one at start-up and
// tests get it written after every memory reset: a global zero-filled or with its declared
// start value, a value of the image with the value that stands in for the image's bytes.
//
//     GUEST_UNLOCATED_GLOBAL(uint32_t, PackFileHandle, 8, 0x000, 0xFFFFFFFFu);
//     GUEST_UNLOCATED_DATA(kStreamFileName, 8, 0x010, 80);
//     GUEST_UNLOCATED_VALUE(float, kSlideEpsilon, 8, 0x060, 0.001f);
//     GUEST_UNLOCATED_TEXT(kPoolNameFormat, 8, 0x070, "%s pool");
//     GUEST_UNLOCATED_TEXTS(kPackNamePrefixes, 8, 0x080, 16, "a", "b");  // texts 16 bytes apart
//
// A value of the image says where its bytes come from: GUEST_FIXED_VALUE / _TEXT / _TEXTS for a
// value fixed by this program (the game's own value, known here though its address is not, or
// one the program's own code decides), GUEST_STAND_IN_VALUE / _TEXT / _TEXTS for a working
// choice standing in for the game's own data (same arguments as the unlocated forms above; a
// fixed value adds, after its value or its stride, the text that says why it is fixed):
//
//     GUEST_FIXED_VALUE(float, kLnToLog2, 13, 0x9212C, 1.4426950409f, "1 / ln 2, a constant of arithmetic");
//
// Once a value of the image is located, its declaration changes to the located form with the
// real address, and no user changes.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

#include "host/runtime/memory.h"

namespace guest {

template <class T, uint32_t Address>
struct Global {
  static constexpr uint32_t kAddress = Address;
  using Type = T;

  T Get() const { return memory::Load<T>(Address); }
  void Set(T v) const { memory::Store<T>(Address, v); }
  operator T() const { return Get(); }  // NOLINT: reads like the word it names
  const Global& operator=(T v) const {
    Set(v);
    return *this;
  }
  T& operator*() const { return memory::Ref<T>(Address); }
  T* operator->() const { return &memory::Ref<T>(Address); }
};

// A constant the title keeps in its read-only data, read where the routine reads it.
template <class T, uint32_t Address>
struct ImageConstant {
  static constexpr uint32_t kAddress = Address;
  using Type = T;
  T operator()() const { return memory::Load<T>(Address); }
};

// The runtime's region for unlocated data: a block of kUnlocatedBlockSize bytes for each
// title subsystem, between the kernel's pool region (below 0xC0000000) and its thread region
// (from 0xD0000000). Nothing of the image, the kernel's pools and stacks, or either view of
// the shared block lies here.
inline constexpr uint32_t kUnlocatedDataBase = 0xC0000000;
inline constexpr uint32_t kUnlocatedBlockSize = 0x100000;
inline constexpr uint32_t kUnlocatedBlockCount = 0xC0;
inline constexpr uint32_t kUnlocatedDataEnd = kUnlocatedDataBase + kUnlocatedBlockSize * kUnlocatedBlockCount;

inline constexpr bool IsUnlocatedData(uint32_t address) {
  return address >= kUnlocatedDataBase && address < kUnlocatedDataEnd;
}
// The guest address of byte `offset` of a subsystem's block; `size` bytes from there must fit
// in the block (a declaration that does not is a compile error).
consteval uint32_t UnlocatedData(uint32_t subsystem, uint32_t offset, uint32_t size = 1) {
  if (subsystem >= kUnlocatedBlockCount || size > kUnlocatedBlockSize || offset > kUnlocatedBlockSize - size)
    throw "unlocated data outside its subsystem's block";
  return kUnlocatedDataBase + subsystem * kUnlocatedBlockSize + offset;
}

// What a declaration names: data the title writes (a global) or data of its image.
enum class DataKind : uint8_t { kGlobal, kImage };

// Where an unlocated value of the image comes from: a value fixed by this program (kFixed: the
// game's own value, known here without its address, or one the program's own code decides, such
// as a class table of its routines' entries), or a working choice that stands in for the game's
// own data until it is read from the player's image (kStandIn). kUnmarked: a declaration that
// says neither, which the program's data test refuses for values of the image.
enum class ValueOrigin : uint8_t { kUnmarked, kFixed, kStandIn };

// What an unlocated value of the image holds, for the checks of a value read from the player's
// image or from the game-data table (game_data.h).
enum class ValueType : uint8_t { kRecord, kText, kFloat, kDouble, kSigned, kUnsigned };

struct DataDeclaration {
  DataDeclaration() = default;
  DataDeclaration(const char* name, uint32_t address, uint32_t size, DataKind kind = DataKind::kGlobal,
                  const char* within = nullptr)
      : name(name), address(address), size(size), kind(kind), within(within) {}

  const char* name = "";
  uint32_t address = 0;
  uint32_t size = 0;
  DataKind kind = DataKind::kGlobal;
  const char* within = nullptr;  // the declared record this lies inside, by its name
  std::vector<uint8_t> initial;  // unlocated data: its first bytes at start (zeros after)
  ValueOrigin origin = ValueOrigin::kUnmarked;  // unlocated values of the image only
  // Unlocated values of the image: what they hold, the bytes of each text of a list (the whole
  // size for anything else) and the source file that declares them.
  ValueType type = ValueType::kRecord;
  uint32_t stride = 0;
  const char* file = nullptr;
  const char* why = nullptr;  // a value fixed by this program: why it is the game's, or the program's to decide
};

inline DataDeclaration WithOrigin(DataDeclaration d, ValueOrigin origin, const char* file, const char* why = nullptr) {
  d.origin = origin;
  d.file = file;
  d.why = why;
  return d;
}

// Why a value is fixed, for the class tables and lists of the program's own routines' entries.
inline constexpr const char kFixedOwnEntries[] =
    "the entries the program gives its routines, where the image's are not known: the program decides its words";

// Lists a declaration (from the macros, while static objects are built).
void Declare(DataDeclaration declaration);
struct DataRegistration {
  explicit DataRegistration(DataDeclaration declaration) { Declare(std::move(declaration)); }
};
// Every declaration of the program, in registration order.
const std::vector<DataDeclaration>& DataDeclarations();
// Writes every unlocated declaration into guest memory (at start-up and after a test resets
// memory).
void WriteUnlocatedData();

// Problems in a list of declarations: two that share bytes without one being declared inside
// the other, an unlocated declaration outside the runtime's region or a located one inside
// it, an empty one, and one that claims to lie inside a record nobody declares (or outside
// it). Empty when the list is sound.
std::vector<std::string> DataConflicts(const std::vector<DataDeclaration>& declarations);

template <class T>
constexpr ValueType ValueTypeOf() {
  if constexpr (std::is_same_v<T, float>) return ValueType::kFloat;
  else if constexpr (std::is_same_v<T, double>) return ValueType::kDouble;
  else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
    if constexpr (std::is_enum_v<T>) return std::is_signed_v<std::underlying_type_t<T>> ? ValueType::kSigned : ValueType::kUnsigned;
    else return std::is_signed_v<T> ? ValueType::kSigned : ValueType::kUnsigned;
  } else return ValueType::kRecord;
}

template <class T>
DataDeclaration ValueDeclaration(const char* name, uint32_t address, DataKind kind, T value) {
  static_assert(std::is_trivially_copyable_v<T>);
  DataDeclaration d(name, address, sizeof(T), kind);
  d.initial.resize(sizeof(T));
  std::memcpy(d.initial.data(), &value, sizeof(T));
  if (kind == DataKind::kImage) {
    d.type = ValueTypeOf<T>();
    d.stride = sizeof(T);
  }
  return d;
}
// An unlocated value of the image with the file that declares it.
inline DataDeclaration FromFile(DataDeclaration d, const char* file) {
  d.file = file;
  return d;
}
DataDeclaration TextsDeclaration(const char* name, uint32_t address, uint32_t stride,
                                 std::initializer_list<const char*> texts);

// The guest address of a declared record, whichever macro declared it.
constexpr uint32_t AddressOf(uint32_t address) { return address; }
template <class V>
  requires requires { V::kAddress; }
constexpr uint32_t AddressOf(const V&) {
  return V::kAddress;
}

}  // namespace guest

#define GUEST_GLOBAL(T, name, address)                         \
  inline constexpr ::guest::Global<T, (address)> name;         \
  inline const ::guest::DataRegistration name##Declared{       \
      ::guest::DataDeclaration{#name, (address), sizeof(T), ::guest::DataKind::kGlobal}}

#define GUEST_IMAGE_VALUE(T, name, address)                    \
  inline constexpr ::guest::ImageConstant<T, (address)> name;  \
  inline const ::guest::DataRegistration name##Declared{       \
      ::guest::DataDeclaration{#name, (address), sizeof(T), ::guest::DataKind::kImage}}

#define GUEST_DATA(name, address, size)                  \
  inline constexpr uint32_t name = (address);            \
  inline const ::guest::DataRegistration name##Declared{ \
      ::guest::DataDeclaration{#name, (address), (size), ::guest::DataKind::kGlobal}}

#define GUEST_IMAGE_DATA(name, address, size)            \
  inline constexpr uint32_t name = (address);            \
  inline const ::guest::DataRegistration name##Declared{ \
      ::guest::DataDeclaration{#name, (address), (size), ::guest::DataKind::kImage}}

// A word of a declared record (or another view of a declared word) at a byte offset in it.
#define GUEST_FIELD(T, name, record, offset)                                                       \
  inline constexpr ::guest::Global<T, ::guest::AddressOf(record) + (offset)> name;                 \
  inline const ::guest::DataRegistration name##Declared{::guest::DataDeclaration{                  \
      #name, ::guest::AddressOf(record) + (offset), sizeof(T), ::guest::DataKind::kGlobal, #record}}

#define GUEST_UNLOCATED_GLOBAL(T, name, subsystem, offset, initial)                       \
  inline constexpr ::guest::Global<T, ::guest::UnlocatedData(subsystem, offset, sizeof(T))> name; \
  inline const ::guest::DataRegistration name##Declared{::guest::ValueDeclaration<T>(    \
      #name, ::guest::UnlocatedData(subsystem, offset, sizeof(T)), ::guest::DataKind::kGlobal, (initial))}

#define GUEST_UNLOCATED_DATA(name, subsystem, offset, size)                           \
  inline constexpr uint32_t name = ::guest::UnlocatedData(subsystem, offset, size);   \
  inline const ::guest::DataRegistration name##Declared{                              \
      ::guest::DataDeclaration{#name, name, (size), ::guest::DataKind::kGlobal}}

// The two marked forms of an unlocated value of the image (see the top of this file).
#define HVN_MARKED_VALUE(T, name, subsystem, offset, value, origin, why)                             \
  inline constexpr ::guest::ImageConstant<T, ::guest::UnlocatedData(subsystem, offset, sizeof(T))> name; \
  inline const ::guest::DataRegistration name##Declared{::guest::WithOrigin(                          \
      ::guest::ValueDeclaration<T>(#name, ::guest::UnlocatedData(subsystem, offset, sizeof(T)),       \
                                   ::guest::DataKind::kImage, (value)),                               \
      origin, __FILE__, why)}
#define HVN_MARKED_TEXT(name, subsystem, offset, text, origin, why)                                 \
  inline constexpr uint32_t name = ::guest::UnlocatedData(subsystem, offset, sizeof(text));         \
  inline const ::guest::DataRegistration name##Declared{                                            \
      ::guest::WithOrigin(::guest::TextsDeclaration(#name, name, sizeof(text), {text}), origin, __FILE__, why)}
#define HVN_MARKED_TEXTS(name, subsystem, offset, stride, origin, why, ...)                                  \
  inline constexpr uint32_t name =                                                                           \
      ::guest::UnlocatedData(subsystem, offset, (stride) * std::initializer_list<const char*>{__VA_ARGS__}.size()); \
  inline const ::guest::DataRegistration name##Declared{                                                     \
      ::guest::WithOrigin(::guest::TextsDeclaration(#name, name, (stride), {__VA_ARGS__}), origin, __FILE__, why)}

#define GUEST_FIXED_VALUE(T, name, subsystem, offset, value, why) \
  HVN_MARKED_VALUE(T, name, subsystem, offset, value, ::guest::ValueOrigin::kFixed, why)
#define GUEST_FIXED_TEXT(name, subsystem, offset, text, why) \
  HVN_MARKED_TEXT(name, subsystem, offset, text, ::guest::ValueOrigin::kFixed, why)
#define GUEST_FIXED_TEXTS(name, subsystem, offset, stride, why, ...) \
  HVN_MARKED_TEXTS(name, subsystem, offset, stride, ::guest::ValueOrigin::kFixed, why, __VA_ARGS__)
#define GUEST_STAND_IN_VALUE(T, name, subsystem, offset, value) \
  HVN_MARKED_VALUE(T, name, subsystem, offset, value, ::guest::ValueOrigin::kStandIn, nullptr)
#define GUEST_STAND_IN_TEXT(name, subsystem, offset, text) \
  HVN_MARKED_TEXT(name, subsystem, offset, text, ::guest::ValueOrigin::kStandIn, nullptr)
#define GUEST_STAND_IN_TEXTS(name, subsystem, offset, stride, ...) \
  HVN_MARKED_TEXTS(name, subsystem, offset, stride, ::guest::ValueOrigin::kStandIn, nullptr, __VA_ARGS__)
