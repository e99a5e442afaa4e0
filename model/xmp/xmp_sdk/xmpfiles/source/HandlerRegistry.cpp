#include "model/xmp/xmp_sdk/xmpfiles/source/HandlerRegistry.h"

#include "model/xmp/xmp_sdk/source/Host_IO.hpp"
#include "model/xmp/xmp_sdk/source/XIO.hpp"
#include "model/xmp/xmp_sdk/source/XMPFiles_IO.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"

#include <algorithm>

namespace Common {

namespace {

struct ExtensionRow {
    const char* ext;
    XMP_FileFormat format;
};

// Compared exactly; callers lower-case the extension. No extension appears twice.
constexpr ExtensionRow kExtensionMap[] = {
    {"pdf", kXMP_PDFFile},     {"ps", kXMP_PostScriptFile}, {"eps", kXMP_EPSFile},       {"jpg", kXMP_JPEGFile},
    {"jpeg", kXMP_JPEGFile},   {"jpx", kXMP_JPEG2KFile},    {"tif", kXMP_TIFFFile},      {"tiff", kXMP_TIFFFile},
    {"dng", kXMP_TIFFFile},    {"gif", kXMP_GIFFile},       {"giff", kXMP_GIFFile},      {"png", kXMP_PNGFile},
    {"swf", kXMP_SWFFile},     {"flv", kXMP_FLVFile},       {"aif", kXMP_AIFFFile},      {"mov", kXMP_MOVFile},
    {"avi", kXMP_AVIFile},     {"cin", kXMP_CINFile},       {"wav", kXMP_WAVFile},       {"mp3", kXMP_MP3File},
    {"mp4", kXMP_MPEG4File},   {"m4v", kXMP_MPEG4File},     {"m4a", kXMP_MPEG4File},     {"f4v", kXMP_MPEG4File},
    {"wma", kXMP_WMAVFile},    {"wmv", kXMP_WMAVFile},      {"mxf", kXMP_MXFFile},       {"r3d", kXMP_REDFile},
    {"mpg", kXMP_MPEGFile},    {"mpeg", kXMP_MPEGFile},     {"mp2", kXMP_MPEGFile},      {"mod", kXMP_MPEGFile},
    {"m2v", kXMP_MPEGFile},    {"mpa", kXMP_MPEGFile},      {"mpv", kXMP_MPEGFile},      {"m2p", kXMP_MPEGFile},
    {"m2a", kXMP_MPEGFile},    {"m2t", kXMP_MPEGFile},      {"mpe", kXMP_MPEGFile},      {"vob", kXMP_MPEGFile},
    {"ms-pvr", kXMP_MPEGFile}, {"dvr-ms", kXMP_MPEGFile},   {"html", kXMP_HTMLFile},     {"xml", kXMP_XMLFile},
    {"txt", kXMP_TextFile},    {"text", kXMP_TextFile},     {"psd", kXMP_PhotoshopFile}, {"pgrx", kXMP_PageraFile},
    {"pgrt", kXMP_PageraFile}, {"ucf", kXMP_UCFFile},
};

std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; });
    return text;
}

bool FolderExists(const std::string& path)
{
    return Host_IO::GetFileMode(path.c_str()) == Host_IO::kFMode_IsFolder;
}

} // namespace

HandlerRegistry& HandlerRegistry::getInstance()
{
    // Never destroyed: a file object may still be closing while the process ends.
    static HandlerRegistry* registry = new HandlerRegistry();
    return *registry;
}

bool HandlerRegistry::initialize(XMPFiles_HandlerRowsProc rows)
{
    switch (rows ? rows(*this) : XMPFiles_LinkedIn::Ready) {
    case XMPFiles_LinkedIn::Ready:
        return true;
    case XMPFiles_LinkedIn::GlobalsFailed:
        return false;
    case XMPFiles_LinkedIn::RowRefused:
        break;
    }
    XMP_Throw("Failure initializing linked-in file handlers", kXMPErr_InternalFailure);
}

bool HandlerRegistry::known(XMP_FileFormat format) const
{
    return folderHandlers.count(format) || normalHandlers.count(format) || owningHandlers.count(format);
}

bool HandlerRegistry::registerFolderHandler(XMP_FileFormat format, XMP_OptionBits flags,
                                            CheckFolderFormatProc checkProc, XMPFileHandlerCTor handlerCTor,
                                            bool /*replaceExisting*/)
{
    if (known(format))
        return false;
    folderHandlers[format] = XMPFileHandlerInfo{format, flags, nullptr, checkProc, handlerCTor};
    return true;
}

bool HandlerRegistry::registerNormalHandler(XMP_FileFormat format, XMP_OptionBits flags, CheckFileFormatProc checkProc,
                                            XMPFileHandlerCTor handlerCTor, bool /*replaceExisting*/)
{
    if (known(format))
        return false;
    normalHandlers[format] = XMPFileHandlerInfo{format, flags, checkProc, nullptr, handlerCTor};
    return true;
}

bool HandlerRegistry::registerOwningHandler(XMP_FileFormat format, XMP_OptionBits flags, CheckFileFormatProc checkProc,
                                            XMPFileHandlerCTor handlerCTor, bool /*replaceExisting*/)
{
    if (known(format))
        return false;
    owningHandlers[format] = XMPFileHandlerInfo{format, flags, checkProc, nullptr, handlerCTor};
    return true;
}

const XMPFileHandlerInfo* HandlerRegistry::getHandlerInfo(XMP_FileFormat format) const
{
    for (const HandlerMap* map : {&folderHandlers, &normalHandlers, &owningHandlers}) {
        auto pos = map->find(format);
        if (pos != map->end())
            return &pos->second;
    }
    return nullptr;
}

void HandlerRegistry::removeHandler(XMP_FileFormat format)
{
    for (HandlerMap* map : {&folderHandlers, &normalHandlers, &owningHandlers}) {
        if (map->erase(format))
            return;
    }
}

XMP_FileFormat HandlerRegistry::getFileFormat(const std::string& fileExt) const
{
    if (fileExt.empty())
        return kXMP_UnknownFile;
    for (const ExtensionRow& row : kExtensionMap) {
        if (fileExt == row.ext)
            return row.format;
    }
    return kXMP_UnknownFile;
}

const XMPFileHandlerInfo* HandlerRegistry::pickDefaultHandler(XMP_FileFormat format, const std::string& fileExt) const
{
    if (format == kXMP_UnknownFile)
        format = getFileFormat(fileExt);
    if (format == kXMP_UnknownFile)
        return nullptr;
    for (const HandlerMap* map : {&normalHandlers, &owningHandlers, &folderHandlers}) {
        auto pos = map->find(format);
        if (pos != map->end())
            return &pos->second;
    }
    return nullptr;
}

const XMPFileHandlerInfo* HandlerRegistry::selectSmartHandler(XMPFiles* session, XMP_StringPtr clientPath,
                                                              XMP_FileFormat format, XMP_OptionBits openFlags)
{
    const Host_IO::FileMode clientMode = Host_IO::GetFileMode(clientPath);
    if (clientMode == Host_IO::kFMode_IsFolder || clientMode == Host_IO::kFMode_IsOther)
        return nullptr;

    std::string parentPath = clientPath, leafName, fileExt;
    XIO::SplitLeafName(&parentPath, &leafName);
    if (leafName.empty())
        return nullptr;
    if (clientMode == Host_IO::kFMode_IsFile)
        XIO::SplitFileExtension(&leafName, &fileExt);

    session->format = kXMP_UnknownFile;
    session->openFlags = openFlags;
    const bool readOnly = !(openFlags & kXMPFiles_OpenForUpdate);
    auto haveStream = [&] {
        if (!session->ioRef)
            session->ioRef = XMPFiles_IO::New_XMPFiles_IO(clientPath, readOnly, &session->errorCallback,
                                                          session->progressTracker.get());
        return session->ioRef != nullptr;
    };

    if (format != kXMP_UnknownFile) {
        const XMPFileHandlerInfo* info = pickDefaultHandler(format, fileExt);
        if (info) {
            if (!session->ioRef && !(info->flags & kXMPFiles_HandlerOwnsFile) && !haveStream())
                return nullptr;
            session->format = format;
            if (!(info->flags & kXMPFiles_FolderBasedFormat)) {
                const bool needsPath = info->flags & (kXMPFiles_HandlerOwnsFile | kXMPFiles_UsesSidecarXMP);
                if ((!needsPath || !session->filePath.empty()) &&
                    info->checkProc(format, clientPath, session->ioRef.get(), session))
                    return info;
            } else {
                openFlags &= ~kXMPFiles_OpenStrictly;
            }
        }
        if (openFlags & kXMPFiles_OpenStrictly)
            return nullptr;
    }

    if (clientMode == Host_IO::kFMode_DoesNotExist) {
        if (!FolderExists(parentPath))
            return nullptr;
        session->format = checkTopFolderName(parentPath);
        if (session->format == kXMP_UnknownFile)
            return nullptr;
        return tryFolderHandlers(session->format, parentPath, "", "", leafName, session);
    }

    std::string rootPath = parentPath, parentName, gpName;
    XIO::SplitLeafName(&rootPath, &parentName);
    XIO::SplitLeafName(&rootPath, &gpName);
    const std::string origGPName = gpName;
    parentName = Upper(parentName);
    gpName = Upper(gpName);
    session->format = checkParentFolderNames(rootPath, gpName, parentName, leafName);
    if (session->format != kXMP_UnknownFile) {
        if (session->format == kXMP_XDCAM_FAMFile &&
            (parentName == "CLIP" || parentName == "EDIT" || parentName == "SUB"))
            gpName = origGPName;
        if (const XMPFileHandlerInfo* info =
                tryFolderHandlers(session->format, rootPath, gpName, parentName, leafName, session))
            return info;
    }

    if (const XMPFileHandlerInfo* info = pickDefaultHandler(kXMP_UnknownFile, fileExt);
        info && !(info->flags & kXMPFiles_FolderBasedFormat)) {
        if (info->flags & kXMPFiles_HandlerOwnsFile)
            session->ioRef.reset();
        else if (!haveStream())
            return nullptr;
        session->format = info->format;
        if (info->checkProc(info->format, clientPath, session->ioRef.get(), session))
            return info;
    }

    if (!haveStream())
        return nullptr;
    for (const auto& [code, row] : normalHandlers) {
        session->format = kXMP_UnknownFile;
        if (row.checkProc(code, clientPath, session->ioRef.get(), session))
            return &row;
    }
    session->ioRef.reset();
    for (const auto& [code, row] : owningHandlers) {
        session->format = kXMP_UnknownFile;
        if (row.checkProc(code, clientPath, session->ioRef.get(), session))
            return &row;
    }
    return nullptr;
}

XMP_FileFormat HandlerRegistry::checkTopFolderName(const std::string& rootPath)
{
    auto below = [&](const char* a, const char* b = nullptr) {
        std::string path = rootPath + "/" + a;
        if (b)
            path += std::string("/") + b;
        return FolderExists(path);
    };
    if (below("CONTENTS", "CLIP"))
        return kXMP_P2File;
    if (below("Clip") && Host_IO::GetFileMode((rootPath + "/MEDIAPRO.XML").c_str()) == Host_IO::kFMode_IsFile)
        return kXMP_XDCAM_FAMFile;
    if (below("PROAV", "CLPR"))
        return kXMP_XDCAM_SAMFile;
    if (below("BPAV", "CLPR"))
        return kXMP_XDCAM_EXFile;
    if (below("VIDEO", "HVR"))
        return kXMP_SonyHDVFile;
    if (below("BDMV", "CLIPINF"))
        return kXMP_AVCHDFile;
    if (below("CONTENTS", "CLIPS001"))
        return kXMP_CanonXFFile;
    return kXMP_UnknownFile;
}

XMP_FileFormat HandlerRegistry::checkParentFolderNames(const std::string& rootPath, const std::string& gpName,
                                                       const std::string& parentName, const std::string& /*leafName*/)
{
    std::string rootCopy = rootPath, rootLeaf;
    XIO::SplitLeafName(&rootCopy, &rootLeaf);
    rootLeaf = Upper(rootLeaf);
    auto parentIs = [&](std::initializer_list<const char*> names) {
        return std::any_of(names.begin(), names.end(), [&](const char* n) { return parentName == n; });
    };
    if (gpName == "CONTENTS" && parentIs({"CLIP", "VIDEO", "AUDIO", "ICON", "VOICE", "PROXY"}))
        return kXMP_P2File;
    if (gpName == "CLPR" && rootLeaf == "BPAV")
        return kXMP_XDCAM_EXFile;
    if (parentIs({"CLIP", "EDIT", "SUB"}))
        return kXMP_XDCAM_FAMFile;
    if ((gpName == "CLPR" || gpName == "EDTR") && rootLeaf == "PROAV")
        return kXMP_XDCAM_SAMFile;
    if (gpName == "VIDEO" && parentName == "HVR")
        return kXMP_SonyHDVFile;
    if (gpName == "BDMV" && parentIs({"CLIPINF", "STREAM"}))
        return kXMP_AVCHDFile;
    if (gpName == "CLIPS001" && rootLeaf == "CONTENTS")
        return kXMP_CanonXFFile;
    return kXMP_UnknownFile;
}

const XMPFileHandlerInfo* HandlerRegistry::tryFolderHandlers(XMP_FileFormat format, const std::string& rootPath,
                                                             const std::string& gpName, const std::string& parentName,
                                                             const std::string& leafName, XMPFiles* parentObj) const
{
    if (format == kXMP_UnknownFile) {
        for (const auto& [code, row] : folderHandlers) {
            if (row.checkFolderProc(code, rootPath, gpName, parentName, leafName, parentObj))
                return &row;
        }
        return nullptr;
    }
    auto pos = folderHandlers.find(format);
    if (pos == folderHandlers.end())
        return nullptr;
    return pos->second.checkFolderProc(format, rootPath, gpName, parentName, leafName, parentObj) ? &pos->second
                                                                                                  : nullptr;
}

} // namespace Common

#include "model/xmp/xmp_sdk/xmpfiles/source/Generic_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/Scanner_Handler.hpp"

const Common::XMPFileHandlerInfo kScannerHandlerInfo{kXMP_UnknownFile, 0x0260, nullptr, nullptr,
                                                     Scanner_MetaHandlerCTor};
const Common::XMPFileHandlerInfo kGenericHandlerInfo{kXMP_UnknownFile, 0x0B67, nullptr, nullptr,
                                                     Generic_MetaHandlerCTor};
