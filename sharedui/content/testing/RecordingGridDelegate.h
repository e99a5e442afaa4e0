#pragma once

#include "sharedui/content/browsers/OGQContentGridViewController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace content_testing {

// The grid browser's listener: every report in order ("projects", "community", "tap 4"), with the tapped card.
class RecordingGridDelegate : public OGQContentGridViewControllerDelegate {
public:
    void isShowingProjectsCollection() override { reports.push_back("projects"); }
    void isShowingCommunityCollection() override { reports.push_back("community"); }
    void gridCellTapped(OGQContentProjectGridCollectionCell& cell, const ns::IndexPath& path) override
    {
        reports.push_back("tap " + std::to_string(path.item));
        tapped = &cell;
        if (onTap)
            onTap(cell, path);
    }

    std::vector<std::string> reports;
    const OGQContentProjectGridCollectionCell* tapped = nullptr;
    // Runs at each tap, after it is recorded (to pass it on as the browser's owner does).
    std::function<void(OGQContentProjectGridCollectionCell&, const ns::IndexPath&)> onTap;
};

} // namespace content_testing
