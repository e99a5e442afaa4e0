#include "model/storage/dcx/testing/TextMetadata.h"

#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/base/VoruzaStorageUtils.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifestNode.h"
#include "platform/foundation/text/Data.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/files/FileManager.h"

#include <functional>
#include <sstream>

namespace dcxtesting {

namespace {

class ScriptedIteratorImpl : public VoruzaDCXXMPIterator {
public:
    ScriptedIteratorImpl(std::vector<XMPNode> nodes, std::function<void(std::string)> record)
        : nodes_(std::move(nodes)), record_(std::move(record))
    {
    }
    bool next(std::string& schemaNS, std::string& propPath, std::string& propValue, std::uint64_t& options) override
    {
        if (at_ >= nodes_.size())
            return false;
        const XMPNode& node = nodes_[at_++];
        schemaNS = node.schemaNS;
        propPath = node.path;
        propValue = node.value;
        options = node.options;
        return true;
    }
    void skip(std::uint64_t options) override { record_("skip " + std::to_string(options)); }

private:
    std::vector<XMPNode> nodes_;
    std::size_t at_ = 0;
    std::function<void(std::string)> record_;
};

std::optional<std::string> readText(const std::string& path)
{
    auto data = ns::FileManager::defaultManager()->contentsAtPath(path);
    return data ? std::optional<std::string>(data->toString()) : std::nullopt;
}

} // namespace

std::unique_ptr<VoruzaDCXXMPIterator> ScriptedXMPMeta::iterator(const std::optional<std::string>& schemaNS,
                                                                const std::optional<std::string>& propName,
                                                                std::uint64_t options)
{
    record("iterator " + schemaNS.value_or("*") + " " + propName.value_or("*") + " " + std::to_string(options));
    return std::make_unique<ScriptedIteratorImpl>(nodes_, [this](std::string call) { record(std::move(call)); });
}

std::vector<std::string> ScriptedXMPMeta::calls() const
{
    std::lock_guard lock(mutex_);
    return calls_;
}

void ScriptedXMPMeta::record(std::string call)
{
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
}

std::shared_ptr<TextMetadata> TextMetadata::parse(const std::string& text, bool isMutable)
{
    Properties properties;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty())
            continue;
        auto equals = line.find('=');
        if (equals == std::string::npos)
            return nullptr; // not metadata
        properties[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return std::make_shared<TextMetadata>(std::move(properties), isMutable, false);
}

std::string TextMetadata::text() const
{
    std::string out;
    for (const auto& [key, value] : properties_)
        out += key + "=" + value + "\n";
    return out;
}

std::shared_ptr<VoruzaDCXMutableMetadata> TextMetadata::mutableCopy() const
{
    auto copy = std::make_shared<TextMetadata>(properties_, true, dirty_);
    copy->events_ = events_;
    copy->scripted_ = scripted_;
    return copy;
}

std::shared_ptr<VoruzaDCXXMPMeta> TextMetadata::_getXMPMeta() const
{
    if (scripted_)
        return scripted_;
    std::vector<XMPNode> nodes;
    for (const auto& [key, value] : properties_)
        nodes.push_back({"text:", "text:" + key, value, 0});
    return std::make_shared<ScriptedXMPMeta>(std::move(nodes));
}

void TextMetadata::fixDerivedCompositeWithDocId(const std::string& docId)
{
    if (properties_["documentId"] == docId)
        return;
    properties_["documentId"] = docId;
    properties_["derivedAction"] = "copied";
    dirty_ = true;
}

bool TextMetadata::mergeMetadataFrom(const std::shared_ptr<VoruzaDCXMetadata>& source,
                                     const std::shared_ptr<VoruzaDCXMetadata>&)
{
    auto text = std::dynamic_pointer_cast<TextMetadata>(source);
    if (!text)
        ns::raise(ns::kInvalidArgumentException, "Argument '%@' must not be nil.", {"source"});
    for (const auto& [key, value] : text->properties_)
        properties_.emplace(key, value);
    events_.push_back("merged");
    dirty_ = true;
    return true;
}

void TextMetadata::setPropertyWithPath(const VoruzaDCXMetadataPath& path, const std::string& andValue)
{
    properties_[path.name()] = andValue;
    dirty_ = true;
}

bool TextMetadata::addIngredient(const std::shared_ptr<VoruzaDCXMetadata>& ingredient,
                                 const std::optional<std::string>& fromPart, const std::optional<std::string>&,
                                 const std::optional<std::string>& toPart, const std::optional<std::string>&)
{
    auto text = std::dynamic_pointer_cast<TextMetadata>(ingredient);
    if (!text)
        return false;
    auto id = text->properties_.find("documentId");
    events_.push_back("ingredient " + (id == text->properties_.end() ? std::string("-") : id->second) + " " +
                      fromPart.value_or("-") + " " + toPart.value_or("-"));
    dirty_ = true;
    return true;
}

std::shared_ptr<VoruzaDCXMetadata>
TextMetadataFactory::metadataWithCompositeBranch(const std::shared_ptr<VoruzaDCXCompositeBranch>& branch,
                                                 const std::shared_ptr<VoruzaDCXComponent>& component)
{
    auto file = branch->pathForComponent(*component, nullptr);
    return file ? metadataFromFile(*file) : nullptr;
}

std::shared_ptr<VoruzaDCXMetadata> TextMetadataFactory::metadataFromFile(const std::string& path)
{
    auto text = readText(path);
    return text ? TextMetadata::parse(*text, false) : nullptr;
}

std::shared_ptr<VoruzaDCXMetadata> TextMetadataFactory::metadataFromManifest(const VoruzaDCXManifest& manifest)
{
    TextMetadata::Properties properties = {{"documentId", manifest.compositeId()},
                                           {"format", manifest.type().value_or("")}};
    return std::make_shared<TextMetadata>(std::move(properties), false, true);
}

std::shared_ptr<VoruzaDCXMetadata> TextMetadataFactory::metadataFromNode(const VoruzaDCXManifestNode& node)
{
    return std::make_shared<TextMetadata>(TextMetadata::Properties{{"element", node.path().value_or("")}}, false, true);
}

std::shared_ptr<VoruzaDCXMetadata> TextMetadataFactory::metadataFromComponent(const VoruzaDCXComponent& component)
{
    return std::make_shared<TextMetadata>(TextMetadata::Properties{{"element", component.path().value_or("")}}, false,
                                          true);
}

std::shared_ptr<VoruzaDCXMetadata> TextMetadataFactory::metadataDerivedFrom(const VoruzaDCXMetadata& metadata,
                                                                            const std::string& action,
                                                                            const std::optional<std::string>& docId)
{
    auto text = dynamic_cast<const TextMetadata*>(&metadata);
    TextMetadata::Properties properties = text ? text->properties() : TextMetadata::Properties{};
    properties["derivedFrom"] = properties["documentId"];
    properties["derivedAction"] = action;
    if (docId)
        properties["documentId"] = *docId;
    else
        properties.erase("documentId");
    return std::make_shared<TextMetadata>(std::move(properties), false, true);
}

std::shared_ptr<VoruzaDCXMetadata> TextMetadataFactory::metadataForFile(const std::string& path, ns::ErrorPtr*)
{
    return metadataFromFile(path);
}

std::shared_ptr<VoruzaDCXMetadata> TextMetadataFactory::metadataForFileOrNew(const std::string& path,
                                                                             ns::ErrorPtr* error)
{
    if (auto found = metadataForFile(path, error))
        return found;
    return std::make_shared<TextMetadata>(TextMetadata::Properties{}, true, true);
}

bool TextMetadataFactory::isMetadataUpdatableForFile(const std::string& path)
{
    return ns::path::extension(path) == "txt";
}

bool TextMetadataFactory::updateMetadataInFile(const VoruzaDCXMetadata& metadata, const std::string& path,
                                               ns::ErrorPtr* error)
{
    auto text = dynamic_cast<const TextMetadata*>(&metadata);
    return text && ns::FileManager::defaultManager()->writeString(text->text(), path, true, error);
}

namespace {
std::optional<std::string> writeTemporary(const TextMetadata& metadata, ns::ErrorPtr* error)
{
    auto fm = ns::FileManager::defaultManager();
    std::string path = ns::path::appendingComponent(fm->temporaryDirectory(), VoruzaStorageUtils::generateUuid());
    if (!fm->writeString(metadata.text(), path, true, error))
        return std::nullopt;
    return path;
}
bool refused(ns::ErrorPtr* error)
{
    if (error)
        *error = VoruzaStorageErrorUtils::ErrorWithCode(2, "VoruzaDCXErrorDomain", std::string("save refused"));
    return false;
}
} // namespace

bool TextMetadata::saveInCompositeBranch(VoruzaDCXCompositeMutableBranch& branch, ns::ErrorPtr* error)
{
    if (failSaves_)
        return refused(error);
    auto existing = VoruzaDCXMetadata::getMetadataComponentInBranch(branch);
    auto saved = existing ? updateComponent(existing, branch, error)
                          : saveAsComponentOf(nullptr, branch, "META-INF/metadata.xml", error);
    if (saved)
        dirty_ = false;
    return saved != nullptr;
}

std::shared_ptr<VoruzaDCXComponent>
TextMetadata::saveAsComponentOf(const std::shared_ptr<VoruzaDCXManifestNode>& parent,
                                VoruzaDCXCompositeMutableBranch& inBranch, const std::string& withPath,
                                ns::ErrorPtr* error)
{
    if (failSaves_)
        return refused(error), nullptr;
    auto file = writeTemporary(*this, error);
    if (!file)
        return nullptr;
    auto added = inBranch.addComponent(std::string("xmp-metadata"), std::nullopt, std::string("application/rdf+xml"),
                                       std::string("metadata"), withPath, parent, file, false, error);
    if (!added)
        (void)ns::FileManager::defaultManager()->removeItemAtPath(*file);
    return added;
}

std::shared_ptr<VoruzaDCXComponent> TextMetadata::updateComponent(const std::shared_ptr<VoruzaDCXComponent>& component,
                                                                  VoruzaDCXCompositeMutableBranch& inBranch,
                                                                  ns::ErrorPtr* error)
{
    if (failSaves_)
        return refused(error), nullptr;
    auto file = writeTemporary(*this, error);
    if (!file)
        return nullptr;
    auto updated = inBranch.updateComponent(component, file, false, error);
    if (ns::FileManager::defaultManager()->fileExistsAtPath(*file))
        (void)ns::FileManager::defaultManager()->removeItemAtPath(*file);
    return updated;
}

} // namespace dcxtesting
