/*
 * Turns environment settings into a colour depth, and a style plus a depth into text wrapped in
 * SGR sequences. The caller first takes a snapshot with fromProcess, passes it with its terminal
 * test to chooseColorDepth, and then gives the resulting depth to renderStyled for each text.
 * Nothing is remembered between calls, so the same snapshot and terminal flag give the same depth.
 * Plain depth still goes through the tab and CR LF clean-up; it just stops before any sequence is
 * added.
 */
#include "terminal/style.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "terminal/colour.h"

namespace {

// Copies the value at once, because the pointer from getenv may be invalidated by a later change
// to the environment. Null is tested first, since a std::string must not be built from it.
std::string envOrEmpty(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// Changes A to Z and nothing else, so the result does not depend on the locale and bytes above
// 0x7f pass through.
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
  // These weaker COLORTERM values are settled before TERM is read, so COLORTERM=yes with
  // TERM=alacritty gives palette256.
  if (colorterm == "yes" || colorterm == "true") return ColorDepth::palette256;
  constexpr std::array<std::string_view, 6> kFullColorTerms = {
      "alacritty", "contour", "rio", "wezterm", "xterm-ghostty", "xterm-kitty"};
  if (std::find(kFullColorTerms.begin(), kFullColorTerms.end(), env.term) != kFullColorTerms.end()) {
    return ColorDepth::fullColor;
  }
  // Whole names are compared here, so xterm-256color falls through to the next test. That test
  // must stay ahead of the one for "color", which would match the same name and lower it to
  // basic16.
  if (env.term == "linux" || env.term == "xterm") return ColorDepth::basic16;
  if (contains(env.term, "256color")) return ColorDepth::palette256;
  if (contains(env.term, "color") || contains(env.term, "ansi")) return ColorDepth::basic16;
  return std::nullopt;
}

// Colours 0 to 7 map to 30 to 37 and the bright 8 to 15 map to 90 to 97: 1 gives 31, 9 gives 91.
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
  // Names and labels seldom hold either byte: then the text is copied whole.
  if (plainKeeps(text)) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\t') {
      out += "    ";
    } else if (c == '\n' && !out.empty() && out.back() == '\r') {
      // The CR already copied is overwritten by the LF, so "a\r\nb" becomes "a\nb". A CR that no
      // LF follows stays.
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

ColorDepth chooseColorDepth(const ColorEnv& env, bool onTerminal) {
  // Empty and "0" both count as not forced; any other value forces.
  const bool forced = !env.clicolorForce.empty() && env.clicolorForce != "0";
  // An explicit request for no colour beats any forcing.
  if (!env.noColor.empty()) return ColorDepth::plain;
  if (env.clicolor == "0" && !forced) return ColorDepth::plain;

  // CI logs are files even when a pseudo-terminal sits in between.
  const bool terminal = onTerminal && env.ci.empty();
  std::optional<ColorDepth> depth;
  if (terminal) depth = depthFromTerminalName(env);
  if (depth) return *depth;
  // Reached off a terminal, under CI, or when no row matched. Forcing gives basic16 here even with
  // COLORTERM=truecolor in a pipe, because the terminal rows were not consulted.
  return forced ? ColorDepth::basic16 : ColorDepth::plain;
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
  // Without this return, a style that sets nothing would still put an empty sequence around each
  // line.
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
    // On the last line lf is npos and substr takes all that is left. "a\nb" in bold gives two
    // wrapped pieces with a bare LF between them; a text ending in LF gets an empty pair at the
    // end.
    out += rest.substr(0, lf);
    out += kClose;
    if (lf == std::string_view::npos) break;
    out += '\n';
    rest.remove_prefix(lf + 1);
  }
  return out;
}

bool plainKeeps(std::string_view text) {
  return text.find('\t') == std::string_view::npos && text.find('\r') == std::string_view::npos;
}
