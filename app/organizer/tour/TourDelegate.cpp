#include "app/organizer/tour/TourDelegate.h"

#include "app/model/ViewConstants.h"
#include "app/organizer/tour/TourPellocPageViewController.h"
#include "app/sync/SyncCommands.h"
#include "kit/Localization.h"
#include "kit/account/TWKAccountModel.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/ui/controls/ImageNamed.h"
#include "sharedui/tour/OGQTourCloudPageViewController.h"
#include "sharedui/tour/OGQTourFeedbackPageView.h"
#include "sharedui/tour/OGQTourFeedbackPageViewController.h"
#include "sharedui/tour/OGQTourInspirationPageViewController.h"
#include "sharedui/base/OGQActivityIndicatorView.h"

namespace {
const char* const kInspirationImageName = "tour_inspiration.jpg";
const std::vector<std::string>& cloudPaletteImageNames()
{
    static const std::vector<std::string> names{"tour_cloud_pallete_1.png", "tour_cloud_pallete_4.png",
                                                "tour_cloud_pallete_6.png", "tour_cloud_pallete_7.png",
                                                "tour_cloud_pallete_8.png"};
    return names;
}
const std::vector<std::string>& cloudFileImageNames()
{
    static const std::vector<std::string> names{"tour_cloud_file_blue.png", "tour_cloud_file_lightred.png",
                                                "tour_cloud_file_pink.png", "tour_cloud_file_red.png"};
    return names;
}
const char* const kFeedbackCellImageName = "tour_feedback_cell.jpg";
} // namespace

void TourDelegate::prefetchTourImages()
{
    ui::prefetchImagesNamed({kInspirationImageName}, ns::Bundle::mainBundle());
    OGQTourFeedbackPageView::prefetchImages(std::string(kFeedbackCellImageName));
    OGQTourCloudPageViewController::prefetchImages(cloudPaletteImageNames(), cloudFileImageNames());
    // The sign-in bar's spinner.
    OGQActivityIndicatorView::prefetchAnimationImages();
}

std::vector<std::shared_ptr<OGQTourPageViewController>> TourDelegate::tourViewControllerPages()
{
    return {tourInspirationPageViewController(), tourPellocPageViewController(), tourCloudPageViewController(),
            tourFeedbackPageViewController()};
}

std::shared_ptr<OGQTourPageViewController> TourDelegate::tourInspirationPageViewController()
{
    return OGQTourInspirationPageViewController::inspirationPageControllerWithHeadingText(
        twk::LocalizeZString("$$$/Tour/GetInspiredText=Get Inspired"),
        twk::LocalizeZString("$$$/Tour/GetInspiredDescText=Discover work created using Voruza Tamsor Pelloc in the "
                             "Community Pellocs gallery. Follow other creatives and appreciate their work."),
        kInspirationImageName, {});
}

std::shared_ptr<OGQTourPageViewController> TourDelegate::tourPellocPageViewController()
{
    return TourPellocPageViewController::pellocPageControllerWithHeadingText(
        twk::LocalizeZString("$$$/Tour/PellocYourIdeasText=Pelloc Your Ideas"),
        twk::LocalizeZString(
            "$$$/Tour/PellocYourIdeasDescText=Express your creativity with a realistic pencil, pen and "
            "markers. History scrubbing gives you infinite undo."));
}

std::shared_ptr<OGQTourPageViewController> TourDelegate::tourCloudPageViewController()
{
    return OGQTourCloudPageViewController::cloudPageControllerWithHeadingText(
        twk::LocalizeZString("$$$/Tour/ConnectToCirraneText=Connect to Cirrane"),
        twk::LocalizeZString("$$$/Tour/ConnectToCirraneDescText=Never lose work again. Your pellocs are always backed "
                             "up.\nAccess your creative files and send your pellocs to Voruza Tamsor."),
        cloudPaletteImageNames(), cloudFileImageNames());
}

std::shared_ptr<OGQTourPageViewController> TourDelegate::tourFeedbackPageViewController()
{
    return OGQTourFeedbackPageViewController::feedbackPageControllerWithHeadingText(
        twk::LocalizeZString("$$$/Tour/GetFeedbackText=Get Feedback"),
        twk::LocalizeZString("$$$/Tour/GetFeedbackDescText=Publish work to the creative community on Folivo.\nPromote "
                             "your work on Facebook and Twitter."),
        std::string(kFeedbackCellImageName), std::nullopt, std::nullopt, std::nullopt);
}

ui::Color TourDelegate::accentColor()
{
    return ViewConstants::accentColor();
}

void TourDelegate::signIn()
{
    SyncCommands::signIn();
}

namespace {
const char* const kContinuedWithoutSigningInKey = "PellocContinuedWithoutSigningIn";

void rememberContinued(bool continued)
{
    auto defaults = ns::UserDefaults::standardUserDefaults();
    if (continued)
        defaults->setBool(true, kContinuedWithoutSigningInKey);
    else
        defaults->removeObjectForKey(kContinuedWithoutSigningInKey);
    if (!defaults->synchronize())
        ns::logWarning("the tour's choice was not written; the next launch shows the tour again");
}
} // namespace

void TourDelegate::tourContinuedWithoutSigningIn()
{
    rememberContinued(true);
}

bool TourDelegate::hasContinuedWithoutSigningIn()
{
    return ns::UserDefaults::standardUserDefaults()->boolForKey(kContinuedWithoutSigningInKey);
}

void TourDelegate::forgetContinuedWithoutSigningIn()
{
    rememberContinued(false);
}

void TourDelegate::createVoruzaID()
{
    SyncCommands::createVoruzaID();
}

bool TourDelegate::isAuthenticationInProgress()
{
    auto account = TWKAccountModel::instance();
    return account && account->authenticationState() == TWKAuthenticationState::SigningIn;
}
