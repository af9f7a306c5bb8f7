#include "win32Process.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "endingLines.h"
#include "process.h"

namespace {

constexpr long none = -1;
std::atomic<long> requested{none}; // the console control event that asked
// Set with it, and left set: every wait of the loop's from then on returns at once.
HANDLE requestEvent = nullptr;
HANDLE loopThread = nullptr;

DWORD boundStatus = 0;
HANDLE boundDone = nullptr;
HANDLE boundThread = nullptr;
ofEndingLines lines;

void writeError(const char* line, int length) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line, static_cast<DWORD>(length), &written, nullptr);
}

// The system calls this on a thread of its own. The loop's thread is woken by the event, which
// its waits hold beside the timer; it runs exit handling and ends the process.
BOOL WINAPI onConsoleControl(DWORD event) {
    long expected = none;
    // A second request ends the process at once, exit handling or not. Not through the
    // system's own handler, which Wine makes end it with status 0.
    if (!requested.compare_exchange_strong(expected, static_cast<long>(event)))
        TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
    SetEvent(requestEvent);
    // For a console that closes, the system ends the process as soon as this returns: hold it
    // here until the loop's thread has ended the process itself.
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        WaitForSingleObject(loopThread, INFINITE);
    return TRUE;
}

// A thread of its own, so that it ends the process wherever the loop's thread is stuck; not
// std::thread, which MinGW's win32 thread model lacks. No C runtime: the stuck thread may hold
// its locks.
DWORD WINAPI endAtTheBound(void*) {
    if (WaitForSingleObject(boundDone, ofEndingBoundSeconds * 1000) == WAIT_OBJECT_0)
        return 0;
    writeError(lines.bound, lines.boundLength);
    TerminateProcess(GetCurrentProcess(), boundStatus);
    return 0;
}

// Once every exit handler has run, the bound's thread is let go and waited for, rather than
// left for ExitProcess to cut off: Wine says so on stderr when it cuts off a thread that is
// waiting. Registered before main, so that it runs after every handler registered later.
void letTheBoundGo() {
    if (!boundThread)
        return;
    SetEvent(boundDone);
    WaitForSingleObject(boundThread, INFINITE);
}
const bool boundLetGo = std::atexit(letTheBoundGo) == 0;

// A driver that goes on after a fault may crash on the way out: that ends the process too,
// with its status.
LONG WINAPI onCrashWhileEnding(EXCEPTION_POINTERS*) {
    writeError(lines.crash, lines.crashLength);
    TerminateProcess(GetCurrentProcess(), boundStatus);
    return EXCEPTION_CONTINUE_SEARCH;
}

} // namespace

// The executable's file name without its path and extension.
const char* ofProgramName() {
    static char name[MAX_PATH] = "";
    if (!*name) {
        char path[MAX_PATH];
        const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
        const char* base = path;
        for (DWORD i = 0; i < length && i < MAX_PATH; ++i)
            if (path[i] == '\\' || path[i] == '/')
                base = path + i + 1;
        std::snprintf(name, sizeof name, "%.*s", static_cast<int>(std::strcspn(base, ".")), base);
    }
    return name;
}

// The system's own environment, which a driver's runtime reads as it loads, rather than the C
// runtime's copy of it.
bool ofEnvironmentHas(const char* name) {
    return GetEnvironmentVariableA(name, nullptr, 0) != 0 ||
           GetLastError() != ERROR_ENVVAR_NOT_FOUND;
}

void ofSetEnvironment(const char* name, const char* value) {
    SetEnvironmentVariableA(name, value);
}

// Ctrl-C, Ctrl-Break and the console closing end the loop the way Escape does. Logoff and
// shutdown come the same way to programs without windows; the window hears of them itself.
void ofCatchEndingRequests() {
    requestEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    loopThread = OpenThread(SYNCHRONIZE, FALSE, GetCurrentThreadId());
    SetConsoleCtrlHandler(onConsoleControl, TRUE);
}

void* win32EndingRequest() {
    return requestEvent;
}

bool ofEndingRequested() {
    return requested.load() != none;
}

// With the status the system's own handler gives every one of these endings.
void ofEndAsRequested() {
    std::exit(static_cast<int>(STATUS_CONTROL_C_EXIT));
}

// The lines are made now, while the C runtime is surely free.
void ofBoundEnding(int status) {
    static bool bounded = false;
    if (bounded)
        return;
    bounded = true;
    lines = ofMakeEndingLines();
    SetUnhandledExceptionFilter(onCrashWhileEnding);
    boundStatus = status == OF_STATUS_AS_REQUESTED ? static_cast<DWORD>(STATUS_CONTROL_C_EXIT)
                                                   : static_cast<DWORD>(status);
    boundDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (boundDone)
        boundThread = CreateThread(nullptr, 0, endAtTheBound, nullptr, 0, nullptr);
}
