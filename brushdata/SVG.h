#pragma once

#include "brushdata/Asset.h"

namespace brushdata {

// A vector brush's outline. Its text is kept once read and never purged or counted.
class SVG : public Asset {
public:
    SVG(ResolverCache* cache, std::string guid);
    std::string URLBase() const override { return GUID(); }
    std::string SVGURL() const { return URLBase() + ".svg"; }
    std::string JSONURL() const { return URLBase() + ".json"; }
    bool HasData() const { return !text_.empty(); }

    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }

private:
    std::string text_;
};

} // namespace brushdata
