/*
 * Answers each request for the catalogue with a not-available error, called directly before
 * popupAppLibrary returns; the completion block is left uncalled. The shared instance is made by
 * its slot from the given factory.
 */
#include "ui/assets/VoruzaUXAppLibrary.h"

#include "platform/foundation/Log.h"

std::shared_ptr<VoruzaUXAppLibrary> VoruzaUXAppLibrary::sharedLibrary()
{
    return sharedSlot().get([] { return std::make_shared<VoruzaUXAppLibrary>(); });
}

ns::SharedSlot<VoruzaUXAppLibrary>& VoruzaUXAppLibrary::sharedSlot()
{
    static auto* slot = new ns::SharedSlot<VoruzaUXAppLibrary>; // outlives main(), as every shared slot
    return *slot;
}

void VoruzaUXAppLibrary::popupAppLibrary(Completion /*completion*/, ErrorHandler onError)
{
    ns::logInfo("apps catalogue: not available here");
    if (onError)
        onError(ns::Error::create(VoruzaUXAppLibraryErrorDomain, kNotAvailable));
}
