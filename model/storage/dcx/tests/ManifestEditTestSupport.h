/*
 * Parses one fixed manifest for the edit tests, finds its nodes and components by id, and compares
 * a manifest before and after an operation. A test takes a Snapshot, runs an edit, and calls
 * expectSame if the edit had to be refused. expectRaises wraps that whole sequence for edits that
 * must throw.
 */
#pragma once

#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"
#include "platform/foundation/objects/Exception.h"
#include "ManifestTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace dcxtest {

// Pages with a page and a group without a path, an empty node, and a node without a path whose one
// component's path has two segments.
inline const char* kEditFixture = R"({
  "id": "M", "name": "Edits", "type": "application/vnd.voruza.test+dcx", "state": "unmodified",
  "manifest-format-version": 5,
  "local": {"version": 1, "manifestEtag": "me", "compositeHref": "assets/x/mine"},
  "components": [
    {"id": "c-root", "path": "thumb.png", "type": "image/png", "state": "unmodified", "etag": "er", "version": "2"}
  ],
  "children": [
    {"id": "n-pages", "path": "pages",
     "components": [{"id": "c-pg", "path": "x.png", "state": "unmodified"}],
     "children": [
       {"id": "n-p1", "path": "page1", "components": [
         {"id": "c-a", "path": "image.png", "state": "unmodified", "etag": "ea", "version": "1", "md5": "bWQ1",
          "length": 3},
         {"id": "c-b", "path": "b.png", "state": "modified"}
       ]},
       {"id": "n-group", "name": "group", "components": [{"id": "c-g", "path": "g.txt"}]}
     ]},
    {"id": "n-other", "path": "other", "components": [{"id": "c-o", "path": "g.txt"}]},
    {"id": "n-loose", "name": "loose", "components": [{"id": "c-loose", "path": "book/page1"}]}
  ]
})";

// A failed parse records a test failure but does not stop the test, and the null pointer still
// goes back to the caller.
inline std::shared_ptr<VoruzaDCXManifest> editFixture()
{
    ns::ErrorPtr error;
    auto manifest = manifestFrom(kEditFixture, &error);
    if (!manifest)
        ADD_FAILURE() << (error ? error->description() : "no manifest");
    return manifest;
}

// An id the table lacks gives null, which is how the tests show that a node has been removed.
inline std::shared_ptr<VoruzaDCXManifestNode> node(const VoruzaDCXManifest& m, const std::string& id)
{
    auto it = m.allChildren().find(id);
    return it == m.allChildren().end() ? nullptr : it->second;
}

inline std::shared_ptr<VoruzaDCXComponent> component(const VoruzaDCXManifest& m, const std::string& id)
{
    auto it = m.allComponents().find(id);
    return it == m.allComponents().end() ? nullptr : it->second;
}

// What a refused operation must leave as it was.
struct Snapshot {
    std::string text;
    std::string state;
    bool dirty;
    explicit Snapshot(const VoruzaDCXManifest& m)
        : text(m.localData().toString()), state(m.compositeState()), dirty(m.isDirty())
    {
    }
    void expectSame(const VoruzaDCXManifest& m) const
    {
        EXPECT_EQ(m.localData().toString(), text);
        EXPECT_EQ(m.compositeState(), state);
        EXPECT_EQ(m.isDirty(), dirty);
        // The text cannot show lookup tables that have drifted from the tree, so the integrity
        // check covers them; nullopt means it found nothing.
        EXPECT_EQ(m.verifyIntegrityWithLogging(true, std::nullopt), std::nullopt);
    }
};

inline void expectRaises(VoruzaDCXManifest& m, const std::function<void()>& action, const std::string& name,
                         const std::string& reason)
{
    // Taken before the action runs, so a half-finished edit that throws shows up as a difference
    // afterwards.
    Snapshot before(m);
    try {
        action();
        // Control goes on to expectSame from here too, so an action that wrongly succeeds is also
        // reported for what it changed.
        ADD_FAILURE() << "no exception, expected " << reason;
    } catch (const ns::NamedException& e) {
        EXPECT_EQ(e.name(), name);
        EXPECT_EQ(e.reason(), reason);
    }
    before.expectSame(m);
}

// Ids come back in document order; a value that is not an array, such as an absent components key,
// gives an empty list.
inline std::vector<std::string> componentIds(const ns::Value& components)
{
    std::vector<std::string> ids;
    if (auto list = components.array())
        for (const auto& c : *list)
            ids.push_back(c.dictionary()->objectForKey("id").stringOr());
    return ids;
}

} // namespace dcxtest
