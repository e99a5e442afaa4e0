#pragma once

// Stream utilities: path splitting, block copy and move with an abort check, whole-file text replacement.

#include "model/xmp/xmp_sdk/source/XMP_IO.hpp"

#include <string>

namespace XIO {

void SplitLeafName(std::string* path, std::string* leafName);
void SplitFileExtension(std::string* leafName, std::string* fileExt, bool lowerCase = true);

void Copy(XMP_IO* sourceFile, XMP_IO* destFile, XMP_Int64 length, XMP_AbortProc abortProc = nullptr,
          void* abortArg = nullptr);
// Safe for overlapping ranges of one stream in either direction.
void Move(XMP_IO* srcFile, XMP_Int64 srcOffset, XMP_IO* dstFile, XMP_Int64 dstOffset, XMP_Int64 length,
          XMP_AbortProc abortProc = nullptr, void* abortArg = nullptr);
void ReplaceTextFile(XMP_IO* textFile, const std::string& newContent, bool doSafeUpdate);

} // namespace XIO
