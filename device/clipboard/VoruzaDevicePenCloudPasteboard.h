#pragma once

#include "device/kit/core/VoruzaDevicePenPasteboard.h"
#include "platform/ui/containers/AlertView.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VoruzaDevicePen;
class VoruzaDevicePenCopyPasteGestureRecognizer;
class VoruzaDevicePenManager;
namespace ui {
class Pasteboard;
class Touch;
class Window;
} // namespace ui

// The pen's copy and paste: a long press with the pen's button copies the page's picture to the general
// pasteboard and, for a pen linked to the signed-in account while online, to the cloud clipboard, where the
// pen keeps the new clipping's link; a short press pastes, from this device's copy or, before the first copy
// of a pen session, from the pen's latest clipping in the cloud. Prompts for sign-in, linking and the
// offline case, the copy flash and the pen's light go with it. Made once by the facade; main thread, except
// the copy flow's work on a global queue.
class VoruzaDevicePenCloudPasteboard : public VoruzaDevicePenPasteboard,
                                       public ui::AlertViewDelegate,
                                       public std::enable_shared_from_this<VoruzaDevicePenCloudPasteboard> {
public:
    enum Action : long { kActionCopy = 0, kActionPaste = 1 };
    enum ActionType : long { kActionTypeLocal = 0, kActionTypeCloud = 1, kActionTypeNone = 2 };
    enum AlertTag : long {
        kAlertSignIn = 1,
        kAlertLinkPen = 2,
        kAlertCopyFailed = 3,
        kAlertOffline = 4,
    };
    // Outside data: a larger local copy is no item.
    static constexpr std::size_t kMaximumArchiveLength = std::size_t(65) << 20;

    static std::shared_ptr<VoruzaDevicePenCloudPasteboard>
    initWithWindow(std::shared_ptr<ui::Window> window, std::shared_ptr<VoruzaDevicePenManager> penManager);
    VoruzaDevicePenCloudPasteboard(std::shared_ptr<ui::Window> window,
                                   std::shared_ptr<VoruzaDevicePenManager> penManager);
    ~VoruzaDevicePenCloudPasteboard() override;

    bool isEnable() const { return enable_; }
    void setEnable(bool enable);

    void registerViewWithPasteboard(const std::shared_ptr<ui::View>& view) override;
    void unregisterViewWithPasteboard(const std::shared_ptr<ui::View>& view) override;
    void registerGestureRecognizers() override;
    void unregisterGestureRecognizers() override;
    void setupGestureRecognizerForView(const std::shared_ptr<ui::View>& view);
    const std::vector<std::shared_ptr<VoruzaDevicePenCopyPasteGestureRecognizer>>& pasteboardGestureRecognizers() const
    {
        return recognizers_;
    }

    void copyGestureHandler(const std::shared_ptr<ui::Touch>& touch);
    void pasteGestureHandler(const std::shared_ptr<ui::Touch>& touch);
    // Main thread: they read the pen and the kit, and show their prompts.
    long currentCopyActionType();
    long currentPasteActionType();

    // The local pasteboard type, from the device bundle.
    static std::string localPasteboardType();
    void storeItem(const std::shared_ptr<VoruzaDevicePenPasteboardItem>& item, ui::Pasteboard& inPasteboard);
    // Only an archive of exactly the three fields, as this pasteboard writes it; anything else is no item.
    static std::shared_ptr<VoruzaDevicePenPasteboardItem> retrieveLastItemFromPasteboard(ui::Pasteboard& pasteboard);
    static std::shared_ptr<VoruzaDevicePenPasteboardItem> itemFromArchive(const ns::Data& data);
    static void clearLocalPasteboard();

    void triggerCopyUserFeedbackChoreograhy();
    void showPenLEDCopySucceedFeedback();

    bool isPenDidCopyDuringPenSession() const { return didCopy_; }
    bool wasQJSignInPromptDisplayed() const { return signInPromptShown_; }
    bool wasOfflinePromptDisplayed() const { return offlinePromptShown_; }

    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, long index) override;

private:
    void init();
    void penConnectionChangeHandler();
    void showAlert(long tag);
    std::shared_ptr<VoruzaDevicePen> connectedPen() const;
    bool cloudCapable(const std::shared_ptr<VoruzaDevicePen>& pen) const;
    // On a worker, once the flash has run: takes the page's item and keeps it here or sends it on.
    void performCopy(VoruzaDevicePenPasteboardDelegate& delegate, const std::shared_ptr<ui::View>& view,
                     ui::Point position, long type);
    void finishCloudCopy(const std::shared_ptr<VoruzaDevicePenPasteboardItem>& item, ui::Point position,
                         std::shared_ptr<ui::View> view);

    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<VoruzaDevicePenManager> penManager_;
    std::atomic<bool> enable_{true};
    std::vector<std::shared_ptr<VoruzaDevicePenCopyPasteGestureRecognizer>> recognizers_;
    long lastConnectionStatus_ = 0; // the pen manager's, when it last told it
    // Read by the copy flow's worker, set on main.
    std::atomic<bool> didCopy_{false};
    std::atomic<bool> signInPromptShown_{false};
    std::atomic<bool> offlinePromptShown_{false};
};
