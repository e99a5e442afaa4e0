#pragma once

#include "model/publish/VoruzaPublishBaseModel.h"
#include "model/publish/VoruzaPublishNetworkResponse.h"

#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// A person or place on the portfolio network.
class VoruzaPublishProfile : public VoruzaPublishBaseModel {
public:
    std::string archiveClassName() const override { return "VoruzaPublishProfile"; }

    std::optional<std::int64_t> uniqueID;
    std::optional<std::string> displayName;
    std::optional<std::string> location;
    std::optional<ns::URL> avatarURL;
    std::optional<std::string> website;
};

class VoruzaPublishUser : public VoruzaPublishProfile {
public:
    using Completion = std::function<void(const std::shared_ptr<VoruzaPublishNetworkResponse>&)>;

    std::string archiveClassName() const override { return "VoruzaPublishUser"; }

    static std::shared_ptr<VoruzaPublishUser> create() { return std::make_shared<VoruzaPublishUser>(); }
    // Always a new person, each field read from the user record by the readers' rules; a field the record
    // lacks (or a record that is no dictionary) stays empty. Web addresses are kept only when http or https.
    static std::shared_ptr<VoruzaPublishUser> objectFromJson(const ns::Value& json);
    // The archive holds the person's identity and names, so an archived owner reads back as the same person.
    static void registerArchiveClass();
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    std::shared_ptr<const ns::Coding> copyObject() const override;

    // The signed-in person's record, called back on the main queue. Not signed in: nothing is called.
    // Without an account identifier: an empty unsuccessful response.
    static void meWithCompletion(Completion completion);
    // A person by user id or user name, called back on the main queue; the result is empty when the network
    // has no such person. The identifier is one escaped segment of the user path; an empty, "." or ".."
    // identifier asks nothing and gets an empty unsuccessful response, as does any identifier until the
    // portfolio client installs its service.
    static void userWithIdentifier(const std::string& identifier, Completion completion);
    // "/v2/users/<identifier>", the identifier escaped as one path segment; none for an empty, "." or ".."
    // identifier, which would name another resource.
    [[nodiscard]] static std::optional<std::string> userPathWithIdentifier(const std::string& identifier);

    std::optional<std::string> occupation;
    std::optional<std::string> company;
    bool isFollowing = false;
    // The person's handle on the network.
    std::optional<std::string> uniqueName;
    std::optional<std::string> firstName, lastName;
    std::optional<std::string> city, state, country;
    std::optional<ns::Date> createdDate;
    // The person's page on the network.
    std::optional<ns::URL> url;
    ns::ArrayPtr fields;
    // Numbers, or the reply's text as it came.
    ns::Value numFollowers{0}, numFollowing{0}, numAppreciations{0}, numComments{0}, numViews{0};
};

// The requests behind meWithCompletion and userWithIdentifier, installed by the portfolio client (or a test). It is
// asked only for a signed-in person with an account identifier; its answers may come on any thread.
class VoruzaPublishUserService {
public:
    virtual ~VoruzaPublishUserService() = default;
    virtual void me(const std::string& voruzaID, VoruzaPublishUser::Completion completion) = 0;
    // A GET of that user path past the local URL cache; the result is the reply's "user", empty when it has none.
    virtual void user(const std::string& path, VoruzaPublishUser::Completion completion) = 0;

    static std::shared_ptr<VoruzaPublishUserService> shared();
    static void setShared(std::shared_ptr<VoruzaPublishUserService> service);
};
