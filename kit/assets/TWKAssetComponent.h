#pragma once

#include <memory>
#include <optional>
#include <string>

class VoruzaDCXComponent;
class VoruzaDCXCompositeBranch;

// One component of a project's branch as the application sees it. The branch is fixed for the wrapper's
// life; the component is replaced by the project when it is updated or after an accepted push. Every
// property is read from them at the time of the call.
class TWKAssetComponent {
public:
    static std::shared_ptr<TWKAssetComponent> initWithCompositeBranch(std::shared_ptr<VoruzaDCXCompositeBranch> branch,
                                                                      std::shared_ptr<VoruzaDCXComponent> dcxComponent);

    const std::shared_ptr<VoruzaDCXCompositeBranch>& dcxBranch() const { return dcxBranch_; }
    const std::shared_ptr<VoruzaDCXComponent>& dcxComponent() const { return dcxComponent_; }
    void setDcxComponent(std::shared_ptr<VoruzaDCXComponent> component) { dcxComponent_ = std::move(component); }

    // The local file; none when the branch cannot name one.
    std::optional<std::string> filePath() const;
    std::optional<std::string> mimetype() const;
    std::optional<std::string> path() const;
    // As stored in the manifest: under naming scheme 0 it carries the owner prefix.
    std::optional<std::string> name() const;
    std::optional<std::string> guid() const;
    bool isBound() const;
    std::optional<std::string> state() const;

    TWKAssetComponent(std::shared_ptr<VoruzaDCXCompositeBranch> branch, std::shared_ptr<VoruzaDCXComponent> component)
        : dcxBranch_(std::move(branch)), dcxComponent_(std::move(component))
    {
    }

private:
    std::shared_ptr<VoruzaDCXCompositeBranch> dcxBranch_;
    std::shared_ptr<VoruzaDCXComponent> dcxComponent_;
};
