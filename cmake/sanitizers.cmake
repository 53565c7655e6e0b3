# Hardening builds. Each option instruments every target defined after this
# file is included, so a tree is either plain or wholly instrumented.
option(GLOWTESSERA_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(GLOWTESSERA_TSAN "Build everything with ThreadSanitizer and UndefinedBehaviorSanitizer" OFF)
option(GLOWTESSERA_FUZZ "Build the libFuzzer targets of hardening/fuzz (clang only)" OFF)

if(GLOWTESSERA_TSAN AND (GLOWTESSERA_SANITIZE OR GLOWTESSERA_FUZZ))
  message(FATAL_ERROR "ThreadSanitizer cannot be combined with AddressSanitizer: use separate build trees")
endif()

# float-cast-overflow is not part of "undefined"; every report stops the run.
# UndefinedBehaviorSanitizer goes with either of the others.
set(GLOWTESSERA_UBSAN_FLAGS -fsanitize=undefined -fsanitize=float-cast-overflow -fno-sanitize-recover=all)
set(GLOWTESSERA_ASAN_FLAGS -fsanitize=address ${GLOWTESSERA_UBSAN_FLAGS})
# Without its dynamic type check beside ThreadSanitizer: that check probes
# memory through a pipe of its own and closes it behind ThreadSanitizer's back,
# so the next library to get those descriptor numbers (SDL's device scan, say)
# shows up as a race. The AddressSanitizer tree keeps the check.
set(GLOWTESSERA_TSAN_FLAGS -fsanitize=thread ${GLOWTESSERA_UBSAN_FLAGS} -fno-sanitize=vptr)
# Readable stacks, and the standard library's own checks of std::array and
# std::vector indexing, which no sanitizer sees inside one object.
set(GLOWTESSERA_CHECKED_FLAGS -fno-omit-frame-pointer -D_GLIBCXX_ASSERTIONS)

if(GLOWTESSERA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "GLOWTESSERA_FUZZ needs clang: configure with CC=clang CXX=clang++")
  endif()
  # The core gets coverage feedback; only the fuzz executables link libFuzzer.
  add_compile_options(-fsanitize=fuzzer-no-link ${GLOWTESSERA_ASAN_FLAGS} ${GLOWTESSERA_CHECKED_FLAGS})
  add_link_options(${GLOWTESSERA_ASAN_FLAGS})
elseif(GLOWTESSERA_SANITIZE)
  add_compile_options(${GLOWTESSERA_ASAN_FLAGS} ${GLOWTESSERA_CHECKED_FLAGS})
  add_link_options(${GLOWTESSERA_ASAN_FLAGS})
elseif(GLOWTESSERA_TSAN)
  add_compile_options(${GLOWTESSERA_TSAN_FLAGS} ${GLOWTESSERA_CHECKED_FLAGS})
  add_link_options(${GLOWTESSERA_TSAN_FLAGS})
endif()
