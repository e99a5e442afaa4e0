#include "platform/foundation/archives/PropertyList.h"

#include "platform/foundation/objects/Error.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/archives/PropertyListFormats.h"

#include <cstring>

namespace ns {

namespace {

ErrorPtr plistError(long code, const std::string& text)
{
    auto info = Dictionary::create();
    info->setObject(text, kLocalizedDescriptionKey);
    return Error::create(kCocoaErrorDomain, code, info);
}

} // namespace

std::optional<Value> PropertyListSerialization::propertyListWithData(const Data& data, ErrorPtr* error,
                                                                     PropertyListFormat* format)
{
    const bool binary = data.length() >= 8 && std::memcmp(data.bytes(), "bplist00", 8) == 0;
    Value out;
    std::string problem;
    const bool ok = binary ? plist::readBinary(data.view(), out, problem) : plist::readXML(data.view(), out, problem);
    if (!ok) {
        if (error)
            *error = plistError(kPropertyListReadCorruptError, "The data couldn\u2019t be read because it isn\u2019t "
                                                               "in the correct format. (" +
                                                                   problem + ")");
        return std::nullopt;
    }
    if (format)
        *format = binary ? PropertyListFormat::Binary : PropertyListFormat::XML;
    return out;
}

std::optional<Data> PropertyListSerialization::dataWithPropertyList(const Value& value, PropertyListFormat format,
                                                                    ErrorPtr* error)
{
    std::string out, problem;
    const bool ok = format == PropertyListFormat::Binary ? plist::writeBinary(value, out, problem)
                                                         : plist::writeXML(value, out, problem);
    if (!ok) {
        if (error)
            *error = plistError(kPropertyListWriteInvalidError, problem);
        return std::nullopt;
    }
    return Data(out.data(), out.size());
}

bool PropertyListSerialization::isValidForFormat(const Value& value, PropertyListFormat format)
{
    return plist::whyNotWritable(value, format).empty();
}

bool PropertyListSerialization::isValidPropertyList(const Value& value)
{
    return isValidForFormat(value, PropertyListFormat::Binary);
}

std::optional<Value> PropertyListSerialization::propertyListWithContentsOfFile(const std::string& path, ErrorPtr* error)
{
    auto data = FileManager::defaultManager()->contentsAtPath(path, error);
    if (!data)
        return std::nullopt;
    return propertyListWithData(*data, error);
}

bool PropertyListSerialization::writePropertyList(const Value& value, const std::string& path,
                                                  PropertyListFormat format, ErrorPtr* error)
{
    auto data = dataWithPropertyList(value, format, error);
    return data && FileManager::defaultManager()->writeData(*data, path, true, error);
}

} // namespace ns
