#pragma once

#include "app/page/ProjectBrushesManager.h"

#include <condition_variable>
#include <mutex>

namespace pagetest {

// A project's brushes as the page code asks them: no brush map of its own, `has` for whether the project
// carries brushes, and a count of refreshes and collections. Its brush map can be held, so a test can stop
// a worker inside it.
class ProjectBrushesManagerDouble : public ProjectBrushesManager {
public:
    // `has`, whatever the project holds.
    bool hasBrushes() override;
    // Adds nothing; waits while the brush map is held.
    void getBrushMap(BrushMap* map) override;
    // Counted in `refreshes`.
    void refreshBrushes() override;
    // Counted in `collected`.
    void collectUnused() override;

    // From now on a caller waits inside the brush map until `releaseBrushMap`.
    void holdBrushMap();
    // Returns once a caller is inside the brush map.
    void waitUntilBrushMapEntered();
    void releaseBrushMap();

    // Guards every field below and the gate: the fetch task asks from its worker thread.
    std::mutex mutex;
    bool has = false;
    int refreshes = 0;
    int collected = 0;

private:
    std::condition_variable changed_;
    bool entered_ = false;
    bool held_ = false;
};

} // namespace pagetest
