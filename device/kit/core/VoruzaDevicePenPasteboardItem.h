#pragma once

#include "platform/foundation/text/Data.h"
#include "platform/foundation/dates/Date.h"
#include "platform/foundation/archives/KeyedArchive.h"

#include <cstddef>
#include <memory>
#include <string>

// One item of the pen's clipboard: its bytes, their MIME type and when it was made. It goes into keyed
// archives under "content", "contentType" and "timestamp".
class VoruzaDevicePenPasteboardItem : public ns::Coding {
public:
    static constexpr const char* kArchiveClassName = "VoruzaDevicePenPasteboardItem";
    static constexpr const char* kContentKey = "content";
    static constexpr const char* kContentTypeKey = "contentType";
    static constexpr const char* kTimestampKey = "timestamp";
    // Archives come from outside (the general pasteboard): a larger content is no item.
    static constexpr std::size_t kMaximumContentLength = std::size_t(64) << 20;

    static std::shared_ptr<VoruzaDevicePenPasteboardItem> initWithContent(ns::Data content, std::string contentType);
    // The three keys and nothing else, with bytes of at most kMaximumContentLength, a text and a date;
    // nullptr otherwise.
    static std::shared_ptr<VoruzaDevicePenPasteboardItem> initWithCoder(ns::KeyedUnarchiver& coder);
    // Lets keyed unarchivers make items (once per process).
    static void registerArchiveClass();
    VoruzaDevicePenPasteboardItem(ns::Data content, std::string contentType, ns::Date timestamp);

    const ns::Data& content() const { return content_; }
    const std::string& contentType() const { return contentType_; }
    const ns::Date& timestamp() const { return timestamp_; }

    std::string archiveClassName() const override { return kArchiveClassName; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    ns::CodingPtr copyObject() const override;

private:
    ns::Data content_;
    std::string contentType_;
    ns::Date timestamp_;
};
