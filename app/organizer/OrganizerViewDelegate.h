#pragma once

// The organizer as the application core tells it about the project list.
class OrganizerViewDelegate {
public:
    virtual ~OrganizerViewDelegate() = default;
    // The project list may now be shown.
    virtual void projectsLoaded() = 0;
};
