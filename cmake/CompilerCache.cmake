# Compiles through ccache when it is installed: a rebuild after a checkout or a fresh build
# folder then takes a fraction of the time. Paths are made relative to the source tree, so
# several checkouts of the project share one cache. Files built against a precompiled header
# are cached too (see PrecompiledHeaders.cmake).
find_program(ORVEXWS_CCACHE ccache)
if(ORVEXWS_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_C_COMPILER_LAUNCHER
    ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
    CCACHE_SLOPPINESS=pch_defines,time_macros ${ORVEXWS_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_C_COMPILER_LAUNCHER})
endif()
