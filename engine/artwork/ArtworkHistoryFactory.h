#pragma once

namespace artwork {

class Artwork;
class Layer;

// Makes the history of a page that came without one: one applied step per existing child of a layer, oldest first.
class ArtworkHistoryFactory {
public:
    explicit ArtworkHistoryFactory(Artwork& artwork) : artwork_(artwork) {}

    // Throws std::out_of_range "layer index out of range"; std::invalid_argument when the child is not a layer.
    void create(int layerIndex);
    void create(Layer& layer);

private:
    Artwork& artwork_;
};

} // namespace artwork
