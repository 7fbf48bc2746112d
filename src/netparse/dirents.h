// The records that getdents64 fills a buffer with (struct linux_dirent64:
// inode, offset, record length, type, and the name ending in a NUL), and the
// listing of names made from them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "base/error.h"

// The entry names of one directory read: their bytes one after another in a
// buffer, and where each lies in it. A listing owns its storage alone: the
// views it gives stay valid, whatever else is read meanwhile, until a name
// is added or the listing is destroyed (a move hands the storage, views
// and all, to the listing moved to). Its storage comes from the thread's
// spare when it first takes a name and goes back to it on destruction, so
// that listing after listing of one thread allocates nothing once the
// spare has room; two listings alive at once have storage of their own.
class NamespaceEntries {
  struct Slice;

 public:
  // Walks the names in order (for range-for); valid as long as the listing
  // is unchanged.
  class Iterator {
   public:
    std::string_view operator*() const { return {bytes_ + at_->offset, at_->length}; }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    friend bool operator==(Iterator a, Iterator b) { return a.at_ == b.at_; }

   private:
    friend class NamespaceEntries;
    Iterator(const char* bytes, const Slice* at) : bytes_(bytes), at_(at) {}
    const char* bytes_;
    const Slice* at_;
  };

  NamespaceEntries() = default;
  NamespaceEntries(NamespaceEntries&& other) noexcept;
  NamespaceEntries& operator=(NamespaceEntries&& other) noexcept;
  NamespaceEntries(const NamespaceEntries&) = delete;
  NamespaceEntries& operator=(const NamespaceEntries&) = delete;
  ~NamespaceEntries();

  std::size_t size() const { return storage_.count; }
  bool empty() const { return storage_.count == 0; }
  // The name at i < size(), without its NUL.
  std::string_view operator[](std::size_t i) const { return view(storage_.slices[i]); }
  Iterator begin() const { return {storage_.bytes.data(), storage_.slices.data()}; }
  Iterator end() const { return {storage_.bytes.data(), storage_.slices.data() + storage_.count}; }

  // Adds name at the end. Views given before may no longer be valid.
  // EOVERFLOW, with nothing added, when the names' bytes would pass 4 GiB.
  Error append(std::string_view name);

  // Puts the names in byte order (as unsigned bytes, a name before any name
  // it begins). Names listed newest first, as tmpfs lists them, are turned
  // round instead of sorted.
  void putInByteOrder();

 private:
  friend Error appendEntryNames(Bytes records, NamespaceEntries& names);

  // Where one name lies in the bytes, after its first 8 bytes as a number
  // that orders as they do (the first byte highest, zeros past the end), so
  // that most comparisons of two names are one comparison of two numbers.
  struct Slice {
    std::uint64_t key = 0;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
  };
  // Each vector's size is its room, of which the first used bytes and count
  // slices are filled: a name goes in without its room being cleared first.
  struct Storage {
    std::vector<char> bytes;
    std::size_t used = 0;
    std::vector<Slice> slices;
    std::size_t count = 0;
  };
  std::string_view view(Slice s) const { return {storage_.bytes.data() + s.offset, s.length}; }
  bool before(Slice a, Slice b) const { return a.key != b.key ? a.key < b.key : view(a) < view(b); }
  // Takes the thread's spare storage while this listing has none, and makes
  // room for this many more names of this many bytes in all (and 8 bytes
  // more: whoever copies a short name in may write a whole word).
  void makeRoom(std::size_t names, std::size_t nameBytes);

  // The storage of the thread's last listing, emptied: the partner search
  // reads the directory once for every veth link and drops each listing
  // before the next read.
  static Storage& spare();

  Storage storage_;
};

// Adds to names the name of every record in records, "." and ".." left
// out, whatever the entry's type. EINVAL, with the names before it kept, for
// a record that claims less than its header and a name byte or more than is
// left, or whose name has no NUL; EOVERFLOW, with nothing added, when the
// names' bytes could pass 4 GiB.
Error appendEntryNames(Bytes records, NamespaceEntries& names);
