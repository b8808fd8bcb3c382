# orvex_precompile_headers(<target>...)
#
# Compiles the standard and Qt headers that the files of a large widget library all include
# once for the target instead of once per file. Under the sanitizers and with debug
# information the compiled header is an image of 150-200 MB that every file loads, so it pays
# only where many files parse the same heavy headers: measured per target, it cut app_ui's
# compile time by a quarter but made targets of a few files, or of files with light includes,
# two to three times slower. Measure before adding a target. A file must still include what
# it uses: a build with -DORVEXWS_PRECOMPILED_HEADERS=OFF shows a missing include.
option(ORVEXWS_PRECOMPILED_HEADERS "Precompile the common headers of the large widget libraries" ON)

# Qt's headers bring its keyword macros ("slots", "signals", "emit") into every file of the
# target: only for Qt code.
set(ORVEXWS_PCH_HEADERS
  <algorithm> <array> <chrono> <cstdint> <cstring> <filesystem> <functional> <map> <memory>
  <optional> <span> <string> <string_view> <unordered_map> <utility> <vector>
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
