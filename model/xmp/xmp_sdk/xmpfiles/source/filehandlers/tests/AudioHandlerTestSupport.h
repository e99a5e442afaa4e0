#pragma once

// The audio handlers' suites: the photo suites' fixture with a chunk walk in python, apart from our engine.

#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/tests/PhotoHandlerTestSupport.h"
#include "model/xmp/xmp_sdk/xmpfiles/testing/FailingWriteRunner.hpp"

#include <vector>

namespace audiotest {

using namespace phototest;

struct WalkedChunk {
    std::string id;
    long long offset = 0;
    long long size = 0;
    std::string md5;
};

struct Walk {
    std::string top, form;
    long long topSize = 0;  // as the header says, or from "ds64"
    long long fileSize = 0; // bytes in the file
    long long walkedTo = 0; // where the walk of the top-level chunk ended
    std::vector<WalkedChunk> chunks;

    const WalkedChunk* find(const std::string& id) const
    {
        for (const WalkedChunk& chunk : chunks)
            if (chunk.id == id)
                return &chunk;
        return nullptr;
    }
    std::string ids() const
    {
        std::string out;
        for (const WalkedChunk& chunk : chunks)
            out += (out.empty() ? "" : ",") + chunk.id;
        return out;
    }
};

class AudioTest : public PhotoTest {
protected:
    // The top-level chunk's children of a RIFF, RF64 or FORM file, each with the MD5 of its data.
    Walk WalkChunks(const std::string& path)
    {
        static const char kScript[] =
            "import struct,sys,hashlib\n"
            "b=open(sys.argv[1],'rb').read()\n"
            "big=b[:4]==b'FORM'\n"
            "u32=lambda o: struct.unpack('>I' if big else '<I', b[o:o+4])[0]\n"
            "top=b[:4]; size=u32(4); ds={}\n"
            "if top==b'RF64' and b[12:16]==b'ds64':\n"
            "  riff,data,samples,n=struct.unpack('<QQQI',b[20:48]); ds[b'RF64']=riff; ds[b'data']=data\n"
            "  for k in range(n): ds.setdefault(b[48+12*k:52+12*k], struct.unpack('<Q',b[52+12*k:60+12*k])[0])\n"
            "if size==0xFFFFFFFF: size=ds[top]\n"
            "print('TOP', top.hex(), size, b[8:12].hex(), len(b))\n"
            "i=12; end=8+size\n"
            "while i+8<=end:\n"
            "  cid=b[i:i+4]; sz=u32(i+4)\n"
            "  if sz==0xFFFFFFFF: sz=ds.get(cid, sz)\n"
            "  print('CHUNK', cid.hex(), i, sz, hashlib.md5(b[i+8:i+8+sz]).hexdigest())\n"
            "  i+=8+sz+(sz&1)\n"
            "print('WALKED', i)\n";
        const std::string scriptPath = Path("walk.py");
        WriteFile(scriptPath, kScript);
        std::stringstream lines(Sh(ns::testing::python3() + " " + ns::testing::shellQuoted(scriptPath) + " " +
                                   ns::testing::shellQuoted(path)));
        auto code = [](const std::string& hex) {
            std::string out;
            for (size_t i = 0; i + 1 < hex.size(); i += 2)
                out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
            return out;
        };
        Walk walk;
        for (std::string line; std::getline(lines, line);) {
            std::stringstream fields(line);
            std::string kind;
            fields >> kind;
            if (kind == "TOP") {
                std::string top, form;
                fields >> top >> walk.topSize >> form >> walk.fileSize;
                walk.top = code(top);
                walk.form = code(form);
            } else if (kind == "CHUNK") {
                WalkedChunk chunk;
                std::string id;
                fields >> id >> chunk.offset >> chunk.size >> chunk.md5;
                chunk.id = code(id);
                walk.chunks.push_back(chunk);
            } else if (kind == "WALKED") {
                fields >> walk.walkedTo;
            } else {
                ADD_FAILURE() << line;
            }
        }
        return walk;
    }

    // The data of the last chunk with this identifier (and this type, when given) in the top-level chunk, cut out
    // by python; the type is not part of what comes back.
    std::string CutChunk(const std::string& path, const std::string& id, const std::string& type = "")
    {
        static const char kScript[] =
            "import struct,sys\n"
            "b=open(sys.argv[1],'rb').read(); big=b[:4]==b'FORM'\n"
            "u32=lambda o: struct.unpack('>I' if big else '<I', b[o:o+4])[0]\n"
            "want=sys.argv[2].encode('latin1'); kind=sys.argv[3].encode('latin1'); found=b''\n"
            "i=12\n"
            "while i+8<=len(b):\n"
            "  sz=u32(i+4)\n"
            "  if b[i:i+4]==want and b[i+8:i+8+len(kind)]==kind: found=b[i+8+len(kind):i+8+sz]\n"
            "  i+=8+sz+(sz&1)\n"
            "open(sys.argv[4],'wb').write(found)\n";
        const std::string scriptPath = Path("cut.py");
        const std::string outPath = Path("cut.bin");
        WriteFile(scriptPath, kScript);
        EXPECT_EQ(Sh(ns::testing::python3() + " " + ns::testing::shellQuoted(scriptPath) + " " +
                     ns::testing::shellQuoted(path) + " " + ns::testing::shellQuoted(id) + " " +
                     ns::testing::shellQuoted(type) + " " + ns::testing::shellQuoted(outPath)),
                  "");
        const std::string bytes = ReadFile(outPath);
        fs::remove(outPath);
        return bytes;
    }

    // The decoded samples' digest as ffmpeg computes it.
    static std::string AudioMD5(const std::string& path)
    {
        return Sh("ffmpeg -v error -i " + ns::testing::shellQuoted(path) + " -map 0:a -f md5 -");
    }

    // ffprobe's format tags as name=value lines.
    static std::map<std::string, std::string> Probe(const std::string& path)
    {
        std::stringstream lines(Sh("ffprobe -v error -show_entries format_tags -of default=noprint_wrappers=1 " +
                                   ns::testing::shellQuoted(path)));
        std::map<std::string, std::string> tags;
        for (std::string line; std::getline(lines, line);) {
            const size_t equals = line.find('=');
            if (equals != std::string::npos && line.rfind("TAG:", 0) == 0)
                tags[line.substr(4, equals - 4)] = line.substr(equals + 1);
        }
        return tags;
    }

    // A safe update that adds a label of the given size, in a child whose files may not grow past the limit: the
    // error id it ends with, or "closed".
    static std::string SafeUpdateUnderLimit(const std::string& path, XMP_FileFormat format, off_t limit,
                                            size_t labelSize)
    {
        const auto report = xmpfiles::testing::RunWithFileSizeLimit(limit, [&]() -> std::string {
            try {
                XMPFiles file;
                if (!file.OpenFile(path.c_str(), format, kXMPFiles_OpenForUpdate))
                    return "not opened";
                SXMPMeta xmp;
                file.GetXMP(&xmp, nullptr, nullptr, nullptr);
                xmp.SetProperty(kXMP_NS_XMP, "Label", std::string(labelSize, 'f').c_str());
                file.PutXMP(xmp);
                file.CloseFile(kXMPFiles_UpdateSafely);
                return "closed";
            } catch (const XMP_Error& error) {
                return std::to_string(error.GetID());
            }
        });
        return report.exitedNormally ? report.text : "crashed";
    }

    // Names in the folder that are neither the given files nor our scripts: temps left behind.
    std::vector<std::string> Leftovers(const std::vector<std::string>& expected) const
    {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            if (std::find(expected.begin(), expected.end(), name) == expected.end() &&
                name.find(".py") == std::string::npos)
                out.push_back(name);
        }
        return out;
    }
};

} // namespace audiotest
