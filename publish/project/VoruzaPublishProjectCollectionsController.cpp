#include "publish/project/VoruzaPublishProjectCollectionsController.h"

std::shared_ptr<VoruzaPublishProjectCollectionsController>
VoruzaPublishProjectCollectionsController::createWithProject(std::shared_ptr<VoruzaPublishProject> project,
                                                             bool isShuffleMode)
{
    auto screen = make<VoruzaPublishProjectCollectionsController>();
    screen->project_ = std::move(project);
    screen->shuffleMode_ = isShuffleMode;
    return screen;
}
