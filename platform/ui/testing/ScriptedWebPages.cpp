/*
 * Plays the engine behind web views: each load is recorded, matched to a scripted page and ended
 * later by a block on the main run loop. The state kept per view holds its current page and a
 * generation number, which lets a new load or a stop cancel an ending still waiting.
 */
#include "platform/ui/testing/ScriptedWebPages.h"

#include "platform/foundation/runloop/RunLoop.h"
#include "platform/net/URLError.h"

#include <chrono>

namespace ui::testing {

std::shared_ptr<ScriptedWebPages> ScriptedWebPages::install()
{
    auto pages = std::make_shared<ScriptedWebPages>();
    WebView::setEngine(pages);
    return pages;
}

void ScriptedWebPages::uninstall()
{
    WebView::setEngine(nullptr);
}

void ScriptedWebPages::addPage(Page page)
{
    pages_.push_back(std::move(page));
}

std::optional<ScriptedWebPages::Page> ScriptedWebPages::pageFor(const std::string& text) const
{
    // Searched from the newest page back, so a page added later overrides an earlier one that
    // matches the same text.
    for (auto it = pages_.rbegin(); it != pages_.rend(); ++it)
        if (text.find(it->contains) != std::string::npos)
            return *it;
    return std::nullopt;
}

void ScriptedWebPages::start(WebView& view, const std::string& text)
{
    auto& current = current_[&view];
    current.page = pageFor(text);
    // Raised even for a page that never ends, so the previous load's pending ending is dropped
    // too.
    const long generation = ++current.generation;
    // A load no page matches takes the defaults: it finishes with no delay.
    const Page page = current.page.value_or(Page{});
    if (page.ending == Ending::Never)
        return;
    std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(view.shared_from_this());
    std::weak_ptr<ScriptedWebPages> self = shared_from_this();
    const auto delay = std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(page.delay));
    ns::RunLoop::main().performBlock(
        [weak, self, generation, ending = page.ending] {
            auto v = weak.lock();
            auto pages = self.lock();
            // If load 1 waits and load 2 starts, the generation is 2 and the block that captured 1
            // returns here.
            if (!v || !pages || pages->current_[v.get()].generation != generation)
                return;
            if (ending == Ending::Fail)
                v->pageDidFailLoad(ns::Error::create(ns::kURLErrorDomain, ns::kURLErrorCannotFindHost));
            else
                v->pageDidFinishLoad();
        },
        ns::RunLoopMode::Common, delay);
}

void ScriptedWebPages::loadRequest(WebView& view, const ns::URLRequest& request)
{
    loads_.push_back({std::static_pointer_cast<WebView>(view.shared_from_this()), {}, std::nullopt, request});
    start(view, request.url().absoluteString());
}

void ScriptedWebPages::loadHTMLString(WebView& view, const std::string& html, const std::optional<ns::URL>& baseURL)
{
    loads_.push_back({std::static_pointer_cast<WebView>(view.shared_from_this()), html, baseURL, std::nullopt});
    start(view, html);
}

void ScriptedWebPages::stopLoading(WebView& view)
{
    // A stopped load never ends.
    ++current_[&view].generation;
}

void ScriptedWebPages::evaluateJavaScript(WebView& view, const std::string& script, Completion completion)
{
    evaluations_.push_back({std::static_pointer_cast<WebView>(view.shared_from_this()), script});
    std::string answer;
    if (auto it = current_.find(&view); it != current_.end() && it->second.page)
        for (const auto& [start, text] : it->second.page->answers)
            if (script.rfind(start, 0) == 0)
                answer = text;
    if (!completion)
        return;
    // The completion runs from the loop, not inside this call, with the answer picked at the time
    // of the call.
    ns::RunLoop::main().performBlock([completion = std::move(completion), answer] { completion(answer, nullptr); },
                                     ns::RunLoopMode::Common);
}

void ScriptedWebPages::clickLink(WebView& view, const ns::URL& url)
{
    view.pageStartsNavigation(ns::URLRequest(url), WebViewNavigationType::LinkClicked);
}

void ScriptedWebPages::finishAgain(WebView& view)
{
    view.pageDidFinishLoad();
}

} // namespace ui::testing
