#pragma once

#include "platform/ui/ViewController.h"

// The tour's delegate, supplied by the organizer.
class OGQTourDelegate {
public:
    virtual ~OGQTourDelegate() = default;
};

// The first-run tour with its sign-in page.
class OGQTourViewController : public ui::ViewController {
public:
    static std::shared_ptr<OGQTourViewController> createWithDelegate(const std::shared_ptr<OGQTourDelegate>& delegate);
    const char* className() const override { return "OGQTourViewController"; }

    std::shared_ptr<OGQTourDelegate> delegate() const { return delegate_.lock(); }
    // Told when the sign-in state changes.
    virtual void authenticationStateChanged() { ++authenticationStateChanges_; }
    int authenticationStateChanges() const { return authenticationStateChanges_; }

protected:
    friend class ui::ViewController;
    OGQTourViewController() = default;

private:
    std::weak_ptr<OGQTourDelegate> delegate_;
    int authenticationStateChanges_ = 0;
};
