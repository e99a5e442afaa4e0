/*
 * Builds the rows of a comments panel: a comment, a description with its date, a respond button,
 * and a strip of revision thumbnails that scrolls sideways. Rows are laid out in code: each create
 * makes its subviews once at fixed offsets, and the setters later fill in text and move what lies
 * below it. Row heights come from static methods that measure the same strings in the same styles,
 * so an offset changed in a create or a setter must be changed in the matching height method too.
 * Full-width rows start with transparent content, which fadeInContent reveals. The thumbnail strip
 * asks its delegate for the revision count and images, and hands back the index of the revision it
 * comes to rest on.
 */
#include "publish/comments/panel/VoruzaPublishCommentCells.h"

#include "publish/comments/VoruzaPublishCommentImageAsset.h"
#include "publish/comments/VoruzaPublishCommentsConstants.h"
#include "publish/comments/VoruzaPublishImageCache.h"
#include "publish/comments/panel/VoruzaPublishUserUtil.h"
#include "publish/project/VoruzaPublishSnappingFlowLayout.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/dates/ClockDate.h"
#include "platform/foundation/dates/DateFormatter.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/LinkDetector.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TextView.h"
#include "publish/base/parts/VoruzaPublishComment.h"
#include "model/publish/VoruzaPublishKeyPathReaders.h"
#include "publish/base/parts/VoruzaPublishFunctions.h"
#include "publish/kit/base/GXLocalization.h"
#include "publish/people/VoruzaPublishColors.h"

#include <cmath>
#include <limits>

namespace {

constexpr ui::Color kCellsClear{0, 0, 0, 0};
// The platform's link blue.
constexpr ui::Color kCellsLinkBlue{0, 122 / 255.0, 1, 1};

cg::TextAttributes cellsStyle(const cg::Font& font, long grey)
{
    cg::TextAttributes style;
    style.font = font;
    style.foregroundColor = VoruzaPublishUIColorWithHexGray(grey);
    return style;
}

// Body text in the given style, with each detected link given its URL and the link colour. The
// detector runs on the string held by the attributed text itself, so the match ranges can be used
// on it directly.
cg::AttributedString cellsLinkedText(const std::string& body, const cg::TextAttributes& style)
{
    cg::MutableAttributedString text(body, style);
    for (const auto& match : ns::LinkDetector::linksInString(text.string())) {
        cg::TextAttributes link;
        link.link = match.url;
        link.foregroundColor = kCellsLinkBlue;
        text.addAttributes(link, {match.range.location, match.range.length});
    }
    return text;
}

// A label's frame keeping x, y and width, at the height of its text.
void cellsFitHeight(ui::Label& label, const std::string& text, const cg::TextAttributes& style)
{
    label.setAttributedText(cg::AttributedString(text, style));
    ui::Rect frame = label.frame();
    // The width comes from the frame the label already has, so that must be set first; a width of
    // 0 would measure the text as unwrapped.
    frame.size.height = VoruzaPublishTextHeight(text, style, frame.width());
    label.setFrame(frame);
}

// The comment's user's id, as a number; none without one.
std::optional<std::int64_t> cellsUserNumber(const std::shared_ptr<VoruzaPublishUser>& user)
{
    // No user and a null id both give no number, so two unknown users are not mistaken for the
    // same one by the caller.
    if (!user || user->uniqueID.isNull())
        return std::nullopt;
    return VoruzaPublishIntegerValue(user->uniqueID);
}

} // namespace

cg::Image VoruzaPublishCommentKitImage(const std::string& name)
{
    // Without a bundle the result is an empty image, which callers must test before asking for its
    // size.
    auto bundle = GXKitBundle::bundle();
    return bundle ? ui::imageNamed(name, bundle) : cg::Image{};
}

std::string VoruzaPublishCommentKitText(const std::string& key)
{
    return GXLocalizedStringFromBundle(key, "", GXKitBundle::bundle());
}

double VoruzaPublishTextHeight(const std::string& text, const cg::TextAttributes& style, double width)
{
    const double bound = width > 0 ? width : std::numeric_limits<double>::max();
    // Measuring by line fragment origin is what makes the rectangle cover all wrapped lines and
    // not just one.
    const ui::Rect rect =
        cg::AttributedString(text, style)
            .boundingRectWithSize({bound, std::numeric_limits<double>::max()}, cg::StringDrawingUsesLineFragmentOrigin);
    return std::ceil(rect.height());
}

// The width of the text without wrapping, rounded up so that a label made exactly this wide still
// fits it.
double VoruzaPublishTextWidth(const std::string& text, const cg::TextAttributes& style)
{
    const ui::Rect rect =
        cg::AttributedString(text, style)
            .boundingRectWithSize({std::numeric_limits<double>::max(), std::numeric_limits<double>::max()},
                                  cg::StringDrawingUsesLineFragmentOrigin);
    return std::ceil(rect.width());
}

// One line's height taken from the font alone, for space that must be reserved before the text is
// known. A style without a font is measured as the 12-point system font.
double VoruzaPublishLineHeight(const cg::TextAttributes& style)
{
    return std::ceil(cg::lineHeight(style.font.value_or(cg::Font::systemFont(12))));
}

// Cell base.

void VoruzaPublishCommentPanelCellBase::setUpRow(const ui::Rect& frame)
{
    setUpCell();
    setFrame(frame);
    contentView()->setFrame(bounds());
    // The content stays invisible until fadeInContent, so a row can be filled in before it is
    // seen.
    contentView()->setAlpha(0);
}

// Animates the content to full opacity. Once alpha is 1 further calls do nothing, so setters may
// call it on each update without restarting the fade. The cell must already be owned by a shared
// pointer, as shared_from_this is used.
void VoruzaPublishCommentPanelCellBase::fadeInContent()
{
    if (contentView()->alpha() == 1)
        return;
    // Held weakly, so a pending animation doesn't keep a removed cell alive.
    std::weak_ptr<ui::View> weak = std::static_pointer_cast<ui::View>(shared_from_this());
    ui::View::animateWithDuration(
        VoruzaPublishCommentsConstants::fadeDuration(), 0, 0,
        [weak] {
            if (auto self = weak.lock())
                static_cast<VoruzaPublishCommentPanelCellBase&>(*self).contentView()->setAlpha(1);
        },
        nullptr);
}

// Comment cell.

std::shared_ptr<VoruzaPublishCommentCell> VoruzaPublishCommentCell::create(const ui::Rect& frame)
{
    auto cell = make<VoruzaPublishCommentCell>();
    cell->setUpRow(frame);
    const double w = frame.width(), h = frame.height();
    const double c = commentContentWidth();
    const double d = VoruzaPublishViewConstants::dividerSize();

    cell->userImage_ = ui::ImageView::create(defaultUserImage());
    // The avatar spans 28 to 67; with a gap of 15 the text column starts at 82.
    // commentContentWidth subtracts the same three numbers.
    cell->userImage_->setFrame({28, 18, 39, 39});
    cell->userImage_->setContentMode(ui::ViewContentMode::ScaleAspectFit);
    cell->userImage_->setAccessibilityLabel("userImage");
    cell->contentView()->addSubview(cell->userImage_);

    cell->userName_ = ui::Label::create({82, 14, c, VoruzaPublishLineHeight(userNameFontAttributes())});
    cell->userName_->setAccessibilityLabel("userName");
    cell->userName_->setClipsToBounds(false);
    cell->contentView()->addSubview(cell->userName_);

    // Placed 5 points left of the name and date at 82. Its top is fixed here from the name's line
    // height, and setAsset later changes only its size, so the name is expected to take one line.
    cell->commentText_ = ui::TextView::create({77, cell->userName_->frame().maxY() + 8, c, h});
    cell->commentText_->setTextContainerInset({0, 0, 0, 0});
    cell->commentText_->setEditable(false);
    cell->commentText_->setScrollEnabled(false);
    cell->commentText_->setBackgroundColor(kCellsClear);
    cell->commentText_->setAccessibilityLabel("commentContent");
    cell->contentView()->addSubview(cell->commentText_);

    // Only x and width are final here; setAsset sets the top and height once the body above has
    // been measured.
    cell->date_ = ui::Label::create({82, 0, c, 0});
    cell->date_->setAccessibilityLabel("commentDate");
    cell->contentView()->addSubview(cell->date_);

    cell->divider_ = ui::View::create({0, h - d, w, d});
    cell->divider_->setBackgroundColor(VoruzaPublishViewConstants::dividerColor());
    // The flexible top margin keeps the divider on the bottom edge when the row's height changes
    // after creation.
    cell->divider_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleTopMargin);
    cell->contentView()->addSubview(cell->divider_);
    return cell;
}

// What is left of the panel beside the avatar (39), its left margin (28), the gap (15) and the
// right inset. A panel of 320 with an inset of 20 would leave 218.
double VoruzaPublishCommentCell::commentContentWidth()
{
    return VoruzaPublishCommentsConstants::panelWidth() - 39 - 28 - 15 -
           VoruzaPublishCommentsConstants::textHorizontalInset();
}

// The row height that setAsset's layout needs. The 52 is 14 above the name, 8 between name and
// body, 8 between body and date, and 22 below the date. With a name of 17, a body of 30, a date of
// 14 and a divider of 1 the row is 114: the date ends at 91, and 22 points remain above the
// divider. A missing body is measured as empty text.
double VoruzaPublishCommentCell::heightForComment(const std::optional<std::string>& body)
{
    return VoruzaPublishTextHeight(body.value_or(""), commentFontAttributes(), commentContentWidth()) +
           VoruzaPublishLineHeight(userNameFontAttributes()) + 52 +
           VoruzaPublishLineHeight(commentDateFontAttributes()) + VoruzaPublishViewConstants::dividerSize();
}

cg::Image VoruzaPublishCommentCell::defaultUserImage()
{
    return VoruzaPublishCommentKitImage("settings_avatar");
}

// Turns an age into words, as a whole number of the largest unit that fits. Ages under five
// minutes, and dates ahead of the clock, read as just now. A missing date counts as the start of
// 1970.
std::string VoruzaPublishCommentCell::relativeStringFromDate(const std::optional<ns::Date>& date)
{
    const double s = ns::clockDate().timeIntervalSince1970() - (date ? date->timeIntervalSince1970() : 0);
    if (s < 300)
        return VoruzaPublishCommentKitText("IDS_FOLIVOSDK_COMMENTPANEL_RELATIVE_DATE_JUST_NOW");
    struct Unit {
        double seconds;
        const char* singular;
        const char* plural;
    };
    // Ordered from largest to smallest, because the search below stops at the first unit that
    // fits.
    static const Unit units[] = {
        {604800, "IDS_FOLIVOSDK_COMMENTPANEL_RELATIVE_DATE_WEEK", "IDS_FOLIVOSDK_COMMENTPANEL_RELATIVE_DATE_WEEKS"},
        {86400, "IDS_FOLIVOSDK_COMMENTPANEL_RELATIVE_DATE_DAY", "IDS_FOLIVOSDK_COMMENTPANEL_RELATIVE_DATE_DAYS"},
        {3600, "IDS_FOLIVOSDK_COMMENTPANEL_RELATIVE_DATE_HOUR", "IDS_FOLIVOSDK_COMMENTPANEL_RELATIVE_DATE_HOURS"},
        {60, "IDS_FOLIVOSDK_COMMENTPANEL_RELATIVE_DATE_MINUTE", "IDS_FOLIVOSDK_COMMENTPANEL_RELATIVE_DATE_MINUTES"},
    };
    // The minute entry is the starting value; as ages below 300 seconds have already returned, the
    // loop always finds a unit of at least a minute.
    const Unit* unit = &units[3];
    for (const Unit& u : units) {
        if (s >= u.seconds) {
            unit = &u;
            break;
        }
    }
    // Rounded down: 7,000 seconds is 1.94 hours and gives 1 with the singular word, while 7,200
    // gives 2 with the plural.
    const auto n = std::int32_t(std::floor(s / unit->seconds));
    const std::string word = VoruzaPublishCommentKitText(n <= 1 ? unit->singular : unit->plural);
    const std::string ago = VoruzaPublishCommentKitText("IDS_FOLIVOSDK_COMMENTPANEL_RELATIVE_DATE_AGO");
    return ns::format("%d %@ %@", {n, word, ago});
}

cg::TextAttributes VoruzaPublishCommentCell::userNameFontAttributes()
{
    return cellsStyle(VoruzaPublishViewConstants::uiMediumFontWithSize(14), 51);
}

cg::TextAttributes VoruzaPublishCommentCell::commentFontAttributes()
{
    return cellsStyle(VoruzaPublishViewConstants::uiLightFontWithSize(12), 51);
}

cg::TextAttributes VoruzaPublishCommentCell::commentDateFontAttributes()
{
    return cellsStyle(VoruzaPublishViewConstants::uiLightFontWithSize(11), 158);
}

// Fills the cell from an asset, top to bottom, since the date's position depends on the body's
// height. It also clears the background, so the accent colour must be set after the asset for the
// user's own comments to be tinted.
void VoruzaPublishCommentCell::setAsset(std::shared_ptr<VoruzaPublishCommentImageAsset> asset)
{
    asset_ = std::move(asset);
    setBackgroundColor(kCellsClear);
    // The default avatar goes in first, so a reused cell doesn't show the previous user's picture
    // while the new one loads; it also stays if the load yields no picture.
    userImage_->setImage(defaultUserImage());
    if (!asset_)
        return;
    // The request holds only a weak reference to the image view, so an answer after the cell is
    // gone has no effect.
    std::weak_ptr<ui::ImageView> image = userImage_;
    VoruzaPublishImageCache::instance().getThumbnailImage(
        asset_, {}, [image](const VoruzaPublishImageAssetPtr&, const cg::Image& picture, const std::any&) {
            if (auto view = image.lock(); view && picture)
                view->setImage(picture);
        });

    const auto& comment = asset_->comment();
    // The comment, its user and the display name may each be missing; any of these gives an empty
    // name.
    const std::string name = comment && comment->user ? comment->user->displayName.value_or("") : std::string();
    cellsFitHeight(*userName_, name, userNameFontAttributes());

    const std::string body = comment ? comment->body.value_or("") : std::string();
    const double c = commentContentWidth();
    commentText_->setAttributedText(cellsLinkedText(body, commentFontAttributes()));
    ui::Rect text = commentText_->frame();
    // Measured without the link attributes, which is sound because they change only the colour and
    // target, not the font.
    text.size = {c, VoruzaPublishTextHeight(body, commentFontAttributes(), c)};
    commentText_->setFrame(text);

    const std::string when = relativeStringFromDate(comment ? comment->timestamp : std::nullopt);
    ui::Rect date = date_->frame();
    date.origin.y = text.maxY() + 8;
    // The new top must be stored before cellsFitHeight, which reads the label's frame again and
    // keeps its origin. Done afterwards, this copy would put the old height back.
    date_->setFrame(date);
    cellsFitHeight(*date_, when, commentDateFontAttributes());
}

// Tints the row with the accent colour at a tenth of its opacity when the logged-in user wrote the
// comment. The background is cleared first, so a reused cell loses an earlier tint when the
// comment is someone else's or there is no colour.
void VoruzaPublishCommentCell::setAccentColor(std::optional<ui::Color> color)
{
    VoruzaPublishCommentPanelCellBase::setAccentColor(color);
    setBackgroundColor(kCellsClear);
    if (!asset_ || !color || !asset_->comment())
        return;
    const auto mine = cellsUserNumber(VoruzaPublishUserUtil::instance().loggedInUser());
    const auto theirs = cellsUserNumber(asset_->comment()->user);
    // Both ids must be present; a comment without a user doesn't match a session without one.
    if (mine && theirs && *mine == *theirs) {
        ui::Color tint = *color;
        tint.alpha = 0.1;
        setBackgroundColor(tint);
    }
}

// Description cell.

std::shared_ptr<VoruzaPublishDescriptionCell> VoruzaPublishDescriptionCell::create(const ui::Rect& frame)
{
    auto cell = make<VoruzaPublishDescriptionCell>();
    cell->setUpRow(frame);
    const double w = frame.width(), h = frame.height();
    const std::string heading = VoruzaPublishCommentKitText("IDS_FOLIVOSDK_COMMENTPANEL_DESCRIPTION_LABEL");
    cell->title_ = ui::Label::create({0, 0, w, VoruzaPublishTextHeight(heading, titleFontAttributes(), 0)});
    cell->title_->setAttributedText(cg::AttributedString(heading, titleFontAttributes()));
    // The text starts 23 points down, under the heading. Its height and the date's top are
    // provisional until setRevisionDescription measures the text.
    cell->description_ = ui::Label::create({0, 23, w, h});
    cell->description_->setLineBreakMode(ui::LineBreakMode::ByWordWrapping);
    cell->description_->setNumberOfLines(0);
    cell->creationDateLabel_ = ui::Label::create({0, 23, w, h});
    cell->creationDateLabel_->setAccessibilityLabel("creationDate");
    for (const auto& label : {cell->title_, cell->description_, cell->creationDateLabel_}) {
        label->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
        cell->contentView()->addSubview(label);
    }
    return cell;
}

// Must agree with the setters' layout: 23 down to the text, the text, a gap of 15, then the date
// on one line. A text of two 17-point lines with a date of 15 gives 34 + 23 + 15 + 15 = 87.
// Without a description the row shrinks to a single point.
double VoruzaPublishDescriptionCell::heightForDescription(const std::optional<std::string>& description, double width,
                                                          const std::optional<ns::Date>& creationDate)
{
    if (!description)
        return 1;
    return VoruzaPublishTextHeight(*description, fontAttributes(), width) + 23 + 15 +
           VoruzaPublishTextHeight(stringFromDate(creationDate), creationDateFontAttributes(), 0);
}

std::string VoruzaPublishDescriptionCell::stringFromDate(const std::optional<ns::Date>& date)
{
    // A time of exactly 0 is treated as no date. The single space still has a line's height, so
    // heightForDescription reserves the date line either way.
    if (!date || date->timeIntervalSince1970() == 0)
        return " ";
    // One formatter for the process, on the main thread as every cell.
    static ns::DateFormatter* formatter = [] {
        auto* made = new ns::DateFormatter;
        // The pattern is localized text read on first use and then kept for the life of the
        // process.
        made->setDateFormat(VoruzaPublishCommentKitText("IDS_FOLIVOSDK_COMMENTPANEL_POSTED_DATE_LABEL"));
        return made;
    }();
    return formatter->stringFromDate(*date);
}

cg::TextAttributes VoruzaPublishDescriptionCell::titleFontAttributes()
{
    return cellsStyle(VoruzaPublishViewConstants::uiBoldFontWithSize(12), 158);
}

cg::TextAttributes VoruzaPublishDescriptionCell::fontAttributes()
{
    cg::TextAttributes style = cellsStyle(VoruzaPublishViewConstants::uiNormalFontWithSize(12), 51);
    cg::ParagraphStyle paragraph;
    // Equal minimum and maximum pin each line to 17 points, so the measured height grows in steps
    // of 17 per line.
    paragraph.minimumLineHeight = 17;
    paragraph.maximumLineHeight = 17;
    style.paragraphStyle = paragraph;
    return style;
}

cg::TextAttributes VoruzaPublishDescriptionCell::creationDateFontAttributes()
{
    return cellsStyle(VoruzaPublishViewConstants::uiNormalFontWithSize(12), 142);
}

// Shows the text and moves the date label below it. Only the date's top changes here, and only its
// height in setCreationDate, so the two setters can be called in either order.
void VoruzaPublishDescriptionCell::setRevisionDescription(std::optional<std::string> description)
{
    revisionDescription_ = std::move(description);
    if (!revisionDescription_)
        return;
    cellsFitHeight(*description_, *revisionDescription_, fontAttributes());
    ui::Rect date = creationDateLabel_->frame();
    // Read after cellsFitHeight, because the description's bottom edge is right only once its
    // height has been set.
    date.origin.y = description_->frame().maxY() + 15;
    creationDateLabel_->setFrame(date);
}

// Shows the date and then reveals the row; this is the setter that starts the fade. Without a date
// it returns early, and the content's opacity stays as it was.
void VoruzaPublishDescriptionCell::setCreationDate(std::optional<ns::Date> date)
{
    creationDate_ = std::move(date);
    if (!creationDate_)
        return;
    const std::string text = stringFromDate(creationDate_);
    creationDateLabel_->setAttributedText(cg::AttributedString(text, creationDateFontAttributes()));
    ui::Rect frame = creationDateLabel_->frame();
    frame.size.height = VoruzaPublishTextHeight(text, creationDateFontAttributes(), 0);
    creationDateLabel_->setFrame(frame);
    fadeInContent();
}

// Respond cell.

std::shared_ptr<VoruzaPublishRespondCell> VoruzaPublishRespondCell::create(const ui::Rect& frame)
{
    auto cell = make<VoruzaPublishRespondCell>();
    cell->setUpRow(frame);
    const double w = frame.width(), h = frame.height();
    cell->setBackgroundColor(kCellsClear);
    cell->layer()->setCornerRadius(3);
    // Clipping is needed for the rounded corners to show, since the colour is painted on a subview
    // that fills the cell.
    cell->setClipsToBounds(true);
    cell->background_ = ui::View::create({0, 0, w, h});
    cell->background_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    cell->contentView()->addSubview(cell->background_);

    const cg::Image icon = VoruzaPublishCommentKitImage("comments_respond");
    const std::string text = VoruzaPublishCommentKitText("IDS_FOLIVOSDK_COMMENTPANEL_RESPOND_BUTTON_TITLE");
    const double textWidth = VoruzaPublishTextWidth(text, fontAttributes());
    const double textHeight = VoruzaPublishTextHeight(text, fontAttributes(), 0);
    // A missing icon counts as zero-sized, leaving the text with the 12-point gap still in front
    // of it.
    const ui::Size iconSize = icon ? icon.size() : ui::Size{};
    // Icon, gap and text are centred as one group. With a width of 200, an icon of 16 and a text
    // of 72 the group is 100 wide: the icon starts at 50 and the text at 78. These positions are
    // computed once and don't follow a later resize, unlike the background.
    const double g = iconSize.width + 12 + textWidth;
    cell->icon_ = ui::ImageView::create(icon);
    cell->icon_->setFrame(
        {std::ceil((w - g) / 2), std::ceil((h - iconSize.height) / 2), iconSize.width, iconSize.height});
    cell->contentView()->addSubview(cell->icon_);
    cell->text_ =
        ui::Label::create({cell->icon_->frame().maxX() + 12, std::ceil((h - textHeight) / 2), textWidth, textHeight});
    cell->text_->setAttributedText(cg::AttributedString(text, fontAttributes()));
    cell->contentView()->addSubview(cell->text_);
    return cell;
}

cg::TextAttributes VoruzaPublishRespondCell::fontAttributes()
{
    return cellsStyle(VoruzaPublishViewConstants::uiNormalFontWithSize(13), 255);
}

void VoruzaPublishRespondCell::setAccentColor(std::optional<ui::Color> color)
{
    VoruzaPublishCommentPanelCellBase::setAccentColor(color);
    // The colour goes on the background view, not the cell, so it fades in with the rest of the
    // content.
    background_->setBackgroundColor(color);
}

// Thumbnail collection cell.

std::shared_ptr<VoruzaPublishThumbnailCollectionCell> VoruzaPublishThumbnailCollectionCell::create()
{
    auto cell = make<VoruzaPublishThumbnailCollectionCell>();
    cell->setUpCell();
    cell->setFrame(
        {0, 0, VoruzaPublishCommentsConstants::thumbnailWidth(), VoruzaPublishCommentPanelThumbnailCell::height()});
    cell->setBackgroundColor(kCellsClear);
    cell->image_ = ui::ImageView::create();
    // The 5-point margins match the 10 that height() adds: for a thumbnail width of 160 the cell
    // is 130 tall and the image area is 150 by 120.
    cell->image_->setFrame(cg::insetRect(cell->bounds(), {5, 5, 5, 5}));
    cell->image_->setContentMode(ui::ViewContentMode::ScaleAspectFit);
    cell->image_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    cell->contentView()->addSubview(cell->image_);
    return cell;
}

void VoruzaPublishThumbnailCollectionCell::prepareForReuse()
{
    ui::CollectionViewCell::prepareForReuse();
    // Cleared because the next image arrives by callback, and the old revision's picture would
    // otherwise show until then.
    image_->setImage({});
}

// Thumbnail cell.

double VoruzaPublishCommentPanelThumbnailCell::height()
{
    return std::ceil(VoruzaPublishCommentsConstants::thumbnailWidth() * 0.75) + 10;
}

std::int64_t VoruzaPublishCommentPanelThumbnailCell::revisionIndexForOffset(double offset)
{
    // Items are T apart: the nearest one, so a strip resting at 3T is on revision 3 however many there are.
    const double t = VoruzaPublishCommentsConstants::thumbnailWidth();
    // With T at 160, an offset of 250 is 1.56 items and rounds to 2. A width of 0 gives revision 0
    // instead of a division by zero.
    return t > 0 ? std::int64_t(std::llround(offset / t)) : 0;
}

std::shared_ptr<VoruzaPublishCommentPanelThumbnailCell>
VoruzaPublishCommentPanelThumbnailCell::create(const ui::Rect& frame)
{
    auto cell = make<VoruzaPublishCommentPanelThumbnailCell>();
    cell->setUpRow(frame);
    cell->setBackgroundColor(kCellsClear);
    const double w = frame.width(), t = VoruzaPublishCommentsConstants::thumbnailWidth();
    auto layout = VoruzaPublishSnappingFlowLayout::create();
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
    // No spacing between items keeps them exactly T apart, which revisionIndexForOffset relies on.
    layout->setMinimumLineSpacing(0);
    // Half of the space left beside one thumbnail, on each side, so the first and last items can
    // reach the centre. A row of 320 with thumbnails of 160 gets 80 per side, and item 0 is
    // centred at offset 0, item 1 at 160.
    const double side = std::ceil(float(w - t)) * 0.5;
    layout->setSectionInset({0, side, 0, side});
    cell->strip_ = ui::CollectionView::create({0, 0, w, frame.height()}, layout);
    cell->strip_->setBackgroundColor(VoruzaPublishUIColorWithHexGray(224));
    cell->strip_->setShowsHorizontalScrollIndicator(false);
    cell->strip_->setAccessibilityLabel("ThumbnailCollectionView");
    auto self = std::static_pointer_cast<VoruzaPublishCommentPanelThumbnailCell>(cell->shared_from_this());
    // The strip is a subview of this cell, so it refers back weakly; a strong reference would form
    // a cycle and keep both alive.
    cell->strip_->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self));
    cell->strip_->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(self));
    // The cell class must be registered before the strip first asks for a cell under this
    // identifier.
    cell->strip_->registerClass(
        ui::CollectionView::CellMaker([] { return VoruzaPublishThumbnailCollectionCell::create(); }),
        VoruzaPublishThumbnailCollectionCell::cellIdentifier());
    cell->contentView()->addSubview(cell->strip_);
    return cell;
}

void VoruzaPublishCommentPanelThumbnailCell::setDelegate(
    std::shared_ptr<VoruzaPublishCommentPanelInternalDelegate> delegate)
{
    delegate_ = std::move(delegate);
    // The observation of the former delegate is dropped first, so its count changes no longer
    // reload this strip.
    countObserver_ = {};
    if (delegate_) {
        // The observer captures the cell weakly, so the delegate's observer list doesn't keep the
        // cell alive.
        std::weak_ptr<ui::View> weak = std::static_pointer_cast<ui::View>(shared_from_this());
        countObserver_ = delegate_->addObserver("revisionCount", [weak](const std::string&, ns::Object&) {
            if (auto self = weak.lock())
                static_cast<VoruzaPublishCommentPanelThumbnailCell&>(*self).revisionCountChanged();
        });
    }
    // The watched path "delegate.revisionCount" changes with the delegate too.
    revisionCountChanged();
}

// Reloads the strip and returns it to the first revision. With no delegate or a count of 0 it
// leaves the strip as it is.
void VoruzaPublishCommentPanelThumbnailCell::revisionCountChanged()
{
    if (!delegate_ || delegate_->revisionCount() == 0)
        return;
    strip_->reloadData();
    strip_->setContentOffset({0, 0});
}

long VoruzaPublishCommentPanelThumbnailCell::collectionViewNumberOfItemsInSection(ui::CollectionView&, long)
{
    return delegate_ ? long(delegate_->revisionCount()) : 0;
}

// Returns the cell at once and fills it when the thumbnail arrives. The item number and
// accessibility value are set together with the image, so a failed load leaves all of them
// unchanged.
std::shared_ptr<ui::CollectionViewCell>
VoruzaPublishCommentPanelThumbnailCell::collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                             const ns::IndexPath& path)
{
    // The cast relies on the registration in create, which makes only this cell type under the
    // identifier.
    auto cell = std::static_pointer_cast<VoruzaPublishThumbnailCollectionCell>(
        view.dequeueReusableCellWithReuseIdentifier(VoruzaPublishThumbnailCollectionCell::cellIdentifier(), path));
    auto asset = delegate_ ? delegate_->imageAssetFromRevisionIndex(path.item) : nullptr;
    std::weak_ptr<VoruzaPublishThumbnailCollectionCell> weak = cell;
    // Copied out because the callback may run after the path reference has gone.
    const long item = path.item;
    VoruzaPublishImageCache::instance().getThumbnailImage(
        asset, {}, [weak, item](const VoruzaPublishImageAssetPtr&, const cg::Image& image, const std::any&) {
            auto shown = weak.lock();
            if (!shown || !image)
                return;
            shown->setAccessibilityLabel("Item Number");
            shown->setAccessibilityValue(std::to_string(item));
            shown->setItemNumber(item);
            shown->thumbnailCellImageView()->setImage(image);
        });
    return cell;
}

std::optional<ui::Size> VoruzaPublishCommentPanelThumbnailCell::collectionViewLayoutSizeForItemAtIndexPath(
    ui::CollectionView&, ui::CollectionViewLayout&, const ns::IndexPath&)
{
    return ui::Size{VoruzaPublishCommentsConstants::thumbnailWidth(), height()};
}

// Reports the revision nearest the centre once scrolling has come to rest, so the delegate isn't
// told of each one passed on the way.
void VoruzaPublishCommentPanelThumbnailCell::scrollViewDidEndDecelerating(ui::ScrollView& scrollView)
{
    if (delegate_)
        delegate_->setRevisionIndex(revisionIndexForOffset(scrollView.contentOffset().x));
}
