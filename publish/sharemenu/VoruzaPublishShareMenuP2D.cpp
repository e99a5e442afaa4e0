#include "publish/sharemenu/VoruzaPublishShareMenuP2D.h"

#include "model/assets/VoruzaAssetMimeTypes.h"
#include "model/assets/psd/files/VoruzaAssetPSDFile.h"
#include "model/assets/psd/composites/VoruzaPSDComposite.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/network/VoruzaAnalyticsSDKReporter.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaCloudEndpoint.h"
#include "model/network/VoruzaCloudManager.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "model/storage/VoruzaNotificationSession.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/VoruzaStorageSession.h"
#include "model/storage/base/VoruzaDCXError.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/base/VoruzaStorageUtils.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/objects/UUID.h"
#include "platform/foundation/objects/Value.h"
#include "platform/graphics/ImageIO.h"
#include "platform/net/SynchronousRequest.h"
#include "platform/security/VendorIdentifier.h"
#include "publish/sharemenu/VoruzaPublishShareMenuSupport.h"

using voruzapublishsharemenu::imageOf;
using voruzapublishsharemenu::valueOf;

namespace {

using Target = VoruzaPublishShareMenuPushTarget;
const char* const kNotificationsPath = "/vqn/v1/notifications";

void onMain(std::function<void()> step)
{
    ns::RunLoop::main().performBlock(std::move(step), ns::RunLoopMode::Common);
}

// An answer outside 200-299 as an error of the notification service, carrying the status.
ns::ErrorPtr statusError(long status)
{
    return ns::Error::create(
        VoruzaNetworkErrorDomain, 0,
        ns::Dictionary::create({{"VoruzaNetworkHTTPStatusCodeKey", ns::Value(std::int64_t(status))},
                                {"VoruzaErrorDetailsStringKey",
                                 ns::Value("the notification service answered " + std::to_string(status))}}));
}

} // namespace

VoruzaPublishShareMenuP2DAction::VoruzaPublishShareMenuP2DAction(const std::string& destination)
    : VoruzaPublishShareMenuSendingAction(destination, "IDS_SHARE_MENU_ERROR_TITLE_NO_NETWORK_FOR_PUSH_TO_DESKTOP",
                                          "IDS_SHARE_MENU_PUSH_TO_DESKTOP_MULTIPLE_PUSH_ERROR_MESSAGE")
{
}

VoruzaPublishShareMenuPushTarget VoruzaPublishShareMenuP2DAction::target() const
{
    return destination() == kVoruzaPublishShareMenuDestinationPushToTamsor ? Target::Tamsor : Target::Linovar;
}

void VoruzaPublishShareMenuP2DAction::sendItem(const VoruzaPublishShareItem& item,
                                               const VoruzaPublishShareMenuResponderPtr& responder)
{
    VoruzaPublishShareMenuP2DCommand::pushToDesktop(item, target(), responder);
}

void VoruzaPublishShareMenuP2DCommand::pushToDesktop(const VoruzaPublishShareItem& item,
                                                     VoruzaPublishShareMenuPushTarget openIn,
                                                     const VoruzaPublishShareMenuResponderPtr& responder)
{
    const auto name = valueOf<std::string>(item, kVoruzaPublishShareMenuItemKeyName);
    const auto image = imageOf(item);
    const std::any* data = voruzapublishsharemenu::find(item, kVoruzaPublishShareMenuItemKeyData);
    if (!name || (!image && !data)) {
        auto error = pushNotificationError();
        presentError(error);
        if (responder)
            responder->fault(error);
        return;
    }
    std::optional<ns::Data> bytes;
    CompositePtr composite;
    std::string type, fileName;
    if (image) {
        try {
            const auto png = cg::encodeImage(*image, cg::ImageType::PNG);
            bytes = ns::Data(png.data(), png.size());
        } catch (const std::exception& e) {
            // A page the encoder refuses fails this item like an upload would.
            ns::logError(std::string("push to desktop: the page does not encode as PNG: ") + e.what());
        }
        type = kVoruzaMimeTypePNG;
        fileName = *name + ".png";
    } else {
        type = valueOf<std::string>(item, kVoruzaPublishShareMenuItemKeyDataType).value_or(std::string());
        fileName = *name + "." +
                   valueOf<std::string>(item, kVoruzaPublishShareMenuItemKeyDataExtension).value_or(std::string());
        if (type == kVoruzaMimeTypeTamsor)
            composite = valueOf<CompositePtr>(item, kVoruzaPublishShareMenuItemKeyData).value_or(nullptr);
        else
            bytes = valueOf<ns::Data>(item, kVoruzaPublishShareMenuItemKeyData);
    }
    if (!bytes && !composite) {
        auto error = pushNotificationError();
        presentError(error);
        if (responder)
            responder->fault(error);
        return;
    }
    const std::string uploadId = VoruzaStorageUtils::generateUuid();
    const std::string path = "temp/" + uploadId;
    Done completion = [uploadId, fileName, type, openIn, responder](const ns::ErrorPtr& error) {
        if (error) {
            onMain([error, responder] {
                presentError(pushNotificationError());
                if (responder)
                    responder->fault(error);
            });
            return;
        }
        sendNotificationRequest(uploadId, fileName, type, openIn, responder);
    };
    if (composite)
        pushPSDCompositeToDesktop(path, composite, std::move(completion));
    else
        pushFlatFileToDesktop(path, type, *bytes, std::move(completion));
}

void VoruzaPublishShareMenuP2DCommand::pushFlatFileToDesktop(const std::string& path, const std::string& itemType,
                                                             const ns::Data& data, Done completion)
{
    auto cloud = VoruzaCloudManager::sharedManager()->defaultCloud();
    auto session = cloud ? std::dynamic_pointer_cast<VoruzaStorageSession>(cloud->sessionForService(4)) : nullptr;
    if (!session) {
        completion(VoruzaStorageErrorUtils::ErrorWithCode(VoruzaAssetErrorUnexpectedResponse, VoruzaAssetErrorDomain,
                                                          std::string("no cloud storage")));
        return;
    }
    auto resource = VoruzaStorageResourceItem::resourceFromHref(path);
    resource->setType(itemType);
    const ns::URLRequest request = session->requestFor(*resource, "PUT", std::nullopt, true, std::nullopt, false);
    (void)session->getResponseFor(
        request, std::nullopt, data, 0, [completion](const VoruzaStorageSession::ResponsePtr& response) {
            const long status = response ? response->statusCode() : 0;
            if (!response || response->error() || status < 200 || status > 299)
                completion(VoruzaStorageSession::errorFromResponse(response, std::nullopt, std::nullopt));
            else
                completion(nullptr);
        }); // the outcome arrives through the handler
}

void VoruzaPublishShareMenuP2DCommand::pushPSDCompositeToDesktop(const std::string& path, const CompositePtr& composite,
                                                                 Done completion)
{
    composite->setPsdHref("/" + path);
    ns::ErrorPtr error;
    if (!composite->commitChangesWithError(&error)) {
        VoruzaPublishShareMenuSendToCommands::removeLocalStorage(composite);
        completion(error);
        return;
    }
    pushPSDComposite(composite, Overwrite::No, std::move(completion));
}

void VoruzaPublishShareMenuP2DCommand::pushPSDComposite(const CompositePtr& composite, Overwrite overwrite,
                                                        Done completion)
{
    auto done = [composite, completion](const ns::ErrorPtr& error) {
        VoruzaPublishShareMenuSendToCommands::removeLocalStorage(composite);
        completion(error);
    };
    (void)VoruzaAssetPSDFile::createWithPSDComposite(
        composite, overwrite == Overwrite::Yes, [](double) {},
        [done](const VoruzaAssetPSDFile::Ptr&) { done(nullptr); }, [done] { done(nullptr); },
        [composite, overwrite, completion, done](const ns::ErrorPtr& error) {
            // The "temp/<uuid>" path is this push's own: a conflict there is overwritten, once.
            if (error && error->domain() == VoruzaDCXErrorDomain &&
                error->code() == VoruzaDCXErrorCompositeAlreadyExists && overwrite == Overwrite::No) {
                onMain([composite, completion] { pushPSDComposite(composite, Overwrite::Yes, completion); });
                return;
            }
            done(error);
        }); // the upload is not kept: nothing cancels it
}

void VoruzaPublishShareMenuP2DCommand::sendNotificationRequest(const std::string& uploadId,
                                                               const std::string& shareName,
                                                               const std::string& itemType,
                                                               VoruzaPublishShareMenuPushTarget openIn,
                                                               const VoruzaPublishShareMenuResponderPtr& responder)
{
    auto request = voruzaNotificationRequestFor(uploadId, shareName, itemType, openIn);
    ns::ErrorPtr error;
    if (!request) {
        error = ns::Error::create(VoruzaNetworkErrorDomain, 0,
                                  ns::Dictionary::create({{"VoruzaErrorDetailsStringKey",
                                                           ns::Value("no notification service for this sign-in")}}));
    } else {
        const ns::SynchronousResponse answer = ns::sendSynchronousRequest(*request);
        if (answer.error)
            error = answer.error;
        else if (!answer.response || answer.response->statusCode() < 200 || answer.response->statusCode() > 299)
            error = statusError(answer.response ? answer.response->statusCode() : 0);
    }
    onMain([error, openIn, responder] {
        if (error) {
            ns::logError("push to desktop: the notice failed: " + error->description());
            presentError(pushNotificationError());
            if (responder)
                responder->fault(error);
            return;
        }
        VoruzaAnalyticsSDKReporter::trackSharingAction(VoruzaAnalyticsShareTypeProductShares,
                                                       analyticsNameForApplication(openIn));
        if (responder)
            responder->result(std::any());
    });
}

ns::ErrorPtr VoruzaPublishShareMenuP2DCommand::pushNotificationError()
{
    return voruzapublishsharemenu::NSCommandFailed(
        "IDS_SHARE_MENU_ERROR_MESSAGE_PUSH_NOTIFICATION_FAILED", "Push failed message",
        "IDS_SHARE_MENU_ERROR_TITLE_PUSH_NOTIFICATION_FAILED", "Push failed title", nullptr);
}

std::optional<ns::URL> VoruzaPublishShareMenuP2DCommand::notificationURL()
{
    auto endpoint = VoruzaNotificationSession::serviceEndpoint();
    if (!endpoint || endpoint->serviceURLs().empty()) {
        ns::logError("An undefined authentication endpoint has been specified.");
        return std::nullopt;
    }
    // The service's URL names the notifications collection; the push posts to it without the final "/".
    std::string base = endpoint->serviceURLs().begin()->second.absoluteString();
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    const std::string path = kNotificationsPath;
    if (base.size() < path.size() || base.compare(base.size() - path.size(), path.size(), path) != 0)
        base += path;
    return ns::URL::URLWithString(base);
}

std::optional<ns::URLRequest> VoruzaPublishShareMenuP2DCommand::voruzaNotificationRequestFor(
    const std::string& uploadId, const std::string& shareName, const std::string& itemType,
    VoruzaPublishShareMenuPushTarget to)
{
    auto url = notificationURL();
    if (!url)
        return std::nullopt;
    auto auth = VoruzaUXAuthManager::sharedManager();
    ns::URLRequest request(*url);
    request.setValue("Bearer " + auth->accessToken().value_or(std::string()), "Authorization");
    request.setValue(auth->clientID(), "x-api-key");
    request.setValue("application/json", "Accept");
    const std::string code = to == Target::Linovar ? "LNVR" : "TMSR";
    auto cloud = VoruzaCloudManager::sharedManager()->defaultCloud();
    const ns::Value payload(ns::Dictionary::create(
        {{"id", ns::Value(ns::UUID::create().UUIDString())},
         {"asset", ns::Value(ns::Dictionary::create(
                       {{"cloudId", ns::Value(cloud && cloud->GUID() ? *cloud->GUID() : std::string())},
                        {"uri", ns::Value("/" + uploadId)},
                        {"name", ns::Value(shareName)},
                        {"type", ns::Value(itemType)}}))},
         {"source", ns::Value(ns::Dictionary::create({{"id", ns::Value(sec::vendorIdentifier().value_or(""))}}))},
         {"targets",
          ns::Value(ns::Array::create({ns::Value(ns::Dictionary::create(
              {{"type", ns::Value("appLaunch")},
               {"target",
                ns::Value(ns::Dictionary::create(
                    {{"identifier", ns::Value(code)},
                     {"context", ns::Value(ns::Dictionary::create({{"args", ns::Value(ns::Array::create({ns::Value(
                                                                                "[ASSET_PATH]")}))}}))}}))}}))}))}}));
    const std::string payloadText = ns::JSONSerialization::dataWithJSONObject(payload).value_or("{}");
    const std::string userId = auth->voruzaID().value_or(std::string());
    const ns::Value envelope(ns::Dictionary::create(
        {{"notifications", ns::Value(ns::Dictionary::create(
                               {{"notification", ns::Value(ns::Array::create({ns::Value(ns::Dictionary::create(
                                                     {{"user-id", ns::Value(userId)},
                                                      {"type", ns::Value("com.voruza.push.desktop.v1")},
                                                      {"sub-type", ns::Value("asset.desktop.push")},
                                                      {"state", ns::Value("NEW")},
                                                      {"payload", ns::Value(payloadText)}}))}))}}))}}));
    const std::string body = ns::JSONSerialization::dataWithJSONObject(envelope).value_or("{}");
    request.setValue(std::to_string(body.size()), "Content-length");
    request.setValue("application/json", "Content-type");
    request.setHTTPMethod("POST");
    request.setHTTPBody(ns::Data::fromString(body));
    return request;
}

std::string VoruzaPublishShareMenuP2DCommand::analyticsNameForApplication(VoruzaPublishShareMenuPushTarget target)
{
    switch (target) {
    case Target::Tamsor:
        return VoruzaAnalyticsShareTargetTamsor;
    case Target::Linovar:
        return VoruzaAnalyticsShareTargetLinovar;
    }
    return std::string();
}
