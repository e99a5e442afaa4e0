/*
 * Turns the text of leaf elements in a clip XML into XMP properties. The setters share one path:
 * find the child, require a leaf, convert its text, write, and report whether anything was
 * written. GPS text is rebuilt by GPSText, and altitude goes through ScanInt, which like AtoiUns32
 * narrows the 64-bit result of ScanLongLong. Nothing is kept between calls.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/cameracards/CameraCardXML_Support.hpp"

#include <charconv>
#include <climits>
#include <cmath>

namespace CameraCardXML_Support {

namespace {

// Spelled out instead of calling isspace, whose answer depends on the locale and which is
// undefined for a negative char.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The start of the number after C's leading white space.
const char* SkipBlanks(const char* at, const char* end)
{
    while (at < end && IsBlank(*at))
        ++at;
    return at;
}

// A signed decimal integer as strtoll reads it, clamped to the 64-bit range; none without digits.
std::optional<long long> ScanLongLong(const std::string& text)
{
    const char* at = SkipBlanks(text.data(), text.data() + text.size());
    const char* end = text.data() + text.size();
    bool negative = false;
    if (at < end && (*at == '+' || *at == '-')) {
        negative = *at == '-';
        ++at;
    }
    // Tested here because from_chars would leave the magnitude at 0, and a text such as "+-5" or
    // "abc" would then pass for a real zero.
    if (at == end || *at < '0' || *at > '9')
        return std::nullopt;
    unsigned long long magnitude = 0;
    const auto result = std::from_chars(at, end, magnitude);
    // On overflow from_chars leaves the magnitude untouched, so the error code must be tested too.
    // 9223372036854775808 fits the unsigned type but not the signed one: it clamps to LLONG_MAX,
    // while with a minus sign LLONG_MIN is its exact value.
    if (result.ec == std::errc::result_out_of_range || magnitude > static_cast<unsigned long long>(LLONG_MAX))
        return negative ? LLONG_MIN : LLONG_MAX;
    const long long value = static_cast<long long>(magnitude);
    return negative ? -value : value;
}

} // namespace

const std::string* LeafText(XML_Node* parent, XMP_StringPtr legacyNS, XMP_StringPtr localName)
{
    XML_Node* element = parent ? parent->GetNamedElement(legacyNS, localName) : nullptr;
    if (!element || !element->IsLeafContentNode())
        return nullptr;
    return element->GetLeafContentPtr();
}

bool SetPropertyFromLeaf(SXMPMeta& xmp, XML_Node* parent, XMP_StringPtr legacyNS, XMP_StringPtr legacyName,
                         XMP_StringPtr ns, XMP_StringPtr prop)
{
    XML_Node* element = parent ? parent->GetNamedElement(legacyNS, legacyName) : nullptr;
    if (!element || !element->IsLeafContentNode())
        return false;
    const std::string* text = element->GetLeafContentPtr();
    if (text && !text->empty()) {
        xmp.SetProperty(ns, prop, text->c_str(), kXMP_DeleteExisting);
        return true;
    }
    // An empty leaf never erases a value that is already there.
    if (xmp.DoesPropertyExist(ns, prop))
        return false;
    xmp.SetProperty(ns, prop, "", kXMP_DeleteExisting);
    return true;
}

bool SetGPSFromLeaf(SXMPMeta& xmp, XML_Node* parent, XMP_StringPtr legacyNS, XMP_StringPtr legacyName,
                    XMP_StringPtr prop, ImportMode mode)
{
    if (mode == ImportMode::Filling && xmp.DoesPropertyExist(kXMP_NS_EXIF, prop))
        return false;
    XML_Node* element = parent ? parent->GetNamedElement(legacyNS, legacyName) : nullptr;
    if (!element || !element->IsLeafContentNode())
        return false;
    // Deleting before the text is parsed means an empty or unreadable leaf leaves the property
    // absent, so false does not mean that the XMP is unchanged.
    xmp.DeleteProperty(kXMP_NS_EXIF, prop);
    const std::string* text = element->GetLeafContentPtr();
    if (!text || text->empty())
        return false;
    const std::optional<std::string> value = GPSText(*text);
    if (!value)
        return false;
    xmp.SetProperty(kXMP_NS_EXIF, prop, value->c_str(), 0);
    return true;
}

bool SetAltitudeFromLeaf(SXMPMeta& xmp, XML_Node* parent, XMP_StringPtr legacyNS, XMP_StringPtr legacyName,
                         ImportMode mode)
{
    if (mode == ImportMode::Filling && xmp.DoesPropertyExist(kXMP_NS_EXIF, "GPSAltitude"))
        return false;
    XML_Node* element = parent ? parent->GetNamedElement(legacyNS, legacyName) : nullptr;
    if (!element || !element->IsLeafContentNode())
        return false;
    xmp.DeleteProperty(kXMP_NS_EXIF, "GPSAltitude");
    const std::string* text = element->GetLeafContentPtr();
    if (!text || text->empty())
        return false;
    std::optional<int> metres = ScanInt(*text);
    // The most negative int has no positive twin to write.
    if (!metres || *metres == INT_MIN)
        return false;
    // The sign goes into the reference and the magnitude into the altitude: "-12" gives "1" and
    // "12/1".
    xmp.SetProperty(kXMP_NS_EXIF, "GPSAltitudeRef", *metres < 0 ? "1" : "0", 0);
    xmp.SetProperty(kXMP_NS_EXIF, "GPSAltitude", (Decimal(std::abs(*metres)) + "/1").c_str(), 0);
    return true;
}

std::optional<std::string> GPSText(const std::string& legacy)
{
    if (legacy.size() < 2)
        return std::nullopt;
    const char direction = legacy[0];
    const char* end = legacy.data() + legacy.size();
    const char* at = SkipBlanks(legacy.data() + 1, end);
    bool negative = false;
    if (at < end && (*at == '+' || *at == '-')) {
        negative = *at == '-';
        ++at;
    }
    double degrees = 0;
    const auto read = std::from_chars(at, end, degrees);
    // from_chars also accepts "inf" and "nan", which have no whole degrees to split off.
    if (read.ec != std::errc() || !std::isfinite(degrees))
        return std::nullopt;
    if (negative)
        degrees = -degrees;
    // Whole degrees past an int have no meaning on the globe and no defined conversion.
    if (degrees >= 2147483648.0 || degrees <= -2147483649.0)
        return std::nullopt;
    // The cast cuts toward zero, so the limits above sit one past each end of int: 2147483647.9
    // still fits. For "E139.5" it gives 139, and the remaining 0.5 becomes 30 minutes, written
    // "139,30.00000E".
    const int whole = static_cast<int>(degrees);
    const double minutes = (degrees - whole) * 60.0;
    char digits[64];
    const auto written = std::to_chars(digits, digits + sizeof digits, minutes, std::chars_format::fixed, 5);
    std::string out = Decimal(whole) + ",";
    out.append(digits, written.ptr);
    out.push_back(direction);
    return out;
}

std::optional<int> ScanInt(const std::string& text)
{
    const std::optional<long long> value = ScanLongLong(text);
    // A number too long for 64 bits arrives clamped rather than missing, and this range test
    // refuses it.
    if (!value || *value < INT_MIN || *value > INT_MAX)
        return std::nullopt;
    return static_cast<int>(*value);
}

XMP_Uns32 AtoiUns32(const std::string& text)
{
    const std::optional<long long> value = ScanLongLong(text);
    // Going through the unsigned type keeps the low 32 bits: 4294967297 becomes 1.
    return value ? static_cast<XMP_Uns32>(static_cast<unsigned long long>(*value)) : 0;
}

std::string Decimal(XMP_Int64 value)
{
    // The longest 64-bit value takes 20 characters with its sign, so the conversion cannot run out
    // of room.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    return std::string(digits, result.ptr);
}

} // namespace CameraCardXML_Support
