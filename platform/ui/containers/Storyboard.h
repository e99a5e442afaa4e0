#pragma once

#include "platform/foundation/objects/Object.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ns {
class Bundle;
}

namespace ui {

class Control;
class View;
class ViewController;

enum class StoryboardSegueKind { Show = 0, Modal = 1, Popover = 2, Embed = 3, Unwind = 4 };

// One run of a segue: made when it is performed, handed to the source's prepareForSegue, then performed.
class StoryboardSegue {
public:
    StoryboardSegue(std::string identifier, StoryboardSegueKind kind, std::shared_ptr<ViewController> source,
                    std::shared_ptr<ViewController> destination)
        : identifier_(std::move(identifier)), kind_(kind), source_(std::move(source)),
          destination_(std::move(destination))
    {
    }
    virtual ~StoryboardSegue() = default;
    const std::string& identifier() const { return identifier_; }
    StoryboardSegueKind kind() const { return kind_; }
    const std::shared_ptr<ViewController>& sourceViewController() const { return source_; }
    const std::shared_ptr<ViewController>& destinationViewController() const { return destination_; }

private:
    std::string identifier_;
    StoryboardSegueKind kind_;
    std::shared_ptr<ViewController> source_;
    std::shared_ptr<ViewController> destination_;
};

// A storyboard is a name in a bundle with scenes by identifier, all in code: each scene is a factory that
// makes its controller and sets its outlets (awakeFromNib follows), with the scene's segues. Each screen
// registers its own storyboards and scenes.
class Storyboard : public ns::Object {
public:
    using SceneFactory = std::function<std::shared_ptr<ViewController>(Storyboard&)>;
    struct Segue {
        std::string identifier;
        StoryboardSegueKind kind = StoryboardSegueKind::Show;
        // The destination scene; for an unwind, empty.
        std::string destination;
        // Embed: the view of the source the child's view fills (the source's view when empty).
        std::function<std::shared_ptr<View>(ViewController& source)> container;
        // Unwind: the action the destination answers.
        std::string unwindAction;
    };

    // A null bundle is the main bundle. Registering a name again replaces its scenes.
    static std::shared_ptr<Storyboard> registerStoryboard(const std::string& name,
                                                          const std::shared_ptr<ns::Bundle>& bundle = nullptr);
    // Throws ns::InvalidArgumentException for a name no bundle registered.
    static std::shared_ptr<Storyboard> storyboardWithName(const std::string& name,
                                                          const std::shared_ptr<ns::Bundle>& bundle);

    const std::string& name() const { return name_; }
    void addScene(const std::string& identifier, SceneFactory factory);
    void setInitialScene(const std::string& identifier) { initial_ = identifier; }
    void addSegue(const std::string& sceneIdentifier, Segue segue);

    // Throws ns::InvalidArgumentException for an identifier the storyboard has no scene for.
    std::shared_ptr<ViewController> instantiateViewControllerWithIdentifier(const std::string& identifier);
    // Null when the storyboard has no initial scene.
    std::shared_ptr<ViewController> instantiateInitialViewController();

    // The segues of a scene, for its controllers.
    const Segue* segue(const std::string& sceneIdentifier, const std::string& identifier) const;
    std::vector<Segue> seguesOfKind(const std::string& sceneIdentifier, StoryboardSegueKind kind) const;

    // A control wired to a segue in the storyboard: its tap asks the source's shouldPerformSegue, then
    // performs it with the control as the sender.
    static void connectSegue(Control& control, ViewController& source, const std::string& identifier);

private:
    explicit Storyboard(std::string name) : name_(std::move(name)) {}
    std::string name_;
    std::map<std::string, SceneFactory> scenes_;
    std::map<std::string, std::vector<Segue>> segues_;
    std::optional<std::string> initial_;
};

} // namespace ui
