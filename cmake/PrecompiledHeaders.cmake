# orvex_precompile_headers(<target>... [QT] [GTEST])
#
# Compiles the standard library headers most of our files include (with QT the Qt widget
# headers, with GTEST GoogleTest and GoogleMock) once per target instead of once per file.
# Under the sanitizers these headers take most of a small file's compile time. A file must
# still include what it uses: a build without precompiled headers
# (-DORVEXWS_PRECOMPILED_HEADERS=OFF) shows a missing include.
option(ORVEXWS_PRECOMPILED_HEADERS "Precompile the standard, Qt and GoogleTest headers of the heavy targets" ON)

set(ORVEXWS_PCH_STD
  <algorithm> <array> <chrono> <cstdint> <cstring> <filesystem> <functional> <map> <memory>
  <optional> <span> <string> <string_view> <unordered_map> <utility> <vector>)
# The Qt headers our widget code includes most; the whole modules would make each target's
# precompiled header several times larger for little more. Only for targets whose files are
# Qt code anyway: the headers bring Qt's keyword macros ("slots", "signals", "emit") along.
set(ORVEXWS_PCH_QT <QApplication> <QImage> <QPainter> <QString> <QTimer> <QWidget>)
set(ORVEXWS_PCH_GTEST <gmock/gmock.h> <gtest/gtest.h>)

# ccache caches a file compiled against a precompiled header only when told that the header's
# macros and time stamps may be trusted, and GCC must then hand it the preprocessed form.
if(ORVEXWS_PRECOMPILED_HEADERS AND CMAKE_CXX_COMPILER_LAUNCHER AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fpch-preprocess>)
endif()

function(orvex_precompile_headers)
  cmake_parse_arguments(P "QT;GTEST" "" "" ${ARGN})
  if(NOT ORVEXWS_PRECOMPILED_HEADERS)
    return()
  endif()
  set(headers ${ORVEXWS_PCH_STD})
  if(P_QT)
    list(APPEND headers ${ORVEXWS_PCH_QT})
  endif()
  if(P_GTEST)
    list(APPEND headers ${ORVEXWS_PCH_GTEST})
  endif()
  # Each header for C++ files only, so that a target with C files still builds.
  list(TRANSFORM headers PREPEND "$<$<COMPILE_LANGUAGE:CXX>:")
  list(TRANSFORM headers APPEND ">")
  foreach(target IN LISTS P_UNPARSED_ARGUMENTS)
    # A subsystem that is not built yet has no target.
    if(NOT TARGET ${target})
      continue()
    endif()
    target_precompile_headers(${target} PRIVATE ${headers})
  endforeach()
endfunction()
