#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Date.h"

#include <memory>
#include <string>

// One item of the pen's clipboard: its bytes, their MIME type and when it was stored.
class VoruzaDevicePenPasteboardItem {
public:
    static std::shared_ptr<VoruzaDevicePenPasteboardItem> initWithContent(ns::Data content, std::string contentType);
    VoruzaDevicePenPasteboardItem(ns::Data content, std::string contentType, ns::Date timestamp);

    const ns::Data& content() const { return content_; }
    const std::string& contentType() const { return contentType_; }
    const ns::Date& timestamp() const { return timestamp_; }

private:
    ns::Data content_;
    std::string contentType_;
    ns::Date timestamp_;
};
