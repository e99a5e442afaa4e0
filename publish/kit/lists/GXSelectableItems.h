#pragma once

#include "platform/foundation/objects/Value.h"
#include "platform/graphics/Image.h"
#include "publish/kit/GXTableItem.h"

#include <memory>
#include <optional>
#include <string>

class VoruzaPublishSearchTag;

// A pick-list row with a check mark that starts on or off.
class GXCheckSelectableItem : public GXTableItem {
public:
    static std::shared_ptr<GXCheckSelectableItem> itemWithText(std::string text, bool isDefaultOn);

    std::string text;
    bool defaultOn = false;
    bool isDefaultOn() const { return defaultOn; }
};

// A check-mark row for a tag of the network's search, titled with the tag's name as it was when made.
class GXSearchTagTableItem : public GXCheckSelectableItem {
public:
    static std::shared_ptr<GXSearchTagTableItem> itemWithTag(std::shared_ptr<VoruzaPublishSearchTag> tag,
                                                             bool isDefaultOn);

    std::shared_ptr<VoruzaPublishSearchTag> tag;
};

// A sharing service's row: its icon, its name and an on/off switch that starts as given.
class GXServiceShareItem : public GXTableItem {
public:
    static std::shared_ptr<GXServiceShareItem> itemWithText(std::string text, cg::Image image, bool isDefaultOn);

    std::string text;
    cg::Image image;
    bool defaultOn = false;
    bool isDefaultOn() const { return defaultOn; }
};

// A value row of a search or option list: the text shown and the value it stands for.
class GXSearchParameterTableItem : public GXTableItem {
public:
    static std::shared_ptr<GXSearchParameterTableItem> itemWithValue(std::string value, ns::Value key = {},
                                                                     bool selected = false);
    static std::shared_ptr<GXSearchParameterTableItem> itemWithValue(std::string value, bool selected)
    {
        return itemWithValue(std::move(value), ns::Value(), selected);
    }

    std::string valueString;
    // Null when the row stands for no value.
    ns::Value key;
    bool selected = false;
};
