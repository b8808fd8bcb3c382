# Builds a fuzzer that has a CMake project of its own (FUZZ_SOURCE, with a corpus/ folder) with
# clang in its own folder and runs it for a bounded time on a copy of the seed corpus.
# Arguments: ORVEXWS_SOURCE_DIR, FUZZ_SOURCE, FUZZER (the executable's name), FUZZ_BINARY_DIR,
# CLANGXX, SECONDS.
include(${CMAKE_CURRENT_LIST_DIR}/FuzzOptFlags.cmake)
set(fuzz_source ${FUZZ_SOURCE})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${fuzz_source} -B ${FUZZ_BINARY_DIR} -G Ninja
          -DCMAKE_CXX_COMPILER=${CLANGXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo
          "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=${ORVEXWS_FUZZ_OPT_FLAGS}"
          -DORVEXWS_SOURCE_DIR=${ORVEXWS_SOURCE_DIR}
  RESULT_VARIABLE rc OUTPUT_QUIET)
if(rc)
  message(FATAL_ERROR "configuring the fuzz build failed (${rc})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${FUZZ_BINARY_DIR} RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "building the fuzzer failed (${rc})")
endif()
file(REMOVE_RECURSE ${FUZZ_BINARY_DIR}/corpus)
file(COPY ${fuzz_source}/corpus/ DESTINATION ${FUZZ_BINARY_DIR}/corpus)
execute_process(
  COMMAND ${FUZZ_BINARY_DIR}/${FUZZER} -max_total_time=${SECONDS} -rss_limit_mb=2048
          -max_len=8192 -print_final_stats=1 ${FUZZ_BINARY_DIR}/corpus
  WORKING_DIRECTORY ${FUZZ_BINARY_DIR}
  RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "the fuzzer found a fault (exit ${rc}); the input is in ${FUZZ_BINARY_DIR}")
endif()
