#pragma once

#include "engine/graphics/documents/GraphicsSVGSchema.h"

#include <string>

namespace base {
class Progress;
}

namespace artwork {

class Artwork;
class ArtworkFactory;

// Loads and saves a document as the page's SVG, with the factory's preparation, the id seed, the journal and
// the changed flag.
class SVGSerialization {
public:
    explicit SVGSerialization(Artwork& artwork);

    void setAllowBinary(bool allow) { allowBinary_ = allow; }
    // False when cancelled: nothing is finalised and the changed flag stays as it was.
    [[nodiscard]] bool load(const std::string& path, ArtworkFactory& factory, const base::Progress& progress);
    // Image references are written relative to the base path's directory (the file's own without one).
    void save(const std::string& path, const std::string* basePath);
    // False when cancelled; an earlier file at the path is then kept.
    [[nodiscard]] bool write(const std::string& path, const std::string* basePath, const base::Progress& progress);

private:
    graphics::GraphicsSVGSchema schema_;
    Artwork& artwork_;
    bool allowBinary_ = false;
};

// Loads an older page stored as FXG.
class FXGSerialization {
public:
    explicit FXGSerialization(Artwork& artwork) : artwork_(artwork) {}
    [[nodiscard]] bool load(const std::string& path, ArtworkFactory& factory, const base::Progress& progress);

private:
    Artwork& artwork_;
};

} // namespace artwork
