# The program as a desktop application: icon in the theme sizes, desktop entry,
# AppStream metainfo, man pages, help file and database schemas, and what
# `cmake --install` puts where a Debian system expects it.
include(GNUInstallDirs)

set(LENTAR_APP_ID ru.kovrel.Lentar3DM)
set(LENTAR_ICON_SIZES 16 24 32 48 64 128 256)

add_executable(icon-render tools/icon-render/main.cpp)
target_link_libraries(icon-render PRIVATE Qt6::Gui Qt6::Svg)
set(icon_dir ${PROJECT_BINARY_DIR}/icons)
set(icon_pngs)
foreach(size ${LENTAR_ICON_SIZES})
  list(APPEND icon_pngs ${icon_dir}/${size}.png)
endforeach()
add_custom_command(OUTPUT ${icon_pngs}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:icon-render> ${PROJECT_SOURCE_DIR}/assets/lentar.svg ${icon_dir} ${LENTAR_ICON_SIZES}
  DEPENDS icon-render ${PROJECT_SOURCE_DIR}/assets/lentar.svg
  COMMENT "Drawing the program icon in its theme sizes")
add_custom_target(lentar_icons ALL DEPENDS ${icon_pngs})

install(TARGETS lentar meter-sim scanner-sim lentar-db RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES assets/${LENTAR_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES assets/${LENTAR_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES assets/lentar.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${LENTAR_APP_ID}.svg)
foreach(size ${LENTAR_ICON_SIZES})
  install(FILES ${icon_dir}/${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${LENTAR_APP_ID}.png)
endforeach()
# The man pages carry the version from here.
foreach(page lentar lentar-meter-sim lentar-scanner-sim lentar-db)
  configure_file(assets/man/${page}.1 ${PROJECT_BINARY_DIR}/man/${page}.1 @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/man/${page}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
# The help file is copied from here into the per-user data directory (lentar --desktop).
install(FILES assets/Help_lentar_3dm.rtf DESTINATION ${CMAKE_INSTALL_DATADIR}/lentar)
file(GLOB schema_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/records/schema/*.sql)
if(schema_files)
  install(FILES ${schema_files} DESTINATION ${CMAKE_INSTALL_DATADIR}/lentar/schema)
endif()
