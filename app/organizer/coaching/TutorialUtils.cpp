/*
 * Builds the tutorial pages from a heading, a description, a movie and a poster. The create
 * methods supply only names and text keys, and the shared helper localizes the texts, finds the
 * movie in the main bundle and makes the page controller.
 */
#include "app/organizer/coaching/TutorialUtils.h"

#include "app/model/ViewConstants.h"
#include "kit/Localization.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/urls/URL.h"
#include "platform/ui/controls/ImageNamed.h"
#include "sharedui/tutorials/OGQTutorialPageViewController.h"

namespace {

// A missing bundle or movie file is no error here: the url stays empty and the page is still made,
// with its texts and poster. The movie name carries its own extension, so the type passed to the
// bundle is empty.
std::shared_ptr<OGQTutorialPageViewController> tutorial(const char* heading, const char* description, const char* movie,
                                                        const char* poster)
{
    std::optional<ns::URL> url;
    if (auto bundle = ns::Bundle::mainBundle())
        if (auto path = bundle->pathForResource(movie, {}))
            url = ns::URL::fileURLWithPath(*path);
    return OGQTutorialPageViewController::initWithHeadingText(
        twk::LocalizeZString(heading), twk::LocalizeZString(description), url, ui::imageNamed(poster), false,
        ViewConstants::accentColor());
}

} // namespace

std::vector<std::shared_ptr<OGQTutorialPageViewController>> TutorialUtils::allPages()
{
    // The vector's order is undo and redo, then brushes, then export.
    return {createUndoRedoTutorial(), createBrushTutorial(), createExportTutorial()};
}

std::shared_ptr<OGQTutorialPageViewController> TutorialUtils::createUndoRedoTutorial()
{
    // The key strings go in unlocalized, since tutorial() does the lookup. Localizing them here as
    // well would put them through it twice.
    return tutorial("$$$/TutorialUtils/UndoRedoHeading=Undo and Redo",
                    "$$$/TutorialUtils/UndoRedoDescription=Swipe left with two fingers to undo.\nSwipe right with two "
                    "fingers to redo.\nHold three fingers down to scrub through history.",
                    "tutorial_undoRedo.mp4", "tutorial_undoRedo.png");
}

std::shared_ptr<OGQTutorialPageViewController> TutorialUtils::createBrushTutorial()
{
    return tutorial("$$$/TutorialUtils/BrushHeading=Custom Brushes and Brush Options",
                    "$$$/TutorialUtils/BrushDescription=Long press any tool to change size and flow controls.\nTap on "
                    "the brush tool to select Brush QJ brushes or create your own.",
                    "tutorial_brush.mp4", "tutorial_brush.png");
}

std::shared_ptr<OGQTutorialPageViewController> TutorialUtils::createExportTutorial()
{
    return tutorial("$$$/TutorialUtils/ExportHeading=Send to Tamsor QJ",
                    "$$$/TutorialUtils/ExportDescription=Share your pellocs to Tamsor QJ for further editing.",
                    "tutorial_export.mp4", "tutorial_export.png");
}
