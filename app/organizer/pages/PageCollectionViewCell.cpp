/*
 * Builds a page cell as a stack of views and decides which of them show. setPage binds the cell to
 * a page by its guid and parent project, fetches the rendition and watches the project's page
 * count, while updateViewVisibility picks the thumb or a comment badge from the model's mode,
 * current project and comment sets. The borders follow the item's position through
 * applyLayoutAttributes. For a drag, the cell supplies a picture of itself without borders and
 * thumb, and a separate copy of the thumb.
 */
#include "app/organizer/pages/PageCollectionViewCell.h"

#include "app/model/Model.h"
#include "app/model/ViewConstants.h"
#include "app/organizer/base/OrganizerConstants.h"
#include "app/organizer/base/PellocRenditionView.h"
#include "app/page/PageRenditionManager.h"
#include "kit/assets/TWKDocumentAsset.h"
#include "kit/assets/TWKAssetKitInstallation.h"
#include "kit/assets/TWKProjectAsset.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/controls/ImageView.h"

#include <cmath>

namespace {

// Watched on the parent project because the thumb depends on how many pages there are.
const char* const kDocumentsChanged = "documentsChangedCount";

// Centred images land on whole coordinates this way; halves go away from zero, so 80.5 becomes 81
// and -80.5 becomes -81.
double roundHalfAway(double value)
{
    return std::round(float(value));
}

// A template image is drawn in the tint colour of its view, which is how these marks get the
// accent colour set in build.
cg::Image templateNamed(const std::string& name)
{
    return ui::imageNamed(name).imageWithRenderingMode(cg::ImageRenderingMode::AlwaysTemplate);
}

} // namespace

std::shared_ptr<PageCollectionViewCell> PageCollectionViewCell::create(const ui::Rect& frame)
{
    auto cell = make<PageCollectionViewCell>();
    cell->setUpCell();
    cell->setFrame(frame);
    // The subviews are laid out for this first frame; their autoresizing masks carry them along
    // when the layout later gives the cell its real size.
    cell->build(frame);
    return cell;
}

// Subviews added later lie above earlier ones, so the selection overlay covers the page and the
// thumb, while borders and badges stay visible over it.
void PageCollectionViewCell::build(const ui::Rect& frame)
{
    const double w = frame.width();
    const double h = frame.height();
    setTintColor(ViewConstants::accentColor());
    auto content = contentView();
    content->setFrame({0, 0, w, h});

    renditionView_ = PellocRenditionView::initWithFrame({0, 0, w, h});
    renditionView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    renditionView_->setLoadPolicy(PellocRenditionView::LoadDeferredFading);
    content->addSubview(renditionView_);

    // Both images are kept in members because makeThumb uses them again for the copy shown during
    // a drag.
    dragHandleBackgroundImage_ = ui::imageNamed("organizer_reorderThumb_bg.png");
    dragHandleForegroundImage_ = templateNamed("organizer_reorderThumb.png");
    const cg::Size b = dragHandleBackgroundImage_.size();
    // Sits at the right edge, centred in height. With a cell of 300 by 201, an image of 40 by 40
    // and a padding of 10, x is 250 and y is 80.5 rounded to 81.
    dragHandleView_ = makeThumb({w - b.width - OrganizerConstants::pageCollectionCellDragHandleRightPadding(),
                                 roundHalfAway((h - b.height) * 0.5), b.width, b.height});
    dragHandleView_->setHidden(true);
    // The flexible left margin holds the thumb to the right edge, and the flexible top and bottom
    // margins keep it centred as the cell resizes.
    dragHandleView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin |
                                         ui::ViewAutoresizingFlexibleTopMargin |
                                         ui::ViewAutoresizingFlexibleBottomMargin);
    dragHandleView_->setAccessibilityLabel("reorderThumb");
    content->addSubview(dragHandleView_);

    selectionOverlayView_ = ui::View::create({0, 0, w, h});
    selectionOverlayView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    selectionOverlayView_->setBackgroundColor(ViewConstants::accentColor());
    // Lets the page show through faintly; the mark inside the overlay is faded with it.
    selectionOverlayView_->setAlpha(0.9);
    selectionOverlayView_->setHidden(!isSelected());
    const cg::Image selectedBackground = ui::imageNamed("organizer_selectedItemThumb_bg.png");
    const cg::Size s = selectedBackground.size();
    auto thumb =
        ui::View::create({roundHalfAway((w - s.width) * 0.5), roundHalfAway((h - s.height) * 0.5), s.width, s.height});
    thumb->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin |
                               ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin);
    auto thumbBackground = ui::ImageView::create(selectedBackground);
    thumbBackground->setFrame({0, 0, s.width, s.height});
    thumb->addSubview(thumbBackground);
    auto thumbMark = ui::ImageView::create(templateNamed("organizer_selectedItemThumb.png"));
    // The mark keeps its own size and starts at the background's top left corner.
    thumbMark->setFrame({0, 0, thumbMark->image().size().width, thumbMark->image().size().height});
    thumb->addSubview(thumbMark);
    selectionOverlayView_->addSubview(thumb);
    content->addSubview(selectionOverlayView_);

    const double border = OrganizerConstants::cellBorderWidth();
    leftBorderView_ = ui::View::create({0, 0, border, h});
    leftBorderView_->setBackgroundColor(OrganizerConstants::cellBorderColor());
    leftBorderView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleHeight);
    content->addSubview(leftBorderView_);
    topBorderView_ = ui::View::create({0, 0, w, border});
    topBorderView_->setBackgroundColor(OrganizerConstants::cellBorderColor());
    topBorderView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    content->addSubview(topBorderView_);

    const double padding = OrganizerConstants::pageCollectionCellUnreadCommentsPadding();
    // Both badges use the same top right corner and start hidden until updateViewVisibility
    // chooses. In a cell 300 wide, an icon of 20 with a padding of 8 starts at x 272.
    const auto badge = [&](const char* name, const char* label) {
        auto view = ui::ImageView::create(templateNamed(name));
        const cg::Size i = view->image().size();
        view->setFrame({w - i.width - padding, padding, i.width, i.height});
        view->setHidden(true);
        view->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleBottomMargin);
        view->setAccessibilityLabel(std::string(label));
        content->addSubview(view);
        return view;
    };
    hasCommentsView_ = badge("wip_has_comments.png", "hasComments");
    hasNoCommentsView_ = badge("wip_has_no_comments.png", "hasNoComments");
}

// Makes new views on each call, since a view can have just one parent and the cell's own thumb
// must stay in place while a copy is dragged.
std::shared_ptr<ui::View> PageCollectionViewCell::makeThumb(const ui::Rect& frame) const
{
    auto thumb = ui::View::create(frame);
    auto background = ui::ImageView::create(dragHandleBackgroundImage_);
    background->setFrame({0, 0, dragHandleBackgroundImage_.size().width, dragHandleBackgroundImage_.size().height});
    thumb->addSubview(background);
    auto foreground = ui::ImageView::create(dragHandleForegroundImage_);
    foreground->setFrame({0, 0, dragHandleForegroundImage_.size().width, dragHandleForegroundImage_.size().height});
    thumb->addSubview(foreground);
    return thumb;
}

PageCollectionViewCell::~PageCollectionViewCell() = default;

std::shared_ptr<TWKDocumentAsset> PageCollectionViewCell::page() const
{
    // The page is looked up by guid on each call, so the cell does not hold on to the page object
    // itself.
    return parentProject_ ? parentProject_->documentWithGuid(documentGuid_) : nullptr;
}

void PageCollectionViewCell::setPage(const std::shared_ptr<TWKDocumentAsset>& page)
{
    // Cells are reused, so the former project must be let go first, or its changes would go on
    // refreshing a cell that now shows another page.
    projectObserver_.disconnect();
    // A null page leaves an empty guid and no project, which makes the cell unfocused and hides
    // its thumb and both badges.
    documentGuid_ = page ? page->guid() : std::string();
    parentProject_ = page ? page->parentProject() : nullptr;
    auto model = Model::instance();
    auto renditions = model ? model->pageRenditions() : nullptr;
    // Without a page or a model the rendition is set to null, so a reused cell does not keep its
    // former picture.
    renditionView_->setRendition(page && renditions ? renditions->getRendition(page) : nullptr);
    updateViewVisibility();
    if (parentProject_)
        projectObserver_ = parentProject_->addObserver(
            kDocumentsChanged, [this](const std::string&, ns::Object&) { updateViewVisibility(); });
}

void PageCollectionViewCell::setSelected(bool selected)
{
    ui::CollectionViewCell::setSelected(selected);
    // The overlay is null until build has run; build then reads isSelected() to catch up.
    if (selectionOverlayView_)
        selectionOverlayView_->setHidden(!selected);
}

void PageCollectionViewCell::applyLayoutAttributes(const ui::CollectionViewLayoutAttributes& attributes)
{
    const long item = attributes.indexPath().item;
    // Item 0 fills the whole width and has no borders. After it, odd items stand in the left
    // column and even ones in the right, so items 2 and 4 draw the line between the columns while
    // 1 and 3 do not.
    leftBorderView_->setHidden(item % 2 == 1 || item == 0);
    topBorderView_->setHidden(item == 0);
    auto content = contentView();
    // Resizing the content view is what sets off the autoresizing of the subviews; its origin is
    // kept.
    if (frame().size != content->frame().size)
        content->setFrame(
            ui::Rect{content->frame().origin.x, content->frame().origin.y, frame().width(), frame().height()});
}

void PageCollectionViewCell::updateViewVisibility()
{
    auto model = Model::instance();
    const AppMode m = model ? model->appMode() : AppMode::Organizer;
    auto focusedProject = model ? TWKProjectAssetBehind(model->project()) : nullptr;
    // The check for a parent project keeps two null pointers from counting as a match.
    const bool focused = parentProject_ && focusedProject == parentProject_;
    const std::int64_t n = focusedProject ? focusedProject->documentCount() : 0;
    // A lone page cannot be reordered, so it gets no thumb; PageCollectionView refuses the drag on
    // the same ground.
    dragHandleView_->setHidden(!(focused && m == AppMode::Project && n != 1));
    // A comment set may be absent, which counts as not holding the page.
    const auto holds = [this](const Model::IdSet& set) { return set && set->count(documentGuid_) > 0; };
    const bool unread = model && holds(model->wipsWithUnreadComments());
    const bool read = model && holds(model->wipsWithNoUnreadComments());
    // Badges belong to the Organizer mode and the thumb to the Project mode, so they do not appear
    // together.
    hasCommentsView_->setHidden(!(focused && m == AppMode::Organizer && unread));
    hasNoCommentsView_->setHidden(!(focused && m == AppMode::Organizer && read));
}

cg::Image PageCollectionViewCell::QV_rasterizedImage()
{
    // The picture leaves the borders and the thumb behind.
    const bool left = leftBorderView_->isHidden();
    // The present states are remembered because some of these views may be hidden already, such as
    // the borders of item 0.
    const bool top = topBorderView_->isHidden();
    const bool handle = dragHandleView_->isHidden();
    leftBorderView_->setHidden(true);
    topBorderView_->setHidden(true);
    dragHandleView_->setHidden(true);
    cg::Image picture = ui::QVReorderableCell::rasterizedImageOfView(*this);
    // Restores what was there before instead of showing all three, which would bring out borders
    // and thumbs that the layout or the mode had hidden.
    leftBorderView_->setHidden(left);
    topBorderView_->setHidden(top);
    dragHandleView_->setHidden(handle);
    return picture;
}

std::shared_ptr<ui::View> PageCollectionViewCell::QV_dragHandle()
{
    // Takes the frame of the cell's own thumb, so the copy starts exactly over it.
    auto thumb = makeThumb(dragHandleView_->frame());
    // The copy is not a subview of the cell and so cannot inherit the cell's tint; without this
    // its template image would miss the accent colour.
    thumb->setTintColor(ViewConstants::accentColor());
    return thumb;
}
