# What `cmake --install` puts where a Linux desktop looks: the program and
# vaskel-invoke, the desktop entry, the icons in the hicolor theme and the
# AppStream metainfo, all named after the desktop identifier (the documents
# are Documents.cmake's). The test bridge, the tests and the benchmarks stay
# in the build tree.
install(TARGETS vaskel vaskel-invoke RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(vaskel_desktop_dir ${PROJECT_BINARY_DIR}/desktop)
configure_file(desktop/desktop-entry.desktop.in
               ${vaskel_desktop_dir}/${VASKEL_DESKTOP_ID}.desktop @ONLY)
if(VASKEL_HOMEPAGE)  # Package.cmake's
  set(VASKEL_METAINFO_HOMEPAGE "  <url type=\"homepage\">${VASKEL_HOMEPAGE}</url>")
endif()
configure_file(desktop/metainfo.xml.in
               ${vaskel_desktop_dir}/${VASKEL_DESKTOP_ID}.metainfo.xml @ONLY)
install(FILES ${vaskel_desktop_dir}/${VASKEL_DESKTOP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${vaskel_desktop_dir}/${VASKEL_DESKTOP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The same images the window carries.
foreach(size ${VASKEL_ICON_SIZES})
  install(FILES ${VASKEL_ICON_DIR}/icon-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${VASKEL_DESKTOP_ID}.png)
endforeach()
