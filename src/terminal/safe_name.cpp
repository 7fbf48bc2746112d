#include "terminal/safe_name.h"

#include <cstddef>
#include <cstdint>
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

void putSafe(std::string_view text, FunctionRef<void(std::string_view)> put) {
  std::size_t run = 0;  // bytes of text before the next control that are shown as they are
  const auto flushRun = [&] {
    if (run > 0) put(text.substr(0, run));
    text.remove_prefix(run);
    run = 0;
  };
  while (run < text.size()) {
    const Decoded d = decodeUtf8(text.substr(run));
    if (d.length == 0) {
      // Not UTF-8: a terminal that reads bytes as Latin-1 or the like takes
      // 0x80..0x9f for C1 controls; every other byte is shown as it is.
      const auto byte = static_cast<unsigned char>(text[run]);
      if (byte >= 0x80 && byte <= 0x9f) {
        flushRun();
        put("?");
        text.remove_prefix(1);
      } else {
        ++run;
      }
      continue;
    }
    if (isControl(d.codePoint)) {
      flushRun();
      put("?");
      text.remove_prefix(d.length);
    } else {
      run += d.length;
    }
  }
  flushRun();
}

ShownText safeName(std::string_view name, bool terminal) {
  if (!terminal) return ShownText(name);
  // A name without controls comes out of putSafe as one piece, itself.
  bool asItIs = true;
  putSafe(name, [&](std::string_view piece) {
    asItIs = asItIs && piece.data() == name.data() && piece.size() == name.size();
  });
  if (asItIs) return ShownText(name);
  std::string out;
  out.reserve(name.size());
  putSafe(name, [&out](std::string_view piece) { out += piece; });
  return ShownText(std::move(out));
}
