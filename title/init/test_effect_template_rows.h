/*
 * Holds the expected values of the effect templates as two constant tables with one row per
 * initialiser. The first gives each listed initialiser's target address and three classifying
 * numbers; the second repeats some of those rows and adds colours and sizes. Rows in the two
 * tables are matched by initialiser and carry the same class, kind and group, so a change to one
 * must be made in the other. The arrays have no end marker, so code that walks them has to use
 * their length.
 */
#pragma once
// The templates the start-up builds, as their initialisers are listed: every initialiser with
// its template's lifetime class, kind and draw group, and the rows whose fifteen values we have.

#include <cstdint>

namespace init::effect_template_rows {

// Rows are filled by position, so the fields must keep this order. In the rows below the class
// runs from 0 to 3, the kind from 0 to 2 and the group from 0 to 9.
struct ListedTemplate {
  // Both are guest addresses: the routine to run and the template it builds. Neighbouring
  // templates lie 0x58 bytes apart, as at 0x2AE330 and 0x2AE388.
  uint32_t initialiser, target;
  int32_t lifetimeClass, kind, group;
};
// Sizes and acceleration: 0 and 1 stand for the immediates 0 and 1.0, anything else for the
// float the image holds at that address.
struct FullTemplate {
  uint32_t initialiser, target;
  // A byte would be too narrow, because some rows go outside 0 to 255: 0x170202 has 358 and
  // 0x170530 has -250.
  int32_t colour[8];
  // A reader has to test for 0 and 1 before treating an entry as an address. In row 0x173621, {1,
  // 0x1B49F4, 0} stands for 1.0, the float loaded from 0x1B49F4, and 0.
  uint32_t sizes[3];
  // These must equal the listed row of the same initialiser: 0x170C39 has 0, 0, 9 in both tables.
  int32_t lifetimeClass, kind, group;
  // True in the five rows with targets 0x1DF000 to 0x1DF160 and false in the others.
  bool filledInPlace;
};

// Every initialiser of one template (the scene records' members are apart).
inline constexpr ListedTemplate kListedTemplates[] = {
    {0x172A49, 0x1DF000, 3, 0, 2},
    {0x172A8F, 0x1DF058, 3, 0, 2},
    {0x172AD4, 0x1DF0B0, 2, 2, 6},
    {0x172B23, 0x1DF108, 2, 2, 6},
    {0x172BE4, 0x1DF160, 2, 0, 0},
    {0x1735D5, 0x448F40, 3, 2, 0},
    {0x173621, 0x448F98, 1, 1, 7},
    {0x17369B, 0x449BF8, 3, 1, 4},
    {0x1701C2, 0x2AE330, 2, 1, 6},
    {0x170202, 0x2AE388, 1, 2, 0},
    {0x170253, 0x2AE3E0, 2, 0, 6},
    {0x170298, 0x2AE438, 0, 1, 6},
    {0x1702DA, 0x2AE490, 1, 1, 0},
    {0x170318, 0x2AE4E8, 0, 2, 1},
    {0x170352, 0x2AE540, 1, 1, 8},
    {0x170398, 0x2AE598, 1, 1, 8},
    {0x1703DE, 0x2AE5F0, 1, 1, 6},
    {0x170422, 0x2AE648, 1, 1, 6},
    {0x170465, 0x2AE6A0, 1, 1, 6},
    {0x1704A7, 0x2AE6F8, 0, 1, 4},
    {0x1704F0, 0x2AE750, 3, 0, 1},
    {0x170530, 0x2AE7A8, 1, 1, 6},
    {0x170576, 0x2AE800, 0, 2, 6},
    {0x1705B8, 0x2AE858, 1, 1, 6},
    {0x170602, 0x2AE8B0, 0, 2, 6},
    {0x170647, 0x2AE908, 0, 1, 6},
    {0x170688, 0x2AE960, 0, 2, 6},
    {0x1706C8, 0x2AE9B8, 1, 1, 8},
    {0x170709, 0x2AEA10, 3, 0, 5},
    {0x170754, 0x2AEA68, 3, 1, 3},
    {0x170799, 0x2AEAC0, 1, 1, 4},
    {0x1707DB, 0x2AEB18, 0, 1, 4},
    {0x17081F, 0x2AEB70, 0, 2, 4},
    {0x170863, 0x2AEBC8, 0, 1, 9},
    {0x1708A6, 0x2AEC20, 0, 1, 9},
    {0x1708E8, 0x2AEC78, 0, 1, 9},
    {0x170928, 0x2AECD0, 0, 1, 9},
    {0x170967, 0x2AED28, 0, 1, 9},
    {0x1709A7, 0x2AED80, 1, 1, 8},
    {0x1709E9, 0x2AEDD8, 0, 1, 8},
    {0x170A2A, 0x2AEE30, 2, 1, 6},
    {0x170A69, 0x2AEE88, 2, 1, 6},
    {0x170AAC, 0x2AEEE0, 1, 1, 4},
    {0x170AF2, 0x2AEF38, 1, 1, 8},
    {0x170B37, 0x2AEF90, 1, 1, 6},
    {0x170B7A, 0x2AEFE8, 1, 1, 8},
    {0x170BC0, 0x2AF040, 3, 1, 6},
    {0x170BFD, 0x2AF098, 1, 1, 7},
    {0x170C39, 0x2AF0F0, 0, 0, 9},
    {0x170C79, 0x2AF148, 0, 0, 9},
    {0x170CB7, 0x2AF1A0, 1, 1, 8},
    {0x170CFD, 0x2AF1F8, 1, 1, 8},
    {0x170D49, 0x2AF250, 0, 1, 0},
    {0x170D8E, 0x2AF2A8, 0, 1, 6},
    {0x170DCC, 0x2AF300, 0, 1, 6},
    {0x170E0D, 0x2AF358, 1, 1, 5},
    {0x170E4B, 0x2AF3B0, 2, 0, 5},
    {0x170E86, 0x2AF408, 1, 1, 3},
    {0x170EC3, 0x2AF460, 0, 2, 6},
    {0x170F03, 0x2AF4B8, 1, 1, 8},
    {0x170F46, 0x2AF510, 1, 1, 8},
    {0x170F81, 0x2AF568, 1, 1, 8},
    {0x170FBC, 0x2AF5C0, 2, 1, 6},
    {0x170FFC, 0x2AF618, 3, 1, 8},
    {0x17103B, 0x2AF670, 3, 1, 8},
    {0x17107A, 0x2AF6C8, 3, 1, 8},
    {0x1710BF, 0x2AF720, 3, 1, 8},
    {0x171101, 0x2AF778, 3, 1, 8},
    {0x171143, 0x2AF7D0, 3, 1, 8},
};

// Covers a part of the list above: 0x170253, for one, has no row here. Two initialisers can share
// all their values, as 0x172AD4 and 0x172B23 do apart from the target, so rows are told apart by
// address and not by content. The zeros in row 0x172BE4 are expected values, not a gap.
inline constexpr FullTemplate kFullTemplates[] = {
    {0x172A49, 0x1DF000, {128, 128, 128, 101, 128, 128, 128, 5}, {0x1BA518, 0x1BA51C, 0x1BA520}, 3, 0, 2, true},
    {0x172A8F, 0x1DF058, {128, 128, 128, 70, 128, 128, 128, 0}, {0x1BA524, 0x1BA528, 0x1BA52C}, 3, 0, 2, true},
    {0x172AD4, 0x1DF0B0, {29, 44, 135, 162, 34, 30, 135, 130}, {0x1BA530, 0x1BA534, 0x1BA538}, 2, 2, 6, true},
    {0x172B23, 0x1DF108, {29, 44, 135, 162, 34, 30, 135, 130}, {0x1BA530, 0x1BA534, 0x1BA538}, 2, 2, 6, true},
    {0x172BE4, 0x1DF160, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0}, 2, 0, 0, true},
    {0x1735D5, 0x448F40, {70, 70, 150, 50, 60, 60, 170, 230}, {0x1BBDAC, 0x1BBDB0, 0x1BBDB4}, 3, 2, 0, false},
    {0x173621, 0x448F98, {50, 50, 100, 100, 170, 200, 250, 0}, {1, 0x1B49F4, 0}, 1, 1, 7, false},
    {0x17369B, 0x449BF8, {130, 130, 130, 0, 100, 100, 100, 205}, {0x1B4FD4, 0x1B4FD4, 1}, 3, 1, 4, false},
    {0x1701C2, 0x2AE330, {100, 100, 100, 20, 100, 100, 100, 0}, {0x1B4A6C, 0x1B4A68, 0x1B4944}, 2, 1, 6, false},
    {0x170202, 0x2AE388, {333, 358, 287, 128, 122, 106, 349, 0}, {0x1B7AF0, 0x1B7AF4, 0x1B7AF8}, 1, 2, 0, false},
    {0x170298, 0x2AE438, {255, 255, 50, 255, 255, 255, 50, 0}, {0x1B49F4, 0x1B49F4, 0x1B4FD4}, 0, 1, 6, false},
    {0x1702DA, 0x2AE490, {255, 255, 50, 255, 255, 255, 50, 0}, {0x1B4FE8, 0, 0x1B4FD4}, 1, 1, 0, false},
    {0x170318, 0x2AE4E8, {75, 60, 25, 175, 75, 60, 25, 175}, {1, 1, 0}, 0, 2, 1, false},
    {0x1704F0, 0x2AE750, {255, 255, 255, 255, 255, 255, 255, 255}, {0x1B4FE8, 0x1B4FD4, 0x1B4944}, 3, 0, 1, false},
    {0x170530, 0x2AE7A8, {128, 128, 25, 200, 128, 128, 25, -250}, {0x1B6168, 0x1B4FD4, 0}, 1, 1, 6, false},
    {0x170863, 0x2AEBC8, {200, 50, 50, 255, 200, 50, 50, 0}, {0x1B4FE8, 0x1B4FE8, 0}, 0, 1, 9, false},
    {0x1708A6, 0x2AEC20, {200, 200, 50, 255, 200, 200, 50, 0}, {0x1B4FE8, 0x1B4FE8, 0}, 0, 1, 9, false},
    {0x1708E8, 0x2AEC78, {50, 50, 200, 100, 50, 50, 200, 0}, {0x1B4FE8, 0x1B4FE8, 0}, 0, 1, 9, false},
    {0x170928, 0x2AECD0, {100, 100, 200, 100, 100, 100, 200, 0}, {0x1B4FE8, 0x1B4FE8, 0}, 0, 1, 9, false},
    {0x170967, 0x2AED28, {50, 200, 50, 100, 50, 200, 50, 0}, {0x1B4FE8, 0x1B4FE8, 0}, 0, 1, 9, false},
    {0x170BFD, 0x2AF098, {255, 255, 255, 255, 255, 255, 255, 255}, {0x1B6168, 0x1B6168, 0}, 1, 1, 7, false},
    {0x170C39, 0x2AF0F0, {128, 128, 255, 100, 255, 255, 255, 10}, {0x1B4FF8, 0x1B4B2C, 0}, 0, 0, 9, false},
    {0x170C79, 0x2AF148, {64, 64, 128, 10, 128, 128, 128, 0}, {0x1B4FF8, 0x1B4B2C, 0}, 0, 0, 9, false},
    {0x170F03, 0x2AF4B8, {64, 128, 176, 72, -64, 0, 200, 0}, {0x1B4A58, 0, 0}, 1, 1, 8, false},
    {0x17103B, 0x2AF670, {35, 110, 87, 2, 86, 94, 100, 0}, {0x1B4A68, 0x1B4FD4, 0}, 3, 1, 8, false},
    {0x17107A, 0x2AF6C8, {132, 106, 76, 2, 221, 50, 46, 0}, {0x1B4A68, 0x1B4FD4, 0}, 3, 1, 8, false},
    {0x1710BF, 0x2AF720, {35, 135, 87, 2, 86, 94, 100, 0}, {0x1B4A68, 0x1B4FD4, 0}, 3, 1, 8, false},
    {0x171101, 0x2AF778, {35, 110, 135, 2, 86, 94, 100, 0}, {0x1B4A68, 0x1B4FD4, 0}, 3, 1, 8, false},
    {0x171143, 0x2AF7D0, {158, 116, 81, 2, 214, 183, 19, 0}, {0x1B4FE8, 0x1B4FD4, 0}, 3, 1, 8, false},
};

}  // namespace init::effect_template_rows
