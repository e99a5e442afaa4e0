#pragma once

#include "app/organizer/OrganizerViewDelegate.h"

#include <memory>
#include <string>
#include <vector>

// Counts the calls until the organizer is built.
class RecordingOrganizerViewDelegate : public OrganizerViewDelegate {
public:
    explicit RecordingOrganizerViewDelegate(std::shared_ptr<std::vector<std::string>> log = nullptr)
        : log_(log ? std::move(log) : std::make_shared<std::vector<std::string>>())
    {
    }
    void projectsLoaded() override { log_->push_back("Organizer.projectsLoaded"); }
    const std::vector<std::string>& log() const { return *log_; }

private:
    std::shared_ptr<std::vector<std::string>> log_;
};
