// The xterm 256-colour palette and the maths that maps it down to the 16
// basic colours: a palette index to sRGB, sRGB to HSLuv, and the nearest
// basic colour by HSLuv distance. Pure functions of their arguments.
#pragma once

#include <cstdint>

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
};

// The sRGB value of palette index (0..255): the 16 basic colours, the
// 6x6x6 cube and the grey ramp. Black outside 0..255.
Rgb paletteColor(int index);

struct Hsluv {
  double h = 0;  // degrees, 0 <= h < 360
  double s = 0;  // 0..1
  double l = 0;  // 0..1
};
// Greys (and black and white) have hue 0 and saturation 0.
Hsluv hsluvFromRgb(std::uint8_t r, std::uint8_t g, std::uint8_t b);

// The basic colour (0..15) nearest to palette index in HSLuv; a basic colour
// is itself, an index outside 0..255 gives 0. From a table made by the next
// function, so that a run needs no maths library.
int nearestBasicColor(int index);

// The same, computed: the HSLuv distance to each basic colour (terminal/
// hsluv.cpp, apart, so that the program does not link it).
int nearestBasicColorInHsluv(int index);
