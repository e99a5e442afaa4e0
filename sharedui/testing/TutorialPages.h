#pragma once

#include <memory>
#include <vector>

class OGQTutorialPageViewController;

namespace sharedui::testing {

// Tutorial pages with a heading, a description, a clip file of their own (nothing is decoded) and a poster
// the program has, a spinner in the accent colour.
std::vector<std::shared_ptr<OGQTutorialPageViewController>> tutorialPages(int count);

} // namespace sharedui::testing
