# Runs one fuzzer for a bounded time on a copy of its seed corpus. Arguments: FUZZER, CORPUS,
# WORK, SECONDS, MAX_LEN (optional, the longest input in bytes). A fault's input stays in WORK.
if(NOT MAX_LEN)
  set(MAX_LEN 65536)
endif()
# Memory that system libraries keep for the whole process (the font configuration's caches) is
# no leak of the entry.
if(NOT DEFINED ENV{LSAN_OPTIONS})
  set(ENV{LSAN_OPTIONS} "suppressions=${CMAKE_CURRENT_LIST_DIR}/../lsan.supp")
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${CORPUS}/ DESTINATION ${WORK}/corpus)
execute_process(
  COMMAND ${FUZZER} -max_total_time=${SECONDS} -rss_limit_mb=2048 -max_len=${MAX_LEN} -timeout=10
          -print_final_stats=1 ${WORK}/corpus
  WORKING_DIRECTORY ${WORK}
  RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "the fuzzer found a fault (exit ${rc}); the input is in ${WORK}")
endif()
