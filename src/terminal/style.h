// Text styles, the choice of a colour depth from the environment, and the
// SGR sequences that show a style at a depth. Pure: the caller reads the
// environment (ColorEnv::fromProcess) and makes the terminal test, and keeps
// the depth it chose (the Output of the run does).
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
  // A snapshot of the process environment, taken when called.
  static ColorEnv fromProcess();
};

// The decision itself: the rows of the table, then CLICOLOR_FORCE.
// onTerminal is the terminal test of the descriptor that the text goes to.
ColorDepth chooseColorDepth(const ColorEnv& env, bool onTerminal);

// text wrapped in style's SGR sequences for depth (tabs become four spaces and
// CR LF becomes LF on every depth; each LF-separated piece is wrapped). On
// basic16 a palette colour above 15 is shown as its nearest basic colour.
std::string renderStyled(const TextStyle& style, std::string_view text, ColorDepth depth);

// Whether renderStyled on plain gives text back unchanged: it holds no tab
// and no CR.
bool plainKeeps(std::string_view text);
