#include "publish/base/content/VoruzaPublishCalls.h"
#include "publish/base/content/VoruzaPublishCollection.h"
#include "publish/base/parts/VoruzaPublishComment.h"
#include "publish/base/content/VoruzaPublishContent.h"

#include "model/publish/VoruzaPublishKeyPathReaders.h"
#include "platform/security/Random.h"

using namespace voruza_publish_calls;

namespace {

VoruzaPublishMapping fullProject()
{
    return [](const ns::Value& json) {
        return VoruzaPublishResult(VoruzaPublishProject::objectFromSingleProjectJson(json));
    };
}

ns::DictionaryPtr detailParameters(const VoruzaPublishProject::Details& details)
{
    auto params = ns::Dictionary::create();
    if (details.title)
        params->setObject(ns::Value(*details.title), "title");
    if (details.fields)
        params->setObject(ns::Value(*details.fields), "fields");
    if (details.tags)
        params->setObject(ns::Value(*details.tags), "tags");
    if (details.license)
        params->setObject(ns::Value(*details.license), "license");
    if (!details.matureContent.isNull())
        params->setObject(details.matureContent, "mature_content");
    if (details.description)
        params->setObject(ns::Value(*details.description), "description");
    return params;
}

} // namespace

void VoruzaPublishProject::projectsSearchWithParams(const ns::DictionaryPtr& params, VoruzaPublishCompletion completion)
{
    VoruzaPublishAPIClient::request(makeCall("GET", VoruzaPublishAPIProjects, VoruzaPublishReplyShape::Array,
                                             "projects", VoruzaPublishMappingOf<VoruzaPublishProject>(),
                                             VoruzaPublishSignIn::NotRequired, params),
                                    std::move(completion));
}

void VoruzaPublishProject::projectWithId(const ns::Value& projectId, VoruzaPublishCompletion completion)
{
    VoruzaPublishAPIClient::request(makeCall("GET", pathFor(VoruzaPublishAPIProject, {projectId}),
                                             VoruzaPublishReplyShape::Object, "project", fullProject()),
                                    std::move(completion));
}

void VoruzaPublishProject::projectsWithIds(const std::vector<ns::Value>& projectIds, VoruzaPublishCompletion completion)
{
    auto client = VoruzaPublishAPIClient::sharedClient();
    std::vector<ns::HTTPRequestOperationPtr> operations;
    bool everyPath = true;
    for (const auto& id : projectIds) {
        auto path = pathFor(VoruzaPublishAPIProject, {id});
        if (!path) {
            // An identifier that is no segment asks for nothing and counts as a project that did not load.
            everyPath = false;
            continue;
        }
        operations.push_back(
            VoruzaPublishJSONRequestOperation::create(client->requestWithMethod("GET", *path, nullptr)));
    }
    client->enqueueBatchOfHTTPRequestOperations(
        operations, nullptr, [completion, everyPath](const std::vector<ns::HTTPRequestOperationPtr>& done) {
            if (!completion)
                return;
            std::vector<VoruzaPublishModelPtr> projects;
            for (const auto& operation : done) {
                auto json = std::dynamic_pointer_cast<ns::JSONRequestOperation>(operation);
                const auto reply = json ? json->responseJSON() : std::nullopt;
                if (!reply || operation->error())
                    continue;
                auto project =
                    VoruzaPublishProject::objectFromSingleProjectJson(VoruzaPublishValueForKeyPath(*reply, "project"));
                if (project && VoruzaPublishIntegerValue(project->projectId) >= 1)
                    projects.push_back(project);
            }
            const bool all = everyPath && projects.size() == done.size();
            completion(VoruzaPublishNetworkResponse::responseWithSuccess(
                all, VoruzaPublishResult(std::move(projects)), done.empty() ? nullptr : done.front(), {}, nullptr));
        });
}

void VoruzaPublishProject::randomProjectWithCompletion(VoruzaPublishCompletion completion)
{
    const auto bytes = sec::randomBytes(4);
    const std::uint32_t number = std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 |
                                 std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24;
    auto params = ns::Dictionary::create({{"page", ns::Value(long(number % 400))}, {"per_page", ns::Value(1)}});
    VoruzaPublishAPIClient::request(makeCall("GET", VoruzaPublishAPIProjects, VoruzaPublishReplyShape::Array,
                                             "projects", VoruzaPublishMappingOf<VoruzaPublishProject>(),
                                             VoruzaPublishSignIn::NotRequired, params),
                                    [completion](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
                                        if (!completion)
                                            return;
                                        if (response->successful) {
                                            const auto* projects = response->result.models();
                                            if (!projects || projects->empty()) {
                                                // An empty page: unsuccessful, yet no error.
                                                response->successful = false;
                                                response->result = {};
                                            } else {
                                                response->result = VoruzaPublishResult(projects->front());
                                            }
                                        }
                                        completion(response);
                                    });
}

void VoruzaPublishProject::commentsForProjectWithId(const ns::Value& projectId, const ns::Value& page,
                                                    const ns::DictionaryPtr& params, VoruzaPublishCompletion completion)
{
    auto parameters = copyOf(params);
    parameters->setObject(page, "page");
    VoruzaPublishAPIClient::request(makeCall("GET", pathFor(VoruzaPublishAPIProjectComments, {projectId}),
                                             VoruzaPublishReplyShape::Array, "comments",
                                             VoruzaPublishMappingOf<VoruzaPublishComment>(),
                                             VoruzaPublishSignIn::NotRequired, parameters),
                                    std::move(completion));
}

void VoruzaPublishProject::projectHTMLWithId(const ns::Value& projectId, CreativeIndex creativeIndex,
                                             VoruzaPublishCompletion completion)
{
    auto parameters =
        creativeIndex == CreativeIndex::Yes ? ns::Dictionary::create({{"talent", ns::Value(1)}}) : nullptr;
    VoruzaPublishAPIClient::request(makeCall("GET", pathFor(VoruzaPublishPrivateAPIProjectHTML, {projectId}),
                                             VoruzaPublishReplyShape::Object, "project", fullProject(),
                                             VoruzaPublishSignIn::NotRequired, parameters),
                                    std::move(completion));
}

void VoruzaPublishProject::userCollectionsContainingProjectWithId(const ns::Value& projectId,
                                                                  VoruzaPublishCompletion completion)
{
    VoruzaPublishAPIClient::request(
        makeCall("GET", pathFor(VoruzaPublishAPIProjectCollections, {projectId}), VoruzaPublishReplyShape::Array,
                 "collections", VoruzaPublishMappingOf<VoruzaPublishCollection>(), VoruzaPublishSignIn::Required),
        std::move(completion));
}

void VoruzaPublishProject::viewProjectWithId(const ns::Value& projectId, VoruzaPublishCompletion completion)
{
    VoruzaPublishAPIClient::request(makeCall(
                                        "POST", pathFor(VoruzaPublishAPIProjectAppreciated, {projectId}),
                                        VoruzaPublishReplyShape::Any, std::nullopt,
                                        [](const ns::Value& reply) { return VoruzaPublishResult(reply); },
                                        VoruzaPublishSignIn::Required),
                                    std::move(completion));
}

void VoruzaPublishProject::appreciateProjectWithId(const ns::Value& projectId, VoruzaPublishCompletion completion)
{
    VoruzaPublishAPIClient::request(flagCall("POST", pathFor(VoruzaPublishAPIProjectAppreciate, {projectId})),
                                    std::move(completion));
}

void VoruzaPublishProject::postComment(const std::string& comment, const ns::Value& projectId,
                                       VoruzaPublishCompletion completion)
{
    VoruzaPublishAPIClient::request(flagCall("POST", pathFor(VoruzaPublishAPIProjectComments, {projectId}), "valid",
                                             VoruzaPublishFlagResult::Boolean,
                                             ns::Dictionary::create({{"comment", ns::Value(comment)}})),
                                    std::move(completion));
}

void VoruzaPublishProject::deleteCommentWithId(const ns::Value& commentId, const ns::Value& projectId,
                                               VoruzaPublishCompletion completion)
{
    // The comment goes in as its decimal integer.
    const ns::Value number(std::int64_t(VoruzaPublishIntegerValue(commentId)));
    VoruzaPublishAPIClient::request(flagCall("DELETE", pathFor(VoruzaPublishAPIProjectComment, {projectId, number})),
                                    std::move(completion));
}

void VoruzaPublishProject::startDraftWithCompletion(VoruzaPublishCompletion completion)
{
    VoruzaPublishAPIClient::request(makeCall("POST", VoruzaPublishAPIProjectEditor, VoruzaPublishReplyShape::Object,
                                             "project", fullProject(), VoruzaPublishSignIn::Required),
                                    std::move(completion));
}

void VoruzaPublishProject::startDraftWithDetails(const Details& details, VoruzaPublishUploadProgress progress,
                                                 VoruzaPublishCompletion completion)
{
    // The key is checked: a reply without "project" is unsuccessful, where an unchecked one asked for the
    // editor of no project.
    sendUpload(makeCall("POST", VoruzaPublishAPIProjectEditor, VoruzaPublishReplyShape::Object, "project",
                        VoruzaPublishMappingOf<VoruzaPublishProject>(), VoruzaPublishSignIn::Required,
                        detailParameters(details)),
               details.coverImage, std::move(progress), std::move(completion));
}

void VoruzaPublishProject::updateProjectWithId(const ns::Value& projectId, const Details& details,
                                               VoruzaPublishUploadProgress progress, VoruzaPublishCompletion completion)
{
    auto call = flagCall("PUT", pathFor(VoruzaPublishAPIProjectEditProject, {projectId}), "updated",
                         VoruzaPublishFlagResult::None, detailParameters(details));
    sendUpload(std::move(call), details.coverImage, std::move(progress), std::move(completion));
}

void VoruzaPublishProject::addImageToProjectWithId(const ns::Value& projectId, const ns::Data& image,
                                                   VoruzaPublishUploadProgress progress,
                                                   VoruzaPublishCompletion completion)
{
    auto call = makeCall(
        "POST", pathFor(VoruzaPublishAPIProjectEditProjectModules, {projectId}), VoruzaPublishReplyShape::Any,
        std::nullopt,
        [](const ns::Value& reply) {
            auto address = VoruzaPublishURLKeyPathNilIfNull(reply, "module.url");
            return address ? VoruzaPublishResult(ns::Value(address->absoluteString())) : VoruzaPublishResult();
        },
        VoruzaPublishSignIn::Required, ns::Dictionary::create({{"type", ns::Value("image")}}));
    sendUpload(std::move(call), image, std::move(progress), std::move(completion));
}

void VoruzaPublishProject::addEmbedToProjectWithId(const ns::Value& projectId, const std::string& html,
                                                   VoruzaPublishCompletion completion)
{
    VoruzaPublishAPIClient::request(
        makeCall(
            "POST", pathFor(VoruzaPublishAPIProjectEditProjectModules, {projectId}), VoruzaPublishReplyShape::Object,
            "module", [](const ns::Value& module) { return VoruzaPublishResult(module); },
            VoruzaPublishSignIn::Required,
            ns::Dictionary::create({{"type", ns::Value("embed")}, {"html", ns::Value(html)}})),
        std::move(completion));
}

void VoruzaPublishProject::deleteModuleOfProjectWithId(const ns::Value& projectId, const ns::Value& moduleId,
                                                       VoruzaPublishCompletion completion)
{
    VoruzaPublishAPIClient::request(
        flagCall("DELETE", pathFor(VoruzaPublishAPIProjectEditProjectModule, {projectId, moduleId}), "status"),
        std::move(completion));
}

void VoruzaPublishProject::publishProjectWithId(const ns::Value& projectId, VoruzaPublishCompletion completion)
{
    VoruzaPublishAPIClient::request(flagCall("PUT", pathFor(VoruzaPublishAPIProjectEditProject, {projectId}), "updated",
                                             VoruzaPublishFlagResult::None,
                                             ns::Dictionary::create({{"published", ns::Value(1)}})),
                                    std::move(completion));
}

void VoruzaPublishProject::unpublishProjectWithId(const ns::Value& projectId, VoruzaPublishCompletion completion)
{
    VoruzaPublishAPIClient::request(flagCall("PUT", pathFor(VoruzaPublishAPIProjectEditProject, {projectId}), "updated",
                                             VoruzaPublishFlagResult::None,
                                             ns::Dictionary::create({{"published", ns::Value(0)}})),
                                    std::move(completion));
}

void VoruzaPublishProject::deleteProjectWithId(const ns::Value& projectId, VoruzaPublishCompletion completion)
{
    VoruzaPublishAPIClient::request(
        flagCall("DELETE", pathFor(VoruzaPublishAPIProjectEditProject, {projectId}), "deleted"), std::move(completion));
}
