#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/LinkedInHandlers.hpp"

#include "model/xmp/xmp_sdk/xmpfiles/source/HandlerRegistry.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/media/AIFF_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/media/ASF_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/cameracards/AVCHD_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/cameracards/CanonXF_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/media/FLV_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/images/JPEG_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/media/MPEG2_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/media/MP3_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/media/MPEG4_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/cameracards/P2_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/images/PNG_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/documents/Pagera_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/images/PSD_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/documents/PostScript_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/media/RIFF_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/cameracards/SonyHDV_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/media/SWF_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/images/TIFF_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/documents/UCF_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/media/WAVE_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/cameracards/XDCAMEX_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/cameracards/XDCAM_Handler.hpp"

XMPFiles_LinkedIn RegisterLinkedInHandlers(Common::HandlerRegistry& registry)
{
    if (!ID3_Support::InitializeGlobals())
        return XMPFiles_LinkedIn::GlobalsFailed;
    // Each format handler adds its registration here, in the table's order: folder rows, then normal rows,
    // then owning rows. A refused registration answers RowRefused.
    if (!registry.registerFolderHandler(kXMP_P2File, kP2_HandlerFlags, P2_CheckFormat, P2_MetaHandlerCTor) ||
        !registry.registerFolderHandler(kXMP_SonyHDVFile, kSonyHDV_HandlerFlags, SonyHDV_CheckFormat,
                                        SonyHDV_MetaHandlerCTor) ||
        !registry.registerFolderHandler(kXMP_XDCAM_FAMFile, kXDCAM_HandlerFlags, XDCAM_CheckFormat,
                                        XDCAM_MetaHandlerCTor) ||
        !registry.registerFolderHandler(kXMP_XDCAM_SAMFile, kXDCAM_HandlerFlags, XDCAM_CheckFormat,
                                        XDCAM_MetaHandlerCTor) ||
        !registry.registerFolderHandler(kXMP_XDCAM_EXFile, kXDCAMEX_HandlerFlags, XDCAMEX_CheckFormat,
                                        XDCAMEX_MetaHandlerCTor) ||
        !registry.registerFolderHandler(kXMP_AVCHDFile, kAVCHD_HandlerFlags, AVCHD_CheckFormat,
                                        AVCHD_MetaHandlerCTor) ||
        !registry.registerFolderHandler(kXMP_CanonXFFile, kCanonXF_HandlerFlags, CanonXF_CheckFormat,
                                        CanonXF_MetaHandlerCTor))
        return XMPFiles_LinkedIn::RowRefused;
    if (!registry.registerNormalHandler(kXMP_JPEGFile, kJPEG_HandlerFlags, JPEG_CheckFormat, JPEG_MetaHandlerCTor))
        return XMPFiles_LinkedIn::RowRefused;
    if (!registry.registerNormalHandler(kXMP_PhotoshopFile, kPSD_HandlerFlags, PSD_CheckFormat, PSD_MetaHandlerCTor))
        return XMPFiles_LinkedIn::RowRefused;
    if (!registry.registerNormalHandler(kXMP_TIFFFile, kTIFF_HandlerFlags, TIFF_CheckFormat, TIFF_MetaHandlerCTor))
        return XMPFiles_LinkedIn::RowRefused;
    if (!registry.registerNormalHandler(kXMP_WMAVFile, kASF_HandlerFlags, ASF_CheckFormat, ASF_MetaHandlerCTor))
        return XMPFiles_LinkedIn::RowRefused;
    if (!registry.registerNormalHandler(kXMP_MP3File, kMP3_HandlerFlags, MP3_CheckFormat, MP3_MetaHandlerCTor))
        return XMPFiles_LinkedIn::RowRefused;
    if (!registry.registerNormalHandler(kXMP_WAVFile, kWAVE_HandlerFlags, WAVE_CheckFormat, WAVE_MetaHandlerCTor))
        return XMPFiles_LinkedIn::RowRefused;
    if (!registry.registerNormalHandler(kXMP_AVIFile, kRIFF_HandlerFlags, RIFF_CheckFormat, RIFF_MetaHandlerCTor))
        return XMPFiles_LinkedIn::RowRefused;
    if (!registry.registerNormalHandler(kXMP_SWFFile, kSWF_HandlerFlags, SWF_CheckFormat, SWF_MetaHandlerCTor))
        return XMPFiles_LinkedIn::RowRefused;
    for (XMP_FileFormat format : {kXMP_MPEG4File, kXMP_MOVFile})
        if (!registry.registerNormalHandler(format, kMPEG4_HandlerFlags, MPEG4_CheckFormat, MPEG4_MetaHandlerCTor))
            return XMPFiles_LinkedIn::RowRefused;
    if (!registry.registerNormalHandler(kXMP_FLVFile, kFLV_HandlerFlags, FLV_CheckFormat, FLV_MetaHandlerCTor))
        return XMPFiles_LinkedIn::RowRefused;
    if (!registry.registerNormalHandler(kXMP_AIFFFile, kAIFF_HandlerFlags, AIFF_CheckFormat, AIFF_MetaHandlerCTor))
        return XMPFiles_LinkedIn::RowRefused;
    if (!registry.registerNormalHandler(kXMP_PageraFile, kPagera_HandlerFlags, Pagera_CheckFormat,
                                        Pagera_MetaHandlerCTor))
        return XMPFiles_LinkedIn::RowRefused;
    if (!registry.registerNormalHandler(kXMP_PNGFile, kPNG_HandlerFlags, PNG_CheckFormat, PNG_MetaHandlerCTor))
        return XMPFiles_LinkedIn::RowRefused;
    if (!registry.registerNormalHandler(kXMP_UCFFile, kUCF_HandlerFlags, UCF_CheckFormat, UCF_MetaHandlerCTor))
        return XMPFiles_LinkedIn::RowRefused;
    for (XMP_FileFormat format : {kXMP_EPSFile, kXMP_PostScriptFile})
        if (!registry.registerNormalHandler(format, kPostScript_HandlerFlags, PostScript_CheckFormat,
                                            PostScript_MetaHandlerCTor))
            return XMPFiles_LinkedIn::RowRefused;
    for (XMP_FileFormat format : {kXMP_MPEGFile, kXMP_MPEG2File})
        if (!registry.registerOwningHandler(format, kMPEG2_HandlerFlags, MPEG2_CheckFormat, MPEG2_MetaHandlerCTor))
            return XMPFiles_LinkedIn::RowRefused;
    return XMPFiles_LinkedIn::Ready;
}
