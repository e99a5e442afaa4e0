// Linked into every program of the address-sanitizer build, so a test, a window script's program or a run by
// hand needs no options of its own. Options given in the environment are read after these and win.

extern "C" {

// Mesa's shader compiler (libLLVM) frees with a call that does not match the one it allocated with.
const char* __asan_default_options()
{
    return "alloc_dealloc_mismatch=0";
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
}
