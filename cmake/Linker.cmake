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
# A library's calls to its own exported functions go straight to them, not through a symbol the
# loader looks up at every start (QSC_Inet and libplatform bound 530 such at exec); none
# of ours is meant to be replaced by another definition.
foreach(kind SHARED MODULE)
  string(APPEND CMAKE_${kind}_LINKER_FLAGS " -Wl,-Bsymbolic-functions")
endforeach()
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
# The loader looks every symbol of every object up through the same list: the program, the
# libraries it names in their order, then theirs, each asked in turn until one defines the
# symbol. Named first, the libraries most of the start's 17,000 symbols come from (Qt's, the
# C++ and C runtimes, SQLite, which binds 1,500 symbols of its own) end most walks after a few
# objects instead of a dozen or more. Only libraries whose definitions are the same
# wherever they are found may move ahead: the few that two of them both define are template
# instances and the C library's functions that libm repeats.
function(orvex_lookup_order target)
  set(files)
  foreach(lib IN LISTS ARGN)
    if(TARGET ${lib})
      list(APPEND files $<TARGET_LINKER_FILE:${lib}>)
    else()
      list(APPEND files -l:${lib})
    endif()
  endforeach()
  target_link_options(${target} PRIVATE LINKER:--push-state,--no-as-needed ${files} LINKER:--pop-state)
endfunction()
