// The HSLuv maths behind the nearest basic colours (terminal/colour.h).
#include "terminal/colour.h"

#include <array>
#include <cmath>
#include <numbers>

namespace {

// sRGB transfer function undone: the channel as linear light.
double linearChannel(std::uint8_t c) {
  const double v = c / 255.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// CIE constants for the D65 white point, as the colour space defines them.
constexpr double kRefU = 0.19783000664283;
constexpr double kRefV = 0.46831999493879;
constexpr double kKappa = 903.2962962;
constexpr double kEpsilon = 0.0088564516;

// XYZ to linear sRGB; its rows bound the gamut in the chroma plane.
constexpr std::array<std::array<double, 3>, 3> kXyzToRgb = {{
    {3.240969941904521, -1.537383177570093, -0.498610760293},
    {-0.96924363628087, 1.87596750150772, 0.041555057407175},
    {0.055630079696993, -0.20397695888897, 1.056971514242878},
}};

// The largest chroma that stays inside sRGB at lightness l and hue h:
// each RGB channel at 0 and at 1 is a straight line in the UV plane, and the
// nearest crossing along the hue's ray is the limit.
double maxChromaForLh(double l, double hDegrees) {
  const double hRad = hDegrees / 360.0 * 2.0 * std::numbers::pi;
  const double sub1 = std::pow(l + 16.0, 3.0) / 1560896.0;
  const double sub2 = sub1 > kEpsilon ? sub1 : l / kKappa;
  double best = HUGE_VAL;
  for (const auto& row : kXyzToRgb) {
    const double m1 = row[0];
    const double m2 = row[1];
    const double m3 = row[2];
    for (int t = 0; t < 2; ++t) {
      const double top1 = (284517.0 * m1 - 94839.0 * m3) * sub2;
      const double top2 = (838422.0 * m3 + 769860.0 * m2 + 731718.0 * m1) * l * sub2 - 769860.0 * t * l;
      const double bottom = (632260.0 * m3 - 126452.0 * m2) * sub2 + 126452.0 * t;
      const double slope = top1 / bottom;
      const double intercept = top2 / bottom;
      const double length = intercept / (std::sin(hRad) - slope * std::cos(hRad));
      if (length >= 0 && length < best) best = length;
    }
  }
  return best;
}

}  // namespace

Hsluv hsluvFromRgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  const double lr = linearChannel(r);
  const double lg = linearChannel(g);
  const double lb = linearChannel(b);
  const double x = 0.41239079926595 * lr + 0.35758433938387 * lg + 0.18048078840183 * lb;
  const double y = 0.21263900587151 * lr + 0.71516867876775 * lg + 0.072192315360733 * lb;
  const double z = 0.019330818715591 * lr + 0.11919477979462 * lg + 0.95053215224966 * lb;

  // CIELUV with the reference white's Y = 1.
  const double l = y <= kEpsilon ? y * kKappa : 116.0 * std::cbrt(y) - 16.0;
  double u = 0;
  double v = 0;
  if (l != 0) {
    const double denominator = x + 15.0 * y + 3.0 * z;
    u = 13.0 * l * (4.0 * x / denominator - kRefU);
    v = 13.0 * l * (9.0 * y / denominator - kRefV);
  }

  const double chroma = std::sqrt(u * u + v * v);
  double hue = 0;  // greys have no hue; rounding noise must not invent one
  if (chroma >= 1e-8) {
    hue = std::atan2(v, u) * 180.0 / std::numbers::pi;
    if (hue < 0) hue += 360.0;
    if (hue >= 360.0) hue -= 360.0;
  }

  Hsluv out;
  out.h = hue;
  if (l > 99.9999999) {
    out.s = 0;
    out.l = 1;
  } else if (l < 1e-8) {
    out.s = 0;
    out.l = 0;
  } else {
    out.s = chroma / maxChromaForLh(l, hue);
    out.l = l / 100.0;
  }
  return out;
}

int nearestBasicColorInHsluv(int index) {
  if (index < 0 || index > 255) return 0;
  static const std::array<int, 256> kNearest = [] {
    std::array<Hsluv, 16> basic{};
    for (int i = 0; i < 16; ++i) {
      const Rgb c = paletteColor(i);
      basic[i] = hsluvFromRgb(c.r, c.g, c.b);
    }
    std::array<int, 256> table{};
    for (int n = 0; n < 256; ++n) {
      const Rgb c = paletteColor(n);
      const Hsluv p = hsluvFromRgb(c.r, c.g, c.b);
      int best = 0;
      double bestDistance = HUGE_VAL;
      for (int i = 0; i < 16; ++i) {
        const double dh = (p.h - basic[i].h) / 100.0;
        const double ds = p.s - basic[i].s;
        const double dl = p.l - basic[i].l;
        const double distance = std::sqrt(dh * dh + ds * ds + dl * dl);
        if (distance < bestDistance) {
          best = i;
          bestDistance = distance;
        }
      }
      table[n] = best;
    }
    return table;
  }();
  return kNearest[index];
}
