# The native Wayland window beside the X one, in the same program, when pkg-config finds
# everything it needs; otherwise one line says what is missing and the program runs on X alone.
# Sets SPRINGCHAIN_WAYLAND and adds the Wayland sources to the toolkit when built; adds
# linux/withoutWayland.cpp when not.

set(SPRINGCHAIN_WAYLAND OFF)
set(_waylandModules wayland-client wayland-egl wayland-cursor egl xkbcommon wayland-scanner
                    wayland-protocols libdecor-0)
set(_waylandMissing)
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  foreach(_module ${_waylandModules})
    string(MAKE_C_IDENTIFIER "wl_${_module}" _prefix)
    pkg_check_modules(${_prefix} QUIET ${_module})
    if(NOT ${_prefix}_FOUND)
      list(APPEND _waylandMissing ${_module})
    endif()
  endforeach()
else()
  set(_waylandMissing pkg-config)
endif()
if(_waylandMissing)
  list(JOIN _waylandMissing ", " _missing)
  message(STATUS "Wayland platform not built, for want of ${_missing} (scripts/install-deps.sh build installs them): X only")
  target_sources(toolkit PRIVATE toolkit/linux/withoutWayland.cpp)
  return()
endif()

pkg_check_modules(WAYLAND REQUIRED QUIET IMPORTED_TARGET wayland-client wayland-egl
                  wayland-cursor egl xkbcommon libdecor-0)
pkg_get_variable(_scanner wayland-scanner wayland_scanner)
pkg_get_variable(_protocols wayland-protocols pkgdatadir)

# The protocols' glue, made from Debian's XML by wayland-scanner at build time. It is C: its
# interface tables are const data with external linkage, which C++ would make internal.
enable_language(C)
set(_generated ${PROJECT_BINARY_DIR}/wayland-protocols)
file(MAKE_DIRECTORY ${_generated})
set(_protocolSources)
set(_protocolFiles stable/xdg-shell/xdg-shell.xml
                   unstable/xdg-decoration/xdg-decoration-unstable-v1.xml
                   staging/fractional-scale/fractional-scale-v1.xml stable/viewporter/viewporter.xml
                   staging/xdg-activation/xdg-activation-v1.xml)
# The window's own icon where this release's wayland-protocols has the protocol (1.37 and later:
# Debian 13, not 12).
set(_toplevelIcon staging/xdg-toplevel-icon/xdg-toplevel-icon-v1.xml)
if(EXISTS ${_protocols}/${_toplevelIcon})
  list(APPEND _protocolFiles ${_toplevelIcon})
  set(_iconSource toolkit/wayland/waylandIcon.cpp)
  set(SPRINGCHAIN_WAYLAND_ICON true) # for the tests, which expect it where it is offered
else()
  set(_iconSource toolkit/wayland/waylandWithoutIcon.cpp)
  set(SPRINGCHAIN_WAYLAND_ICON false)
endif()
foreach(_xml ${_protocolFiles})
  get_filename_component(_name ${_xml} NAME_WE)
  set(_in ${_protocols}/${_xml})
  add_custom_command(OUTPUT ${_generated}/${_name}-client.h ${_generated}/${_name}.c
                     COMMAND ${_scanner} client-header ${_in} ${_generated}/${_name}-client.h
                     COMMAND ${_scanner} private-code ${_in} ${_generated}/${_name}.c
                     DEPENDS ${_in} VERBATIM)
  list(APPEND _protocolSources ${_generated}/${_name}-client.h ${_generated}/${_name}.c)
endforeach()
# Tables only, nothing to check at run time; and the sanitizers' runtime is the C++ compiler's.
set_source_files_properties(${_protocolSources} PROPERTIES COMPILE_OPTIONS -fno-sanitize=all)

target_sources(toolkit PRIVATE ${_protocolSources} toolkit/wayland/waylandActivation.cpp
                               toolkit/wayland/waylandDisplay.cpp
                               toolkit/wayland/waylandEgl.cpp toolkit/wayland/waylandKeyRepeat.cpp
                               toolkit/wayland/waylandKeys.cpp
                               toolkit/wayland/waylandOutputs.cpp toolkit/wayland/waylandSeat.cpp
                               toolkit/wayland/waylandWindow.cpp ${_iconSource})
target_include_directories(toolkit PRIVATE ${_generated})
target_link_libraries(toolkit PRIVATE PkgConfig::WAYLAND)
set(SPRINGCHAIN_WAYLAND ON)
