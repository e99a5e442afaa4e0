#include "sharedui/content/community/OGQCommunityPaging.h"

#include "model/auth/base/VoruzaUXAuthManager.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "sharedui/content/feed/OGQCommunityCollectionData.h"

#include <algorithm>

namespace {

// The portfolio network's reply code asking to be asked again.
constexpr long kServerRetryCode = 2;
// The sign-in kit's code for a sign-in screen closed without signing in.
constexpr long kSignInClosedCode = 1;

} // namespace

void OGQCommunityPagingTrigger::firstPageShown()
{
    lastAssetCount_ = 0;
    reset_ = true;
}

bool OGQCommunityPagingTrigger::contentSizeChanged(double contentHeight, double gridHeight)
{
    const double t = contentHeight - 1.5 * gridHeight;
    const double next = reset_ ? t : std::max(trigger_, t);
    reset_ = false;
    if (next == trigger_)
        return false;
    trigger_ = previous_ = next;
    return true;
}

bool OGQCommunityPagingTrigger::contentOffsetChanged(double offsetY, double gridHeight)
{
    if (offsetY <= trigger_)
        return false;
    previous_ = trigger_;
    trigger_ += 1.5 * gridHeight;
    return true;
}

OGQFirstPageOutcome OGQFirstPageOutcomeFor(const ns::ErrorPtr& error, long attempt, bool feedEmpty)
{
    if (!error)
        return OGQFirstPageOutcome::Show;
    if (error->domain() == VoruzaPublishErrorDomain && error->code() == kServerRetryCode)
        return OGQFirstPageOutcome::RetryFresh;
    // No collection to ask of: a retry cannot help, and the network is not to blame.
    if (error->domain() == OGQContentErrorDomain)
        return OGQFirstPageOutcome::Quiet;
    if ((error->domain() == VoruzaAuthErrorDomain && error->code() == kSignInClosedCode) || !feedEmpty)
        return OGQFirstPageOutcome::Quiet;
    return attempt == 0 ? OGQFirstPageOutcome::RetryOnce : OGQFirstPageOutcome::Alert;
}
