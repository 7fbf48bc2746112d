// A veth link's lines in its block: what its partner search found, and the
// partner's own lines, from the namespace read in which it was found.
#pragma once

#include "netparse/link.h"
#include "report/outcome.h"
#include "report/partner_search.h"
#include "terminal/output.h"

// Prints the lines of the search for link's partner; nothing for a link
// that was not searched for. What the search could not do is told to
// outcome in the order of the lines.
void reportVeth(Output& out, Outcome& outcome, PartnerSearch& search, const LinkInfo& link);
