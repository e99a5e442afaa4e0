#pragma once

#include "color/model/VoruzaColor.h"

#include "platform/foundation/objects/Object.h"
#include "platform/graphics/BitmapContext.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VoruzaColorThemeModel;
using VoruzaColorThemeModelPtr = std::shared_ptr<VoruzaColorThemeModel>;

// A mutable ordered set of themes: each theme object at most once. Shared, so the explore collection and
// the store read that filled it can be one object. Used on the main thread.
class VoruzaColorThemeOrderedSet {
public:
    static std::shared_ptr<VoruzaColorThemeOrderedSet> create()
    {
        return std::make_shared<VoruzaColorThemeOrderedSet>();
    }
    const std::vector<VoruzaColorThemeModelPtr>& objects() const { return objects_; }
    std::size_t count() const { return objects_.size(); }
    bool containsObject(const VoruzaColorThemeModel* theme) const;
    // Ignored for a theme already held; an index past the end appends.
    void insertObject(VoruzaColorThemeModelPtr theme, std::size_t index);
    void addObject(VoruzaColorThemeModelPtr theme) { insertObject(std::move(theme), objects_.size()); }
    void removeObject(const VoruzaColorThemeModel* theme);
    void removeAllObjects() { objects_.clear(); }

private:
    std::vector<VoruzaColorThemeModelPtr> objects_;
};
using VoruzaColorThemeSetPtr = std::shared_ptr<VoruzaColorThemeOrderedSet>;

// The local store's theme records a model may be tied to; the store library defines them.
class VoruzaColorStoreRecord {
public:
    virtual ~VoruzaColorStoreRecord() = default;
};

// One editable theme: normally five colours, a harmony rule and a base index. "harmonyRule" and
// "baseColorIndex" are observable.
class VoruzaColorThemeModel : public ns::Object {
public:
    static VoruzaColorThemeModelPtr create() { return std::make_shared<VoruzaColorThemeModel>(); }

    // A new UUID in upper-case text.
    static std::optional<std::string> guidString();

    VoruzaColorThemeModelPtr copy() const;
    // As copy, with both save states 0.
    VoruzaColorThemeModelPtr mutableCopy() const;
    // For display and for a library: no guid, author, ids, sort order or save states.
    VoruzaColorThemeModelPtr readOnlyCopy() const;

    // Five random colours from the generator (the C library's rand() unless a test sets another).
    void generateRandomColors();
    static void setRandomGenerator(std::function<int()> generator);
    enum class CreateIfAbsent { No, Yes };
    std::shared_ptr<VoruzaColor> getColor(std::size_t index, CreateIfAbsent create);
    void addColor(std::shared_ptr<VoruzaColor> color) { colors_->push_back(std::move(color)); }
    // False, changing nothing, when the theme has no more than `count` colours.
    bool limitColors(std::size_t count);

    // The two store operations; the store library installs them when it opens the store. With none
    // installed a read reports an empty set and a save does nothing.
    struct StoreOperations {
        std::function<void(std::function<void(VoruzaColorThemeSetPtr)>)> getExploreThemes;
        std::function<void(const VoruzaColorThemeModelPtr&)> saveToDiskExploreThemes;
    };
    static void setStoreOperations(StoreOperations operations);
    static void getExploreThemesFromLocalStorage(std::function<void(VoruzaColorThemeSetPtr)> completion);
    void saveToDiskExploreThemes();

    void setExploreTheme(std::shared_ptr<VoruzaColorStoreRecord> record) { exploreLocalTheme_ = std::move(record); }
    const std::shared_ptr<VoruzaColorStoreRecord>& exploreLocalTheme() const { return exploreLocalTheme_; }
    void setMyThemes(std::shared_ptr<VoruzaColorStoreRecord> record) { myThemesLocalTheme_ = std::move(record); }
    const std::shared_ptr<VoruzaColorStoreRecord>& myThemesLocalTheme() const { return myThemesLocalTheme_; }

    const std::string& label() const { return label_; }
    void setLabel(std::string v) { label_ = std::move(v); }
    const std::string& authorName() const { return authorName_; }
    void setAuthorName(std::string v) { authorName_ = std::move(v); }
    const std::string& tags() const { return tags_; }
    void setTags(std::string v) { tags_ = std::move(v); }
    const std::optional<std::string>& guid() const { return guid_; }
    void setGuid(std::optional<std::string> v) { guid_ = std::move(v); }
    const std::string& themeImageURL() const { return themeImageURL_; }
    void setThemeImageURL(std::string v) { themeImageURL_ = std::move(v); }
    std::int64_t themeID() const { return themeID_; }
    void setThemeID(std::int64_t v) { themeID_ = v; }
    bool isPublic() const { return isPublic_; }
    void setIsPublic(bool v) { isPublic_ = v; }
    std::int64_t currentSaveState() const { return currentSaveState_; }
    void setCurrentSaveState(std::int64_t v) { currentSaveState_ = v; }
    std::int64_t expectedSaveState() const { return expectedSaveState_; }
    void setExpectedSaveState(std::int64_t v) { expectedSaveState_ = v; }
    // The array is shared by the setter, not copied.
    const std::shared_ptr<std::vector<std::shared_ptr<VoruzaColor>>>& colors() const { return colors_; }
    void setColors(std::shared_ptr<std::vector<std::shared_ptr<VoruzaColor>>> v) { colors_ = std::move(v); }
    double sort_order() const { return sortOrder_; }
    void setSort_order(double v) { sortOrder_ = v; }
    std::int32_t harmonyRule() const { return harmonyRule_; }
    void setHarmonyRule(std::int32_t v) { setObservedValue("harmonyRule", harmonyRule_, v); }
    std::uint64_t baseColorIndex() const { return baseColorIndex_; }
    void setBaseColorIndex(std::uint64_t v) { setObservedValue("baseColorIndex", baseColorIndex_, v); }
    std::uint64_t selectedIndex() const { return selectedIndex_; }
    void setSelectedIndex(std::uint64_t v) { selectedIndex_ = v; }
    std::uint64_t colorMode() const { return colorMode_; }
    void setColorMode(std::uint64_t v) { colorMode_ = v; }
    bool isSyncPending() const { return isSyncPending_; }
    void setIsSyncPending(bool v) { isSyncPending_ = v; }
    const std::optional<std::string>& elementId() const { return elementId_; }
    void setElementId(std::optional<std::string> v) { elementId_ = std::move(v); }
    const std::optional<std::string>& libraryId() const { return libraryId_; }
    void setLibraryId(std::optional<std::string> v) { libraryId_ = std::move(v); }

private:
    enum class CopyKind { Copy, Mutable, ReadOnly };
    VoruzaColorThemeModelPtr copyAs(CopyKind kind) const;

    std::string label_;
    std::string authorName_;
    std::string tags_;
    std::optional<std::string> guid_;
    std::string themeImageURL_;
    std::int64_t themeID_ = 0;
    bool isPublic_ = false;
    std::int64_t currentSaveState_ = 0;
    std::int64_t expectedSaveState_ = 0;
    std::shared_ptr<std::vector<std::shared_ptr<VoruzaColor>>> colors_ =
        std::make_shared<std::vector<std::shared_ptr<VoruzaColor>>>();
    double sortOrder_ = 0.0;
    std::int32_t harmonyRule_ = 6;
    std::uint64_t baseColorIndex_ = 2;
    std::uint64_t selectedIndex_ = 0;
    std::uint64_t colorMode_ = 0;
    bool isSyncPending_ = false;
    std::optional<std::string> elementId_;
    std::optional<std::string> libraryId_;
    std::shared_ptr<VoruzaColorStoreRecord> exploreLocalTheme_;
    std::shared_ptr<VoruzaColorStoreRecord> myThemesLocalTheme_;
};

// Themes kept in descending sort order; every add and delete posts "VoruzaColorThemeCollectionUpdated" on
// the main thread, where all changes happen (a caller elsewhere waits for it).
class VoruzaColorThemeCollection {
public:
    static std::shared_ptr<VoruzaColorThemeCollection> create()
    {
        return std::make_shared<VoruzaColorThemeCollection>();
    }
    static constexpr const char* kUpdatedNotification = "VoruzaColorThemeCollectionUpdated";

    VoruzaColorThemeModelPtr themeWithGUID(const std::string& guid) const;
    VoruzaColorThemeModelPtr themeWithThemeID(std::int64_t themeID) const;
    void addTheme(const VoruzaColorThemeModelPtr& theme);
    void deleteTheme(const VoruzaColorThemeModelPtr& theme);
    void updateCollectionThemeWithTheme(const VoruzaColorThemeModelPtr& theme);

    const VoruzaColorThemeSetPtr& collection() const { return collection_; }
    // Replaces the set without a notice.
    void setCollection(VoruzaColorThemeSetPtr collection) { collection_ = std::move(collection); }

private:
    VoruzaColorThemeSetPtr collection_ = VoruzaColorThemeOrderedSet::create();
};

// One colour swatch of a design library.
class VoruzaColorSwatch {
public:
    static std::shared_ptr<VoruzaColorSwatch> create();
    std::string name;
    std::uint64_t colorMode = 0;
    std::shared_ptr<std::vector<std::shared_ptr<VoruzaColor>>> colors =
        std::make_shared<std::vector<std::shared_ptr<VoruzaColor>>>();
    std::string type;
    std::string spotColorName;
    std::string profileName;
    double alpha = 1.0;
    std::string elementId;
    std::string libraryId;
    double createdAt = 0;
    double modifiedAt = 0;
};

// A theme the host hands over as plain colours.
class VoruzaColorAppTheme {
public:
    static std::shared_ptr<VoruzaColorAppTheme> create() { return std::make_shared<VoruzaColorAppTheme>(); }
    std::vector<cg::Color> swatchColors;
    std::string title;
    std::string authorName;
};
