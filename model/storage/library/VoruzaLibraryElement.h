#pragma once

#include <string>

inline constexpr const char VoruzaDesignLibraryBrushElementType[] = "application/vnd.voruza.element.brush+dcx";

// One item of a design library.
class VoruzaLibraryElement {
public:
    virtual ~VoruzaLibraryElement() = default;

    // The element type; brushes are VoruzaDesignLibraryBrushElementType.
    virtual std::string type() const = 0;
    virtual std::string name() const = 0;
    virtual std::string elementId() const = 0;
    // Seconds since 1970.
    virtual double created() const = 0;
};
