# The program's icon for the Linux windows, built into the program from the PNGs in data/icons:
# a small tool turns them into a C++ array. In a cross build the tool is the target's, run
# under the build's emulator.
find_package(ZLIB REQUIRED)
add_executable(pngCardinals cmake/pngCardinals.cpp)
target_link_libraries(pngCardinals PRIVATE ZLIB::ZLIB)
set(_programIconPngs)
foreach(size 16 32 48 64 128 256)
  list(APPEND _programIconPngs ${PROJECT_SOURCE_DIR}/data/icons/${size}x${size}/springchain.png)
endforeach()
set(_programIconSource ${CMAKE_CURRENT_BINARY_DIR}/generated/programIcon.cpp)
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/generated)
add_custom_command(OUTPUT ${_programIconSource}
  COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:pngCardinals> ${_programIconSource} ${_programIconPngs}
  DEPENDS pngCardinals ${_programIconPngs} VERBATIM)
# A library of its own, so that the tests can compare what a desktop shows with it.
add_library(programIcon STATIC ${_programIconSource})
target_include_directories(programIcon PUBLIC ${PROJECT_SOURCE_DIR}/toolkit)
target_link_libraries(toolkit PRIVATE programIcon)
