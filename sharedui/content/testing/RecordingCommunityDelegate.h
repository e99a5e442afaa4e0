#pragma once

#include "sharedui/content/community/OGQCommunityDelegate.h"
#include "sharedui/content/browsers/OGQContentProjectCollectionDelegate.h"
#include "sharedui/content/browsers/OGQContentViewController.h"

#include <functional>
#include <string>
#include <vector>

namespace content_testing {

// The host of the browser: its answers are its fields; every project it was asked to open is kept, and every
// project action and report it was given, in order ("select 2", "clear", "add 0", "delete 1", "rename 1 Name",
// "add page 0 in 3", "settings", "tooltip dismissed").
class RecordingCommunityDelegate : public OGQCommunityDelegate,
                                   public OGQContentProjectCollectionDelegate,
                                   public OGQContentViewDelegate {
public:
    std::string title() const override { return heading; }
    cg::EdgeInsets viewInsets() const override { return insets; }
    std::optional<std::int64_t> communityCollectionId() const override { return collectionId; }
    cg::Color accentColor() const override { return accent; }
    void openProjectWithFolivoId(std::int64_t projectId) override { opened.push_back(projectId); }

    void addProjectAtIndexPath(const ns::IndexPath& path) override { record("add " + item(path)); }
    void selectProjectAtIndexPath(const ns::IndexPath& path) override { record("select " + item(path)); }
    void clearSelectedProject() override { record("clear"); }
    void deleteProjectAtIndexPath(const ns::IndexPath& path) override { record("delete " + item(path)); }
    void renameProjectAtIndexPath(const ns::IndexPath& path, const std::string& newName) override
    {
        record("rename " + item(path) + " " + newName);
    }
    void addPageAtIndexPath(const ns::IndexPath& pagePath, const ns::IndexPath& projectPath) override
    {
        record("add page " + item(pagePath) + " in " + item(projectPath));
    }

    bool prefersStatusBarHidden() override { return statusBarHidden; }
    void settingsButtonTapped() override { record("settings"); }
    bool shouldShowAddProjectTooltip() override { return tooltipWanted; }
    void didDismissAddProjectTooltip() override { record("tooltip dismissed"); }

    std::string heading = "Community";
    cg::EdgeInsets insets;
    std::optional<std::int64_t> collectionId = 7;
    cg::Color accent{0.16, 0.5, 0.85, 1};
    std::vector<std::int64_t> opened;
    std::vector<std::string> calls;
    bool statusBarHidden = false;
    bool tooltipWanted = true;
    // Runs at each recorded call, after it is recorded (to see what else happened by then).
    std::function<void(const std::string&)> onCall;

private:
    static std::string item(const ns::IndexPath& path)
    {
        return path.section == 0 ? std::to_string(path.item) : path.description();
    }
    void record(const std::string& call)
    {
        calls.push_back(call);
        if (onCall)
            onCall(call);
    }
};

} // namespace content_testing
