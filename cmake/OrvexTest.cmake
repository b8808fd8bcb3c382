# orvex_add_gtest(<area> <target> SOURCES ... [LIBS ...] [ENVIRONMENT VAR=VALUE ...])
#
# Builds one GoogleTest executable and registers each of its tests with CTest as
# "<area>.<Suite>.<Case>", so that `ctest -R <area>` runs one area.
find_package(GTest REQUIRED)
include(GoogleTest)
# Test executables link as position-dependent code: ctest starts one process per case, and a
# sanitized executable of position-independent code has millions of relative relocations
# (85 MB for test_app_ui) to apply at every start, a third of its start-up time.
include(CheckPIESupported)
check_pie_supported()

set(ORVEXWS_TEST_ROOT ${CMAKE_BINARY_DIR}/test-root)
file(MAKE_DIRECTORY ${ORVEXWS_TEST_ROOT})

# The sanitizers' settings of every test process. The runtime's `__tls_get_addr` hook takes a
# dynamic TLS block that happens to start 16 bytes into a page for an old glibc's header and
# reads the two words before it as the block's bounds; the leak check then scans that range and
# its tracer dies at exit ("Tracer caught signal 11") after the test passed. glibc 2.36 has no
# such header, so the hook stays off; the blocks themselves are the heap's.
set(ORVEXWS_SANITIZER_ENV
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0
  LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1)

function(orvex_add_gtest area target)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  add_executable(${target} ${T_SOURCES})
  set_property(GLOBAL APPEND PROPERTY ORVEXWS_GTEST_TARGETS ${target})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest GTest::gtest_main
    test_pooled_threads_at_exit)
  target_compile_definitions(${target} PRIVATE
    ORVEXWS_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    ORVEXWS_TEST_ROOT="${ORVEXWS_TEST_ROOT}")
  # Tests never touch the user's own folders: each case gets private XDG, runtime and machine
  # folders under the build tree, made fresh by the launcher.
  set(env
    QT_QPA_PLATFORM=offscreen
    ${ORVEXWS_SANITIZER_ENV}
    ${T_ENVIRONMENT})
  # Discovered tests get their properties through a flat list that cannot carry a list
  # value, so the environment travels in the test's launcher instead.
  set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR
    /usr/bin/env ${env} ${CMAKE_SOURCE_DIR}/cmake/test-launcher ${ORVEXWS_TEST_ROOT}/${target})
  gtest_discover_tests(${target}
    TEST_PREFIX "${area}."
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
endfunction()

# orvex_share_test_precompiled_header(<target>...)
#
# The widget tests' files parse the same Qt, standard and GoogleTest headers, more than half
# of their compile time: one precompiled header, built once, serves all of them (REUSE_FROM),
# so no target pays for one of its own. Measured with line tables only, it cut the compile of
# widget test files by a fifth to a half. GCC takes the header only where the flags are the
# same and every macro it was built with is defined, so the holder defines no more than Qt
# Widgets and GoogleTest do: only for targets that link Qt Widgets (GCC says so otherwise,
# -Winvalid-pch).
function(orvex_share_test_precompiled_header)
  if(NOT ORVEXWS_PRECOMPILED_HEADERS)
    return()
  endif()
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
  add_library(test_widgets_pch OBJECT ${PROJECT_SOURCE_DIR}/tests/common/widgets_pch.cpp)
  set_target_properties(test_widgets_pch PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_link_libraries(test_widgets_pch PRIVATE Qt6::Widgets GTest::gmock GTest::gtest)
  set(headers ${ORVEXWS_PCH_HEADERS} <gtest/gtest.h> <gmock/gmock.h>)
  target_precompile_headers(test_widgets_pch PRIVATE ${headers})
  foreach(target IN LISTS ARGN)
    target_precompile_headers(${target} REUSE_FROM test_widgets_pch)
  endforeach()
  # Under clang the other test executables share one of the standard and GoogleTest headers:
  # clang takes a header built with fewer macros than the file's and loads only what the file
  # uses of it.
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()
  endif()
  add_library(test_std_pch OBJECT ${PROJECT_SOURCE_DIR}/tests/common/std_pch.cpp)
  target_link_libraries(test_std_pch PRIVATE GTest::gmock GTest::gtest)
  target_precompile_headers(test_std_pch PRIVATE ${ORVEXWS_PCH_STD_HEADERS} <gtest/gtest.h> <gmock/gmock.h>)
  get_property(tests GLOBAL PROPERTY ORVEXWS_GTEST_TARGETS)
  list(REMOVE_ITEM tests ${ARGN})
  # Position-independent code, as Qt asks of the most of them (clang takes the header only
  # where that is the same); they still link as position-dependent executables.
  foreach(target IN LISTS tests ITEMS test_std_pch)
    target_compile_options(${target} PRIVATE -fPIC)
  endforeach()
  foreach(target IN LISTS tests)
    target_precompile_headers(${target} REUSE_FROM test_std_pch)
  endforeach()
endfunction()

# orvex_add_fuzz_run(<test> <fuzzer target> CORPUS <folder> WORK <folder> SECONDS <s> [MAX_LEN <bytes>])
#
# Runs the libFuzzer build of an entry for a bounded time on a copy of its seed corpus in WORK,
# where a fault's input stays.
function(orvex_add_fuzz_run test fuzzer)
  cmake_parse_arguments(F "" "CORPUS;WORK;SECONDS;MAX_LEN" "" ${ARGN})
  set(max_len)
  if(F_MAX_LEN)
    set(max_len -DMAX_LEN=${F_MAX_LEN})
  endif()
  add_test(NAME ${test}
    COMMAND ${CMAKE_COMMAND} -DFUZZER=$<TARGET_FILE:${fuzzer}> -DCORPUS=${F_CORPUS} -DWORK=${F_WORK}
            -DSECONDS=${F_SECONDS} ${max_len} -P ${PROJECT_SOURCE_DIR}/tests/fuzz/run_fuzzer.cmake)
  set_tests_properties(${test} PROPERTIES TIMEOUT 300)
endfunction()
