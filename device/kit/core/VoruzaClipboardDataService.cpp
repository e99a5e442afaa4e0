#include "device/kit/core/VoruzaClipboardDataService.h"

#include "platform/foundation/Value.h"

#include <mutex>

namespace {

// What the pen talks to while no cloud clipboard is installed.
class UnavailableClipboardDataService : public VoruzaClipboardDataService {
public:
    void cirraneAccountRegistrationWithPen(const std::shared_ptr<VoruzaDevicePen>&, const std::string&, Completed,
                                           Failure failure) override
    {
        fail(failure);
    }
    void matchCirraneAccountWithPen(const std::shared_ptr<VoruzaDevicePen>&, MatchSuccess, Failure failure) override
    {
        fail(failure);
    }
    void updatePenNameWithPen(const std::shared_ptr<VoruzaDevicePen>&, const std::string&, Completed,
                              Failure failure) override
    {
        fail(failure);
    }

private:
    static void fail(const Failure& failure)
    {
        if (failure)
            failure(ns::Error::create(kErrorDomain, 1,
                                      ns::Dictionary::create({{ns::kLocalizedDescriptionKey,
                                                               "The pen clipboard service is not available."}})));
    }
};

std::mutex factoryMutex; // guards factory
VoruzaClipboardDataService::Factory factory;

} // namespace

std::unique_ptr<VoruzaClipboardDataService> VoruzaClipboardDataService::create()
{
    Factory make;
    {
        std::lock_guard lock(factoryMutex);
        make = factory;
    }
    if (make)
        if (auto service = make())
            return service;
    return std::make_unique<UnavailableClipboardDataService>();
}

void VoruzaClipboardDataService::installFactory(Factory newFactory)
{
    std::lock_guard lock(factoryMutex);
    factory = std::move(newFactory);
}
