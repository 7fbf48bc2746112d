#include "terminal/colour.h"

#include <array>
#include <cstdint>

Rgb paletteColor(int index) {
  static constexpr Rgb kBasic[16] = {
      {0x00, 0x00, 0x00}, {0x80, 0x00, 0x00}, {0x00, 0x80, 0x00}, {0x80, 0x80, 0x00},
      {0x00, 0x00, 0x80}, {0x80, 0x00, 0x80}, {0x00, 0x80, 0x80}, {0xc0, 0xc0, 0xc0},
      {0x80, 0x80, 0x80}, {0xff, 0x00, 0x00}, {0x00, 0xff, 0x00}, {0xff, 0xff, 0x00},
      {0x00, 0x00, 0xff}, {0xff, 0x00, 0xff}, {0x00, 0xff, 0xff}, {0xff, 0xff, 0xff},
  };
  static constexpr std::uint8_t kCubeLevel[6] = {0, 95, 135, 175, 215, 255};
  if (index < 0 || index > 255) return Rgb{};
  if (index < 16) return kBasic[index];
  if (index < 232) {
    const int cube = index - 16;
    return Rgb{kCubeLevel[cube / 36], kCubeLevel[cube / 6 % 6], kCubeLevel[cube % 6]};
  }
  const auto grey = static_cast<std::uint8_t>(8 + 10 * (index - 232));
  return Rgb{grey, grey, grey};
}

int nearestBasicColor(int index) {
  // A table, not the HSLuv maths at run time: the maths needs the C
  // library's libm, whose loading costs every run some 0.2 ms, a twentieth
  // of a report of ten containers, for colours of which only a basic-16
  // terminal ever asks five.
  static constexpr std::array<std::uint8_t, 256> kNearest = {
#include "terminal/nearest_basic.inc"
  };
  if (index < 0 || index > 255) return 0;
  return kNearest[static_cast<std::size_t>(index)];
}
