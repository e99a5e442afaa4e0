// The project half of the facade: the editor's opening after the sign-in, the rights record written into every
// module, and the chain of requests that drafts (or loads), fills and publishes the project, with its one failure
// report.
#include "publish/VoruzaPublish.h"

#include "model/network/VoruzaAnalyticsSDKReporter.h"
#include "model/publish/VoruzaPublishKeyPathReaders.h"
#include "model/storage/dcx/VoruzaDCXMetadata.h"
#include "model/storage/dcx/VoruzaDCXXMPMetadata.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/objects/UUID.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/ImageIO.h"
#include "publish/VoruzaPublishProjectTableItem.h"
#include "publish/VoruzaPublishReplies.h"
#include "publish/VoruzaPublishScreens.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/content/VoruzaPublishUser.h"
#include "publish/kit/VoruzaPublishNavigationController.h"
#include "publish/kit/base/GXFileUtilities.h"
#include "publish/kit/base/GXLocalization.h"
#include "publish/kit/images/GXImageUtilities.h"

#include <array>

namespace {

// Both sharing choices are stored under these keys at the start of an upload, before any request
// goes out, so they outlast the shared specs and even a publish that fails.
constexpr const char kFacebookSharingKey[] = "kVoruzaPublishFacebookSharingWasEnabledForLastPublish";
constexpr const char kTwitterSharingKey[] = "kVoruzaPublishTwitterSharingWasEnabledForLastPublish";
// The Creative Commons site, whose 4.0 deeds the licences name.
constexpr const char kCreativeCommonsDeedHost[] = "creativecommons.org";
// The size of the cropped cover when no cover screen does the cropping. It is the size
// prepareGivenCover asks GXImageUtilities for.
constexpr double kCoverWidth = 404, kCoverHeight = 316;

// The code does double duty: ccLicenseInfoFor matches it against the project's licence and also
// puts it into the deed's path, so it must be spelt as the deed site spells it. The name ends up
// in the rights statement.
struct Licence {
    const char* code;
    const char* name;
};
constexpr std::array<Licence, 6> kLicences{{
    {"by", "Attribution"},
    {"by-sa", "Attribution-ShareAlike"},
    {"by-nd", "Attribution-NoDerivatives"},
    {"by-nc", "Attribution-NonCommercial"},
    {"by-nc-sa", "Attribution-NonCommercial-ShareAlike"},
    {"by-nc-nd", "Attribution-NonCommercial-NoDerivatives"},
}};

using Delegate = std::shared_ptr<VoruzaPublishProjectDelegate>;
using Presenter = std::shared_ptr<ui::ViewController>;
using ProjectPtr = std::shared_ptr<VoruzaPublishProject>;

// Polled at the start of the steps rather than during a request. A cancel heard while an upload is
// in flight therefore takes effect when that upload's answer reaches the next step. Once the
// publish request is out nothing here asks again, and a successful answer finishes as usual.
bool cancelling()
{
    return VoruzaPublish::sharedInstance().isCancellingProjectEditorTask();
}

// Gives a cancelled step the project to report as failed. It is a null value until the draft or
// the loaded project has been stored, and failProjectUpload takes null to mean that there are no
// modules to take out.
ns::Value operatingProjectId()
{
    const auto& project = VoruzaPublish::sharedInstance().operatingProject();
    return project ? project->projectId : ns::Value();
}

// Builds the form in which fields and tags are sent: "ink" and "paper" become "ink|paper". An
// unset list gives an empty string, just as an empty list does.
std::string joined(const std::optional<std::vector<std::string>>& parts)
{
    std::string out;
    for (const std::string& part : parts.value_or(std::vector<std::string>()))
        out += (out.empty() ? "" : "|") + part;
    return out;
}

// Unset modules read as an empty list, so callers can loop or take the size without a check. The
// reference points into the specs, so it must not be kept across a call that sets the modules
// again.
const VoruzaPublishProjectSpecs::Modules& modulesOf(const VoruzaPublishProjectSpecs& specs)
{
    static const VoruzaPublishProjectSpecs::Modules none;
    return specs.projectModules() ? *specs.projectModules() : none;
}

// A page with transparency laid on white: a JPEG has no alpha, and its transparent paper would otherwise turn
// black.
cg::Image overWhite(const cg::Image& image)
{
    // An image without alpha, or a null one, is handed back as it is, which spares opaque pictures
    // a second drawing.
    if (image.isNull() || !cg::hasAlpha(image.format()))
        return image;
    auto context = cg::BitmapContext::create(image.width(), image.height());
    // The white must be laid before the image is drawn, since the drawing blends over what the
    // context already holds.
    context->setFillColor(cg::Color{1, 1, 1, 1});
    context->fillRect({0, 0, double(image.width()), double(image.height())});
    context->drawImage(image, {0, 0, double(image.width()), double(image.height())});
    return context->makeImage();
}

// A JPEG at full quality named by a fresh UUID in the folder, written beside its name and renamed over it, synced.
std::optional<std::string> writeJPEG(const cg::Image& image, const std::string& folder)
{
    // The fresh name lets several pictures and the cover share one folder without overwriting each
    // other.
    const std::string path = folder + "/" + ns::UUID::create().UUIDString() + ".jpg";
    try {
        cg::writeImageFile(overWhite(image), path, cg::ImageType::JPEG, cg::ImageWriteOptions{1.0});
    } catch (const cg::ImageError& error) {
        // A failed write is logged and answered with nothing, leaving the caller to decide: a
        // project picture is left out, while a cover merely goes without its starting file.
        ns::logWarning(std::string("a project image could not be written: ") + error.what());
        return std::nullopt;
    }
    return path;
}

// Used on the host's own record when the editor opens and on the publish's copy later. The format
// is fixed because the pictures and covers prepared here are all written as JPEG.
void setFormat(VoruzaDCXMutableMetadata& record)
{
    record.setPropertyWithPath(*VoruzaDCXMetadataPath::format(), "image/jpeg");
}

// The rights record of one publish, built on a copy of the host's record so a retried publish starts from the
// host's record again.
std::shared_ptr<VoruzaDCXMutableMetadata> rightsRecordFor(const VoruzaPublishProjectSpecs& specs,
                                                          const std::shared_ptr<VoruzaPublishUser>& profile)
{
    // Without a host record there is no rights record at all, even if a licence is chosen. Modules
    // and cover are then uploaded without one.
    if (!specs.metadata())
        return nullptr;
    auto record = specs.metadata()->mutableCopy();
    // Rights, attribution and tags need the XMP interface. A record of another kind is returned as
    // a plain copy with nothing added.
    auto* xmp = dynamic_cast<VoruzaDCXXMPMetadata*>(record.get());
    if (!xmp)
        return record;
    setFormat(*xmp);
    // Attribution hangs on a licence being set, not on its code being known. With an unknown code
    // the statement and the rights mark are left out, but the profile's link and name are still
    // written.
    if (specs.license()) {
        std::string url, name;
        if (VoruzaPublish::sharedInstance().ccLicenseInfoFor(*specs.license(), &url, &name)) {
            xmp->setPropertyWithPath(*VoruzaDCXMetadataPath::rightsMarked(), "True");
            const std::string statement =
                "This work is licensed to the public under the Creative Commons " + name + " license " + url;
            xmp->setLocalizedPropertyWithPath(*VoruzaDCXMetadataPath::usageTerms(), statement);
            xmp->setLocalizedPropertyWithPath(*VoruzaDCXMetadataPath::rights(), statement);
        }
        if (profile && profile->url)
            xmp->setPropertyWithPath(*VoruzaDCXMetadataPath::attributionURL(), profile->url->absoluteString());
        if (profile && profile->displayName)
            xmp->setPropertyWithPath(*VoruzaDCXMetadataPath::attributionName(), *profile->displayName);
    }
    // Tags are written whether or not there is a licence, one entry for each. They are appended,
    // so subjects already in the host's record stay.
    for (const std::string& tag : specs.tags().value_or(std::vector<std::string>()))
        xmp->appendToUnorderedArrayWithPath(
            *VoruzaDCXMetadataPath::createFromSchema(VoruzaDCXMetadata::XMP_NS_DC(), "subject"), tag);
    return record;
}

void writeRightsIntoModules(const VoruzaPublishProjectSpecs& specs, VoruzaDCXMutableMetadata& record)
{
    // Changes the files on disk, so it must run before addImageToProjectDraft reads their bytes.
    // Modules that are not flagged for metadata or have no image path are passed over.
    for (const auto& item : modulesOf(specs)) {
        if (!item->addMetadata || !item->imagePath)
            continue;
        // Each file its own document: the record's copy for it gets a new identifier.
        auto own = record.mutableCopy();
        if (auto* xmp = dynamic_cast<VoruzaDCXXMPMetadata*>(own.get()))
            xmp->assignNewDocumentId();
        ns::ErrorPtr error;
        // A file the record cannot go into is uploaded as it is.
        if (!VoruzaDCXFileMetadata::addMetadata(own, *item->imagePath, &error))
            ns::logWarning("the rights record could not be written into " + *item->imagePath);
    }
}

// The image number counts from zero: for the second of three images the host hears 1 of 3. The
// delegate is held weakly so that this callback adds no owner, and progress is dropped once the
// host is gone.
VoruzaPublishUploadProgress imageProgress(std::weak_ptr<VoruzaPublishProjectDelegate> delegate,
                                          std::uint64_t imageNumber, std::uint64_t totalImages)
{
    return [delegate, imageNumber, totalImages](std::int64_t written, std::int64_t total, std::int64_t expected) {
        if (auto host = delegate.lock())
            host->projectPublishImageUploadBytesWritten(std::uint64_t(written), total, expected, imageNumber,
                                                        totalImages);
    };
}

// The failed answer of a module whose file is gone or unreadable: nothing is uploaded in its place.
std::shared_ptr<VoruzaPublishNetworkResponse> unreadableModule(const std::string& path)
{
    // Dresses a local read failure as a network answer, so failProjectUpload can report it in the
    // same way as a request that failed.
    auto error =
        ns::Error::create("VoruzaPublishErrorDomain", 2,
                          ns::Dictionary::create({{ns::kLocalizedDescriptionKey,
                                                   ns::Value("The module image " + path + " could not be read.")}}));
    return VoruzaPublishNetworkResponse::responseWithSuccess(false, {}, nullptr, ns::Value(), error);
}

// Deletes the modules an edit added, one after another, without waiting to report.
void deleteAddedModules(ns::Value projectId, std::vector<ns::Value> modules, std::size_t from = 0)
{
    // Ends the chain, and also covers an empty list, so a failure before any module was added
    // sends no request.
    if (from >= modules.size())
        return;
    // Copied out first because the list is moved into the callback within the same call. Reading
    // the entry there could find the list already emptied.
    const ns::Value moduleId = modules[from];
    VoruzaPublishProject::deleteModuleOfProjectWithId(
        projectId, moduleId,
        [projectId, modules = std::move(modules), from](const std::shared_ptr<VoruzaPublishNetworkResponse>&) {
            // A module left behind is the network's to keep; the next one is deleted all the same.
            deleteAddedModules(projectId, modules, from + 1);
        });
}

} // namespace

namespace {

// What the caller's specs hold goes into the shared ones; what they leave unset stays.
void copyGivenSpecs(const VoruzaPublishProjectSpecs& specs, VoruzaPublishProjectSpecs& shared)
{
    // The shared specs outlive one opening of the editor, so a field the caller leaves unset keeps
    // its earlier value. Images and metadata are not copied here; the caller of this function
    // deals with them.
    if (specs.title())
        shared.setTitle(specs.title());
    if (specs.projectDescription())
        shared.setProjectDescription(specs.projectDescription());
    if (specs.creativeFields())
        shared.setCreativeFields(specs.creativeFields());
    if (specs.tags())
        shared.setTags(specs.tags());
    if (specs.license())
        shared.setLicense(specs.license());
    if (!specs.matureContent().isNull())
        shared.setMatureContent(specs.matureContent());
    if (!specs.projectId().isNull())
        shared.setProjectId(specs.projectId());
    if (specs.coverImage())
        shared.setCoverImage(specs.coverImage());
    // Zero counts as unset for both option fields, so a caller cannot clear earlier options by
    // passing 0.
    if (specs.resourceOptions() != 0)
        shared.setResourceOptions(specs.resourceOptions());
    if (specs.editingOptions() != 0)
        shared.setEditingOptions(specs.editingOptions());
}

// The given pictures, written as files in the project's folder, are its modules; without any there are none.
void takeInProjectImages(const VoruzaPublishProjectSpecs* specs, VoruzaPublishProjectSpecs& shared,
                         const std::shared_ptr<VoruzaDCXMutableMetadata>& metadata)
{
    // Only pictures that were written get a path. If one of three fails, the project has two
    // modules and the progress total is 2, so paths and modules stay in step.
    std::vector<std::string> paths;
    if (specs && specs->images() && shared.tempDirectory())
        for (const cg::Image& image : *specs->images())
            if (auto path = writeJPEG(image, *shared.tempDirectory()))
                paths.push_back(*path);
    if (!paths.empty()) {
        shared.setProjectImagePaths(paths);
        VoruzaPublishProjectSpecs::Modules modules;
        for (const std::string& path : paths) {
            auto item = VoruzaPublishProjectTableItem::itemWithImagePath(path);
            // Marks the file for writeRightsIntoModules, but only when the host gave a record with
            // this opening.
            item->addMetadata = metadata != nullptr;
            modules.push_back(std::move(item));
        }
        shared.setProjectModules(std::move(modules));
    } else {
        // Clears what an earlier opening may have left in the shared specs, so its pictures are
        // not published again.
        shared.setProjectImagePaths(std::nullopt);
        shared.setProjectModules(std::nullopt);
    }
}

// The given cover, written as a file with the host's record, is the starting one; cropped here where no cover step
// will crop it.
void prepareGivenCover(VoruzaPublishProjectSpecs& shared, const std::shared_ptr<VoruzaDCXMutableMetadata>& metadata)
{
    // Expects the cover image to be set, as the caller has checked. Without a folder, or after a
    // failed write, no starting path is set, but the crop below still works from the image in
    // memory.
    if (shared.tempDirectory())
        if (auto path = writeJPEG(*shared.coverImage(), *shared.tempDirectory())) {
            ns::ErrorPtr error;
            // A cover without the host's record is still a cover.
            if (metadata && !VoruzaDCXFileMetadata::addMetadata(metadata, *path, &error))
                ns::logWarning("the host's metadata could not be written into the cover");
            shared.setStartingCoverImagePath(*path);
        }
    // Marks the given cover as the chosen one, whether or not its file could be written.
    shared.setCoverImageChosenIndex(0);
    shared.setCoverImageSpecsExist(true);
    // Without a cover screen the cover step is passed over as if it were not asked for.
    if (!(shared.editingOptions() & VoruzaPublishProjectEditingOptionCover) ||
        !VoruzaPublishScreens::isRegistered(VoruzaPublishProjectCoverViewControllerClass))
        shared.setCoverImageCropped(
            GXImageUtilities::resizeAndCropFromCenterImage(*shared.coverImage(), {kCoverWidth, kCoverHeight}));
}

// The editor's first screen: that of the first step the options ask for whose screen is registered.
std::shared_ptr<ui::ViewController>
firstProjectEditorScreen(std::int64_t options, const std::shared_ptr<VoruzaPublishProjectDelegate>& delegate)
{
    const VoruzaPublishScreenArguments arguments{ns::Value(), ns::Value(), delegate};
    // The order of this table decides which screen opens. With the cover and info bits set but not
    // the modules bit, the cover screen comes first; if it cannot be made, the info screen is
    // tried.
    const std::pair<VoruzaPublishProjectEditingOption, const char*> steps[] = {
        {VoruzaPublishProjectEditingOptionModules, VoruzaPublishProjectViewControllerClass},
        {VoruzaPublishProjectEditingOptionCover, VoruzaPublishProjectCoverViewControllerClass},
        {VoruzaPublishProjectEditingOptionInfo, VoruzaPublishProjectInfoViewControllerClass},
    };
    for (const auto& [bit, name] : steps) {
        if (!(options & bit))
            continue;
        if (auto screen = VoruzaPublishScreens::makeAs<ui::ViewController>(name, arguments))
            return screen;
        ns::logWarning(std::string("the project editor has no screen ") + name + "; its step is left out");
    }
    // Null tells the caller that there is nothing to edit, and it then publishes at once.
    return nullptr;
}

} // namespace

// Fills the shared specs, prepares the picture files and then either shows the first editor screen
// or goes straight to the upload. Passing no specs is allowed: the shared ones are used as they
// stand, though their modules are cleared.
void VoruzaPublish::continueShowingProjectEditorWithSpecs(const std::shared_ptr<VoruzaPublishProjectSpecs>& specs,
                                                          const std::shared_ptr<ui::ViewController>& presenter,
                                                          const std::shared_ptr<VoruzaPublishProjectDelegate>& delegate)
{
    // A cancel heard while no flow ran must not fail this one.
    cancellingProject_ = false;
    auto shared = VoruzaPublishProjectSpecs::sharedSpecs();
    if (specs)
        copyGivenSpecs(*specs, *shared);
    // Must come before the images and the cover are taken in, since both are written into this
    // folder.
    shared->setTempDirectory(GXFileUtilities::createTemporaryDirectory());
    const auto metadata = specs ? specs->metadata() : nullptr;
    if (metadata) {
        // This changes the host's own record, not a copy. The copy is made later, when
        // rightsRecordFor starts a publish.
        setFormat(*metadata);
        shared->setMetadata(metadata);
    }
    takeInProjectImages(specs.get(), *shared, metadata);
    if (shared->coverImage())
        prepareGivenCover(*shared, metadata);
    VoruzaAnalyticsSDKReporter::trackSharingAction(VoruzaAnalyticsShareTypePublishUXStart,
                                                   VoruzaAnalyticsShareTargetFolivoProject);

    // The first step asked for whose screen is there.
    std::shared_ptr<ui::ViewController> screen = firstProjectEditorScreen(shared->editingOptions(), delegate);
    if (!screen) {
        // With no step asked for, or none whose screen can be made, the upload starts without
        // showing an editor.
        publishProjectWithPresentingViewController(presenter, delegate);
        return;
    }
    auto navigation = VoruzaPublishNavigationController::createWithRootViewController(screen);
    // Held weakly because the root screen keeps the dismiss block while the navigation controller
    // keeps the screen. A strong reference in the block would close a cycle, and neither would be
    // released.
    std::weak_ptr<ui::NavigationController> weakNavigation = navigation;
    std::weak_ptr<VoruzaPublishProjectDelegate> weakDelegate = delegate;
    if (auto dismissable = std::dynamic_pointer_cast<VoruzaPublishDismissable>(screen))
        dismissable->setDismissBlock([weakNavigation, delegate] {
            sharedInstance().dismissPublishNavigationController(weakNavigation.lock(),
                                                                VoruzaPublishActionTypeProjectPublish, delegate);
        });
    presentPublishNavigationController(navigation, presenter, VoruzaPublishActionTypeProjectPublish, delegate);
}

bool VoruzaPublish::ccLicenseInfoFor(const std::string& code, std::string* licenseURL, std::string* licenseName) const
{
    // The match is exact and case-sensitive: "by-sa" gives Attribution-ShareAlike and a path
    // ending in by-sa/4.0/, while "BY-SA" gives false. Either output may be null, and on false
    // both are left untouched.
    for (const Licence& licence : kLicences) {
        if (code != licence.code)
            continue;
        if (licenseURL)
            *licenseURL = std::string("http://") + kCreativeCommonsDeedHost + "/licenses/" + licence.code + "/4.0/";
        if (licenseName)
            *licenseName = licence.name;
        return true;
    }
    return false;
}

void VoruzaPublish::publishProjectWithPresentingViewController(
    const std::shared_ptr<ui::ViewController>& presenter, const std::shared_ptr<VoruzaPublishProjectDelegate>& delegate)
{
    auto specs = VoruzaPublishProjectSpecs::sharedSpecs();
    auto defaults = ns::UserDefaults::standardUserDefaults();
    defaults->setBool(specs->isSharingOnFacebook(), kFacebookSharingKey);
    defaults->setBool(specs->isSharingOnTwitter(), kTwitterSharingKey);
    // A failed write keeps the choice in memory for this run; it is written again at the next upload.
    (void)defaults->synchronize();
    if (cancelling()) {
        // No project has been drafted or loaded in this run, so the id is null and no module is
        // deleted.
        failProjectUpload(nullptr, ns::Value(), delegate);
        return;
    }
    std::weak_ptr<ui::ViewController> weakPresenter = presenter;
    // The rest waits for the profile because the rights record takes its attribution link and name
    // from it.
    retrieveOperatingProfileWithCompletion([weakPresenter, presenter, delegate] {
        auto& kit = sharedInstance();
        auto specs = VoruzaPublishProjectSpecs::sharedSpecs();
        // Starts the list afresh, so a failure in this run cannot delete modules that an earlier
        // one added.
        kit.addedModuleIds_.clear();
        // Kept for the whole run: the modules get it now, and updateProjectDetails puts it into
        // the cover much later.
        kit.rightsRecord_ = rightsRecordFor(*specs, kit.operatingProfile());
        if (kit.rightsRecord_)
            writeRightsIntoModules(*specs, *kit.rightsRecord_);
        // A project id in the specs means an edit, and its absence a new draft. An edit without
        // new modules goes straight to the details and so keeps its old modules. A draft without
        // modules passes through addModuleToProjectDraft, which finds the end at once.
        const bool existing = !specs->projectId().isNull();
        auto answered = [presenter, delegate, existing](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
            auto project = response && response->result ? response->result.modelAs<VoruzaPublishProject>() : nullptr;
            if (!project) {
                failProjectUpload(response, ns::Value(), delegate);
                return;
            }
            // Stored before the next step, so that a cancel from here on can name the project
            // through operatingProjectId.
            sharedInstance().setOperatingProject(project);
            // An edit too sends its new modules first: the old ones go only once all new ones are in, so a
            // failure half-way never leaves the published project stripped.
            if (existing && modulesOf(*VoruzaPublishProjectSpecs::sharedSpecs()).empty())
                updateProjectDetails(project, presenter, delegate);
            else
                addModuleToProjectDraft(project, 0, presenter, delegate);
        };
        if (existing)
            VoruzaPublishProject::projectWithId(specs->projectId(), answered);
        else
            VoruzaPublishProject::startDraftWithCompletion(answered);
        // The host is told once the first request has been issued, without waiting for its answer.
        if (delegate)
            delegate->projectPublishDidStart();
    });
}

void VoruzaPublish::removeModuleFromProject(const std::shared_ptr<VoruzaPublishProject>& project,
                                            std::uint64_t position,
                                            const std::shared_ptr<ui::ViewController>& presenter,
                                            const std::shared_ptr<VoruzaPublishProjectDelegate>& delegate)
{
    // A cancel here stops the remaining deletions. Modules already deleted are not brought back,
    // and the new ones stay, because their ids were forgotten before the removal began.
    if (cancelling()) {
        failProjectUpload(nullptr, operatingProjectId(), delegate);
        return;
    }
    // Walks the list that came with the loaded project, one deletion per position. This relies on
    // that list not shrinking as modules are deleted; if it did, position + 1 would skip one.
    const std::size_t count = project->modules ? project->modules->count() : 0;
    if (position >= count) {
        updateProjectDetails(project, presenter, delegate);
        return;
    }
    sharedInstance().setDeletingModuleId(VoruzaPublishModuleIdentifier(project->modules->objectAtIndex(position)));
    VoruzaPublishProject::deleteModuleOfProjectWithId(
        project->projectId, sharedInstance().deletingModuleId(),
        [project, position, presenter, delegate](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
            if (response && response->isSuccessful())
                removeModuleFromProject(project, position + 1, presenter, delegate);
            else
                failProjectUpload(response, project->projectId, delegate);
        });
}

void VoruzaPublish::addModuleToProjectDraft(const std::shared_ptr<VoruzaPublishProject>& project,
                                            std::uint64_t position,
                                            const std::shared_ptr<ui::ViewController>& presenter,
                                            const std::shared_ptr<VoruzaPublishProjectDelegate>& delegate)
{
    // In an edit, a cancel here also takes back this run's work: failProjectUpload deletes the
    // modules added so far.
    if (cancelling()) {
        failProjectUpload(nullptr, operatingProjectId(), delegate);
        return;
    }
    // With two modules, positions 0 and 1 are uploaded and position 2 ends the walk. One request
    // follows the other's answer, so modules are added in the order of the specs.
    const auto& modules = modulesOf(*VoruzaPublishProjectSpecs::sharedSpecs());
    if (position >= modules.size()) {
        // An edit removes the project's old modules once every new one is in; from then on a failure leaves
        // the new ones, which stand in for the old.
        if (!VoruzaPublishProjectSpecs::sharedSpecs()->projectId().isNull()) {
            sharedInstance().addedModuleIds_.clear();
            removeModuleFromProject(project, 0, presenter, delegate);
        } else
            updateProjectDetails(project, presenter, delegate);
        return;
    }
    // Any type other than an image is sent as an embed, so a new module type would need its own
    // branch here.
    if (modules[position]->type == VoruzaPublishProjectModuleType::Image)
        addImageToProjectDraft(project, position, presenter, delegate);
    else
        addEmbedToProjectDraft(project, position, presenter, delegate);
}

// The shared completion of image and embed uploads, and the one place where the position moves on.
// The first failed module ends the chain, and later ones are not tried.
std::function<void(const std::shared_ptr<VoruzaPublishNetworkResponse>&)>
VoruzaPublish::afterModule(const std::shared_ptr<VoruzaPublishProject>& project, std::uint64_t position,
                           const std::shared_ptr<ui::ViewController>& presenter,
                           const std::shared_ptr<VoruzaPublishProjectDelegate>& delegate)
{
    return [project, position, presenter, delegate](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
        if (response && response->result) {
            // Kept so a failure later in an edit can take this run's modules out again.
            const ns::Value added = VoruzaPublishAddedModuleIdentifier(response->responseObject);
            // An answer without an identifier still counts as added and the chain goes on; there
            // is just no id to remember.
            if (!added.isNull())
                sharedInstance().addedModuleIds_.push_back(added);
            addModuleToProjectDraft(project, position + 1, presenter, delegate);
        } else {
            failProjectUpload(response, project->projectId, delegate);
        }
    };
}

void VoruzaPublish::addImageToProjectDraft(const std::shared_ptr<VoruzaPublishProject>& project, std::uint64_t position,
                                           const std::shared_ptr<ui::ViewController>& presenter,
                                           const std::shared_ptr<VoruzaPublishProjectDelegate>& delegate)
{
    if (cancelling()) {
        failProjectUpload(nullptr, operatingProjectId(), delegate);
        return;
    }
    auto specs = VoruzaPublishProjectSpecs::sharedSpecs();
    const auto& modules = modulesOf(*specs);
    const auto& item = modules.at(position);
    // Its place among the image modules, so it stays below the number of image files.
    std::uint64_t imageNumber = 0;
    // For an image, an embed and an image, position 2 gives image number 1 of 2 in total. The raw
    // position would reach the total and spoil the host's progress.
    for (std::uint64_t i = 0; i < position; ++i)
        if (modules[i]->type == VoruzaPublishProjectModuleType::Image)
            ++imageNumber;
    const std::uint64_t totalImages = specs->projectImagePaths() ? specs->projectImagePaths()->size() : 0;
    std::vector<std::uint8_t> bytes;
    try {
        // Read only now, one file at a time, so the bytes include the rights record written
        // earlier and the pictures are not all held in memory together.
        bytes = cg::readFileBytes(item->imagePath.value_or(std::string()));
    } catch (const cg::ImageError&) {
        failProjectUpload(unreadableModule(item->imagePath.value_or(std::string())), project->projectId, delegate);
        return;
    }
    VoruzaPublishProject::addImageToProjectWithId(project->projectId, ns::Data(std::move(bytes)),
                                                  imageProgress(delegate, imageNumber, totalImages),
                                                  afterModule(project, position, presenter, delegate));
}

// Embeds send their HTML without a progress callback, so the host's image progress skips them.
void VoruzaPublish::addEmbedToProjectDraft(const std::shared_ptr<VoruzaPublishProject>& project, std::uint64_t position,
                                           const std::shared_ptr<ui::ViewController>& presenter,
                                           const std::shared_ptr<VoruzaPublishProjectDelegate>& delegate)
{
    if (cancelling()) {
        failProjectUpload(nullptr, operatingProjectId(), delegate);
        return;
    }
    const auto& item = modulesOf(*VoruzaPublishProjectSpecs::sharedSpecs()).at(position);
    VoruzaPublishProject::addEmbedToProjectWithId(project->projectId, item->html.value_or(std::string()),
                                                  afterModule(project, position, presenter, delegate));
}

void VoruzaPublish::updateProjectDetails(const std::shared_ptr<VoruzaPublishProject>& project,
                                         const std::shared_ptr<ui::ViewController>& presenter,
                                         const std::shared_ptr<VoruzaPublishProjectDelegate>& delegate)
{
    // Reached from three sides: a draft whose modules are in, an edit whose old modules are gone,
    // and an edit that brought no modules.
    if (cancelling()) {
        failProjectUpload(nullptr, operatingProjectId(), delegate);
        return;
    }
    auto specs = VoruzaPublishProjectSpecs::sharedSpecs();
    VoruzaPublishProject::Details details;
    details.title = specs->title();
    details.fields = joined(specs->creativeFields());
    details.tags = joined(specs->tags());
    details.license = specs->license();
    details.matureContent = specs->matureContent();
    details.description = specs->projectDescription();
    // The cover is encoded in memory from the cropped image, not read from the starting file. If
    // there is none, the details go out without a cover.
    if (specs->coverImageCropped()) {
        ns::Data cover(cg::encodeImage(*specs->coverImageCropped(), cg::ImageType::JPEG, cg::ImageWriteOptions{1.0}));
        // Needed because the crop is encoded afresh and carries no metadata yet. Without a host
        // record there is nothing to add.
        if (const auto& record = sharedInstance().rightsRecord_)
            cover = VoruzaDCXFileMetadata::addMetadata(record, cover);
        details.coverImage = std::move(cover);
    }
    std::weak_ptr<VoruzaPublishProjectDelegate> weakDelegate = delegate;
    VoruzaPublishProject::updateProjectWithId(
        project->projectId, details,
        [weakDelegate](std::int64_t written, std::int64_t total, std::int64_t expected) {
            if (auto host = weakDelegate.lock())
                host->projectPublishCoverImageUploadBytesWritten(std::uint64_t(written), total, expected);
        },
        [project, presenter, delegate](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
            if (!response || !response->isSuccessful()) {
                failProjectUpload(response, project->projectId, delegate);
                return;
            }
            // An edited project skips the publish request and finishes here; a draft still has to
            // be published.
            if (!VoruzaPublishProjectSpecs::sharedSpecs()->projectId().isNull())
                finishProjectUpload(project, presenter, delegate);
            else
                publishProject(project, presenter, delegate);
        });
}

void VoruzaPublish::publishProject(const std::shared_ptr<VoruzaPublishProject>& project,
                                   const std::shared_ptr<ui::ViewController>& presenter,
                                   const std::shared_ptr<VoruzaPublishProjectDelegate>& delegate)
{
    if (cancelling()) {
        failProjectUpload(nullptr, operatingProjectId(), delegate);
        return;
    }
    // The last request of a new project. If it fails, the draft's id is passed on so the error
    // handler can deal with that draft.
    VoruzaPublishProject::publishProjectWithId(
        project->projectId,
        [project, presenter, delegate](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
            if (response && response->isSuccessful())
                finishProjectUpload(project, presenter, delegate);
            else
                failProjectUpload(response, project->projectId, delegate);
        });
}

// The single way out for failures and cancels. The response is null for a cancel, and the project
// id is null when no project was reached.
void VoruzaPublish::failProjectUpload(const std::shared_ptr<VoruzaPublishNetworkResponse>& response,
                                      const ns::Value& projectId,
                                      const std::shared_ptr<VoruzaPublishProjectDelegate>& delegate)
{
    auto& kit = sharedInstance();
    // An edited project keeps what it had: the modules this run added go again. A draft goes whole in the
    // handler.
    if (!projectId.isNull() && !VoruzaPublishProjectSpecs::sharedSpecs()->projectId().isNull())
        deleteAddedModules(projectId, kit.addedModuleIds_);
    // The deletions above got their own copy of the list, so clearing it here does not cut them
    // short, and the next run starts with none of these ids.
    kit.addedModuleIds_.clear();
    kit.rightsRecord_.reset();
    handleProjectUploadError(response, projectId, delegate);
}

void VoruzaPublish::finishProjectUpload(const std::shared_ptr<VoruzaPublishProject>& project,
                                        const std::shared_ptr<ui::ViewController>& presenter,
                                        const std::shared_ptr<VoruzaPublishProjectDelegate>& delegate)
{
    // Forgets the ids before sharing starts, so a later failure cannot take modules out of a
    // project that is already complete. The rights record belongs to this one run and goes with
    // them.
    sharedInstance().addedModuleIds_.clear();
    sharedInstance().rightsRecord_.reset();
    shareProjectIfNecessary(project, presenter, delegate);
}
