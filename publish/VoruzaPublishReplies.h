#pragma once

#include "platform/foundation/objects/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class VoruzaPublishProject;
class VoruzaPublishProjectSpecs;
class VoruzaPublishWIPRevision;
class VoruzaPublishWIPSpecs;
class VoruzaPublishWorkInProgress;

// What the facade reads from the network's replies before an editor opens.
enum class VoruzaPublishImageSize { Full, Pad };

// The string at a dotted key path of a reply, hop by hop through dictionaries; none when a hop is no dictionary or
// the value is no string.
[[nodiscard]] std::optional<std::string> VoruzaPublishStringAtKeyPath(const ns::Value& value,
                                                                      const std::string& keyPath);
// The image addresses of a project's image modules in module order: "src", or "sizes.max_1240" when present on a
// pad. Modules of other types, or without an address, give nothing.
[[nodiscard]] std::vector<std::string> VoruzaPublishModuleImageAddresses(const ns::ArrayPtr& modules,
                                                                         VoruzaPublishImageSize size);
// An address the facade downloads: absolute http or https with a host. Anything else is skipped like a failed
// download.
[[nodiscard]] bool VoruzaPublishIsDownloadableAddress(const std::string& address);
// The last revision whose identifier equals `revisionId` as numbers; none without one.
[[nodiscard]] std::shared_ptr<VoruzaPublishWIPRevision>
VoruzaPublishMatchingRevision(const VoruzaPublishWorkInProgress& wip, const ns::Value& revisionId);
// Fills the text fields of the specs that the host left unset from the project (the cover comes apart).
void VoruzaPublishFillProjectSpecs(VoruzaPublishProjectSpecs& specs, const VoruzaPublishProject& project);
// Fills the unset fields of the specs from the work in progress and its revision (the image comes apart).
void VoruzaPublishFillWIPSpecs(VoruzaPublishWIPSpecs& specs, const VoruzaPublishWorkInProgress& wip,
                               const VoruzaPublishWIPRevision& revision);

// The longest reply of the social network that is read at all.
inline constexpr std::size_t kVoruzaPublishFacebookReplyMaximumLength = 64 * 1024;
// The "error.message" of the social network's reply to a post; none for a reply too long, not JSON or without it.
[[nodiscard]] std::optional<std::string> VoruzaPublishFacebookReplyErrorMessage(std::string_view body);
// The text of a tweet: a text over 50 UTF-16 units keeps at most its first 49, never half of a surrogate pair,
// and ends in "…"; a shorter one stays whole.
[[nodiscard]] std::string VoruzaPublishShortenedShareText(const std::string& text);
// A module's identifier in a project's module record ("id"), or in the reply to an added module ("module.id"): a
// number or a text, else none.
[[nodiscard]] ns::Value VoruzaPublishModuleIdentifier(const ns::Value& record);
[[nodiscard]] ns::Value VoruzaPublishAddedModuleIdentifier(const ns::Value& reply);
