#pragma once

#include "platform/ui/system/WebView.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui::testing {

// The web engine of a test: pages end as the test writes them (finished, failed or never) after a delay on the
// run loop's clock, scripts answer per page, and a link click reaches the view's delegate as a clicked link.
// Installed as the engine of every web view made until uninstalled.
class ScriptedWebPages : public WebViewEngine,
                         public WebViewPageLoader,
                         public WebViewScriptEvaluator,
                         public std::enable_shared_from_this<ScriptedWebPages> {
public:
    enum class Ending { Finish, Fail, Never };
    // A page is known by a text its HTML (or its request's address) holds; the latest page that matches wins.
    // An answer is picked by the start of the script; a script no answer starts gets "".
    struct Page {
        std::string contains;
        Ending ending = Ending::Finish;
        double delay = 0;
        std::map<std::string, std::string> answers = {};
    };
    struct Load {
        std::weak_ptr<WebView> view;
        std::string html;
        std::optional<ns::URL> baseURL;
        std::optional<ns::URLRequest> request;
    };
    struct Evaluation {
        std::weak_ptr<WebView> view;
        std::string script;
    };

    static std::shared_ptr<ScriptedWebPages> install();
    static void uninstall();

    void addPage(Page page);
    [[nodiscard]] const std::vector<Load>& loads() const { return loads_; }
    [[nodiscard]] const std::vector<Evaluation>& evaluations() const { return evaluations_; }
    // The view's page reports a clicked link, which its delegate is asked about.
    void clickLink(WebView& view, const ns::URL& url);
    // The view's page finishes once more (a frame inside it navigated).
    void finishAgain(WebView& view);

    std::shared_ptr<WebViewPageLoader> pageLoaderForView(WebView&) override { return shared_from_this(); }
    std::shared_ptr<WebViewScriptEvaluator> scriptEvaluatorForView(WebView&) override { return shared_from_this(); }
    void loadRequest(WebView& view, const ns::URLRequest& request) override;
    void loadHTMLString(WebView& view, const std::string& html, const std::optional<ns::URL>& baseURL) override;
    void stopLoading(WebView& view) override;
    void evaluateJavaScript(WebView& view, const std::string& script, Completion completion) override;

private:
    struct Current {
        std::optional<Page> page;
        long generation = 0;
    };
    [[nodiscard]] std::optional<Page> pageFor(const std::string& text) const;
    void start(WebView& view, const std::string& text);

    std::vector<Page> pages_;
    std::vector<Load> loads_;
    std::vector<Evaluation> evaluations_;
    std::map<const WebView*, Current> current_;
};

} // namespace ui::testing
