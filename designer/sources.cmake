# The designer core's sources; they need nothing beyond the C++ library, so the fuzz build (a
# separate clang build) compiles exactly these.
set(DESIGNER_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/AtomicFile.h ${CMAKE_CURRENT_LIST_DIR}/AtomicFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScriptTables.h ${CMAKE_CURRENT_LIST_DIR}/ScriptTables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScriptText.h ${CMAKE_CURRENT_LIST_DIR}/ScriptText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MenuTokenizer.h ${CMAKE_CURRENT_LIST_DIR}/MenuTokenizer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ListItem.h ${CMAKE_CURRENT_LIST_DIR}/CQhDlg.h
  ${CMAKE_CURRENT_LIST_DIR}/UndoStack.h ${CMAKE_CURRENT_LIST_DIR}/UndoStack.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LocalCreators.h
  ${CMAKE_CURRENT_LIST_DIR}/CQhRes.h ${CMAKE_CURRENT_LIST_DIR}/CQhRes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CQhResRead.cpp ${CMAKE_CURRENT_LIST_DIR}/CQhResWrite.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CQhResRun.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CQhResFile.h ${CMAKE_CURRENT_LIST_DIR}/CQhResFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HostForms.h ${CMAKE_CURRENT_LIST_DIR}/HostForms.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SymbolLabels.h ${CMAKE_CURRENT_LIST_DIR}/SymbolLabels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ExtraData.h ${CMAKE_CURRENT_LIST_DIR}/ExtraData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DialogTemplate.h ${CMAKE_CURRENT_LIST_DIR}/DialogTemplate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditorUtils.h ${CMAKE_CURRENT_LIST_DIR}/EditorUtils.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DesignerStrings.h ${CMAKE_CURRENT_LIST_DIR}/DesignerStrings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HostNames.h ${CMAKE_CURRENT_LIST_DIR}/HostNames.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ControlRec.h ${CMAKE_CURRENT_LIST_DIR}/ControlRec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FormEditState.h ${CMAKE_CURRENT_LIST_DIR}/FormEditState.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FormBridge.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CCode.h ${CMAKE_CURRENT_LIST_DIR}/CCode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SurfaceGeometry.h ${CMAKE_CURRENT_LIST_DIR}/SurfaceGeometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LayoutCommands.h ${CMAKE_CURRENT_LIST_DIR}/LayoutCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FormCommands.h ${CMAKE_CURRENT_LIST_DIR}/FormCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ResourceCommands.h ${CMAKE_CURRENT_LIST_DIR}/ResourceCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CommandRules.h ${CMAKE_CURRENT_LIST_DIR}/CommandRules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TestRun.h ${CMAKE_CURRENT_LIST_DIR}/TestRun.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FormTemplates.h ${CMAKE_CURRENT_LIST_DIR}/FormTemplates.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EventSlots.h ${CMAKE_CURRENT_LIST_DIR}/EventSlots.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MenuRules.h ${CMAKE_CURRENT_LIST_DIR}/MenuRules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CodeFile.h ${CMAKE_CURRENT_LIST_DIR}/CodeFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PropertyDescriptors.h ${CMAKE_CURRENT_LIST_DIR}/PropertyDescriptors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ItemProperties.h ${CMAKE_CURRENT_LIST_DIR}/ItemProperties.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImageLists.h ${CMAKE_CURRENT_LIST_DIR}/ImageLists.cpp
)
