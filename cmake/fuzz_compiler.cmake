# Picks the compiler of a fuzz build. It has to happen before project(),
# which fixes the compiler for good, and it has to be clang with libFuzzer:
# g++ has no -fsanitize=fuzzer, and Debian installs clang under versioned
# names (clang++-14, ...) with the unversioned one only sometimes there.
#
# Taken in this order: CMAKE_CXX_COMPILER when given; LSNET_FUZZ_CXX from
# the environment; otherwise the first clang++ on PATH, unversioned first and
# then the newest version, that compiles and links a fuzz target.
if(NOT LSNET_FUZZ OR DEFINED CMAKE_CXX_COMPILER)
  return()
endif()

if(NOT "$ENV{LSNET_FUZZ_CXX}" STREQUAL "")
  set(CMAKE_CXX_COMPILER "$ENV{LSNET_FUZZ_CXX}" CACHE FILEPATH "C++ compiler of the fuzz build")
  return()
endif()

set(lsnet_fuzz_candidates "")
find_program(lsnet_plain_clang clang++ NO_CACHE)
if(lsnet_plain_clang)
  list(APPEND lsnet_fuzz_candidates "${lsnet_plain_clang}")
endif()
set(lsnet_versioned "")
string(REPLACE ":" ";" lsnet_path "$ENV{PATH}")
foreach(lsnet_dir IN LISTS lsnet_path)
  file(GLOB lsnet_found "${lsnet_dir}/clang++-[0-9]*")
  list(APPEND lsnet_versioned ${lsnet_found})
endforeach()
# Newest first: a natural sort puts clang++-9 below clang++-14.
list(SORT lsnet_versioned COMPARE NATURAL ORDER DESCENDING)
list(APPEND lsnet_fuzz_candidates ${lsnet_versioned})
list(REMOVE_DUPLICATES lsnet_fuzz_candidates)

# A clang without its runtime package (libclang-rt-N-dev on Debian) compiles
# but does not link, so only a link proves a candidate.
set(lsnet_probe_dir "${CMAKE_BINARY_DIR}/CMakeFiles/fuzz-compiler-probe")
file(MAKE_DIRECTORY "${lsnet_probe_dir}")
file(WRITE "${lsnet_probe_dir}/probe.cpp"
  "#include <cstddef>\n#include <cstdint>\n"
  "extern \"C\" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }\n")
foreach(lsnet_candidate IN LISTS lsnet_fuzz_candidates)
  execute_process(
    COMMAND "${lsnet_candidate}" -std=c++20 -fsanitize=fuzzer,address,undefined
            "${lsnet_probe_dir}/probe.cpp" -o "${lsnet_probe_dir}/probe"
    RESULT_VARIABLE lsnet_probe_status OUTPUT_QUIET ERROR_QUIET)
  if(lsnet_probe_status EQUAL 0)
    message(STATUS "Fuzz build compiler: ${lsnet_candidate}")
    set(CMAKE_CXX_COMPILER "${lsnet_candidate}" CACHE FILEPATH "C++ compiler of the fuzz build")
    return()
  endif()
endforeach()
message(FATAL_ERROR
  "LSNET_FUZZ needs a clang++ with libFuzzer; none of [${lsnet_fuzz_candidates}] links a fuzz "
  "target (Debian: apt-get install clang-14 libclang-rt-14-dev), or name one in LSNET_FUZZ_CXX")
