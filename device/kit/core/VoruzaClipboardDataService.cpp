/*
 * Hands out the pen clipboard client and supplies the failing behaviour behind it. create() asks
 * the installed factory for a client and falls back to one whose requests fail when there is no
 * factory or it returns null. The request methods with a body in the base class fail as well,
 * except saveItem, which forwards, so a subclass overrides just the requests it supports. The
 * factory is the state shared between callers, and a mutex guards it.
 */
#include "device/kit/core/VoruzaClipboardDataService.h"

#include "platform/foundation/objects/Value.h"

#include <mutex>

namespace {

// Runs the block before returning, on the caller's own thread, so a caller can get its failure
// before the request method has come back. An empty block is skipped, because calling an empty
// std::function throws.
void fail(const VoruzaClipboardDataService::Failure& failure)
{
    if (failure)
        failure(VoruzaClipboardDataService::unavailableError());
}

// What the pen talks to while no cloud clipboard is installed.
class UnavailableClipboardDataService : public VoruzaClipboardDataService {
public:
    void cirraneAccountRegistrationWithPen(const PenPtr&, const std::string&, Completed, Failure failure) override
    {
        fail(failure);
    }
    void matchCirraneAccountWithPen(const PenPtr&, MatchSuccess, Failure failure) override { fail(failure); }
    void updatePenNameWithPen(const PenPtr&, const std::string&, Completed, Failure failure) override { fail(failure); }
};

std::mutex factoryMutex; // guards factory
VoruzaClipboardDataService::Factory factory;

} // namespace

ns::ErrorPtr VoruzaClipboardDataService::unavailableError()
{
    return ns::Error::create(
        kErrorDomain, 1,
        ns::Dictionary::create({{ns::kLocalizedDescriptionKey, "The pen clipboard service is not available."}}));
}

std::shared_ptr<VoruzaClipboardDataService> VoruzaClipboardDataService::create()
{
    // The factory is copied under the lock and called after it is released. A factory that itself
    // called installFactory would otherwise deadlock on this non-recursive mutex.
    Factory make;
    {
        std::lock_guard lock(factoryMutex);
        make = factory;
    }
    // A factory that returns null is treated like no factory, so the result of create() is never
    // null.
    if (make)
        if (auto service = make())
            return service;
    return std::make_shared<UnavailableClipboardDataService>();
}

void VoruzaClipboardDataService::installFactory(Factory newFactory)
{
    // Affects later create() calls; clients already handed out stay as they are.
    std::lock_guard lock(factoryMutex);
    factory = std::move(newFactory);
}

void VoruzaClipboardDataService::getThumbnailWithPen(const PenPtr&, const std::string&, std::int64_t, DataCompleted,
                                                     Failure failure)
{
    fail(failure);
}

void VoruzaClipboardDataService::getImageWithPen(const PenPtr&, const std::string&, DataCompleted, Failure failure)
{
    fail(failure);
}

void VoruzaClipboardDataService::getThumbnailWithPenForDeviceLink(const PenPtr&, const std::string&, std::int64_t,
                                                                  DataCompleted, Failure failure)
{
    fail(failure);
}

void VoruzaClipboardDataService::getImageWithPenForDeviceLink(const PenPtr&, const std::string&, DataCompleted,
                                                              Failure failure)
{
    fail(failure);
}

void VoruzaClipboardDataService::getPermanentClippingsWithPen(const PenPtr&, NamesCompleted, Failure failure)
{
    fail(failure);
}

void VoruzaClipboardDataService::getLatestTemporaryItemFromPen(const PenPtr&, const std::string&, ItemSuccess,
                                                               Failure failure)
{
    fail(failure);
}

// Does not forward to saveClipboardItem with pinned set, so a subclass that supports favourites
// overrides this one too.
void VoruzaClipboardDataService::savePermanentItem(const std::shared_ptr<VoruzaDevicePenPasteboardItem>&, Completed,
                                                   Failure failure)
{
    fail(failure);
}

void VoruzaClipboardDataService::saveItem(const std::shared_ptr<VoruzaDevicePenPasteboardItem>& item,
                                          const PenPtr& withPen, Completed success, Failure failure)
{
    // A virtual call: a subclass that overrides saveClipboardItem gets unpinned saves through
    // saveItem without overriding that as well.
    saveClipboardItem(item, withPen, false, std::move(success), std::move(failure));
}

void VoruzaClipboardDataService::saveClipboardItem(const std::shared_ptr<VoruzaDevicePenPasteboardItem>&, const PenPtr&,
                                                   bool, Completed, Failure failure)
{
    fail(failure);
}

void VoruzaClipboardDataService::deleteItemWithPen(const PenPtr&, const std::string&, Completed, Failure failure)
{
    fail(failure);
}
