#include "platform/ui/AssetsLibrary.h"

#include <mutex>

namespace ui {

namespace {

std::mutex& lookupMutex()
{
    static std::mutex m;
    return m;
}

AssetsLibrary::Lookup& installed()
{
    static AssetsLibrary::Lookup lookup;
    return lookup;
}

} // namespace

void AssetsLibrary::assetForURL(const std::string& url, ResultBlock result, FailureBlock failure)
{
    Lookup lookup;
    {
        std::lock_guard lock(lookupMutex());
        lookup = installed();
    }
    if (lookup) {
        lookup(url, std::move(result), std::move(failure));
        return;
    }
    // The platform's answer on a device whose library cannot be reached.
    if (failure)
        failure(ns::Error::create("ALAssetsLibraryErrorDomain", -3311));
}

void AssetsLibrary::setLookupForTesting(Lookup lookup)
{
    std::lock_guard lock(lookupMutex());
    installed() = std::move(lookup);
}

} // namespace ui
