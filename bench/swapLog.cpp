// Preloaded into the program under measurement: timestamps every buffer swap (GLX's, EGL's or
// SDL2's) and every timed wait that ran out, and writes them out at exit. The program itself is not
// changed.
//
//   SWAPLOG_FILE        where to write the log (nothing is recorded without it)
//   SWAPLOG_SLOW_EVERY  hold back every so many swaps, as if those frames were slow
//   SWAPLOG_SLOW_MS     by how long (default 70 ms)
//   SWAPLOG_INSTRUCTIONS  if set, count the swapping thread's instructions too
//   SWAPLOG_SIZES       if set, log the size each frame was drawn at too (its viewport)

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <linux/perf_event.h>
#include <poll.h>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::int64_t read(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

struct Swap {
    std::int64_t at, processCpu, threadCpu, instructions;
    int width, height;
};
struct Wake {
    std::int64_t requested, returned;
};

// Fixed storage, so that recording allocates nothing while the program runs.
constexpr int capacity = 1 << 16;
Swap swaps[capacity];
Wake wakes[capacity];
int swapCount = 0;
int wakeCount = 0;
std::int64_t firstShown = 0;

const char* const logPath = std::getenv("SWAPLOG_FILE");
long number(const char* name, long otherwise) {
    const char* const value = std::getenv(name);
    return value ? std::atol(value) : otherwise;
}

const long slowEvery = number("SWAPLOG_SLOW_EVERY", 0);
const long slowMs = number("SWAPLOG_SLOW_MS", 70);
const bool logSizes = std::getenv("SWAPLOG_SIZES") != nullptr;

// The viewport the frame was drawn into, read from the context current at the swap: a state
// query, no round trip. Looked up, not linked, so that the library needs no GL of its own.
void drawnSize(int& width, int& height) {
    using GetIntegers = void (*)(GLenum, GLint*);
    static const auto get = reinterpret_cast<GetIntegers>(dlsym(RTLD_DEFAULT, "glGetIntegerv"));
    GLint viewport[4] = {0, 0, 0, 0};
    if (get)
        get(GL_VIEWPORT, viewport);
    width = viewport[2];
    height = viewport[3];
}

// User-mode instructions retired by the thread that swaps: a count that other load on the
// machine hardly moves, unlike CPU time. Asked for only: in a virtual machine the counter's
// upkeep at each of the thread's context switches can cost more CPU than the program itself.
// -1 where not asked for or the kernel allows no counter.
int openInstructionCounter() {
    if (!std::getenv("SWAPLOG_INSTRUCTIONS"))
        return -1;
    perf_event_attr attr{};
    attr.size = sizeof attr;
    attr.type = PERF_TYPE_HARDWARE;
    attr.config = PERF_COUNT_HW_INSTRUCTIONS;
    attr.exclude_kernel = 1;
    attr.exclude_hv = 1;
    return static_cast<int>(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
}

std::int64_t instructions(int counter) {
    std::int64_t count = -1;
    if (counter < 0 || ::read(counter, &count, sizeof count) != sizeof count)
        return -1;
    return count;
}

// The log is the program's alone. A process it starts, the sanitizers' symbolizer at exit say,
// would load the logger from LD_PRELOAD too: it would fail to load there (a sanitized build's
// logger needs the program's runtime) and take the program down with it, or write its own empty
// log over the program's. So the logger leaves itself out of the environment it hands on.
__attribute__((constructor)) void preloadNoFurther() {
    const char* const preload = std::getenv("LD_PRELOAD");
    Dl_info self{};
    if (!preload || !dladdr(reinterpret_cast<void*>(&preloadNoFurther), &self) || !self.dli_fname)
        return;
    const auto fileName = [](const std::string& path) { return path.substr(path.rfind('/') + 1); };
    const std::string own = fileName(self.dli_fname);
    std::string kept;
    const std::string list = preload;
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t end = std::min(list.find_first_of(": ", start), list.size());
        const std::string entry = list.substr(start, end - start);
        if (!entry.empty() && fileName(entry) != own)
            kept += (kept.empty() ? "" : ":") + entry;
        start = end + 1;
    }
    if (kept.empty())
        unsetenv("LD_PRELOAD");
    else
        setenv("LD_PRELOAD", kept.c_str(), 1);
}

template <typename F> F next(const char* name) {
    void* const symbol = dlsym(RTLD_NEXT, name);
    if (!symbol) {
        std::fprintf(stderr, "swaplog: no %s to wrap\n", name);
        std::_Exit(3);
    }
    return reinterpret_cast<F>(symbol);
}

__attribute__((destructor)) void writeLog() {
    if (!logPath)
        return;
    FILE* const out = std::fopen(logPath, "w");
    if (!out) {
        std::perror(logPath);
        return;
    }
    std::fprintf(out, "shown %lld\n", static_cast<long long>(firstShown));
    for (int i = 0; i < swapCount; ++i)
        std::fprintf(
            out, "swap %lld %lld %lld %lld %d %d\n", static_cast<long long>(swaps[i].at),
            static_cast<long long>(swaps[i].processCpu), static_cast<long long>(swaps[i].threadCpu),
            static_cast<long long>(swaps[i].instructions), swaps[i].width, swaps[i].height);
    for (int i = 0; i < wakeCount; ++i)
        std::fprintf(out, "wake %lld %lld\n", static_cast<long long>(wakes[i].requested),
                     static_cast<long long>(wakes[i].returned));
    std::fclose(out);
}

void recordSwap(int width, int height) {
    static const int counter = openInstructionCounter();
    swaps[swapCount++] = {read(CLOCK_MONOTONIC),
                          read(CLOCK_PROCESS_CPUTIME_ID),
                          read(CLOCK_THREAD_CPUTIME_ID),
                          instructions(counter),
                          width,
                          height};
}

// Set while one of the swaps below runs, so that a swap made inside another is one frame.
thread_local bool swapping = false;

} // namespace

extern "C" void glXSwapBuffers(Display* display, GLXDrawable drawable) {
    static const auto real = next<void (*)(Display*, GLXDrawable)>("glXSwapBuffers");
    int width = 0, height = 0;
    if (logSizes && logPath)
        drawnSize(width, height);
    if (slowEvery > 0 && swapCount > 0 && swapCount % slowEvery == 0) {
        const timespec pause{slowMs / 1000, (slowMs % 1000) * 1000000};
        clock_nanosleep(CLOCK_MONOTONIC, 0, &pause, nullptr);
    }
    real(display, drawable);
    if (!logPath || swapCount == capacity || swapping)
        return;
    if (swapCount == 0) {
        // Shown once the server has taken the picture, not when the request was queued.
        XSync(display, False);
        firstShown = read(CLOCK_MONOTONIC);
    }
    recordSwap(width, height);
}

// On Wayland, EGL's swap; and SDL2's, which reaches EGL and GLX through pointers of its own,
// past this library. Logged as swaps, with no size and nothing held back.
extern "C" unsigned eglSwapBuffers(void* display, void* surface) {
    static const auto real = next<unsigned (*)(void*, void*)>("eglSwapBuffers");
    const unsigned result = real(display, surface);
    if (logPath && swapCount < capacity && !swapping)
        recordSwap(0, 0);
    return result;
}

extern "C" void SDL_GL_SwapWindow(void* window) {
    static const auto real = next<void (*)(void*)>("SDL_GL_SwapWindow");
    swapping = true;
    real(window);
    swapping = false;
    if (logPath && swapCount < capacity)
        recordSwap(0, 0);
}

extern "C" int ppoll(pollfd* fds, nfds_t count, const timespec* timeout, const sigset_t* mask) {
    static const auto real =
        next<int (*)(pollfd*, nfds_t, const timespec*, const sigset_t*)>("ppoll");
    const std::int64_t entered = read(CLOCK_MONOTONIC);
    const int result = real(fds, count, timeout, mask);
    if (result == 0 && timeout && logPath && wakeCount < capacity) {
        const std::int64_t requested =
            entered + std::int64_t{timeout->tv_sec} * 1000000000 + timeout->tv_nsec;
        wakes[wakeCount++] = {requested, read(CLOCK_MONOTONIC)};
    }
    return result;
}
