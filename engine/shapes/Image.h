#pragma once

#include <memory>
#include <string>

namespace shapes {

class ImageProvider;

// A shared handle of an image provider; empty without one. Copies share the provider.
class Image {
public:
    Image() = default;
    // Takes ownership of the provider.
    explicit Image(ImageProvider* provider);
    explicit Image(std::shared_ptr<ImageProvider> provider) : provider_(std::move(provider)) {}

    // Only asked of images that have a provider.
    float width() const;
    float height() const;
    ImageProvider* provider() const { return provider_.get(); }

    // Reads the file with the platform's image functions; throws base::Fault (bad image file) when it cannot.
    static Image createFromFile(const std::string& path, const std::string& url);

private:
    std::shared_ptr<ImageProvider> provider_;
};

} // namespace shapes
