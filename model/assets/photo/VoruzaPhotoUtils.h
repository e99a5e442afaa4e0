#pragma once

#include "platform/foundation/text/Data.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/objects/Value.h"

#include <optional>
#include <string>
#include <string_view>

// JSON of the photo service, and the GUIDs the system makes for its records.
class VoruzaPhotoUtils {
public:
    VoruzaPhotoUtils() = delete;

    // The service may begin its JSON with the guard "while (1) {}": it is dropped where it begins the text,
    // after leading white space, and nowhere else, so a name holding it is read as it is. Nothing to read gives
    // photo code 11; text that is not UTF-8 or not JSON, the reader's error.
    static std::optional<ns::Value> JSONObjectWithData(const std::optional<ns::Data>& data, ns::ErrorPtr* error);
    static std::optional<ns::Value> JSONObjectWithText(std::string_view text, ns::ErrorPtr* error);
    // A listing answer read only as far as its request asked (ns::JSONRecordsReading), guard and all.
    static std::optional<ns::Value> JSONObjectWithDataReadingRecords(const std::optional<ns::Data>& data,
                                                                     const ns::JSONRecordsReading& records,
                                                                     ns::ErrorPtr* error);
    // The text with a leading guard removed.
    static std::string_view withoutGuard(std::string_view text);

    // 32 lower-case hexadecimal digits of a new random UUID.
    static std::string generateGUID();
    // The GUID as one path segment; none for an empty one, "." or "..", which would name no segment or a step
    // up the path.
    static std::optional<std::string> pathSegment(std::string_view GUID);
};
