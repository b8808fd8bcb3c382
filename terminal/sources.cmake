# The core's sources that need nothing beyond the byte helpers, so the fuzz build (a separate
# clang build) compiles exactly these.
set(TERMINAL_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CScreenBuf.h ${CMAKE_CURRENT_LIST_DIR}/CScreenBuf.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CWSWnd.h ${CMAKE_CURRENT_LIST_DIR}/CWSWnd.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EmuClass.h ${CMAKE_CURRENT_LIST_DIR}/EmuClass.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EmuCollectors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EmuCommands.h
  ${CMAKE_CURRENT_LIST_DIR}/EmuData.h
  ${CMAKE_CURRENT_LIST_DIR}/EmuSlots.h
  ${CMAKE_CURRENT_LIST_DIR}/EmuTableFile.h ${CMAKE_CURRENT_LIST_DIR}/EmuTableFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EmuTableSource.h ${CMAKE_CURRENT_LIST_DIR}/EmuTableSource.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EmuTables.h ${CMAKE_CURRENT_LIST_DIR}/EmuTables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EmuView.h
  ${CMAKE_CURRENT_LIST_DIR}/Format.h
  ${CMAKE_CURRENT_LIST_DIR}/ScreenTarget.h ${CMAKE_CURRENT_LIST_DIR}/ScreenTarget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SequenceAutomaton.h ${CMAKE_CURRENT_LIST_DIR}/SequenceAutomaton.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SubWindowList.h
  ${CMAKE_CURRENT_LIST_DIR}/WSWndDisplay.h
)
