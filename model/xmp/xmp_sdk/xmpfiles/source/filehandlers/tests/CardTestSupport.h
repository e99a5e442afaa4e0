#pragma once

// Camera card suites: cards are built in a fresh folder by make_cards.py (ElementTree and struct, from the
// cards' layouts), opened through the file framework with its linked-in rows, and what we write is read back
// by xmllint, ExifTool and ElementTree.

#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFileHandler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/tests/PhotoHandlerTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace cardtest {

namespace fs = std::filesystem;

// The UMID make_cards.py gives item n.
inline std::string Umid(int n)
{
    char text[80];
    std::snprintf(text, sizeof text, "060A2B340101010501010D43130000%034X", n);
    return text;
}

class CardTest : public phototest::PhotoTest {
protected:
    // Runs Python with the card builders imported as m and R the test's folder; empty output on success.
    std::string Py(const std::string& code) const
    {
        const std::string script = "import sys\nsys.path.insert(0, " + Quoted(PELLOC_TEST_DATA_DIR) +
                                   ")\nimport make_cards as m\nR = " + Quoted(dir.string()) + "\n" + code + "\n";
        const std::string path = Path(".build.py");
        xmpfiles::testing::WriteFile(path, script);
        const std::string out = Sh(ns::testing::python3() + " " + ns::testing::shellQuoted(path));
        fs::remove(path);
        return out;
    }

    static std::string Quoted(const std::string& text)
    {
        std::string out = "'";
        for (char c : text)
            out += (c == '\'' || c == '\\') ? std::string("\\") + c : std::string(1, c);
        return out + "'";
    }

    // The open file, or null when no handler took it.
    static std::unique_ptr<XMPFiles> Open(const std::string& path, XMP_OptionBits flags = kXMPFiles_OpenForRead)
    {
        auto files = std::make_unique<XMPFiles>();
        if (!files->OpenFile(path.c_str(), kXMP_UnknownFile, flags))
            return nullptr;
        return files;
    }

    // The XMP as the handler holds it after the import, empty values and all (a client's copy drops those), and
    // also when the import found nothing.
    static SXMPMeta HandlerXMP(const std::string& path)
    {
        auto files = Open(path);
        EXPECT_NE(files, nullptr) << path;
        if (!files)
            return {};
        (void)files->GetXMP(nullptr, nullptr, nullptr, nullptr);
        return files->handler->xmpObj.Clone();
    }

    static XMP_FileFormat FormatOf(const std::string& path)
    {
        auto files = Open(path);
        return files ? files->format : kXMP_UnknownFile;
    }

    static std::vector<std::string> MetadataFiles(const std::string& path)
    {
        std::vector<std::string> list;
        if (auto files = Open(path))
            files->handler->FillMetadataFiles(&list);
        return list;
    }

    static std::vector<std::string> Resources(const std::string& path)
    {
        std::vector<std::string> list;
        if (auto files = Open(path))
            files->handler->FillAssociatedResources(&list);
        return list;
    }

    static bool Has(const std::vector<std::string>& list, const std::string& path)
    {
        return std::find(list.begin(), list.end(), path) != list.end();
    }

    static std::string Field(const SXMPMeta& xmp, XMP_StringPtr ns, XMP_StringPtr structName, XMP_StringPtr fieldNS,
                             XMP_StringPtr field)
    {
        std::string value;
        return xmp.GetStructField(ns, structName, fieldNS, field, &value, nullptr) ? value : "<none>";
    }

    // xmllint's verdict on a file: empty when it parses.
    static std::string Lint(const std::string& path)
    {
        int status = -1;
        const std::string out =
            ns::testing::run("xmllint --noout " + ns::testing::shellQuoted(path) + " 2>&1", &status);
        return status == 0 ? std::string() : out + " (status " + std::to_string(status) + ")";
    }

    // The names of the files in the tree that look like our temps.
    std::vector<std::string> Temps() const
    {
        std::vector<std::string> temps;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            if (entry.path().filename().string().find("._") != std::string::npos)
                temps.push_back(entry.path().string());
        }
        return temps;
    }

    // A packet of our own names, as a client's earlier save left it.
    static std::string Packet(const std::string& properties)
    {
        return "<x:xmpmeta xmlns:x=\"" kXMP_NS_XMP_Meta "\"><rdf:RDF "
               "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
               "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:xmp=\"" kXMP_NS_XMP "\" xmlns:xmpDM=\"" kXMP_NS_DM
               "\">" +
               properties + "</rdf:Description></rdf:RDF></x:xmpmeta>";
    }
};

} // namespace cardtest
