#pragma once

// Every format handler's row, and the choice of the one that serves a file.

#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFileHandler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"

#include <map>
#include <string>

class XMPFiles;

using CheckFileFormatProc = bool (*)(XMP_FileFormat format, XMP_StringPtr filePath, XMP_IO* fileRef, XMPFiles* parent);
using CheckFolderFormatProc = bool (*)(XMP_FileFormat format, const std::string& rootPath, const std::string& gpName,
                                       const std::string& parentName, const std::string& leafName, XMPFiles* parent);

namespace Common {

struct XMPFileHandlerInfo {
    XMP_FileFormat format = kXMP_UnknownFile;
    XMP_OptionBits flags = 0;
    CheckFileFormatProc checkProc = nullptr;
    CheckFolderFormatProc checkFolderProc = nullptr;
    XMPFileHandlerCTor handlerCTor = nullptr;
};

class HandlerRegistry {
public:
    static HandlerRegistry& getInstance();

    // Runs the installed rows function; 9 "Failure initializing linked-in file handlers" when a row is refused.
    // False when the rows function's globals could not be prepared.
    bool initialize(XMPFiles_HandlerRowsProc rows);

    bool registerFolderHandler(XMP_FileFormat format, XMP_OptionBits flags, CheckFolderFormatProc checkProc,
                               XMPFileHandlerCTor handlerCTor, bool replaceExisting = false);
    bool registerNormalHandler(XMP_FileFormat format, XMP_OptionBits flags, CheckFileFormatProc checkProc,
                               XMPFileHandlerCTor handlerCTor, bool replaceExisting = false);
    bool registerOwningHandler(XMP_FileFormat format, XMP_OptionBits flags, CheckFileFormatProc checkProc,
                               XMPFileHandlerCTor handlerCTor, bool replaceExisting = false);

    const XMPFileHandlerInfo* getHandlerInfo(XMP_FileFormat format) const;
    void removeHandler(XMP_FileFormat format);
    XMP_FileFormat getFileFormat(const std::string& fileExt) const;
    const XMPFileHandlerInfo* pickDefaultHandler(XMP_FileFormat format, const std::string& fileExt) const;
    const XMPFileHandlerInfo* selectSmartHandler(XMPFiles* session, XMP_StringPtr clientPath, XMP_FileFormat format,
                                                 XMP_OptionBits openFlags);

    static XMP_FileFormat checkTopFolderName(const std::string& rootPath);
    static XMP_FileFormat checkParentFolderNames(const std::string& rootPath, const std::string& gpName,
                                                 const std::string& parentName, const std::string& leafName);
    const XMPFileHandlerInfo* tryFolderHandlers(XMP_FileFormat format, const std::string& rootPath,
                                                const std::string& gpName, const std::string& parentName,
                                                const std::string& leafName, XMPFiles* parentObj) const;

private:
    using HandlerMap = std::map<XMP_FileFormat, XMPFileHandlerInfo>;

    bool known(XMP_FileFormat format) const;

    HandlerMap folderHandlers;
    HandlerMap normalHandlers;
    HandlerMap owningHandlers;
};

} // namespace Common

// The two rows outside the registry, used only by OpenFile's fallbacks.
extern const Common::XMPFileHandlerInfo kScannerHandlerInfo;
extern const Common::XMPFileHandlerInfo kGenericHandlerInfo;
