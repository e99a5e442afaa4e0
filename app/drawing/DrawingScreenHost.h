#pragma once

#include <memory>

class PellocContainerView;

// What the drawing screen's views reach of the root view controller, which sits above them and installs
// itself here when it is made.
class DrawingScreenHost {
public:
    virtual ~DrawingScreenHost() = default;
    virtual std::shared_ptr<PellocContainerView> pellocContainerView() const = 0;
    virtual void showProgressIndicator() = 0;
    virtual void hideProgressIndicator() = 0;

    static std::shared_ptr<DrawingScreenHost> current();
    static void setCurrent(std::weak_ptr<DrawingScreenHost> host);
};
