/*
 * Builds and fills one project's cell: cover, artist, likes and, on a phone, the project's name.
 * build makes the views once for a fixed size; after that setAsset swaps the record, its observers
 * and the image request, while the setters write the texts and place the labels by their measured
 * sizes. Later changes to owners and likes come in through the record's observers. Since a cell is
 * reused for other projects, an image answer is matched against the record held when it arrives.
 */
#include "sharedui/content/community/OGQCommunityProjectCollectionViewCell.h"

#include "platform/foundation/text/Format.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "sharedui/OGQFolivoUser.h"
#include "sharedui/base/OGQResources.h"
#include "sharedui/base/OGQUIUtilities.h"
#include "sharedui/base/OGQViewConstants.h"
#include "sharedui/content/feed/OGQCommunityProjectAsset.h"
#include "sharedui/content/OGQImageCache.h"
#include "sharedui/content/OGQViewAnimations.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPadStripHeight = 33;
constexpr double kPadStripInset = 10;
constexpr double kPadArtistWidth = 130;
constexpr double kLikesMaxWidth = 40;
constexpr double kIconGap = 3;
constexpr double kPhoneTextInset = 5;

const cg::Color kTextGrey = OGQUIColorWithHex(0x676767, 1);

// Rounding on single-precision values, halves away from zero.
double roundF(double v)
{
    return std::round(float(v));
}

// Clamped before the cast, as a negative count would turn into a huge unsigned one; no record
// counts as 0.
std::uint64_t likesOf(const std::shared_ptr<OGQCommunityProjectAsset>& asset)
{
    return asset ? std::uint64_t(std::max<std::int64_t>(0, asset->appreciationCount())) : 0;
}

} // namespace

std::shared_ptr<OGQCommunityProjectCollectionViewCell>
OGQCommunityProjectCollectionViewCell::initWithFrame(const ui::Rect& frame)
{
    auto cell = make<OGQCommunityProjectCollectionViewCell>();
    cell->setUpCell();
    cell->setFrame(frame);
    cell->build(frame);
    return cell;
}

cg::Font OGQCommunityProjectCollectionViewCell::artistFont()
{
    return OGQUIDeviceCurrentDeviceIsPhone() ? OGQViewConstants::uiLightFontWithSize(12)
                                             : OGQViewConstants::uiNormalFontWithSize(12);
}

cg::Font OGQCommunityProjectCollectionViewCell::likesCountFont()
{
    return artistFont();
}

// On a phone this follows the attribution container, 5 points in from either side: 193 wide gives
// 183. Until the container exists it falls back to the pad's width, so build asks only after
// making it.
double OGQCommunityProjectCollectionViewCell::maximumLabelWidth() const
{
    if (OGQUIDeviceCurrentDeviceIsPad() || !attributionContainerView_)
        return kPadArtistWidth;
    return attributionContainerView_->frame().width() - 10;
}

void OGQCommunityProjectCollectionViewCell::build(const ui::Rect& frame)
{
    const bool phone = OGQUIDeviceCurrentDeviceIsPhone();
    const double w = frame.width(), h = frame.height();
    setBackgroundColor(ui::Color{1, 1, 1, 1});
    auto content = contentView();
    content->setFrame({0, 0, w, h});

    // A phone's cover stands at the left, 1.27 times as wide as the row is high: 127 for a height
    // of 100. A pad's cover spans the tile and leaves the bottom 33 points to the strip.
    const double coverWidth = phone ? roundF(1.27 * h) : w;
    imageView_ = ui::ImageView::create();
    imageView_->setFrame({0, 0, coverWidth, phone ? h : h - kPadStripHeight});
    imageView_->setClipsToBounds(true);
    imageView_->setContentMode(ui::ViewContentMode::ScaleAspectFill);
    content->addSubview(imageView_);

    attributionContainerView_ = ui::View::create(
        phone ? ui::Rect{coverWidth, 5, w - coverWidth, h - 5}
              : ui::Rect{kPadStripInset, h - kPadStripHeight, w - 2 * kPadStripInset, kPadStripHeight});
    content->addSubview(attributionContainerView_);
    const double cw = attributionContainerView_->frame().width(), ch = attributionContainerView_->frame().height();
    const double m = maximumLabelWidth();
    // A phone's likes take the bottom quarter of the container: a row 100 high leaves it 95, so
    // they get round(23.75) = 24 points from y 71. A pad's use the strip's full height, beside the
    // artist.
    const double row = roundF(ch / 4);

    // Off the phone projectLabel_ stays null, which setProjectName and adjustArtistNameLocation
    // check for.
    if (phone) {
        projectLabel_ = ui::Label::create({kPhoneTextInset, 0, m, ch});
        projectLabel_->setFont(OGQViewConstants::uiBoldFontWithSize(12));
        projectLabel_->setTextColor(kTextGrey);
        projectLabel_->setTextAlignment(cg::TextAlignment::Left);
        projectLabel_->setLineBreakMode(cg::LineBreakMode::ByWordWrapping);
        projectLabel_->setNumberOfLines(2);
        attributionContainerView_->addSubview(projectLabel_);
    }
    const cg::Font font = artistFont();
    // The phone's y is only a start: setProjectName, called at the end, moves the label up under
    // the name.
    artistLabel_ = ui::Label::create(phone ? ui::Rect{kPhoneTextInset, ch, m, std::ceil(cg::lineHeight(font))}
                                           : ui::Rect{0, 0, kPadArtistWidth, ch});
    artistLabel_->setFont(font);
    artistLabel_->setTextColor(kTextGrey);
    artistLabel_->setTextAlignment(cg::TextAlignment::Left);
    attributionContainerView_->addSubview(artistLabel_);

    const ui::Rect countRow = phone ? ui::Rect{0, ch - row, cw, row} : ui::Rect{0, 0, cw, ch};
    likesCountLabel_ = ui::Label::create(countRow);
    likesCountLabel_->setFont(likesCountFont());
    likesCountLabel_->setTextColor(kTextGrey);
    likesCountLabel_->setTextAlignment(cg::TextAlignment::Right);
    attributionContainerView_->addSubview(likesCountLabel_);
    likeIconView_ = ui::ImageView::create(ui::imageNamed("stats_likes.png"));
    ui::Rect icon = likeIconView_->frame();
    // Centred in the count row: an icon 12 high in a row of 24 at y 71 sits at 6 + 71 = 77. Its x
    // is left to setLikesCount, as it depends on the text.
    icon.origin.y = roundF((countRow.height() - icon.height()) / 2) + countRow.minY();
    likeIconView_->setFrame(icon);
    attributionContainerView_->addSubview(likeIconView_);

    divider_ = ui::View::create({0, countRow.minY(), cw, 1});
    divider_->setBackgroundColor(OGQViewConstants::dividerColor());
    attributionContainerView_->addSubview(divider_);

    // The empty state goes through the setters, which measure and move the labels and the icon, so
    // all of these must exist by now.
    setProjectName(std::nullopt);
    setArtistName(std::nullopt);
    setLikesCount(0);
}

OGQCommunityProjectCollectionViewCell::~OGQCommunityProjectCollectionViewCell()
{
    // The observers hold a bare `this`, so they must be off the record before the cell goes; the
    // record may outlive it.
    if (asset_)
        asset_->removeObserver(this);
}

void OGQCommunityProjectCollectionViewCell::observeAsset()
{
    if (!asset_)
        return;
    // Owners resolved after the record arrived, and likes added, show in the cell at once.
    asset_->addObserver(this, "ownersCount", [this](const std::string&, ns::Object&) { updateArtistName(asset_); });
    asset_->addObserver(this, "appreciationCount",
                        [this](const std::string&, ns::Object&) { setLikesCount(likesOf(asset_)); });
}

void OGQCommunityProjectCollectionViewCell::setAsset(const std::shared_ptr<OGQCommunityProjectAsset>& asset)
{
    // Done while asset_ is still the old record; after the swap its observers could no longer be
    // reached from here and would go on updating this cell.
    if (asset_)
        asset_->removeObserver(this);
    asset_ = asset;
    observeAsset();
    // Cleared at once, so that the last project's cover does not stand beside the new name while
    // the new image loads.
    imageView_->setImage(cg::Image());
    updateProjectName(asset_);
    updateArtistName(asset_);
    setLikesCount(likesOf(asset_));
    // Without a record the cell is blank by now and there is no image to ask for; prepareForReuse
    // relies on this.
    if (!asset_)
        return;
    std::weak_ptr<OGQCommunityProjectCollectionViewCell> weak =
        std::static_pointer_cast<OGQCommunityProjectCollectionViewCell>(shared_from_this());
    imageRequestID_ = OGQImageCache::instance()->getThumbnailImage(
        asset_, {}, [weak](const OGQImageAssetPtr& requested, const cg::Image& image, const std::any&) {
            if (auto self = weak.lock())
                self->imageResult(requested.get(), image);
        });
}

void OGQCommunityProjectCollectionViewCell::imageResult(const void* requested, const cg::Image& image)
{
    // Shown only for the project the cell still shows.
    OGQViewAnimations::fadeInImageIfNeeded(image, imageView_, requested,
                                           static_cast<const OGQImageAssetProtocol*>(asset_.get()));
    // Zero stands for no request waiting, so prepareForReuse then has nothing to flush.
    imageRequestID_ = 0;
}

void OGQCommunityProjectCollectionViewCell::prepareForReuse()
{
    ui::CollectionViewCell::prepareForReuse();
    // The waiting request is withdrawn before the record is let go, as its image is of no more use
    // to this cell.
    if (imageRequestID_ != 0) {
        OGQImageCache::instance()->flushGetThumbnailImageRequest(imageRequestID_);
        imageRequestID_ = 0;
    }
    setAsset(nullptr);
}

void OGQCommunityProjectCollectionViewCell::updateProjectName(const std::shared_ptr<OGQCommunityProjectAsset>& asset)
{
    setProjectName(asset ? std::optional<std::string>(asset->name()) : std::nullopt);
}

void OGQCommunityProjectCollectionViewCell::updateArtistName(const std::shared_ptr<OGQCommunityProjectAsset>& asset)
{
    // No owners leave the line empty, one gives the display name, and several give one fixed text,
    // which setArtistName puts into the by-format like a name.
    if (!asset || asset->owners().empty())
        setArtistName(std::nullopt);
    else if (asset->owners().size() == 1)
        setArtistName(asset->owners().front()->displayName);
    else
        setArtistName(multipleOwnersText());
}

std::string OGQCommunityProjectCollectionViewCell::artistFormat() const
{
    return OGQLocalizeZString("$$$/OGQCommunityProjectCollectionViewCell/ArtistLabel/by=by %@");
}

std::string OGQCommunityProjectCollectionViewCell::multipleOwnersText() const
{
    return OGQLocalizeZString(
        "$$$/OGQCommunityProjectCollectionViewCell/ArtistNameLabel/MultipleOwners=Multiple Owners");
}

void OGQCommunityProjectCollectionViewCell::setProjectName(const std::optional<std::string>& name)
{
    // The name is kept even where no label shows it.
    projectName_ = name;
    if (!projectLabel_ || !OGQUIDeviceCurrentDeviceIsPhone())
        return;
    const std::string text = name.value_or("");
    projectLabel_->setText(text);
    const cg::Size size =
        OGQSizeForMultilineString(text, {maximumLabelWidth(), maximumLabelHeight()}, projectLabel_->font());
    const ui::Rect frame = projectLabel_->frame();
    // Cut down to the text's measured size, because the artist line is placed from this label's
    // lower edge: a one-line name draws it up, a two-line name pushes it down.
    projectLabel_->setFrame({frame.minX(), frame.minY(), size.width, size.height});
    adjustArtistNameLocation();
}

void OGQCommunityProjectCollectionViewCell::adjustArtistNameLocation()
{
    if (!projectLabel_)
        return;
    ui::Rect frame = artistLabel_->frame();
    // A name label from 0 to 30 puts the artist at 35.
    frame.origin.y = projectLabel_->frame().maxY() + 5;
    artistLabel_->setFrame(frame);
}

void OGQCommunityProjectCollectionViewCell::setArtistName(const std::optional<std::string>& name)
{
    artistName_ = name;
    // Without a name the whole text is cleared, so that no lone "by" is left.
    if (!name) {
        artistLabel_->setText("");
        return;
    }
    // The by-format may come from a downloaded table: the checked formatter, with ours behind it.
    artistLabel_->setText(ns::formatLocalized(artistFormat(), "by %@", {*name}));
}

void OGQCommunityProjectCollectionViewCell::setLikesCount(std::uint64_t count)
{
    likesCount_ = count;
    const std::string text = ns::format("%lu", {count});
    likesCountLabel_->setText(text);
    // Wide counts are held to 40 points, which keeps the label from spreading over the strip.
    const double width = std::min(std::ceil(OGQSizeForString(text, likesCountLabel_->font()).width), kLikesMaxWidth);
    const double iconWidth = likeIconView_->frame().width();
    // On a phone the icon stays 5 points in and the count follows it. On a pad the count ends at
    // the strip's right edge and the icon moves with its width: in a strip 180 wide, a count 12
    // wide starts at 168 and an icon 14 wide at 168 - 14 - 3 = 151.
    const double x = OGQUIDeviceCurrentDeviceIsPhone() ? iconWidth + kPhoneTextInset + kIconGap
                                                       : attributionContainerView_->frame().width() - width;
    const ui::Rect label = likesCountLabel_->frame();
    likesCountLabel_->setFrame({x, label.minY(), width, label.height()});
    ui::Rect icon = likeIconView_->frame();
    icon.origin.x = x - iconWidth - kIconGap;
    likeIconView_->setFrame(icon);
}
