/*
 * Builds the four-line work row in one step: each text is moved from its by-value parameter into
 * the new item, and the accessory is hidden.
 */
#include "publish/kit/items/GXListTableItems.h"

std::shared_ptr<GXProfileWorkTableItem>
GXProfileWorkTableItem::itemWithTextLines(std::string textLine1, std::string textLine2, std::string textLine3,
                                          std::string textLine4, std::optional<std::string> imageURL)
{
    auto item = std::make_shared<GXProfileWorkTableItem>();
    item->textLine1 = std::move(textLine1);
    item->textLine2 = std::move(textLine2);
    item->textLine3 = std::move(textLine3);
    item->textLine4 = std::move(textLine4);
    item->imageURL = std::move(imageURL);
    item->hideAccessoryView = true;
    return item;
}
