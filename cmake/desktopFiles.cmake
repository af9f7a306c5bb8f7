# What a desktop needs beside the program: its menu entry, icon, AppStream metadata and manual
# page, and the licence and changes where Debian keeps them. `cmake --install` and the Debian
# package (cpack -G DEB, made from the same install tree) put the same files in place.
include(GNUInstallDirs)
# Installed folders as a package wants them, whatever the umask of whoever builds it.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(compressedDocs)
# -n: no name or time in the header, so that the same page gives the same bytes.
foreach(doc data/springchain.1 data/doc/changelog)
  get_filename_component(name ${doc} NAME)
  add_custom_command(OUTPUT ${name}.gz
    COMMAND ${GZIP_EXECUTABLE} -9nc ${PROJECT_SOURCE_DIR}/${doc} > ${name}.gz
    DEPENDS ${doc} VERBATIM)
  list(APPEND compressedDocs ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
endforeach()
add_custom_target(compressedDocs ALL DEPENDS ${compressedDocs})

set(icons ${PROJECT_SOURCE_DIR}/data/icons)
install(FILES data/springchain.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/springchain.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${icons}/springchain.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 48 128 256)
  install(FILES ${icons}/${size}x${size}/springchain.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/springchain.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES data/doc/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
