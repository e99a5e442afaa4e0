/*
 * Holds the data of a list row and the factories that fill it. Each template factory goes through
 * the private make, which creates the row and sets its first line, and then sets the fields its
 * parameters stand for; the rest keep their in-class defaults. Factories that share a name are
 * told apart by the types of the arguments after the text. The derived four-line row adds two
 * texts and a factory of its own, which does not use make.
 */
#pragma once

#include "platform/graphics/Image.h"
#include "publish/kit/GXTableItem.h"

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class Control;
}

// Whether a list row is compact, or taller than the others.
enum class GXListRowTight { No, Yes };
// Scoped enums do not convert to each other or to bool, so the second argument's type alone picks
// between the two factories that take a control.
enum class GXListRowExtraTall { No, Yes };

// A generic list row: up to three lines of text with an image or a control. Its factories make the class named
// as their template argument (a subclass of this one), this class by default, so a subclass inherits working
// factories; fields a factory does not name stay empty.
class GXListTableItem : public GXTableItem {
public:
    // Item cannot be deduced from the arguments, so a caller who wants a subclass has to name it
    // in angle brackets. Calling through the subclass name alone still makes a GXListTableItem.
    template <std::derived_from<GXListTableItem> Item = GXListTableItem>
    static std::shared_ptr<Item> itemWithTextLine1(std::string textLine1, std::optional<std::string> imageURL)
    {
        auto item = make<Item>(std::move(textLine1));
        item->imageURL = std::move(imageURL);
        return item;
    }
    template <std::derived_from<GXListTableItem> Item = GXListTableItem>
    static std::shared_ptr<Item> itemWithTextLine1(std::string textLine1, std::optional<std::string> imageURL,
                                                   cg::Image accessoryImage)
    {
        auto item = make<Item>(std::move(textLine1));
        item->imageURL = std::move(imageURL);
        // hideAccessoryView stays false here, unlike in the tight overload that takes an accessory
        // image.
        item->accessoryImage = std::move(accessoryImage);
        return item;
    }
    template <std::derived_from<GXListTableItem> Item = GXListTableItem>
    static std::shared_ptr<Item> itemWithTextLine1(std::string textLine1, GXListRowTight tight,
                                                   std::optional<std::string> imageURL)
    {
        auto item = make<Item>(std::move(textLine1));
        item->tight = tight == GXListRowTight::Yes;
        item->imageURL = std::move(imageURL);
        return item;
    }
    // The control takes the accessory's place.
    template <std::derived_from<GXListTableItem> Item = GXListTableItem>
    static std::shared_ptr<Item> itemWithTextLine1(std::string textLine1, GXListRowTight tight,
                                                   std::shared_ptr<ui::Control> control)
    {
        auto item = make<Item>(std::move(textLine1));
        item->tight = tight == GXListRowTight::Yes;
        item->control = std::move(control);
        item->hideAccessoryView = true;
        return item;
    }
    // Never tight.
    template <std::derived_from<GXListTableItem> Item = GXListTableItem>
    static std::shared_ptr<Item> itemWithTextLine1(std::string textLine1, GXListRowExtraTall extraTall,
                                                   std::shared_ptr<ui::Control> control)
    {
        auto item = make<Item>(std::move(textLine1));
        // Matters for an Item whose own constructor turns tight on; for this class the field is
        // false already.
        item->tight = false;
        item->extraTall = extraTall == GXListRowExtraTall::Yes;
        item->control = std::move(control);
        item->hideAccessoryView = true;
        return item;
    }
    template <std::derived_from<GXListTableItem> Item = GXListTableItem>
    static std::shared_ptr<Item> itemWithTextLine1(std::string textLine1, GXListRowTight tight,
                                                   cg::Image accessoryImage)
    {
        auto item = make<Item>(std::move(textLine1));
        item->tight = tight == GXListRowTight::Yes;
        item->accessoryImage = std::move(accessoryImage);
        // Set although an image is given, so a true hideAccessoryView does not mean that
        // accessoryImage is empty.
        item->hideAccessoryView = true;
        return item;
    }
    template <std::derived_from<GXListTableItem> Item = GXListTableItem>
    static std::shared_ptr<Item> itemWithTextLine1AndTextLine2(std::string textLine1, std::string textLine2,
                                                               std::optional<std::string> imageURL)
    {
        auto item = make<Item>(std::move(textLine1));
        item->textLine2 = std::move(textLine2);
        item->imageURL = std::move(imageURL);
        return item;
    }
    // Has the same parameter types as the textLine2 factory, so only the name can tell them apart;
    // here textLine2 stays empty.
    template <std::derived_from<GXListTableItem> Item = GXListTableItem>
    static std::shared_ptr<Item> itemWithTextLine1AndSubtitle(std::string textLine1, std::string subtitle,
                                                              std::optional<std::string> imageURL)
    {
        auto item = make<Item>(std::move(textLine1));
        item->subtitle = std::move(subtitle);
        item->imageURL = std::move(imageURL);
        return item;
    }
    template <std::derived_from<GXListTableItem> Item = GXListTableItem>
    static std::shared_ptr<Item> itemWithTextLine1AndTextLine2AndSubtitle(std::string textLine1, std::string textLine2,
                                                                          std::string subtitle,
                                                                          std::optional<std::string> imageURL)
    {
        auto item = make<Item>(std::move(textLine1));
        item->textLine2 = std::move(textLine2);
        item->subtitle = std::move(subtitle);
        item->imageURL = std::move(imageURL);
        return item;
    }

    // The factories fill this even with an empty text; it is nullopt only in a row made without
    // them.
    std::optional<std::string> textLine1;
    std::optional<std::string> textLine2;
    std::optional<std::string> subtitle;
    // The address of the row's image, as text.
    std::optional<std::string> imageURL;
    bool hideAccessoryView = false;
    // No factory here turns on both tight and extraTall, but the fields are public and nothing
    // else keeps them apart.
    bool tight = false;
    bool extraTall = false;
    // Shared ownership: the row keeps its control alive.
    std::shared_ptr<ui::Control> control;
    cg::Image accessoryImage;
    // No factory sets it, so it stays 0 until the row's user assigns it.
    std::int64_t tag = 0;

private:
    // Needs an Item that can be made without arguments. It is private, so subclasses reach it only
    // through the public factories.
    template <class Item> static std::shared_ptr<Item> make(std::string textLine1)
    {
        auto item = std::make_shared<Item>();
        item->textLine1 = std::move(textLine1);
        return item;
    }
};

// A row of four lines of text and an image, for a profile's work list.
class GXProfileWorkTableItem : public GXListTableItem {
public:
    // Always this class; no accessory.
    static std::shared_ptr<GXProfileWorkTableItem> itemWithTextLines(std::string textLine1, std::string textLine2,
                                                                     std::string textLine3, std::string textLine4,
                                                                     std::optional<std::string> imageURL);

    // Filled by itemWithTextLines alone: an inherited factory asked for this class leaves the
    // third and fourth lines empty.
    std::optional<std::string> textLine3;
    std::optional<std::string> textLine4;
};
