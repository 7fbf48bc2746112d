# How this toolchain links a binary that needs no shared library and so
# opens no file before main: -static-pie where it can, plain -static where
# only that links (Debian's toolchains for s390x, armhf, ppc64el and
# riscv64 lack rcrt1.o, the start file of -static-pie), and not at all
# without a static C library.
# Each way is tried by a real link at configure time, once per build tree.
#
# Sets lsnet_static_link: the link options, empty when neither links; and
# then lsnet_static_missing: why, for the tests that are left without one;
# lsnet_link_static() at the end gives a target those options.
include(CheckCXXSourceCompiles)
include(CMakePushCheckState)

# Something from the C++ runtime too, whose static archive a toolchain may lack.
set(lsnet_static_probe [[
#include <string>
int main(int argc, char**) { return std::string(static_cast<unsigned>(argc), 'x').size() == 1 ? 0 : 1; }
]])
cmake_push_check_state(RESET)
set(CMAKE_REQUIRED_QUIET ON)
set(CMAKE_REQUIRED_FLAGS -fPIE)
set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie)
check_cxx_source_compiles("${lsnet_static_probe}" LSNET_LINKS_STATIC_PIE)
if(NOT LSNET_LINKS_STATIC_PIE)
  set(CMAKE_REQUIRED_LINK_OPTIONS -static)
  check_cxx_source_compiles("${lsnet_static_probe}" LSNET_LINKS_STATIC)
endif()
cmake_pop_check_state()

set(lsnet_static_missing "")
if(LSNET_LINKS_STATIC_PIE)
  set(lsnet_static_link -static-pie)
elseif(LSNET_LINKS_STATIC)
  set(lsnet_static_link -static)
  message(STATUS "lsnet: static binaries are linked with -static, as -static-pie does not link here")
else()
  set(lsnet_static_link "")
  set(lsnet_static_missing "this toolchain links no static binary, neither -static-pie nor -static")
  message(STATUS "lsnet: ${lsnet_static_missing}")
endif()

# lsnet_link_static(TARGET): links TARGET with those options, and in place of
# the -pie that every other executable gets (see the top CMakeLists.txt).
function(lsnet_link_static target)
  target_link_options(${target} PRIVATE ${lsnet_static_link})
  set_property(TARGET ${target} PROPERTY LSNET_STATIC_LINK ON)
endfunction()
