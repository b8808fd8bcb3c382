# What `cmake --install` puts where. The program finds its data as <bin>/../share/orvexws
# (platform/paths), so the data folder's place is fixed relative to the program; the libraries
# are found through RUNPATHs relative to the program and to each other too, so an installation
# under any prefix (or DESTDIR) runs without the build tree. The build tree has the same layout, so the installed
# targets are built with that RUNPATH: one that the install rewrote would need room kept for it,
# which CMake keeps with empty entries, and the loader reads an empty entry as the current
# folder, where it looked for every library (and in its folders for each processor level)
# before the right place.

set(ORVEXWS_INSTALL_DATADIR share/orvexws)
# The libraries other programs link (picvert, qdb_api, and QSC_Inet) lie in the library folder
# under their versioned names; the program's own (libplatform, whose name is a common one, and
# the modules it opens) in a folder of the program's, where no other package's files clash.
set(ORVEXWS_INSTALL_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/orvexws)

# Before 1.0 every minor version may change the libraries' interfaces, so the SONAME names both.
set(ORVEXWS_SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
set(orvexws_public_libraries picvert QSC_Inet qdb_api)
# The modules the program opens when first needed, beside libplatform (some link it).
set(orvexws_modules orvexws_smb orvexws_pictures orvexws_cups orvexws_media orvexws_camera orvexws_update)
set_target_properties(platform ${orvexws_public_libraries} PROPERTIES
  VERSION ${PROJECT_VERSION} SOVERSION ${ORVEXWS_SOVERSION})
set_target_properties(platform ${orvexws_modules} PROPERTIES
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${ORVEXWS_INSTALL_PRIVATE_LIBDIR})
set_target_properties(orvexws platform ${orvexws_public_libraries} ${orvexws_modules} PROPERTIES
  BUILD_WITH_INSTALL_RPATH ON)
set_target_properties(orvexws PROPERTIES
  INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}:$ORIGIN/../${ORVEXWS_INSTALL_PRIVATE_LIBDIR}")
set_target_properties(QSC_Inet PROPERTIES INSTALL_RPATH "$ORIGIN:$ORIGIN/orvexws")
set_target_properties(${orvexws_modules} PROPERTIES INSTALL_RPATH "$ORIGIN:$ORIGIN/..")

install(TARGETS orvexws RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS ${orvexws_public_libraries} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_SKIP)
install(TARGETS platform LIBRARY DESTINATION ${ORVEXWS_INSTALL_PRIVATE_LIBDIR} NAMELINK_SKIP)
install(TARGETS ${orvexws_modules} LIBRARY DESTINATION ${ORVEXWS_INSTALL_PRIVATE_LIBDIR})
# The unversioned names are for linking against picvert and qdb_api only.
install(TARGETS picvert qdb_api LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_ONLY)

# Public headers and pkg-config files of the two libraries other programs link.
install(FILES ${PROJECT_SOURCE_DIR}/picvert/picvert.h ${PROJECT_SOURCE_DIR}/dbclient/qdb_api.h
  ${PROJECT_SOURCE_DIR}/dbclient/qdb_array.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/orvexws)
foreach(lib picvert qdb_api)
  set(PC_NAME ${lib})
  if(lib STREQUAL picvert)
    set(PC_DESCRIPTION "BMP files and BMP/JPEG conversion")
  else()
    set(PC_DESCRIPTION "Client of the ORVEX host's database server")
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/data/desktop/library.pc.in
    ${CMAKE_BINARY_DIR}/pkgconfig/${lib}.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/pkgconfig/${lib}.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()

# The data folder as the build tree holds it (the compiled emulation table and the rest).
install(DIRECTORY ${CMAKE_BINARY_DIR}/share/orvexws/ DESTINATION ${ORVEXWS_INSTALL_DATADIR})

# The desktop: the program's entry, the profile file type and the icon in the theme's sizes.
install(FILES ${PROJECT_SOURCE_DIR}/data/desktop/orvexws.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/data/desktop/orvexws-mime.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME orvexws.xml)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/icons/hicolor
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${PROJECT_SOURCE_DIR}/data/icons/orvexws.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
