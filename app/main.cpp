#include "analytics/RVQMobile.h"
#include "app/core/ZintelAppDelegate.h"
#include "app/desktop/DesktopPen.h"
#include "app/languagepacks/Dld.h"
#include "color/ui/VoruzaColorComponentViewController.h"
#include "device/STYStylusApplication.h"
#include "device/clipboard/VoruzaCloudClipboardDataService.h"
#include "device/clipboard/ui/VoruzaDeviceCloudClipboardViewController.h"
#include "device/kit/VoruzaDevice.h"
#include "device/plugins/com_fiftythree/VoruzaDevicePenVendorPlugin_com_fiftythree.h"
#include "device/plugins/com_wacom/VoruzaDevicePenVendorPlugin_com_wacom.h"
#include "device/plugins/net_adonit/VoruzaDevicePenVendorPlugin_net_adonit.h"
#include "kit/assets/TWKAssetKitInstallation.h"
#include "model/assets/photo/VoruzaPhotoSession.h"
#include "model/assets/psd/files/VoruzaAssetPSDFile.h"
#include "model/assets/psd/imageservice/VoruzaImageSession.h"
#include "model/auth/ims/VoruzaAuthIdentityManagementClient.h"
#include "model/auth/ims/VoruzaUXAuthIdentityManager.h"
#include "model/network/VoruzaViverorezevUession.h"
#include "model/storage/VoruzaStorageSession.h"
#include "model/storage/VoruzaNotificationSession.h"
#include "model/storage/dcx/VoruzaDCXXMPMetadata.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/graphics/Text.h"
#include "platform/host/DesktopHost.h"
#include "platform/host/SdlOnDemand.h"
#include "platform/host/URLOpener.h"
#include "platform/media/GstCamera.h"
#include "platform/media/GstMovieEngine.h"
#include "platform/net/CurlOnDemand.h"
#include "platform/security/Keychain.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/system/ImagePickerController.h"
#include "platform/ui/system/MoviePlayerController.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/profile/VoruzaPublishProfileEditController.h"
#include "publish/project/VoruzaPublishProjectCoverViewController.h"
#include "publish/project/VoruzaPublishProjectInfoViewController.h"
#include "publish/project/VoruzaPublishProjectViewController.h"
#include "publish/viewers/VoruzaPublishProjectDisplayViewController.h"
#include "publish/viewers/wip/VoruzaPublishWIPDisplayViewController.h"
#include "publish/viewers/zoom/GXZoomableImageView.h"
#include "ui/assets/VoruzaAssetBrowser.h"
#include "ui/assets/libraries/VoruzaDesignLibraryCollectionViewController.h"
#include "ui/assets/common/VoruzaUXCommon.h"
#include "ui/assets/files/VoruzaAssetBrowserContainerViewController.h"
#include "ui/assets/oneup/VoruzaCommonAssetOneUpViewController.h"
#include "ui/assets/psd/VoruzaStoragePSDMainViewController.h"
#include "ui/auth/VoruzaAuthStoryboards.h"
#include "ui/market/browser/VoruzaMarketSession.h"
#include "ui/market/details/VoruzaMarketAssetDetailsViewController.h"
#include "ui/photo/VoruzaPhotoCollectionsViewController.h"

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

void blockTerminationRequests()
{
    // A termination request that comes while start-up threads open waits for the application's entry to take it;
    // threads started from here on inherit the mask.
    sigset_t requests;
    sigemptyset(&requests);
    sigaddset(&requests, SIGTERM);
    sigaddset(&requests, SIGINT);
    pthread_sigmask(SIG_BLOCK, &requests, nullptr);
}

void startFontsAndKeychainAhead()
{
    // The text's font map is made ahead on a worker, and with it Fontconfig's set-up, on a thread of Pango's own,
    // which the launch's first change of the fonts (the device kit's) would otherwise wait for. The worker is made
    // before the libraries below load ahead, which hold up the making of a thread.
    ns::dispatch::async(ns::dispatch::globalQueue(), [] {
        (void)cg::sharedFontMap(); // made, and kept by the library: the launch's text takes it from there
    });
    // The keychain store's first read waits for the Secret Service, whose session bus may have to be started:
    // it is found meanwhile, while the registrations below and the window's start run.
    sec::Keychain::reachAhead();
}

// The sessions, factories, screens, seams and engines the program is made of, each registered or installed before
// the application starts.
void registerTheProgramsParts()
{
    // The analytics client's load-time step: it sees the launch and every move to the background.
    RVQMobile::runOnLoad();
    // Session classes are registered by explicit calls: a static library's link may drop static initialisers.
    VoruzaViverorezevUession::registerSessionClass();
    VoruzaStorageSession::registerSessionClass();
    VoruzaNotificationSession::registerSessionClass();
    VoruzaImageSession::registerSessionClass();
    VoruzaPhotoSession::registerSessionClass();
    VoruzaMarketSession::registerSessionClass();
    VoruzaAssetPSDFile::registerAssetFactory();
    // Composite metadata is XMP, read from and written into component files through the metadata file framework.
    VoruzaDCXXMPMetadataFactory::registerFactory();
    // The gallery rows' covers open full screen when tapped.
    GXZoomableImageView::registerCoverView();
    // The facade opens the project viewer by its class name.
    VoruzaPublishProjectDisplayViewController::registerMaker();
    // And the work-in-progress viewer (the tool bar's comment button).
    VoruzaPublishWIPDisplayViewController::registerMaker();
    // The project editor's first screen, the module list, by its class name.
    VoruzaPublishRegisterProjectScreens();
    // Its last screen, the info form, by its class name: the module list's Next and the facade reach it.
    VoruzaPublishRegisterProjectInfoScreen();
    // Between them the cover picker, by its class name.
    VoruzaPublishRegisterProjectCoverScreen();
    // The settings' profile header opens the profile editor through the facade, by its class name.
    VoruzaPublishRegisterProfileEditScreen();
    // The pen menu lies below the colour screens and makes its colour node's content through this factory.
    VoruzaColorComponentViewController::registerPenMenuColorContent();
    // Its clipboard node's content is the clipboard browser, made here too; the page pastes what it picks.
    VoruzaDeviceCloudClipboardViewController::registerPenMenuClipboardContent();
    // The pen, its menu and the pen pasteboard reach the cloud clipboard through the clipboard-service seam.
    VoruzaCloudClipboardDataService::install();
    // The pen menu's nodes take their class-wide defaults before any is made.
    VoruzaDevice::defaultAppearance();
    // The pen makers' kits are not on this machine: their plug-ins start and never find a pen.
    VoruzaDevicePenVendorPlugin_com_fiftythree::registerFactoryEntry(FiftyThreePenKit::unavailable);
    VoruzaDevicePenVendorPlugin_net_adonit::registerFactoryEntry(AdonitPenKit::unavailable);
    VoruzaDevicePenVendorPlugin_com_wacom::registerFactoryEntry(WacomPenKit::unavailable);
    TWKInstallAssetKit();
    // The kit reaches the common interface's resources and fonts (the bundled faces) through its front.
    VoruzaUXCommon::installCommonResources();
    // The language packs' service answers every bundle's string lookup from the start.
    Dld::setShared(std::make_shared<Dld>());
    // The image sources' "My Files" opens the asset browser: its presenter, its first screen with the cloud
    // folder screen in it, the design libraries' list beside them, the photo albums and their grids, and the one-up
    // viewer they open items in.
    VoruzaAssetBrowserContainerViewController::registerScenes();
    VoruzaDesignLibraryCollectionViewController::registerScenes();
    VoruzaCommonAssetOneUpViewController::registerScenes();
    VoruzaMarketAssetDetailsViewController::registerScenes();
    VoruzaStoragePSDMainViewController::registerScenes();
    VoruzaPhotoCollectionsViewController::registerScenes();
    VoruzaUXAssetBrowserImpl::install();
    // Clips play and cameras show through GStreamer, which starts when the first clip or camera is asked for.
    ui::MoviePlayerController::setEngine(media::GstMovieEngine::create());
    ui::ImagePickerController::setCameraDevice(std::make_shared<media::GstCameraDevice>(media::deviceMonitorSources()));
}

void installIdentityAndPortfolio()
{
    // The keychain store and the identity client stand behind the identity seam before the application starts; the
    // store reads the keychain as it opens, by now from a Secret Service found during the window's start.
    VoruzaAuthIdentityManagementClient::install();
    VoruzaUXAuthIdentityManager::install();
    // The portfolio network's client, on the gateway of the identity environment, answers the community
    // gallery's search and its owners' lookups.
    (void)VoruzaPublishAPIClient::installShared();
    // The sign-in, linking and account screens, and the desktop's browser for the pages they open.
    VoruzaAuthStoryboards::install();
}

} // namespace

int main(int argc, char** argv)
{
    blockTerminationRequests();
    startFontsAndKeychainAhead();
    // curl, which the launch's first sessions call, and SDL, where a window is to open, are opened ahead, and the
    // window's GL driver loads after them: the program does not link them, so their trees of libraries are not loaded
    // before main. The loader opens one library at a time, and a thread made meanwhile waits for the load, as does a
    // lookup of a function: they load one after another, on one thread. SDL goes after curl, so that the window's
    // start, which sets up SDL's D-Bus as soon as SDL is there and looks up its functions, finds the loader free while
    // the driver's start connects to the display. Headless, curl loads once the first screen's pictures have their
    // threads.
    const bool windowed = desktop::DesktopHost::windowSystemNamed();
    if (windowed) {
        ns::loadCurlAhead();
        desktop::loadSdlAhead();
    }
    desktop::DesktopHost::prepare();
    registerTheProgramsParts();
    // The program's application is the shared one before the host starts, which asks the shared application
    // for its screen and would otherwise make a plain one: without the device kit's event hooks and the opener.
    auto application = STYStylusApplication::create();
    ui::Application::installSharedApplication(application);
    desktop::installURLOpener(*application);

    // With a display the application runs in a window, where the mouse, touches and the simulated pen draw;
    // without one it runs headless until it is asked to terminate. The window comes before the engine's first
    // context, so that the engine's GL is on the window's display and the process starts one GL stack.
    std::string failure;
    // The window opens first; its GL context is made on a thread of its own while the installs below and the
    // launch run, and is waited for on the run loop's first turn, before the first frame.
    std::unique_ptr<desktop::DesktopHost> host =
        desktop::DesktopHost::openWindow(&failure, desktop::HostDisplay::SharedWithEngine);
    if (host)
        host->beginFinish();
    // The screen has its scale now: the first screen's largest pictures are read meanwhile.
    ZintelAppDelegate::prefetchFirstScreenImages();
    if (!windowed)
        ns::loadCurlAhead();
    installIdentityAndPortfolio();
    const auto sayHeadless = [](const std::string& reason) {
        std::fprintf(stderr, "pelloc: no display (%s): running headless; Ctrl-C or SIGTERM stops it\n", reason.c_str());
    };
    std::shared_ptr<DesktopPen> pen;
    if (host) {
        pen = DesktopPen::install();
        host->setOtherInputHandler(pen->inputHandler());
        // A window whose context cannot be made is closed, and the application goes on headless.
        ns::RunLoop::performOnMainThread(
            [&host, sayHeadless] {
                std::string reason;
                if (host && !host->finishStart(&reason)) {
                    host.reset();
                    sayHeadless(reason);
                }
            },
            false, ns::RunLoopMode::Common);
    } else {
        sayHeadless(failure);
    }
    int status = ui::ApplicationMain([application] { return application; },
                                     ZintelAppDelegate::create(std::vector<std::string>(argv, argv + argc)));
    host.reset();
    // Everything was saved on the close path. The process-wide objects (the model with its engine views, the
    // engine's queues and coordinators) are not torn down one by one at exit, in an order none of them chose.
    std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
    // _Exit skips the leak check the sanitizer runs at exit; here it runs on what the session left unreachable,
    // and a leak ends the program with the check's own exit code.
    __lsan_do_leak_check();
#endif
    std::_Exit(status);
}
