# Links with lld when it is installed. The sanitized test executables carry their debug
# information whole: the default linker took three times lld's processor time on them (35 s
# against 11 s for the largest) and six times its wall-clock time on a busy machine.
find_program(ORVEXWS_LLD ld.lld)
if(ORVEXWS_LLD)
  add_link_options(-fuse-ld=lld)
endif()
# Every symbol bound at load, as the Qt libraries are: a lazily bound call looks its symbol up
# through every loaded library at its first use, well into the start.
add_link_options(-Wl,-z,now)
# A Release link places the functions a start runs together (app/start-functions.txt, written
# by scripts/record-start-functions): they lie spread over the whole text otherwise, and each
# first call maps the 64 KiB around it. The order needs a section per function.
if(ORVEXWS_LLD)
  foreach(lang C CXX)
    set(CMAKE_${lang}_FLAGS_RELEASE "-ffunction-sections ${CMAKE_${lang}_FLAGS_RELEASE}")
  endforeach()
endif()
function(orvex_order_start_functions target)
  if(ORVEXWS_LLD)
    set(order ${PROJECT_SOURCE_DIR}/app/start-functions.txt)
    target_link_options(${target} PRIVATE
      $<$<CONFIG:Release>:LINKER:--symbol-ordering-file=${order},--no-warn-symbol-ordering>)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${order})
  endif()
endfunction()
