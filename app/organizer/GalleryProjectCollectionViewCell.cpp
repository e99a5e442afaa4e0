/*
 * Builds and fills a gallery tile. setAsset is the centre: it moves the observers to the new
 * project, shows its owner and likes, and requests its cover, which arrives later through a weak
 * callback. Changes to the observed counts go through the same label methods as the first fill.
 * Reuse drops the pending request and then sets no project, which empties the tile.
 */
#include "app/organizer/GalleryProjectCollectionViewCell.h"

#include "app/drawing/ViewAnimations.h"
#include "app/model/ViewConstants.h"
#include "app/organizer/GalleryProjectAsset.h"
#include "kit/Localization.h"
#include "sharedui/OGQFolivoUser.h"
#include "kit/utils/TWKImageCache.h"
#include "kit/utils/TWKUIUtilities.h"
#include "platform/foundation/Format.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"

#include <algorithm>
#include <cmath>

namespace {

// The strip's height is taken off the cover's, so the two fill the tile without overlapping.
constexpr double kStripHeight = 33;
constexpr double kStripInset = 10;
constexpr double kArtistWidth = 130;
constexpr double kLikesMaxWidth = 40;
constexpr double kIconGap = 3;

} // namespace

// The subviews are built here and not in the constructor, so a cell is complete only when it comes
// from this method.
std::shared_ptr<GalleryProjectCollectionViewCell> GalleryProjectCollectionViewCell::initWithFrame(const ui::Rect& frame)
{
    auto cell = make<GalleryProjectCollectionViewCell>();
    cell->setUpCell();
    cell->setFrame(frame);
    cell->build(frame);
    return cell;
}

void GalleryProjectCollectionViewCell::build(const ui::Rect& frame)
{
    const double w = frame.width(), h = frame.height();
    setBackgroundColor(ui::Color{1, 1, 1, 1});
    auto content = contentView();
    content->setFrame({0, 0, w, h});
    imageView_ = ui::ImageView::create();
    imageView_->setFrame({0, 0, w, h - kStripHeight});
    imageView_->setClipsToBounds(true);
    imageView_->setContentMode(ui::ViewContentMode::ScaleAspectFill);
    content->addSubview(imageView_);

    // In a tile 200 wide the strip starts at 10 and is 180 wide. Its children are placed in the
    // strip's own coordinates.
    attributionContainerView_ = ui::View::create({kStripInset, h - kStripHeight, w - 2 * kStripInset, kStripHeight});
    const cg::Font font = ViewConstants::uiNormalFontWithSize(12);
    const cg::Color grey = twk::UIColorWithHex(0x676767, 1);
    artistLabel_ = ui::Label::create({0, 0, kArtistWidth, kStripHeight});
    artistLabel_->setFont(font);
    artistLabel_->setTextColor(grey);
    artistLabel_->setTextAlignment(cg::TextAlignment::Left);
    attributionContainerView_->addSubview(artistLabel_);
    // Width 0 is a placeholder: setLikesCount sets the width and the position from the text.
    likesCountLabel_ = ui::Label::create({0, 0, 0, kStripHeight});
    likesCountLabel_->setFont(font);
    likesCountLabel_->setTextColor(grey);
    likesCountLabel_->setTextAlignment(cg::TextAlignment::Right);
    attributionContainerView_->addSubview(likesCountLabel_);
    likeIconView_ = ui::ImageView::create(ui::imageNamed("stats_likes.png"));
    ui::Rect icon = likeIconView_->frame();
    // Centres the icon on a whole point: for a height of 12, (33 - 12) * 0.5 = 10.5 rounds to 11.
    icon.origin.y += std::round(float((kStripHeight - icon.height()) * 0.5));
    likeIconView_->setFrame(icon);
    attributionContainerView_->addSubview(likeIconView_);
    content->addSubview(attributionContainerView_);

    // Must come last, since both setters use the labels, and the second also the icon and the
    // strip.
    setArtistName(std::nullopt);
    setLikesCount(0);
}

GalleryProjectCollectionViewCell::~GalleryProjectCollectionViewCell()
{
    // The observer callbacks hold a bare `this`, and the asset can outlive the tile.
    if (asset_)
        asset_->removeObserver(this);
}

void GalleryProjectCollectionViewCell::observeAsset()
{
    if (!asset_)
        return;
    // The callbacks read asset_ when they run; setAsset removes them before it changes asset_, so
    // it is the project they were registered on.
    asset_->addObserver(this, "ownersCount", [this](const std::string&, ns::Object&) { updateArtistName(asset_); });
    asset_->addObserver(this, "appreciationCount", [this](const std::string&, ns::Object&) {
        setLikesCount(std::uint64_t(std::max<std::int64_t>(0, asset_->appreciationCount())));
    });
}

void GalleryProjectCollectionViewCell::setAsset(const std::shared_ptr<GalleryProjectAsset>& asset)
{
    // The old project must be let go before asset_ changes, or its later updates would still reach
    // this tile.
    if (asset_)
        asset_->removeObserver(this);
    asset_ = asset;
    observeAsset();
    // Empties the picture at once, so the previous cover is not seen while the new one loads.
    imageView_->setImage(cg::Image());
    if (!asset_) {
        updateArtistName(nullptr);
        setLikesCount(0);
        return;
    }
    updateArtistName(asset_);
    // A negative count is shown as 0; converted directly to unsigned, -1 would become
    // 18446744073709551615.
    setLikesCount(std::uint64_t(std::max<std::int64_t>(0, asset_->appreciationCount())));
    // A pending request must not keep the tile alive; if the tile is gone, the answer is dropped.
    std::weak_ptr<GalleryProjectCollectionViewCell> weak =
        std::static_pointer_cast<GalleryProjectCollectionViewCell>(shared_from_this());
    imageRequestID_ = TWKImageCache::instance()->getThumbnailImage(
        asset_, {}, [weak](const TWKImageAssetPtr& answered, const cg::Image& image, const std::any&) {
            auto self = weak.lock();
            if (!self)
                return;
            // Shown only for the project the tile still shows.
            ViewAnimations::fadeInImageIfNeeded(image, self->imageView_, answered.get(),
                                                static_cast<TWKImageAssetProtocol*>(self->asset_.get()));
            self->imageRequestID_ = 0;
        });
}

void GalleryProjectCollectionViewCell::prepareForReuse()
{
    ui::CollectionViewCell::prepareForReuse();
    // 0 means that no request is pending.
    if (imageRequestID_ != 0) {
        TWKImageCache::instance()->flushGetThumbnailImageRequest(imageRequestID_);
        imageRequestID_ = 0;
    }
    // Also removes the observers, so a tile waiting for reuse no longer follows its last project.
    setAsset(nullptr);
}

void GalleryProjectCollectionViewCell::updateArtistName(const std::shared_ptr<GalleryProjectAsset>& asset)
{
    // No owners gives an empty label, one gives "by" and the name, and two or more give "by
    // Multiple Owners", since setArtistName adds the "by" to that text too.
    if (!asset || asset->owners().empty()) {
        setArtistName(std::nullopt);
        return;
    }
    if (asset->owners().size() == 1) {
        setArtistName(asset->owners().front()->displayName);
        return;
    }
    setArtistName(
        twk::LocalizeZString("$$$/GalleryProjectCollectionViewCell/ArtistNameLabel/MultipleOwners=Multiple Owners"));
}

void GalleryProjectCollectionViewCell::setArtistName(const std::optional<std::string>& name)
{
    artistName_ = name;
    // No name empties the label, so that no lone "by" is left.
    if (!name) {
        artistLabel_->setText("");
        return;
    }
    artistLabel_->setText(ns::formatLocalized(
        twk::LocalizeZString("$$$/GalleryProjectCollectionViewCell/ArtistLabel/by=by %@"), "by %@", {*name}));
}

void GalleryProjectCollectionViewCell::setLikesCount(std::uint64_t count)
{
    likesCount_ = count;
    const std::string text = ns::format("%lu", {count});
    likesCountLabel_->setText(text);
    // Rounded up so that the text is not cut by a fraction of a point, and capped at
    // kLikesMaxWidth.
    const double width = std::min(std::ceil(twk::sizeForString(text, likesCountLabel_->font()).width), kLikesMaxWidth);
    const ui::Rect strip = attributionContainerView_->bounds();
    ui::Rect label = likesCountLabel_->frame();
    // Laid out from the right edge: in a strip 180 wide, a text of 17.3 gets 18 and starts at 162;
    // an icon 12 wide then starts at 180 - 18 - 12 - 3 = 147 and ends 3 before the text.
    likesCountLabel_->setFrame({strip.width() - width, label.minY(), width, label.height()});
    ui::Rect icon = likeIconView_->frame();
    likeIconView_->setFrame(
        {strip.width() - width - icon.width() - kIconGap, icon.minY(), icon.width(), icon.height()});
}
