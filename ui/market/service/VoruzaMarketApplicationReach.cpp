// The market records' two reaches into the application, kept apart from the records themselves: the main
// screen's scale for rendition sizes, and the URL opener for a creator's profile page.
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Screen.h"
#include "ui/market/browser/VoruzaMarketAsset.h"
#include "ui/market/browser/VoruzaMarketCreator.h"

#include <cmath>

std::uint64_t VoruzaMarketAsset::scaledSize(std::uint64_t size)
{
    return std::uint64_t(std::floor(double(size) * ui::Screen::mainScreen()->scale()));
}

void VoruzaMarketCreator::launchFolivoProfilePage() const
{
    if (!hrefProfile_)
        return;
    // The opener takes only http, https and mailto; its answer changes nothing here.
    (void)ui::Application::sharedApplication()->openURL(*hrefProfile_);
}
