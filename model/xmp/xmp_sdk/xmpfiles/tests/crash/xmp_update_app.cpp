// The crash test's stand-in for a program saving metadata: one update of a file's xmp:Label, which the test kills
// part-way, and the reads it checks the file with afterwards.
//   xmp_update_app put PATH LABEL safe|inplace   the label written, the file closed safely or in place
//   xmp_update_app get PATH                      prints the label (nothing when there is none)
//   xmp_update_app open PATH                     opens for update and closes without a change
// Exits 0 on success, 1 with the error on standard error.

#include "model/xmp/xmp_sdk/xmpfiles/TXMPFiles.hpp"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 3 || !SXMPFiles::Initialize())
        return 2;
    const std::string command = argv[1];
    const std::string path = argv[2];
    try {
        SXMPFiles file;
        if (command == "get") {
            if (!file.OpenFile(path, kXMP_UnknownFile, kXMPFiles_OpenForRead))
                return 1;
            SXMPMeta xmp;
            std::string label;
            if (file.GetXMP(&xmp))
                (void)xmp.GetProperty(kXMP_NS_XMP, "Label", &label, nullptr);
            std::printf("%s\n", label.c_str());
            file.CloseFile();
            return 0;
        }
        if (!file.OpenFile(path, kXMP_UnknownFile, kXMPFiles_OpenForUpdate))
            return 1;
        if (command == "put" && argc == 5) {
            SXMPMeta xmp;
            (void)file.GetXMP(&xmp);
            xmp.SetProperty(kXMP_NS_XMP, "Label", argv[3]);
            file.PutXMP(xmp);
            file.CloseFile(std::strcmp(argv[4], "safe") == 0 ? kXMPFiles_UpdateSafely : 0);
            return 0;
        }
        file.CloseFile();
        return command == "open" ? 0 : 2;
    } catch (const XMP_Error& error) {
        std::fprintf(stderr, "error %d: %s\n", error.GetID(), error.GetErrMsg());
        return 1;
    }
}
