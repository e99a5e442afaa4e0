#include "model/storage/VoruzaStorageResourceItem.h"

#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "platform/foundation/text/Data.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/text/RegularExpression.h"
#include "platform/foundation/urls/URL.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace {

bool keepsUnescaped(UChar32 c)
{
    if (c == '-' || c == '.' || c == '_' || c == '~') {
        return true;
    }
    const int8_t category = u_charType(c);
    return category == U_UPPERCASE_LETTER || category == U_LOWERCASE_LETTER || category == U_DECIMAL_DIGIT_NUMBER;
}

void appendEscaped(std::string& out, std::string_view bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    for (unsigned char b : bytes) {
        out += '%';
        out += digits[b >> 4];
        out += digits[b & 15];
    }
}

} // namespace

std::shared_ptr<VoruzaStorageResourceItem> VoruzaStorageResourceItem::resourceFromHref(const std::string& href)
{
    auto resource = create();
    resource->setHref(href);
    std::string last = ns::path::lastComponent(href);
    // A malformed escape keeps the name as written rather than losing it.
    resource->setName(ns::percentDecode(last).value_or(last));
    return resource;
}

std::shared_ptr<VoruzaStorageResourceItem>
VoruzaStorageResourceItem::resourceFromAssetName(const std::string& assetName, const std::string& andSyncGroupName)
{
    auto resource = create();
    resource->setName(ns::percentDecode(assetName));
    std::string href = ns::path::appendingComponent("assets", andSyncGroupName);
    href = ns::path::appendingComponent(href, *escapeAssetName(assetName));
    resource->setHref(href);
    return resource;
}

std::shared_ptr<VoruzaStorageResourceItem>
VoruzaStorageResourceItem::resourceWithContentsOfFile(const std::string& path, const OptString& andContentType,
                                                      ns::ErrorPtr*)
{
    auto data = ns::Data::dataWithContentsOfFile(path);
    if (!data) {
        return nullptr;
    }
    auto resource = create();
    resource->setType(andContentType);
    resource->setData(std::move(data));
    resource->setPath(path);
    return resource;
}

std::shared_ptr<VoruzaStorageResourceItem>
VoruzaStorageResourceItem::resourceWithJSONData(const ns::Value& object, const OptString& andContentType,
                                                ns::ErrorPtr* withError)
{
    auto text = ns::JSONSerialization::dataWithJSONObject(object, false, withError);
    if (!text) {
        return nullptr;
    }
    auto resource = create();
    resource->setType(andContentType);
    resource->setData(ns::Data::fromString(*text));
    return resource;
}

VoruzaStorageResource::OptString VoruzaStorageResourceItem::escapeAssetName(const OptString& name)
{
    if (!name) {
        return std::nullopt;
    }
    const std::string& text = *name;
    // "." and ".." would be dot segments, which URL resolution removes: a child named so would stand for
    // its own directory or the one above it.
    if (text == "." || text == "..") {
        return text == "." ? std::string("%2E") : std::string("%2E%2E");
    }
    std::string out;
    out.reserve(text.size());
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, length, c);
        const std::string_view bytes(text.data() + start, std::size_t(i - start));
        if (c >= 0 && keepsUnescaped(c)) {
            out.append(bytes);
        } else {
            appendEscaped(out, bytes); // a malformed byte is escaped as it stands
        }
    }
    return out;
}

bool VoruzaStorageResourceItem::validAssetName(const std::string& name)
{
    // Characters the storage service refuses, or a trailing space or period at the end of any line.
    static const auto expression = ns::RegularExpression::create(R"([\\:*?"/<>|\x{0000}-\x{001F}]+|[ .]$)",
                                                                 ns::RegularExpression::AnchorsMatchLines);
    if (!expression) {
        return false;
    }
    return !expression->firstMatchInString(name);
}

bool VoruzaStorageResourceItem::updateFromCollectionDictionary(const ns::DictionaryPtr& dictionary,
                                                               ns::ErrorPtr* withError)
{
    auto metadata = ns::Dictionary::create();
    if (dictionary) {
        for (const auto& [key, value] : *dictionary) {
            const std::string* text = value.string();
            if (key == "name") {
                if (text)
                    setName(*text);
            } else if (key == "type") {
                if (text)
                    setType(*text);
            } else if (key == "etag") {
                if (text)
                    setEtag(*text);
            } else if (key == "size") {
                if (value.isNumber() && !value.isBool())
                    setLength(value);
            } else if (key == "md5") {
                if (text)
                    setMd5(*text);
            } else if (key == "id") {
                if (text)
                    setInternalID(*text);
            } else if (key == "created") {
                if (text)
                    setCreated(*text);
            } else if (key == "modified") {
                if (text)
                    setModified(*text);
            } else if (key == "renderable") {
                if (value.isNumber() || value.isBool())
                    setRenderable(value.boolValue());
            } else {
                metadata->setObject(value, key);
            }
        }
    }
    if (metadata->objectForKey("pages").isNull()) {
        metadata->setObject(ns::Value(1), "pages");
    }
    for (const char* key : {"height", "width"}) {
        if (metadata->containsKey(key) && metadata->objectForKey(key).isNull()) {
            metadata->setObject(ns::Value(0), key);
        }
    }
    setOptionalMetadata(metadata);

    const char* missing = !name()       ? "Item doesn't have a name."
                          : !type()     ? "Item doesn't have a type."
                          : !modified() ? "Item doesn't have a modified time."
                                        : nullptr;
    if (!missing) {
        return true;
    }
    if (withError) {
        *withError = VoruzaStorageErrorUtils::ErrorWithCode(VoruzaAssetErrorUnexpectedResponse, VoruzaAssetErrorDomain,
                                                            std::string(missing));
    }
    return false;
}

bool VoruzaStorageResourceItem::isKindOfReceiverClass(const VoruzaStorageResource& other) const
{
    return dynamic_cast<const VoruzaStorageResourceItem*>(&other) != nullptr;
}

std::shared_ptr<VoruzaStorageResource> VoruzaStorageResourceItem::copy() const
{
    auto other = create();
    copyBaseInto(*other);
    other->data_ = data_;
    other->path_ = path_;
    other->length_ = length_;
    other->md5_ = md5_;
    other->version_ = version_;
    other->renderable_ = renderable_;
    other->optionalMetadata_ = optionalMetadata_ ? optionalMetadata_->deepCopy() : nullptr;
    return other;
}
