#include "terminal/safe_name.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace {

// The length of the valid UTF-8 sequence at the start of text and the code
// point it encodes, or a length of 0 when text does not start with one
// (a stray continuation byte, a truncated or overlong sequence, a surrogate,
// a value above U+10FFFF).
struct Decoded {
  std::size_t length = 0;
  std::uint32_t codePoint = 0;
};

Decoded decodeUtf8(std::string_view text) {
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  std::uint32_t cp = 0;
  std::uint32_t least = 0;  // the smallest code point that needs this length
  if (lead < 0x80) return {1, lead};
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2, cp = lead & 0x1fU, least = 0x80;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3, cp = lead & 0x0fU, least = 0x800;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4, cp = lead & 0x07U, least = 0x10000;
  } else {
    return {};
  }
  if (text.size() < length) return {};
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xc0U) != 0x80) return {};
    cp = (cp << 6U) | (byte(i) & 0x3fU);
  }
  if (cp < least || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return {};
  return {length, cp};
}

bool isControl(std::uint32_t cp) { return cp < 0x20 || (cp >= 0x7f && cp <= 0x9f); }

}  // namespace

void putSafe(std::string_view text, Display display, FunctionRef<void(std::string_view)> put) {
  std::size_t run = 0;  // bytes of text before the next control that are shown as they are
  const auto flushRun = [&] {
    if (run > 0) put(text.substr(0, run));
    text.remove_prefix(run);
    run = 0;
  };
  const auto hide = [&](std::size_t length) {
    flushRun();
    put("?");
    text.remove_prefix(length);
  };
  while (run < text.size()) {
    const auto byte = static_cast<unsigned char>(text[run]);
    if (display != Display::utf8Terminal) {
      // A character a byte: every byte is itself.
      if (isControl(byte)) {
        hide(1);
      } else {
        ++run;
      }
      continue;
    }
    const Decoded d = decodeUtf8(text.substr(run));
    if (d.length == 0) {
      // Not UTF-8: a terminal that reads bytes as Latin-1 or the like takes
      // 0x80..0x9f for C1 controls; every other byte is shown as it is.
      if (byte >= 0x80 && byte <= 0x9f) {
        hide(1);
      } else {
        ++run;
      }
      continue;
    }
    if (isControl(d.codePoint)) {
      hide(d.length);
    } else {
      run += d.length;
    }
  }
  flushRun();
}

ShownText safeName(std::string_view name, Display display) {
  if (display == Display::file) return ShownText(name);
  // A name without controls comes out of putSafe as one piece, itself.
  bool asItIs = true;
  putSafe(name, display, [&](std::string_view piece) {
    asItIs = asItIs && piece.data() == name.data() && piece.size() == name.size();
  });
  if (asItIs) return ShownText(name);
  std::string out;
  out.reserve(name.size());
  putSafe(name, display, [&out](std::string_view piece) { out += piece; });
  return ShownText(std::move(out));
}

Display localeDisplay(std::string_view lcAll, std::string_view lcCtype, std::string_view lang) {
  const std::string_view name = !lcAll.empty() ? lcAll : !lcCtype.empty() ? lcCtype : lang;
  // language[_territory][.codeset][@modifier]; a name without a codeset
  // ("C", "POSIX", "en_US") has one of a byte a character.
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return Display::byteTerminal;
  std::string_view codeset = name.substr(dot + 1);
  codeset = codeset.substr(0, codeset.find('@'));
  // Compared as the C library normalises a codeset: letters and digits
  // only, without regard to case ("UTF-8", "utf8", "UTF8").
  std::string_view rest = "utf8";
  for (const char c : codeset) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !digit) continue;
    const char lower = letter ? static_cast<char>(c | 0x20) : c;
    if (rest.empty() || rest.front() != lower) return Display::byteTerminal;
    rest.remove_prefix(1);
  }
  return rest.empty() ? Display::utf8Terminal : Display::byteTerminal;
}

Display terminalDisplay() {
  // By the names alone: no locale file is read, so the answer is the same
  // in a static build, under any shortage of descriptors or memory, and
  // the process's own locale, with everything else it formats, stays "C".
  static const Display display = [] {
    const auto variable = [](const char* name) {
      const char* value = std::getenv(name);
      return std::string_view(value == nullptr ? "" : value);
    };
    return localeDisplay(variable("LC_ALL"), variable("LC_CTYPE"), variable("LANG"));
  }();
  return display;
}
