#pragma once

#include "platform/foundation/dates/Date.h"
#include "platform/foundation/objects/IndexPath.h"
#include "platform/foundation/archives/KeyedArchive.h"
#include "platform/foundation/objects/Value.h"
#include "platform/graphics/BitmapContext.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The first-generation theme service's records. Each is a plain object with public fields, a keyed-archive form
// under its class name and a dictionary form (dictionaryRepresentation / objectFromDictionary). A record decoded
// from an archive starts from empty fields and takes only what the archive holds.

class VoruzaTintaraOwner : public ns::Coding {
public:
    static std::shared_ptr<VoruzaTintaraOwner> create() { return std::make_shared<VoruzaTintaraOwner>(); }
    std::string ownerName;
    std::string ownerVoruzaId;
    std::int64_t ownerVersion = 0;

    std::string archiveClassName() const override { return "VoruzaTintaraOwner"; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    ns::CodingPtr copyObject() const override { return std::make_shared<VoruzaTintaraOwner>(*this); }
    ns::DictionaryPtr dictionaryRepresentation() const;
    static std::shared_ptr<VoruzaTintaraOwner> objectFromDictionary(const ns::DictionaryPtr& dictionary);
};

class VoruzaTintaraHarmony : public ns::Coding {
public:
    static std::shared_ptr<VoruzaTintaraHarmony> create() { return std::make_shared<VoruzaTintaraHarmony>(); }
    std::int64_t harmonyBaseSwatchIndex = 0;
    std::optional<std::string> harmonyRule = std::string();
    std::optional<std::string> harmonySourceURL = std::string();
    std::optional<std::string> harmonyMood = std::string();

    std::string archiveClassName() const override { return "VoruzaTintaraHarmony"; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    ns::CodingPtr copyObject() const override { return std::make_shared<VoruzaTintaraHarmony>(*this); }
    ns::DictionaryPtr dictionaryRepresentation() const;
    static std::shared_ptr<VoruzaTintaraHarmony> objectFromDictionary(const ns::DictionaryPtr& dictionary);
};

class VoruzaTintaraTag : public ns::Coding {
public:
    static std::shared_ptr<VoruzaTintaraTag> create() { return std::make_shared<VoruzaTintaraTag>(); }
    std::int64_t tagId = 0;
    // The tags as the service sends them; none after a service theme without "tags".
    ns::ArrayPtr tagArray = ns::Array::create();

    std::string archiveClassName() const override { return "VoruzaTintaraTag"; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    ns::CodingPtr copyObject() const override;
    ns::DictionaryPtr dictionaryRepresentation() const;
    static std::shared_ptr<VoruzaTintaraTag> objectFromDictionary(const ns::DictionaryPtr& dictionary);
};

class VoruzaTintaraSwatch : public ns::Coding {
public:
    static std::shared_ptr<VoruzaTintaraSwatch> create() { return std::make_shared<VoruzaTintaraSwatch>(); }
    std::optional<std::string> swatchName = std::string();
    std::optional<std::string> swatchMode = std::string();
    const std::optional<std::string>& swatchHex() const { return swatchHex_; }
    // A swatch without a colour takes the colour of the hex string as well.
    void setSwatchHex(std::optional<std::string> hex);
    std::optional<cg::Color> swatchColor;
    ns::ArrayPtr swatchColorComponentValues = ns::Array::create();

    std::string archiveClassName() const override { return "VoruzaTintaraSwatch"; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    ns::CodingPtr copyObject() const override;
    ns::DictionaryPtr dictionaryRepresentation() const;
    static std::shared_ptr<VoruzaTintaraSwatch> objectFromDictionary(const ns::DictionaryPtr& dictionary);

private:
    friend struct VoruzaTintaraCoding;
    std::optional<std::string> swatchHex_ = std::string();
};

class VoruzaTintaraSwatches : public ns::Coding {
public:
    static constexpr std::size_t kSlots = 5;
    static std::shared_ptr<VoruzaTintaraSwatches> create();
    std::int64_t totalCountSwatches = 0;
    std::int64_t swatchSelected = 0;
    std::vector<std::shared_ptr<VoruzaTintaraSwatch>> swatchArray;

    std::string archiveClassName() const override { return "VoruzaTintaraSwatches"; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    ns::CodingPtr copyObject() const override;
    ns::DictionaryPtr dictionaryRepresentation() const;
    static std::shared_ptr<VoruzaTintaraSwatches> objectFromDictionary(const ns::DictionaryPtr& dictionary);
};

class VoruzaTintaraRating : public ns::Coding {
public:
    static std::shared_ptr<VoruzaTintaraRating> create() { return std::make_shared<VoruzaTintaraRating>(); }
    std::int64_t ratingOverall = 0;
    std::int64_t ratingUser = 0;

    std::string archiveClassName() const override { return "VoruzaTintaraRating"; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    ns::CodingPtr copyObject() const override { return std::make_shared<VoruzaTintaraRating>(*this); }
    ns::DictionaryPtr dictionaryRepresentation() const;
    static std::shared_ptr<VoruzaTintaraRating> objectFromDictionary(const ns::DictionaryPtr& dictionary);
};

class VoruzaTintaraAuthor : public ns::Coding {
public:
    static std::shared_ptr<VoruzaTintaraAuthor> create() { return std::make_shared<VoruzaTintaraAuthor>(); }
    std::int64_t authorId = 0;
    std::optional<std::string> authorName = std::string();

    std::string archiveClassName() const override { return "VoruzaTintaraAuthor"; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    ns::CodingPtr copyObject() const override { return std::make_shared<VoruzaTintaraAuthor>(*this); }
    ns::DictionaryPtr dictionaryRepresentation() const;
    static std::shared_ptr<VoruzaTintaraAuthor> objectFromDictionary(const ns::DictionaryPtr& dictionary);
};

class VoruzaTintaraComment : public ns::Coding {
public:
    static constexpr const char* kDefaultCreated = "1971-10-15T05:35:20+00:00";
    static std::shared_ptr<VoruzaTintaraComment> create() { return std::make_shared<VoruzaTintaraComment>(); }
    std::int64_t commentCount = 0;
    std::optional<std::string> commentId = std::string();
    std::optional<std::string> commentCommenterName = std::string();
    std::int64_t commentCommenterId = 0;
    std::optional<std::string> commentCreatedString = std::string(kDefaultCreated);
    std::optional<std::string> commentContent = std::string();

    std::string archiveClassName() const override { return "VoruzaTintaraComment"; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    ns::CodingPtr copyObject() const override { return std::make_shared<VoruzaTintaraComment>(*this); }
    ns::DictionaryPtr dictionaryRepresentation() const;
    static std::shared_ptr<VoruzaTintaraComment> objectFromDictionary(const ns::DictionaryPtr& dictionary);
};

class VoruzaTintaraTheme : public ns::Coding {
public:
    static std::shared_ptr<VoruzaTintaraTheme> create();
    bool canBeDeleted = true;
    bool isChecked = false;
    std::int64_t themeId = 0;
    std::shared_ptr<VoruzaTintaraHarmony> harmony;
    std::shared_ptr<VoruzaTintaraTag> themeTag;
    std::shared_ptr<VoruzaTintaraSwatches> swatches;
    std::shared_ptr<VoruzaTintaraRating> rating;
    std::shared_ptr<VoruzaTintaraAuthor> author;
    std::shared_ptr<VoruzaTintaraComment> comment;
    std::optional<std::string> name;
    std::int64_t likeCount = 0;
    std::int64_t viewCount = 0;
    std::optional<ns::Date> editedAt;
    std::optional<ns::Date> createdAt;

    std::string archiveClassName() const override { return "VoruzaTintaraTheme"; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    ns::CodingPtr copyObject() const override;
    // A missing name or sub-record is left out.
    ns::DictionaryPtr dictionaryRepresentation() const;
    static std::shared_ptr<VoruzaTintaraTheme> objectFromDictionary(const ns::DictionaryPtr& dictionary);
};
using VoruzaTintaraThemePtr = std::shared_ptr<VoruzaTintaraTheme>;

// A list of themes from the service or a saved file, with its owner.
class VoruzaTintaraThemes : public ns::Coding {
public:
    using ThemeArray = std::shared_ptr<const std::vector<VoruzaTintaraThemePtr>>;
    static std::shared_ptr<VoruzaTintaraThemes> create();
    // Registers every record class with the unarchiver; create() does it, and so must a reader first.
    static void registerArchiveClasses();

    // The array is swapped whole under a lock: readers on other threads see one list or the other.
    ThemeArray tintarathemesMutable() const;
    void setTintarathemesMutable(std::vector<VoruzaTintaraThemePtr> themes);
    // Always the number of themes; a stored value that differs is corrected as it is read.
    std::int64_t totalCount() const;
    void setTotalCount(std::int64_t count) { totalCount_.store(count); }
    std::shared_ptr<VoruzaTintaraOwner> tintaraThemesOwner() const;
    void setTintaraThemesOwner(std::shared_ptr<VoruzaTintaraOwner> owner);

    void addTintaraThemeToEnd(const VoruzaTintaraThemePtr& theme);
    void addTintaraThemeAtHead(const VoruzaTintaraThemePtr& theme);
    void deleteTintaraTheme(const ns::IndexPath& path);

    std::string archiveClassName() const override { return "VoruzaTintaraThemes"; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    ns::CodingPtr copyObject() const override;
    // A list without an owner (as decoded) leaves the owner out.
    ns::DictionaryPtr dictionaryRepresentation() const;
    static std::shared_ptr<VoruzaTintaraThemes> objectFromDictionary(const ns::DictionaryPtr& dictionary);

private:
    friend struct VoruzaTintaraCoding;
    void change(const std::function<void(std::vector<VoruzaTintaraThemePtr>&)>& edit);

    // Guards the reference held in themes_ and owner_ (never the themes themselves).
    mutable std::mutex mutex_;
    ThemeArray themes_ = std::make_shared<const std::vector<VoruzaTintaraThemePtr>>();
    std::shared_ptr<VoruzaTintaraOwner> owner_;
    mutable std::atomic<std::int64_t> totalCount_{0};
};

// Unused by any operation; kept as the service's save form.
struct VoruzaTintaraThemeSave {
    std::string themeName;
    ns::DictionaryPtr harmonyVoruzaTintaraThemeSaveHarmony;
    std::string iccProfile;
    std::vector<ns::DictionaryPtr> swatcheDictionaries;
};

namespace tintara {
// voruzatintara_colorFromHexString: "0x" removed, a hexadecimal number scanned from the start (0 when none),
// read as 0xRRGGBB; opaque. No string, no colour.
std::optional<cg::Color> colorFromHexString(const std::optional<std::string>& hex);
// One theme object of a service answer as a theme: five swatch slots, a sixth and later swatch object ignored.
VoruzaTintaraThemePtr packageTintaraTheme(const ns::Value& json);
// A GET answer's "themes" as a list in reverse answer order; no answer or no "themes" array, an empty list.
std::shared_ptr<VoruzaTintaraThemes> themesFromAnswer(const std::optional<ns::Value>& answer);
// "yyyy-MM-dd'T'HH:mm:ss" and a "+HH:MM" offset; none for anything else.
std::optional<ns::Date> dateFromDateString(const std::string& text);
} // namespace tintara
