#pragma once

#include "engine/artwork/Partition.h"
#include "engine/base/events/MultiEventDispatcher.h"
#include "engine/graphics/Events.h"
#include "engine/graphics/IdSet.h"

#include <cstdint>
#include <memory>

namespace renderer {
class ContentDescriptor;
}

namespace artwork {

class Artwork;
class ArtworkFactory;
class Layer;
class Layers;

// Some graphic of the page is about to be added, removed or changed.
struct Touched : base::Event {};
// The page's changed flag went from false to true.
struct Modified : base::Event {};

// One drawing page: the root group with the layers, the id set, the document partition and the changed flag.
class Artwork : public base::MultiEventDispatcher<Touched, Modified> {
public:
    // Decides how many layers a new page has and how each is rendered; copies share one implementation.
    class Configuration {
    public:
        class Impl {
        public:
            virtual ~Impl() = default;
            virtual void initializeArtwork(Artwork& artwork) = 0;
            virtual std::shared_ptr<ArtworkFactory> createFactory(Artwork& artwork) = 0;
            virtual const renderer::ContentDescriptor* layerType(int index, int count) = 0;
        };

        Configuration() = default;
        explicit Configuration(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

        const renderer::ContentDescriptor* layerType(int index, int count) const;
        const std::shared_ptr<Impl>& impl() const { return impl_; }

    private:
        std::shared_ptr<Impl> impl_;
    };

    struct PartitionPolicy {};
    static const PartitionPolicy sharedPartition;
    static const PartitionPolicy uniquePartition;

    explicit Artwork(const Configuration& configuration);
    ~Artwork() override;

    Layers& layers() { return *layers_; }
    const Layers& layers() const { return *layers_; }
    Partition& partition() { return partition_; }
    graphics::IdSet& idSet() { return idSet_; }
    const Configuration& configuration() const { return configuration_; }

    bool changed() const { return changed_; }
    // Never announces Touched; announces Modified when the flag goes from false to true.
    void setChanged(bool changed);

    // Not inserted anywhere: the caller adds it to the root group. Any policy but sharedPartition gives the
    // layer a partition (and so an undo journal) of its own.
    std::shared_ptr<Layer> createLayer(const PartitionPolicy& policy, std::uint64_t id, float opacity);

private:
    void handleAdding(const graphics::Adding& event);
    void handleRemoving(const graphics::Removing& event);
    void handleChanging(const graphics::Changing& event);
    void touch();

    Configuration configuration_;
    graphics::IdSet idSet_;
    Partition partition_;
    std::shared_ptr<Layers> layers_;
    bool changed_ = true;
};

} // namespace artwork
