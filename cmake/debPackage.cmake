# The Debian package, springchain_<version>_<arch>.deb, made by cpack from the install tree:
#   cmake --build build-package && (cd build-package && cpack -G DEB)
# scripts/package.sh deb does that with Debian's hardening flags.
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "the springchain authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# Nothing in a package that a user does not run: no symbols.
set(CPACK_STRIP_FILES ON)

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The project has no address of its own yet: example.org, reserved for that, holds the place.
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The springchain authors <springchain@example.org>")
# The synopsis is the project's description; this is the text below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Two black discs hang in a springy chain below the mouse pointer in a small
grey window. Move the pointer over it and the chain swings after it with a
quick, settling wobble; press a mouse button and the program prints where.")
# Not "games": Debian keeps those in /usr/games.
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the binary links, with their versions, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libGL loads the driver at run time, so no library dependency names it. Debian 12's libgl1
# brings Mesa's through libglx-mesa0 anyway; a machine with a vendor's driver needs no Mesa.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS libgl1-mesa-dri)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
