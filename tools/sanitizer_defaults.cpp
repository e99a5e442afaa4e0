// Linked into every program of the address-sanitizer build, so a test, a window script's program or a run by
// hand needs no options of its own. Options given in the environment are read after these and win.

#include <dlfcn.h>
#include <link.h>

#include <cstring>

extern "C" {

// Mesa's shader compiler (libLLVM) frees with a call that does not match the one it allocated with. The
// sanitizer's own record of dynamic TLS, kept by intercepting __tls_get_addr, misreads this C library's: in some
// processes it records a block at a small offset, and the leak check's tracer faults on it after a test has passed.
// Without the record a module's dynamic TLS is still scanned, as the heap block the thread's vector points to.
const char* __asan_default_options()
{
    return "alloc_dealloc_mismatch=0:intercept_tls_get_addr=0";
}

// System libraries' leaks only: see the file.
const char* __lsan_default_options()
{
    return "suppressions=" PELLOC_LSAN_SUPPRESSIONS;
}

const char* __ubsan_default_options()
{
    return "print_stacktrace=1";
}

// Mesa's DRI driver (loaded by libEGL for a window on an X server, unloaded when the display is terminated)
// keeps blocks that only its own statics point to. Unloaded before the leak check, they would show as leaks
// with no module to name them; kept loaded to the end, its statics are scanned and nothing of Mesa's is reported,
// while the check stays on for everything else. Every other library closes as asked.
int dlclose(void* handle) noexcept
{
    static const auto next = reinterpret_cast<int (*)(void*)>(dlsym(RTLD_NEXT, "dlclose"));
    link_map* library = nullptr;
    if (handle && dlinfo(handle, RTLD_DI_LINKMAP, &library) == 0 && library && library->l_name) {
        const char* name = library->l_name;
        const std::size_t length = std::strlen(name);
        const char suffix[] = "_dri.so";
        if (std::strstr(name, "/dri/") && length >= sizeof suffix - 1 &&
            std::strcmp(name + length - (sizeof suffix - 1), suffix) == 0)
            return 0;
    }
    return next(handle);
}
}
