#include "engine/artwork/Artwork.h"

#include "engine/artwork/Layer.h"

#include <stdexcept>

namespace artwork {

const Artwork::PartitionPolicy Artwork::sharedPartition{};
const Artwork::PartitionPolicy Artwork::uniquePartition{};

const renderer::ContentDescriptor* Artwork::Configuration::layerType(int index, int count) const
{
    return impl_ ? impl_->layerType(index, count) : nullptr;
}

Artwork::Artwork(const Configuration& configuration) : configuration_(configuration)
{
    // A graphic made or dropped in the page's collectives changes the shared id set before any Adding or
    // Removing: announced the same way, so that a writer reading the page is stopped first.
    idSet_.setWillChange([this] { dispatchEvent(Touched()); });
    partition_.setIdSet(&idSet_);
    layers_ = Layers::create(&partition_);
    layers_->addEventListener(*this, &Artwork::handleAdding);
    layers_->addEventListener(*this, &Artwork::handleRemoving);
    layers_->addEventListener(*this, &Artwork::handleChanging);
    partition_.setRoot(layers_.get());
    partition_.journal().clear();
    if (configuration_.impl()) {
        configuration_.impl()->initializeArtwork(*this);
    }
}

Artwork::~Artwork()
{
    idSet_.setWillChange(nullptr);
    // Journals first: their mementos must not outlive the graphics' collectives.
    partition_.destroying();
    partition_.setIdSet(nullptr);
    for (const auto& layer : layers_->children()) {
        if (graphics::Collective* collective = layer->collective()) {
            collective->destroying();
            collective->setIdSet(nullptr);
        }
    }
    layers_->removeEventListener(*this, &Artwork::handleAdding);
    layers_->removeEventListener(*this, &Artwork::handleRemoving);
    layers_->removeEventListener(*this, &Artwork::handleChanging);
    layers_.reset();
}

void Artwork::setChanged(bool changed)
{
    if (!changed_ && changed) {
        dispatchEvent(Modified());
    }
    changed_ = changed;
}

std::shared_ptr<Layer> Artwork::createLayer(const PartitionPolicy& policy, std::uint64_t id, float opacity)
{
    std::shared_ptr<Layer> layer;
    if (&policy == &sharedPartition) {
        layer = Layer::create(layers_->collective(), id);
    } else {
        // Refused before the partition exists, so a bad id leaves no empty partition behind.
        if (id > graphics::IdSet::kMaxId) {
            throw std::out_of_range("Graphic: id out of range");
        }
        auto* partition = new AutoPartition;
        partition->setIdSet(&idSet_);
        layer = Layer::create(partition, id);
        partition->setRoot(layer.get());
    }
    layer->setIsolated(true);
    layer->setOpacity(opacity);
    return layer;
}

void Artwork::touch()
{
    if (!changed_) {
        dispatchEvent(Modified());
    }
    changed_ = true;
    dispatchEvent(Touched());
}

void Artwork::handleAdding(const graphics::Adding&)
{
    touch();
}
void Artwork::handleRemoving(const graphics::Removing&)
{
    touch();
}
void Artwork::handleChanging(const graphics::Changing&)
{
    touch();
}

} // namespace artwork
