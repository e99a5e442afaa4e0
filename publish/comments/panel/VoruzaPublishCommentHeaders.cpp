#include "publish/comments/panel/VoruzaPublishCommentHeaders.h"

#include "publish/comments/VoruzaPublishCommentsConstants.h"

#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "publish/people/VoruzaPublishColors.h"

#include <cmath>

namespace {

cg::TextAttributes headersStyle(const cg::Font& font, long grey)
{
    cg::TextAttributes style;
    style.font = font;
    style.foregroundColor = VoruzaPublishUIColorWithHexGray(grey);
    return style;
}

// The four count classes the sources name, with their reuse identifiers and icons.
struct HeadersCountClass {
    const char* className;
    const char* identifier;
    const char* icon;
};
constexpr HeadersCountClass kHeadersCountClasses[] = {
    {"VoruzaPublishViewCountCell", "ViewCountCell", "stats_views"},
    {"VoruzaPublishCommentCountCell", "CommentCountCell", "stats_comments"},
    {"VoruzaPublishRevisionCountCell", "RevisionCountCell", "stats_revisions"},
    {"VoruzaPublishAppreciationCountCell", "AppreciationCountCell", "stats_likes"},
};

const HeadersCountClass* headersCountClass(const std::string& className)
{
    for (const auto& entry : kHeadersCountClasses)
        if (className == entry.className)
            return &entry;
    return nullptr;
}

} // namespace

// Empty headers.

cg::TextAttributes VoruzaPublishCommentEmptyHeader::messageFontAttributes()
{
    return headersStyle(VoruzaPublishViewConstants::uiLightFontWithSize(13), 126);
}

void VoruzaPublishCommentEmptyHeader::setFrame(const ui::Rect& frame)
{
    ui::CollectionReusableView::setFrame(frame);
    if (frame.size != builtFor_)
        build();
}

void VoruzaPublishCommentEmptyHeader::build()
{
    builtFor_ = frame().size;
    for (const auto& view : std::vector<std::shared_ptr<ui::View>>(subviews()))
        view->removeFromSuperview();
    rows_.clear();
    const double w = frame().width(), h = frame().height();
    createDivider(w);
    createEmptyComments(h, createMessage(w));
}

void VoruzaPublishCommentEmptyHeader::createDivider(double width)
{
    divider_ = ui::View::create({0, 0, width, VoruzaPublishViewConstants::dividerSize()});
    divider_->setBackgroundColor(VoruzaPublishViewConstants::dividerColor());
    divider_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    addSubview(divider_);
}

double VoruzaPublishCommentEmptyHeader::createMessage(double width)
{
    const double inset = VoruzaPublishCommentsConstants::textHorizontalInset();
    const std::string text = message();
    const double labelWidth = width - inset;
    message_ = ui::Label::create({inset, VoruzaPublishViewConstants::dividerSize() + 20, labelWidth,
                                  VoruzaPublishTextHeight(text, messageFontAttributes(), labelWidth)});
    message_->setLineBreakMode(ui::LineBreakMode::ByWordWrapping);
    message_->setNumberOfLines(0);
    message_->setAttributedText(cg::AttributedString(text, messageFontAttributes()));
    addSubview(message_);
    return message_->frame().maxY();
}

void VoruzaPublishCommentEmptyHeader::createEmptyComments(double height, double startingAt)
{
    for (const auto& row : rows_)
        row->removeFromSuperview();
    rows_.clear();
    const cg::Image image = VoruzaPublishCommentKitImage("comments_empty_state");
    if (!image || image.size().height <= 0)
        return;
    const ui::Size size = image.size();
    // A copy that would reach the bottom edge is left out.
    for (double y = startingAt + 20; y + size.height < height; y += size.height + 20) {
        auto row = ui::ImageView::create(image);
        row->setFrame({VoruzaPublishCommentsConstants::textHorizontalInset(), y, size.width, size.height});
        addSubview(row);
        rows_.push_back(row);
    }
}

std::string VoruzaPublishCommentProjectEmptyHeader::message() const
{
    return VoruzaPublishCommentKitText("IDS_FOLIVOSDK_COMMENTPANEL_NO_COMMENTS_YET_MESSAGE");
}

std::string VoruzaPublishCommentWIPEmptyHeader::message() const
{
    return VoruzaPublishCommentKitText("IDS_FOLIVOSDK_COMMENTPANEL_NO_COMMENTS_YET_REVISION_MESSAGE");
}

std::shared_ptr<VoruzaPublishCommentDividerHeader> VoruzaPublishCommentDividerHeader::create(const ui::Rect& frame)
{
    auto header = make<VoruzaPublishCommentDividerHeader>();
    header->setFrame(frame);
    header->setBackgroundColor(VoruzaPublishViewConstants::dividerColor());
    return header;
}

// Count cells.

cg::TextAttributes VoruzaPublishAttributeCountCell::countLabelFontAttributes()
{
    return headersStyle(VoruzaPublishViewConstants::uiNormalFontWithSize(12), 158);
}

double VoruzaPublishAttributeCountCell::widthForCount(const std::string& iconImageName, std::int64_t count)
{
    const cg::Image icon = VoruzaPublishCommentKitImage(iconImageName);
    return (icon ? icon.size().width : 0) + 5 +
           VoruzaPublishTextWidth(std::to_string(count), countLabelFontAttributes());
}

void VoruzaPublishAttributeCountCell::setUpCount(const ui::Rect& frame)
{
    setUpCell();
    setFrame(frame);
    const double h = frame.height();
    const cg::Image icon = VoruzaPublishCommentKitImage(iconName());
    icon_ = ui::ImageView::create(icon);
    icon_->setFrame({0, 0, icon ? icon.size().width : 0, h});
    icon_->setContentMode(ui::ViewContentMode::Center);
    addSubview(icon_);
    label_ = ui::Label::create({icon_->frame().width() + 5, 0, 0, h});
    label_->setAccessibilityLabel(cellIdentifier());
    contentView()->addSubview(label_);
}

void VoruzaPublishAttributeCountCell::setCount(std::int64_t count)
{
    count_ = count;
    // Plain digits: no grouping, whatever the locale.
    const std::string text = std::to_string(count);
    label_->setAttributedText(cg::AttributedString(text, countLabelFontAttributes()));
    ui::Rect frame = label_->frame();
    frame.size.width = VoruzaPublishTextWidth(text, countLabelFontAttributes());
    label_->setFrame(frame);
}

// Title view.

std::shared_ptr<VoruzaPublishCommentPanelTitle>
VoruzaPublishCommentPanelTitle::initWithFrame(const ui::Rect& frame,
                                              std::shared_ptr<VoruzaPublishCommentPanelInternalDelegate> delegate)
{
    auto view = make<VoruzaPublishCommentPanelTitle>();
    view->setFrame(frame);
    view->setBackgroundColor(ui::Color{0, 0, 0, 0});
    view->setAlpha(0);
    view->delegate_ = std::move(delegate);
    const double w = frame.width();
    view->title_ = ui::Label::create({0, 18, w, 0});
    view->addSubview(view->title_);

    auto layout = ui::CollectionViewFlowLayout::create();
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
    layout->setSectionInset({0, 0, 0, 19});
    view->counts_ = ui::CollectionView::create({0, 45, w, 16}, layout);
    view->counts_->setBackgroundColor(ui::Color{0, 0, 0, 0});
    view->counts_->setShowsHorizontalScrollIndicator(false);
    view->counts_->setAccessibilityLabel("HeaderCollectionView");
    auto self = std::static_pointer_cast<VoruzaPublishCommentPanelTitle>(view->shared_from_this());
    view->counts_->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self));
    view->counts_->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(self));
    view->counts_->registerClass(ui::CollectionView::CellMaker([] { return VoruzaPublishViewCountCell::create(); }),
                                 VoruzaPublishViewCountCell::identifier());
    view->counts_->registerClass(ui::CollectionView::CellMaker([] { return VoruzaPublishCommentCountCell::create(); }),
                                 VoruzaPublishCommentCountCell::identifier());
    view->counts_->registerClass(ui::CollectionView::CellMaker([] { return VoruzaPublishRevisionCountCell::create(); }),
                                 VoruzaPublishRevisionCountCell::identifier());
    view->counts_->registerClass(
        ui::CollectionView::CellMaker([] { return VoruzaPublishAppreciationCountCell::create(); }),
        VoruzaPublishAppreciationCountCell::identifier());
    view->addSubview(view->counts_);

    if (view->delegate_) {
        std::weak_ptr<VoruzaPublishCommentPanelTitle> weak = self;
        view->observers_.push_back(view->delegate_->addObserver("title", [weak](const std::string&, ns::Object&) {
            if (auto title = weak.lock()) {
                title->updateTitle();
                title->counts_->reloadData();
            }
        }));
        view->observers_.push_back(
            view->delegate_->addObserver("attributeState", [weak](const std::string&, ns::Object&) {
                if (auto title = weak.lock())
                    title->counts_->reloadData();
            }));
    }
    return view;
}

cg::TextAttributes VoruzaPublishCommentPanelTitle::titleFontAttributes()
{
    cg::TextAttributes style = headersStyle(VoruzaPublishViewConstants::uiLightFontWithSize(20), 51);
    style.kern = 0.4;
    return style;
}

void VoruzaPublishCommentPanelTitle::updateTitle()
{
    const std::string text = delegate_ ? delegate_->title().value_or("") : std::string();
    title_->setAttributedText(cg::AttributedString(text, titleFontAttributes()));
    ui::Rect frame = title_->frame();
    frame.size.height = VoruzaPublishTextHeight(text, titleFontAttributes(), 0);
    title_->setFrame(frame);
    std::weak_ptr<ui::View> weak = std::static_pointer_cast<ui::View>(shared_from_this());
    ui::View::animateWithDuration(VoruzaPublishCommentsConstants::fadeDuration(), [weak] {
        if (auto self = weak.lock())
            self->setAlpha(1);
    });
}

std::shared_ptr<ui::CollectionViewCell>
VoruzaPublishCommentPanelTitle::collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                     const ns::IndexPath& path)
{
    const auto* counted =
        delegate_ ? headersCountClass(delegate_->headerCellClassFromIndexPath(path).className) : nullptr;
    if (!counted) // a source that names no count here: an empty view count, as the platform's nil class would fail
        counted = &kHeadersCountClasses[0];
    auto cell = std::static_pointer_cast<VoruzaPublishAttributeCountCell>(
        view.dequeueReusableCellWithReuseIdentifier(counted->identifier, path));
    cell->setCount(delegate_ ? delegate_->headerAttributeValueFromIndexPath(path) : 0);
    return cell;
}

std::optional<ui::Size> VoruzaPublishCommentPanelTitle::collectionViewLayoutSizeForItemAtIndexPath(
    ui::CollectionView&, ui::CollectionViewLayout&, const ns::IndexPath& path)
{
    const auto* counted =
        delegate_ ? headersCountClass(delegate_->headerCellClassFromIndexPath(path).className) : nullptr;
    if (!counted)
        counted = &kHeadersCountClasses[0];
    const std::int64_t value = delegate_ ? delegate_->headerAttributeValueFromIndexPath(path) : 0;
    return ui::Size{VoruzaPublishAttributeCountCell::widthForCount(counted->icon, value), 16};
}
