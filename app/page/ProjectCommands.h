#pragma once

#include "app/model/AnyCommand.h"

#include <memory>
#include <string>

class TWKProjectAsset;

// What the organizer's project grid and list call. Create, remove and focus act only in the organizer
// list (application mode 0). Main thread only.
class ProjectCommands : public AnyCommand {
public:
    static void create(const std::string& name);
    static void remove();
    static void setProject(const std::shared_ptr<TWKProjectAsset>& project);
    static bool renameProject(const std::shared_ptr<TWKProjectAsset>& project, const std::string& newName);
    static void startScrolling();
    static void stopScrolling();
};
