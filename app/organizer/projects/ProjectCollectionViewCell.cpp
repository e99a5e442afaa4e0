/*
 * Keeps one project card in step with the model. Construction makes the cover and the page list,
 * then subscribes to three model paths. Each notice leads to updateViewVisibilityAndInteraction,
 * which reads the model afresh instead of using the notice's value, and setProject ends in the
 * same method. The card therefore reacts both to a change of its own project and to a change of
 * the focused one.
 */
#include "app/organizer/projects/ProjectCollectionViewCell.h"

#include "app/drawing/commands/AppModeCommands.h"
#include "app/model/Model.h"
#include "app/organizer/pages/PageCollectionView.h"
#include "app/organizer/pages/PageCollectionViewLayout.h"
#include "app/organizer/base/OrganizerConstants.h"
#include "kit/assets/TWKAssetKitInstallation.h"
#include "kit/assets/TWKProjectAsset.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"

namespace {

// These are the model values updateViewVisibilityAndInteraction reads. Another value read there
// needs its path here too, or the card stays stale until one of these changes.
const char* const kModelPaths[] = {"instance.appMode", "instance.project", "instance.projectsScrolling"};
constexpr double kFadeDuration = 0.25;
constexpr double kScrollingSpeed = 600;
constexpr double kScrollingTrigger = 100;

} // namespace

std::shared_ptr<ProjectCollectionViewCell> ProjectCollectionViewCell::initWithFrame(const ui::Rect& frame)
{
    auto cell = make<ProjectCollectionViewCell>();
    cell->setUpCell();
    cell->setFrame(frame);
    cell->build(frame);
    return cell;
}

// The cover is added before the page list, so the list lies in front of it. The update at the end
// touches both views and has to come last.
void ProjectCollectionViewCell::build(const ui::Rect& frame)
{
    const ui::Rect bounds{0, 0, frame.width(), frame.height()};
    auto content = contentView();
    content->setFrame(bounds);
    projectEditModeCoverView_ = ui::View::create(bounds);
    projectEditModeCoverView_->setBackgroundColor(OrganizerConstants::translucentBackgroundColor());
    projectEditModeCoverView_->setAlpha(OrganizerConstants::translucentBackgroundAlpha());
    projectEditModeCoverView_->setHidden(true);
    auto tap = ui::TapGestureRecognizer::create();
    tap->addTarget(this, "handleCoverViewTap:", [this](ui::GestureRecognizer&) { handleCoverViewTap(); });
    projectEditModeCoverView_->addGestureRecognizer(tap);
    content->addSubview(projectEditModeCoverView_);

    pageCollectionView_ = makePageCollectionView(bounds);
    content->addSubview(pageCollectionView_);

    auto model = ns::ClassObject::named("Model");
    for (const char* path : kModelPaths)
        observers_.push_back(model->addObserver(
            path, [this](const std::string&, ns::Object&) { updateViewVisibilityAndInteraction(); }));
    updateViewVisibilityAndInteraction();
}

std::shared_ptr<PageCollectionView> ProjectCollectionViewCell::makePageCollectionView(const ui::Rect& frame) const
{
    auto layout = PageCollectionViewLayout::create();
    layout->setScrollingSpeed(kScrollingSpeed);
    layout->setScrollingTriggerEdgeInsets({kScrollingTrigger, kScrollingTrigger, kScrollingTrigger, kScrollingTrigger});
    return PageCollectionView::initWithFrame(frame, layout);
}

ProjectCollectionViewCell::~ProjectCollectionViewCell() = default;

void ProjectCollectionViewCell::setProject(const std::shared_ptr<TWKProjectAsset>& project)
{
    project_ = project;
    if (pageCollectionView_->project() != project)
        pageCollectionView_->setProject(project);
    if (!project)
        return;
    auto model = Model::instance();
    // The model holds a handle, so the asset behind it is what gets compared, by identity and not
    // by guid.
    const bool focused = model && TWKProjectAssetBehind(model->project()) == project;
    pageCollectionView_->setScrollEnabled(focused);
    updateViewVisibilityAndInteraction();
    setAccessibilityLabel(project->guid());
}

void ProjectCollectionViewCell::prepareForReuse()
{
    ui::CollectionViewCell::prepareForReuse();
    // A list at rest is kept together with its project, so setProject can skip handing over the
    // same project again. Only a list still decelerating is replaced.
    if (!pageCollectionView_->isDecelerating())
        return;
    // A list still in flight would keep moving another project's pages.
    pageCollectionView_->removeFromSuperview();
    pageCollectionView_.reset();
    project_.reset();
    pageCollectionView_ = makePageCollectionView(bounds());
    contentView()->addSubview(pageCollectionView_);
}

// The cover is not touched here; it fades out once the mode change comes back through the
// observer.
void ProjectCollectionViewCell::handleCoverViewTap()
{
    AppModeCommands::setAppMode(AppMode::Organizer);
}

void ProjectCollectionViewCell::updateViewVisibilityAndInteraction()
{
    auto model = Model::instance();
    const AppMode mode = model ? model->appMode() : AppMode::Organizer;
    // An empty card is never focused: without the first test, a null project_ would match a null
    // focused project.
    const bool focused = project_ && model && TWKProjectAssetBehind(model->project()) == project_;
    const bool editing = mode == AppMode::Project || mode == AppMode::PagesSelected || mode == AppMode::NameEditing;
    setUserInteractionEnabled(!(model && model->projectsScrolling()));
    pageCollectionView_->setScrollEnabled(focused);
    // The animation blocks hold this copy, so they keep the cover alive without needing the cell.
    auto cover = projectEditModeCoverView_;
    if (!focused) {
        cover->setHidden(true);
    } else if (editing) {
        // Notices for other paths arrive while the cover is already shown. Starting again from
        // alpha 0 each time would make it flash.
        if (cover->isHidden()) {
            cover->setAlpha(0);
            cover->setHidden(false);
            ui::View::animateWithDuration(
                kFadeDuration, 0, 0, [cover] { cover->setAlpha(OrganizerConstants::translucentBackgroundAlpha()); },
                nullptr);
        }
    } else if (!cover->isHidden()) {
        // Hiding waits for the end of the animation, since a hidden view would show no fade.
        ui::View::animateWithDuration(
            kFadeDuration, 0, 0, [cover] { cover->setAlpha(0); },
            [cover](bool) {
                // A fade in that began meanwhile keeps the cover.
                if (cover->alpha() == 0)
                    cover->setHidden(true);
            });
    }
}
