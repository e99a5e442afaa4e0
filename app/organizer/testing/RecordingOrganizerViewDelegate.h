/*
 * Answers each organizer call by appending one fixed string, "Organizer." and the method's name,
 * to a list, and ignores the arguments. The list is held by shared pointer, so recorders handed
 * the same one write a single sequence in which the order of calls across them can be checked.
 */
#pragma once

#include "app/organizer/base/OrganizerViewDelegate.h"

#include <memory>
#include <string>
#include <vector>

// Logs the organizer's calls by name.
class RecordingOrganizerViewDelegate : public OrganizerViewDelegate {
public:
    // Without a log the recorder makes its own, so log_ is set either way and the methods use it
    // unchecked.
    explicit RecordingOrganizerViewDelegate(std::shared_ptr<std::vector<std::string>> log = nullptr)
        : log_(log ? std::move(log) : std::make_shared<std::vector<std::string>>())
    {
    }
    void projectsLoaded() override { log_->push_back("Organizer.projectsLoaded"); }
    void createProject() override { log_->push_back("Organizer.createProject"); }
    void selectProject(const std::shared_ptr<TWKAnyProjectAsset>&) override
    {
        log_->push_back("Organizer.selectProject");
    }
    void selectGalleryProject(const std::shared_ptr<GalleryProjectAsset>&) override
    {
        log_->push_back("Organizer.selectGalleryProject");
    }
    void openPageAtCell(const std::shared_ptr<ui::CollectionViewCell>&,
                        const std::shared_ptr<ui::CollectionView>&) override
    {
        log_->push_back("Organizer.openPageAtCell");
    }
    void closePage() override { log_->push_back("Organizer.closePage"); }
    void projectCollectionPinchGestureDidUpdate(ui::PinchGestureRecognizer&) override
    {
        log_->push_back("Organizer.projectCollectionPinchGestureDidUpdate");
    }
    void gridCollectionPinchGestureDidUpdate(ui::PinchGestureRecognizer&) override
    {
        log_->push_back("Organizer.gridCollectionPinchGestureDidUpdate");
    }
    void gridCollectionCellTapped(const std::shared_ptr<ui::CollectionViewCell>&) override
    {
        log_->push_back("Organizer.gridCollectionCellTapped");
    }
    // Refers to the live list, so entries added later, also by another holder of it, show up.
    const std::vector<std::string>& log() const { return *log_; }

private:
    std::shared_ptr<std::vector<std::string>> log_;
};
