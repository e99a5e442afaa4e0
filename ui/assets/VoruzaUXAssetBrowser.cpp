#include "ui/assets/VoruzaUXAssetBrowser.h"

#include "platform/foundation/Dispatch.h"

const char* const VoruzaAssetDataSourceFiles = "VoruzaAssetDataSourceFiles";
const char* const VoruzaAssetDataSourcePhotos = "VoruzaAssetDataSourcePhotos";
const char* const VoruzaAssetDataSourcePellocs = "VoruzaAssetDataSourcePellocs";
const char* const VoruzaAssetDataSourceStrelo = "VoruzaAssetDataSourceStrelo";
const char* const VoruzaAssetDataSourceVexel = "VoruzaAssetDataSourceVexel";
const char* const VoruzaAssetDataSourceLibrary = "VoruzaAssetDataSourceLibrary";

std::shared_ptr<VoruzaUXAssetBrowser> VoruzaUXAssetBrowser::sharedBrowser()
{
    static const auto browser = std::make_shared<VoruzaUXAssetBrowser>();
    return browser;
}

void VoruzaUXAssetBrowser::popupFileBrowserWithParent(const std::shared_ptr<ui::ViewController>& parent,
                                                      const VoruzaUXAssetBrowserConfiguration& configuration,
                                                      SuccessBlock onSuccess, ErrorBlock onError)
{
    if (auto presenter = presenter_) {
        presenter->presentFileBrowser(parent, configuration, std::move(onSuccess), std::move(onError));
        return;
    }
    ns::dispatch::async(ns::dispatch::mainQueue(), [onError = std::move(onError)] {
        if (onError)
            onError(ns::Error::create(kErrorDomain, kErrorUnavailable));
    });
}
