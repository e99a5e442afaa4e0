/*
 * Turns pen copy and paste gestures into transfers through the general pasteboard and, for a pen
 * linked to an account, the cloud. Recognisers are put on views when a cloud-capable pen connects
 * and call the two gesture handlers. A copy asks the delegate on a worker, picks its type on the
 * main queue, then waits and fetches the item on a worker again; the item is stored locally before
 * any upload. A paste uses the local copy if one was made since the pen connected, and otherwise
 * turns to the cloud. Prompt flags keep the same alert from coming up on each copy.
 */
#include "device/clipboard/VoruzaDevicePenCloudPasteboard.h"

#include "device/clipboard/VoruzaDevicePenCopyPasteGestureRecognizer.h"
#include "device/kit/core/VoruzaClipboardDataService.h"
#include "device/kit/core/VoruzaDeviceBundleManager.h"
#include "device/kit/core/VoruzaDeviceHub.h"
#include "device/kit/core/VoruzaDevicePenPasteboardItem.h"
#include "device/pen/VoruzaDevicePen.h"
#include "device/pen/VoruzaDevicePenManager.h"
#include "device/pen/VoruzaDevicePenTouch.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/archives/KeyedArchive.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/ui/system/Pasteboard.h"
#include "platform/ui/kernel/Touch.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/kernel/Window.h"

#include <chrono>

namespace {

using namespace std::chrono_literals;

constexpr const char* kConnectionStatusNotification = "VoruzaDevicePenDidChangeConnectionStatus";
constexpr long kConnected = 2;
// Time from the start of the flash to the request for the item. The flash rises for 50 ms and
// fades for 1 s, so it is still fading when the delegate is asked.
constexpr ns::Clock::Duration kCopyWait = 500ms;

std::string text(const std::string& key)
{
    return VoruzaDeviceBundleManager::localizedString(key);
}

std::string textWithName(const std::string& key, const std::string& name)
{
    return ns::formatLocalized(text(key), "%@", {name});
}

// Queues the block even when the caller is already on the main thread, so it runs after the
// caller's current work and not inside it.
void penCloudPasteboardOnMain(std::function<void()> block)
{
    ns::dispatch::async(ns::dispatch::mainQueue(), std::move(block));
}

// Looked up afresh at each use and can be null, so callers test it first.
VoruzaDeviceHub* hub()
{
    return VoruzaDeviceHub::installed();
}

} // namespace

// The way to make a pasteboard: init() takes a weak pointer to the object, which exists only once
// a shared_ptr owns it. Inside the constructor that pointer would be empty and no observer would
// ever reach the object.
std::shared_ptr<VoruzaDevicePenCloudPasteboard>
VoruzaDevicePenCloudPasteboard::initWithWindow(std::shared_ptr<ui::Window> window,
                                               std::shared_ptr<VoruzaDevicePenManager> penManager)
{
    auto pasteboard = std::make_shared<VoruzaDevicePenCloudPasteboard>(std::move(window), std::move(penManager));
    pasteboard->init();
    return pasteboard;
}

VoruzaDevicePenCloudPasteboard::VoruzaDevicePenCloudPasteboard(std::shared_ptr<ui::Window> window,
                                                               std::shared_ptr<VoruzaDevicePenManager> penManager)
    : window_(std::move(window)), penManager_(std::move(penManager))
{
}

void VoruzaDevicePenCloudPasteboard::init()
{
    VoruzaDevicePenPasteboardItem::registerArchiveClass();
    // The starting status is the base for the first comparison in penConnectionChangeHandler, so a
    // notice that merely repeats it does nothing.
    lastConnectionStatus_ = penManager_ ? penManager_->connectionStatus() : 0;
    // The observers hold the pasteboard weakly: a strong pointer kept by the notification center
    // would stop the destructor, which is where they are removed, from ever running.
    std::weak_ptr<VoruzaDevicePenCloudPasteboard> weak = weak_from_this();
    auto& center = ns::NotificationCenter::defaultCenter();
    center.addObserver(this, kConnectionStatusNotification, nullptr, [weak](const ns::Notification&) {
        if (auto self = weak.lock())
            self->penConnectionChangeHandler();
    });
    // Signing in or out changes what the user could be told, so both prompts may show again on the
    // next copy.
    auto clearBoth = [weak](const ns::Notification&) {
        if (auto self = weak.lock()) {
            self->signInPromptShown_ = false;
            self->offlinePromptShown_ = false;
        }
    };
    center.addObserver(this, VoruzaAuthManagerLoggedInNotification, nullptr, clearBoth);
    center.addObserver(this, VoruzaAuthManagerLoggedOutNotification, nullptr, clearBoth);
    // A change of network in either direction allows one new offline alert; the sign-in flag is
    // left as it is, since the network does not affect it.
    auto clearOffline = [weak](const ns::Notification&) {
        if (auto self = weak.lock())
            self->offlinePromptShown_ = false;
    };
    center.addObserver(this, VoruzaNetworkReachabilityOnlineNotification, nullptr, clearOffline);
    center.addObserver(this, VoruzaNetworkReachabilityOfflineNotification, nullptr, clearOffline);
    if (!VoruzaNetworkReachability::sharedNetworkReachability()->startNotifier())
        ns::log(ns::LogLevel::Warning, "pen pasteboard: the network's reachability is not watched");
}

VoruzaDevicePenCloudPasteboard::~VoruzaDevicePenCloudPasteboard()
{
    ns::NotificationCenter::defaultCenter().removeObserver(this);
}

// Reaches only the recognisers that exist now; later ones take enable_ in
// setupGestureRecognizerForView. Both gesture handlers test enable_ again, so a copy already
// handed to the worker can still be stopped there.
void VoruzaDevicePenCloudPasteboard::setEnable(bool enable)
{
    enable_ = enable;
    for (const auto& recognizer : recognizers_)
        recognizer->setEnabled(enable);
}

// The pen and the kit.

std::shared_ptr<VoruzaDevicePen> VoruzaDevicePenCloudPasteboard::connectedPen() const
{
    return penManager_ ? penManager_->connectedPen() : nullptr;
}

// Needs the hub, its clipboard support and a pen that supports the account, but not that the pen
// is linked. An unlinked pen therefore still gets recognisers, and currentCopyActionType can offer
// to link it.
bool VoruzaDevicePenCloudPasteboard::cloudCapable(const std::shared_ptr<VoruzaDevicePen>& pen) const
{
    auto* h = hub();
    return h && h->cloudSupportsClipboard() && pen && pen->isCirraneSupported();
}

void VoruzaDevicePenCloudPasteboard::penConnectionChangeHandler()
{
    const long status = penManager_ ? penManager_->connectionStatus() : 0;
    // The manager tells its status again when nothing changed (a scan that ends with the same pen in): the pen
    // session goes on, and its views keep their one recogniser each.
    if (status == lastConnectionStatus_)
        return;
    lastConnectionStatus_ = status;
    // A new connection starts a new session. The local copy and didCopy_ go together: with the
    // flag left set, currentPasteActionType would keep choosing a local copy that has just been
    // cleared. Statuses 0 and 1 take the recognisers off; other values leave them alone.
    if (status == kConnected) {
        clearLocalPasteboard();
        didCopy_ = false;
        signInPromptShown_ = false;
        offlinePromptShown_ = false;
        registerGestureRecognizers();
    } else if (status == 0 || status == 1) {
        unregisterGestureRecognizers();
    }
}

// Recognisers.

void VoruzaDevicePenCloudPasteboard::setupGestureRecognizerForView(const std::shared_ptr<ui::View>& view)
{
    if (!view)
        return;
    using Action = VoruzaDevicePenCopyPasteGestureRecognizer::TouchAction;
    // The actions hold the pasteboard weakly, because recognizers_ already owns the recogniser;
    // strong targets would make a cycle and neither would be freed.
    auto self = shared_from_this();
    auto recognizer = VoruzaDevicePenCopyPasteGestureRecognizer::initWithTarget(
        Action::weak(self, "copyGestureHandler:", &VoruzaDevicePenCloudPasteboard::copyGestureHandler),
        Action::weak(self, "pasteGestureHandler:", &VoruzaDevicePenCloudPasteboard::pasteGestureHandler));
    recognizer->setEnabled(enable_);
    // Kept in the list as well as on the view, since setEnable and both unregister methods find
    // recognisers only through it.
    recognizers_.push_back(recognizer);
    view->addGestureRecognizer(recognizer);
}

void VoruzaDevicePenCloudPasteboard::registerGestureRecognizers()
{
    if (!penManager_ || !cloudCapable(connectedPen()))
        return;
    for (const auto& view : penManager_->registeredViews())
        setupGestureRecognizerForView(view);
}

// The view is given a raw pointer, so the list must own the recogniser until the loop ends;
// clearing comes last. A recogniser whose view has gone needs no removal and is simply dropped.
void VoruzaDevicePenCloudPasteboard::unregisterGestureRecognizers()
{
    for (const auto& recognizer : recognizers_)
        if (auto view = recognizer->view())
            view->removeGestureRecognizer(recognizer.get());
    recognizers_.clear();
}

// Without a capable pen nothing is attached or remembered here. The view then gets its recogniser
// at the next connection, provided the pen manager lists it among its registered views.
void VoruzaDevicePenCloudPasteboard::registerViewWithPasteboard(const std::shared_ptr<ui::View>& view)
{
    if (cloudCapable(connectedPen()))
        setupGestureRecognizerForView(view);
}

void VoruzaDevicePenCloudPasteboard::unregisterViewWithPasteboard(const std::shared_ptr<ui::View>& view)
{
    // Takes off the first match only and returns at once, because erase invalidates the iterator.
    // A null view matches a recogniser whose own view is gone, which is then dropped from the list
    // without a call to the view.
    for (auto it = recognizers_.begin(); it != recognizers_.end(); ++it) {
        if ((*it)->view() == view) {
            if (view)
                view->removeGestureRecognizer(it->get());
            recognizers_.erase(it);
            return;
        }
    }
}

// Action types.

long VoruzaDevicePenCloudPasteboard::currentCopyActionType()
{
    auto pen = connectedPen();
    if (!cloudCapable(pen))
        return kActionTypeLocal;
    auto auth = VoruzaUXAuthManager::sharedManager();
    const bool linked = pen->isPenCirraneAccountConfigured();
    // A linked pen with a token never falls through to the sign-in prompt: it is cloud when online
    // and local when offline.
    if (linked && auth->accessToken()) {
        if (VoruzaNetworkReachability::sharedNetworkReachability()->isOnline())
            return kActionTypeCloud;
        // exchange returns the old value, so only the call that turns the flag from false to true
        // shows the alert. The copy goes on locally either way.
        if (!offlinePromptShown_.exchange(true))
            showAlert(kAlertOffline);
        return kActionTypeLocal;
    }
    if (linked && !signInPromptShown_) {
        signInPromptShown_ = true;
        showAlert(kAlertSignIn);
        return kActionTypeNone;
    }
    // This prompt is remembered on the pen and not in this object, so the resets in init and on
    // connection do not bring it back. The first copy stops at the alert; later ones are local.
    if (!linked) {
        if (pen->isResetLinkTessomPromptFlag())
            return kActionTypeLocal;
        showAlert(kAlertLinkPen);
        pen->setResetLinkTessomPromptFlag();
        return kActionTypeNone;
    }
    return kActionTypeLocal;
}

// didCopy_ wins over the cloud, and storeItem sets it for cloud copies too. After a copy made
// here, pastes read the local pasteboard until the next pen connects, even if a newer item is in
// the cloud.
long VoruzaDevicePenCloudPasteboard::currentPasteActionType()
{
    if (didCopy_)
        return kActionTypeLocal;
    auto pen = connectedPen();
    if (pen && pen->isCirraneSupported())
        return pen->isPenCirraneAccountConfigured() ? kActionTypeCloud : kActionTypeNone;
    return kActionTypeNone;
}

// Copy.

void VoruzaDevicePenCloudPasteboard::copyGestureHandler(const std::shared_ptr<ui::Touch>& touch)
{
    if (!touch)
        return;
    // View and position are read before leaving the gesture callback, because a touch keeps
    // changing as it moves and the worker runs later.
    std::shared_ptr<ui::View> view = touch->view();
    const ui::Point position = VoruzaDevicePenTouch::voruzaDevicePenLocationInView(*touch, view.get());
    auto self = shared_from_this();
    ns::dispatch::async(ns::dispatch::globalQueue(), [self, view, position] {
        auto delegate = self->pasteboardDelegate();
        if (!delegate || !self->enable_ || !delegate->pasteboard(*self, kActionCopy, position, view.get()))
            return;
        // The pen, the kit and the prompts are the main thread's. The wait is set there too, with the flash, so it
        // counts from the flash and not from whenever this worker next runs.
        ns::dispatch::sync(ns::dispatch::mainQueue(), [&] {
            // The type is fixed before the wait: if the network drops during those 500 ms, a cloud
            // copy still goes on as one.
            const long type = self->currentCopyActionType();
            if (type == kActionTypeNone)
                return;
            self->triggerCopyUserFeedbackChoreograhy();
            ns::dispatch::after(kCopyWait, ns::dispatch::globalQueue(), [self, delegate, view, position, type] {
                self->performCopy(*delegate, view, position, type);
            });
        });
    });
}

// Runs on a global queue. The delegate arrives as a reference, kept alive by the block that calls
// this. A local copy ends here, with the delegate told on this queue; a cloud copy reports only
// once the upload answers.
void VoruzaDevicePenCloudPasteboard::performCopy(VoruzaDevicePenPasteboardDelegate& delegate,
                                                 const std::shared_ptr<ui::View>& view, ui::Point position, long type)
{
    auto self = shared_from_this();
    auto item = delegate.pasteboardWillPerformCopyAction(*this, position, view.get(), type);
    // The delegate has already agreed to the copy, so a null item breaks its contract and throws
    // before the pasteboard is touched.
    if (!item)
        throw ns::GenericNamedException(
            "Error during copy flow",
            "No NSData content returned from pasteboard:willPerformCopyActionAtPosition:inView:type");
    // Done for both types and before the upload, so the item can be pasted here while the upload
    // is running or after it fails.
    storeItem(item, ui::Pasteboard::generalPasteboard());
    if (type == kActionTypeLocal) {
        showPenLEDCopySucceedFeedback();
        delegate.pasteboardDidFinishPerformAction(*this, kActionCopy, position, view.get(), kActionTypeLocal, item);
        return;
    }
    penCloudPasteboardOnMain([self, item, position, view] { self->finishCloudCopy(item, position, view); });
}

void VoruzaDevicePenCloudPasteboard::finishCloudCopy(const std::shared_ptr<VoruzaDevicePenPasteboardItem>& item,
                                                     ui::Point position, std::shared_ptr<ui::View> view)
{
    auto pen = connectedPen();
    if (pen)
        pen->setCloudCopyInProgress(true);
    // An upload in flight does not keep the pasteboard alive; once it has gone, the answer is
    // dropped. The success block does hold the item and the view until then.
    std::weak_ptr<VoruzaDevicePenCloudPasteboard> weak = weak_from_this();
    // Not kept: the upload keeps its service alive until it answers.
    VoruzaClipboardDataService::create()->saveItem(
        item, pen,
        [weak, item, position, view] {
            auto self = weak.lock();
            if (!self)
                return;
            self->showPenLEDCopySucceedFeedback();
            if (auto delegate = self->pasteboardDelegate())
                delegate->pasteboardDidFinishPerformAction(*self, kActionCopy, position, view.get(), kActionTypeCloud,
                                                           item);
            // The pen is looked up again, since the one that began the copy may have been
            // disconnected or replaced during the upload.
            if (auto p = self->connectedPen())
                p->setCloudCopyInProgress(false);
        },
        [weak](const ns::ErrorPtr& error) {
            auto self = weak.lock();
            if (!self)
                return;
            if (auto delegate = self->pasteboardDelegate())
                delegate->pasteboardDidFailToPerformAction(*self, kActionCopy, error, kActionTypeCloud);
            if (auto p = self->connectedPen())
                p->setCloudCopyInProgress(false);
            // Queued separately, so the delegate has heard of the failure and the progress flag is
            // cleared before the alert comes up.
            penCloudPasteboardOnMain([weak] {
                if (auto s = weak.lock())
                    s->showAlert(kAlertCopyFailed);
            });
        });
}

// Paste.

void VoruzaDevicePenCloudPasteboard::pasteGestureHandler(const std::shared_ptr<ui::Touch>& touch)
{
    auto delegate = pasteboardDelegate();
    if (!delegate || !enable_ || !touch)
        return;
    // A touch without a view falls back to the window, so the position and the delegate calls
    // refer to the same view.
    std::shared_ptr<ui::View> view = touch->view();
    if (!view)
        view = window_;
    const ui::Point position = VoruzaDevicePenTouch::voruzaDevicePenLocationInView(*touch, view.get());
    if (!delegate->pasteboard(*this, kActionPaste, position, view.get()))
        return;
    const long type = currentPasteActionType();
    // Only after the delegate has accepted the paste; a refused one returns earlier and leaves the
    // button press alone.
    if (penManager_)
        penManager_->cancelButtonPress(VoruzaDevicePenCopyPasteGestureRecognizer::kPenButton);
    if (type == kActionTypeCloud) {
        const std::string contentType =
            delegate->pasteboardWillPerformPasteAction(*this, position, view.get(), kActionTypeCloud, "");
        // The content type says which rendition to request, so an empty answer throws before any
        // request is made.
        if (contentType.empty())
            throw ns::GenericNamedException("Error during cloud paste",
                                            "No rendition content-type returned from "
                                            "pasteboard:willPerformPasteActionAtPosition:inView:type:mediaType");
        std::weak_ptr<VoruzaDevicePenCloudPasteboard> weak = weak_from_this();
        VoruzaClipboardDataService::create()->getLatestTemporaryItemFromPen(
            connectedPen(), contentType,
            [weak, position, view](const std::shared_ptr<VoruzaDevicePenPasteboardItem>& item) {
                auto self = weak.lock();
                if (auto delegate = self ? self->pasteboardDelegate() : nullptr)
                    delegate->pasteboardDidFinishPerformAction(*self, kActionPaste, position, view.get(),
                                                               kActionTypeCloud, item);
            },
            [weak](const ns::ErrorPtr& error) {
                auto self = weak.lock();
                if (auto delegate = self ? self->pasteboardDelegate() : nullptr)
                    delegate->pasteboardDidFailToPerformAction(*self, kActionPaste, error, kActionTypeCloud);
            });
        return;
    }
    // Reached for local and for none alike. If the pasteboard has no data of our type, or the data
    // does not decode to an item, the delegate gets no further call.
    if (auto item = retrieveLastItemFromPasteboard(ui::Pasteboard::generalPasteboard()))
        delegate->pasteboardDidFinishPerformAction(*this, kActionPaste, position, view.get(), kActionTypeLocal, item);
}

// The local copy.

std::string VoruzaDevicePenCloudPasteboard::localPasteboardType()
{
    return text("IDS_DEVICE_NIBBET_PASTEBOARD_TYPE");
}

void VoruzaDevicePenCloudPasteboard::storeItem(const std::shared_ptr<VoruzaDevicePenPasteboardItem>& item,
                                               ui::Pasteboard& inPasteboard)
{
    ns::ErrorPtr error;
    auto data = ns::KeyedArchiver::archivedDataWithRootObject(ns::Archivable(item), &error);
    // On failure the pasteboard and didCopy_ keep their earlier state, so the flag is never set
    // for an item that was not written.
    if (!data) {
        ns::log(ns::LogLevel::Error, "pen pasteboard: the copy could not be archived: " +
                                         (error ? error->localizedDescription() : std::string()));
        return;
    }
    inPasteboard.setData(std::move(data), localPasteboardType());
    didCopy_ = true;
}

std::shared_ptr<VoruzaDevicePenPasteboardItem> VoruzaDevicePenCloudPasteboard::itemFromArchive(const ns::Data& data)
{
    // Other apps can write to the general pasteboard, so the size is checked before decoding. A
    // length exactly at the maximum is still accepted.
    if (data.length() > kMaximumArchiveLength)
        return nullptr;
    VoruzaDevicePenPasteboardItem::registerArchiveClass();
    auto root = ns::KeyedUnarchiver::unarchiveObjectWithData(data);
    // Bytes that decode to another class give null, just as undecodable ones do.
    auto item = root ? root->objectAs<VoruzaDevicePenPasteboardItem>() : nullptr;
    if (!item)
        return nullptr;
    // Builds a fresh item from content, content type and timestamp; nothing else in the archived
    // object is carried over.
    return std::make_shared<VoruzaDevicePenPasteboardItem>(item->content(), item->contentType(), item->timestamp());
}

std::shared_ptr<VoruzaDevicePenPasteboardItem>
VoruzaDevicePenCloudPasteboard::retrieveLastItemFromPasteboard(ui::Pasteboard& pasteboard)
{
    auto data = pasteboard.dataForPasteboardType(localPasteboardType());
    return data ? itemFromArchive(*data) : nullptr;
}

void VoruzaDevicePenCloudPasteboard::clearLocalPasteboard()
{
    ui::Pasteboard::generalPasteboard().setData(std::nullopt, localPasteboardType());
}

// Feedback.

void VoruzaDevicePenCloudPasteboard::triggerCopyUserFeedbackChoreograhy()
{
    if (!window_)
        return;
    auto flash = ui::View::create(window_->bounds());
    flash->setBackgroundColor(cg::Color{1, 1, 1, 1});
    flash->setAlpha(0);
    window_->addSubview(flash);
    ui::View::animateWithDuration(
        0.05, [flash] { flash->setAlpha(1); },
        [flash](bool) {
            ui::View::animateWithDuration(
                1.0, [flash] { flash->setAlpha(0); }, [flash](bool) { flash->removeFromSuperview(); });
        });
}

// Can be called from any queue, as it only schedules work. The light goes off at once, green at 10
// ms, black at 80 ms, and green again at 150 ms with a 0.15 fade out: two blinks. If the pen
// disconnects midway, the remaining steps do nothing.
void VoruzaDevicePenCloudPasteboard::showPenLEDCopySucceedFeedback()
{
    // The pen is the main thread's: each step runs there at its time, and finds the pen again.
    std::weak_ptr<VoruzaDevicePenManager> manager = penManager_;
    auto step = [manager](std::function<void(VoruzaDevicePen&)> light) {
        return [manager, light] {
            auto m = manager.lock();
            if (auto pen = m ? m->connectedPen() : nullptr)
                light(*pen);
        };
    };
    const cg::Color green{0, 1, 0, 1};
    const cg::Color black{0, 0, 0, 1};
    auto main = ns::dispatch::mainQueue();
    ns::dispatch::async(main, step([](VoruzaDevicePen& pen) { pen.extinguishPenLEDWithTransitionTime(0); }));
    ns::dispatch::after(10ms, main,
                        step([green](VoruzaDevicePen& pen) { pen.illuminatePenLEDWithColor(green, 0.01, 1.0); }));
    ns::dispatch::after(80ms, main,
                        step([black](VoruzaDevicePen& pen) { pen.illuminatePenLEDWithColor(black, 0.01, 1.0); }));
    ns::dispatch::after(150ms, main, step([green](VoruzaDevicePen& pen) {
                            pen.illuminatePenLEDWithColor(green, 0.01, 1.0);
                            pen.extinguishPenLEDWithTransitionTime(0.15);
                        }));
}

// Prompts.

void VoruzaDevicePenCloudPasteboard::showAlert(long tag)
{
    auto pen = connectedPen();
    const std::string name = pen ? pen->vendorModelShortName() : text("IDS_GENERIC_PEN_SHORT_NAME");
    std::string title, message;
    std::vector<std::string> others;
    std::string cancel;
    switch (tag) {
    case kAlertSignIn:
        title = textWithName("IDS_NIBBET_COPY_PASTE_SIGN_IN_TITLE", name);
        message = text("IDS_NIBBET_COPY_PASTE_SIGN_IN_MSG");
        cancel = text("IDS_CANCEL_BTN");
        others = {text("IDS_OK_BTN")};
        break;
    case kAlertLinkPen:
        title = textWithName("IDS_NIBBET_COPY_PASTE_LINK_PEN_TITLE", name);
        message = textWithName("IDS_NIBBET_COPY_PASTE_LINK_PEN_MSG", name);
        cancel = text("IDS_CANCEL_BTN");
        others = {text("IDS_OK_BTN")};
        break;
    case kAlertCopyFailed:
        title = text("IDS_NIBBET_COPY_FAILED_TITLE");
        message = text("IDS_NIBBET_COPY_FAILED_MSG");
        cancel = text("IDS_OK_BTN");
        break;
    case kAlertOffline:
        title = text("IDS_NIBBET_COPY_FAILED_NO_INTERNET_TITLE");
        message = text("IDS_NIBBET_COPY_FAILED_NO_INTERNET_MSG");
        cancel = text("IDS_OK_BTN");
        break;
    default:
        return;
    }
    std::weak_ptr<VoruzaDevicePenCloudPasteboard> weak = weak_from_this();
    auto alert = ui::AlertView::create(title, message, weak, cancel, others);
    // The tag is how the click handler tells the prompts apart, so it is set before the alert is
    // shown.
    alert->setTag(tag);
    alert->show();
}

void VoruzaDevicePenCloudPasteboard::alertViewClickedButtonAtIndex(ui::AlertView& alertView, long index)
{
    auto* h = hub();
    if (!h || index != 1)
        return;
    if (alertView.tag() == kAlertSignIn) {
        auto auth = VoruzaUXAuthManager::sharedManager();
        // The user may have signed in elsewhere while the alert was up, in which case no second
        // login is started.
        if (auth->isAuthenticated())
            return;
        auth->login(
            h->topViewController(),
            [](const std::shared_ptr<VoruzaAuthUserProfile>&) {
                if (auto* k = hub())
                    k->hideTopViewController();
            },
            [](const ns::ErrorPtr&) {
                if (auto* k = hub())
                    k->hideTopViewController();
            });
    } else if (alertView.tag() == kAlertLinkPen) {
        h->presentNibbetSetupAnimated(true);
    }
}
