#include "platform/foundation/OnDemandLibrary.h"

#include "platform/foundation/Dispatch.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <memory>

namespace ns {

namespace {
[[noreturn]] void cannotGoOn(const char* missing, const char* reason)
{
    std::fprintf(stderr, "%s the program needs cannot be found: %s\n", missing, reason ? reason : "(no reason given)");
    std::abort();
}

const dispatch::QueuePtr& loadsAhead()
{
    static const dispatch::QueuePtr queue = dispatch::createSerialQueue("ns.libraries-ahead");
    return queue;
}
} // namespace

void loadAhead(std::function<void()> load)
{
    dispatch::async(loadsAhead(), std::move(load));
}

OnDemandLibrary::OnDemandLibrary(std::string soname) : soname_(std::move(soname)) {}

OnDemandLibrary::~OnDemandLibrary()
{
    // Only an open that began is waited for: a handle is made by loadAhead(), or by symbol(), which has taken it.
    std::lock_guard lock(mutex_);
    if (handle_.valid())
        handle_.wait();
}

OnDemandLibrary::Opened OnDemandLibrary::open(std::span<const char* const> wanted) const
{
    Opened opened{::dlopen(soname_.c_str(), RTLD_NOW | RTLD_LOCAL), {}};
    if (!opened.handle)
        cannotGoOn("a library", ::dlerror());
    for (const char* name : wanted)
        if (void* found = ::dlsym(opened.handle, name))
            opened.found.emplace_back(name, found);
    return opened;
}

std::shared_future<OnDemandLibrary::Opened> OnDemandLibrary::opened(Opening how, std::span<const char* const> wanted)
{
    std::lock_guard lock(mutex_);
    if (handle_.valid())
        return handle_;
    if (how == Opening::Here) {
        handle_ = std::async(std::launch::deferred, [this] { return open({}); }).share();
        return handle_;
    }
    auto made = std::make_shared<std::promise<Opened>>();
    handle_ = made->get_future().share();
    dispatch::async(loadsAhead(), [this, made, names = std::vector<const char*>(wanted.begin(), wanted.end())] {
        made->set_value(open(names));
    });
    return handle_;
}

void OnDemandLibrary::loadAhead(std::span<const char* const> wanted)
{
    (void)opened(Opening::Ahead, wanted); // the open's result is waited for by the first symbol()
}

void* OnDemandLibrary::symbol(const char* name)
{
    const Opened& library = opened(Opening::Here).get();
    for (const auto& [wanted, found] : library.found)
        if (wanted == name)
            return found;
    ::dlerror();
    void* found = ::dlsym(library.handle, name);
    if (!found)
        cannotGoOn("a function", ::dlerror());
    return found;
}

} // namespace ns
