# Helpers shared by the folders' build files.

# A Susie plug-in or other DLL whose __stdcall exports keep their bare names
# (no @N decoration), as plug-in hosts look them up.
function(tarnwick_stdcall_dll target)
  target_link_options(${target} PRIVATE -Wl,--kill-at -Wl,--enable-stdcall-fixup)
  set_target_properties(${target} PROPERTIES PREFIX "")
endfunction()

# A Susie plug-in: a stdcall DLL named NAME.spi.
function(tarnwick_plugin target)
  tarnwick_stdcall_dll(${target})
  set_target_properties(${target} PROPERTIES SUFFIX ".spi")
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
# a folder's tests.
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
  set(prefix)
  if(arg_TEST_PREFIX)
    set(prefix TEST_PREFIX ${arg_TEST_PREFIX})
  endif()
  gtest_discover_tests(${target} ${prefix} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ${properties})
endfunction()
