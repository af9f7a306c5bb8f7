# The X window's icon, built into the program from the PNGs in data/icons: a tool made for the
# build machine turns them into a C++ array. In a cross build the tool is the target's, run
# under the build's emulator.
find_package(ZLIB REQUIRED)
add_executable(pngCardinals cmake/pngCardinals.cpp)
target_link_libraries(pngCardinals PRIVATE ZLIB::ZLIB)
set(_xIconPngs)
foreach(size 16 32 48 64 128 256)
  list(APPEND _xIconPngs ${PROJECT_SOURCE_DIR}/data/icons/${size}x${size}/springchain.png)
endforeach()
set(_xIconSource ${CMAKE_CURRENT_BINARY_DIR}/generated/xIcon.cpp)
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/generated)
add_custom_command(OUTPUT ${_xIconSource}
  COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:pngCardinals> ${_xIconSource} ${_xIconPngs}
  DEPENDS pngCardinals ${_xIconPngs} VERBATIM)
target_sources(toolkit PRIVATE ${_xIconSource})
