// Text styles and the colour depth of the terminal behind standard output.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct TextStyle {
  bool bold = false;                         // SGR 1
  bool faint = false;                        // SGR 2
  std::optional<std::uint8_t> foreground;    // xterm 256-colour palette index
};

inline constexpr TextStyle headerStyle{true, false, 63};
inline constexpr TextStyle ipStyle{false, false, 203};
inline constexpr TextStyle upStyle{false, false, 42};
inline constexpr TextStyle downStyle{false, false, 196};
inline constexpr TextStyle addrStyle{false, true, std::nullopt};
inline constexpr TextStyle infoStyle{false, false, 33};

enum class ColorDepth { fullColor, palette256, basic16, plain };

// The environment variables that the decision reads; unset counts as empty.
struct ColorEnv {
  std::string noColor, clicolor, clicolorForce, ci, googleCloudShell, colorterm, term, termProgram;
  static ColorEnv fromProcess();
};

// The decision itself, pure: the rows of the table, then CLICOLOR_FORCE.
ColorDepth chooseColorDepth(const ColorEnv& env, bool stdoutIsTerminal);

// The run's depth: decided at the first call from the process environment
// and the terminal test on descriptor 1, the same value ever after.
ColorDepth decideColorDepth();

// The TCGETS test on descriptor 1, made once per process.
bool stdoutIsTerminal();

// text wrapped in style's SGR sequences for depth (tabs become four spaces and
// CR LF becomes LF on every depth; each LF-separated piece is wrapped).
std::string renderStyled(const TextStyle& style, std::string_view text, ColorDepth depth);

// renderStyled on the run's depth.
std::string styleText(const TextStyle& style, std::string_view text);

// The basic colour (0..15) nearest to palette index in HSLuv.
int nearestBasicColor(int index);

struct Hsluv {
  double h = 0;  // degrees, 0 <= h < 360
  double s = 0;  // 0..1
  double l = 0;  // 0..1
};
Hsluv hsluvFromRgb(std::uint8_t r, std::uint8_t g, std::uint8_t b);
struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
};
Rgb paletteColor(int index);
