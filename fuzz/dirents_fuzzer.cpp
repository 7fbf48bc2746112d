// The netns directory's records, against a plain reading of the same
// records.
//
// Input: frames [u16 length][bytes], each one getdents64 buffer of records,
// read into one list one after another, as a directory read in several
// calls is. The names kept and the error must be what a reading that looks
// at one byte at a time makes of the same frames.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "netparse/dirents.h"

namespace {

// One buffer of records, read the obvious way: the names before the first
// fault are kept, and the fault is EINVAL.
Error plainReading(Bytes records, std::vector<std::string>& names) {
  constexpr std::size_t kHeader = 19;  // d_ino, d_off, d_reclen, d_type
  std::size_t at = 0;
  while (at < records.size()) {
    if (records.size() - at < 18) return sysError(EINVAL);
    std::uint16_t reclen = 0;
    std::memcpy(&reclen, records.data() + at + 16, sizeof reclen);
    if (reclen <= kHeader || reclen > records.size() - at) return sysError(EINVAL);
    std::string name;
    std::size_t i = at + kHeader;
    while (i < at + reclen && records[i] != 0) name += static_cast<char>(records[i++]);
    if (i == at + reclen) return sysError(EINVAL);
    at += reclen;
    if (name != "." && name != "..") names.push_back(name);
  }
  return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  std::vector<std::string> listing;
  std::vector<std::string> plain;
  while (!in.empty()) {
    const std::vector<std::uint8_t> records = in.frame();
    const Error got = appendEntryNames(records, listing);
    const Error want = plainReading(records, plain);
    FUZZ_CHECK(got == want);
    FUZZ_CHECK(listing == plain);
    if (got) break;
  }
  return 0;
}
