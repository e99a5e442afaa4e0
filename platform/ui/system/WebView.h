#pragma once

#include "platform/foundation/objects/Error.h"
#include "platform/net/URLRequest.h"
#include "platform/ui/kernel/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ns {
class URLConnection;
}

namespace ui {

class ScrollView;
class WebView;

// With the platform's values.
enum class WebViewNavigationType {
    LinkClicked = 0,
    FormSubmitted = 1,
    BackForward = 2,
    Reload = 3,
    FormResubmitted = 4,
    Other = 5
};

class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    // Every navigation is asked about first; NO keeps it from loading.
    virtual bool webViewShouldStartLoadWithRequest(WebView&, const ns::URLRequest&, WebViewNavigationType)
    {
        return true;
    }
    virtual void webViewDidFinishLoad(WebView&) {}
    virtual void webViewDidFailLoadWithError(WebView&, const ns::ErrorPtr&) {}
};

// What fetches and shows a web view's pages. No HTML engine is linked: the default loader fetches a request
// through the network layer and reports its end; another loader stands in for the page (the system browser,
// a test driver). A loader reports back through the view's `pageDidFinishLoad`, `pageDidFailLoad` and
// `pageStartsNavigation`, on the main thread.
class WebViewPageLoader {
public:
    virtual ~WebViewPageLoader() = default;
    virtual void loadRequest(WebView& view, const ns::URLRequest& request) = 0;
    virtual void loadHTMLString(WebView& view, const std::string& html, const std::optional<ns::URL>& baseURL) = 0;
    virtual void stopLoading(WebView& view) = 0;
};

// Runs a script in a view's page. The answer always comes on a later turn of the main run loop: the script's
// value as text, or an error.
class WebViewScriptEvaluator {
public:
    using Completion = std::function<void(const std::string& answer, const ns::ErrorPtr& error)>;
    virtual ~WebViewScriptEvaluator() = default;
    virtual void evaluateJavaScript(WebView& view, const std::string& script, Completion completion) = 0;
};

// With no engine to run scripts every script answers "" on the next turn, the platform's answer for a script
// that failed.
class WebViewNoScriptEvaluator : public WebViewScriptEvaluator {
public:
    void evaluateJavaScript(WebView& view, const std::string& script, Completion completion) override;
};

// What stands behind each new web view: its loader and its evaluator. Without one, the network loader and no
// script engine; a real engine or a test's scripted pages are installed here.
class WebViewEngine {
public:
    virtual ~WebViewEngine() = default;
    virtual std::shared_ptr<WebViewPageLoader> pageLoaderForView(WebView& view) = 0;
    virtual std::shared_ptr<WebViewScriptEvaluator> scriptEvaluatorForView(WebView& view) = 0;
};

// Whether a page scrolls inside its view, or stands still at the size the view gives it (scrolling off, and left
// out when the status bar scrolls views to their top).
enum class WebViewPageScrolling { Scrolls, Fixed };

// An embedded web view: asks its delegate about every navigation and hands what it may load to its loader.
// It draws nothing of the page itself.
class WebView : public View {
public:
    static std::shared_ptr<WebView> create(const Rect& frame = {});
    ~WebView() override;
    const char* className() const override { return "WebView"; }

    std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }
    // The network layer's loader unless replaced.
    const std::shared_ptr<WebViewPageLoader>& pageLoader() const { return loader_; }
    void setPageLoader(std::shared_ptr<WebViewPageLoader> loader);

    // The engine every web view made from now on starts with; none returns to the network loader.
    static void setEngine(std::shared_ptr<WebViewEngine> engine);
    static const std::shared_ptr<WebViewEngine>& engine();
    const std::shared_ptr<WebViewScriptEvaluator>& scriptEvaluator() const { return evaluator_; }
    void setScriptEvaluator(std::shared_ptr<WebViewScriptEvaluator> evaluator);
    // The completion runs on a later turn, never inside this call.
    void evaluateJavaScript(const std::string& script, WebViewScriptEvaluator::Completion completion);
    bool scalesPageToFit() const { return scalesPageToFit_; }
    void setScalesPageToFit(bool scales) { scalesPageToFit_ = scales; }
    // The page's scroll view, filling the view; made on first use, with the page scrolling set so far.
    const std::shared_ptr<ScrollView>& scrollView();
    // Set without making the scroll view: a page that stands still needs none until one is asked for.
    WebViewPageScrolling pageScrolling() const { return pageScrolling_; }
    void setPageScrolling(WebViewPageScrolling scrolling);

    void loadRequest(const ns::URLRequest& request);
    void loadHTMLString(const std::string& html, const std::optional<ns::URL>& baseURL);
    void stopLoading();
    bool isLoading() const { return loading_; }
    // The last request handed to the loader, and the last HTML text loaded.
    const std::optional<ns::URLRequest>& request() const { return request_; }
    const std::optional<std::string>& HTMLString() const { return html_; }

    // From the loader: the page asks to go to `request` (a link, a script, a redirect).
    void pageStartsNavigation(const ns::URLRequest& request, WebViewNavigationType type);
    void pageDidFinishLoad();
    void pageDidFailLoad(const ns::ErrorPtr& error);

protected:
    friend class View;
    WebView() = default;

private:
    void navigate(const ns::URLRequest& request, WebViewNavigationType type);
    void applyPageScrolling();

    std::weak_ptr<WebViewDelegate> delegate_;
    std::shared_ptr<WebViewPageLoader> loader_;
    std::shared_ptr<WebViewScriptEvaluator> evaluator_;
    std::shared_ptr<ScrollView> scrollView_;
    WebViewPageScrolling pageScrolling_ = WebViewPageScrolling::Scrolls;
    bool scalesPageToFit_ = false;
    std::optional<ns::URLRequest> request_;
    std::optional<std::string> html_;
    bool loading_ = false;
};

// Fetches requests through the network layer; HTML text counts as loaded on the next turn of the run loop.
class WebViewNetworkLoader : public WebViewPageLoader {
public:
    void loadRequest(WebView& view, const ns::URLRequest& request) override;
    void loadHTMLString(WebView& view, const std::string& html, const std::optional<ns::URL>& baseURL) override;
    void stopLoading(WebView& view) override;

private:
    class Fetch;
    std::shared_ptr<Fetch> fetch_;
};

} // namespace ui
