#pragma once

#include "ManifestTestSupport.h"

#include "model/storage/base/VoruzaDCXError.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "platform/foundation/files/FileManager.h"

#include <cstdlib>
#include <string>

namespace dcxtest {

// Helpers of the python3 scripts that build composite folders and read them back; the folder of the
// test is sys.argv[1] (D).
inline constexpr const char kPythonPreamble[] = R"PY(
import json, os, sys
D = sys.argv[1]
def comp(cid, path, state='unmodified', etag=None, length=None, rel=None):
    c = {'id': cid, 'path': path, 'type': 'image/png', 'state': state}
    if etag: c['etag'] = etag
    if length is not None: c['length'] = length
    if rel: c['rel'] = rel
    return c
def manifest(path, cid='C-1', comps=(), storage=None, etag=None, href=None, ucids=None, srchref=None,
             name='Doc', collab=None, children=None):
    doc = {'manifest-format-version': 5, 'id': cid, 'name': name, 'type': 'application/vnd.test+dcx',
           'state': 'unmodified'}
    if comps: doc['components'] = [dict(c) for c in comps]
    if children: doc['children'] = children
    local = {}
    if storage is not None: local['copyOnWrite#storageIds'] = storage
    if etag: local['manifestEtag'] = etag
    if href: local['compositeHref'] = href
    if ucids: local['unmanagedComponents'] = ucids
    if srchref: local['componentS2SCopy#srcHref'] = srchref
    if collab: local['collaboration'] = collab
    if local: doc['local'] = local
    os.makedirs(os.path.dirname(os.path.join(D, path)), exist_ok=True)
    with open(os.path.join(D, path), 'w') as f: json.dump(doc, f)
def data(path, size=10, text=None):
    os.makedirs(os.path.dirname(os.path.join(D, path)), exist_ok=True)
    with open(os.path.join(D, path), 'wb') as f: f.write(text.encode() if text is not None else b'x' * size)
def storage_ids(path):
    with open(os.path.join(D, path)) as f: return json.load(f).get('local', {}).get('copyOnWrite#storageIds')
)PY";

// Runs the script after the preamble with the test's folder; "ok" is the usual last line it prints.
inline std::string py(const TempDir& dir, const std::string& body)
{
    return python(dir, std::string(kPythonPreamble) + body, "'" + dir.path() + "'");
}

// Sets a file's modification date with touch(1), in whole seconds since 1970.
inline void touchAt(const std::string& path, long seconds)
{
    std::string command = "touch -d @" + std::to_string(seconds) + " '" + path + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

inline bool exists(const std::string& path)
{
    return std::filesystem::exists(std::filesystem::symlink_status(path));
}

inline long errorCode(const ns::ErrorPtr& error)
{
    return error ? error->code() : -1;
}

} // namespace dcxtest
