#pragma once

#include <memory>
#include <string>
#include <vector>

// The organizer as the application core tells it about the project list.
class OrganizerViewDelegate {
public:
    virtual ~OrganizerViewDelegate() = default;
    // The project list may now be shown.
    virtual void projectsLoaded() = 0;
};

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
