/*
 * Builds a project card's fixed views once and refills them for each project it is given. Creation
 * lays out the header, the thumbnail slots and the separator lines from the frame passed in;
 * setting a project then updates thumbnails, page count, title and icons, in that order. On the
 * pad the title's width depends on where the count label ended up, so the count must be updated
 * first. On the phone two icons share one place, and at most one of them is visible.
 */
#include "sharedui/content/pages/OGQContentProjectGridCollectionCell.h"

#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/NumberFormatter.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "sharedui/base/OGQResources.h"
#include "sharedui/base/OGQUIUtilities.h"
#include "sharedui/base/OGQViewConstants.h"
#include "sharedui/content/OGQContentPageData.h"
#include "sharedui/content/OGQContentProjectData.h"
#include "sharedui/content/OGQContentViewConstants.h"
#include "sharedui/content/pages/OGQPageCountText.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTitleX = 10;
constexpr unsigned long kFlexibleSlot = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;

ui::Color lineColor()
{
    return OGQUIColorWithHexGray(214, 1);
}

std::shared_ptr<ui::View> line(const ui::Rect& frame)
{
    auto view = ui::View::create(frame);
    view->setBackgroundColor(lineColor());
    return view;
}

} // namespace

std::shared_ptr<OGQContentProjectGridCollectionCell>
OGQContentProjectGridCollectionCell::initWithFrame(const ui::Rect& frame)
{
    auto cell = make<OGQContentProjectGridCollectionCell>();
    cell->setUpCell();
    cell->setFrame(frame);
    cell->build(frame);
    return cell;
}

void OGQContentProjectGridCollectionCell::build(const ui::Rect& frame)
{
    const bool pad = OGQUIDeviceCurrentDeviceIsPad();
    const double W = frame.width();
    const double H = frame.height();
    ui::View& content = *contentView();
    content.setBackgroundColor(OGQUIColorWithHex(0xECECEC, 0.4));

    const double headerH = pad ? 41 : 60;
    headerView_ = ui::View::create({0, 0, W, headerH});
    headerView_->setBackgroundColor(ui::Color{1, 1, 1, 1});
    headerView_->addSubview(line({0, headerH - 1, W, 1}));
    // On the pad the title ends at 10 + W - 80 = W - 70, where the count begins; on the phone at
    // 12 + W - 50 = W - 38, where the icons begin.
    titleLabel_ = ui::Label::create(pad ? ui::Rect{10, 0, W - 80, 41} : ui::Rect{12, 0, W - 50, 40});
    titleLabel_->setFont(OGQViewConstants::uiLightFontWithSize(pad ? 19 : 20));
    titleLabel_->setTextAlignment(cg::TextAlignment::Left);
    headerView_->addSubview(titleLabel_);
    pageCountLabel_ = ui::Label::create(pad ? ui::Rect{W - 70, 6, 60, 35} : ui::Rect{12, 25, W - 50, 35});
    pageCountLabel_->setFont(OGQViewConstants::uiLightFontWithSize(12));
    pageCountLabel_->setTextAlignment(pad ? cg::TextAlignment::Right : cg::TextAlignment::Left);
    pageCountLabel_->setTextColor(OGQUIColorWithHex(pad ? 0x979B9E : 0x999999, 1));
    headerView_->addSubview(pageCountLabel_);
    if (!pad) {
        const cg::Image icon = OGQResources::imageNamed("contentBrowser_wip_has_no_comments.png")
                                   .imageWithRenderingMode(cg::ImageRenderingMode::AlwaysTemplate);
        const double cy = std::floor(headerH / 2);
        // Both icons get the same frame and start hidden; updateCommentButtons decides which of
        // them shows.
        for (const bool project : {true, false}) {
            auto view = ui::ImageView::create(icon);
            view->setFrame({W - 24 - 14, cy - 14, 28, 28});
            view->setContentMode(ui::ViewContentMode::Center);
            view->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin |
                                      ui::ViewAutoresizingFlexibleBottomMargin);
            view->setHidden(true);
            if (project) {
                view->layer()->setCornerRadius(4);
                view->layer()->setBorderWidth(1);
            }
            view->setAccessibilityLabel(project ? "projectComments" : "wipComments");
            headerView_->addSubview(view);
            (project ? projectCommentButton_ : wipCommentButton_) = view;
        }
    }
    content.addSubview(headerView_);

    // The first page gets a 4:3 area: a width of 310 gives floor(232.5) = 232.
    const double heroH = std::floor(0.75 * W);
    slots_[0] = ui::View::create({0, headerH, W, heroH});
    content.addSubview(slots_[0]);
    content.addSubview(line({0, headerH + heroH - 1, W, 1}));
    // For a width of 310 the strip's slots are 77 by 57, so four of them cover 308 and 2 points
    // stay free at the right.
    const double c = std::floor(float(W / 4));
    const double h = std::floor(float(0.75 * c));
    for (int i = 0; i < 4; ++i) {
        slots_[std::size_t(i + 1)] = ui::View::create({i * c, H - h, c, h});
        content.addSubview(slots_[std::size_t(i + 1)]);
    }
    for (const auto& slot : slots_)
        slot->setAutoresizingMask(kFlexibleSlot);
    // Added after the slots, so that the lines lie over the pages.
    for (int i = 1; i < 4; ++i)
        content.addSubview(line({i * c, H - h, 1, h}));
}

void OGQContentProjectGridCollectionCell::setProjectData(std::shared_ptr<OGQContentProjectData> project)
{
    projectData_ = std::move(project);
    // updateRenditions reads the project without a check, so a null one must not get past here.
    if (!projectData_)
        return;
    updateRenditions();
    updatePageCountLabel();
    updateProjectName();
    updateCommentButtons();
}

std::optional<std::string> OGQContentProjectGridCollectionCell::publishedAssetId() const
{
    return projectData_ ? projectData_->folivoID() : std::nullopt;
}

bool OGQContentProjectGridCollectionCell::hasWips() const
{
    if (!projectData_)
        return false;
    for (std::uint64_t i = 0; i < projectData_->numberOfPages(); ++i)
        if (auto page = projectData_->pageAtIndex(i); page && page->folivoID())
            return true;
    return false;
}

void OGQContentProjectGridCollectionCell::updateRenditions()
{
    const std::uint64_t pages = projectData_->numberOfPages();
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        ui::View& slot = *slots_[i];
        // A copy of the list, so that removing views from the slot does not disturb the loop.
        const auto shown = slot.subviews();
        for (const auto& view : shown)
            view->removeFromSuperview();
        // With three pages, slots 0 to 2 are shown and 3 and 4 hidden. A missing page or view
        // leaves its slot visible but empty.
        if (i >= pages) {
            slot.setHidden(true);
            continue;
        }
        if (auto page = projectData_->pageAtIndex(i))
            if (auto view = page->contentViewForSize(slot.frame().size))
                slot.addSubview(view);
        // Undoes the hiding left by an earlier project with fewer pages.
        slot.setHidden(false);
    }
}

void OGQContentProjectGridCollectionCell::updatePageCountLabel()
{
    const std::uint64_t count = projectData_ ? projectData_->numberOfPages() : 0;
    pageCountLabel_->setText(OGQGroupedPageCountText(count));
    if (!OGQUIDeviceCurrentDeviceIsPad())
        return;
    // In a header 300 wide, a text 48.5 wide puts the label at x 241.5, with its width rounded up
    // to 49 so the text is not cut.
    const double t = OGQSizeForString(pageCountLabel_->text(), pageCountLabel_->font()).width;
    const ui::Rect f = pageCountLabel_->frame();
    pageCountLabel_->setFrame({headerView_->frame().width() - t - 10, f.minY(), std::ceil(float(t)), f.height()});
}

void OGQContentProjectGridCollectionCell::updateProjectName()
{
    titleLabel_->setText(projectData_ ? projectData_->name().value_or("") : std::string());
    if (!OGQUIDeviceCurrentDeviceIsPad())
        return;
    titleLabel_->sizeToFit();
    const double fitted = std::ceil(float(titleLabel_->frame().width()));
    // The title starts 10 in: it may run to 20 points before the count.
    const double w = std::min(fitted, pageCountLabel_->frame().minX() - 20 - kTitleX);
    // With the count at x 241.5 the limit is 211.5: a fitted width of 250 is cut to that, one of
    // 90 stays. The height is set again because sizeToFit may have changed it.
    titleLabel_->setFrame({kTitleX, 0, w, headerView_->frame().height()});
}

void OGQContentProjectGridCollectionCell::updateCommentButtons()
{
    // The two icons are made together, on the phone only, so one test covers both.
    if (!projectCommentButton_)
        return;
    projectCommentButton_->setHidden(!publishedAssetId());
    // Reads the state just set above: a published project hides this icon, and hasWips searches
    // the pages only when the project is unpublished.
    wipCommentButton_->setHidden(!projectCommentButton_->isHidden() || !hasWips());
}
