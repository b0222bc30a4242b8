# The 64-bit part: the same sources configured with the x64 toolchain
# (cmake/mingw64.cmake) in BUILD_DIR/x64, built on every build of this one
# (its own Ninja makes that a no-op when nothing changed) and landing in the
# same bin folder. Its tests run with this build's wine-run and join this
# build's ctest under the names x64.*.
include(ExternalProject)

set(TARNWICK_X64_BINARY_DIR ${CMAKE_BINARY_DIR}/x64)
ExternalProject_Add(tarnwick_x64
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${TARNWICK_X64_BINARY_DIR}
  PREFIX ${CMAKE_BINARY_DIR}/x64-part
  CMAKE_GENERATOR ${CMAKE_GENERATOR}
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw64.cmake
             -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
             -DTARNWICK_BIN_DIR=${TARNWICK_BIN_DIR}
             -DCMAKE_CROSSCOMPILING_EMULATOR=${CMAKE_BINARY_DIR}/wine-run
             -DTARNWICK_TESTS=${TARNWICK_TESTS}
             -DTARNWICK_WERROR=${TARNWICK_WERROR}
  BUILD_ALWAYS TRUE
  USES_TERMINAL_BUILD TRUE
  INSTALL_COMMAND "")

if(TARNWICK_TESTS)
  # A test that fails by its name when the 64-bit part was never built.
  file(WRITE ${CMAKE_BINARY_DIR}/x64_part_tests.cmake
       "if(EXISTS \"${TARNWICK_X64_BINARY_DIR}/part_tests.cmake\")\n"
       "  include(\"${TARNWICK_X64_BINARY_DIR}/part_tests.cmake\")\n"
       "else()\n"
       "  add_test(x64_part_NOT_BUILT x64_part_NOT_BUILT)\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_BINARY_DIR}/x64_part_tests.cmake)
endif()
