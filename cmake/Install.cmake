# What `cmake --install` puts where a Linux desktop looks: the program and
# vaskel-invoke, the desktop entry, the icons in the hicolor theme and the
# AppStream metainfo, all named after the application identifier. The test
# bridge, the tests and the benchmarks stay in the build tree.
install(TARGETS vaskel vaskel-invoke RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(vaskel_desktop_dir ${PROJECT_BINARY_DIR}/desktop)
configure_file(desktop/desktop-entry.desktop.in
               ${vaskel_desktop_dir}/${VASKEL_APPLICATION_ID}.desktop @ONLY)
configure_file(desktop/metainfo.xml.in
               ${vaskel_desktop_dir}/${VASKEL_APPLICATION_ID}.metainfo.xml @ONLY)
install(FILES ${vaskel_desktop_dir}/${VASKEL_APPLICATION_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${vaskel_desktop_dir}/${VASKEL_APPLICATION_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The same images the window carries: icons/icon-<n>.png is n pixels square.
file(GLOB vaskel_icons ${PROJECT_SOURCE_DIR}/icons/icon-*.png)
foreach(icon ${vaskel_icons})
  string(REGEX REPLACE ".*/icon-([0-9]+)\\.png$" "\\1" size ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${VASKEL_APPLICATION_ID}.png)
endforeach()
