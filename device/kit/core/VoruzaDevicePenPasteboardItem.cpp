#include "device/kit/core/VoruzaDevicePenPasteboardItem.h"

std::shared_ptr<VoruzaDevicePenPasteboardItem> VoruzaDevicePenPasteboardItem::initWithContent(ns::Data content,
                                                                                              std::string contentType)
{
    return std::make_shared<VoruzaDevicePenPasteboardItem>(std::move(content), std::move(contentType), ns::Date::now());
}

VoruzaDevicePenPasteboardItem::VoruzaDevicePenPasteboardItem(ns::Data content, std::string contentType,
                                                             ns::Date timestamp)
    : content_(std::move(content)), contentType_(std::move(contentType)), timestamp_(timestamp)
{
}
