# SPDX-License-Identifier: GPL-3.0-or-later
# Debian's hardening for every binary built here, whatever the build type:
# Sortiva parses files from cards and the web, so a stack overrun must stop
# the program (stack protector), fortified libc calls check their buffer
# sizes, the relocations are read-only and bound at start (RELRO, BIND_NOW),
# and the programs load at a random place (PIE).
include(CheckPIESupported)
check_pie_supported(LANGUAGES C CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_compile_options(-fstack-protector-strong)
add_link_options(LINKER:-z,relro LINKER:-z,now)

if(SORTIVA_SANITIZE OR SORTIVA_BUILD_FUZZ OR SORTIVA_THREAD_SANITIZE)
  # AddressSanitizer checks every access and replaces FORTIFY here: the
  # fortified variants of memcpy and friends would bypass its interceptors
  # and hide overruns from it (and ThreadSanitizer's, the races in them).
  add_compile_options(-U_FORTIFY_SOURCE)
else()
  # FORTIFY acts only when the compiler optimises, so a Debug build is made
  # with -Og (the level meant for debugging) instead of -O0.
  add_compile_options(-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2 $<$<CONFIG:Debug>:-Og>)
endif()
