# Picks the compiler of a fuzz build. It has to happen before project(),
# which fixes the compiler for good, and it has to be clang with libFuzzer:
# g++ has no -fsanitize=fuzzer, and Debian installs clang under versioned
# names (clang++-14, ...) with the unversioned one only sometimes there.
#
# Taken in this order: CMAKE_CXX_COMPILER when given; LSNET_FUZZ_CXX from
# the environment; otherwise the first clang++ on PATH, newest version first,
# that compiles and links a fuzz target.
if(NOT LSNET_FUZZ OR DEFINED CMAKE_CXX_COMPILER)
  return()
endif()

# fuzz/find_clang.sh does the trying (LSNET_FUZZ_CXX, when set, is the only
# candidate), so that the build and CI agree on what a usable clang is.
execute_process(COMMAND "${CMAKE_CURRENT_LIST_DIR}/../fuzz/find_clang.sh"
                OUTPUT_VARIABLE lsnet_fuzz_cxx OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE lsnet_fuzz_status)
if(NOT lsnet_fuzz_status EQUAL 0)
  message(FATAL_ERROR
    "LSNET_FUZZ needs a clang++ with libFuzzer; none on PATH links a fuzz target "
    "(Debian: apt-get install clang libclang-rt-dev), or name one in LSNET_FUZZ_CXX")
endif()
message(STATUS "Fuzz build compiler: ${lsnet_fuzz_cxx}")
set(CMAKE_CXX_COMPILER "${lsnet_fuzz_cxx}" CACHE FILEPATH "C++ compiler of the fuzz build")
