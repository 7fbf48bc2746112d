// The lines that the report sections share: the state word, address lines
// and route lines, for the start namespace and the entered one alike; and
// the one rule for what a listing that failed leaves to show.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/function_ref.h"
#include "netparse/link.h"
#include "netparse/route.h"
#include "report/outcome.h"
#include "report/snapshot.h"
#include "terminal/output.h"
#include "terminal/shown_text.h"

// What a listing gives the report. A whole one, all of it. An interrupted
// one, all of it too (each record existed at some moment of the dump), and
// the interruption is told to outcome. Any other failure is told and leaves
// nothing. what() names the listing for the message; it is called only then.
template <class List, class What>
const List& shown(const Result<List>& listed, Outcome& outcome, What what) {
  static const List none{};
  if (listed.ok()) return listed.value;
  outcome.leftOut(what(), listed.error);
  if (isInterrupted(listed.error)) return listed.value;
  return none;
}

// Where lines come from, for the message when a listing fails: "" in the
// start namespace, " in namespace NAME" inside the named one, entry.
std::string whereText(std::string_view entry);

// The state word of a link, "UP" or "DOWN", styled for out.
ShownText stateWord(Output& out, bool up);

// The address lines of link from ns's address dump, each indent, a
// separating space and the styled prefix text. entry names the namespace,
// "" for the start namespace.
void printAddressLines(Output& out, Outcome& outcome, const Snapshot& ns, const LinkInfo& link,
                       std::string_view indent, std::string_view entry);

struct RouteTexts {
  std::string dst, via, dev, src;
};

// The name of the link with an index, or none.
using DeviceName = FunctionRef<std::optional<std::string_view>(std::uint32_t index)>;

// The four plain texts of a route line; dev names the output link that
// deviceName gives, empty when it gives none. Names are made safe for
// display (see safeName).
RouteTexts describeRoute(const RouteInfo& route, DeviceName deviceName, Display display);

// A route's line: indent, then its four texts with a space between each
// two (an empty one leaves its space, as the columns of the report have
// it). The device comes from ns; a lookup that could not be made leaves
// dev empty and is told to outcome.
void printRouteLine(Output& out, Outcome& outcome, std::string_view indent, const RouteInfo& route,
                    const Snapshot& ns, std::string_view entry);
