#include "terminal/safe_name.h"

std::string safeName(std::string_view name, bool terminal) {
  std::string out(name);
  if (!terminal) return out;
  for (char& c : out) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) c = '?';
  }
  return out;
}
