/*
 * Gives a toplevel the program's icon through the compositor's icon manager. The manager is bound
 * in offer, when the registry announces it; set then copies the built-in images into shared
 * memory, wraps each in a wl_buffer and hands them over as one icon. Without a manager set does
 * nothing, so offer has to come first. The buffers outlive set and stay until destroy.
 */
#include "waylandIcon.h"

#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include "linux/programIcon.h"
#include "xdg-shell-client.h"
#include "xdg-toplevel-icon-v1-client.h"

namespace {

const xdg_toplevel_icon_manager_v1_listener managerListener = {
    [](void*, xdg_toplevel_icon_manager_v1*, int32_t) {}, // every size is given anyway
    [](void*, xdg_toplevel_icon_manager_v1*) {},
};

} // namespace

void WaylandIcon::destroy() {
    for (wl_buffer* buffer : buffers)
        wl_buffer_destroy(buffer);
    buffers.clear();
    if (manager)
        xdg_toplevel_icon_manager_v1_destroy(manager);
    manager = nullptr;
}

bool WaylandIcon::offer(wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    if (std::strcmp(interface, xdg_toplevel_icon_manager_v1_interface.name) != 0)
        return false;
    manager = static_cast<xdg_toplevel_icon_manager_v1*>(
        wl_registry_bind(registry, name, &xdg_toplevel_icon_manager_v1_interface, 1));
    xdg_toplevel_icon_manager_v1_add_listener(manager, &managerListener, this);
    return true;
}

// The sizes side by side in one shared memory pool, premultiplied as wl_shm's ARGB8888 is.
void WaylandIcon::set(wl_shm* shm, xdg_toplevel* toplevel) {
    // Buffers left by an earlier call end this one, so the icon is set once until destroy empties
    // the list.
    if (!manager || !shm || !toplevel || !buffers.empty())
        return;
    const size_t bytes = ofProgramIconSize * sizeof(uint32_t);
    const int fd = memfd_create("springchain-icon", MFD_CLOEXEC);
    if (fd < 0)
        return;
    void* memory = MAP_FAILED;
    if (ftruncate(fd, static_cast<off_t>(bytes)) == 0)
        memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        close(fd);
        return;
    }
    auto* pixels = static_cast<uint32_t*>(memory);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(bytes));
    xdg_toplevel_icon_v1* icon = xdg_toplevel_icon_manager_v1_create_icon(manager);
    // Each image is two words, the first its side, then side * side pixels: a side of 16 moves
    // `at` on by 258.
    for (size_t at = 0; at + 2 <= ofProgramIconSize;) {
        const uint32_t side = ofProgramIcon[at];
        // The pool mirrors the array index for index, so the first image's pixels start at byte (0
        // + 2) * 4 = 8.
        const size_t offset = (at + 2) * sizeof(uint32_t);
        for (size_t i = at + 2; i < at + 2 + side * side; ++i) {
            const uint32_t p = ofProgramIcon[i], alpha = p >> 24;
            // The 127 rounds to the nearest: 200 at alpha 128 is (25600 + 127) / 255 = 100.
            const auto scaled = [&](int shift) {
                return ((p >> shift & 0xff) * alpha + 127) / 255;
            };
            pixels[i] = alpha << 24 | scaled(16) << 16 | scaled(8) << 8 | scaled(0);
        }
        wl_buffer* buffer = wl_shm_pool_create_buffer(
            pool, static_cast<int32_t>(offset), static_cast<int32_t>(side),
            static_cast<int32_t>(side), static_cast<int32_t>(side * 4), WL_SHM_FORMAT_ARGB8888);
        buffers.push_back(buffer);
        xdg_toplevel_icon_v1_add_buffer(icon, buffer, 1);
        at += 2 + side * side;
    }
    xdg_toplevel_icon_manager_v1_set_icon(manager, toplevel, icon);
    // Set, the icon stays the toplevel's.
    xdg_toplevel_icon_v1_destroy(icon);
    // The buffers keep the pool's memory alive at the compositor, so the pool, the mapping and the
    // descriptor can go now.
    wl_shm_pool_destroy(pool);
    munmap(memory, bytes);
    close(fd);
}
