/*
 * Puts a popover over a window in two layers: a clear catcher that covers the window, and above it
 * a container with the background and the content. Showing builds the layers and lays them out,
 * and a change of the window's bounds lays them out again. A tap that reaches the catcher may
 * dismiss the popover, subject to shouldDismiss, and is then reported through didDismiss.
 * Dismissal from code skips both callbacks.
 */
#include "platform/ui/kernel/PopoverShell.h"

#include "platform/ui/kernel/Touch.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/kernel/Window.h"

namespace ui {

// Takes every touch over the window but those on passthrough views, which go on to the views below.
class PopoverShell::Catcher : public View {
public:
    static std::shared_ptr<Catcher> create(PopoverShell& shell)
    {
        auto view = make<Catcher>();
        view->shell_ = &shell;
        return view;
    }
    const char* className() const override { return "PopoverDismissalCatcher"; }
    std::shared_ptr<View> hitTest(Point point, Event* event) override
    {
        for (const auto& weak : shell_->settings_.passthroughViews) {
            auto pass = weak.lock();
            // The point arrives in the catcher's coordinates and is converted for each passthrough
            // view; views that are gone or in no window are passed over.
            if (pass && pass->window() && pass->pointInside(pass->convertPointFromView(point, this), event))
                return nullptr;
        }
        return View::hitTest(point, event);
    }
    void touchesEnded(const TouchSet&, Event*) override
    {
        if (shell_)
            shell_->userTappedOutside();
    }
    // Cuts the plain pointer back to the shell, so a touch that ends while the popover is going
    // away does nothing, even if the shell is gone.
    void detach() { shell_ = nullptr; }

protected:
    friend class View;
    Catcher() = default;

private:
    PopoverShell* shell_ = nullptr;
};

PopoverShell::PopoverShell() = default;

PopoverShell::~PopoverShell()
{
    // Removes the views and disconnects the observer, whose callback holds a plain pointer to this
    // shell.
    dismiss(false);
}

bool PopoverShell::show(const std::shared_ptr<ViewController>& content, const Settings& settings, bool animated)
{
    auto anchorView = settings.view.lock();
    Window* window = anchorView ? anchorView->window() : nullptr;
    // Checked before anything changes, so a failed show leaves a popover that is already up in
    // place.
    if (!content || !window)
        return false;
    if (visible_)
        dismiss(false);
    settings_ = settings;
    content_ = content;
    window_ = std::static_pointer_cast<Window>(window->shared_from_this());
    auto catcher = Catcher::create(*this);
    catcher->setFrame(window->bounds());
    catcher->setBackgroundColor(Color{0, 0, 0, 0});
    catcher->setOpaque(false);
    catcher_ = catcher;
    popover_ = View::create();
    popover_->setOpaque(false);
    const PopoverBackgroundViewClass viewClass =
        settings.backgroundViewClass ? *settings.backgroundViewClass : DefaultPopoverBackgroundView::viewClass();
    // The maker may be empty or return null; the default background then stands in, while layout
    // goes on using the given class's metrics.
    background_ = viewClass.make ? viewClass.make() : nullptr;
    if (!background_)
        background_ = DefaultPopoverBackgroundView::create();
    // The default class is also a PopoverBackgroundView, so it has to be tested first: it does not
    // override setPopoverColor, and the colour would be lost in the second branch.
    if (auto plain = std::dynamic_pointer_cast<DefaultPopoverBackgroundView>(background_);
        plain && settings.backgroundColor)
        plain->setFillColor(*settings.backgroundColor);
    else if (auto own = std::dynamic_pointer_cast<PopoverBackgroundView>(background_); own && settings.backgroundColor)
        own->setPopoverColor(*settings.backgroundColor);
    popover_->addSubview(background_);
    auto contentView = content->view();
    if (viewClass.wantsDefaultContentAppearance) {
        contentView->layer()->setCornerRadius(6);
        contentView->setClipsToBounds(true);
    }
    popover_->addSubview(contentView);
    // The catcher goes in first so that the popover lies above it and gets its own touches.
    window->addSubview(catcher_);
    window->addSubview(popover_);
    visible_ = true;
    layout();
    if (!windowBoundsObserver_.isConnected())
        windowBoundsObserver_ =
            window->layer()->addObserver("bounds", [this](const std::string&, ns::Object&) { reposition(); });
    content->beginAppearanceTransition(true, animated);
    // The completion holds this copy, so the content lives until its appearance has ended.
    auto keep = content;
    // Animations are final at once; the appearance ends when they would have.
    View::animateWithDuration(
        animated ? 0.2 : 0, [] {}, [keep](bool) { keep->endAppearanceTransition(); });
    return true;
}

void PopoverShell::layout()
{
    auto window = window_.lock();
    auto anchorView = settings_.view.lock();
    if (!window || !popover_)
        return;
    // Placement works in window coordinates. Once the anchor view is gone, the rect is used as it
    // stands.
    const Rect anchor = anchorView ? anchorView->convertRectToView(settings_.rect, window.get()) : settings_.rect;
    PopoverBackgroundViewClass metrics =
        settings_.backgroundViewClass ? *settings_.backgroundViewClass : DefaultPopoverBackgroundView::viewClass();
    placement_ = placePopover(anchor, settings_.contentSize, settings_.permittedArrowDirections, window->bounds(),
                              settings_.layoutMargins, metrics);
    catcher_->setFrame(window->bounds());
    popover_->setFrame(placement_.frame);
    // A background of another type still gets its frame, but hears nothing of the arrow.
    if (auto bg = std::dynamic_pointer_cast<PopoverBackgroundView>(background_)) {
        bg->setArrowDirection(static_cast<PopoverArrowDirection>(placement_.direction));
        bg->setArrowOffset(placement_.arrowOffset);
    }
    background_->setFrame({0, 0, placement_.frame.width(), placement_.frame.height()});
    if (content_)
        content_->view()->setFrame(placement_.contentFrame);
}

void PopoverShell::update(const Settings& settings)
{
    // The passthrough views count from the next touch and the metrics from this layout; the
    // background view and its colour stay as show made them.
    settings_ = settings;
    if (visible_)
        layout();
}

void PopoverShell::reposition()
{
    if (!visible_)
        return;
    // The callback may change both the rect and the view; its answers are stored and so serve
    // later layouts too.
    if (willReposition) {
        Rect rect = settings_.rect;
        std::shared_ptr<View> view = settings_.view.lock();
        willReposition(rect, view);
        settings_.rect = rect;
        settings_.view = view;
    }
    layout();
}

void PopoverShell::dismiss(bool animated)
{
    if (!visible_)
        return;
    // Cleared first, so a dismissal made from within the calls below returns at once.
    visible_ = false;
    windowBoundsObserver_.disconnect();
    // Moving the members into locals frees the shell for another show while the old views go away.
    // The completion captures only these locals, so it can run after the shell is destroyed.
    auto content = std::move(content_);
    auto popover = std::move(popover_);
    auto catcher = std::move(catcher_);
    background_.reset();
    if (auto c = std::dynamic_pointer_cast<Catcher>(catcher))
        c->detach();
    if (content)
        content->beginAppearanceTransition(false, animated);
    View::animateWithDuration(
        animated ? 0.2 : 0, [] {},
        [content, popover, catcher](bool) {
            // Content shown again meanwhile, in a popover of its own, stays where it is now.
            if (content && content->view()->superview() == popover.get())
                content->view()->removeFromSuperview();
            popover->removeFromSuperview();
            catcher->removeFromSuperview();
            if (content)
                content->endAppearanceTransition();
        });
}

void PopoverShell::userTappedOutside()
{
    if (!visible_)
        return;
    // Without a shouldDismiss callback the tap always dismisses.
    if (shouldDismiss && !shouldDismiss())
        return;
    // Whoever is told may let go of the popover, and of this shell with it: nothing of it is used after.
    auto done = didDismiss;
    dismiss(true);
    if (done)
        done();
}

} // namespace ui
