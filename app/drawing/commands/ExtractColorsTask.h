#pragma once

#include "kit/TWKCommandResponder.h"
#include "kit/TWKModelTask.h"
#include "platform/foundation/objects/Value.h"
#include "platform/graphics/Image.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class PageContents;

// Extracts the colour theme of a placed image on the task framework's operation queue and stores it in
// the page's metadata under "imageColorThemes", keyed by the image's component name. Only finishExtract
// touches the page, on the main thread.
class ExtractColorsTask : public TWKModelTask {
public:
    static std::shared_ptr<ExtractColorsTask> create() { return std::make_shared<ExtractColorsTask>(); }

    const cg::Image& image() const { return image_; }
    void setImage(cg::Image image) { image_ = std::move(image); }
    const std::string& imageName() const { return imageName_; }
    void setImageName(std::string name) { imageName_ = std::move(name); }
    const std::optional<std::string>& originalImageName() const { return originalImageName_; }
    void setOriginalImageName(std::optional<std::string> name) { originalImageName_ = std::move(name); }
    const std::shared_ptr<PageContents>& pageContents() const { return pageContents_; }
    void setPageContents(std::shared_ptr<PageContents> contents) { pageContents_ = std::move(contents); }
    const TWKCommandResponderPtr& responder() const { return responder_; }
    void setResponder(TWKCommandResponderPtr responder) { responder_ = std::move(responder); }
    const ns::ErrorPtr& error() const { return error_; }

    void start() override;
    void extractColors();
    void extractColorsOperation();
    void finishExtract();
    void addImageDone();

    // Each side of the image is divided by it: a picture of more than 1,048,576 pixels is analysed smaller.
    static double reductionFactor(cg::Size size);
    // The "colors" array: 5 entries of red, green and blue from 0 to 1, the last colour repeated to fill
    // them; empty for no colour.
    static ns::ArrayPtr getColorArray(const std::uint32_t* colors, std::uint32_t count);

private:
    cg::Image image_;
    std::string imageName_;
    std::optional<std::string> originalImageName_;
    std::shared_ptr<PageContents> pageContents_;
    TWKCommandResponderPtr responder_;
    ns::ErrorPtr error_;
    std::uint32_t count_ = 0;
    std::array<std::uint32_t, 5> hex_{};
    std::shared_ptr<ns::Operation> operation_;
};
