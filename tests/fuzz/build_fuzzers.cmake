# Configures the project with clang and libFuzzer in its own folder and builds the fuzz
# executables. Arguments: SOURCE, BUILD, CXX, CC, TARGETS (a list), JOBS (optional).
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/FuzzOptFlags.cmake)
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BUILD} -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
          "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=${ORVEXWS_FUZZ_OPT_FLAGS}"
          -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_C_COMPILER=${CC}
          "-DCMAKE_C_FLAGS_RELWITHDEBINFO=${ORVEXWS_FUZZ_OPT_FLAGS}"
          -DORVEXWS_SANITIZE=ON -DORVEXWS_FUZZ=ON -DORVEXWS_TESTS=OFF -DORVEXWS_BENCH=OFF
  RESULT_VARIABLE rc OUTPUT_QUIET)
if(rc)
  message(FATAL_ERROR "configuring the fuzz build in ${BUILD} failed (${rc})")
endif()
# JOBS (optional) bounds the compilers running at once.
if(JOBS)
  set(parallel --parallel ${JOBS})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} ${parallel} --target ${TARGETS} RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "building the fuzzers failed (${rc})")
endif()
