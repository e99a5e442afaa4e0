#pragma once

#include "platform/foundation/IndexPath.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ns {
class Bundle;
}

// The asset browsers' resources: "AssetBrowser.bundle" inside the kit's resources bundle.
class VoruzaUXAssetBrowserImpl {
public:
    static std::shared_ptr<ns::Bundle> frameworkBundle();
    static std::optional<cg::Image> imageNamed(const std::string& name);
};

// A sectioned menu model. An item holds only the values it was given: a title, an icon name, a user-info
// dictionary (whose values may be any object: texts, images, attributed texts) and an action.
class VoruzaAssetBrowserMenuDataSource {
public:
    using ActionBlock = std::function<void()>;
    using UserInfo = std::map<std::string, std::any>;
    struct Item {
        std::optional<std::string> title;
        std::optional<std::string> iconName;
        std::optional<UserInfo> userInfo;
        ActionBlock actionBlock;
    };

    long addSectionWithTitle(const std::optional<std::string>& title);
    ns::IndexPath addItemInSection(long section, Item item);
    void updateItemAtIndexPath(const ns::IndexPath& path, Item item);
    long sectionCount() const { return static_cast<long>(sections_.size()); }
    long numberOfItemsInSection(long section) const;
    std::optional<std::string> titleForSection(long section) const;
    // Null for a path outside the model.
    const Item* dictionaryForItemAtIndexPath(const ns::IndexPath& path) const;
    // Runs the item's action when it has one; whether it did.
    bool selectItemAtIndexPath(const ns::IndexPath& path);

private:
    struct Section {
        std::optional<std::string> title;
        std::vector<Item> items;
    };
    std::vector<Section> sections_;
};
