// Names that come from outside (link names, namespace names) may hold
// control bytes; on a terminal they would start escape sequences.
#pragma once

#include <string>
#include <string_view>

#include "base/function_ref.h"
#include "terminal/shown_text.h"

// How a name reaches whoever reads it. Into a file or a pipe its bytes go as
// they are. A terminal shows them as text: as UTF-8 where the locale's
// character set is UTF-8, and one character a byte in any other (Latin-1
// and the like), where the bytes 0x80..0x9f are the C1 controls (0x9b is
// CSI, as ESC [ is).
enum class Display { file, utf8Terminal, byteTerminal };

// On a terminal every control becomes "?": bytes below 0x20 and 0x7f; on a
// UTF-8 terminal also the C1 controls U+0080..U+009F written in UTF-8 (one
// "?" for the two bytes) and the bytes 0x80..0x9f that are not part of
// valid UTF-8, while valid UTF-8 text stays; on any other terminal every
// byte 0x80..0x9f, whatever it is part of. Other bytes stay. Into a file
// the name is unchanged, so files and pipes see the real bytes. A name that
// stays as it is comes back borrowed.
ShownText safeName(std::string_view name, Display display);

// The terminal's form of text (display is not file), handed to put in
// pieces (runs of bytes as they are, and "?" for each control) without
// allocating: for lines that are written after memory ran out.
void putSafe(std::string_view text, Display display, FunctionRef<void(std::string_view piece)> put);

// How a terminal shows text in the locale that the variables name: LC_ALL,
// else LC_CTYPE, else LANG, the first that is not empty (unset is empty).
// UTF-8 when the name's codeset is (en_US.UTF-8, C.utf8); a character a
// byte for any other name, and for none.
Display localeDisplay(std::string_view lcAll, std::string_view lcCtype, std::string_view lang);

// localeDisplay of the process environment, read at the first call and kept
// for the run: how the terminal behind a descriptor that is one shows text.
Display terminalDisplay();
