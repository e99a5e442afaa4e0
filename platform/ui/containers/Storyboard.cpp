/*
 * Builds view controllers from registered scene factories and carries out the segues between them.
 * A storyboard is registered under its bundle and name, then filled with scenes and segues; a
 * controller made from it remembers the storyboard and its own scene identifier, and uses both to
 * look up its segues later. Performing a segue finds or makes the destination, lets the source
 * prepare it and only then changes the screen. The ViewController methods for this are defined
 * here too, next to the data they read.
 */
#include "platform/ui/containers/Storyboard.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/kernel/ViewController.h"

#include <utility>

namespace ui {

namespace {

std::string bundleKey(const std::shared_ptr<ns::Bundle>& bundle)
{
    // No bundle means the main one, so registering with null and looking up with the main bundle
    // meet at the same key.
    auto b = bundle ? bundle : ns::Bundle::mainBundle();
    return b ? b->bundlePath() : std::string();
}

std::map<std::pair<std::string, std::string>, std::shared_ptr<Storyboard>>& storyboards()
{
    // A local static is built on first use, so storyboards can be registered from other static
    // initialisers in whatever order these run.
    static std::map<std::pair<std::string, std::string>, std::shared_ptr<Storyboard>> registry;
    return registry;
}

// Where an unwind looks, nearest first: each container's other children from the newest (a navigation
// stack's earlier screens), the container itself, then what presents it.
std::vector<ViewController*> chainAbove(ViewController& from)
{
    // The starting controller itself is left out. For a navigation controller N with children A, B
    // and C, starting from C gives B, A, N and then whatever presents N.
    std::vector<ViewController*> chain;
    for (ViewController* c = &from; c;) {
        ViewController* next = c->parentViewController();
        if (next) {
            const auto& siblings = next->childViewControllers();
            for (auto it = siblings.rbegin(); it != siblings.rend(); ++it) {
                if (it->get() != c) {
                    chain.push_back(it->get());
                }
            }
        } else {
            // The presenter is asked only at the top of a containment chain; a contained
            // controller reaches it through its container.
            next = c->presentingViewController();
        }
        if (next) {
            chain.push_back(next);
        }
        c = next;
    }
    return chain;
}

void perform(StoryboardSegue& segue, const Storyboard::Segue& definition, ns::Object* sender)
{
    // The source must not be null; the destination may be, but only for an unwind.
    auto& source = *segue.sourceViewController();
    auto destination = segue.destinationViewController();
    switch (segue.kind()) {
    case StoryboardSegueKind::Show:
        // Outside a navigation controller there is no stack to push on, so the destination is
        // presented instead.
        if (auto* navigation = source.navigationController()) {
            navigation->pushViewController(destination, true);
        } else {
            source.presentViewController(destination, true);
        }
        break;
    case StoryboardSegueKind::Modal:
        source.presentViewController(destination, true);
        break;
    case StoryboardSegueKind::Popover: {
        // The style is set before the popover's presentation controller is asked for and before
        // presenting, since both depend on it.
        destination->setModalPresentationStyle(ModalPresentationStyle::Popover);
        if (auto* popover = destination->popoverPresentationController()) {
            // The cast gives null for a missing sender or one that is not a view; the popover then
            // points at the source's whole view.
            auto* anchor = dynamic_cast<View*>(sender);
            std::shared_ptr<View> view =
                anchor ? std::static_pointer_cast<View>(anchor->shared_from_this()) : source.view();
            popover->setSourceView(view);
            popover->setSourceRect(view->bounds());
        }
        source.presentViewController(destination, true);
        break;
    }
    case StoryboardSegueKind::Embed: {
        auto container = definition.container ? definition.container(source) : source.view();
        // The containment order matters: the child is added to its parent first, its view then
        // goes into the container, and only after that is it told that the move is done.
        source.addChildViewController(destination);
        auto child = destination->view();
        child->setFrame(container->bounds());
        container->addSubview(child);
        destination->didMoveToParentViewController(&source);
        break;
    }
    case StoryboardSegueKind::Unwind: {
        // No controller accepted the unwind, so the screen stays as it is.
        if (!destination) {
            break;
        }
        // The action runs first, while the source is still in place and its results can be read
        // through the segue.
        destination->unwindSegueAction(definition.unwindAction, segue);
        // Both steps may be needed: what the destination presents is dismissed, then the screens
        // above it in its stack are popped.
        if (destination->presentedViewController()) {
            destination->dismissViewControllerAnimated(true);
        }
        // A destination that is itself the navigation controller is not a screen in its own stack,
        // so there is nothing to pop to.
        if (auto* navigation = destination->navigationController(); navigation && navigation != destination.get()) {
            navigation->popToViewController(destination.get(), true);
        }
        break;
    }
    }
}

} // namespace

std::shared_ptr<Storyboard> Storyboard::registerStoryboard(const std::string& name,
                                                           const std::shared_ptr<ns::Bundle>& bundle)
{
    auto storyboard = std::shared_ptr<Storyboard>(new Storyboard(name));
    // Registering the same name and bundle again replaces the entry; controllers that hold the
    // earlier storyboard keep using it.
    storyboards()[{bundleKey(bundle), name}] = storyboard;
    return storyboard;
}

std::shared_ptr<Storyboard> Storyboard::storyboardWithName(const std::string& name,
                                                           const std::shared_ptr<ns::Bundle>& bundle)
{
    auto it = storyboards().find({bundleKey(bundle), name});
    if (it == storyboards().end()) {
        throw ns::InvalidArgumentException("Could not find a storyboard named '" + name + "' in bundle " +
                                           bundleKey(bundle));
    }
    return it->second;
}

void Storyboard::addScene(const std::string& identifier, SceneFactory factory)
{
    scenes_[identifier] = std::move(factory);
}

void Storyboard::addSegue(const std::string& sceneIdentifier, Segue segue)
{
    // Identifiers are not checked for duplicates; segue() returns the first one added.
    segues_[sceneIdentifier].push_back(std::move(segue));
}

std::shared_ptr<ViewController> Storyboard::instantiateViewControllerWithIdentifier(const std::string& identifier)
{
    auto it = scenes_.find(identifier);
    // A scene registered with an empty factory counts as unknown rather than being called.
    if (it == scenes_.end() || !it->second) {
        throw ns::InvalidArgumentException("Storyboard (" + name_ +
                                           ") doesn't contain a view controller with identifier '" + identifier + "'");
    }
    auto controller = it->second(*this);
    if (!controller) {
        throw ns::InvalidArgumentException("Storyboard (" + name_ + ") scene '" + identifier + "' made no controller");
    }
    // Set before awakeFromNib() so that code there can already perform segues. The factory itself
    // runs too early for that.
    controller->setStoryboard(std::static_pointer_cast<Storyboard>(shared_from_this()), identifier);
    // The factory has set the outlets.
    controller->awakeFromNib();
    return controller;
}

std::shared_ptr<ViewController> Storyboard::instantiateInitialViewController()
{
    // A storyboard without an initial scene gives null, while an unknown identifier throws.
    return initial_ ? instantiateViewControllerWithIdentifier(*initial_) : nullptr;
}

const Storyboard::Segue* Storyboard::segue(const std::string& sceneIdentifier, const std::string& identifier) const
{
    auto it = segues_.find(sceneIdentifier);
    if (it == segues_.end()) {
        return nullptr;
    }
    for (const auto& s : it->second) {
        if (s.identifier == identifier) {
            // Points into the stored vector, so it is good only until another segue is added to
            // that scene.
            return &s;
        }
    }
    return nullptr;
}

std::vector<Storyboard::Segue> Storyboard::seguesOfKind(const std::string& sceneIdentifier,
                                                        StoryboardSegueKind kind) const
{
    std::vector<Segue> found;
    if (auto it = segues_.find(sceneIdentifier); it != segues_.end()) {
        for (const auto& s : it->second) {
            if (s.kind == kind) {
                found.push_back(s);
            }
        }
    }
    return found;
}

void Storyboard::connectSegue(Control& control, ViewController& source, const std::string& identifier)
{
    // The control keeps this action, and a source usually owns its controls through its view, so
    // strong references would form a cycle. Once the source is gone a tap does nothing.
    std::weak_ptr<ns::Object> weakSource = source.shared_from_this();
    std::weak_ptr<ns::Object> weakControl = control.shared_from_this();
    control.addTarget(ns::Selector(&control, "segue:" + identifier,
                                   [weakSource, weakControl, identifier] {
                                       auto s = std::static_pointer_cast<ViewController>(weakSource.lock());
                                       auto sender = weakControl.lock();
                                       // This question is asked only for taps; a direct
                                       // performSegueWithIdentifier() call goes ahead without it.
                                       if (s && s->shouldPerformSegueWithIdentifier(identifier, sender.get())) {
                                           s->performSegueWithIdentifier(identifier, sender);
                                       }
                                   }),
                      ControlEventTouchUpInside);
}

// The controller's side.

void ViewController::performSegueWithIdentifier(const std::string& identifier,
                                                const std::shared_ptr<ns::Object>& sender)
{
    // A controller that did not come from a storyboard ends in the same exception as one with an
    // unknown identifier.
    const Storyboard::Segue* definition = storyboard_ ? storyboard_->segue(sceneIdentifier_, identifier) : nullptr;
    if (!definition) {
        throw ns::InvalidArgumentException("Receiver (" + std::string(className()) +
                                           ") has no segue with identifier '" + identifier + "'");
    }
    // Copied because the hooks called below may add segues, which could move the stored ones.
    const Storyboard::Segue copy = *definition;
    auto self = std::static_pointer_cast<ViewController>(shared_from_this());
    std::shared_ptr<ViewController> destination;
    if (copy.kind == StoryboardSegueKind::Unwind) {
        // The nearest controller that accepts wins; if none does, the destination stays null and
        // the segue is still prepared.
        for (ViewController* c : chainAbove(*this)) {
            if (c->canPerformUnwindSegueAction(copy.unwindAction, *this, sender.get())) {
                destination = std::static_pointer_cast<ViewController>(c->shared_from_this());
                break;
            }
        }
    } else {
        destination = storyboard_->instantiateViewControllerWithIdentifier(copy.destination);
    }
    StoryboardSegue segue(identifier, copy.kind, self, destination);
    // Preparation must come first: it is the source's chance to hand data to the destination
    // before its view is put on screen.
    prepareForSegue(segue, sender.get());
    perform(segue, copy, sender.get());
}

void ViewController::performEmbedSegues()
{
    if (!storyboard_) {
        return;
    }
    // The loop runs over copies, so a hook that adds segues does not disturb it. Each definition
    // gets a new child controller, with no sender.
    for (const auto& definition : storyboard_->seguesOfKind(sceneIdentifier_, StoryboardSegueKind::Embed)) {
        auto self = std::static_pointer_cast<ViewController>(shared_from_this());
        StoryboardSegue segue(definition.identifier, definition.kind, self,
                              storyboard_->instantiateViewControllerWithIdentifier(definition.destination));
        prepareForSegue(segue, nullptr);
        perform(segue, definition, nullptr);
    }
}

} // namespace ui
