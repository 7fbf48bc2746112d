#include "terminal/style.h"

#include <sys/ioctl.h>
#include <termios.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

std::string envOrEmpty(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

std::string lowerAscii(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return out;
}

// The rows that look at the terminal's capabilities; nullopt means that
// none of them recognised it.
std::optional<ColorDepth> depthFromTerminalName(const ColorEnv& env) {
  if (env.googleCloudShell == "true") return ColorDepth::fullColor;
  const std::string colorterm = lowerAscii(env.colorterm);
  if (colorterm == "24bit" || colorterm == "truecolor") {
    // screen passes 24-bit sequences on badly unless tmux is the one in front.
    const bool screen = env.term.starts_with("screen") && env.termProgram != "tmux";
    return screen ? ColorDepth::palette256 : ColorDepth::fullColor;
  }
  if (colorterm == "yes" || colorterm == "true") return ColorDepth::palette256;
  constexpr std::array<std::string_view, 6> kFullColorTerms = {
      "alacritty", "contour", "rio", "wezterm", "xterm-ghostty", "xterm-kitty"};
  if (std::find(kFullColorTerms.begin(), kFullColorTerms.end(), env.term) != kFullColorTerms.end()) {
    return ColorDepth::fullColor;
  }
  if (env.term == "linux" || env.term == "xterm") return ColorDepth::basic16;
  if (contains(env.term, "256color")) return ColorDepth::palette256;
  if (contains(env.term, "color") || contains(env.term, "ansi")) return ColorDepth::basic16;
  return std::nullopt;
}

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

int basicForegroundParameter(int basic) { return basic < 8 ? 30 + basic : 90 + (basic - 8); }

std::optional<std::string> foregroundParameter(std::uint8_t index, ColorDepth depth) {
  switch (depth) {
    case ColorDepth::fullColor:
    case ColorDepth::palette256:
      return "38;5;" + std::to_string(index);
    case ColorDepth::basic16: {
      const int basic = index < 16 ? index : nearestBasicColor(index);
      return std::to_string(basicForegroundParameter(basic));
    }
    case ColorDepth::plain:
      break;
  }
  return std::nullopt;
}

std::string normaliseText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\t') {
      out += "    ";
    } else if (c == '\n' && !out.empty() && out.back() == '\r') {
      out.back() = '\n';
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

ColorEnv ColorEnv::fromProcess() {
  ColorEnv env;
  env.noColor = envOrEmpty("NO_COLOR");
  env.clicolor = envOrEmpty("CLICOLOR");
  env.clicolorForce = envOrEmpty("CLICOLOR_FORCE");
  env.ci = envOrEmpty("CI");
  env.googleCloudShell = envOrEmpty("GOOGLE_CLOUD_SHELL");
  env.colorterm = envOrEmpty("COLORTERM");
  env.term = envOrEmpty("TERM");
  env.termProgram = envOrEmpty("TERM_PROGRAM");
  return env;
}

ColorDepth chooseColorDepth(const ColorEnv& env, bool stdoutIsTerminal) {
  const bool forced = !env.clicolorForce.empty() && env.clicolorForce != "0";
  // An explicit request for no colour beats any forcing.
  if (!env.noColor.empty()) return ColorDepth::plain;
  if (env.clicolor == "0" && !forced) return ColorDepth::plain;

  // CI logs are files even when a pseudo-terminal sits in between.
  const bool terminal = stdoutIsTerminal && env.ci.empty();
  std::optional<ColorDepth> depth;
  if (terminal) depth = depthFromTerminalName(env);
  if (depth) return *depth;
  return forced ? ColorDepth::basic16 : ColorDepth::plain;
}

bool stdoutIsTerminal() {
  static const bool terminal = [] {
    termios attributes{};
    return ioctl(1, TCGETS, &attributes) == 0;
  }();
  return terminal;
}

ColorDepth decideColorDepth() {
  static const ColorDepth depth = chooseColorDepth(ColorEnv::fromProcess(), stdoutIsTerminal());
  return depth;
}

std::string renderStyled(const TextStyle& style, std::string_view text, ColorDepth depth) {
  std::string body = normaliseText(text);
  if (depth == ColorDepth::plain) return body;

  std::string params;
  auto add = [&params](std::string_view p) {
    if (!params.empty()) params += ';';
    params += p;
  };
  if (style.bold) add("1");
  if (style.faint) add("2");
  if (style.foreground) {
    if (auto fg = foregroundParameter(*style.foreground, depth)) add(*fg);
  }
  if (params.empty()) return body;

  const std::string open = "\x1b[" + params + "m";
  static constexpr std::string_view kClose = "\x1b[0m";
  std::string out;
  out.reserve(body.size() + open.size() + kClose.size());
  std::string_view rest = body;
  // Every line gets its own pair, so a pager or a split terminal line never
  // carries the style over into text that is not ours.
  while (true) {
    const std::size_t lf = rest.find('\n');
    out += open;
    out += rest.substr(0, lf);
    out += kClose;
    if (lf == std::string_view::npos) break;
    out += '\n';
    rest.remove_prefix(lf + 1);
  }
  return out;
}

std::string styleText(const TextStyle& style, std::string_view text) {
  return renderStyled(style, text, decideColorDepth());
}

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

int nearestBasicColor(int index) {
  if (index < 0 || index > 255) return 0;
  // Computed once: the palette is fixed and the conversion is not cheap.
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
