#pragma once

#include "model/storage/dcx/VoruzaDCXMetadata.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace dcxtesting {

// One node the scripted toolkit iterator yields.
struct XMPNode {
    std::string schemaNS, path, value;
    std::uint64_t options = 0;
};

// A toolkit object whose iterator yields the given nodes in order and records what it was asked.
class ScriptedXMPMeta : public VoruzaDCXXMPMeta {
public:
    explicit ScriptedXMPMeta(std::vector<XMPNode> nodes) : nodes_(std::move(nodes)) {}
    std::unique_ptr<VoruzaDCXXMPIterator> iterator(const std::optional<std::string>& schemaNS,
                                                   const std::optional<std::string>& propName,
                                                   std::uint64_t options) override;
    // "iterator <schema or *> <name or *> <options>" and "skip <options>", in order.
    std::vector<std::string> calls() const;

private:
    void record(std::string call);
    std::vector<XMPNode> nodes_;
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
};

// Metadata kept as "key=value" lines. Makes its own toolkit object from its properties (schema "text:")
// unless a scripted one is set.
class TextMetadata : public VoruzaDCXMutableMetadata {
public:
    using Properties = std::map<std::string, std::string>;
    TextMetadata(Properties properties, bool isMutable, bool dirty)
        : properties_(std::move(properties)), mutable_(isMutable), dirty_(dirty)
    {
    }
    static std::shared_ptr<TextMetadata> parse(const std::string& text, bool isMutable);

    bool isMutable() const override { return mutable_; }
    bool isDirty() const override { return dirty_; }
    void setDirty(bool dirty) { dirty_ = dirty; }
    std::shared_ptr<VoruzaDCXMutableMetadata> mutableCopy() const override;
    // Saved as text files through the branch, as the real metadata is; refused with error 2 when told.
    [[nodiscard]] bool saveInCompositeBranch(VoruzaDCXCompositeMutableBranch& branch, ns::ErrorPtr* error) override;
    std::shared_ptr<VoruzaDCXComponent> saveAsComponentOf(const std::shared_ptr<VoruzaDCXManifestNode>& parent,
                                                          VoruzaDCXCompositeMutableBranch& inBranch,
                                                          const std::string& withPath, ns::ErrorPtr* error) override;
    std::shared_ptr<VoruzaDCXComponent> updateComponent(const std::shared_ptr<VoruzaDCXComponent>& component,
                                                        VoruzaDCXCompositeMutableBranch& inBranch,
                                                        ns::ErrorPtr* error) override;
    void setFailSaves(bool fail) { failSaves_ = fail; }
    void _appendSavedEvent() override { events_.push_back("saved"); }
    void _markAsCompositeMetadata() override { compositeMetadata_ = true; }
    std::shared_ptr<VoruzaDCXXMPMeta> _getXMPMeta() const override;

    void fixDerivedCompositeWithDocId(const std::string& docId) override;
    bool mergeMetadataFrom(const std::shared_ptr<VoruzaDCXMetadata>& source,
                           const std::shared_ptr<VoruzaDCXMetadata>& withBase) override;
    void setPropertyWithPath(const VoruzaDCXMetadataPath& path, const std::string& andValue) override;
    bool addIngredient(const std::shared_ptr<VoruzaDCXMetadata>& ingredient, const std::optional<std::string>& fromPart,
                       const std::optional<std::string>& fromDescription, const std::optional<std::string>& toPart,
                       const std::optional<std::string>& toDescription) override;

    const Properties& properties() const { return properties_; }
    std::string text() const;
    bool isCompositeMetadata() const { return compositeMetadata_; }
    // "saved", "merged", and one "ingredient <id> <fromPart> <toPart>" per ingredient.
    const std::vector<std::string>& events() const { return events_; }
    void setScriptedXMP(std::shared_ptr<VoruzaDCXXMPMeta> xmp) { scripted_ = std::move(xmp); }

private:
    Properties properties_;
    bool mutable_;
    bool dirty_;
    bool compositeMetadata_ = false;
    bool failSaves_ = false;
    std::vector<std::string> events_;
    std::shared_ptr<VoruzaDCXXMPMeta> scripted_;
};

// Reads metadata files as "key=value" text; files with the extension "txt" take embedded metadata, which
// is the whole file.
class TextMetadataFactory : public VoruzaDCXMetadataFactory {
public:
    std::shared_ptr<VoruzaDCXMetadata>
    metadataWithCompositeBranch(const std::shared_ptr<VoruzaDCXCompositeBranch>& branch,
                                const std::shared_ptr<VoruzaDCXComponent>& component) override;
    std::shared_ptr<VoruzaDCXMetadata> metadataFromFile(const std::string& path) override;
    std::shared_ptr<VoruzaDCXMetadata> metadataFromManifest(const VoruzaDCXManifest& manifest) override;
    std::shared_ptr<VoruzaDCXMetadata> metadataFromNode(const VoruzaDCXManifestNode& node) override;
    std::shared_ptr<VoruzaDCXMetadata> metadataFromComponent(const VoruzaDCXComponent& component) override;
    std::shared_ptr<VoruzaDCXMetadata> metadataDerivedFrom(const VoruzaDCXMetadata& metadata, const std::string& action,
                                                           const std::optional<std::string>& docId) override;
    std::shared_ptr<VoruzaDCXMetadata> metadataForFile(const std::string& path, ns::ErrorPtr* error) override;
    std::shared_ptr<VoruzaDCXMetadata> metadataForFileOrNew(const std::string& path, ns::ErrorPtr* error) override;
    bool isMetadataUpdatableForFile(const std::string& path) override;
    [[nodiscard]] bool updateMetadataInFile(const VoruzaDCXMetadata& metadata, const std::string& path,
                                            ns::ErrorPtr* error) override;
};

// Registers a text metadata factory for its lifetime.
class TextMetadataFactoryScope {
public:
    TextMetadataFactoryScope() { VoruzaDCXMetadataFactory::registerFactory(std::make_shared<TextMetadataFactory>()); }
    ~TextMetadataFactoryScope() { VoruzaDCXMetadataFactory::registerFactory(nullptr); }
    TextMetadataFactoryScope(const TextMetadataFactoryScope&) = delete;
    TextMetadataFactoryScope& operator=(const TextMetadataFactoryScope&) = delete;
};

} // namespace dcxtesting
