# Cross build for 64-bit Arm Linux (Raspberry Pi OS, Arm laptops and boards running Debian) with
# Debian's multiarch packages, which scripts/install-deps.sh arm64 installs:
#   cmake -S . -B build-arm64 --toolchain cmake/aarch64-linux-gnu.cmake
# Its programs and tests run here under qemu.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(triple aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${triple}-gcc)
set(CMAKE_CXX_COMPILER ${triple}-g++)
# The triplet's pkg-config reads the arm64 .pc files; the host's would hand over amd64
# libraries, which the linker then refuses.
set(PKG_CONFIG_EXECUTABLE ${triple}-pkg-config CACHE FILEPATH "pkg-config for ${triple}")

# Libraries from the arm64 multiarch folders (/usr/lib/aarch64-linux-gnu), headers from the
# shared /usr/include; programs, wayland-scanner among them, from the build machine.
set(CMAKE_LIBRARY_ARCHITECTURE ${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# Test programs, and the test lists GoogleTest reads from them, run under qemu.
find_program(SPRINGCHAIN_QEMU NAMES qemu-aarch64-static qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${SPRINGCHAIN_QEMU})

# Debian's name for the architecture, which the package is labelled with: CPack would take the
# build machine's.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
