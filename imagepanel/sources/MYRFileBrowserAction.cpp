/*
 * Opens the asset browser for the image menu and sends the user's choice to the picture receiver.
 * runAction builds the browser's configuration from the host's selection mode, the build setting
 * and the account, then passes two blocks that share ownership of this action. A choice goes to
 * browserDidSelect, which works out the kind of a selection and passes its file or photo on
 * through handOver; an error goes straight to doneStrategy.
 */
#include "imagepanel/sources/MYRFileBrowserAction.h"

#include "imagepanel/sources/MYRImageSourceDelegate.h"
#include "imagepanel/sources/MYRImageSourceMenuViewControllerDelegate.h"
#include "kit/account/TWKAccountModel.h"
#include "kit/utils/TWKUIUtilities.h"
#include "model/assets/VoruzaAssetLibrary.h"
#include "model/assets/VoruzaAssetPackage.h"
#include "model/assets/VoruzaSelection.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/Log.h"
#include "platform/ui/kernel/ViewController.h"
#include "ui/assets/VoruzaUXAssetBrowser.h"

namespace {

// Analytics source of the cloud files.
constexpr long kCloudFilesSource = 2;

} // namespace

MYRFileBrowserAction::MYRFileBrowserAction()
    : MYRBrowserImageAction(kCloudFilesSource, "$$$/MYRFileBrowserAction/NoNetworkError/NoNetworkTitle=Browsing "
                                               "Cirrane Requires an Active Network Connection")
{
}

void MYRFileBrowserAction::runAction()
{
    if (!mayOpenBrowser())
        return;
    auto host = viewControllerDelegate();
    // The host is held weakly and may be gone by now; the browser then opens for a single choice.
    const bool multiple = host && host->imageSourceMultipleSelectionEnabled();
    auto configuration = VoruzaUXAssetBrowserConfiguration::create();
    std::uint64_t options = 0;
    if (multiple)
        options |= VoruzaUXAssetBrowserOptionEnableMultiSelect | VoruzaUXAssetBrowserOptionStartInMultiSelect;
    // Layer extraction is the build's choice.
    if (ns::AppConfiguration::boolForKey(ns::AppConfiguration::kPSDLayerExtraction))
        options |= VoruzaUXAssetBrowserOptionEnablePSDLayerExtraction |
                   VoruzaUXAssetBrowserOptionEnableMultiplePSDLayerSelection;
    // The flags are joined first and set in one call. If none is wanted, the configuration keeps
    // the options it was created with.
    if (options)
        configuration->setOptions(options);
    if (auto account = TWKAccountModel::instance())
        configuration->setCloud(account->defaultCloud());
    configuration->setDataSourceFilter(std::make_shared<VoruzaAssetDataSourceFilter>(
        std::vector<std::string>{VoruzaAssetDataSourceFiles, VoruzaAssetDataSourcePhotos, VoruzaAssetDataSourcePelloces,
                                 VoruzaAssetDataSourceStrelo, VoruzaAssetDataSourceVexel, VoruzaAssetDataSourceLibrary},
        VoruzaAssetFilterTypeInclusive));
    // browserDidSelect looks up a library choice by image id, so the filter admits image items.
    configuration->setDesignLibraryItemFilter(std::make_shared<VoruzaAssetDesignLibraryItemFilter>(
        std::vector<std::string>{VoruzaAssetDesignLibraryItemImages}, VoruzaAssetFilterTypeInclusive));
    // The blocks keep the action until the browser answers, so that every opening ends the pick.
    auto self = std::static_pointer_cast<MYRFileBrowserAction>(shared_from_this());
    // The selection mode is captured by value: the answer is read in the mode the browser was
    // opened with, even if the host's setting changes meanwhile.
    VoruzaUXAssetBrowser::sharedBrowser()->popupFileBrowserWithParent(
        twk::UIViewTopMostViewController(), configuration,
        [self, multiple](const std::vector<std::shared_ptr<VoruzaSelection>>& selections) {
            self->browserDidSelect(selections, multiple);
        },
        // The browser has said what went wrong; the pick only ends.
        [self](const ns::ErrorPtr&) { self->doneStrategy(); });
}

void MYRFileBrowserAction::browserDidSelect(const std::vector<std::shared_ptr<VoruzaSelection>>& selections,
                                            bool multipleSelection)
{
    // Returns what handOver reports, which the loop below takes as whether the file is on its way.
    // The inner block borrows the file by reference, so it is good only for a call made before
    // handOver returns.
    auto addFile = [this](const std::shared_ptr<VoruzaAssetFile>& file) {
        return handOver(
            [&file](MYRImageSourceDelegate& receiver, const std::shared_ptr<TWKCommandResponder>& responder) {
                receiver.addImage(file, responder);
            });
    };
    bool handedOver = false;
    for (const auto& selection : selections) {
        if (auto file = std::dynamic_pointer_cast<VoruzaSelectionAssetFile>(selection)) {
            // The call stands left of the || so that it runs for every file reached. With two
            // files and the first already handed over, the reverse order would short-circuit and
            // drop the second.
            handedOver = addFile(file->selectedItem()) || handedOver;
            if (!multipleSelection)
                break;
        } else if (auto library = std::dynamic_pointer_cast<VoruzaSelectionLibraryAsset>(selection)) {
            // A library choice without image ids is passed over, and the loop goes on to the next
            // selection.
            if (!library->selectedImageIDs() || library->selectedImageIDs()->empty())
                continue;
            const VoruzaAssetLibrary::Images none;
            // An empty map stands in for a missing library, so the lookup below finds nothing and
            // takes the warning branch.
            const auto& images = library->selectedItem() ? library->selectedItem()->images() : none;
            const auto found = images.find(library->selectedImageIDs()->front());
            if (found != images.end() && found->second) {
                const auto& element = *found->second;
                // The rendition is preferred; the element's own image is used when there is none.
                handedOver = addFile(element.rendition() ? element.rendition() : element.image());
            } else {
                ns::logWarning("The chosen library image is not in its library; nothing is placed for it.");
            }
            break;
        } else if (auto photo = std::dynamic_pointer_cast<VoruzaSelectionPhotoAsset>(selection)) {
            handedOver = handOver(
                [&photo](MYRImageSourceDelegate& receiver, const std::shared_ptr<TWKCommandResponder>& responder) {
                    receiver.addLumaroImage(photo->selectedItem(), responder);
                });
            break;
        } else if (auto page = std::dynamic_pointer_cast<VoruzaSelectionPackageAsset>(selection)) {
            const long index = page->selectedPageIndex();
            const auto* pages = page->selectedItem() ? &page->selectedItem()->pages() : nullptr;
            // Pages count from zero: in a package of 3 pages, indexes 0 to 2 place a page, while
            // -1 and 3 only log.
            if (pages && index >= 0 && static_cast<std::size_t>(index) < pages->size()) {
                handedOver = addFile((*pages)[static_cast<std::size_t>(index)]);
            } else {
                ns::logWarning("The chosen page is not in its package; nothing is placed for it.");
            }
            break;
        }
    }
    // Nothing on its way: no answer will come to end the pick.
    if (!handedOver)
        doneStrategy();
}
