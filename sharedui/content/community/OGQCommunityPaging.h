#pragma once

#include "platform/foundation/objects/Error.h"

#include <chrono>
#include <cstdint>

// The rules a community grid pages its feed by, shared by the content browser's grid and the organizer's gallery.

// The trigger: the next page is asked once the user has scrolled to within one and a half grid heights of the
// content's end; a failed follow-up puts it back so that further scrolling asks again. Main thread.
class OGQCommunityPagingTrigger {
public:
    double contentOffsetTrigger() const { return trigger_; }
    double prevContentOffsetTrigger() const { return previous_; }
    std::uint64_t lastAssetCount() const { return lastAssetCount_; }
    bool resetContentOffsetTrigger() const { return reset_; }

    // A first page replaced the grid's items: the next size change sets the trigger outright.
    void firstPageShown();
    // A follow-up brought the feed to `count` records; the grid then shows `shown` items.
    void newPageArriving(std::uint64_t count) { reset_ = lastAssetCount_ < count; }
    void newPageShown(std::uint64_t shown) { lastAssetCount_ = shown; }
    // True when the trigger moved: the grid checks its offset on the next turn of the run loop.
    [[nodiscard]] bool contentSizeChanged(double contentHeight, double gridHeight);
    // True when the grid, idle, should ask the next page now (the trigger has moved on by then).
    [[nodiscard]] bool contentOffsetChanged(double offsetY, double gridHeight);
    void followUpFailed() { trigger_ = previous_; }

private:
    double trigger_ = 0;
    double previous_ = 0;
    std::uint64_t lastAssetCount_ = 0;
    bool reset_ = false;
};

// What follows a first page's answer.
enum class OGQFirstPageOutcome {
    Show,       // no error: show the new feed
    RetryFresh, // the portfolio network asked to be asked again: a fresh attempt after the delay
    Quiet,      // no collection, the user closed the sign-in screen, or records to show: nothing more
    RetryOnce,  // a first failure with nothing to show: the next attempt after the delay
    Alert,      // a second failure with nothing to show
};
[[nodiscard]] OGQFirstPageOutcome OGQFirstPageOutcomeFor(const ns::ErrorPtr& error, long attempt, bool feedEmpty);
inline constexpr std::chrono::seconds kOGQCommunityRetryDelay{5};
