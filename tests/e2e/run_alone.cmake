# Read by ctest after the discovered cases of e2e_tests: they run alone.
if(DEFINED e2e_tests_TESTS)
  set_tests_properties(${e2e_tests_TESTS} PROPERTIES RUN_SERIAL TRUE)
endif()
