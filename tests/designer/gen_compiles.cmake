# Runs formtool gen --lang c on SCRIPT and compiles the result with gcc against HOST_API.
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${FORMTOOL} gen --lang c ${SCRIPT} MAIN OUTPUT_FILE ${WORK}/main.c
                RESULT_VARIABLE gen_result)
if(NOT gen_result EQUAL 0)
  message(FATAL_ERROR "formtool gen failed: ${gen_result}")
endif()
execute_process(COMMAND gcc -fsyntax-only -std=gnu17 -Wno-implicit-int -Wno-unused-variable -Werror
                        -I${HOST_API} ${WORK}/main.c
                RESULT_VARIABLE cc_result ERROR_VARIABLE cc_errors)
if(NOT cc_result EQUAL 0)
  message(FATAL_ERROR "the generated C does not compile:\n${cc_errors}")
endif()
