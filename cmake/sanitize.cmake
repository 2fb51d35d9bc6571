# Sanitizer and fuzzing builds (clang). LENTAR_SANITIZE instruments everything with
# AddressSanitizer and UndefinedBehaviorSanitizer, so the unit tests can run under
# them; LENTAR_FUZZ adds libFuzzer's coverage instrumentation and the targets in fuzz/.
# Any undefined behaviour stops the program, so a finding cannot scroll past unseen.
option(LENTAR_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(LENTAR_FUZZ "Build the libFuzzer targets in fuzz/ (clang; implies LENTAR_SANITIZE)" OFF)

if(LENTAR_FUZZ)
  set(LENTAR_SANITIZE ON)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "LENTAR_FUZZ needs clang: -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(LENTAR_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
