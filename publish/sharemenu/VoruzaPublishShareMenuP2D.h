#pragma once

#include "platform/net/URLRequest.h"
#include "publish/sharemenu/VoruzaPublishShareMenuSendToCirrane.h"

#include <functional>
#include <optional>
#include <string>

// The maker's desktop application a push opens the page in.
enum class VoruzaPublishShareMenuPushTarget { Tamsor = 0, Linovar = 1 };

// A push entry: uploads each item under "temp/<uuid>" of the user's cloud storage, then tells the desktop
// application through the notification service to open it.
class VoruzaPublishShareMenuP2DAction : public VoruzaPublishShareMenuSendingAction {
public:
    explicit VoruzaPublishShareMenuP2DAction(const std::string& destination);
    VoruzaPublishShareMenuPushTarget target() const;

protected:
    void sendItem(const VoruzaPublishShareItem& item, const VoruzaPublishShareMenuResponderPtr& responder) override;
};

class VoruzaPublishShareMenuP2DCommand : public VoruzaPublishShareMenuAnyCommand {
public:
    using Done = std::function<void(const ns::ErrorPtr& error)>;
    using CompositePtr = std::shared_ptr<VoruzaPSDComposite>;
    enum class Overwrite { No, Yes };

    // One item: its upload, then its notification; the responder hears result(nil) or the error, on the main
    // thread.
    static void pushToDesktop(const VoruzaPublishShareItem& item, VoruzaPublishShareMenuPushTarget openIn,
                              const VoruzaPublishShareMenuResponderPtr& responder);
    static void pushFlatFileToDesktop(const std::string& path, const std::string& itemType, const ns::Data& data,
                                      Done completion);
    static void pushPSDCompositeToDesktop(const std::string& path, const CompositePtr& composite, Done completion);
    static void pushPSDComposite(const CompositePtr& composite, Overwrite overwrite, Done completion);
    // Sends the notice synchronously on the calling thread; its outcome reaches the responder on the main thread.
    // An answer outside 200-299 is a failure.
    static void sendNotificationRequest(const std::string& uploadId, const std::string& shareName,
                                        const std::string& itemType, VoruzaPublishShareMenuPushTarget openIn,
                                        const VoruzaPublishShareMenuResponderPtr& responder);
    [[nodiscard]] static ns::ErrorPtr pushNotificationError();
    // None without a notification host for the signed-in environment.
    [[nodiscard]] static std::optional<ns::URLRequest>
    voruzaNotificationRequestFor(const std::string& uploadId, const std::string& shareName, const std::string& itemType,
                                 VoruzaPublishShareMenuPushTarget to);
    [[nodiscard]] static std::optional<ns::URL> notificationURL();
    [[nodiscard]] static std::string analyticsNameForApplication(VoruzaPublishShareMenuPushTarget target);
};
