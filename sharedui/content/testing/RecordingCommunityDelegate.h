#pragma once

#include "sharedui/content/OGQCommunityDelegate.h"

#include <vector>

namespace content_testing {

// A host of the community views: its answers are its fields; every project it was asked to open is kept.
class RecordingCommunityDelegate : public OGQCommunityDelegate {
public:
    std::string title() const override { return heading; }
    cg::EdgeInsets viewInsets() const override { return insets; }
    std::optional<std::int64_t> communityCollectionId() const override { return collectionId; }
    cg::Color accentColor() const override { return accent; }
    void openProjectWithFolivoId(std::int64_t projectId) override { opened.push_back(projectId); }

    std::string heading = "Community";
    cg::EdgeInsets insets;
    std::optional<std::int64_t> collectionId = 7;
    cg::Color accent{0.16, 0.5, 0.85, 1};
    std::vector<std::int64_t> opened;
};

} // namespace content_testing
