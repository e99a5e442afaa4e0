#pragma once

#include "platform/ui/system/WebView.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace ns {
class HTTPRequestOperation;
class LoopbackListener;
} // namespace ns
class VoruzaAuthIdentityManagementClient;
class VoruzaUXAuthManager;

// The sign-in page in the system browser. Each page load is an attempt: a fresh state and PKCE verifier on
// the identity client, a one-shot listener on 127.0.0.1 whose "/complete" is the attempt's redirect (for the
// manager and the grant), and the authorize address with them opened through the application. The one
// redirect that carries the attempt's state becomes the web view's navigation, so the sign-in screen's
// rules decide; other paths are answered 404 and another state 400. After ten minutes on the clock the
// attempt ends as a failed load. Where no browser could be started, the load fails at once with the page's
// address in the error (kURLErrorUnsupportedURL), and the attempt stays open for the person to open it. Before
// all that the page's service is asked once for its root, as a page load would reach it: any answer lets the
// attempt start, a transport failure (no route, no such host, no answer in kProbeSeconds) fails the load with it.
class VoruzaAuthBrowserPageLoader : public ui::WebViewPageLoader,
                                    public std::enable_shared_from_this<VoruzaAuthBrowserPageLoader> {
public:
    static constexpr double kAttemptSeconds = 600;
    static constexpr double kProbeSeconds = 20;
    static constexpr const char kCompletePath[] = "/complete";

    // Where each attempt's values go, asked when the attempt starts.
    struct Targets {
        std::shared_ptr<VoruzaAuthIdentityManagementClient> client;
        std::shared_ptr<VoruzaUXAuthManager> manager;
    };
    static std::shared_ptr<VoruzaAuthBrowserPageLoader> create(std::function<Targets()> targets);
    ~VoruzaAuthBrowserPageLoader() override;

    void loadRequest(ui::WebView& view, const ns::URLRequest& request) override;
    void loadHTMLString(ui::WebView& view, const std::string& html, const std::optional<ns::URL>& baseURL) override;
    void stopLoading(ui::WebView& view) override;

    // The attempt's listener port, while it listens.
    std::optional<int> listeningPort() const;
    // The page the browser shows after the redirect: static, without script.
    static std::string completionPage();
    // The authorize address with the attempt's redirect, state and challenge in place of any it had.
    static std::string attemptAddress(const std::string& address, const std::string& redirect, const std::string& state,
                                      const std::string& challenge);

private:
    VoruzaAuthBrowserPageLoader() = default;
    // The attempt itself, once the service has answered.
    void startAttempt(ui::WebView& view, const ns::URLRequest& request);
    void endAttempt();
    void timedOut();

    std::function<Targets()> targets_;
    std::weak_ptr<ui::WebView> view_;
    std::unique_ptr<ns::LoopbackListener> listener_;
    std::shared_ptr<ns::HTTPRequestOperation> probe_; // asking the page's service, before the attempt starts
    mutable std::mutex mutex_;                        // guards state_ and redirect_, read on the listener's thread
    std::string state_;
    std::string redirect_;
    unsigned long attempt_ = 0;
};
