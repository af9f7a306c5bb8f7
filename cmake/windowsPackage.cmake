# springchain.exe's resources (icon and version) and its zip, springchain-<version>-win64.zip:
#   cmake --build build-win && (cd build-win && cpack -G ZIP)
# The zip holds one folder of that name, with the program, its licence and a short README, as
# Windows users expect to find them: text with CRLF line ends, the program stripped.
enable_language(RC)

file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE SPRINGCHAIN_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
set(SPRINGCHAIN_ICON ${PROJECT_SOURCE_DIR}/data/icons/springchain.ico)
set(windowsDir ${PROJECT_SOURCE_DIR}/data/windows)
set(SPRINGCHAIN_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/springchain.manifest)
configure_file(${windowsDir}/springchain.manifest.in ${SPRINGCHAIN_MANIFEST} @ONLY)
configure_file(${windowsDir}/springchain.rc.in springchain.rc @ONLY)
target_sources(springchain PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/springchain.rc)
# windres reads the icon and the manifest, which CMake's scan of the .rc does not see.
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/springchain.rc PROPERTIES
                            OBJECT_DEPENDS "${SPRINGCHAIN_ICON};${SPRINGCHAIN_MANIFEST}")

configure_file(${windowsDir}/README.txt.in README.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
install(TARGETS springchain RUNTIME DESTINATION .)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt
        DESTINATION .)

set(CPACK_GENERATOR ZIP)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(CPACK_SYSTEM_NAME win64)
else()
  set(CPACK_SYSTEM_NAME win32)
endif()
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_VENDOR "the springchain authors")
include(CPack)
