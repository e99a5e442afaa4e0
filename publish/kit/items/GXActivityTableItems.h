#pragma once

#include "platform/graphics/AttributedString.h"
#include "publish/kit/GXTableItem.h"
#include "publish/people/VoruzaPublishActivity.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class VoruzaPublishProfile;

// One entry of the activity feed as a row: its title and the people shown with it. Titles come from the kit's
// table, filled by the checked formatter, so a network name holding a format prints as written.
class GXActivityTableItem : public GXTableItem {
public:
    // None for the base.
    [[nodiscard]] virtual std::optional<std::string> actionTitle() const { return std::nullopt; }
    // The title without attributes; an empty text without a title.
    [[nodiscard]] virtual std::optional<cg::AttributedString> attributedActionTitle() const;
    // The people of the entry, a missing one left out; none for the base.
    [[nodiscard]] virtual std::optional<std::vector<std::shared_ptr<VoruzaPublishProfile>>> actionUsers() const
    {
        return std::nullopt;
    }

    std::optional<std::string> activityId;
    std::shared_ptr<VoruzaPublishActivityActionItem> activity;

protected:
    // The action as the entry's class, none when it is of another.
    template <class Action> [[nodiscard]] std::shared_ptr<Action> actionAs() const
    {
        return std::dynamic_pointer_cast<Action>(activity);
    }
};

// "Name: “the comment on one line”", the name in the bold system font of 13.
class GXActivityNewProjectCommentItem : public GXActivityTableItem {
public:
    static std::shared_ptr<GXActivityNewProjectCommentItem>
    itemWithActivity(std::shared_ptr<VoruzaPublishActivityNewProjectComment> activity);
    // None when the commenter has no display name.
    [[nodiscard]] std::optional<cg::AttributedString> attributedActionTitle() const override;
    [[nodiscard]] std::optional<std::vector<std::shared_ptr<VoruzaPublishProfile>>> actionUsers() const override;
};

// "Name added 1 project to a collection", or "added N projects" for two or more.
class GXActivitySavedToCollectionItem : public GXActivityTableItem {
public:
    static std::shared_ptr<GXActivitySavedToCollectionItem>
    itemWithActivity(std::shared_ptr<VoruzaPublishActivitySavedToCollection> activity);
    [[nodiscard]] std::optional<std::string> actionTitle() const override;
    [[nodiscard]] std::optional<std::vector<std::shared_ptr<VoruzaPublishProfile>>> actionUsers() const override;
};

// "Name created a new work in progress".
class GXActivityNewWIPItem : public GXActivityTableItem {
public:
    static std::shared_ptr<GXActivityNewWIPItem>
    itemWithActivity(std::shared_ptr<VoruzaPublishActivityNewWIP> activity);
    [[nodiscard]] std::optional<std::string> actionTitle() const override;
    [[nodiscard]] std::optional<std::vector<std::shared_ptr<VoruzaPublishProfile>>> actionUsers() const override;
};

// "Name created a new project".
class GXActivityNewProjectItem : public GXActivityTableItem {
public:
    static std::shared_ptr<GXActivityNewProjectItem>
    itemWithActivity(std::shared_ptr<VoruzaPublishActivityNewProject> activity);
    [[nodiscard]] std::optional<std::string> actionTitle() const override;
    [[nodiscard]] std::optional<std::vector<std::shared_ptr<VoruzaPublishProfile>>> actionUsers() const override;
};

// "Featured on Gallery", with the project's owners.
class GXActivityProjectFeatureItem : public GXActivityTableItem {
public:
    static std::shared_ptr<GXActivityProjectFeatureItem>
    itemWithActivity(std::shared_ptr<VoruzaPublishActivityProjectFeature> activity);
    [[nodiscard]] std::optional<std::string> actionTitle() const override;
    [[nodiscard]] std::optional<std::vector<std::shared_ptr<VoruzaPublishProfile>>> actionUsers() const override;
};

// "Appreciated by".
class GXActivityAppreciatedItem : public GXActivityTableItem {
public:
    static std::shared_ptr<GXActivityAppreciatedItem>
    itemWithActivity(std::shared_ptr<VoruzaPublishActivityAppreciation> activity);
    [[nodiscard]] std::optional<std::string> actionTitle() const override;
};
