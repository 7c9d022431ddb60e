#pragma once
// The templates the start-up builds, as their initialisers are listed: every initialiser with
// its template's lifetime class, kind and draw group, and the rows whose fifteen values we have.

#include <cstdint>

namespace init::effect_template_rows {

struct ListedTemplate {
  uint32_t initialiser, target;
  int32_t lifetimeClass, kind, group;
};
// Sizes and acceleration: 0 and 1 stand for the immediates 0 and 1.0, anything else for the
// float the image holds at that address.
struct FullTemplate {
  uint32_t initialiser, target;
  int32_t colour[8];
  uint32_t sizes[3];
  int32_t lifetimeClass, kind, group;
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
};

inline constexpr FullTemplate kFullTemplates[] = {
    {0x172A49, 0x1DF000, {128, 128, 128, 101, 128, 128, 128, 5}, {0x1BA518, 0x1BA51C, 0x1BA520}, 3, 0, 2, true},
    {0x172A8F, 0x1DF058, {128, 128, 128, 70, 128, 128, 128, 0}, {0x1BA524, 0x1BA528, 0x1BA52C}, 3, 0, 2, true},
    {0x172AD4, 0x1DF0B0, {29, 44, 135, 162, 34, 30, 135, 130}, {0x1BA530, 0x1BA534, 0x1BA538}, 2, 2, 6, true},
    {0x172B23, 0x1DF108, {29, 44, 135, 162, 34, 30, 135, 130}, {0x1BA530, 0x1BA534, 0x1BA538}, 2, 2, 6, true},
    {0x172BE4, 0x1DF160, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0}, 2, 0, 0, true},
    {0x1735D5, 0x448F40, {70, 70, 150, 50, 60, 60, 170, 230}, {0x1BBDAC, 0x1BBDB0, 0x1BBDB4}, 3, 2, 0, false},
    {0x173621, 0x448F98, {50, 50, 100, 100, 170, 200, 250, 0}, {1, 0x1B49F4, 0}, 1, 1, 7, false},
    {0x17369B, 0x449BF8, {130, 130, 130, 0, 100, 100, 100, 205}, {0x1B4FD4, 0x1B4FD4, 1}, 3, 1, 4, false},
};

}  // namespace init::effect_template_rows
