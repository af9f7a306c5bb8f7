// Linked into every program of the sanitizer build; ASAN_OPTIONS can still override it.
//
// intercept_tls_get_addr=0: the sanitizer runtimes of GCC 12 and Clang 14 find a thread's
// dynamic TLS blocks (those of libraries loaded with dlopen) by a guess made for old glibc:
// a block that starts 16 bytes past a 4 KiB boundary is taken to follow a header giving its
// real start and size. glibc 2.36 takes these blocks from malloc, that is from ASan, so when
// one lands on such an address by chance, the "header" is ASan's own chunk header, and the
// leak check at exit scans a made-up range and crashes in it ("DTLS 9 at 0x7cb-..."). Mesa's
// libLLVM meets this whenever the driver's other allocations shift its block there, as one
// more drirc file to parse does. Without the interception the leak check still scans those
// blocks, as allocations of the dynamic linker, which it always counts as live; TLS of the
// program itself is static TLS, which it scans in any case.
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}

// Leaks that are the libraries', not ours, and that no exit handling of ours can free.
//
// libfontconfig: where the compositor leaves decorations to the window, libdecor's cairo
// plugin lays out the title with Pango, whose fontconfig keeps its configuration and font
// cache until FcFini, which nothing calls at process end.
// libGLX_mesa and libgallium: Mesa 25's GLX and driver (Debian 13) hold blocks of their own that
// the check, made while the context is still current and before the display closes, reports as
// lost; Mesa 22's (Debian 12) hold none.
// libdecor-cairo: libdecor 0.2's plugin (Debian 13) drops a few bytes of its own as the window
// closes.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:libgallium\n"
           "leak:libdecor-cairo.so\n";
}

// Which suppressions were used is not worth a report on stderr, which is kept to the program's
// own lines.
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}
