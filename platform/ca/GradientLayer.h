#pragma once

#include "platform/ca/Layer.h"

#include <memory>
#include <vector>

namespace ca {

// A layer that fills its bounds with a linear gradient of its colours, spread evenly from the start point to
// the end point (unit points of the bounds), over its background and under its sublayers. With fewer than
// two colours it draws nothing of its own.
class GradientLayer : public Layer {
public:
    static std::shared_ptr<GradientLayer> create();

    const std::vector<cg::Color>& colors() const { return colors_; }
    void setColors(std::vector<cg::Color> colors);
    // (0.5, 0) to (0.5, 1) by default: top to bottom.
    cg::Point startPoint() const { return startPoint_; }
    void setStartPoint(const cg::Point& point);
    cg::Point endPoint() const { return endPoint_; }
    void setEndPoint(const cg::Point& point);

    bool drawForCompositing(cg::BitmapContext& context) override;
    bool drawsForCompositing() const override { return true; }

private:
    GradientLayer() = default;
    std::vector<cg::Color> colors_;
    cg::Point startPoint_{0.5, 0};
    cg::Point endPoint_{0.5, 1};
};

} // namespace ca
