/*
 * Builds clipboard items and moves them in and out of keyed archives. The encoder writes the three
 * keys that the decoder demands, so a key added on one side must be added on the other, along with
 * the count. Unarchivers reach the decoder through the class name registered here.
 */
#include "device/kit/core/VoruzaDevicePenPasteboardItem.h"

#include <mutex>

std::shared_ptr<VoruzaDevicePenPasteboardItem> VoruzaDevicePenPasteboardItem::initWithContent(ns::Data content,
                                                                                              std::string contentType)
{
    // A new item is stamped with the current time; copying and decoding pass the stored time on
    // instead.
    return std::make_shared<VoruzaDevicePenPasteboardItem>(std::move(content), std::move(contentType), ns::Date::now());
}

VoruzaDevicePenPasteboardItem::VoruzaDevicePenPasteboardItem(ns::Data content, std::string contentType,
                                                             ns::Date timestamp)
    : content_(std::move(content)), contentType_(std::move(contentType)), timestamp_(timestamp)
{
}

void VoruzaDevicePenPasteboardItem::encodeWithCoder(ns::KeyedArchiver& coder) const
{
    coder.encodeObject(ns::Value(content_), kContentKey);
    coder.encodeObject(ns::Value(contentType_), kContentTypeKey);
    coder.encodeObject(ns::Value(timestamp_), kTimestampKey);
}

ns::CodingPtr VoruzaDevicePenPasteboardItem::copyObject() const
{
    return std::make_shared<VoruzaDevicePenPasteboardItem>(content_, contentType_, timestamp_);
}

std::shared_ptr<VoruzaDevicePenPasteboardItem> VoruzaDevicePenPasteboardItem::initWithCoder(ns::KeyedUnarchiver& coder)
{
    // Counting the keys first turns away an archive with extras; the checks below then prove that
    // the three are the right ones.
    if (coder.allKeys().size() != 3)
        return nullptr;
    const ns::Value content = coder.decodeValue(kContentKey);
    const ns::Value type = coder.decodeValue(kContentTypeKey);
    const ns::Value timestamp = coder.decodeValue(kTimestampKey);
    const ns::Data* bytes = content.data();
    const std::string* text = type.string();
    const ns::Date* date = timestamp.date();
    // A null pointer here means a missing value or one of another type. The limit is 67,108,864
    // bytes, and content of exactly that length still passes.
    if (!bytes || !text || !date || bytes->length() > kMaximumContentLength)
        return nullptr;
    return std::make_shared<VoruzaDevicePenPasteboardItem>(*bytes, *text, *date);
}

void VoruzaDevicePenPasteboardItem::registerArchiveClass()
{
    static std::once_flag once;
    std::call_once(once, [] {
        ns::KeyedUnarchiver::registerClass(
            kArchiveClassName, [](ns::KeyedUnarchiver& coder) -> ns::CodingPtr { return initWithCoder(coder); });
    });
}
