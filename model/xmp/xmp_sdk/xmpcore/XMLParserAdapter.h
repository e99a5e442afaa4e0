#pragma once

// The XML parser under packet parsing. A metadata object owns one while a parse spans several
// buffers, and deletes it through this base.
class XMLParserAdapter {
public:
    virtual ~XMLParserAdapter() = default;
};
