#pragma once

// The one door into the metadata toolkit for the rest of the program.

#include "model/xmp/xmp_sdk/xmpcore/TXMPIterator.hpp"
#include "model/xmp/xmp_sdk/xmpcore/TXMPMeta.hpp"
#include "model/xmp/xmp_sdk/xmpcore/TXMPUtils.hpp"

#include <string>

using SXMPMeta = TXMPMeta<std::string>;
using SXMPIterator = TXMPIterator<std::string>;
using SXMPUtils = TXMPUtils<std::string>;
