// Routines as compilers write them (clang and GCC for the console's processor): a call's arguments
// wherever the compiler keeps them, a float handed as an immediate, a jump table's cases in the order
// of their code, a conditional move of a value as its use, and a word kept in a register across a call.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/locators/locator_testing.h"

namespace compiled_routines_test {

using namespace locator_testing::small_image;
using guest::ElementSource;
using locator_testing::Code;
using ::testing::HasSubstr;

// Routines as compilers write them: small C files compiled for the console's processor, their
// bytes as the compilers wrote them with the relocations resolved to the addresses here. The
// callees stand at kFinder (FindPackItem, FindEntry), kOther (Register, SetRadius, Stop) and
// kCode + 0x3910.. (the others); the names and floats lie from kReadOnly + 0xE00 on, the
// variables from kWritable + 0xE00 on.
//
// kept.c, by clang-14 --target=i686-pc-windows-msvc -Os -ffreestanding (kKeptRoutine) and by
// x86_64-w64-mingw32-gcc -m32 -march=i686 -O2 -ffreestanding (kKeptGcc):
//   extern const char L_pack[], L_a[], L_b[];
//   void *FindPackItem(const char *pack, const char *item, int flag);
//   extern void *v_item;
//   void at_Kept(void) {
//     v_item = FindPackItem(L_pack, L_a, 1);
//     FindPackItem(L_pack, L_b, 1);
//   }
// clang keeps the pack in esi across the first call and the store of its answer (mov [v_item],
// eax); GCC stores each call's arguments into words it reserved at the start, the pack as an
// immediate and the items through registers.
constexpr uint32_t kKeptRoutine = kCode + 0xC000, kKeptGcc = kCode + 0xC100;
constexpr uint32_t kKeptPack = kReadOnly + 0xE00, kKeptA = kReadOnly + 0xE10, kKeptB = kReadOnly + 0xE20;
const std::vector<uint8_t> kKeptClangOs = {
    0x57, 0x56, 0x31, 0xFF, 0x47, 0xBE, 0x00, 0x0E, 0x10, 0x04, 0x57, 0x68, 0x10, 0x0E, 0x10, 0x04,
    0x56, 0xE8, 0xEA, 0x77, 0xFF, 0xFF, 0x83, 0xC4, 0x0C, 0xA3, 0x00, 0x0E, 0x20, 0x04, 0x57, 0x68,
    0x20, 0x0E, 0x10, 0x04, 0x56, 0xE8, 0xD6, 0x77, 0xFF, 0xFF, 0x83, 0xC4, 0x0C, 0x5E, 0x5F, 0xC3};
const std::vector<uint8_t> kKeptGccO2 = {
    0x83, 0xEC, 0x1C, 0xBA, 0x10, 0x0E, 0x10, 0x04, 0x89, 0x54, 0x24, 0x04, 0xB8, 0x01, 0x00, 0x00,
    0x00, 0x89, 0x44, 0x24, 0x08, 0xC7, 0x04, 0x24, 0x00, 0x0E, 0x10, 0x04, 0xE8, 0xDF, 0x76, 0xFF,
    0xFF, 0xB9, 0x01, 0x00, 0x00, 0x00, 0x89, 0x4C, 0x24, 0x08, 0xC7, 0x04, 0x24, 0x00, 0x0E, 0x10,
    0x04, 0xA3, 0x00, 0x0E, 0x20, 0x04, 0xB8, 0x20, 0x0E, 0x10, 0x04, 0x89, 0x44, 0x24, 0x04, 0xE8,
    0xBC, 0x76, 0xFF, 0xFF, 0x83, 0xC4, 0x1C, 0xC3};
GUEST_STAND_IN_TEXTS(kGdKept, kBlock, 0x9000, 16, "pack1", "a", "pack2", "b");
GUEST_LOCATE(kGdKept, 0, guest::CallArgument(kKeptRoutine, kFinder, 1, 0).InTheOrderTheyRun().Of(2));
GUEST_LOCATE(kGdKept, 1, guest::CallArgument(kKeptRoutine, kFinder, 1, 1).InTheOrderTheyRun().Of(2));
GUEST_LOCATE(kGdKept, 2, guest::CallArgument(kKeptRoutine, kFinder, 2, 0).InTheOrderTheyRun().Of(2));
GUEST_LOCATE(kGdKept, 3, guest::CallArgument(kKeptRoutine, kFinder, 2, 1).InTheOrderTheyRun().Of(2));
GUEST_STAND_IN_TEXTS(kGdKeptGcc, kBlock, 0x9040, 16, "pack1", "a", "pack2", "b", "pushed", "stored");
GUEST_LOCATE(kGdKeptGcc, 0, guest::CallArgument(kKeptGcc, kFinder, 1, 0).InTheOrderTheyRun().Of(2));
GUEST_LOCATE(kGdKeptGcc, 1, guest::CallArgument(kKeptGcc, kFinder, 1, 1).InTheOrderTheyRun().Of(2));
GUEST_LOCATE(kGdKeptGcc, 2, guest::CallArgument(kKeptGcc, kFinder, 2, 0).InTheOrderTheyRun().Of(2));
GUEST_LOCATE(kGdKeptGcc, 3, guest::CallArgument(kKeptGcc, kFinder, 2, 1).InTheOrderTheyRun().Of(2));
// The addresses stored as the calls' arguments are pushed there, straight or through a register
// (the first call's item and pack, then the second's pack and item): of the four pushed, the one that
// is neither the pack nor the first item. The routine stores no address of its own.
GUEST_LOCATE(kGdKeptGcc, 4,
             guest::PushedAddress(kKeptGcc, 1)
                 .OtherThan(guest::AddressOf(kGdKeptGcc))
                 .OtherThan(guest::AddressOf(kGdKeptGcc) + 16)
                 .Of(1));
GUEST_LOCATE(kGdKeptGcc, 5, guest::StoredAddress(kKeptGcc, 1));

// table.c, by x86_64-w64-mingw32-gcc -m32 -march=i686 -O1 -ffreestanding (kTableFill):
//   struct Table { const void *entries[3]; };
//   extern struct Table v_table;
//   extern const char L_a[], L_b[], L_c[], L_name[];
//   void Register(const char *name, struct Table *table, int flags);
//   void at_Table(void) {
//     v_table.entries[0] = L_a; v_table.entries[1] = L_b; v_table.entries[2] = L_c;
//     Register(L_name, &v_table, 3);
//   }
// Three addresses stored into a record, and the call's name stored as its argument.
constexpr uint32_t kTableFill = kCode + 0xC200;
constexpr uint32_t kFillA = kReadOnly + 0xE30, kFillB = kReadOnly + 0xE40, kFillC = kReadOnly + 0xE50,
                   kFillName = kReadOnly + 0xE60;
const std::vector<uint8_t> kTableFillGccO1 = {
    0x83, 0xEC, 0x1C, 0xC7, 0x05, 0x10, 0x0E, 0x20, 0x04, 0x30, 0x0E, 0x10, 0x04, 0xC7, 0x05, 0x14,
    0x0E, 0x20, 0x04, 0x40, 0x0E, 0x10, 0x04, 0xC7, 0x05, 0x18, 0x0E, 0x20, 0x04, 0x50, 0x0E, 0x10,
    0x04, 0xC7, 0x44, 0x24, 0x08, 0x03, 0x00, 0x00, 0x00, 0xC7, 0x44, 0x24, 0x04, 0x10, 0x0E, 0x20,
    0x04, 0xC7, 0x04, 0x24, 0x60, 0x0E, 0x10, 0x04, 0xE8, 0xC3, 0x76, 0xFF, 0xFF, 0x83, 0xC4, 0x1C,
    0xC3};
GUEST_STAND_IN_TEXTS(kGdTableFill, kBlock, 0x9100, 16, "a", "b", "c", "name");
// The three stored are the records of one table of names 16 bytes apart, whatever the order of the
// stores.
GUEST_LOCATE(kGdTableFill, 0, guest::StoredAddress(kTableFill, 1).Of(3).Records(16));
GUEST_LOCATE(kGdTableFill, 1, guest::StoredAddress(kTableFill, 2).Of(3).Records(16));
GUEST_LOCATE(kGdTableFill, 2, guest::StoredAddress(kTableFill, 3).Of(3).Records(16));
GUEST_LOCATE(kGdTableFill, 3, guest::PushedAddress(kTableFill, 1).Of(1));

// radius.c, by clang-14 --target=i686-pc-windows-msvc -O2 -ffreestanding (kRadius, push
// 3FC00000h) and by x86_64-w64-mingw32-gcc -m32 -march=i686 -O2 -ffreestanding (kRadiusGcc,
// mov dword [esp], 3FC00000h):
//   void __thiscall SetRadius(void *self, float radius);
//   void at_Radius(void *self) { SetRadius(self, 1.5f); }
constexpr uint32_t kRadius = kCode + 0xC700, kRadiusGcc = kCode + 0xC780;
const std::vector<uint8_t> kRadiusClangO2 = {0x8B, 0x4C, 0x24, 0x04, 0x68, 0x00, 0x00, 0xC0,
                                             0x3F, 0xE8, 0xF2, 0x71, 0xFF, 0xFF, 0xC3};
const std::vector<uint8_t> kRadiusGccO2 = {0x83, 0xEC, 0x1C, 0xC7, 0x04, 0x24, 0x00, 0x00, 0xC0, 0x3F, 0x8B,
                                           0x4C, 0x24, 0x20, 0xE8, 0x6D, 0x71, 0xFF, 0xFF, 0x83, 0xEC, 0x04,
                                           0x83, 0xC4, 0x1C, 0xC3};
GUEST_STAND_IN_VALUE(float, kGdRadius, kBlock, 0x9140, 2.0f);
GUEST_LOCATE(kGdRadius, 0, guest::CallArgumentWord(kRadius, kOther, 1, 0).Of(1).Within(0.0, 10.0));
GUEST_STAND_IN_VALUE(float, kGdRadiusGcc, kBlock, 0x9144, 2.0f);
GUEST_LOCATE(kGdRadiusGcc, 0, guest::CallArgumentWord(kRadiusGcc, kOther, 1, 0).Of(1).Within(0.0, 10.0));
GUEST_STAND_IN_VALUE(float, kGdRadiusOutside, kBlock, 0x9148, 3.0f);
GUEST_LOCATE(kGdRadiusOutside, 0, guest::CallArgumentWord(kRadius, kOther, 1, 0).Within(2.0, 10.0));
GUEST_STAND_IN_VALUE(double, kGdRadiusDouble, kBlock, 0x9150, 3.0);
GUEST_LOCATE(kGdRadiusDouble, 0, guest::CallArgumentWord(kRadius, kOther, 1, 0));

// switch.c, by clang-14 --target=i686-pc-windows-msvc -O2 -ffreestanding (kSwitch, its table at
// kSwitchTable) and by x86_64-w64-mingw32-gcc -m32 -march=i686 -O2 -ffreestanding (kSwitchGcc,
// its table at kSwitchGccTable); each checks the kind against 5 and jumps through a table:
//   extern const char L_bank[], L_hit[], L_fall[], L_land[], L_break[];
//   extern int v_state;
//   void *FindPackItem(const char *pack, const char *item, int flag);
//   void Stop(int how);
//   void at_Switch(int kind) {
//     switch (kind) {
//       case 0: FindPackItem(L_bank, L_hit, 1); break;
//       case 1: v_state = 7; Stop(2); break;
//       case 2: FindPackItem(L_bank, L_fall, 0); v_state = 1; break;
//       case 3: Stop(v_state); FindPackItem(L_bank, L_land, 1); break;
//       case 4: v_state = 0; break;
//       case 5: FindPackItem(L_bank, L_break, 2); Stop(5); break;
//     }
//   }
// In the order of their code, clang's calls of FindPackItem are those of cases 0 (which jumps to
// the call it shares with case 3), 2, 3 and 5; GCC's those of cases 3, 5, 0 and 2. Each name is the
// one its case hands on; the bank, handed to every call, is the one address those hand as the pack.
constexpr uint32_t kSwitch = kCode + 0xC300, kSwitchGcc = kCode + 0xC400;
constexpr uint32_t kSwitchTable = kReadOnly + 0xE80, kSwitchGccTable = kReadOnly + 0xEA0;
constexpr uint32_t kSwitchBank = kReadOnly + 0xF00, kSwitchHit = kReadOnly + 0xF10, kSwitchFall = kReadOnly + 0xF20,
                   kSwitchLand = kReadOnly + 0xF30, kSwitchBreak = kReadOnly + 0xF40;
const std::vector<uint8_t> kSwitchClangO2 = {
    0x8B, 0x44, 0x24, 0x04, 0x83, 0xF8, 0x05, 0x77, 0x3C, 0xFF, 0x24, 0x85, 0x80, 0x0E, 0x10, 0x04,
    0x6A, 0x01, 0x68, 0x10, 0x0F, 0x10, 0x04, 0xEB, 0x42, 0xC7, 0x05, 0x20, 0x0E, 0x20, 0x04, 0x07,
    0x00, 0x00, 0x00, 0x6A, 0x02, 0xEB, 0x63, 0x6A, 0x00, 0x68, 0x20, 0x0F, 0x10, 0x04, 0x68, 0x00,
    0x0F, 0x10, 0x04, 0xE8, 0xC8, 0x74, 0xFF, 0xFF, 0x83, 0xC4, 0x0C, 0xC7, 0x05, 0x20, 0x0E, 0x20,
    0x04, 0x01, 0x00, 0x00, 0x00, 0xC3, 0xFF, 0x35, 0x20, 0x0E, 0x20, 0x04, 0xE8, 0xAF, 0x75, 0xFF,
    0xFF, 0x83, 0xC4, 0x04, 0x6A, 0x01, 0x68, 0x30, 0x0F, 0x10, 0x04, 0x68, 0x00, 0x0F, 0x10, 0x04,
    0xE8, 0x9B, 0x74, 0xFF, 0xFF, 0x83, 0xC4, 0x0C, 0xC3, 0xC7, 0x05, 0x20, 0x0E, 0x20, 0x04, 0x00,
    0x00, 0x00, 0x00, 0xC3, 0x6A, 0x02, 0x68, 0x40, 0x0F, 0x10, 0x04, 0x68, 0x00, 0x0F, 0x10, 0x04,
    0xE8, 0x7B, 0x74, 0xFF, 0xFF, 0x83, 0xC4, 0x0C, 0x6A, 0x05, 0xE8, 0x71, 0x75, 0xFF, 0xFF, 0x83,
    0xC4, 0x04, 0xC3};
const std::vector<uint8_t> kSwitchTableBytes = {0x10, 0xC3, 0x00, 0x04, 0x19, 0xC3, 0x00, 0x04,
                                                0x27, 0xC3, 0x00, 0x04, 0x46, 0xC3, 0x00, 0x04,
                                                0x69, 0xC3, 0x00, 0x04, 0x74, 0xC3, 0x00, 0x04};
const std::vector<uint8_t> kSwitchGccO2 = {
    0x83, 0xEC, 0x1C, 0x8B, 0x44, 0x24, 0x20, 0x83, 0xF8, 0x05, 0x77, 0x37, 0xFF, 0x24, 0x85, 0xA0,
    0x0E, 0x10, 0x04, 0x8D, 0x74, 0x26, 0x00, 0x90, 0xA1, 0x20, 0x0E, 0x20, 0x04, 0x89, 0x04, 0x24,
    0xE8, 0xDB, 0x74, 0xFF, 0xFF, 0xB8, 0x01, 0x00, 0x00, 0x00, 0x89, 0x44, 0x24, 0x08, 0xB8, 0x30,
    0x0F, 0x10, 0x04, 0x89, 0x44, 0x24, 0x04, 0xC7, 0x04, 0x24, 0x00, 0x0F, 0x10, 0x04, 0xE8, 0xBD,
    0x73, 0xFF, 0xFF, 0x83, 0xC4, 0x1C, 0xC3, 0x8D, 0xB4, 0x26, 0x00, 0x00, 0x00, 0x00, 0x66, 0x90,
    0x31, 0xC0, 0xA3, 0x20, 0x0E, 0x20, 0x04, 0x83, 0xC4, 0x1C, 0xC3, 0x8D, 0x74, 0x26, 0x00, 0x90,
    0xC7, 0x04, 0x24, 0x00, 0x0F, 0x10, 0x04, 0xB8, 0x02, 0x00, 0x00, 0x00, 0xBA, 0x40, 0x0F, 0x10,
    0x04, 0x89, 0x44, 0x24, 0x08, 0x89, 0x54, 0x24, 0x04, 0xE8, 0x82, 0x73, 0xFF, 0xFF, 0xB9, 0x05,
    0x00, 0x00, 0x00, 0x89, 0x4C, 0x24, 0x20, 0x83, 0xC4, 0x1C, 0xE9, 0x71, 0x74, 0xFF, 0xFF, 0x90,
    0xC7, 0x04, 0x24, 0x00, 0x0F, 0x10, 0x04, 0xB8, 0x01, 0x00, 0x00, 0x00, 0x89, 0x44, 0x24, 0x08,
    0xB8, 0x10, 0x0F, 0x10, 0x04, 0x89, 0x44, 0x24, 0x04, 0xE8, 0x52, 0x73, 0xFF, 0xFF, 0x83, 0xC4,
    0x1C, 0xC3, 0x8D, 0xB6, 0x00, 0x00, 0x00, 0x00, 0xB9, 0x07, 0x00, 0x00, 0x00, 0xB8, 0x02, 0x00,
    0x00, 0x00, 0x89, 0x0D, 0x20, 0x0E, 0x20, 0x04, 0x89, 0x44, 0x24, 0x20, 0x83, 0xC4, 0x1C, 0xE9,
    0x2C, 0x74, 0xFF, 0xFF, 0x8D, 0x74, 0x26, 0x00, 0xC7, 0x04, 0x24, 0x00, 0x0F, 0x10, 0x04, 0x31,
    0xC0, 0x89, 0x44, 0x24, 0x08, 0xB8, 0x20, 0x0F, 0x10, 0x04, 0x89, 0x44, 0x24, 0x04, 0xE8, 0x0D,
    0x73, 0xFF, 0xFF, 0xBA, 0x01, 0x00, 0x00, 0x00, 0x89, 0x15, 0x20, 0x0E, 0x20, 0x04, 0x83, 0xC4,
    0x1C, 0xC3};
const std::vector<uint8_t> kSwitchGccTableBytes = {0x90, 0xC4, 0x00, 0x04, 0xB8, 0xC4, 0x00, 0x04,
                                              0xD8, 0xC4, 0x00, 0x04, 0x18, 0xC4, 0x00, 0x04,
                                              0x50, 0xC4, 0x00, 0x04, 0x60, 0xC4, 0x00, 0x04};
GUEST_STAND_IN_TEXTS(kGdSwitch, kBlock, 0x9200, 16, "bank", "first", "second", "third", "fourth");
GUEST_LOCATE(kGdSwitch, 0, guest::CallArgument(kSwitch, kFinder, 1, 0).OfDistinct(1));
GUEST_LOCATE(kGdSwitch, 1, guest::CallArgument(kSwitch, kFinder, 1, 1).InCase(0).Of(1));
GUEST_LOCATE(kGdSwitch, 2, guest::CallArgument(kSwitch, kFinder, 1, 1).InCase(2).Of(1));
GUEST_LOCATE(kGdSwitch, 3, guest::CallArgument(kSwitch, kFinder, 1, 1).InCase(3).Of(1));
GUEST_LOCATE(kGdSwitch, 4, guest::CallArgument(kSwitch, kFinder, 1, 1).InCase(5).Of(1));
GUEST_STAND_IN_TEXTS(kGdSwitchGcc, kBlock, 0x9260, 16, "bank", "first", "second", "third", "fourth");
GUEST_LOCATE(kGdSwitchGcc, 0, guest::CallArgument(kSwitchGcc, kFinder, 1, 0).OfDistinct(1));
GUEST_LOCATE(kGdSwitchGcc, 1, guest::CallArgument(kSwitchGcc, kFinder, 1, 1).InCase(0).Of(1));
GUEST_LOCATE(kGdSwitchGcc, 2, guest::CallArgument(kSwitchGcc, kFinder, 1, 1).InCase(2).Of(1));
GUEST_LOCATE(kGdSwitchGcc, 3, guest::CallArgument(kSwitchGcc, kFinder, 1, 1).InCase(3).Of(1));
GUEST_LOCATE(kGdSwitchGcc, 4, guest::CallArgument(kSwitchGcc, kFinder, 1, 1).InCase(5).Of(1));
// The same name taken by the place of its call in code order: refused.
GUEST_STAND_IN_TEXT(kGdSwitchByOrder, kBlock, 0x92C0, "byorder");
GUEST_LOCATE(kGdSwitchByOrder, 0, guest::CallArgument(kSwitchGcc, kFinder, 2, 1).Of(4));

// bright.c, by clang-14 --target=i686-pc-windows-msvc -O2 -ffreestanding (kBrightness): the
// limit is chosen with the product's own compare for not a number (fucomi st, st; fcmovu), before
// the compare of the two:
//   extern const float L_kBrightnessMultiplier, L_kBrightnessLimit, k_gammaBase;
//   extern int w_1DE284;
//   void x_AdvanceFrameDelay(void); float x_GammaFactor(void); void x_UseGamma(float, double);
//   void at_1427C6(unsigned unused) {
//     (void)unused;
//     x_AdvanceFrameDelay();
//     double product = (double)w_1DE284 * L_kBrightnessMultiplier;
//     double limit = L_kBrightnessLimit;
//     double b = (limit <= product || product != product) ? limit : product;
//     float gamma = x_GammaFactor();
//     float e = (float)(((double)k_gammaBase - 2.0 * b) * gamma);
//     x_UseGamma(e, 1.0);
//   }
constexpr uint32_t kBrightness = kCode + 0xC600;
constexpr uint32_t kBrightnessFactorAt = kReadOnly + 0xF50, kBrightnessLimitAt = kReadOnly + 0xF54,
                   kBrightnessBaseAt = kReadOnly + 0xF58;
const std::vector<uint8_t> kBrightnessClangO2 = {
    0x83, 0xEC, 0x1C, 0xE8, 0x08, 0x73, 0xFF, 0xFF, 0xA1, 0x30, 0x0E, 0x20, 0x04, 0x89, 0x44, 0x24,
    0x10, 0xDB, 0x44, 0x24, 0x10, 0xD8, 0x0D, 0x50, 0x0F, 0x10, 0x04, 0xD9, 0x05, 0x54, 0x0F, 0x10,
    0x04, 0xD9, 0xC9, 0xDB, 0xE8, 0xD9, 0xC0, 0xDA, 0xDA, 0xD9, 0xC9, 0xDF, 0xEA, 0xDB, 0xC1, 0xDD,
    0xD9, 0xDD, 0x5C, 0x24, 0x14, 0xE8, 0xE6, 0x72, 0xFF, 0xFF, 0xDD, 0x44, 0x24, 0x14, 0xDC, 0xC0,
    0xD8, 0x2D, 0x58, 0x0F, 0x10, 0x04, 0xDE, 0xC9, 0xD9, 0x5C, 0x24, 0x0C, 0xD9, 0x44, 0x24, 0x0C,
    0xD9, 0x1C, 0x24, 0xC7, 0x44, 0x24, 0x08, 0x00, 0x00, 0xF0, 0x3F, 0xC7, 0x44, 0x24, 0x04, 0x00,
    0x00, 0x00, 0x00, 0xE8, 0xC8, 0x72, 0xFF, 0xFF, 0x83, 0xC4, 0x1C, 0xC3};
GUEST_STAND_IN_VALUE(float, kGdBrightnessLimit, kBlock, 0x9300, 0.5f);
GUEST_LOCATE(kGdBrightnessLimit, 0, guest::FloatRead(kBrightness, 1).For(guest::kCompared).Within(0.0, 100.0));
GUEST_STAND_IN_VALUE(float, kGdBrightnessFactor, kBlock, 0x9304, 0.01f);
GUEST_LOCATE(kGdBrightnessFactor, 0, guest::FloatRead(kBrightness, 1).For(guest::kMultiplied).Within(1.0e-6, 100.0));

// clamp.c and later.c, by clang-14 --target=i686-pc-windows-msvc -O2 -ffreestanding (kClamp,
// kLater): a word of the image moved into esi, then chosen by a conditional move (cmovl eax, esi),
// or kept in esi across a call and pushed after it:
//   extern const int L_limit;               extern const int L_count;
//   void Set(int value);                    void Reset(void);
//   void Keep(int value);                   void Set(int value);
//   void at_Clamp(int a, int b) {           void at_Later(void) {
//     int limit = L_limit;                    int count = L_count;
//     Set(a < b ? limit : a);                 Reset();
//     Keep(limit);                            Set(count);
//   }                                       }
constexpr uint32_t kClamp = kCode + 0xCB00, kLater = kCode + 0xCB80;
constexpr uint32_t kClampLimit = kReadOnly + 0xFB0, kLaterCount = kReadOnly + 0xFB4;
const std::vector<uint8_t> kClampClangO2 = {0x56, 0x8B, 0x44, 0x24, 0x08, 0x8B, 0x35, 0xB0, 0x0F, 0x10, 0x04, 0x3B, 0x44,
                                            0x24, 0x0C, 0x0F, 0x4C, 0xC6, 0x50, 0xE8, 0xE8, 0x6D, 0xFF, 0xFF, 0x83, 0xC4,
                                            0x04, 0x56, 0xE8, 0xEF, 0x6D, 0xFF, 0xFF, 0x83, 0xC4, 0x04, 0x5E, 0xC3};
const std::vector<uint8_t> kLaterClangO2 = {0x56, 0x8B, 0x35, 0xB4, 0x0F, 0x10, 0x04, 0xE8, 0x84, 0x6D, 0xFF, 0xFF,
                                            0x56, 0xE8, 0x6E, 0x6D, 0xFF, 0xFF, 0x83, 0xC4, 0x04, 0x5E, 0xC3};
GUEST_STAND_IN_VALUE(int32_t, kGdClampLimit, kBlock, 0x9308, 5);
GUEST_LOCATE(kGdClampLimit, 0, guest::WordRead(kClamp, 1).For(guest::kCompared).Within(0.0, 1000.0));
GUEST_STAND_IN_VALUE(int32_t, kGdLaterCount, kBlock, 0x930C, 6);
GUEST_LOCATE(kGdLaterCount, 0, guest::WordRead(kLater, 1).For(guest::kHanded).Within(0.0, 1000.0));

// merge.c, by clang-14 --target=i686-pc-windows-msvc -O2 -ffreestanding (kMerge): one branch
// runs a script's entry through its virtual table (a routine that removes its own argument), the
// other does not, and the two meet before the find:
//   struct Script { void (__thiscall **vtable)(struct Script *, const char *); };
//   extern const char L_entry[], L_table[];
//   extern char v_flag;
//   struct Script *Shared(void);
//   void *FindEntry(void *pack, const char *name, int flag);
//   void *Load(void);
//   void at_Merge(void) {
//     void *loaded = Load();
//     if (!v_flag) { struct Script *s = Shared(); s->vtable[4](s, L_entry); }
//     if (loaded) FindEntry(loaded, L_table, 1);
//   }
constexpr uint32_t kMerge = kCode + 0xC800, kMergeTable = kReadOnly + 0xF70;
const std::vector<uint8_t> kMergeClangO2 = {
    0x56, 0xE8, 0x1A, 0x71, 0xFF, 0xFF, 0x89, 0xC6, 0x80, 0x3D, 0x40, 0x0E, 0x20, 0x04, 0x00, 0x74,
    0x16, 0x85, 0xF6, 0x74, 0x10, 0x6A, 0x01, 0x68, 0x70, 0x0F, 0x10, 0x04, 0x56, 0xE8, 0xDE, 0x6F,
    0xFF, 0xFF, 0x83, 0xC4, 0x0C, 0x5E, 0xC3, 0xE8, 0xE4, 0x70, 0xFF, 0xFF, 0x8B, 0x10, 0x89, 0xC1,
    0x68, 0x60, 0x0F, 0x10, 0x04, 0xFF, 0x52, 0x10, 0x85, 0xF6, 0x75, 0xD9, 0xEB, 0xE7};
GUEST_STAND_IN_TEXT(kGdMergeTable, kBlock, 0x9320, "table");
GUEST_LOCATE(kGdMergeTable, 0, guest::CallArgument(kMerge, kFinder, 1, 1).Of(1));

// choose.c, by x86_64-w64-mingw32-gcc -m32 -march=i686 -Os -ffreestanding (kChoose; Compare at
// kCode + 0x3940, RunFirst and RunOther at kChooseFirst and kChooseOther, which it tail-calls):
//   int Compare(const char *a, const char *b, int n);
//   void RunFirst(const char *rest, int count);
//   void RunOther(const char *rest, int count);
//   extern const char L_command[];
//   void at_Choose(const char *text, int count) {
//     volatile int kept = count;
//     if (Compare(text, L_command, 3) == 0) RunFirst(text + 4, kept);
//     else RunOther(text, kept);
//   }
// The count is read back between the compare's answer and its test (mov ecx, [ebp-0xC]), and
// stored between the test and the jump.
constexpr uint32_t kChoose = kCode + 0xC900, kChooseFirst = kCode + 0x3A00, kChooseOther = kCode + 0x3A80;
constexpr uint32_t kChooseFirstText = kReadOnly + 0xF90, kChooseOtherText = kReadOnly + 0xFA0;
const std::vector<uint8_t> kChooseGccOs = {
    0x55, 0x89, 0xE5, 0x53, 0x83, 0xEC, 0x24, 0x8B, 0x45, 0x0C, 0x8B, 0x5D, 0x08, 0x89, 0x45, 0xF4,
    0xC7, 0x44, 0x24, 0x08, 0x03, 0x00, 0x00, 0x00, 0xC7, 0x44, 0x24, 0x04, 0x80, 0x0F, 0x10, 0x04,
    0x89, 0x1C, 0x24, 0xE8, 0x18, 0x70, 0xFF, 0xFF, 0x85, 0xC0, 0x8B, 0x45, 0xF4, 0x89, 0x45, 0x0C,
    0x75, 0x10, 0x83, 0xC3, 0x04, 0x89, 0x5D, 0x08, 0x83, 0xC4, 0x24, 0x5B, 0x5D, 0xE9, 0xBE, 0x70,
    0xFF, 0xFF, 0x89, 0x5D, 0x08, 0x83, 0xC4, 0x24, 0x5B, 0x5D, 0xE9, 0x31, 0x71, 0xFF, 0xFF};
GUEST_STAND_IN_TEXT(kGdChosenOnZero, kBlock, 0x9340, "chosen");
GUEST_LOCATE(kGdChosenOnZero, 0, guest::PushedAddress(kChoose, 1).ThroughCallWhenZero(1, 3));

// The routines compilers wrote, each name and float planted distinct.
class CompiledRoutinesTest : public locator_testing::LocatorTest {
 protected:
  void SetUp() override {
    LocatorTest::SetUp();
    PlantBytes(kKeptRoutine, kKeptClangOs);
    PlantBytes(kKeptGcc, kKeptGccO2);
    PlantString(kKeptPack, "keptpack");
    PlantString(kKeptA, "kepta.swf");
    PlantString(kKeptB, "keptb.swf");
    PlantBytes(kTableFill, kTableFillGccO1);
    PlantString(kFillA, "filla");
    PlantString(kFillB, "fillb");
    PlantString(kFillC, "fillc");
    PlantString(kFillName, "fillname");
    PlantBytes(kRadius, kRadiusClangO2);
    PlantBytes(kRadiusGcc, kRadiusGccO2);
    PlantBytes(kSwitch, kSwitchClangO2);
    PlantBytes(kSwitchTable, kSwitchTableBytes);
    PlantBytes(kSwitchGcc, kSwitchGccO2);
    PlantBytes(kSwitchGccTable, kSwitchGccTableBytes);
    PlantString(kSwitchBank, "switchbank");
    PlantString(kSwitchHit, "hit");
    PlantString(kSwitchFall, "fall");
    PlantString(kSwitchLand, "land");
    PlantString(kSwitchBreak, "break");
    PlantBytes(kBrightness, kBrightnessClangO2);
    PlantF32(kBrightnessFactorAt, 0.0125f);
    PlantF32(kBrightnessLimitAt, 0.75f);
    PlantF32(kBrightnessBaseAt, 1.25f);
    PlantBytes(kClamp, kClampClangO2);
    PlantBytes(kLater, kLaterClangO2);
    PlantU32(kClampLimit, 40);
    PlantU32(kLaterCount, 70);
    PlantBytes(kMerge, kMergeClangO2);
    PlantString(kMergeTable, "mergetable");
    PlantBytes(kChoose, kChooseGccOs);
    PlantBytes(kChooseFirst, Code().Push(kChooseFirstText).Ret().bytes);
    PlantBytes(kChooseOther, Code().Push(kChooseOtherText).Ret().bytes);
    PlantString(kChooseFirstText, "firstrun");
    PlantString(kChooseOtherText, "otherrun");
  }
  std::vector<std::string> Texts(uint32_t storage, int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back(Text(storage + 16 * uint32_t(i)));
    return out;
  }
};

// A register the callee keeps (esi across a call, and a store of the call's answer between), and
// arguments stored into words reserved for them: each call's pack and item as the code hands them.
TEST_F(CompiledRoutinesTest, ACallsArgumentsAreFoundWhereverTheCompilerKeepsThem) {
  guest::ResolveGameData(Image(), {});
  EXPECT_THAT(Texts(kGdKept, 4), ::testing::ElementsAre("keptpack", "kepta.swf", "keptpack", "keptb.swf"));
  EXPECT_THAT(Texts(kGdKeptGcc, 5),
              ::testing::ElementsAre("keptpack", "kepta.swf", "keptpack", "keptb.swf", "keptb.swf"));
  // The words stored for a call are its arguments, not addresses the routine stores: those are
  // the record's three, and the call's name is its one pushed address.
  EXPECT_EQ(Text(kGdKeptGcc + 16 * 5), "stored");
  EXPECT_TRUE(LogContains("kGdKeptGcc[5] stays a stand-in (\"stored\"): routine 0400C100 refers to the image's "
                          "read-only data by address stored 0 times; this locator wants number 1"));
  EXPECT_THAT(Texts(kGdTableFill, 4), ::testing::ElementsAre("filla", "fillb", "fillc", "fillname"));
  // A call that one path reaches after a routine that removed its own argument, the other not.
  EXPECT_EQ(Text(kGdMergeTable), "mergetable");
  // The routine a compare's answer of 0 runs, moves scheduled between the call, its test and the
  // jump on it.
  EXPECT_EQ(Text(kGdChosenOnZero), "firstrun");
}

// A float handed to a call as an immediate, pushed or stored, is the code's own value, checked as
// any other; a value that takes more than the word keeps its stand-in.
TEST_F(CompiledRoutinesTest, AFloatHandedAsAnImmediateGivesItsValue) {
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(kGdRadius(), 1.5f);
  EXPECT_EQ(kGdRadiusGcc(), 1.5f);
  EXPECT_EQ(Source(guest::AddressOf(kGdRadius)), ElementSource::kLocated);
  EXPECT_TRUE(LogContains("kGdRadius read from the code of routine 0400C700, which hands it on as a number of its "
                          "own: 1.5"));
  EXPECT_EQ(kGdRadiusOutside(), 3.0f);
  EXPECT_TRUE(LogContains("kGdRadiusOutside stays a stand-in (3): 1.5 is outside 2..10 (handed on as a number of the "
                          "code's own)"));
  EXPECT_EQ(kGdRadiusDouble(), 3.0);
  EXPECT_TRUE(LogContains("kGdRadiusDouble stays a stand-in (3): the code hands on the number 0x3FC00000, one word "
                          "for a value of 8 bytes"));
}

// The cases of a switch the code jumps to through a table are read as the routine's code, each
// call's name the one its case hands on, whichever order the table holds them in and the compiler
// lays them out in; the second call in code order, a different case's at each compiler, is refused.
TEST_F(CompiledRoutinesTest, TheCasesOfAJumpTableAreReadWhicheverOrderTheirCodeTakes) {
  guest::ResolveGameData(Image(), {});
  EXPECT_THAT(Texts(kGdSwitch, 5), ::testing::ElementsAre("switchbank", "hit", "fall", "land", "break"));
  EXPECT_THAT(Texts(kGdSwitchGcc, 5), ::testing::ElementsAre("switchbank", "hit", "fall", "land", "break"));
  EXPECT_EQ(Text(kGdSwitchByOrder), "byorder");
  EXPECT_TRUE(LogContains("kGdSwitchByOrder stays a stand-in (\"byorder\"): routine 0400C400 calls 04003800 4 times, "
                          "handing 4 distinct arguments; which one is meant is told only by their order in the code, "
                          "which a compiler chooses"))
      << ::testing::PrintToString(LogLines());
}

// A value chosen by a conditional move, on the x87 stack or from a register, is taken by a
// compare: the limit is the first float the routine compares, the factor the first it multiplies
// by, and the word moved into esi is compared.
TEST_F(CompiledRoutinesTest, AConditionalMoveOfAValueIsItsUse) {
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(kGdBrightnessLimit(), 0.75f);
  EXPECT_EQ(kGdBrightnessFactor(), 0.0125f);
  EXPECT_EQ(kGdClampLimit(), 40);
}

// A word kept in a register that calls keep (esi) is handed on by the push after the call.
TEST_F(CompiledRoutinesTest, AWordKeptInARegisterAcrossACallIsHandedOnAfterIt) {
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(kGdLaterCount(), 70);
}

}  // namespace compiled_routines_test
