/*
 * Turns one seat's pointer, touch and keyboard events into the toolkit's ofNotify calls. The
 * listener tables find the WaylandSeat through their data pointer and pass events to its methods,
 * while onCapabilities makes and drops the devices as the seat gains and loses them. Pointer input
 * counts only while pointerHere says that the pointer is on the context's surface. Keys are read
 * through an xkb state made from the compositor's keymap, and WaylandKeyRepeat says when a held
 * one repeats. The context supplies the surface and the compositor's objects, and its inputCame
 * flag is set here on input.
 */
#include "waylandSeat.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <wayland-cursor.h>
#include <xkbcommon/xkbcommon.h>

#include "input.h"

namespace {

// data is the `this` given to the add_listener calls below, so a seat has to stay at one address
// while its proxies live.
WaylandSeat& seatOf(void* data) {
    return *static_cast<WaylandSeat*>(data);
}

const wl_seat_listener seatListener = {
    [](void* data, wl_seat*, uint32_t capabilities) { seatOf(data).onCapabilities(capabilities); },
    [](void*, wl_seat*, const char*) {},
};

// Filled in by name: libwayland 1.22 and later add slots for events of versions newer than the
// seat is bound at, which stay empty.
const wl_pointer_listener pointerListener = [] {
    wl_pointer_listener table{};
    table.enter = [](void* data, wl_pointer*, uint32_t serial, wl_surface* surface, wl_fixed_t x,
                     wl_fixed_t y) {
        seatOf(data).onPointerEnter(serial, surface, wl_fixed_to_double(x), wl_fixed_to_double(y));
    };
    table.leave = [](void* data, wl_pointer*, uint32_t, wl_surface* surface) {
        seatOf(data).onPointerLeave(surface);
    };
    table.motion = [](void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
        seatOf(data).onPointerMotion(wl_fixed_to_double(x), wl_fixed_to_double(y));
    };
    table.button = [](void* data, wl_pointer*, uint32_t, uint32_t, uint32_t button,
                      uint32_t state) {
        seatOf(data).onPointerButton(button, state == WL_POINTER_BUTTON_STATE_PRESSED);
    };
    table.axis = [](void* data, wl_pointer*, uint32_t, uint32_t axis, wl_fixed_t value) {
        seatOf(data).onPointerAxis(static_cast<int>(axis), wl_fixed_to_double(value));
    };
    table.frame = [](void* data, wl_pointer*) { seatOf(data).onPointerFrame(); };
    // libwayland aborts the program on an event whose slot is null, so an event that is of no use
    // here still needs a handler.
    table.axis_source = [](void*, wl_pointer*, uint32_t) {};
    table.axis_stop = [](void* data, wl_pointer*, uint32_t, uint32_t axis) {
        seatOf(data).onPointerAxisStop(static_cast<int>(axis));
    };
    table.axis_discrete = [](void* data, wl_pointer*, uint32_t axis, int32_t steps) {
        seatOf(data).onPointerAxisDiscrete(static_cast<int>(axis), steps);
    };
    table.axis_value120 = [](void* data, wl_pointer*, uint32_t axis, int32_t steps) {
        seatOf(data).onPointerAxisValue120(static_cast<int>(axis), steps);
    };
    return table;
}();

// Positions on the window's surface, in the desktop's units like the pointer's.
const wl_touch_listener touchListener = [] {
    wl_touch_listener table{};
    table.down = [](void* data, wl_touch*, uint32_t, uint32_t, wl_surface* surface, int32_t id,
                    wl_fixed_t x, wl_fixed_t y) {
        seatOf(data).onTouchDown(surface, id, wl_fixed_to_double(x), wl_fixed_to_double(y));
    };
    // Unlike down, up and motion carry no surface: the id alone ties them to their finger.
    table.up = [](void*, wl_touch*, uint32_t, uint32_t, int32_t id) { ofNotifyTouchUp(id); };
    table.motion = [](void*, wl_touch*, uint32_t, int32_t id, wl_fixed_t x, wl_fixed_t y) {
        ofNotifyTouchMotion(id, ofUnitsOf(wl_fixed_to_double(x)), ofUnitsOf(wl_fixed_to_double(y)));
    };
    table.frame = [](void*, wl_touch*) {};
    table.cancel = [](void*, wl_touch*) { ofNotifyTouchCancel(); };
    table.shape = [](void*, wl_touch*, int32_t, wl_fixed_t, wl_fixed_t) {};
    table.orientation = [](void*, wl_touch*, int32_t, wl_fixed_t) {};
    return table;
}();

// Filled in by position, in the protocol's order: keymap, enter, leave, key, modifiers,
// repeat_info.
const wl_keyboard_listener keyboardListener = {
    [](void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
        // The descriptor is the client's to close whatever the format; onKeymap closes it itself.
        if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1)
            seatOf(data).onKeymap(fd, size);
        else
            close(fd);
    },
    [](void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {},
    [](void* data, wl_keyboard*, uint32_t, wl_surface*) { seatOf(data).onKeyboardLeave(); },
    [](void* data, wl_keyboard*, uint32_t, uint32_t time, uint32_t key, uint32_t state) {
        seatOf(data).onKey(key, state == WL_KEYBOARD_KEY_STATE_PRESSED, time);
    },
    [](void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
       uint32_t group) { seatOf(data).onModifiers(depressed, latched, locked, group); },
    [](void* data, wl_keyboard*, int32_t rate, int32_t delay) {
        seatOf(data).onRepeatInfo(rate, delay);
    },
};

// The axis comes from the compositor and indexes wheels and wheelStopped, so any other number has
// to be turned away first.
bool validAxis(int axis) {
    return axis == wayland::axisVertical || axis == wayland::axisHorizontal;
}

} // namespace

WaylandSeat::WaylandSeat(wl_seat* s, uint32_t name, uint32_t v, WaylandSeatContext& c)
    : seat(s), registryName(name), version(v), context(c) {
    // The capabilities come as an event later, and the devices are made then rather than here.
    wl_seat_add_listener(seat, &seatListener, this);
}

WaylandSeat::~WaylandSeat() {
    dropPointer();
    dropKeyboard();
    dropTouch();
    // Release tells the compositor, where destroy only frees the proxy on this side; the request
    // exists only from this version on, and the devices' drops choose likewise.
    if (version >= WL_SEAT_RELEASE_SINCE_VERSION)
        wl_seat_release(seat);
    else
        wl_seat_destroy(seat);
}

// The event carries the whole set of capabilities, so a missing bit means the device is gone. The
// take and drop methods return at once when there is nothing to change, so a repeated event makes
// no second device.
void WaylandSeat::onCapabilities(uint32_t capabilities) {
    if (capabilities & WL_SEAT_CAPABILITY_POINTER)
        takePointer();
    else
        dropPointer();
    if (capabilities & WL_SEAT_CAPABILITY_KEYBOARD)
        takeKeyboard();
    else
        dropKeyboard();
    if (capabilities & WL_SEAT_CAPABILITY_TOUCH) {
        takeTouch();
    } else if (touch) {
        // The finger on a touchscreen that goes away is lifted.
        dropTouch();
        // Said here rather than in dropTouch, which the destructor calls too and which notifies
        // nothing.
        ofNotifyTouchCancel();
    }
}

void WaylandSeat::takeTouch() {
    if (touch)
        return;
    touch = wl_seat_get_touch(seat);
    wl_touch_add_listener(touch, &touchListener, this);
}

void WaylandSeat::dropTouch() {
    if (!touch)
        return;
    if (wl_touch_get_version(touch) >= WL_TOUCH_RELEASE_SINCE_VERSION)
        wl_touch_release(touch);
    else
        wl_touch_destroy(touch);
    touch = nullptr;
}

// A finger on a decoration of the window's is the decoration's.
void WaylandSeat::onTouchDown(wl_surface* surface, int id, double px, double py) {
    if (surface == context.surface)
        ofNotifyTouchDown(id, ofUnitsOf(px), ofUnitsOf(py));
}

void WaylandSeat::takePointer() {
    if (pointer)
        return;
    pointer = wl_seat_get_pointer(seat);
    wl_pointer_add_listener(pointer, &pointerListener, this);
    // Carries the cursor's image and lives as long as the pointer: dropPointer destroys both.
    cursorSurface = wl_compositor_create_surface(context.compositor);
}

// Buttons held on a pointer that goes away are let go without a release: on X too a device
// unplugged mid-press sends none.
void WaylandSeat::dropPointer() {
    if (!pointer)
        return;
    if (wl_pointer_get_version(pointer) >= WL_POINTER_RELEASE_SINCE_VERSION)
        wl_pointer_release(pointer);
    else
        wl_pointer_destroy(pointer);
    pointer = nullptr;
    pointerHere = false;
    heldButtons = 0;
    for (WaylandWheel& wheel : wheels)
        wheel.reset();
    wl_surface_destroy(cursorSurface);
    cursorSurface = nullptr;
    if (cursorTheme)
        wl_cursor_theme_destroy(cursorTheme);
    // With no theme, setCursor loads one afresh should a pointer come back.
    cursorTheme = nullptr;
    cursorThemeScale = 0;
}

void WaylandSeat::takeKeyboard() {
    if (keyboard)
        return;
    keyboard = wl_seat_get_keyboard(seat);
    wl_keyboard_add_listener(keyboard, &keyboardListener, this);
}

void WaylandSeat::dropKeyboard() {
    if (!keyboard)
        return;
    if (wl_keyboard_get_version(keyboard) >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
        wl_keyboard_release(keyboard);
    else
        wl_keyboard_destroy(keyboard);
    keyboard = nullptr;
    repeat.stop();
    // xkbcommon's unref functions take null, so a keyboard that never got a keymap goes the same
    // way. With keyState null, keyCode gives 0.
    xkb_state_unref(keyState);
    keyState = nullptr;
    xkb_keymap_unref(keymap);
    keymap = nullptr;
}

// The theme's arrow, at the size XCURSOR_SIZE asks (24 by default) times the window's scale,
// from the theme XCURSOR_THEME names or the default one; wayland-cursor has an arrow of its
// own where no theme is installed.
void WaylandSeat::setCursor(uint32_t serial) {
    int scale = std::max(context.cursorScale, 1);
    // The theme is kept from one enter to the next, and loaded again when the scale has changed or
    // the last load gave none.
    if (!cursorTheme || cursorThemeScale != scale) {
        if (cursorTheme)
            wl_cursor_theme_destroy(cursorTheme);
        const char* sizeSetting = std::getenv("XCURSOR_SIZE");
        // atoi gives 0 for text that is no number, which then means 24, as an unset variable does.
        // At 24 and a scale of 2 the theme is asked for 48 pixels.
        int size = sizeSetting ? std::atoi(sizeSetting) : 0;
        if (size <= 0)
            size = 24;
        cursorTheme = wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), size * scale, context.shm);
        cursorThemeScale = scale;
    }
    wl_cursor* cursor = nullptr;
    if (cursorTheme) {
        cursor = wl_cursor_theme_get_cursor(cursorTheme, "default");
        if (!cursor)
            cursor = wl_cursor_theme_get_cursor(cursorTheme, "left_ptr");
    }
    if (!cursor || cursor->image_count == 0) {
        // With no image to show, a null surface hides the pointer.
        wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
        return;
    }
    wl_cursor_image* image = cursor->images[0];
    // The buffer belongs to the theme, so it is not destroyed here and is valid only until the
    // theme goes.
    wl_buffer* buffer = wl_cursor_image_get_buffer(image);
    // A theme without the size asked for gives another, which the scale may not divide.
    if (image->width % scale != 0 || image->height % scale != 0)
        scale = 1;
    wl_surface_attach(cursorSurface, buffer, 0, 0);
    wl_surface_set_buffer_scale(cursorSurface, scale);
    wl_surface_damage(cursorSurface, 0, 0, static_cast<int32_t>(image->width),
                      static_cast<int32_t>(image->height));
    // The buffer, its scale and the damage are pending until this applies them together.
    wl_surface_commit(cursorSurface);
    // The hotspot is in surface units, so it is divided as the image is: 10 pixels at a scale of 2
    // are 5.
    wl_pointer_set_cursor(pointer, serial, cursorSurface,
                          static_cast<int32_t>(image->hotspot_x) / scale,
                          static_cast<int32_t>(image->hotspot_y) / scale);
}

void WaylandSeat::rescaleCursor() {
    // A cursor request has to carry the serial of the latest enter, which is why onPointerEnter
    // keeps it.
    if (pointerHere && cursorThemeScale != context.cursorScale)
        setCursor(enterSerial);
}

void WaylandSeat::notifyMotion() {
    bool dragging = false;
    // heldButtons has a bit for each toolkit button number, 7 to 11 for the side ones included, of
    // which bits 0 to 2 make a drag.
    for (int button = 0; button < 32; ++button)
        if ((heldButtons & (1u << button)) && waylandButtonDrags(button))
            dragging = true;
    if (dragging)
        ofNotifyMouseDragged(x, y);
    else
        ofNotifyMouseMoved(x, y);
}

// The compositor enters a window that appears under a still pointer too, where X sends no
// motion: only the motions that follow move.
void WaylandSeat::onPointerEnter(uint32_t serial, wl_surface* surface, double px, double py) {
    // The pointer may have entered another surface, such as a decoration; its motions, buttons and
    // scrolling are then ignored.
    pointerHere = surface == context.surface;
    if (!pointerHere)
        return;
    context.inputCame = true;
    enterSerial = serial;
    setCursor(serial);
    x = ofUnitsOf(px);
    y = ofUnitsOf(py);
    ofNotifyPointerEntered(x, y);
}

void WaylandSeat::onPointerLeave(wl_surface* surface) {
    if (surface != context.surface)
        return;
    pointerHere = false;
    // No release is taken while the pointer is away, and a bit left set would turn later motion
    // into a drag.
    heldButtons = 0;
}

void WaylandSeat::onPointerMotion(double px, double py) {
    if (!pointerHere)
        return;
    const int nx = ofUnitsOf(px);
    const int ny = ofUnitsOf(py);
    // Positions are kept in whole units, so a motion too small to change either one is dropped and
    // does not count as input.
    if (nx == x && ny == y)
        return;
    x = nx;
    y = ny;
    context.inputCame = true;
    notifyMotion();
}

void WaylandSeat::onPointerButton(uint32_t code, bool down) {
    const int button = waylandButtonFor(code);
    // A button without a number is -1, which must not reach the shifts below.
    if (!pointerHere || button < 0)
        return;
    context.inputCame = true;
    if (down) {
        // The right button, 2, sets the bit worth 4.
        heldButtons |= 1u << button;
        ofNotifyMousePressed(x, y, button);
    } else {
        heldButtons &= ~(1u << button);
        ofNotifyMouseReleased(x, y, button);
    }
}

void WaylandSeat::notifyWheel(int axis) {
    const int notches = wheels[axis].notches();
    // The sign chooses the button and the size is the count: -2 on the vertical axis is
    // OF_MOUSE_WHEEL_UP twice. A frame that completes no notch passes a count of 0.
    ofNotifyWheel(x, y, waylandWheelButton(axis, notches), std::abs(notches));
    // Reset after the count, so that what came in the same frame as the stop is still added before
    // the fraction is dropped.
    if (wheelStopped[axis])
        wheels[axis].reset();
    wheelStopped[axis] = false;
}

void WaylandSeat::onPointerAxis(int axis, double value) {
    if (!pointerHere || !validAxis(axis))
        return;
    wheels[axis].value(value);
    // Before version 5 there are no frames: each event stands alone.
    if (wl_pointer_get_version(pointer) < WL_POINTER_FRAME_SINCE_VERSION)
        notifyWheel(axis);
}

void WaylandSeat::onPointerFrame() {
    if (!pointerHere)
        return;
    // An axis the frame did not touch is closed too; it gives 0, as what it has left over is less
    // than a notch.
    notifyWheel(wayland::axisVertical);
    notifyWheel(wayland::axisHorizontal);
}

void WaylandSeat::onPointerAxisStop(int axis) {
    // Only marked here: notifyWheel acts on it when the scroll is next counted.
    if (validAxis(axis))
        wheelStopped[axis] = true;
}

void WaylandSeat::onPointerAxisDiscrete(int axis, int steps) {
    if (pointerHere && validAxis(axis))
        wheels[axis].discrete(steps);
}

void WaylandSeat::onPointerAxisValue120(int axis, int steps) {
    if (pointerHere && validAxis(axis))
        wheels[axis].value120(steps);
}

void WaylandSeat::onKeymap(int fd, uint32_t size) {
    // From version 7 on the compositor maps it privately itself; a private mapping suits both.
    void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    // The mapping stays without its descriptor, so closing it here covers every return below.
    close(fd);
    if (map == MAP_FAILED)
        return;
    const char* text = static_cast<const char*>(map);
    // strnlen leaves out the terminating null that size may count, and stays within the mapping
    // when there is none.
    xkb_keymap* next =
        xkb_keymap_new_from_buffer(context.xkb, text, strnlen(text, size),
                                   XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(map, size);
    // A keymap that does not compile leaves the one before and its state in use.
    if (!next)
        return;
    xkb_state_unref(keyState);
    xkb_keymap_unref(keymap);
    keymap = next;
    // A new state has no modifiers or layout set until onModifiers gives it them.
    keyState = xkb_state_new(keymap);
    // The held key may be another character in the new keymap, or one that does not repeat.
    repeat.stop();
}

void WaylandSeat::onKeyboardLeave() {
    // The key's release is not sent here once the focus has gone, so without this it would repeat
    // on.
    repeat.stop();
}

// 0 stands for no keymap yet as well as for a key without a code; the callers then notify nothing.
int WaylandSeat::keyCode(uint32_t key) const {
    if (!keyState)
        return 0;
    // Linux input codes are XKB's less 8.
    const xkb_keycode_t code = key + 8;
    return waylandKeyFor(xkb_state_key_get_one_sym(keyState, code),
                         xkb_state_key_get_utf32(keyState, code));
}

// The repeats that fell due before the event come first.
void WaylandSeat::onKey(uint32_t key, bool down, uint32_t stamp) {
    const clock::time_point at = waylandStampTime(stamp, clock::now());
    // Counted up to the event's own time rather than the present, so a release that is read late
    // brings no repeats from after it.
    repeatKeys(at);
    const int code = keyCode(key);
    context.inputCame = true;
    if (down) {
        if (code != 0)
            ofNotifyKeyPressed(code);
        // The keymap says which keys repeat. One that does not, as Shift commonly does not, leaves
        // a letter held before it repeating.
        if (keymap && xkb_keymap_key_repeats(keymap, key + 8))
            repeat.press(key, at);
    } else {
        if (code != 0)
            ofNotifyKeyReleased(code);
        // Ignored unless this is the key that repeats, so letting go of an earlier one does not
        // stop a later one.
        repeat.release(key);
    }
}

void WaylandSeat::onModifiers(uint32_t depressed, uint32_t latched, uint32_t locked,
                              uint32_t group) {
    // The compositor gives one layout in effect, passed as the locked one with the depressed and
    // latched layouts at 0.
    if (keyState)
        xkb_state_update_mask(keyState, depressed, latched, locked, 0, 0, group);
}

void WaylandSeat::onRepeatInfo(int32_t rate, int32_t delay) {
    repeat.setRate(rate, delay);
}

// A repeat is a release and a press, as X's autorepeat delivers it, with the key read again
// under the modifiers now in effect.
void WaylandSeat::repeatKeys(clock::time_point now) {
    const int count = repeat.due(now);
    // due has already moved past these repeats, so those of a key without a code are dropped, not
    // kept for later.
    const int code = count > 0 ? keyCode(repeat.key()) : 0;
    for (int i = 0; i < count && code != 0; ++i) {
        ofNotifyKeyReleased(code);
        ofNotifyKeyPressed(code);
    }
}
