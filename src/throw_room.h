// Room for std::bad_alloc, kept by the program's own operator new.
#pragma once

// Sets the room aside; main calls it before anything else. False when even
// that much memory could not be had.
bool keepRoomToThrow() noexcept;
