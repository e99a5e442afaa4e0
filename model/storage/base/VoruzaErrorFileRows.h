#pragma once

#include "model/storage/base/VoruzaErrorTranslation.h"

namespace voruza::errors {

// The file-system domain's rows every kit table shares: read failures and write failures.
std::map<long, Translation> fileRows(const Translation& readFailure, const Translation& writeFailure);

} // namespace voruza::errors
