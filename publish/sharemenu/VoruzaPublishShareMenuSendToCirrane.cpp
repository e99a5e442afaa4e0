#include "publish/sharemenu/VoruzaPublishShareMenuSendToCirrane.h"

#include "model/assets/VoruzaAssetFile.h"
#include "model/assets/VoruzaAssetFolder.h"
#include "model/assets/VoruzaAssetMimeTypes.h"
#include "model/assets/psd/files/VoruzaAssetPSDFile.h"
#include "model/assets/psd/composites/VoruzaPSDComposite.h"
#include "model/assets/psd/composites/VoruzaPSDCompositeMutableBranch.h"
#include "model/assets/psd/composites/VoruzaPSDConstants.h"
#include "model/assets/psd/layers/VoruzaPSDMutableLayerNode.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/storage/base/VoruzaDCXError.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/objects/Value.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/containers/AlertController.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/kernel/Window.h"
#include "publish/kit/base/GXAlertUtilities.h"
#include "publish/sharemenu/VoruzaPublishShareMenuSupport.h"

#include <cctype>
#include <filesystem>
#include <limits>
#include <random>

using voruzapublishsharemenu::imageOf;
using voruzapublishsharemenu::kitText;
using voruzapublishsharemenu::valueOf;

namespace {

using Commands = VoruzaPublishShareMenuSendToCommands;

const char* const kCopyFailedMessage = "IDS_SHARE_MENU_ERROR_MESSAGE_COPY_TO_CIRRANE_FAILED";
const char* const kCopyFailedTitle = "IDS_SHARE_MENU_ERROR_TITLE_COPY_TO_CIRRANE_FAILED";
const char* const kFullStorageMessage = "IDS_SHARE_MENU_ERROR_MESSAGE_INSUFFICIENT_STORAGE";

ns::ErrorPtr copyFailed(const char* messageKey)
{
    return voruzapublishsharemenu::NSCommandFailed(messageKey, "Upload Failed message", kCopyFailedTitle,
                                                   "Upload Failed title", nullptr);
}

std::uint32_t randomPart()
{
    static std::random_device device;
    return std::uint32_t(device()) % 100000;
}

std::string lowered(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Whether one line is "<name>[_<digits>].<extension>" (already lower-cased), and the digits' value (0 without).
// Values past the 32-bit signed range count as no match.
std::optional<std::int64_t> numberOfLine(const std::string& line, const std::string& name, const std::string& tail)
{
    if (line.size() < name.size() + tail.size() || line.compare(0, name.size(), name) != 0 ||
        line.compare(line.size() - tail.size(), tail.size(), tail) != 0)
        return std::nullopt;
    const std::string middle = line.substr(name.size(), line.size() - name.size() - tail.size());
    if (middle.empty())
        return 0;
    if (middle.size() < 2 || middle[0] != '_')
        return std::nullopt;
    std::int64_t value = 0;
    for (std::size_t i = 1; i < middle.size(); ++i) {
        const char c = middle[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
    }
    return value;
}

bool insideTemporaryFolder(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ignored; // a path that does not resolve is treated as outside
    const fs::path temp = fs::weakly_canonical(ns::FileManager::defaultManager()->temporaryDirectory(), ignored);
    const fs::path target = fs::weakly_canonical(path, ignored);
    if (temp.empty() || target.empty() || target == temp)
        return false;
    auto t = temp.begin();
    auto p = target.begin();
    for (; t != temp.end(); ++t, ++p)
        if (p == target.end() || *t != *p)
            return false;
    return p != target.end();
}

} // namespace

// The action.

VoruzaPublishShareMenuSendingAction::VoruzaPublishShareMenuSendingAction(std::string destination,
                                                                         std::string offlineTitleKey,
                                                                         std::string runningMessageKey)
    : VoruzaPublishShareMenuStoringAction(std::move(destination)), offlineTitleKey_(std::move(offlineTitleKey)),
      runningMessageKey_(std::move(runningMessageKey))
{
}

void VoruzaPublishShareMenuSendingAction::runAction()
{
    auto menu = VoruzaPublishShareMenu::sharedInstance();
    if (!menu->showAlertIfNotOnline(kitText(offlineTitleKey_, "No network connection"), std::string()))
        return;
    std::weak_ptr<VoruzaPublishShareMenuSendingAction> weak = shared_from_this();
    menu->shareDestinationChosen(destination(), [weak](bool goOn) {
        auto self = weak.lock();
        if (!self || !goOn)
            return;
        auto auth = VoruzaUXAuthManager::sharedManager();
        if (auth && auth->isAuthenticated())
            self->runActionInternal();
        else
            self->signIn();
    });
}

void VoruzaPublishShareMenuSendingAction::signIn()
{
    createWindow();
    auto auth = VoruzaUXAuthManager::sharedManager();
    if (!auth) {
        signInFailure();
        return;
    }
    std::weak_ptr<VoruzaPublishShareMenuSendingAction> weak = shared_from_this();
    auto later = [weak](void (VoruzaPublishShareMenuSendingAction::*step)()) {
        ns::RunLoop::main().performBlock(
            [weak, step] {
                if (auto self = weak.lock())
                    ((*self).*step)();
            },
            ns::RunLoopMode::Common);
    };
    auth->login(
        window_->rootViewController(),
        [later](const std::shared_ptr<VoruzaAuthUserProfile>&) {
            later(&VoruzaPublishShareMenuSendingAction::signInSuccess);
        },
        [later](const ns::ErrorPtr&) { later(&VoruzaPublishShareMenuSendingAction::signInFailure); });
}

void VoruzaPublishShareMenuSendingAction::signInSuccess()
{
    destroyWindow();
    runActionInternal();
}

void VoruzaPublishShareMenuSendingAction::signInFailure()
{
    destroyWindow();
}

void VoruzaPublishShareMenuSendingAction::createWindow()
{
    if (window_)
        return;
    auto screen = ui::Screen::mainScreen();
    window_ = ui::Window::create(screen ? screen->bounds() : ui::Rect{});
    window_->setBackgroundColor(ui::Color{0, 0, 0, 0});
    window_->setWindowLevel(ui::WindowLevelNormal);
    window_->setRootViewController(ui::ViewController::create());
    window_->makeKeyAndVisible();
}

void VoruzaPublishShareMenuSendingAction::destroyWindow()
{
    if (!window_)
        return;
    window_->setHidden(true);
    window_.reset();
}

void VoruzaPublishShareMenuSendingAction::runActionInternal()
{
    auto menu = VoruzaPublishShareMenu::sharedInstance();
    if (uploading_) {
        if (auto presenter = menu->presentingViewController())
            presenter->presentViewController(GXAlertUtilities::okButtonAlertControllerWithTitle(
                                                 std::string(),
                                                 kitText(runningMessageKey_, "A share of this kind is already running"),
                                                 ui::AlertControllerStyle::Alert),
                                             true);
        return;
    }
    auto items = menu->shareItemsForDestination(destination());
    if (!items || items->empty())
        return;
    items_ = std::move(*items);
    menu->shareStarted(destination());
    uploading_ = true;
    index_ = 0;
    sendNextFile();
}

void VoruzaPublishShareMenuSendingAction::sendNextFile()
{
    if (index_ >= items_.size()) {
        finishSuccessfully(true, nullptr);
        return;
    }
    auto responder = VoruzaPublishShareMenuCommandResponder::withTarget(
        shared_from_this(), &VoruzaPublishShareMenuSendingAction::result, &VoruzaPublishShareMenuSendingAction::fault);
    const VoruzaPublishShareItem item = items_[index_++];
    sendItem(item, responder);
}

void VoruzaPublishShareMenuSendingAction::result(const std::any&)
{
    sendNextFile();
}

void VoruzaPublishShareMenuSendingAction::fault(const ns::ErrorPtr& error)
{
    finishSuccessfully(false, error);
}

void VoruzaPublishShareMenuSendingAction::finishSuccessfully(bool success, const ns::ErrorPtr& error)
{
    const VoruzaPublishShareItems items = std::move(items_);
    items_.clear();
    uploading_ = false;
    (void)VoruzaPublishShareMenu::sharedInstance()->shareCompleted(
        success, items, nullptr, destination(), error); // these shares show no closing screen of the host's
}

VoruzaPublishShareMenuSendToCirraneAction::VoruzaPublishShareMenuSendToCirraneAction()
    : VoruzaPublishShareMenuSendingAction(kVoruzaPublishShareMenuDestinationCopyQJ,
                                          "IDS_SHARE_MENU_ERROR_TITLE_NO_NETWORK_FOR_CIRRANE_COPY",
                                          "IDS_SHARE_MENU_SEND_TO_CIRRANE_MULTIPLE_COPY_ERROR_MESSAGE")
{
}

void VoruzaPublishShareMenuSendToCirraneAction::sendItem(const VoruzaPublishShareItem& item,
                                                         const VoruzaPublishShareMenuResponderPtr& responder)
{
    if (useSaveToPSD())
        VoruzaPublishShareMenuSendToCommands::sendPSDToCirrane(item, responder);
    else
        VoruzaPublishShareMenuSendToCommands::sendToCirrane(item, responder);
}

void VoruzaPublishShareMenuSendToCirraneAction::result(const std::any& object)
{
    if (auto* error = std::any_cast<ns::ErrorPtr>(&object); error && *error) {
        finishSuccessfully(false, *error);
        return;
    }
    if (auto* answer = std::any_cast<ns::DictionaryPtr>(&object); answer && *answer) {
        const ns::Value completed = (*answer)->objectForKey(kVoruzaPublishShareMenuKeyCompleted);
        if (completed.isBool() && completed.boolValue()) {
            sendNextFile();
            return;
        }
    }
    finishSuccessfully(false, nullptr);
}

// The commands.

std::string VoruzaPublishShareMenuSendToCommands::itemName(const VoruzaPublishShareItem& item)
{
    std::string name = valueOf<std::string>(item, kVoruzaPublishShareMenuItemKeyName).value_or("Untitled");
    for (char& c : name)
        // A line break too: the free-name search matches line by line, so a name across lines never finds itself.
        if (c == '/' || c == '\0' || c == '\n' || c == '\r')
            c = '_';
    return name;
}

std::string VoruzaPublishShareMenuSendToCommands::tempImageFilename(const std::string& name,
                                                                    const std::string& extension)
{
    return tempDirectoryName(name) + "." + extension;
}

std::string VoruzaPublishShareMenuSendToCommands::tempDirectoryName(const std::string& name)
{
    std::string part = name;
    for (char& c : part)
        // A line break too: the free-name search matches line by line, so a name across lines never finds itself.
        if (c == '/' || c == '\0' || c == '\n' || c == '\r')
            c = '_';
    return part + std::to_string(randomPart());
}

Commands::OptPath
VoruzaPublishShareMenuSendToCommands::saveSharePNGImageFileFromShareItem(const VoruzaPublishShareItem& item)
{
    auto image = imageOf(item);
    if (!image)
        return std::nullopt;
    return saveSharePNGImageFileFromImage(*image, tempImageFilename(itemName(item), "png"));
}

Commands::OptPath VoruzaPublishShareMenuSendToCommands::saveSharePNGImageFileFromImage(const cg::Image& image,
                                                                                       const std::string& filename)
{
    std::vector<std::uint8_t> png;
    try {
        png = cg::encodeImage(image, cg::ImageType::PNG);
    } catch (const std::exception& e) {
        // An image the encoder refuses is an item that cannot be sent; the caller reports it.
        ns::logError(std::string("share copy: the page does not encode as PNG: ") + e.what());
        return std::nullopt;
    }
    return saveShareDataFromData(ns::Data(png.data(), png.size()), filename);
}

Commands::OptPath VoruzaPublishShareMenuSendToCommands::saveShareDataFromData(const ns::Data& data,
                                                                              const std::string& filename)
{
    auto files = ns::FileManager::defaultManager();
    const std::string path = files->temporaryDirectory() + "/" + filename;
    if (files->fileExistsAtPath(path))
        files->removeItemOrLog(path);
    ns::ErrorPtr error;
    if (!files->writeData(data, path, true, &error)) {
        ns::logError("share copy: cannot write " + path + ": " + (error ? error->description() : std::string()));
        return std::nullopt;
    }
    return path;
}

void VoruzaPublishShareMenuSendToCommands::sendToCirrane(const VoruzaPublishShareItem& item, const Responder& responder)
{
    OptPath url;
    std::string type, extension;
    if (imageOf(item)) {
        url = saveSharePNGImageFileFromShareItem(item);
        type = kVoruzaMimeTypePNG;
        extension = "png";
    }
    if (auto data = valueOf<ns::Data>(item, kVoruzaPublishShareMenuItemKeyData)) {
        if (url)
            ns::FileManager::defaultManager()->removeItemOrLog(*url);
        url = saveShareDataFromData(*data, tempImageFilename(itemName(item), "png"));
        type = valueOf<std::string>(item, kVoruzaPublishShareMenuItemKeyDataType).value_or(std::string());
        extension = valueOf<std::string>(item, kVoruzaPublishShareMenuItemKeyDataExtension).value_or(std::string());
    }
    if (!url) {
        // Nothing that could be sent: the copy ends here rather than waiting for an answer that never comes.
        ns::logError("share copy: the item holds nothing to send");
        presentError(copyFailed(kCopyFailedMessage));
        cleanup(std::nullopt, nullptr, responder, false, nullptr);
        return;
    }
    obtainFilenameAsyncForFolder(VoruzaAssetFolder::getRootOrderedByField(0, 0), {}, url, item, extension, type,
                                 nullptr, responder, Conflict::First);
}

void VoruzaPublishShareMenuSendToCommands::sendPSDToCirrane(const VoruzaPublishShareItem& item,
                                                            const Responder& responder)
{
    OptPath url;
    CompositePtr composite;
    if (imageOf(item))
        url = saveSharePNGImageFileFromShareItem(item);
    else if (auto own = valueOf<CompositePtr>(item, kVoruzaPublishShareMenuItemKeyData); own && *own)
        composite = *own;
    if (!url && !composite) {
        // As above: an item with nothing to send ends the copy unfinished.
        ns::logError("share copy: the item holds neither a picture nor a layered document");
        presentError(copyFailed(kCopyFailedMessage));
        cleanup(std::nullopt, nullptr, responder, false, nullptr);
        return;
    }
    obtainFilenameAsyncForFolder(VoruzaAssetFolder::getRootOrderedByField(0, 0), {}, url, item, "psd",
                                 kVoruzaMimeTypeTamsor, composite, responder, Conflict::First);
}

std::vector<std::int64_t> VoruzaPublishShareMenuSendToCommands::numberedConflicts(const std::vector<std::string>& names,
                                                                                  const std::string& name,
                                                                                  const std::string& extension)
{
    const std::string plain = lowered(name), tail = "." + lowered(extension);
    std::vector<std::int64_t> numbers;
    for (const std::string& entry : names) {
        const std::string low = lowered(entry);
        // Anchors match at line ends: any line of a name may take a number.
        std::size_t start = 0;
        while (start <= low.size()) {
            std::size_t end = low.find_first_of("\r\n", start);
            if (end == std::string::npos)
                end = low.size();
            if (auto n = numberOfLine(low.substr(start, end - start), plain, tail)) {
                numbers.push_back(*n);
                break;
            }
            start = end + 1;
        }
    }
    return numbers;
}

std::string VoruzaPublishShareMenuSendToCommands::resolveConflicts(const std::vector<std::int64_t>& numbers,
                                                                   const std::string& preferredFilename,
                                                                   const std::string& extension)
{
    std::int64_t n = 0;
    std::vector<std::int64_t> sorted = numbers;
    std::sort(sorted.begin(), sorted.end());
    for (std::int64_t taken : sorted)
        if (taken == n)
            ++n;
        else if (taken > n)
            break;
    const std::string base = n == 0 ? preferredFilename : preferredFilename + "_" + std::to_string(n);
    return base + "." + extension;
}

void VoruzaPublishShareMenuSendToCommands::obtainFilenameAsyncForFolder(
    const std::shared_ptr<VoruzaAssetFolder>& folder, std::vector<std::int64_t> numbers, const OptPath& url,
    const VoruzaPublishShareItem& item, const std::string& extension, const std::string& type,
    const CompositePtr& composite, const Responder& responder, Conflict conflict)
{
    const std::string name = itemName(item);
    if (folder && folder->hasNextPage()) {
        folder->getNextPage(
            100,
            [=](const VoruzaAssetFolder::Records& records, std::size_t) {
                std::vector<std::string> names;
                for (const auto& record : records)
                    if (record)
                        names.push_back(record->name());
                std::vector<std::int64_t> more = numbers;
                for (std::int64_t n : numberedConflicts(names, name, extension))
                    more.push_back(n);
                obtainFilenameAsyncForFolder(folder, std::move(more), url, item, extension, type, composite, responder,
                                             conflict);
            },
            [=](const ns::ErrorPtr& error) {
                // A listing refused at once answers on a later turn too, as every page does.
                ns::RunLoop::main().performBlock(
                    [=] {
                        ns::logError("share copy: the root folder's listing failed: " +
                                     (error ? error->description() : std::string()));
                        presentError(copyFailed(kCopyFailedMessage));
                        // The temporary data goes as after any other failure; the responder hears the listing
                        // error.
                        if (url)
                            ns::FileManager::defaultManager()->removeItemOrLog(*url);
                        if (responder)
                            responder->fault(error);
                    },
                    ns::RunLoopMode::Common);
            });
        return;
    }
    sendOrCreateOnServer(url, resolveConflicts(numbers, name, extension), item, type, composite, responder, conflict);
}

void VoruzaPublishShareMenuSendToCommands::sendOrCreateOnServer(const OptPath& url,
                                                                const std::string& validatedFilename,
                                                                const VoruzaPublishShareItem& item,
                                                                const std::string& type, const CompositePtr& composite,
                                                                const Responder& responder, Conflict conflict)
{
    if (type != kVoruzaMimeTypeTamsor) {
        performSendWithURL(url.value_or(std::string()), validatedFilename, type, responder);
        return;
    }
    if (composite) {
        pushPSDCompositeWithShareItem(item, composite, validatedFilename, url, responder, conflict);
        return;
    }
    createAndPushPSDWithShareItem(item, validatedFilename, url.value_or(std::string()), responder);
}

void VoruzaPublishShareMenuSendToCommands::performSendWithURL(const std::string& url,
                                                              const std::string& validatedFilename,
                                                              const std::string& type, const Responder& responder)
{
    (void)VoruzaAssetFile::create(
        validatedFilename, VoruzaAssetFolder::getRootOrderedByField(0, 0), url, type, nullptr,
        [url, responder](const VoruzaAssetFile::Ptr&) { cleanup(url, nullptr, responder, true, nullptr); },
        [url, responder] { cleanup(url, nullptr, responder, false, nullptr); },
        [url, responder](const ns::ErrorPtr& error) {
            cleanup(url, nullptr, responder, false, error);
        }); // the outcome arrives through the blocks
}

void VoruzaPublishShareMenuSendToCommands::createAndPushPSDWithShareItem(const VoruzaPublishShareItem& item,
                                                                         const std::string& validatedFileName,
                                                                         const std::string& fromImageFileAtURL,
                                                                         const Responder& responder)
{
    const std::string folder =
        ns::FileManager::defaultManager()->temporaryDirectory() + "/" + tempDirectoryName(itemName(item));
    const std::string psdPath = "/files/" + validatedFileName;
    const cg::Size size = imageOf(item) ? imageOf(item)->size() : cg::Size{};
    auto composite =
        VoruzaPSDComposite::compositeWithName(validatedFileName, folder, cg::Rect(0, 0, size.width, size.height));
    ns::ErrorPtr error;
    auto branch = composite ? composite->current() : nullptr;
    if (!branch) {
        cleanup(fromImageFileAtURL, composite, responder, false, copyFailed(kCopyFailedMessage));
        return;
    }
    auto layer = VoruzaPSDMutableLayerNode::layerNodeWithName(std::string("Background"), 2);
    auto added = branch->addLayer(*layer, nullptr);
    if (!added ||
        !branch->updatePixelsOf(*added, cg::Point{0, 0}, fromImageFileAtURL, VoruzaPSDFileHandoff::Copy, &error)) {
        cleanup(fromImageFileAtURL, composite, responder, false, error ? error : copyFailed(kCopyFailedMessage));
        return;
    }
    composite->setPsdHref(psdPath);
    if (!composite->commitChangesWithError(&error)) {
        cleanup(fromImageFileAtURL, composite, responder, false, error);
        return;
    }
    pushPSDComposite(composite, item, fromImageFileAtURL, responder, Conflict::First);
}

void VoruzaPublishShareMenuSendToCommands::pushPSDCompositeWithShareItem(const VoruzaPublishShareItem& item,
                                                                         const CompositePtr& composite,
                                                                         const std::string& validatedFileName,
                                                                         const OptPath& url, const Responder& responder,
                                                                         Conflict conflict)
{
    composite->setPsdHref("/files/" + validatedFileName);
    ns::ErrorPtr error;
    if (!composite->commitChangesWithError(&error)) {
        cleanup(url, composite, responder, false, error);
        return;
    }
    pushPSDComposite(composite, item, url, responder, conflict);
}

void VoruzaPublishShareMenuSendToCommands::pushPSDComposite(const CompositePtr& composite,
                                                            const VoruzaPublishShareItem& item,
                                                            const OptPath& fromImageFileAtURL,
                                                            const Responder& responder, Conflict conflict)
{
    const OptPath url = fromImageFileAtURL;
    auto onMain = [](std::function<void()> step) {
        ns::RunLoop::main().performBlock(std::move(step), ns::RunLoopMode::Common);
    };
    (void)VoruzaAssetPSDFile::createWithPSDComposite(
        composite, false, [](double) {},
        [=](const VoruzaAssetPSDFile::Ptr&) { onMain([=] { cleanup(url, composite, responder, true, nullptr); }); },
        [=] { onMain([=] { cleanup(url, composite, responder, false, nullptr); }); },
        [=](const ns::ErrorPtr& error) {
            onMain([=] {
                if (error && error->domain() == VoruzaDCXErrorDomain &&
                    error->code() == VoruzaDCXErrorCompositeAlreadyExists && conflict == Conflict::First) {
                    // A file took the name after the search: search again and send under the new free name,
                    // never over what is there now.
                    obtainFilenameAsyncForFolder(VoruzaAssetFolder::getRootOrderedByField(0, 0), {}, url, item, "psd",
                                                 kVoruzaMimeTypeTamsor, composite, responder, Conflict::Second);
                    return;
                }
                cleanup(url, composite, responder, false, error);
            });
        }); // the outcome arrives through the blocks
}

void VoruzaPublishShareMenuSendToCommands::removeLocalStorage(const CompositePtr& comp)
{
    if (!comp)
        return;
    const auto dcx = comp->dcxComposite();
    const auto folder = dcx ? dcx->path() : std::nullopt;
    if (folder && !insideTemporaryFolder(*folder)) {
        ns::logWarning("share: kept the composite at " + *folder + ", which lies outside the temporary folder");
        return;
    }
    ns::ErrorPtr removeError;
    if (!comp->removeLocalStorage(&removeError))
        ns::logWarning("share: the composite's local folder stays: " +
                       (removeError ? removeError->description() : std::string()));
}

void VoruzaPublishShareMenuSendToCommands::cleanup(const OptPath& url, const CompositePtr& comp,
                                                   const Responder& responder, bool completed,
                                                   const ns::ErrorPtr& error)
{
    auto files = ns::FileManager::defaultManager();
    if (url && !url->empty() && files->fileExistsAtPath(*url)) {
        if (insideTemporaryFolder(*url))
            files->removeItemOrLog(*url);
        else
            ns::logWarning("share copy: kept " + *url + ", which lies outside the temporary folder");
    }
    removeLocalStorage(comp);
    if (error) {
        // The alert says only that the copy failed; the cause stays in the log.
        ns::logError("share copy: " + error->description());
        const bool full = error->domain() == VoruzaAssetErrorDomain && error->code() == VoruzaAssetErrorExceedsQuota;
        presentError(copyFailed(full ? kFullStorageMessage : kCopyFailedMessage));
        if (responder)
            responder->fault(error);
        return;
    }
    if (responder)
        responder->result(
            std::any(ns::Dictionary::create({{kVoruzaPublishShareMenuKeyCompleted, ns::Value(completed)}})));
}
