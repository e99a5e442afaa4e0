#pragma once

#include <optional>
#include <string>

namespace gles {

struct TextureLoaderOptions {
    bool generateMipmaps = false;
    bool applyPremultiplication = false;
};

struct TextureInfo {
    unsigned name = 0;
    int width = 0;
    int height = 0;
    unsigned format = 0;        // GL_RGBA or GL_LUMINANCE
    bool premultiplied = false; // colour was multiplied by alpha on load
};

// Image files as GL textures on the current context: the first row of the image is texture row 0,
// linear filtering, clamped to the edge. With mipmaps, the chain is generated down to 1×1 and the
// texture's maximum level is the last one built.
class TextureLoader {
public:
    // PNG files. Empty when the file cannot be read or decoded or GL cannot take it, with the reason
    // in `error` when given.
    static std::optional<TextureInfo> textureWithContentsOfFile(const std::string& path,
                                                                const TextureLoaderOptions& options,
                                                                std::string* error = nullptr);
};

} // namespace gles
