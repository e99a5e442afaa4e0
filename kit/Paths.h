#pragma once

#include "platform/foundation/files/FileManager.h"

#include <optional>
#include <string>

namespace twk {

// A new random UUID in canonical text form: 36 characters, upper-case hexadecimal with hyphens.
std::string GuidString();
// The first user-domain path of that folder kind; none when there is none.
std::optional<std::string> NSGetUserDirectory(ns::SearchPathDirectory which);
// The user's Library folder with "Private Documents" appended.
std::string NSPrivateDocumentsDirectory();
// The signed-in user's portfolio avatar, in the private documents folder.
std::string UserProfileImageFilePath();
// A new, empty file in the private temporary folder named "temp" + the current time ("%f") + a unique
// part, with "." and the extension when one is given. Unique so two writers never share a file; empty
// when the folder cannot be written.
std::string NSTemporaryFilePath(const std::optional<std::string>& extension = std::nullopt);

} // namespace twk
