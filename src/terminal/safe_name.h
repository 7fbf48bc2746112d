// Names that come from outside (link names, namespace names) may hold
// control bytes; on a terminal they would start escape sequences.
#pragma once

#include <string>
#include <string_view>

#include "base/function_ref.h"
#include "terminal/shown_text.h"

// On a terminal every control becomes "?": bytes below 0x20 and 0x7f, the C1
// controls U+0080..U+009F written in UTF-8 (one "?" for the two bytes), and
// bytes 0x80..0x9f that are not part of valid UTF-8. Valid UTF-8 text and
// other bytes stay. Otherwise the name is unchanged, so files and pipes see
// the real bytes. A name that stays as it is comes back borrowed.
ShownText safeName(std::string_view name, bool terminal);

// The terminal's form of text, handed to put in pieces (runs of bytes as they
// are, and "?" for each control) without allocating: for lines that are
// written after memory ran out.
void putSafe(std::string_view text, FunctionRef<void(std::string_view piece)> put);
