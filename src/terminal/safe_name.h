// Names that come from outside (link names, namespace names) may hold
// control bytes; on a terminal they would start escape sequences.
#pragma once

#include <string>
#include <string_view>

// On a terminal every byte below 0x20 and 0x7f becomes "?"; otherwise the
// name is unchanged, so files and pipes see the real bytes.
std::string safeName(std::string_view name, bool terminal);
