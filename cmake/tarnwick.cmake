# Helpers shared by the folders' build files.

# A Susie plug-in or other DLL whose __stdcall exports keep their bare names
# (no @N decoration), as plug-in hosts look them up.
function(tarnwick_stdcall_dll target)
  target_link_options(${target} PRIVATE -Wl,--kill-at -Wl,--enable-stdcall-fixup)
  set_target_properties(${target} PROPERTIES PREFIX "")
endfunction()

# A Susie plug-in: a stdcall DLL named NAME.spi, or NAME.sph in the 64-bit
# part (x64 has one calling convention, so --kill-at has nothing to strip).
function(tarnwick_plugin target)
  tarnwick_stdcall_dll(${target})
  if(TARNWICK_X64)
    set_target_properties(${target} PROPERTIES SUFFIX ".sph")
  else()
    set_target_properties(${target} PROPERTIES SUFFIX ".spi")
  endif()
endfunction()

# A GoogleTest program run under Wine; each test is listed when ctest runs.
#   tarnwick_test(target [SHARED_USER_STATE] [RUN_ALONE] [TEST_PREFIX prefix] sources...
#                 [ENVIRONMENT VAR=value...] [PROPERTIES name value...])
# SHARED_USER_STATE: the tests use what every program of the test prefix
# shares (the program's registry keys, the work folder ~SPI0000), so they
# run one at a time with the other such tests.
# RUN_ALONE: never beside any other test (tests that press keys into the
# foreground window or photograph the screen).
# TEST_PREFIX: put before every test's name, so that ctest -R can pick out
# a folder's tests. In the 64-bit part every name starts with "x64." and the
# program is NAME64.exe, beside the 32-bit one.
# ENVIRONMENT, after the sources: variables the tests run with (Wine hands
# them on to the program).
# PROPERTIES, after the sources: further test properties (fixtures).
include(GoogleTest)
function(tarnwick_test target)
  cmake_parse_arguments(arg "SHARED_USER_STATE;RUN_ALONE" "TEST_PREFIX" "ENVIRONMENT;PROPERTIES" ${ARGN})
  add_executable(${target} ${arg_UNPARSED_ARGUMENTS})
  target_link_libraries(${target} PRIVATE GTest::gtest_main)
  # Plug-ins run in the host process beside the test program.
  if(TARGET tarnwick_host)
    add_dependencies(${target} tarnwick_host)
  endif()
  set(properties TIMEOUT 120)
  if(arg_SHARED_USER_STATE)
    list(APPEND properties RESOURCE_LOCK shared_user_state)
  endif()
  if(arg_RUN_ALONE)
    list(APPEND properties RUN_SERIAL TRUE)
  endif()
  if(arg_ENVIRONMENT)
    list(APPEND properties ENVIRONMENT "${arg_ENVIRONMENT}")
  endif()
  list(APPEND properties ${arg_PROPERTIES})
  set(prefix "${arg_TEST_PREFIX}")
  if(TARNWICK_X64)
    set(prefix "x64.${prefix}")
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${target}64)
  endif()
  set_target_properties(${target} PROPERTIES TARNWICK_TEST_NAME_PREFIX "${prefix}"
                                             TARNWICK_TEST_PROPERTIES "${properties}")
  if(prefix)
    set(prefix TEST_PREFIX ${prefix})
  endif()
  gtest_discover_tests(${target} ${prefix} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ${properties})
  # The file through which ctest lists the program's tests (the first
  # discovery of the target), for the 32-bit build to take in.
  set_property(GLOBAL APPEND PROPERTY TARNWICK_TEST_INCLUDE_FILES
               "${CMAKE_CURRENT_BINARY_DIR}/${target}[1]_include.cmake")
endfunction()

# Tests of a tarnwick_test program (those FILTER, a GoogleTest filter,
# picks) run once more in a 32-bit Wine prefix (BUILD_DIR/wineprefix32,
# which the test harness makes beside the 64-bit one), as prefix32.NAME
# with the label prefix32. They set up no fixture of the first run's.
function(tarnwick_test_in_32bit_prefix target)
  cmake_parse_arguments(arg "" "FILTER" "" ${ARGN})
  get_target_property(prefix ${target} TARNWICK_TEST_NAME_PREFIX)
  get_target_property(properties ${target} TARNWICK_TEST_PROPERTIES)
  list(FIND properties FIXTURES_SETUP setup)
  if(setup GREATER -1)
    list(REMOVE_AT properties ${setup})
    list(REMOVE_AT properties ${setup})
  endif()
  gtest_discover_tests(${target} TEST_PREFIX "prefix32.${prefix}" TEST_FILTER "${arg_FILTER}"
                       DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ${properties} LABELS prefix32
                                  ENVIRONMENT_MODIFICATION "WINEPREFIX=set:${CMAKE_BINARY_DIR}/wineprefix32")
endfunction()

# The 64-bit part's tests, in one file that the 32-bit build's ctest
# includes (cmake/x64_part.cmake): one ctest run lists and runs both parts.
function(tarnwick_write_test_list)
  get_property(files GLOBAL PROPERTY TARNWICK_TEST_INCLUDE_FILES)
  set(text "")
  foreach(file ${files})
    string(APPEND text "include(\"${file}\")\n")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/part_tests.cmake "${text}")
endfunction()
