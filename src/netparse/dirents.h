// The records that getdents64 fills a buffer with (struct linux_dirent64:
// inode, offset, record length, type, and the name ending in a NUL).
#pragma once

#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/error.h"

// Adds to names the name of every record in records, "." and ".." left
// out, whatever the entry's type. EINVAL, with the names before it kept, for
// a record that claims less than its header and a name byte or more than is
// left, or whose name has no NUL.
Error appendEntryNames(Bytes records, std::vector<std::string>& names);
