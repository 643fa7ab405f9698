# The platform-free core: libraries that every tree builds, natively too, and their tests.

# Fails the configure when a file of the core names a Windows header: the core must build and be
# tested without Windows.
function(require_platform_free)
  foreach(file ${ARGN})
    if(NOT IS_ABSOLUTE ${file})
      set(file ${CMAKE_CURRENT_SOURCE_DIR}/${file})
    endif()
    file(STRINGS ${file} hits REGEX "#[ \t]*include[ \t]*[<\"]([A-Za-z0-9_]+/)?([Ww]indows|[Ww]inbase|[Ww]innt|[Ww]inuser|[Ww]indef)\\.h[>\"]")
    if(hits)
      message(FATAL_ERROR "${file} belongs to the platform-free core but includes a Windows header")
    endif()
  endforeach()
endfunction()

# add_core_library(name SOURCES ... HEADERS ... [LIBS ...]): a static library of the core, checked
# with require_platform_free.
function(add_core_library name)
  cmake_parse_arguments(CL "" "" "SOURCES;HEADERS;LIBS" ${ARGN})
  require_platform_free(${CL_SOURCES} ${CL_HEADERS})
  add_library(${name} STATIC ${CL_SOURCES})
  target_link_libraries(${name} PUBLIC ${CL_LIBS})
endfunction()

# add_core_test(name SOURCES ... LIBS ...): a GoogleTest program of the core, run natively or,
# in the Windows tree, under Wine.
function(add_core_test name)
  cmake_parse_arguments(CT "" "" "SOURCES;LIBS" ${ARGN})
  require_platform_free(${CT_SOURCES})
  add_executable(${name} ${CT_SOURCES})
  target_link_libraries(${name} PRIVATE ${CT_LIBS} gtest_main)
  if(WIN32)
    add_wine_test(NAME ${name} TARGET ${name})
  else()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 300)
  endif()
endfunction()
