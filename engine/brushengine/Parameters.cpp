/*
 * Stores brush settings as values of mixed kinds under string keys and reads them back with typed
 * fallbacks. A kind tag decides how each payload is copied, read and freed: nested parameter sets,
 * strings and arrays are heap objects with one owner, while an image is shared through its
 * reference count. Setters build a new payload and pass it to adopt, which frees the old one
 * through SetNull, as the destructor does. Copies go through SetClone and CopyFrom, which call
 * each other down nested sets. Readers look keys up with Find and never insert.
 */
#include "engine/brushengine/Parameters.h"

#include <cmath>

namespace BrushEngine {

Value::Value(Value&& other) noexcept : m_kind(other.m_kind), m_payload(other.m_payload)
{
    // The source becomes null so that its destructor frees nothing. An image's count stays the
    // same because the reference only moves.
    other.m_kind = kNull;
    other.m_payload.bits = 0;
}

Value& Value::operator=(const Value& other)
{
    SetClone(other);
    return *this;
}

Value& Value::operator=(Value&& other) noexcept
{
    // A self-move would free the payload in SetNull and then copy the emptied fields.
    if (this != &other) {
        SetNull();
        m_kind = other.m_kind;
        m_payload = other.m_payload;
        other.m_kind = kNull;
        other.m_payload.bits = 0;
    }
    return *this;
}

Value& Value::operator=(const char* text)
{
    SetString(text);
    return *this;
}

// The new payload is made before the old one goes, so a value may be set from something it holds.
void Value::adopt(Kind kind, Payload payload)
{
    SetNull();
    m_kind = kind;
    m_payload = payload;
}

void Value::SetNull()
{
    switch (m_kind) {
    case kParameters:
        delete m_payload.parameters;
        break;
    case kString:
        delete m_payload.string;
        break;
    case kArray:
        delete m_payload.array;
        break;
    case kImage:
        // An image may have other holders, so the value gives up one reference and deletes the
        // image only if that was the last. The pointer is null for a value set from an empty
        // reference.
        if (Image* image = m_payload.image; image && --image->references == 0) {
            delete image;
        }
        break;
    default:
        break;
    }
    m_kind = kNull;
    m_payload.bits = 0;
}

void Value::SetNumber(double number)
{
    Payload p{.bits = 0};
    p.number = number;
    adopt(kNumber, p);
}

void Value::SetBoolean(bool flag)
{
    Payload p{.bits = 0};
    p.boolean = flag;
    adopt(kBoolean, p);
}

void Value::SetString(const std::string& text)
{
    // A string already held is overwritten in place, which also works when text is that same
    // string.
    if (m_kind == kString) {
        *m_payload.string = text;
        return;
    }
    Payload p{.bits = 0};
    p.string = new std::string(text);
    adopt(kString, p);
}

void Value::SetImage(const ImageRef& image)
{
    Payload p{.bits = 0};
    p.image = image.get();
    // The new reference is counted before adopt releases the old one, so setting the image already
    // held cannot drop its count to zero in between.
    if (p.image) {
        ++p.image->references;
    }
    adopt(kImage, p);
}

void Value::SetParameters(const Parameters* parameters)
{
    Payload p{.bits = 0};
    // A null pointer gives an empty set, so the value still has kind kParameters and a payload to
    // read.
    p.parameters = parameters ? new Parameters(*parameters) : new Parameters();
    adopt(kParameters, p);
}

void Value::SetArray(const std::vector<Value>& values)
{
    Payload p{.bits = 0};
    p.array = new std::vector<Value>(values);
    adopt(kArray, p);
}

void Value::SetInteger(std::int32_t number)
{
    Payload p{.bits = 0};
    p.integer = number;
    adopt(kInteger, p);
}

void Value::SetClone(const Value& other)
{
    switch (other.m_kind) {
    case kNull:
        SetNull();
        break;
    case kParameters:
        SetParameters(other.m_payload.parameters);
        break;
    case kString:
        SetString(*other.m_payload.string);
        break;
    case kArray:
        SetArray(*other.m_payload.array);
        break;
    case kNumber:
        SetNumber(other.m_payload.number);
        break;
    case kBoolean:
        SetBoolean(other.m_payload.boolean);
        break;
    case kImage:
        SetImage(ImageRef::Share(other.m_payload.image));
        break;
    case kInteger:
        SetInteger(other.m_payload.integer);
        break;
    }
}

Parameters::Parameters(const Parameters& other) : Parameters()
{
    CopyFrom(other);
}

Parameters& Parameters::operator=(const Parameters& other)
{
    if (this != &other) {
        CopyFrom(other);
    }
    return *this;
}

void Parameters::CopyFrom(const Parameters& other)
{
    if (this == &other) {
        return;
    }
    m_map.clear();
    for (const auto& [key, value] : other.m_map) {
        m_map[key].SetClone(value);
    }
}

// The result points into the map. It stays good while other keys are added, but not once its entry
// is erased or CopyFrom clears the map.
const Value* Parameters::Find(const std::string& key) const
{
    const auto it = m_map.find(key);
    return it == m_map.end() ? nullptr : &it->second;
}

bool Parameters::ReadIsString(const std::string& key, const std::string& expected) const
{
    const Value* value = Find(key);
    const std::string* text = value ? value->string() : nullptr;
    return text && *text == expected;
}

ImageRef Parameters::ReadImage(const std::string& key, ColorRGBA8 defaultColor) const
{
    if (const Value* value = Find(key); value && value->kind() == Value::kImage) {
        return ImageRef::Share(value->image());
    }
    ImageRef image;
    image->InitConstantColor32(1, 1, defaultColor);
    return image;
}

StrokeMode Parameters::ReadStrokeMode(const std::string& key, StrokeMode defaultMode) const
{
    // Names must match exactly, including case; text that matches none of them gives the default,
    // just as a missing key does.
    if (ReadIsString(key, "splat")) {
        return kStrokeModeSplat;
    }
    if (ReadIsString(key, "ended") || ReadIsString(key, "ribbon")) {
        return kStrokeModeEnded;
    }
    if (ReadIsString(key, "vector")) {
        return kStrokeModeVector;
    }
    return defaultMode;
}

WrapMode Parameters::ReadWrapMode(const std::string& key, WrapMode defaultMode) const
{
    if (ReadIsString(key, "mirror")) {
        return kWrapModeMirror;
    }
    if (ReadIsString(key, "stretch")) {
        return kWrapModeStretch;
    }
    if (ReadIsString(key, "repeat")) {
        return kWrapModeRepeat;
    }
    return defaultMode;
}

SplitMode Parameters::ReadSplitMode(const std::string& key, SplitMode defaultMode) const
{
    if (ReadIsString(key, "none")) {
        return kSplitModeNone;
    }
    if (ReadIsString(key, "hard")) {
        return kSplitModeHard;
    }
    return defaultMode;
}

double Parameters::ReadNumber(const std::string& key, double defaultValue) const
{
    const Value* value = Find(key);
    // kInteger counts as another kind too: a key set with SetInteger(3) reads as the default here.
    return value && value->kind() == Value::kNumber ? value->number() : defaultValue;
}

float Parameters::ReadFloat(const std::string& key, float defaultValue) const
{
    return float(ReadNumber(key, defaultValue));
}

std::uint32_t Parameters::ReadUnsigned(const std::string& key, std::uint32_t defaultValue) const
{
    const double number = ReadNumber(key, defaultValue);
    // The negated test also catches NaN. Both range tests must come before the cast, since
    // converting a double outside the 32-bit range is undefined; 2.9 gives 2.
    if (!(number > 0)) {
        return 0;
    }
    if (number >= 4294967295.0) {
        return 4294967295u;
    }
    return std::uint32_t(number);
}

bool Parameters::ReadFlag(const std::string& key, bool defaultValue) const
{
    const Value* value = Find(key);
    if (!value || value->kind() != Value::kBoolean) {
        return defaultValue;
    }
    return value->boolean();
}

} // namespace BrushEngine
