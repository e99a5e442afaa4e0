#pragma once

#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifestNode.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace assetstest {

// A manifest made with the composite model's own editing, written as storage holds it.
class ManifestWriter {
public:
    using NodePtr = std::shared_ptr<VoruzaDCXManifestNode>;

    ManifestWriter(const std::string& name, const std::string& type, const std::string& compositeId)
        : manifest_(VoruzaDCXManifest::manifestWithName(name, type))
    {
        manifest_->setCompositeId(compositeId);
    }

    // A child of the root (or of `parent`), placed at `at` among its siblings when given, with these values
    // ("type", "library#created", "color#data" …).
    NodePtr child(const std::string& id, const std::optional<std::string>& name, const NodePtr& parent = nullptr,
                  std::optional<unsigned long> at = std::nullopt, const ns::DictionaryPtr& values = nullptr)
    {
        auto node = VoruzaDCXMutableManifestNode::createWithId(id, name);
        if (values)
            for (const auto& [key, value] : *values)
                node->setValue(value, key);
        ns::ErrorPtr error;
        NodePtr added;
        if (at)
            added =
                parent ? manifest_->insertChild(node, parent, *at, &error) : manifest_->insertChild(node, *at, &error);
        else
            added = parent ? manifest_->addChild(node, parent, &error) : manifest_->addChild(node, &error);
        EXPECT_TRUE(added) << (error ? error->description() : "no node");
        return added;
    }

    // A component of the node; "width", "height" and other members through `extra`.
    void component(const NodePtr& node, const std::string& id, const std::string& relationship, const std::string& type,
                   const ns::DictionaryPtr& extra = nullptr)
    {
        auto made =
            VoruzaDCXMutableComponent::componentWithId(id, id + "-" + std::to_string(++paths_), id, type, relationship);
        if (extra)
            for (const auto& [key, value] : *extra)
                made->setValue(value, key);
        ns::ErrorPtr error;
        EXPECT_TRUE(manifest_->addComponent(made, nullptr, node, std::nullopt, &error))
            << (error ? error->description() : "no component");
    }

    const std::shared_ptr<VoruzaDCXManifest>& manifest() const { return manifest_; }
    std::string json() const { return manifest_->remoteData().toString(); }

private:
    std::shared_ptr<VoruzaDCXManifest> manifest_;
    int paths_ = 0;
};

} // namespace assetstest
