#include "publish/VoruzaPublishSpecs.h"

#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/files/UserDefaults.h"
#include "publish/VoruzaPublishAccountStore.h"
#include "publish/VoruzaPublishPhotoEditor.h"
#include "publish/base/parts/VoruzaPublishFunctions.h"
#include "publish/base/content/VoruzaPublishUser.h"

#include <algorithm>
#include <cctype>

namespace {

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool sameText(const std::optional<std::string>& shared, const std::optional<std::string>& user)
{
    return shared && user && *shared == *user;
}

} // namespace

void VoruzaPublishSharingSpecs::resetSharing(const char* facebookDefault, const char* twitterDefault)
{
    auto defaults = ns::UserDefaults::standardUserDefaults();
    const auto& store = VoruzaPublishAccountStore::sharedAccountStore();
    facebookAccount_ = defaults->boolForKey(facebookDefault)
                           ? store.preferredAccountWithTypeIdentifier(VoruzaPublishAccountTypeIdentifierFacebook)
                           : nullptr;
    sharingOnFacebook_ = facebookAccount_ != nullptr;
    twitterAccount_ = defaults->boolForKey(twitterDefault)
                          ? store.preferredAccountWithTypeIdentifier(VoruzaPublishAccountTypeIdentifierTwitter)
                          : nullptr;
    sharingOnTwitter_ = twitterAccount_ != nullptr;
}

VoruzaPublishProjectSpecs::VoruzaPublishProjectSpecs()
{
    resetSpecs();
}

std::shared_ptr<VoruzaPublishProjectSpecs> VoruzaPublishProjectSpecs::create()
{
    return std::shared_ptr<VoruzaPublishProjectSpecs>(new VoruzaPublishProjectSpecs());
}

std::shared_ptr<VoruzaPublishProjectSpecs> VoruzaPublishProjectSpecs::sharedSpecs()
{
    static const auto shared = create();
    return shared;
}

void VoruzaPublishProjectSpecs::resetSpecs()
{
    images_.reset();
    coverImage_.reset();
    title_.reset();
    projectDescription_.reset();
    creativeFields_.reset();
    tags_.reset();
    license_ = std::string("by-nc");
    matureContent_ = ns::Value(std::int64_t(0));
    resourceOptions_ = 15;
    editingOptions_ = 14;
    metadata_.reset();
    projectId_ = ns::Value();
    coverImageCropped_.reset();
    visibility_ = VoruzaPublishPrivacyLevelToString(VoruzaPublishPrivacyLevel::Public);
    if (tempDirectory_ && !tempDirectory_->empty())
        // The folder may be gone already; the path is forgotten either way.
        (void)ns::FileManager::defaultManager()->removeItemAtPath(*tempDirectory_);
    tempDirectory_.reset();
    projectImagePaths_.reset();
    projectModules_.reset();
    resetSharing("kVoruzaPublishFacebookSharingWasEnabledForLastPublish",
                 "kVoruzaPublishTwitterSharingWasEnabledForLastPublish");
    coverImageChosenIndex_ = kVoruzaPublishProjectCoverNoChosenIndex;
    coverImageSpecsExist_ = false;
    coverImagePaths_ = ns::Array::create();
    coverImageZoomScale_ = -1.0;
    coverImageContentOffset_ = kVoruzaPublishProjectCoverInvalidOffsetPoint;
    startingCoverImagePath_.reset();
}

VoruzaPublishWIPSpecs::VoruzaPublishWIPSpecs()
{
    resetSpecs();
}

std::shared_ptr<VoruzaPublishWIPSpecs> VoruzaPublishWIPSpecs::create()
{
    return std::shared_ptr<VoruzaPublishWIPSpecs>(new VoruzaPublishWIPSpecs());
}

std::shared_ptr<VoruzaPublishWIPSpecs> VoruzaPublishWIPSpecs::sharedSpecs()
{
    static const auto shared = create();
    return shared;
}

void VoruzaPublishWIPSpecs::resetSpecs()
{
    image_.reset();
    title_.reset();
    wipDescription_.reset();
    tags_.reset();
    matureContent_ = ns::Value(std::int64_t(0));
    originalWIPId_ = ns::Value();
    metadata_.reset();
    workInProgressId_ = ns::Value();
    revisionId_ = ns::Value();
    wipImage_.reset();
    // The preview step is offered only with a photo editor to edit in.
    editingOptions_ = VoruzaPublishPhotoEditor::isEditorPresent()
                          ? VoruzaPublishWIPEditingOptionPreview | VoruzaPublishWIPEditingOptionDetails
                          : VoruzaPublishWIPEditingOptionDetails;
    resetSharing("kVoruzaPublishWIPFacebookSharingWasEnabledForLastPublish",
                 "kVoruzaPublishWIPTwitterSharingWasEnabledForLastPublish");
}

VoruzaPublishProfileSpecs::VoruzaPublishProfileSpecs()
{
    resetSpecs();
}

std::shared_ptr<VoruzaPublishProfileSpecs> VoruzaPublishProfileSpecs::create()
{
    return std::shared_ptr<VoruzaPublishProfileSpecs>(new VoruzaPublishProfileSpecs());
}

std::shared_ptr<VoruzaPublishProfileSpecs> VoruzaPublishProfileSpecs::sharedSpecs()
{
    static const auto shared = create();
    return shared;
}

void VoruzaPublishProfileSpecs::resetSpecs()
{
    uniqueID_ = ns::Value();
    avatar_.reset();
    avatarURL_.reset();
    firstName_.reset();
    lastName_.reset();
    occupation_.reset();
    company_.reset();
    country_.reset();
    state_.reset();
    city_.reset();
    website_.reset();
    cameraCaptureSessionPreset_ = kVoruzaPublishCaptureSessionPresetMedium;
}

void VoruzaPublishProfileSpecs::setWebsite(std::optional<std::string> value)
{
    const std::string test = lowered(value.value_or(""));
    const bool keep =
        test.empty() || test.rfind("http://", 0) == 0 || test.rfind("https://", 0) == 0 || test.rfind("www.", 0) == 0;
    website_ = keep ? std::move(value) : std::optional<std::string>("http://" + *value);
}

bool VoruzaPublishProfileSpecs::isProfileEqualToProfileOfUser(const VoruzaPublishUser& user) const
{
    // Always the shared record's fields, whichever record is asked.
    const auto& shared = *sharedSpecs();
    return sameText(shared.firstName_, user.firstName) && sameText(shared.lastName_, user.lastName) &&
           sameText(shared.occupation_, user.occupation) && sameText(shared.company_, user.company) &&
           sameText(shared.country_, user.country) && sameText(shared.state_, user.state) &&
           sameText(shared.city_, user.city) && sameText(shared.website_, user.website);
}
