# Every test program runs under Wine in the private prefix of this build tree (see
# tests/winebed/winebed.sh); the prefix is made once and its wineserver kept warm for the run.
set(WINEBED_SCRIPT ${CMAKE_SOURCE_DIR}/tests/winebed/winebed.sh)
set(WINEBED_DIR ${CMAKE_BINARY_DIR}/winebed)

# Where C:\ of the test bed lies on this machine, for tests that look at files from outside.
set(WINEBED_DRIVE_C ${WINEBED_DIR}/prefix/drive_c)

add_test(NAME winebed_setup COMMAND ${WINEBED_SCRIPT} ${WINEBED_DIR} setup)
set_tests_properties(winebed_setup PROPERTIES FIXTURES_SETUP winebed TIMEOUT 300)
add_test(NAME winebed_teardown COMMAND ${WINEBED_SCRIPT} ${WINEBED_DIR} teardown)
set_tests_properties(winebed_teardown PROPERTIES FIXTURES_CLEANUP winebed)

# add_wine_test(NAME name TARGET target [ARGS ...] [TIMEOUT seconds])
# The tests share the prefix's C:\OrviFileMon, its registry and its services: under ctest -j they
# still run one at a time.
function(add_wine_test)
  cmake_parse_arguments(WT "" "NAME;TARGET;TIMEOUT" "ARGS" ${ARGN})
  if(NOT WT_TIMEOUT)
    set(WT_TIMEOUT 600)
  endif()
  add_test(NAME ${WT_NAME}
           COMMAND ${WINEBED_SCRIPT} ${WINEBED_DIR} run wine $<TARGET_FILE:${WT_TARGET}> ${WT_ARGS})
  set_tests_properties(${WT_NAME} PROPERTIES FIXTURES_REQUIRED winebed TIMEOUT ${WT_TIMEOUT} RESOURCE_LOCK winebed_prefix
                       ENVIRONMENT "WINEBED_DIR=${WINEBED_DIR}")
endfunction()
