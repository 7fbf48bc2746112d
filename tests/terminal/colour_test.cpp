/*
 * Checks the chain that reduces a 256-colour index to one of the 16 basic colours: index to RGB,
 * RGB to HSLuv, and HSLuv to the nearest basic colour. Hand-picked values test each stage, and a
 * reference table then covers the whole palette. The lookup the program uses is also compared with
 * the calculation it stands for.
 */
#include "terminal/colour.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

TEST(Palette, Entries) {
  struct Case {
    int index;
    int rgb;
  };
  // Index 42 is 26 past the start of the colour cube, and 26 = 0*36 + 4*6 + 2, so its levels are
  // 0, 4 and 2: 00, d7, 87. Greys start at 232 with 8 and rise by 10, reaching 238 (ee) at 255.
  const Case cases[] = {{0, 0x000000}, {7, 0xc0c0c0},  {8, 0x808080},   {15, 0xffffff}, {16, 0x000000},
                        {33, 0x0087ff}, {42, 0x00d787}, {63, 0x5f5fff}, {203, 0xff5f5f}, {196, 0xff0000},
                        {231, 0xffffff}, {232, 0x080808}, {255, 0xeeeeee}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    const Rgb got = paletteColor(c.index);
    EXPECT_EQ(got.r << 16 | got.g << 8 | got.b, c.rgb);
  }
}

// One reference row per palette index. The margin tells how clearly nearest beats runnerUp; a tiny
// one makes either acceptable.
struct GoldenRow {
  int index;
  double h, s, l;
  int nearest, runnerUp;
  double margin;
};
const GoldenRow kGolden[] = {
#include "terminal/nearest_basic_golden.inc"
};

TEST(Hsluv, StyleColours) {
  struct Case {
    int index;
    double h, s, l;
    int nearest;
  };
  const Case cases[] = {{63, 265.87, 1.00, 0.49, 12},
                        {203, 12.18, 1.00, 0.62, 9},
                        {42, 144.31, 1.00, 0.76, 10},
                        {196, 12.18, 1.00, 0.53, 9},
                        {33, 253.86, 1.00, 0.57, 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    const Rgb rgb = paletteColor(c.index);
    const Hsluv got = hsluvFromRgb(rgb.r, rgb.g, rgb.b);
    // The expected values have two decimals, so half a unit of the last one is allowed.
    EXPECT_NEAR(got.h, c.h, 0.005);
    EXPECT_NEAR(got.s, c.s, 0.005);
    EXPECT_NEAR(got.l, c.l, 0.005);
    EXPECT_EQ(nearestBasicColor(c.index), c.nearest);
  }
}

TEST(Hsluv, ExtremesAndGreys) {
  const Hsluv white = hsluvFromRgb(255, 255, 255);
  EXPECT_EQ(white.h, 0);
  EXPECT_EQ(white.s, 0);
  EXPECT_EQ(white.l, 1);
  const Hsluv black = hsluvFromRgb(0, 0, 0);
  EXPECT_EQ(black.h, 0);
  EXPECT_EQ(black.s, 0);
  EXPECT_EQ(black.l, 0);
  // Black and white are checked exactly above. Greys between them may carry rounding noise in
  // saturation, but their hue must be exactly 0, not an angle computed from that noise.
  for (int v = 1; v < 255; ++v) {
    SCOPED_TRACE(v);
    const auto c = static_cast<std::uint8_t>(v);
    const Hsluv grey = hsluvFromRgb(c, c, c);
    EXPECT_EQ(grey.h, 0);
    EXPECT_LT(grey.s, 1e-9);
  }
}

TEST(Hsluv, MatchesReferenceOnWholePalette) {
  // A table cut short would otherwise pass, with the missing indices untested.
  ASSERT_EQ(std::size(kGolden), 256u);
  for (const auto& row : kGolden) {
    SCOPED_TRACE(row.index);
    const Rgb rgb = paletteColor(row.index);
    const Hsluv got = hsluvFromRgb(rgb.r, rgb.g, rgb.b);
    EXPECT_GE(got.h, 0);
    EXPECT_LT(got.h, 360);
    EXPECT_NEAR(got.h, row.h, 1e-7);
    EXPECT_NEAR(got.s, row.s, 1e-9);
    EXPECT_NEAR(got.l, row.l, 1e-9);
  }
}

TEST(NearestBasicColor, BasicColoursAreThemselves) {
  for (int i = 0; i < 16; ++i) EXPECT_EQ(nearestBasicColor(i), i);
}

// The table the program uses is what the maths gives, index for index.
TEST(NearestBasicColor, TableIsTheHsluvMaths) {
  // Runs one past each end, so that both also agree on indices outside the palette.
  for (int i = -1; i <= 256; ++i) EXPECT_EQ(nearestBasicColor(i), nearestBasicColorInHsluv(i)) << i;
}

TEST(NearestBasicColor, MatchesReferenceOnWholePalette) {
  for (const auto& row : kGolden) {
    SCOPED_TRACE(row.index);
    const int got = nearestBasicColor(row.index);
    // Where two candidates are this close (index 107), rounding in either
    // conversion may pick the other one; both are right.
    if (row.margin < 1e-3) {
      EXPECT_TRUE(got == row.nearest || got == row.runnerUp) << got;
    } else {
      EXPECT_EQ(got, row.nearest);
    }
  }
}

}  // namespace
