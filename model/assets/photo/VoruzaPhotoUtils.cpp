/*
 * Parses the JSON answers of the photo service and makes GUIDs and path segments for its records.
 * The parsing calls meet in readText, which checks the encoding, drops a leading guard and picks
 * the full or the record-limited reader. The forms that take optional data first turn missing data
 * into an error. Nothing is kept between calls.
 */
#include "model/assets/photo/VoruzaPhotoUtils.h"

#include "model/assets/photo/VoruzaPhotoErrorUtils.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/text/StringEncoding.h"
#include "platform/foundation/urls/URL.h"
#include "platform/foundation/objects/UUID.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr std::string_view kGuard = "while (1) {}";

} // namespace

// Returns a view into the caller's text, which must outlive it. " while (1) {}[1]" gives "[1]"; a
// text without the guard comes back whole, its leading white space included.
std::string_view VoruzaPhotoUtils::withoutGuard(std::string_view text)
{
    std::size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start])))
        ++start;
    // substr stops at the end of the text, so one shorter than the guard simply compares unequal.
    if (text.substr(start, kGuard.size()) == kGuard)
        return text.substr(start + kGuard.size());
    return text;
}

namespace {

std::optional<ns::Value> readText(std::string_view text, const ns::JSONRecordsReading* records, ns::ErrorPtr* error)
{
    // Checked before the guard is dropped, so that bad bytes get this error and not one from the
    // JSON reader.
    if (!ns::isValidUTF8(text)) {
        if (error)
            *error = VoruzaPhotoErrorUtils::ErrorWithCode(VoruzaPhotoErrorMissingJSONData, VoruzaPhotoErrorDomain,
                                                          std::string("The answer is not UTF-8 text."));
        return std::nullopt;
    }
    const std::string_view json = VoruzaPhotoUtils::withoutGuard(text);
    // A null records pointer means the whole text is read.
    return records ? ns::JSONSerialization::JSONObjectWithDataReadingRecords(json, *records, error)
                   : ns::JSONSerialization::JSONObjectWithData(json, error);
}

} // namespace

std::optional<ns::Value> VoruzaPhotoUtils::JSONObjectWithText(std::string_view text, ns::ErrorPtr* error)
{
    return readText(text, nullptr, error);
}

std::optional<ns::Value> VoruzaPhotoUtils::JSONObjectWithDataReadingRecords(const std::optional<ns::Data>& data,
                                                                            const ns::JSONRecordsReading& records,
                                                                            ns::ErrorPtr* error)
{
    if (!data) {
        if (error)
            *error = ns::Error::create(VoruzaPhotoErrorDomain, VoruzaPhotoErrorMissingJSONData);
        return std::nullopt;
    }
    return readText(data->view(), &records, error);
}

std::optional<ns::Value> VoruzaPhotoUtils::JSONObjectWithData(const std::optional<ns::Data>& data, ns::ErrorPtr* error)
{
    if (!data) {
        if (error)
            *error = ns::Error::create(VoruzaPhotoErrorDomain, VoruzaPhotoErrorMissingJSONData);
        return std::nullopt;
    }
    return JSONObjectWithText(data->view(), error);
}

std::string VoruzaPhotoUtils::generateGUID()
{
    // The usual form has 36 characters; without its 4 hyphens 32 are left.
    std::string text = ns::UUID::create().UUIDString();
    text.erase(std::remove(text.begin(), text.end(), '-'), text.end());
    // The parameter is unsigned because tolower is undefined for negative char values.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::optional<std::string> VoruzaPhotoUtils::pathSegment(std::string_view GUID)
{
    if (GUID.empty() || GUID == "." || GUID == "..")
        return std::nullopt;
    return ns::percentEncode(GUID, ns::URLAllowed::PathSegment);
}
