#pragma once

#include "imagepanel/sources/MYRImageAction.h"
#include "platform/foundation/objects/Error.h"

#include <any>
#include <cstdint>
#include <functional>
#include <memory>

class TWKCommandResponder;

// What the cloud-file and market actions share: pictures handed to the receiver are counted until each has
// answered through its responder, the progress indicator stays up meanwhile, and the last answer ends the pick.
// Signed out, a browser signs in first, a sign-in the person started: its screens are let show.
class MYRBrowserImageAction : public MYRImageAction {
public:
    // Pictures handed over whose responder has not answered yet.
    std::uint64_t numImages() const { return numImages_; }
    // The responder's answer for one picture, result or fault alike.
    void finish(const std::any& result);
    void finishFault(const ns::ErrorPtr& error);

protected:
    MYRBrowserImageAction(long analyticsSource, const char* noNetworkTitle)
        : analyticsSource_(analyticsSource), noNetworkTitle_(noNetworkTitle)
    {
    }
    // The common start of a run: false when the pick has already ended (pictures still on their way, or no
    // network, which gets its alert).
    bool mayOpenBrowser();
    // One picture to the receiver with the shared responder; the first one puts up the progress indicator.
    // False when there is no receiver to take it.
    using Add = std::function<void(MYRImageSourceDelegate&, const std::shared_ptr<TWKCommandResponder>&)>;
    [[nodiscard]] bool handOver(const Add& add);

private:
    void answered();

    long analyticsSource_;
    const char* noNetworkTitle_;
    std::uint64_t numImages_ = 0;
    std::shared_ptr<TWKCommandResponder> responder_;
};
