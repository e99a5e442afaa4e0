#pragma once

#include "engine/brushengine/Image.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace BrushEngine {

class Parameters;

enum StrokeMode : std::uint32_t {
    kStrokeModeNone = 0,
    kStrokeModeSplat = 1,
    kStrokeModeEnded = 2,
    kStrokeModeVector = 3
};
enum WrapMode : std::uint32_t { kWrapModeMirror = 0, kWrapModeRepeat = 1, kWrapModeStretch = 2 };
enum SplitMode : std::uint32_t { kSplitModeNone = 0, kSplitModeHard = 2 };

// A tagged value that owns its payload.
class Value {
public:
    enum Kind : std::uint32_t {
        kNull = 0,
        kParameters = 1,
        kString = 2,
        kArray = 3,
        kNumber = 4,
        kBoolean = 5,
        kImage = 6,
        kInteger = 7,
    };

    Value() = default;
    Value(const Value& other) { SetClone(other); }
    Value(Value&& other) noexcept;
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    Value& operator=(const char* text);
    ~Value() { SetNull(); }

    void SetNull();
    void SetNumber(double number);
    void SetBoolean(bool flag);
    void SetString(const std::string& text);
    void SetImage(const ImageRef& image);
    void SetParameters(const Parameters* parameters);
    void SetArray(const std::vector<Value>& values);
    void SetInteger(std::int32_t number);
    void SetClone(const Value& other);

    Kind kind() const { return m_kind; }
    double number() const { return m_kind == kNumber ? m_payload.number : 0; }
    bool boolean() const { return m_kind == kBoolean && m_payload.boolean; }
    std::int32_t integer() const { return m_kind == kInteger ? m_payload.integer : 0; }
    const std::string* string() const { return m_kind == kString ? m_payload.string : nullptr; }
    const Parameters* parameters() const { return m_kind == kParameters ? m_payload.parameters : nullptr; }
    const std::vector<Value>* array() const { return m_kind == kArray ? m_payload.array : nullptr; }
    // The held image, or nullptr (also for an image value made from an empty reference).
    Image* image() const { return m_kind == kImage ? m_payload.image : nullptr; }

private:
    union Payload {
        Parameters* parameters;
        std::string* string;
        std::vector<Value>* array;
        double number;
        bool boolean;
        Image* image;
        std::int32_t integer;
        std::uint64_t bits;
    };

    void adopt(Kind kind, Payload payload);

    Kind m_kind = kNull;
    Payload m_payload{.bits = 0};
};

// The string-keyed settings of one brush.
class Parameters {
public:
    using Map = std::unordered_map<std::string, Value>;

    Parameters() { m_map.max_load_factor(1); }
    Parameters(const Parameters& other);
    Parameters& operator=(const Parameters& other);

    void CopyFrom(const Parameters& other);

    // A missing key gets a null value, which the caller then sets.
    Value& operator[](const std::string& key) { return m_map[key]; }
    const Value* Find(const std::string& key) const;
    std::size_t size() const { return m_map.size(); }
    Map::const_iterator begin() const { return m_map.begin(); }
    Map::const_iterator end() const { return m_map.end(); }

    bool ReadIsString(const std::string& key, const std::string& expected) const;
    ImageRef ReadImage(const std::string& key, ColorRGBA8 defaultColor) const;
    StrokeMode ReadStrokeMode(const std::string& key, StrokeMode defaultMode) const;
    WrapMode ReadWrapMode(const std::string& key, WrapMode defaultMode) const;
    SplitMode ReadSplitMode(const std::string& key, SplitMode defaultMode) const;

    // The engine's one rule for scalar keys: a key that is absent or holds another kind reads as the default.
    double ReadNumber(const std::string& key, double defaultValue) const;
    float ReadFloat(const std::string& key, float defaultValue) const;
    // Truncated toward zero into 32 bits; negative and NaN give 0, too large gives 4294967295.
    std::uint32_t ReadUnsigned(const std::string& key, std::uint32_t defaultValue) const;
    bool ReadFlag(const std::string& key, bool defaultValue) const;

private:
    Map m_map;
};

} // namespace BrushEngine
