#pragma once

#include <memory>
#include <string>

// The platform's account-type identifiers of the two social networks.
inline constexpr const char VoruzaPublishAccountTypeIdentifierFacebook[] = "com.apple.facebook";
inline constexpr const char VoruzaPublishAccountTypeIdentifierTwitter[] = "com.apple.twitter";

// A system social account the publish flows post with.
class VoruzaPublishSocialAccount {
public:
    virtual ~VoruzaPublishSocialAccount() = default;
    virtual std::string accountTypeIdentifier() const = 0;
    virtual std::string username() const = 0;
};

// The social accounts the publish flows may post with. The desktop keeps no system social accounts, so there is
// never a preferred one; the Facebook application id is kept for the sharing step. Main thread.
class VoruzaPublishAccountStore {
public:
    static VoruzaPublishAccountStore& sharedAccountStore();

    const std::string& facebookAppId() const { return facebookAppId_; }
    void setFacebookAppId(std::string id) { facebookAppId_ = std::move(id); }
    // The account the user chose last for the type; none here.
    [[nodiscard]] std::shared_ptr<VoruzaPublishSocialAccount>
    preferredAccountWithTypeIdentifier(const std::string& typeIdentifier) const;

private:
    std::string facebookAppId_;
};
