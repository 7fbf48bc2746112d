// The program's global operator new and delete; linked into lsnet only, as
// the tests that run out of memory replace them with their own.
//
// Throwing std::bad_alloc takes memory of its own: the C++ runtime puts the
// exception on the heap, or where that fails into an emergency pool, which
// it takes from the heap before main and goes without when that failed.
// Under a limit that tight the first allocation that failed could not be
// thrown, and the run would abort instead of telling what it had and that
// memory ran out. So main sets memory aside before anything else, and an
// allocation that fails gives it back just before bad_alloc is thrown: the
// exception finds its room there. The forms that fail by giving nothing
// (nothrow) leave it alone, as their callers go on. The room is more than
// the exception needs, and more than the C library's allocator keeps in its
// caches of one size, so that once given back any smaller request can take
// it.
#include "throw_room.h"

#include <cstdlib>
#include <new>

namespace {
constexpr std::size_t kRoomToThrow = 4096;
void* roomToThrow = nullptr;

void* allocate(std::size_t size) noexcept { return std::malloc(size == 0 ? 1 : size); }
void* allocateOrThrow(std::size_t size) {
  if (void* p = allocate(size)) return p;
  std::free(roomToThrow);
  roomToThrow = nullptr;
  throw std::bad_alloc();
}
}  // namespace

bool keepRoomToThrow() noexcept {
  roomToThrow = std::malloc(kRoomToThrow);
  return roomToThrow != nullptr;
}

void* operator new(std::size_t size) { return allocateOrThrow(size); }
void* operator new[](std::size_t size) { return allocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t& /*tag*/) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t& /*tag*/) noexcept { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t /*size*/) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t /*size*/) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t& /*tag*/) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t& /*tag*/) noexcept { std::free(p); }
