/*
 * Builds ready-made tour pages for tests, using one fixed description and three image names.
 * fourTourPages calls plainTourPage for its third page and the specialised factories for the
 * others, and builds the pages anew on each call.
 */
#include "sharedui/testing/TourHost.h"

#include "sharedui/tour/OGQTourCloudPageViewController.h"
#include "sharedui/tour/OGQTourFeedbackPageViewController.h"
#include "sharedui/tour/OGQTourInspirationPageViewController.h"
#include "sharedui/tour/OGQTourPageViewController.h"

namespace sharedui::testing {

// The description is the same for each heading, so pages made here are told apart by heading
// alone.
std::shared_ptr<OGQTourPageViewController> plainTourPage(const std::string& heading)
{
    auto page = OGQTourPageViewController::create();
    page->setHeadingText(heading);
    page->setDescriptionText("Sketch, paint and share from anywhere.");
    return page;
}

std::vector<std::shared_ptr<OGQTourPageViewController>> fourTourPages()
{
    // Repeating a name fills several picture slots from one image: the cloud page takes five
    // palettes and four files, the feedback page the same work four times.
    const std::string palette = "brush_app_icon.png", file = "share_openin.png", work = "coaching_wip.jpg";
    return {OGQTourInspirationPageViewController::inspirationPageControllerWithHeadingText(
                "Get Inspired", "Drawings from the community scroll by.", work, work),
            OGQTourCloudPageViewController::cloudPageControllerWithHeadingText(
                "Everything in the Cloud", "Your palettes and files follow you.",
                {palette, palette, palette, palette, palette}, {file, file, file, file}),
            plainTourPage("Draw Anywhere"),
            OGQTourFeedbackPageViewController::feedbackPageControllerWithHeadingText(
                "Share Your Work", "Publish and hear what others think.", work, work, work, work)};
}

} // namespace sharedui::testing
