#include "kit/assets/TWKAssetComponent.h"

#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXCompositeBranch.h"

std::shared_ptr<TWKAssetComponent>
TWKAssetComponent::initWithCompositeBranch(std::shared_ptr<VoruzaDCXCompositeBranch> branch,
                                           std::shared_ptr<VoruzaDCXComponent> dcxComponent)
{
    return std::make_shared<TWKAssetComponent>(std::move(branch), std::move(dcxComponent));
}

std::optional<std::string> TWKAssetComponent::filePath() const
{
    if (!dcxBranch_ || !dcxComponent_)
        return std::nullopt;
    return dcxBranch_->pathForComponent(*dcxComponent_, nullptr);
}

std::optional<std::string> TWKAssetComponent::mimetype() const
{
    return dcxComponent_ ? dcxComponent_->type() : std::nullopt;
}

std::optional<std::string> TWKAssetComponent::path() const
{
    return dcxComponent_ ? dcxComponent_->path() : std::nullopt;
}

std::optional<std::string> TWKAssetComponent::name() const
{
    return dcxComponent_ ? dcxComponent_->name() : std::nullopt;
}

std::optional<std::string> TWKAssetComponent::guid() const
{
    return dcxComponent_ ? dcxComponent_->componentId() : std::nullopt;
}

bool TWKAssetComponent::isBound() const
{
    return dcxComponent_ && dcxComponent_->isBound();
}

std::optional<std::string> TWKAssetComponent::state() const
{
    return dcxComponent_ ? dcxComponent_->state() : std::nullopt;
}
