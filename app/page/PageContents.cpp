/*
 * Ties one open page's artwork to its picture and its metadata. The object remembers the project
 * and the page's GUID instead of the page itself, so metadata and component names are reached
 * through page(), which finds nothing once the page has left the project. Setting an artwork
 * registers handleArtworkModified on it, and an edit then marks the rendition as no longer
 * matching.
 */
#include "app/page/PageContents.h"

#include "app/page/PageRendition.h"
#include "app/page/PageRenditionManager.h"
#include "app/page/ProjectBrushesManager.h"
#include "engine/artwork/Artwork.h"
#include "kit/assets/TWKDocumentAsset.h"
#include "kit/assets/TWKProjectAsset.h"
#include "platform/foundation/objects/UUID.h"

namespace {
// The portfolio's work-in-progress id of a page.
constexpr const char kWipIdKey[] = "folivoWIPKey";
constexpr const char kEverSavedKey[] = "everSaved";
constexpr const char kRevisionCountKey[] = "revisionCount";
} // namespace

std::shared_ptr<PageContents> PageContents::initWithPage(const std::shared_ptr<TWKDocumentAsset>& page,
                                                         const std::shared_ptr<PageRenditionManager>& renditionManager)
{
    return std::make_shared<PageContents>(page, renditionManager);
}

PageContents::PageContents(const std::shared_ptr<TWKDocumentAsset>& page,
                           const std::shared_ptr<PageRenditionManager>& renditionManager)
{
    if (page) {
        documentGuid_ = page->guid();
        project_ = page->parentProject();
    }
    // The rendition is fetched from the manager, not made here; without a manager or page it stays
    // null, which handleArtworkModified allows for.
    if (renditionManager && page)
        rendition_ = renditionManager->getRendition(page);
    brushesManager_ = ProjectBrushesManager::initForProject(project_);
}

// Resetting in the body destroys the artwork before the rendition and the brushes manager; as
// later members they would otherwise go first.
PageContents::~PageContents()
{
    // The artwork's listener list goes with it, so nothing is unregistered.
    artwork_.reset();
}

std::string PageContents::imageNewName()
{
    return "image" + ns::UUID::create().UUIDString() + ".png";
}

std::shared_ptr<TWKDocumentAsset> PageContents::page() const
{
    return project_ ? project_->documentWithGuid(documentGuid_) : nullptr;
}

void PageContents::setArtwork(std::unique_ptr<artwork::Artwork> artwork)
{
    // Without the release, the parameter would delete on return the object artwork_ still owns.
    // Null given while none is set also ends here, with no notification.
    if (artwork.get() == artwork_.get()) {
        // Handed the artwork it already owns: it stays, with one owner.
        (void)artwork.release();
        return;
    }
    willChangeValueForKey("artwork");
    // Raw pointers obtained from artwork() end here, after the will-change call and before the
    // did-change call, so an observer has to let go of the old artwork in the former.
    artwork_.reset();
    artwork_ = std::move(artwork);
    if (artwork_)
        artwork_->addEventListener<PageContents, artwork::Modified>(*this, &PageContents::handleArtworkModified);
    didChangeValueForKey("artwork");
}

// Only lowers the flag; the picture itself is kept until PageRendition::setImage brings a new one
// and raises the flag again.
void PageContents::handleArtworkModified(const artwork::Modified&)
{
    if (rendition_)
        rendition_->setMatchesContents(false);
}

cg::Rect PageContents::drawingBounds()
{
    return {-512, -384, 1024, 768};
}

std::vector<std::string> PageContents::getImageComponentNames() const
{
    auto document = page();
    return document ? document->allComponentNamesWithPrefix("image") : std::vector<std::string>{};
}

ns::DictionaryPtr PageContents::pageMetadata() const
{
    auto document = page();
    return document ? document->metadata() : nullptr;
}

ns::Value PageContents::wipId() const
{
    auto metadata = pageMetadata();
    return metadata ? metadata->objectForKey(kWipIdKey) : ns::Value();
}

void PageContents::setWipId(const ns::Value& wipId)
{
    auto metadata = pageMetadata();
    if (!metadata)
        return;
    if (metadata->objectForKey(kWipIdKey).integerValue() == wipId.integerValue())
        return;
    willChangeValueForKey("wipId");
    if (wipId.isNull())
        metadata->removeObjectForKey(kWipIdKey);
    else
        metadata->setObject(wipId, kWipIdKey);
    didChangeValueForKey("wipId");
}

bool PageContents::everSaved() const
{
    auto metadata = pageMetadata();
    return metadata && metadata->objectForKey(kEverSavedKey).boolValue();
}

// Sends no change notification, unlike setWipId.
void PageContents::setEverSaved(bool everSaved)
{
    if (auto metadata = pageMetadata())
        metadata->setObject(everSaved, kEverSavedKey);
}

std::int32_t PageContents::revisionCount() const
{
    auto metadata = pageMetadata();
    return metadata ? std::int32_t(metadata->objectForKey(kRevisionCountKey).integerValue()) : 0;
}

// Stored as 64 bits and narrowed to 32 when read back, which loses nothing for counts written
// here.
void PageContents::setRevisionCount(std::int32_t count)
{
    if (auto metadata = pageMetadata())
        metadata->setObject(std::int64_t(count), kRevisionCountKey);
}
