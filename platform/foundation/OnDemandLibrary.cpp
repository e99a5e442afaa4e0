#include "platform/foundation/OnDemandLibrary.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

namespace ns {

namespace {
[[noreturn]] void cannotGoOn(const char* missing, const char* reason)
{
    std::fprintf(stderr, "%s the program needs cannot be found: %s\n", missing, reason ? reason : "(no reason given)");
    std::abort();
}
} // namespace

OnDemandLibrary::OnDemandLibrary(std::string soname) : soname_(std::move(soname)) {}

std::shared_future<void*> OnDemandLibrary::opened(std::launch how)
{
    std::lock_guard lock(mutex_);
    if (!handle_.valid())
        handle_ = std::async(how, [this] {
                      void* handle = ::dlopen(soname_.c_str(), RTLD_NOW | RTLD_LOCAL);
                      if (!handle)
                          cannotGoOn("a library", ::dlerror());
                      return handle;
                  }).share();
    return handle_;
}

void OnDemandLibrary::loadAhead()
{
    (void)opened(std::launch::async); // the open's result is waited for by the first symbol()
}

void* OnDemandLibrary::symbol(const char* name)
{
    void* handle = opened(std::launch::deferred).get();
    ::dlerror();
    void* found = ::dlsym(handle, name);
    if (!found)
        cannotGoOn("a function", ::dlerror());
    return found;
}

} // namespace ns
