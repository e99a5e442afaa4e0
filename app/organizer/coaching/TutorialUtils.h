#pragma once

#include <memory>
#include <vector>

class OGQTutorialPageViewController;

// The three video tutorials for the tutorial viewer, made new on each call.
class TutorialUtils {
public:
    static std::vector<std::shared_ptr<OGQTutorialPageViewController>> allPages();
    static std::shared_ptr<OGQTutorialPageViewController> createUndoRedoTutorial();
    static std::shared_ptr<OGQTutorialPageViewController> createBrushTutorial();
    static std::shared_ptr<OGQTutorialPageViewController> createExportTutorial();
};
