#pragma once

#include "publish/kit/GXTableViewController.h"

#include <memory>

class VoruzaPublishProject;

// The signed-in person's collections, in which a project can be added or removed: a kit list that holds the
// project it was opened for.
class VoruzaPublishProjectCollectionsController : public GXTableViewController {
public:
    static std::shared_ptr<VoruzaPublishProjectCollectionsController>
    createWithProject(std::shared_ptr<VoruzaPublishProject> project, bool isShuffleMode);
    const char* className() const override { return "VoruzaPublishProjectCollectionsController"; }

    const std::shared_ptr<VoruzaPublishProject>& project() const { return project_; }
    bool isShuffleMode() const { return shuffleMode_; }

protected:
    friend class ui::ViewController;
    VoruzaPublishProjectCollectionsController() = default;

private:
    std::shared_ptr<VoruzaPublishProject> project_;
    bool shuffleMode_ = false;
};
