/*
 * Builds the row items that the list cells show. Each factory makes an item, moves its arguments
 * into the public fields and returns it shared; the fields stay open to change afterwards, and
 * nothing here tells a cell about it.
 */
#include "publish/kit/lists/GXSelectableItems.h"

#include "publish/base/content/VoruzaPublishTag.h"

std::shared_ptr<GXCheckSelectableItem> GXCheckSelectableItem::itemWithText(std::string text, bool isDefaultOn)
{
    auto item = std::make_shared<GXCheckSelectableItem>();
    item->text = std::move(text);
    item->defaultOn = isDefaultOn;
    return item;
}

std::shared_ptr<GXSearchTagTableItem> GXSearchTagTableItem::itemWithTag(std::shared_ptr<VoruzaPublishSearchTag> tag,
                                                                        bool isDefaultOn)
{
    auto item = std::make_shared<GXSearchTagTableItem>();
    // The name is copied: renaming the tag later leaves the row as it was made.
    item->text = tag && tag->name ? *tag->name : std::string();
    // Moving empties the parameter, so this has to follow the line that reads the name. A null
    // tag, or one without a name, gives a row with empty text.
    item->tag = std::move(tag);
    item->defaultOn = isDefaultOn;
    return item;
}

std::shared_ptr<GXServiceShareItem> GXServiceShareItem::itemWithText(std::string text, cg::Image image,
                                                                     bool isDefaultOn)
{
    auto item = std::make_shared<GXServiceShareItem>();
    item->text = std::move(text);
    item->image = std::move(image);
    item->defaultOn = isDefaultOn;
    return item;
}

// A call with a bare bool as its second argument takes the header's overload, which comes here
// with an empty key.
std::shared_ptr<GXSearchParameterTableItem> GXSearchParameterTableItem::itemWithValue(std::string value, ns::Value key,
                                                                                      bool selected)
{
    auto item = std::make_shared<GXSearchParameterTableItem>();
    item->valueString = std::move(value);
    item->key = std::move(key);
    item->selected = selected;
    return item;
}
