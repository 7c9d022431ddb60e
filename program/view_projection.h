#pragma once
// Where the synthetic disc's vertex programs put a point on the screen, by their own arithmetic:
// the point through four rows of constants (x times the first, y the second, z the third, plus
// the fourth), x and y of the result over its w, moved by half the display into pixels. The
// whole-program tests take the rows from the frame the title drew and look there.

#include <array>

namespace view_projection {

struct ScreenPoint {
  double x = 0, y = 0, w = 0;  // pixels from the display's top left; w > 0 in front of the eye
};

inline ScreenPoint Project(const std::array<std::array<float, 4>, 4>& rows, double x, double y, double z,
                           double halfWidth, double halfHeight) {
  double clip[4];
  for (int k = 0; k < 4; ++k) clip[k] = x * rows[0][k] + y * rows[1][k] + z * rows[2][k] + rows[3][k];
  return {clip[0] / clip[3] + halfWidth, clip[1] / clip[3] + halfHeight, clip[3]};
}

// A 4x4 matrix of 16 floats, row by row, as four rows.
inline std::array<std::array<float, 4>, 4> Rows(const float* m) {
  std::array<std::array<float, 4>, 4> rows;
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4; ++k) rows[i][k] = m[4 * i + k];
  return rows;
}

}  // namespace view_projection
