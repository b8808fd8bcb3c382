# orvex_add_gtest(<area> <target> SOURCES ... [LIBS ...] [ENVIRONMENT VAR=VALUE ...])
#
# Builds one GoogleTest executable and registers each of its tests with CTest as
# "<area>.<Suite>.<Case>", so that `ctest -R <area>` runs one area.
find_package(GTest REQUIRED)
include(GoogleTest)

set(ORVEXWS_TEST_ROOT ${CMAKE_BINARY_DIR}/test-root)
file(MAKE_DIRECTORY ${ORVEXWS_TEST_ROOT})

function(orvex_add_gtest area target)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  add_executable(${target} ${T_SOURCES})
  target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE
    ORVEXWS_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    ORVEXWS_TEST_ROOT="${ORVEXWS_TEST_ROOT}")
  # Tests never touch the user's own folders: each case gets private XDG, runtime and machine
  # folders under the build tree, made fresh by the launcher.
  set(env
    QT_QPA_PLATFORM=offscreen
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
    LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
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
