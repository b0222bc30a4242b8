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
include(GoogleTest)
function(tarnwick_test target)
  add_executable(${target} ${ARGN})
  target_link_libraries(${target} PRIVATE GTest::gtest_main)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 120)
endfunction()
