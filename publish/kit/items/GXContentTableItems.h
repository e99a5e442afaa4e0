/*
 * Defines rows that carry a network model, or loose texts, together with the few values a cell
 * needs. Callers go through static template factories, which create the requested subclass, move
 * the arguments in and derive values such as the avatar or the follow button. Those derived values
 * are taken once: assigning another model to a row later does not refresh them. The fields are
 * public and the rows do no locking of their own.
 */
#pragma once

#include "platform/foundation/urls/URL.h"
#include "platform/foundation/objects/Value.h"
#include "publish/base/content/VoruzaPublishCollection.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/parts/VoruzaPublishCuratedGallery.h"
#include "publish/base/content/VoruzaPublishProfile.h"
#include "publish/base/content/VoruzaPublishUser.h"
#include "publish/kit/GXTableItem.h"

#include <concepts>
#include <memory>
#include <optional>
#include <string>

// The rows that wrap one model of the network. Their factories make the class named as their template argument
// (a subclass), the row's own class by default.

// A curated gallery, or an entry of one, with an image and its follow button (every factory shows it).
class GXCuratedGalleryTableItem : public GXTableItem {
public:
    // Keeps only the gallery; the texts, the id and the image address stay none, so a cell must
    // read them from the gallery.
    template <std::derived_from<GXCuratedGalleryTableItem> Item = GXCuratedGalleryTableItem>
    static std::shared_ptr<Item> itemWithGallery(std::shared_ptr<VoruzaPublishCuratedGallery> gallery)
    {
        auto item = make<Item>();
        item->gallery = std::move(gallery);
        return item;
    }
    // Describes an entry by id, type and key rather than by an address, so URL stays none.
    template <std::derived_from<GXCuratedGalleryTableItem> Item = GXCuratedGalleryTableItem>
    static std::shared_ptr<Item> itemWithTextLine1(std::string textLine1, ns::Value itemId, std::string type,
                                                   std::string imageURLString, std::string key)
    {
        auto item = make<Item>();
        item->textLine1 = std::move(textLine1);
        item->itemId = std::move(itemId);
        item->type = std::move(type);
        item->imageURLString = std::move(imageURLString);
        item->key = std::move(key);
        return item;
    }
    // This factory and the next take the same four string types, so only their names tell a second
    // line from a subtitle; overloads could not.
    template <std::derived_from<GXCuratedGalleryTableItem> Item = GXCuratedGalleryTableItem>
    static std::shared_ptr<Item> itemWithTextLine1AndTextLine2(std::string textLine1, std::string textLine2,
                                                               std::string imageURLString, std::string URL)
    {
        auto item = make<Item>();
        item->textLine1 = std::move(textLine1);
        item->textLine2 = std::move(textLine2);
        item->imageURLString = std::move(imageURLString);
        item->URL = std::move(URL);
        return item;
    }
    // Sets subtitle and leaves textLine2 none.
    template <std::derived_from<GXCuratedGalleryTableItem> Item = GXCuratedGalleryTableItem>
    static std::shared_ptr<Item> itemWithTextLine1AndSubtitle(std::string textLine1, std::string subtitle,
                                                              std::string imageURLString, std::string URL)
    {
        auto item = make<Item>();
        item->textLine1 = std::move(textLine1);
        item->subtitle = std::move(subtitle);
        item->imageURLString = std::move(imageURLString);
        item->URL = std::move(URL);
        return item;
    }
    // Takes five strings in a row, so a swapped pair still compiles; keep the order of lines,
    // subtitle, image, address.
    template <std::derived_from<GXCuratedGalleryTableItem> Item = GXCuratedGalleryTableItem>
    static std::shared_ptr<Item> itemWithTextLine1AndTextLine2AndSubtitle(std::string textLine1, std::string textLine2,
                                                                          std::string subtitle,
                                                                          std::string imageURLString, std::string URL)
    {
        auto item = make<Item>();
        item->textLine1 = std::move(textLine1);
        item->textLine2 = std::move(textLine2);
        item->subtitle = std::move(subtitle);
        item->imageURLString = std::move(imageURLString);
        item->URL = std::move(URL);
        return item;
    }

    ns::Value itemId;
    // A none here means the factory used did not supply the value; an empty string passed in is
    // kept as a present, empty text.
    std::optional<std::string> textLine1;
    std::optional<std::string> textLine2;
    std::optional<std::string> subtitle;
    std::optional<std::string> key;
    std::optional<std::string> type;
    std::shared_ptr<VoruzaPublishCuratedGallery> gallery;
    std::optional<std::string> URL;
    std::optional<std::string> imageURLString;
    // Off by default and turned on in make, so a row constructed directly has no follow button.
    bool showsFollowButton = false;

private:
    // The shared start of the factories above. Item must be default-constructible, as make_shared
    // is given no arguments.
    template <class Item> static std::shared_ptr<Item> make()
    {
        auto item = std::make_shared<Item>();
        item->showsFollowButton = true;
        return item;
    }
};

// A collection with its cover, and a follow button unless the signed-in person owns it.
class GXCollectionTableItem : public GXTableItem {
public:
    template <std::derived_from<GXCollectionTableItem> Item = GXCollectionTableItem>
    static std::shared_ptr<Item> itemWithCollection(std::shared_ptr<VoruzaPublishCollection> collection)
    {
        auto item = std::make_shared<Item>();
        // The name is looked up in Item, so a subclass that declares its own fill would hide this
        // one.
        item->fill(std::move(collection));
        return item;
    }

    std::shared_ptr<VoruzaPublishCollection> collection;
    // Read from the collection when the row is filled, and none when there is no collection or no
    // cover.
    std::optional<ns::URL> imageURL;
    bool showsFollowButton = false;

private:
    // The collection and its cover; the button hidden when the stored signed-in person is among its owners.
    void fill(std::shared_ptr<VoruzaPublishCollection> collection);
};

// Whether a connection was among the recent ones.
enum class GXConnectionRecent { No, Yes };

// A person (a connection) with the avatar.
class GXConnectionTableItem : public GXTableItem {
public:
    // A call with the profile alone lands here, since only this overload has a default for its
    // second argument.
    template <std::derived_from<GXConnectionTableItem> Item = GXConnectionTableItem>
    static std::shared_ptr<Item> itemWithProfile(std::shared_ptr<VoruzaPublishProfile> profile,
                                                 GXConnectionRecent recent = GXConnectionRecent::No)
    {
        auto item = make<Item>(std::move(profile));
        item->recent = recent == GXConnectionRecent::Yes;
        return item;
    }
    // Chosen by the type of the second argument; recent stays false on these rows.
    template <std::derived_from<GXConnectionTableItem> Item = GXConnectionTableItem>
    static std::shared_ptr<Item> itemWithProfile(std::shared_ptr<VoruzaPublishProfile> profile, ns::Value maxFields)
    {
        auto item = make<Item>(std::move(profile));
        item->maxFields = std::move(maxFields);
        return item;
    }

    std::shared_ptr<VoruzaPublishProfile> profile;
    // Left as a default Value by the other overload.
    ns::Value maxFields;
    bool recent = false;
    [[nodiscard]] bool isRecent() const { return recent; }
    std::optional<ns::URL> imageURL;

private:
    template <class Item> static std::shared_ptr<Item> make(std::shared_ptr<VoruzaPublishProfile> profile)
    {
        auto item = std::make_shared<Item>();
        // Must come before the next line: once the profile is moved into the row, the parameter is
        // null and the avatar would be lost.
        item->imageURL = profile ? profile->avatarURL : std::nullopt;
        item->profile = std::move(profile);
        return item;
    }
};

// Whether a project of a portfolio-reordering list is shown.
enum class GXPortfolioProjectOn { No, Yes };

// One project of a portfolio-reordering list; the delegate is the row's listener, not kept alive by it.
class GXPortfolioReorderProjectTableItem : public GXTableItem {
public:
    // The enum makes the call site say Yes or No where a bare bool would not; the row itself
    // stores a bool.
    template <std::derived_from<GXPortfolioReorderProjectTableItem> Item = GXPortfolioReorderProjectTableItem>
    static std::shared_ptr<Item> itemWithProject(std::shared_ptr<VoruzaPublishProject> project, GXPortfolioProjectOn on,
                                                 std::weak_ptr<ns::Object> delegate)
    {
        auto item = std::make_shared<Item>();
        item->portfolioProject = std::move(project);
        item->on = on == GXPortfolioProjectOn::Yes;
        item->delegate = std::move(delegate);
        return item;
    }

    std::shared_ptr<VoruzaPublishProject> portfolioProject;
    bool on = false;
    [[nodiscard]] bool isOn() const { return on; }
    // May expire while the row lives, so lock it and test the result before each use. Holding it
    // weakly also avoids a cycle when the listener owns its rows.
    std::weak_ptr<ns::Object> delegate;
};
