# Hardening builds. Each option instruments every target defined after this
# file is included, so a tree is either plain or wholly instrumented.
option(GLOWTESSERA_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(GLOWTESSERA_TSAN "Build everything with ThreadSanitizer" OFF)
option(GLOWTESSERA_FUZZ "Build the libFuzzer targets of hardening/fuzz (clang only)" OFF)

if((GLOWTESSERA_SANITIZE AND GLOWTESSERA_TSAN) OR (GLOWTESSERA_TSAN AND GLOWTESSERA_FUZZ))
  message(FATAL_ERROR "ThreadSanitizer cannot be combined with AddressSanitizer: use separate build trees")
endif()

# float-cast-overflow is not part of "undefined"; every report stops the run.
set(GLOWTESSERA_ASAN_FLAGS
  -fsanitize=address,undefined -fsanitize=float-cast-overflow -fno-sanitize-recover=all)

if(GLOWTESSERA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "GLOWTESSERA_FUZZ needs clang: configure with CC=clang CXX=clang++")
  endif()
  # The core gets coverage feedback; only the fuzz executables link libFuzzer.
  add_compile_options(-fsanitize=fuzzer-no-link ${GLOWTESSERA_ASAN_FLAGS} -fno-omit-frame-pointer)
  add_link_options(${GLOWTESSERA_ASAN_FLAGS})
elseif(GLOWTESSERA_SANITIZE)
  add_compile_options(${GLOWTESSERA_ASAN_FLAGS} -fno-omit-frame-pointer)
  add_link_options(${GLOWTESSERA_ASAN_FLAGS})
elseif(GLOWTESSERA_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
