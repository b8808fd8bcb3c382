# orvex_precompile_headers(<target>...)
#
# Compiles the standard and Qt headers that the files of a large widget library all include
# once for the target instead of once per file. Under the sanitizers and with debug
# information the compiled header is an image of 150-200 MB that every file loads, so it pays
# only where many files parse the same heavy headers: measured per target, it cut the compile
# time of the program's windows (then one library of 100 files) by a quarter but made targets
# of a few files, or of files with light includes, two to three times slower. Measure before
# adding a target. A file must still include what it uses: a build with
# -DORVEXWS_PRECOMPILED_HEADERS=OFF shows a missing include.
option(ORVEXWS_PRECOMPILED_HEADERS "Precompile the common headers of the large widget libraries" ON)

# Qt's headers bring its keyword macros ("slots", "signals", "emit") into every file of the
# target: only for Qt code.
set(ORVEXWS_PCH_STD_HEADERS
  <algorithm> <array> <chrono> <cstdint> <cstring> <filesystem> <functional> <map> <memory>
  <optional> <span> <string> <string_view> <unordered_map> <utility> <vector>)
set(ORVEXWS_PCH_HEADERS ${ORVEXWS_PCH_STD_HEADERS}
  <QApplication> <QImage> <QPainter> <QString> <QTimer> <QWidget>)

# ccache caches a file compiled against a precompiled header only when told that the header's
# macros and time stamps may be trusted (CompilerCache.cmake), and GCC must then hand it the
# preprocessed form.
if(ORVEXWS_PRECOMPILED_HEADERS AND CMAKE_CXX_COMPILER_LAUNCHER AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fpch-preprocess>)
endif()

function(orvex_precompile_headers)
  if(NOT ORVEXWS_PRECOMPILED_HEADERS)
    return()
  endif()
  # Each header for C++ files only, so that a target with C files still builds.
  set(headers ${ORVEXWS_PCH_HEADERS})
  list(TRANSFORM headers PREPEND "$<$<COMPILE_LANGUAGE:CXX>:")
  list(TRANSFORM headers APPEND ">")
  foreach(target IN LISTS ARGN)
    # A subsystem that is not built yet has no target.
    if(TARGET ${target})
      target_precompile_headers(${target} PRIVATE ${headers})
    endif()
  endforeach()
endfunction()

# orvex_precompile_std_headers_under(<folder>)
#
# Under clang, every target of three or more C++ files in the folder and below that has no
# precompiled header yet gets one of the standard headers alone. clang loads of a compiled
# header only what a file uses, so it pays in libraries without widgets too: it took
# remotegui_core from 75 to 36 processor seconds, its header's build included.
function(orvex_precompile_std_headers_under folder)
  if(NOT ORVEXWS_PRECOMPILED_HEADERS OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()
  endif()
  set(headers ${ORVEXWS_PCH_STD_HEADERS})
  list(TRANSFORM headers PREPEND "$<$<COMPILE_LANGUAGE:CXX>:")
  list(TRANSFORM headers APPEND ">")
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(own ${target} PRECOMPILE_HEADERS)
    get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    list(LENGTH sources count)
    if(type MATCHES "LIBRARY|EXECUTABLE" AND NOT type STREQUAL "INTERFACE_LIBRARY" AND NOT own
       AND NOT reused AND count GREATER_EQUAL 3)
      target_precompile_headers(${target} PRIVATE ${headers})
    endif()
  endforeach()
  get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(subfolder IN LISTS subfolders)
    orvex_precompile_std_headers_under(${subfolder})
  endforeach()
endfunction()
