# The windows of QSC_Inet: message boxes, the message and progress dialog, program
# launching and file copies, the logo and picture window, process lists. They link Qt Widgets
# and picvert; the core files beside them link neither.
find_package(Qt6 REQUIRED COMPONENTS Widgets)

target_sources(QSC_Inet PRIVATE
  AppLogo.h AppLogo.cpp
  CallerWindow.h CallerWindow.cpp
  CAuxDib.h CAuxDib.cpp
  CAuxImgWnd.h CAuxImgWnd.cpp
  CKbdDlg.h CKbdDlg.cpp
  CMsgContext.h
  CMsgDlg.h CMsgDlg.cpp
  CloseRunningBox.h CloseRunningBox.cpp
  CProdUpdate.h CProdUpdate.cpp
  CUpdForm.h CUpdForm.cpp
  CurrentResources.h CurrentResources.cpp
  DesktopWindows.h DesktopWindows.cpp
  DialogStrings.h DialogStrings.cpp
  ExecuteApp.h ExecuteApp.cpp
  FileCopy.h FileCopy.cpp
  MsgBoxes.h MsgBoxes.cpp
  MsgDlgTemplates.h MsgDlgTemplates.cpp
  ProcessHandle.h ProcessHandle.cpp
  ProcessList.h ProcessList.cpp
  ProgressTexts.h ProgressTexts.cpp
  ScreenFit.h ScreenFit.cpp
  TickSource.h TickSource.cpp
  WebUpdateDialogs.h WebUpdateDialogs.cpp
)
# Other programs' windows on an X11 display (through the display Qt opened).
find_package(X11 REQUIRED)
# The X-Resource extension tells which process really owns a window; its library is opened when
# the windows are first listed (DesktopWindows.cpp), so only its header is built against.
if(NOT X11_XRes_FOUND)
  message(FATAL_ERROR "libXRes is missing (Debian: libxres-dev)")
endif()
target_include_directories(QSC_Inet PRIVATE ${X11_XRes_INCLUDE_PATH})
target_link_libraries(QSC_Inet PUBLIC Qt6::Widgets picvert PRIVATE platform_keyboard X11::X11 ${CMAKE_DL_LIBS})
