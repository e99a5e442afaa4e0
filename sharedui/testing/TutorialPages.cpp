/*
 * Builds tutorial pages for tests, cycling through three headings while the page's index gives it
 * a clip path of its own.
 */
#include "sharedui/testing/TutorialPages.h"

#include "platform/ui/controls/ImageNamed.h"
#include "sharedui/tutorials/OGQTutorialPageViewController.h"

#include <string>

namespace sharedui::testing {

std::vector<std::shared_ptr<OGQTutorialPageViewController>> tutorialPages(int count)
{
    const char* headings[] = {"Layers", "Brushes", "Sharing"};
    std::vector<std::shared_ptr<OGQTutorialPageViewController>> pages;
    // A count of 4 gives Layers, Brushes, Sharing, Layers with clips tutorial0.mp4 to
    // tutorial3.mp4; zero or less gives an empty vector.
    for (int i = 0; i < count; ++i)
        pages.push_back(OGQTutorialPageViewController::initWithHeadingText(
            headings[i % 3], "Keep sketches, ink and colour apart, and change one without the others.",
            ns::URL::fileURLWithPath("/tmp/tutorial" + std::to_string(i) + ".mp4"), ui::imageNamed("coaching_wip.jpg"),
            true, ui::Color{0.13, 0.53, 0.73, 1}));
    return pages;
}

} // namespace sharedui::testing
