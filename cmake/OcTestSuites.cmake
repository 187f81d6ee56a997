# oc_add_gtest_suites(<target> [PER_TEST] [WAITING <regex>...] [LONG <regex>...] [PROPERTIES <name> <value>...])
# Registers the GoogleTest cases of <target> with CTest, listed when ctest starts (like
# gtest_discover_tests' PRE_TEST mode): one CTest test a test suite, run in one process, so a suite's many
# short cases pay a process start (heavy under the sanitizers) once; PER_TEST gives every case a process of
# its own, for suites whose cases each need a fresh process. Tests are named "<target without test_>:<suite>".
# A test whose name matches a WAITING regex takes one of ctest's processor slots, any other two; one that
# matches a LONG regex starts before the others (see tests/CMakeLists.txt).
function(oc_add_gtest_suites target)
  cmake_parse_arguments(ARG "PER_TEST" "" "WAITING;LONG;PROPERTIES" ${ARGN})
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}")
  string(REGEX REPLACE "^test_" "" prefix "${target}")
  set(per_test OFF)
  if(ARG_PER_TEST)
    set(per_test ON)
  endif()
  string(CONCAT content
    "if(EXISTS \"$<TARGET_FILE:${target}>\")\n"
    "  if(NOT EXISTS \"${base}_suites.cmake\" OR\n"
    "     NOT \"${base}_suites.cmake\" IS_NEWER_THAN \"$<TARGET_FILE:${target}>\" OR\n"
    "     NOT \"${base}_suites.cmake\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")\n"
    "    include(\"${PROJECT_SOURCE_DIR}/cmake/OcListTestSuites.cmake\")\n"
    "    oc_list_test_suites([==[$<TARGET_FILE:${target}>]==] [==[${CMAKE_CURRENT_BINARY_DIR}]==]\n"
    "      [==[${base}_suites.cmake]==] ${per_test} [==[${ARG_PROPERTIES}]==] [==[${prefix}]==]\n"
    "      [==[${ARG_WAITING}]==] [==[${ARG_LONG}]==])\n"
    "  endif()\n"
    "  include(\"${base}_suites.cmake\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  file(GENERATE OUTPUT "${base}_include.cmake" CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()
