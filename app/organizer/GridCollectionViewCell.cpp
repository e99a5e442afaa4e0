/*
 * Builds the cell for one project and keeps it in step with that project. initWithFrame creates
 * the views once, at places worked out from the frame's size; setProject then fills them and
 * observes the project's document count and name, so later changes reach the pictures and labels
 * through the update methods. Those methods use the views without checking them, so build has to
 * run before a project is set.
 */
#include "app/organizer/GridCollectionViewCell.h"

#include "app/model/Model.h"
#include "app/model/ViewConstants.h"
#include "app/organizer/base/PellocRenditionView.h"
#include "app/page/PageRenditionManager.h"
#include "kit/Localization.h"
#include "kit/assets/TWKDocumentAsset.h"
#include "kit/assets/TWKProjectAsset.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/NumberFormatter.h"
#include "platform/ui/controls/Label.h"

#include <cmath>

namespace {

constexpr double kHeaderHeight = 41;
constexpr double kSmallHeight = 41;
constexpr const char* kDocumentsChangedPath = "documentsChangedCount";
constexpr const char* kNamePath = "name";

ui::Color grey(double level)
{
    return {level / 255, level / 255, level / 255, 1};
}

std::shared_ptr<ui::View> line(const ui::Rect& frame)
{
    // The separators are plain thin views on top of their neighbours, so they are added after the
    // pictures they border.
    auto view = ui::View::create(frame);
    view->setBackgroundColor(grey(214));
    return view;
}

std::shared_ptr<PellocRenditionView> renditionAt(const ui::Rect& frame)
{
    auto view = PellocRenditionView::initWithFrame(frame);
    view->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    view->setLoadPolicy(PellocRenditionView::LoadDeferred);
    return view;
}

} // namespace

std::shared_ptr<GridCollectionViewCell> GridCollectionViewCell::initWithFrame(const ui::Rect& frame)
{
    auto cell = make<GridCollectionViewCell>();
    cell->setUpCell();
    cell->setFrame(frame);
    cell->build(frame);
    return cell;
}

GridCollectionViewCell::~GridCollectionViewCell()
{
    // The observer blocks capture this without owning it, so they must be off the project before
    // the cell goes.
    setProject(nullptr);
}

void GridCollectionViewCell::build(const ui::Rect& frame)
{
    const ui::Rect bounds{0, 0, frame.width(), frame.height()};
    contentView()->setFrame(bounds);
    contentView()->setBackgroundColor(grey(241));
    onePellocString_ = twk::LocalizeZString("$$$/PageCollectionViewHeader/PageCountLabel/Page=%@ Pelloc");
    multiplePellocsString_ = twk::LocalizeZString("$$$/PageCollectionViewHeader/PageCountLabel/Pages=%@ Pellocs");
    createHeader(bounds);
    createHeroImageRendition(bounds);
    createSmallRenditions(bounds);
}

void GridCollectionViewCell::createHeader(const ui::Rect& frame)
{
    const double w = frame.width();
    header_ = ui::View::create({0, 0, w, kHeaderHeight});
    header_->setBackgroundColor(ui::Color{1, 1, 1, 1});
    // For a cell 221 wide the title gets 141 points and the count starts at 151 and ends at 211.
    // Both are first guesses: the update methods refit them to their texts.
    titleLabel_ = ui::Label::create({10, 0, w - 80, kHeaderHeight});
    titleLabel_->setFont(ViewConstants::uiLightFontWithSize(19));
    titleLabel_->setTextColor(ViewConstants::accentColor());
    titleLabel_->setTextAlignment(cg::TextAlignment::Left);
    header_->addSubview(titleLabel_);
    numPagesLabel_ = ui::Label::create({w - 70, 6, 60, 35});
    numPagesLabel_->setFont(ViewConstants::uiLightFontWithSize(12));
    numPagesLabel_->setTextColor(ui::Color{0x97 / 255.0, 0x9B / 255.0, 0x9E / 255.0, 1});
    numPagesLabel_->setTextAlignment(cg::TextAlignment::Right);
    header_->addSubview(numPagesLabel_);
    header_->addSubview(line({0, 40.5, w, 0.5}));
    contentView()->addSubview(header_);
}

void GridCollectionViewCell::createHeroImageRendition(const ui::Rect& frame)
{
    const double w = frame.width();
    // The picture keeps a 4 to 3 shape in whole points: a width of 221 gives floor(165.75) = 165,
    // so it covers 41 to 206 and its line lies at 205.5.
    renditionView_ = renditionAt({0, kHeaderHeight, w, std::floor(0.75 * w)});
    contentView()->addSubview(renditionView_);
    contentView()->addSubview(line({0, renditionView_->frame().maxY() - 0.5, w, 0.5}));
}

void GridCollectionViewCell::createSmallRenditions(const ui::Rect& frame)
{
    const double y = frame.height() - kSmallHeight;
    // The pictures are 55 wide and end at 55, 110, 166 and 221. The one-point line at 110 fills
    // the gap before 111; the lines at 55 and 166 cover the first point of the next picture.
    const double xs[] = {0, 55, 111, 166};
    for (std::size_t i = 0; i < smallRenditions_.size(); ++i) {
        smallRenditions_[i] = renditionAt({xs[i], y, 55, kSmallHeight});
        contentView()->addSubview(smallRenditions_[i]);
    }
    for (std::size_t i = 0; i + 1 < smallRenditions_.size(); ++i) {
        const ui::Rect f = smallRenditions_[i]->frame();
        contentView()->addSubview(line({f.maxX(), f.minY(), 1, f.height()}));
    }
}

std::array<std::shared_ptr<PellocRenditionView>, 5> GridCollectionViewCell::renditionViews() const
{
    // The place in this array is the document's index in the project; updateRenditions relies on
    // that order.
    return {renditionView_, smallRenditions_[0], smallRenditions_[1], smallRenditions_[2], smallRenditions_[3]};
}

void GridCollectionViewCell::setProject(const std::shared_ptr<TWKProjectAsset>& project)
{
    // Both observers are registered under this, so one call takes them off the old project.
    // Otherwise a cell given another project would still be refreshed by the former one.
    if (project_)
        project_->ns::Object::removeObserver(this);
    project_ = project;
    // With null the cell just lets go of its project; the labels and pictures stay as they were.
    if (!project_)
        return;
    updateRenditions();
    // The count comes before the name, because the title's width is limited by the left edge of
    // the fitted count label.
    updateDocumentCountLabel();
    updateProjectName();
    setAccessibilityLabel(project_->guid());
    project_->addObserver(this, kDocumentsChangedPath, [this](const std::string&, ns::Object&) {
        updateRenditions();
        updateDocumentCountLabel();
    });
    project_->addObserver(this, kNamePath, [this](const std::string&, ns::Object&) { updateProjectName(); });
}

void GridCollectionViewCell::updateRenditions()
{
    auto model = Model::instance();
    auto renditions = model ? model->pageRenditions() : nullptr;
    const std::int64_t n = project_ ? project_->documentCount() : 0;
    const auto views = renditionViews();
    for (std::size_t i = 0; i < views.size(); ++i) {
        // With three documents, views 0 to 2 are shown and views 3 and 4 are emptied and hidden. A
        // document without a page or a rendition manager still shows its view, with no rendition.
        if (std::int64_t(i) < n) {
            auto page = project_->documentAtIndex(std::int64_t(i));
            views[i]->setRendition(page && renditions ? renditions->getRendition(page) : nullptr);
            views[i]->setHidden(false);
        } else {
            views[i]->setRendition(nullptr);
            views[i]->setHidden(true);
        }
    }
}

void GridCollectionViewCell::updateDocumentCountLabel()
{
    const std::int64_t count = project_ ? project_->documentCount() : 0;
    ns::NumberFormatter formatter;
    formatter.setNumberStyle(ns::NumberFormatter::Style::Decimal);
    const std::string number = formatter.stringFromNumber(double(count));
    // Just the count 1 takes the singular, so an empty project reads as plural.
    const std::string& format = count == 1 ? onePellocString_ : multiplePellocsString_;
    numPagesLabel_->setText(ns::formatLocalized(format, count == 1 ? "%@ Pelloc" : "%@ Pellocs", {number}));
    const double t = numPagesLabel_->sizeThatFits({0, 0}).width;
    ui::Rect f = numPagesLabel_->frame();
    // The text ends 10 points from the header's right edge: in a header 221 wide, a text of 48.3
    // starts at 162.7. The width is rounded up to 49 so that the text is not cut.
    f.origin.x = header_->bounds().width() - t - 10;
    f.size.width = std::ceil(float(t));
    numPagesLabel_->setFrame(f);
}

void GridCollectionViewCell::updateProjectName()
{
    titleLabel_->setText(project_ ? project_->name() : std::string());
    titleLabel_->sizeToFit();
    const double fitted = std::ceil(float(titleLabel_->frame().width()));
    // The title starts at 10, so a limit of the count's left edge less 20 leaves 10 points between
    // them: a count at 162.7 limits the title to 142.7.
    const double width = std::min(fitted, numPagesLabel_->frame().minX() - 20);
    titleLabel_->setFrame({10, 0, width, header_->bounds().height()});
}
