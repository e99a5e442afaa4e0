#include "device/kit/core/VoruzaDevicePenContentViewControllerDelegate.h"

#include "platform/ui/kernel/ViewController.h"

#include <mutex>

namespace {

// Guards both factories: kits install them at start-up, the menu reads them when it is made.
std::mutex gFactoriesMutex;
VoruzaDevicePenMenuContents::Factory gColor;
VoruzaDevicePenMenuContents::Factory gClipboard;

std::shared_ptr<ui::ViewController> make(const VoruzaDevicePenMenuContents::Factory& slot)
{
    VoruzaDevicePenMenuContents::Factory factory;
    {
        std::lock_guard<std::mutex> lock(gFactoriesMutex);
        factory = slot;
    }
    return factory ? factory() : nullptr;
}

} // namespace

void VoruzaDevicePenMenuContents::setColorContentFactory(Factory factory)
{
    std::lock_guard<std::mutex> lock(gFactoriesMutex);
    gColor = std::move(factory);
}

void VoruzaDevicePenMenuContents::setClipboardContentFactory(Factory factory)
{
    std::lock_guard<std::mutex> lock(gFactoriesMutex);
    gClipboard = std::move(factory);
}

std::shared_ptr<ui::ViewController> VoruzaDevicePenMenuContents::makeColorContent()
{
    return make(gColor);
}

std::shared_ptr<ui::ViewController> VoruzaDevicePenMenuContents::makeClipboardContent()
{
    return make(gClipboard);
}
