/*
 * Loads the manifest of a cloud package over HTTP and turns its rendition components into page
 * records. A load goes from loadMetadata to loadDCXManifest, whose answer is moved to the main
 * queue, checked, parsed and stored before the caller's block runs. Packages with pages wrap that
 * completion, so that readPages runs on the stored manifest first. Each concrete package class
 * supplies makePage, which decides the class of its pages. Pending requests hold the package
 * weakly, so it may be released before the answer arrives.
 */
#include "model/assets/VoruzaAssetPackage.h"

#include "model/assets/VoruzaAssetManifestReading.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/VoruzaStorageSession.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXConstants.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/urls/URL.h"

#include <ctime>

namespace {

constexpr long kManifestPriority = 4;

// A date as the platform prints one: "2015-03-04 10:11:12 +0000"; "(null)" for none.
std::string printedDate(const std::optional<VoruzaAsset::Date>& date)
{
    if (!date)
        return "(null)";
    // The time is broken down as UTC, which is why the format can end in a fixed "+0000".
    const std::time_t seconds = std::chrono::system_clock::to_time_t(*date);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    // The text takes 25 characters and a terminator for a four-digit year, so it fits in 32.
    // strftime returns 0 when the result does not fit, and the buffer must not be read then.
    return std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S +0000", &parts) ? std::string(text) : "(null)";
}

std::string printed(const std::optional<std::string>& text)
{
    return text ? *text : std::string("(null)");
}

} // namespace

std::shared_ptr<VoruzaAssetPackage> VoruzaAssetPackage::initWithResourceCollection(const CollectionPtr& collection,
                                                                                   const CollectionPtr& parent)
{
    return recordFromCollection<VoruzaAssetPackage>(collection, parent);
}

std::string VoruzaAssetPackage::manifestHref() const
{
    return ns::path::appendingComponent(href().value_or(std::string()), VoruzaDCXManifestName);
}

// The result only resembles JSON: the etag and href are inserted without added quotes and missing
// values print as "(null)", so use it for messages and not as input to a parser.
std::string VoruzaAssetPackage::packageDescription() const
{
    return ns::format(
        "{ \"guid\": \"%@\", \"etag\": %@, \"href\": %@, \"parent-href\": \"%@\", \"name\": \"%@\", \"created\": "
        "\"%@\", \"modified\": \"%@\"}",
        {printed(GUID()), printed(etag()), printed(href()), printed(parentHref()),
         name().empty() ? std::string("(null)") : name(), printedDate(creationDate()),
         printedDate(modificationDate())});
}

// Without a session the error block runs inside this call. Otherwise the call returns first, and
// the answer later leads to either the completion or the error block, never both. Either block may
// be empty, so each is tested before use.
void VoruzaAssetPackage::loadDCXManifest(ManifestCompletion onCompletion, ErrorBlock onError)
{
    auto session = this->session();
    if (!session) {
        if (onError)
            onError(noCloudError());
        return;
    }
    auto resource = VoruzaStorageResourceItem::resourceFromHref(manifestHref());
    const auto request = session->requestFor(*resource, "GET", std::nullopt, false);
    // The description and path are copied now because the error messages need them even if the
    // package has gone by the time the answer arrives.
    const std::string described = description();
    const std::string path = manifestHref();
    auto weak = weakSelf<VoruzaAssetPackage>();
    // The answer comes on the HTTP thread; the record and the blocks belong to the main thread.
    auto answered = [weak, described, path, onCompletion, onError](const VoruzaStorageSession::ResponsePtr& response) {
        // A missing response counts as status 0, which the checks below treat as a failure.
        const long status = response ? response->statusCode() : 0;
        const ns::ErrorPtr transport = response ? response->error() : nullptr;
        // Tested before the transport error, so a 404 that also carries an error is still reported
        // as a missing manifest.
        if (status == 404) {
            if (onError)
                onError(VoruzaStorageErrorUtils::ErrorWithCode(
                    VoruzaAssetErrorFileReadFailure, VoruzaAssetErrorDomain,
                    ns::format("The requested manifest for package %@ not found. This is most likely due to an empty "
                               "asset package (no manifest).",
                               {described})));
            return;
        }
        // An error with status 200 means the answer cannot be used despite its status. With
        // another status, such as 500, the status is the more telling fact, and the next check
        // reports it.
        if (transport && (status == 0 || status == 200)) {
            if (onError)
                onError(transport);
            return;
        }
        // The order of the two tests matters: a null response has status 0, so the first test
        // succeeds and response is not dereferenced.
        if (status != 200 || !response->data()) {
            if (onError)
                onError(VoruzaStorageErrorUtils::ErrorWithCode(
                    VoruzaAssetErrorUnexpectedResponse, VoruzaAssetErrorDomain, response,
                    ns::format("Unexpected status %ld for the manifest %@.", {status, path})));
            return;
        }
        ns::ErrorPtr parseError;
        auto manifest = VoruzaDCXManifest::createWithData(*response->data(), &parseError);
        if (!manifest) {
            if (onError)
                onError(parseError ? parseError
                                   : VoruzaStorageErrorUtils::ErrorWithCode(VoruzaAssetErrorUnexpectedResponse,
                                                                            VoruzaAssetErrorDomain,
                                                                            std::string("The manifest did not read.")));
            return;
        }
        // The record is updated before the completion runs, so the caller's block sees the new
        // GUID, name and type. If the package has been released, the manifest is still delivered.
        if (auto self = weak.lock()) {
            self->setGUID(manifest->compositeId());
            self->setName(manifest->name().value_or(std::string()));
            self->setType(manifest->type());
        }
        if (onCompletion)
            onCompletion(manifest);
    };
    (void)session->getResponseFor(request, std::nullopt, std::nullopt, kManifestPriority,
                                  [answered](const VoruzaStorageSession::ResponsePtr& response) {
                                      // The response pointer is captured by value, which keeps the
                                      // response alive after the HTTP callback returns.
                                      ns::dispatch::async(ns::dispatch::mainQueue(),
                                                          [answered, response] { answered(response); });
                                  });
}

// The loaded flag is set only when a manifest arrives, so a failed load leaves it as it was and
// the next call sends a new request.
void VoruzaAssetPackage::loadMetadata(DoneBlock onCompletion, ErrorBlock onError)
{
    if (metadataLoaded_) {
        if (onCompletion)
            onCompletion();
        return;
    }
    auto weak = weakSelf<VoruzaAssetPackage>();
    loadDCXManifest(
        [weak, onCompletion](const ManifestPtr& manifest) {
            if (auto self = weak.lock()) {
                // Stored before the completion runs, because the completion passed in by
                // VoruzaAssetPackagePages reads the pages from manifest().
                self->manifest_ = manifest;
                self->metadataLoaded_ = true;
            }
            if (onCompletion)
                onCompletion();
        },
        std::move(onError));
}

void VoruzaAssetPackage::reloadMetadata(DoneBlock onCompletion, ErrorBlock onError)
{
    // Only the flag is cleared. The earlier manifest stays available through manifest() until a
    // new one replaces it, also when the reload fails. As loadMetadata is virtual, a package with
    // pages reads them again as well.
    metadataLoaded_ = false;
    loadMetadata(std::move(onCompletion), std::move(onError));
}

// Pages.

void VoruzaAssetPackageRenderablePageProtocol::takeComponent(const std::string& name, unsigned long pageNumber,
                                                             const VoruzaDCXComponent& component,
                                                             const std::shared_ptr<VoruzaAssetPackagePages>& inPackage,
                                                             const std::string& escapedId)
{
    setName(name);
    setGUID(component.componentId());
    const std::string packageHref = inPackage && inPackage->href() ? *inPackage->href() : std::string();
    // The href uses the encoded id while the GUID keeps the raw one. For a package at
    // "/files/book" and the id "a b", encoded as "a%20b", the page's href is "/files/book/a%20b".
    setHref(ns::path::appendingComponent(packageHref, escapedId));
    setParentHref(inPackage ? inPackage->href() : std::nullopt);
    setType(component.type());
    setEtag(component.etag());
    setMd5Hash(component.md5());
    // Held weakly because the package owns its pages through pages_; a strong pointer back would
    // keep both alive forever.
    package_ = inPackage;
    pageNumber_ = pageNumber;
}

std::optional<std::string> VoruzaAssetPackagePages::pageSegment(const std::optional<std::string>& componentId)
{
    // Dots are legal characters in a URL path segment, so encoding cannot be relied on to change
    // "." or ".."; they are refused before it.
    if (!componentId || componentId->empty() || *componentId == "." || *componentId == "..")
        return std::nullopt;
    return ns::percentEncode(*componentId, ns::URLAllowed::PathSegment);
}

// Defines initWithName for one page class. The id is checked before a record is made, so an
// unusable one gives null, which readPages skips.
#define VORUZA_ASSET_PACKAGE_PAGE_INIT(PageClass)                                                                      \
    PageClass::Ptr PageClass::initWithName(const std::string& name, unsigned long withPageNumber,                      \
                                           const VoruzaDCXComponent& withRendtionComponent,                            \
                                           const std::shared_ptr<VoruzaAssetPackagePages>& inPackage)                  \
    {                                                                                                                  \
        const auto segment = VoruzaAssetPackagePages::pageSegment(withRendtionComponent.componentId());                \
        if (!segment)                                                                                                  \
            return nullptr;                                                                                            \
        auto page = std::make_shared<PageClass>();                                                                     \
        page->takeComponent(name, withPageNumber, withRendtionComponent, inPackage, *segment);                         \
        return page;                                                                                                   \
    }

VORUZA_ASSET_PACKAGE_PAGE_INIT(VoruzaAssetVexelPage)
VORUZA_ASSET_PACKAGE_PAGE_INIT(VoruzaAssetStreloPage)
VORUZA_ASSET_PACKAGE_PAGE_INIT(VoruzaAssetPellocbookPage)
#undef VORUZA_ASSET_PACKAGE_PAGE_INIT

bool VoruzaAssetPackagePages::readPages(const VoruzaDCXManifest& manifest)
{
    // Pages are gathered in a local list, so pages_ stays untouched until at least one page has
    // been made.
    Pages made;
    const auto ordered = voruza::assets::childrenByAbsoluteIndex(manifest);
    for (std::size_t index = 0; index < ordered.size(); ++index) {
        // The page number is the node's position in the whole walk plus one, not a count of pages.
        // If the second of three nodes has no rendition, the pages are numbered 1 and 3.
        const auto& node = ordered[index];
        for (const auto& component : manifest.componentsOfChild(*node)) {
            if (!component || component->relationship() != std::optional<std::string>("rendition"))
                continue;
            // Only the first rendition makes the page; one that names no page of the package makes none.
            if (auto page = makePage(node->name().value_or(std::string()), index + 1, *component))
                made.push_back(std::move(page));
            break;
        }
    }
    if (made.empty())
        return false;
    pages_ = std::move(made);
    // The composite model keeps the root in its node table too; only the other nodes count.
    const auto& nodes = manifest.allChildren();
    // With the root and two other nodes in the table, 3 - 1 = 2 and the name is taken; with three
    // others, 4 - 1 = 3 and it is not. The page's name replaces the one loadDCXManifest took from
    // the manifest. front() is valid here because an empty list has already returned.
    if (takesPageName() && nodes.size() - nodes.count(manifest.compositeId()) <= 2)
        setName(pages_.front()->name());
    return true;
}

// The wrapped completion also runs when the base class answers from the kept manifest, so the page
// records are built anew on each successful call. Don't rely on a page pointer staying the one in
// pages() across loads.
void VoruzaAssetPackagePages::loadMetadata(DoneBlock onCompletion, ErrorBlock onError)
{
    auto weak = weakSelf<VoruzaAssetPackagePages>();
    // The qualified name calls the base version directly; a plain call would come back to this
    // override without end.
    VoruzaAssetPackage::loadMetadata(
        [weak, onCompletion] {
            if (auto self = weak.lock())
                if (auto manifest = self->manifest())
                    (void)self->readPages(*manifest); // a manifest without pages keeps the earlier ones
            if (onCompletion)
                onCompletion();
        },
        std::move(onError));
}

// Defines makePage for one package class. shared_from_this needs a package already owned by a
// shared_ptr, so readPages must not be called from a constructor or on a local object. The cast is
// needed because the pointer comes back as a base class type.
#define VORUZA_ASSET_PACKAGE_MAKE_PAGE(PackageClass, PageClass)                                                        \
    std::shared_ptr<VoruzaAssetPackagePages::Page> PackageClass::makePage(                                             \
        const std::string& name, unsigned long pageNumber, const VoruzaDCXComponent& component)                        \
    {                                                                                                                  \
        return PageClass::initWithName(name, pageNumber, component,                                                    \
                                       std::static_pointer_cast<VoruzaAssetPackagePages>(shared_from_this()));         \
    }

// Each line ties a package class to its page class. A package class without such an override
// inherits the makePage that returns null, and readPages then finds no pages.
VORUZA_ASSET_PACKAGE_MAKE_PAGE(VoruzaAssetVexelFile, VoruzaAssetVexelPage)
VORUZA_ASSET_PACKAGE_MAKE_PAGE(VoruzaAssetStreloFile, VoruzaAssetStreloPage)
VORUZA_ASSET_PACKAGE_MAKE_PAGE(VoruzaAssetPellocbook, VoruzaAssetPellocbookPage)
#undef VORUZA_ASSET_PACKAGE_MAKE_PAGE

std::shared_ptr<VoruzaAssetVexelFile> VoruzaAssetVexelFile::initWithResourceCollection(const CollectionPtr& collection,
                                                                                       const CollectionPtr& parent)
{
    return recordFromCollection<VoruzaAssetVexelFile>(collection, parent);
}

// This class also overrides takesPageName, so after a load a small package may carry its first
// page's name instead of the manifest's.
std::shared_ptr<VoruzaAssetStreloFile>
VoruzaAssetStreloFile::initWithResourceCollection(const CollectionPtr& collection, const CollectionPtr& parent)
{
    return recordFromCollection<VoruzaAssetStreloFile>(collection, parent);
}

// takesPageName stays false for this class, so the name from the manifest is kept however few
// nodes there are.
std::shared_ptr<VoruzaAssetPellocbook>
VoruzaAssetPellocbook::initWithResourceCollection(const CollectionPtr& collection, const CollectionPtr& parent)
{
    return recordFromCollection<VoruzaAssetPellocbook>(collection, parent);
}
