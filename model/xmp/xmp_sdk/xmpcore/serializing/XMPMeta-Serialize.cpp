// Writes the tree as an RDF/XML packet: the xpacket wrapper, x:xmpmeta, one rdf:Description holding
// every schema, and padding so that the packet can be updated in place.

#include "model/xmp/xmp_sdk/xmpcore/utilities/MD5.h"
#include "model/xmp/xmp_sdk/xmpcore/utilities/UnicodeConversions.h"
#include "model/xmp/xmp_sdk/xmpcore/datamodel/XMPCore_Impl.h"
#include "model/xmp/xmp_sdk/xmpcore/datamodel/XMPMeta.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Turns an XMP tree into text in two stages: SerializeAsRDF builds the rdf:RDF element in a string
// of its own, then SerializeToBuffer puts the outer elements round it, converts the result to the
// requested encoding and fills the space before the trailer. Two families of recursive functions
// write the RDF: the canonical ones write properties as elements, while the compact ones turn
// plain simple properties into attributes and hand generally qualified values to the canonical
// ones. Both append through a Writer, which carries the output string and the formatting.
// Namespaces are gathered before any property is written, because they are declared on the
// rdf:Description that encloses them all. Combinations that RDF or the options cannot express end
// in an exception.
const char kPacketHeader[] = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>";
// SerializeToBuffer overwrites the w by its distance from the end, four characters back, so the
// text after that letter must keep its length.
const char kPacketTrailer[] = "<?xpacket end=\"w\"?>";
// Ends inside an open attribute value: SerializeToBuffer appends the toolkit text and then the
// closing quote.
const char kRDFxmpmetaStart[] = "<x:xmpmeta xmlns:x=\"" kXMP_NS_XMP_Meta "\" x:xmptk=\"";
const char kToolkitText[] = "Voruza XMP Core 5.6-c011 79.156380, 2014/06/19-23:40:37        ";
const char kRDFxmpmetaEnd[] = "</x:xmpmeta>";
const char kRDFrdfStart[] = "<rdf:RDF xmlns:rdf=\"" kXMP_NS_RDF "\">";
const char kRDFrdfEnd[] = "</rdf:RDF>";
const char kRDFSchemaStart[] = "<rdf:Description rdf:about=";
// Also closes the rdf:Description elements nested inside properties, not just the outer one.
const char kRDFSchemaEnd[] = "</rdf:Description>";
const char kParseTypeResource[] = " rdf:parseType=\"Resource\"";

// Qualifiers written as attributes of the property's own element. Any name not listed here counts
// as a general qualifier and forces the longer rdf:value form.
const char* const sAttrQualifiers[] = {"xml:lang", "rdf:resource", "rdf:ID", "rdf:bagID", "rdf:nodeID"};

bool IsRDFAttrQualifier(const XMP_VarString& qualName)
{
    for (const char* name : sAttrQualifiers) {
        if (qualName == name)
            return true;
    }
    return false;
}

// Holds references to the strings, not copies, so the output, newline and indent strings must
// outlive it. Callers also append to the same output string directly, and the two ways of writing
// can be mixed freely.
struct Writer {
    XMP_VarString& out;
    const XMP_VarString& newline;
    const XMP_VarString& indentStr;
    XMP_OptionBits options;

    void Indent(XMP_Index n)
    {
        for (; n > 0; --n)
            out += indentStr;
    }
};

// Escapes text for both element content and attribute values; forAttribute changes only the
// treatment of the double quote, which is harmless in content but would end an attribute.
void AppendNodeValue(XMP_VarString& out, const XMP_VarString& value, bool forAttribute)
{
    // The unsigned type matters: with a signed char, the bytes of a multi-byte UTF-8 character
    // would be negative, fall below 0x20 and be written as character references.
    for (unsigned char c : value) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += forAttribute ? "&quot;" : "\"";
            break;
        default:
            // A tab or newline in an attribute would be read back as a space by an XML parser, but
            // as a reference such as &#x9; it survives. The longest result, &#x1F;, takes six
            // characters and a terminator, which fits the eight-byte buffer.
            if (c < 0x20) {
                char ref[8];
                std::snprintf(ref, sizeof(ref), "&#x%X;", c);
                out += ref;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
}

// Decides between attribute and element form. The compact attribute and element passes both ask
// this same question and act on opposite answers, so each property is written exactly once; a
// change here affects both passes together.
bool CanBeRDFAttrProp(const XMP_Node* propNode)
{
    // Array items have bracketed names, which are not valid attribute names, so they become rdf:li
    // elements.
    if (propNode->name[0] == '[')
        return false;
    // An attribute has nowhere to carry qualifiers of its own, not even xml:lang.
    if (!propNode->qualifiers.empty())
        return false;
    // A URI needs rdf:resource on an element; as a plain attribute it would read back as ordinary
    // text.
    if (propNode->options & kXMP_PropValueIsURI)
        return false;
    if (propNode->options & kXMP_PropCompositeMask)
        return false;
    return true;
}

void DeclareOneNamespace(const XMP_VarString& nsPrefix, const XMP_VarString& nsURI, XMP_VarString& usedNS, Writer& w,
                         XMP_Index indent)
{
    // The search works because usedNS always ends in a colon, which serves as the leading colon of
    // the next prefix. Starting from ":xml::rdf:", adding "dc:" gives ":xml::rdf:dc:", where
    // ":dc:" is found, while a prefix such as "c:" is not mistaken for it.
    XMP_VarString boxed = ":" + nsPrefix; // prefixes carry their colon, so ":p:" is unambiguous
    if (usedNS.find(boxed) != std::string::npos)
        return;
    w.out += w.newline;
    w.Indent(indent);
    w.out += "xmlns:";
    // Drops the prefix's trailing colon, so "dc:" is written as xmlns:dc.
    w.out.append(nsPrefix, 0, nsPrefix.size() - 1);
    w.out += "=\"";
    // A URI read from a packet may hold a quote or an ampersand: written bare it would break the packet.
    AppendNodeValue(w.out, nsURI, true);
    w.out += '"';
    usedNS += nsPrefix;
}

void DeclareElemNamespace(const XMP_VarString& elemName, XMP_VarString& usedNS, Writer& w, XMP_Index indent)
{
    // A name without a colon, such as the "[]" of an array item, has no namespace to declare.
    const size_t colonPos = elemName.find(':');
    if (colonPos == std::string::npos)
        return;
    const XMP_VarString nsPrefix = elemName.substr(0, colonPos + 1);
    XMP_StringPtr nsURI = nullptr;
    XMP_StringLen uriLen = 0;
    const bool nsFound = sRegisteredNamespaces->GetURI(nsPrefix.c_str(), &nsURI, &uriLen);
    // An unregistered prefix stops the serialization, since the element would otherwise be written
    // with an undeclared prefix.
    XMP_Enforce(nsFound);
    DeclareOneNamespace(nsPrefix, XMP_VarString(nsURI, uriLen), usedNS, w, indent);
}

// Walks the whole subtree, qualifiers included, and writes each namespace on first meeting it. It
// must run while the start tag of the outer rdf:Description is still open.
void DeclareUsedNamespaces(const XMP_Node* currNode, XMP_VarString& usedNS, Writer& w, XMP_Index indent)
{
    // A schema node keeps its URI in name and its prefix in value, so no registry lookup is
    // needed. Its top-level properties share that prefix; only struct fields and qualifiers can
    // bring in others.
    if (currNode->options & kXMP_SchemaNode) {
        DeclareOneNamespace(currNode->value, currNode->name, usedNS, w, indent);
    } else if (currNode->options & kXMP_PropValueIsStruct) {
        for (const XMP_Node* field : currNode->children)
            DeclareElemNamespace(field->name, usedNS, w, indent);
    }
    for (const XMP_Node* child : currNode->children)
        DeclareUsedNamespaces(child, usedNS, w, indent);
    for (const XMP_Node* qual : currNode->qualifiers) {
        DeclareElemNamespace(qual->name, usedNS, w, indent);
        DeclareUsedNamespaces(qual, usedNS, w, indent);
    }
}

// Called in pairs around the items. For an empty array the start call writes a self-closed tag
// such as <rdf:Bag/> and the end call writes nothing, so callers need no special case.
void EmitRDFArrayTag(bool isStartTag, const XMP_Node* arrayNode, Writer& w, XMP_Index indent)
{
    if (!isStartTag && arrayNode->children.empty())
        return;
    w.Indent(indent);
    w.out += isStartTag ? "<rdf:" : "</rdf:";
    // Alternate is tested before ordered, so an array carrying both flags is written as rdf:Alt.
    if (arrayNode->options & kXMP_PropArrayIsAlternate)
        w.out += "Alt";
    else if (arrayNode->options & kXMP_PropArrayIsOrdered)
        w.out += "Seq";
    else
        w.out += "Bag";
    if (isStartTag && arrayNode->children.empty())
        w.out += '/';
    w.out += '>';
    w.out += w.newline;
}

// Writes no newline after the tag; that is left to the caller.
void EndTag(Writer& w, const XMP_VarString& elemName, XMP_Index indent)
{
    w.Indent(indent);
    w.out += "</";
    w.out += elemName;
    w.out += '>';
}

// Which qualifiers a property has: those written as attributes of its element, and the others.
struct QualifierKinds {
    bool general = false;
    bool rdfResource = false;
};

QualifierKinds KindsOfQualifiers(const XMP_Node* propNode)
{
    QualifierKinds kinds;
    for (const XMP_Node* qual : propNode->qualifiers) {
        if (!IsRDFAttrQualifier(qual->name))
            kinds.general = true;
        else
            kinds.rdfResource = kinds.rdfResource || qual->name == "rdf:resource";
    }
    return kinds;
}

// Call it only while the element's start tag is open and before anything that closes it, because
// the qualifiers become attributes of that tag.
void AppendAttrQualifiers(const XMP_Node* propNode, Writer& w)
{
    for (const XMP_Node* qual : propNode->qualifiers) {
        if (!IsRDFAttrQualifier(qual->name))
            continue;
        w.out += ' ';
        w.out += qual->name;
        w.out += "=\"";
        AppendNodeValue(w.out, qual->value, true);
        w.out += '"';
    }
}

// A simple property's value after its open tag: a URI as rdf:resource, a text as content, or nothing.
void AppendSimpleValue(const XMP_Node* propNode, Writer& w, const XMP_VarString& elemName)
{
    // The start tag is still open on entry, and each branch closes it in its own way. The URI test
    // comes first, so an empty URI still gets an rdf:resource attribute. The name is passed in
    // because it may be rdf:li or rdf:value instead of the node's own.
    if (propNode->options & kXMP_PropValueIsURI) {
        w.out += " rdf:resource=\"";
        AppendNodeValue(w.out, propNode->value, true);
        w.out += "\"/>";
    } else if (!propNode->value.empty()) {
        w.out += '>';
        AppendNodeValue(w.out, propNode->value, false);
        w.out += "</";
        w.out += elemName;
        w.out += '>';
    } else {
        w.out += "/>";
    }
}

// Declared ahead because the helpers below and this function call each other for nested values.
void SerializeCanonicalRDFProperty(XMP_Node* propNode, Writer& w, XMP_Index indent, bool emitAsRDFValue);

// A property with general qualifiers: its value as rdf:value beside them, in an rdf:Description or a resource.
void SerializeCanonicalQualifiedProperty(XMP_Node* propNode, Writer& w, XMP_Index indent, const XMP_VarString& elemName)
{
    // The canonical format wraps the contents in an explicit rdf:Description, which costs one more
    // level of indentation. Without it, rdf:parseType="Resource" makes the property element itself
    // play that part.
    const bool canonical = (w.options & kXMP_UseCanonicalFormat) != 0;
    XMP_Index level = indent;
    if (canonical) {
        w.out += '>';
        w.out += w.newline;
        ++level;
        w.Indent(level);
        w.out += "<rdf:Description>";
        w.out += w.newline;
    } else {
        w.out += kParseTypeResource;
        w.out += '>';
        w.out += w.newline;
    }
    // Passing true makes the second visit to this node skip its qualifiers and write only the
    // value. Without it the call would come straight back here and never end.
    SerializeCanonicalRDFProperty(propNode, w, level + 1, true);
    for (XMP_Node* qual : propNode->qualifiers) {
        // The attribute qualifiers already stand on the outer element's start tag.
        if (!IsRDFAttrQualifier(qual->name))
            SerializeCanonicalRDFProperty(qual, w, level + 1, false);
    }
    if (canonical) {
        w.Indent(indent + 1);
        w.out += kRDFSchemaEnd;
        w.out += w.newline;
    }
    EndTag(w, elemName, indent);
}

// A struct with an rdf:resource qualifier: its fields can only be attributes of the element.
void SerializeCanonicalResourceFields(const XMP_Node* propNode, Writer& w, XMP_Index indent)
{
    for (const XMP_Node* field : propNode->children) {
        // RDF allows no content in an element that has rdf:resource, so a nested or qualified
        // field has no place to go and the call throws.
        if (!CanBeRDFAttrProp(field))
            XMP_Throw("Can't mix rdf:resource and complex fields", kXMPErr_BadRDF);
        w.out += w.newline;
        w.Indent(indent + 1);
        w.out += ' ';
        w.out += field->name;
        w.out += "=\"";
        AppendNodeValue(w.out, field->value, true);
        w.out += '"';
    }
    w.out += "/>";
}

// A struct's fields as elements, in an rdf:Description or a resource; an empty struct as an empty one.
void SerializeCanonicalStruct(XMP_Node* propNode, Writer& w, XMP_Index indent, const XMP_VarString& elemName)
{
    const bool canonical = (w.options & kXMP_UseCanonicalFormat) != 0;
    // An empty struct needs its own marking: a bare self-closed element would read back as a
    // simple property with an empty value.
    if (propNode->children.empty()) {
        if (canonical) {
            w.out += '>';
            w.out += w.newline;
            w.Indent(indent + 1);
            w.out += "<rdf:Description/>";
            w.out += w.newline;
            EndTag(w, elemName, indent);
        } else {
            w.out += kParseTypeResource;
            w.out += "/>";
        }
        return;
    }
    if (canonical) {
        w.out += '>';
        w.out += w.newline;
        w.Indent(indent + 1);
        w.out += "<rdf:Description>";
        w.out += w.newline;
        for (XMP_Node* field : propNode->children)
            SerializeCanonicalRDFProperty(field, w, indent + 2, false);
        w.Indent(indent + 1);
        w.out += kRDFSchemaEnd;
        w.out += w.newline;
    } else {
        w.out += kParseTypeResource;
        w.out += '>';
        w.out += w.newline;
        for (XMP_Node* field : propNode->children)
            SerializeCanonicalRDFProperty(field, w, indent + 1, false);
    }
    EndTag(w, elemName, indent);
}

// Writes one property with everything below it, ending with a newline. With emitAsRDFValue set,
// the element is named rdf:value and the node's qualifiers are left to the caller, which has
// already written some and will write the rest beside it.
void SerializeCanonicalRDFProperty(XMP_Node* propNode, Writer& w, XMP_Index indent, bool emitAsRDFValue)
{
    XMP_VarString elemName = propNode->name;
    if (emitAsRDFValue)
        elemName = "rdf:value";
    else if (elemName == "[]")
        elemName = "rdf:li";

    // The start tag stays open until one of the branches below closes it, as some of them still
    // add attributes.
    w.Indent(indent);
    w.out += '<';
    w.out += elemName;

    const QualifierKinds qualifiers = KindsOfQualifiers(propNode);
    if (!emitAsRDFValue)
        AppendAttrQualifiers(propNode, w);

    // General qualifiers need child elements, while rdf:resource requires the element to be empty,
    // so the two cannot be combined.
    if (qualifiers.general && !emitAsRDFValue) {
        if (qualifiers.rdfResource)
            XMP_Throw("Can't mix rdf:resource and general qualifiers", kXMPErr_BadRDF);
        SerializeCanonicalQualifiedProperty(propNode, w, indent, elemName);
    } else if (!(propNode->options & kXMP_PropCompositeMask)) {
        AppendSimpleValue(propNode, w, elemName);
    } else if (propNode->options & kXMP_PropValueIsArray) {
        w.out += '>';
        w.out += w.newline;
        // NormalizeLangArray works on the node itself, which is why the tree cannot be const here.
        // It has to run before the items are visited.
        if (propNode->options & kXMP_PropArrayIsAltText)
            NormalizeLangArray(propNode);
        EmitRDFArrayTag(true, propNode, w, indent + 1);
        for (XMP_Node* item : propNode->children)
            SerializeCanonicalRDFProperty(item, w, indent + 2, false);
        EmitRDFArrayTag(false, propNode, w, indent + 1);
        EndTag(w, elemName, indent);
    } else if (qualifiers.rdfResource) {
        SerializeCanonicalResourceFields(propNode, w, indent);
    } else {
        SerializeCanonicalStruct(propNode, w, indent, elemName);
    }
    w.out += w.newline;
}

// Takes the children of a schema or a struct and skips those that need an element. The caller's
// start tag must be open, and the caller closes it.
void SerializeCompactRDFAttrProps(const XMP_Node* parentNode, Writer& w, XMP_Index indent)
{
    for (const XMP_Node* prop : parentNode->children) {
        if (!CanBeRDFAttrProp(prop))
            continue;
        // The newline also separates the attributes, so it must never be empty.
        w.out += w.newline;
        w.Indent(indent);
        w.out += prop->name;
        w.out += "=\"";
        AppendNodeValue(w.out, prop->value, true);
        w.out += '"';
    }
}

void SerializeCompactRDFElemProps(XMP_Node* parentNode, Writer& w, XMP_Index indent);

// A compact struct: its fields as attributes where all can be, as elements where none can, else both, in an
// rdf:Description.
void SerializeCompactStruct(XMP_Node* propNode, Writer& w, XMP_Index indent, const XMP_VarString& elemName,
                            const QualifierKinds& qualifiers)
{
    // Sorts the fields before anything is written, because the form of the start tag depends on
    // the outcome. The loop stops as soon as both kinds have been seen.
    bool hasAttrFields = false;
    bool hasElemFields = false;
    for (const XMP_Node* field : propNode->children) {
        if (CanBeRDFAttrProp(field))
            hasAttrFields = true;
        else
            hasElemFields = true;
        if (hasAttrFields && hasElemFields)
            break;
    }
    if (qualifiers.rdfResource && hasElemFields)
        XMP_Throw("Can't mix rdf:resource qualifier and element fields", kXMPErr_BadRDF);

    // An empty struct leaves both flags false, so it has to be caught before the attribute-only
    // test, which it would also pass.
    if (propNode->children.empty()) {
        w.out += kParseTypeResource;
        w.out += "/>";
        w.out += w.newline;
    } else if (!hasElemFields) {
        // All fields fit in the start tag, so a struct with simple fields a:x and a:y becomes one
        // self-closed element with two attributes.
        SerializeCompactRDFAttrProps(propNode, w, indent + 1);
        w.out += "/>";
        w.out += w.newline;
    } else if (!hasAttrFields) {
        w.out += kParseTypeResource;
        w.out += '>';
        w.out += w.newline;
        SerializeCompactRDFElemProps(propNode, w, indent + 1);
        EndTag(w, elemName, indent);
        w.out += w.newline;
    } else {
        // A property element cannot have both field attributes and child elements in RDF/XML. The
        // inner rdf:Description can, so it takes the attributes on its tag and the remaining
        // fields as content.
        w.out += '>';
        w.out += w.newline;
        w.Indent(indent + 1);
        w.out += "<rdf:Description";
        SerializeCompactRDFAttrProps(propNode, w, indent + 2);
        w.out += '>';
        w.out += w.newline;
        SerializeCompactRDFElemProps(propNode, w, indent + 1);
        w.Indent(indent + 1);
        w.out += kRDFSchemaEnd;
        w.out += w.newline;
        EndTag(w, elemName, indent);
        w.out += w.newline;
    }
}

// Writes the children that the attribute pass left out. For an array that means every item, since
// item names never qualify as attributes.
void SerializeCompactRDFElemProps(XMP_Node* parentNode, Writer& w, XMP_Index indent)
{
    for (XMP_Node* propNode : parentNode->children) {
        if (CanBeRDFAttrProp(propNode))
            continue;

        const XMP_VarString elemName = propNode->name == "[]" ? XMP_VarString("rdf:li") : propNode->name;
        w.Indent(indent);
        w.out += '<';
        w.out += elemName;

        const QualifierKinds qualifiers = KindsOfQualifiers(propNode);
        AppendAttrQualifiers(propNode, w);

        if (qualifiers.general) {
            w.out += kParseTypeResource;
            w.out += '>';
            w.out += w.newline;
            // From here down the value is written by the canonical functions, so structs nested in
            // a qualified property do not get the compact attribute form.
            SerializeCanonicalRDFProperty(propNode, w, indent + 1, true);
            // Each qualifier is written once: those that went out as attributes above are skipped.
            for (XMP_Node* qual : propNode->qualifiers) {
                if (!IsRDFAttrQualifier(qual->name))
                    SerializeCanonicalRDFProperty(qual, w, indent + 1, false);
            }
            EndTag(w, elemName, indent);
            w.out += w.newline;
        } else if (!(propNode->options & kXMP_PropCompositeMask)) {
            AppendSimpleValue(propNode, w, elemName);
            w.out += w.newline;
        } else if (propNode->options & kXMP_PropValueIsArray) {
            w.out += '>';
            w.out += w.newline;
            EmitRDFArrayTag(true, propNode, w, indent + 1);
            if (propNode->options & kXMP_PropArrayIsAltText)
                NormalizeLangArray(propNode);
            SerializeCompactRDFElemProps(propNode, w, indent + 2);
            EmitRDFArrayTag(false, propNode, w, indent + 1);
            EndTag(w, elemName, indent);
            w.out += w.newline;
        } else {
            SerializeCompactStruct(propNode, w, indent, elemName, qualifiers);
        }
    }
}

// Only sizes the first allocation, so it need not be exact. Each node counts two tags with
// indentation plus its value: a name of 8, a value of 10, indent 2 and an indent string of 3 give
// 2 * (6 + 8 + 4) + 10 = 46.
size_t EstimateRDFSize(const XMP_Node* currNode, XMP_Index indent, size_t indentLen)
{
    size_t size = 2 * (static_cast<size_t>(indent) * indentLen + currNode->name.size() + 4) + currNode->value.size();
    for (const XMP_Node* qual : currNode->qualifiers)
        size += EstimateRDFSize(qual, indent + 1, indentLen);
    for (const XMP_Node* child : currNode->children)
        size += EstimateRDFSize(child, indent + 2, indentLen);
    return size;
}

// Appends rdf:RDF without leading indentation or a final newline; the caller adds both. The text
// is always UTF-8 at this point, whatever encoding was requested.
void SerializeAsRDF(XMPMeta& xmp, XMP_VarString& body, XMP_OptionBits options, const XMP_VarString& newline,
                    const XMP_VarString& indentStr, XMP_Index baseIndent)
{
    Writer w{body, newline, indentStr, options};
    // Adds a quarter and 256 bytes for escapes and declarations: an estimate of 1000 reserves
    // 1506. A longer text still works, at the price of reallocation.
    body.reserve(EstimateRDFSize(&xmp.tree, baseIndent, indentStr.size()) * 5 / 4 + 256);

    body += kRDFrdfStart;
    body += newline;
    w.Indent(baseIndent + 2);
    body += kRDFSchemaStart;
    body += '"';
    AppendNodeValue(body, xmp.tree.name, true);
    body += '"';

    // The xml prefix is built into XML and rdf is declared on rdf:RDF, so listing them here keeps
    // them from being declared again.
    XMP_VarString usedNS = ":xml::rdf:";
    for (const XMP_Node* schema : xmp.tree.children)
        DeclareUsedNamespaces(schema, usedNS, w, baseIndent + 4);

    if (!(options & kXMP_UseCompactFormat)) {
        if (xmp.tree.children.empty()) {
            body += "/>";
            body += newline;
        } else {
            body += '>';
            body += newline;
            // The schemas leave no level of their own in the output; their properties follow one
            // another inside the single rdf:Description.
            for (XMP_Node* schema : xmp.tree.children) {
                for (XMP_Node* prop : schema->children)
                    SerializeCanonicalRDFProperty(prop, w, baseIndent + 3, false);
            }
            w.Indent(baseIndent + 2);
            body += kRDFSchemaEnd;
            body += newline;
        }
    } else {
        // Attributes from all schemas go out first, as they share one start tag that can be closed
        // only after the last schema. If no property needs an element, or there are none at all,
        // the tag closes itself.
        bool allAreAttrs = true;
        for (const XMP_Node* schema : xmp.tree.children) {
            SerializeCompactRDFAttrProps(schema, w, baseIndent + 3);
            for (const XMP_Node* prop : schema->children)
                allAreAttrs = allAreAttrs && CanBeRDFAttrProp(prop);
        }
        if (allAreAttrs) {
            body += "/>";
        } else {
            body += '>';
            body += newline;
            for (XMP_Node* schema : xmp.tree.children)
                SerializeCompactRDFElemProps(schema, w, baseIndent + 3);
            w.Indent(baseIndent + 2);
            body += kRDFSchemaEnd;
        }
        body += newline;
    }

    w.Indent(baseIndent + 1);
    body += kRDFrdfEnd;
}

// Takes padding in bytes and appends to text that is already in its final encoding. The newline
// must not be empty. With padding a multiple of unitSize, exactly that many bytes are added;
// otherwise the remainder is dropped.
void AppendPadding(XMP_VarString* out, size_t padding, const XMP_VarString& newline, size_t unitSize, bool littleEndian)
{
    // Spaces and newlines in the output's own units.
    XMP_VarString space(" ");
    XMP_VarString nl = newline;
    if (unitSize == 2) {
        ToUTF16(reinterpret_cast<const UTF8Unit*>(" "), 1, &space, !littleEndian);
        ToUTF16(reinterpret_cast<const UTF8Unit*>(newline.data()), newline.size(), &nl, !littleEndian);
    } else if (unitSize == 4) {
        ToUTF32(reinterpret_cast<const UTF8Unit*>(" "), 1, &space, !littleEndian);
        ToUTF32(reinterpret_cast<const UTF8Unit*>(newline.data()), newline.size(), &nl, !littleEndian);
    }
    const size_t lineLen = nl.size();
    // Too little room for even one newline, so only spaces are written. Zero padding ends here and
    // adds nothing.
    if (padding < lineLen) {
        for (size_t i = 0; i < padding / unitSize; ++i)
            out->append(space);
        return;
    }
    // The closing newline is set aside first, so that the trailer starts on a fresh line. With
    // 2048 bytes and a one-byte newline, 2047 remain: 20 lines of 100 spaces and a newline use
    // 2020, then come 27 spaces and the reserved newline.
    padding -= lineLen;
    const size_t lineOfSpaces = 100 * unitSize;
    while (padding >= lineOfSpaces + lineLen) {
        for (int i = 0; i < 100; ++i)
            out->append(space);
        out->append(nl);
        padding -= lineOfSpaces + lineLen;
    }
    for (size_t i = 0; i < padding / unitSize; ++i)
        out->append(space);
    out->append(nl);
}

} // namespace

namespace {

// The size of a code unit the options ask for: 1 for UTF-8, 2 for UTF-16, 4 for UTF-32.
size_t SerializedUnitSize(XMP_OptionBits options)
{
    size_t unitSize = 1;
    if (options & _XMP_UTF16_Bit) {
        if (options & _XMP_UTF32_Bit)
            XMP_Throw("Can't use both _XMP_UTF16_Bit and _XMP_UTF32_Bit", kXMPErr_BadOptions);
        unitSize = 2;
    } else if (options & _XMP_UTF32_Bit) {
        unitSize = 4;
    } else if (options & _XMP_LittleEndian_Bit) {
        // Byte order has no meaning for UTF-8, so the flag is accepted only together with one of
        // the wider encodings.
        XMP_Throw("Can't use _XMP_LittleEndian_Bit by itself", kXMPErr_BadOptions);
    }
    return unitSize;
}

// The padding the packet takes: exactly what is asked, none without a writable wrapper, else what is asked or 2 KB a
// unit, with room for a thumbnail where asked.
size_t SerializedPadding(const XMPMeta& meta, XMP_OptionBits options, XMP_StringLen padding, size_t unitSize)
{
    size_t pad = padding;
    // Here the padding argument is the size in bytes of the whole packet, and SerializeToBuffer
    // later subtracts the text from it. This case is tested first, so a read-only packet may also
    // have an exact length.
    if (options & kXMP_ExactPacketLength) {
        if (options & (kXMP_OmitPacketWrapper | kXMP_IncludeThumbnailPad))
            XMP_Throw("Inconsistent options for exact size serialize", kXMPErr_BadOptions);
        // Text in 2-byte or 4-byte units can never fill a size that is not a multiple of the unit.
        if (pad % unitSize != 0)
            XMP_Throw("Exact size must be a multiple of the Unicode element", kXMPErr_BadOptions);
    } else if (options & kXMP_ReadOnlyPacket) {
        if (options & (kXMP_OmitPacketWrapper | kXMP_IncludeThumbnailPad))
            XMP_Throw("Inconsistent options for read-only packet", kXMPErr_BadOptions);
        pad = 0;
    } else if (options & kXMP_OmitPacketWrapper) {
        if (options & kXMP_IncludeThumbnailPad)
            XMP_Throw("Inconsistent options for non-packet serialize", kXMPErr_BadOptions);
        pad = 0;
    } else if (options & kXMP_OmitXMPMetaElement) {
        if (options & kXMP_IncludeRDFHash)
            XMP_Throw("Inconsistent options for x:xmpmeta serialize", kXMPErr_BadOptions);
        pad = 0;
    } else {
        // The default scales with the unit: 2048 bytes in UTF-8, 4096 in UTF-16. The limit is
        // checked before thumbnail room is added, and that room is added only while the tree has
        // no Thumbnails property, giving 12048 bytes for a default UTF-8 packet.
        if (pad == 0)
            pad = 2048 * unitSize;
        if (pad >= (size_t{1} << 28))
            XMP_Throw("Outrageously large padding size", kXMPErr_BadOptions);
        if (options & kXMP_IncludeThumbnailPad) {
            if (!meta.DoesPropertyExist(kXMP_NS_XMP, "Thumbnails"))
                pad += 10000 * unitSize;
        }
    }
    return pad;
}

// The body's MD5, as the x:xmpmeta element's rdfhash attribute.
void AppendRDFHash(XMP_VarString& out, const XMP_VarString& body)
{
    MD5_CTX context;
    unsigned char digest[16];
    MD5Init(&context);
    MD5Update(&context, reinterpret_cast<const unsigned char*>(body.data()), static_cast<unsigned int>(body.size()));
    MD5Final(digest, &context);
    // Each snprintf writes two digits and a terminator that the next one overwrites; the last
    // terminator needs the 33rd byte and is left out of the output.
    char hex[33];
    for (int i = 0; i < 16; ++i)
        std::snprintf(hex + 2 * i, 3, "%.2X", digest[i]);
    out += " rdfhash=\"";
    out.append(hex, 32);
    out += "\" merged=\"0\"";
}

} // namespace

// Replaces the contents of rdfString, which must not be null. Null or empty newline and indentStr
// select the defaults. The tree may be modified on the way, as language alternatives are
// normalized before they are written.
void XMPMeta::SerializeToBuffer(XMP_VarString* rdfString, XMP_OptionBits options, XMP_StringLen padding,
                                XMP_StringPtr newline, XMP_StringPtr indentStr, XMP_Index baseIndent)
{
    XMP_Enforce(rdfString != 0);
    rdfString->clear();

    const size_t unitSize = SerializedUnitSize(options);
    const bool littleEndian = (options & _XMP_LittleEndian_Bit) != 0;

    XMP_VarString newlineStr;
    XMP_VarString indentText;
    if (options & kXMP_OmitAllFormatting) {
        // A space and not an empty string, because the newline is what separates attributes in a
        // start tag; with nothing there, rdf:about and the first xmlns would run together.
        newlineStr = " ";
    } else {
        newlineStr = (newline && *newline) ? newline : "\n";
        indentText = (indentStr && *indentStr) ? indentStr : ((options & kXMP_UseCompactFormat) ? " " : "   ");
    }

    // Contradictory options throw here, before the tree is walked.
    size_t pad = SerializedPadding(*this, options, padding, unitSize);

    // Built before the wrapper because the hash goes into the x:xmpmeta start tag, ahead of the
    // body it describes.
    XMP_VarString body;
    SerializeAsRDF(*this, body, options, newlineStr, indentText, baseIndent);

    Writer w{*rdfString, newlineStr, indentText, options};
    XMP_VarString& out = *rdfString;
    if (!(options & kXMP_OmitPacketWrapper)) {
        w.Indent(baseIndent);
        out += kPacketHeader;
        out += newlineStr;
    }
    if (!(options & kXMP_OmitXMPMetaElement)) {
        w.Indent(baseIndent);
        out += kRDFxmpmetaStart;
        out += kToolkitText;
        out += '"';
        if (options & kXMP_IncludeRDFHash)
            AppendRDFHash(out, body);
        out += '>';
        out += newlineStr;
    }
    w.Indent(baseIndent + 1);
    out += body;
    out += newlineStr;
    if (!(options & kXMP_OmitXMPMetaElement)) {
        w.Indent(baseIndent);
        out += kRDFxmpmetaEnd;
        out += newlineStr;
    }

    // Kept apart from the main text because the padding goes between them and its size depends on
    // the length of both.
    XMP_VarString trailer;
    if (!(options & kXMP_OmitPacketWrapper)) {
        Writer tw{trailer, newlineStr, indentText, options};
        tw.Indent(baseIndent);
        trailer += kPacketTrailer;
        // The ending after the letter is a quote, a question mark and a bracket, so the letter is
        // fourth from the end. This must precede the conversion, after which a character is no
        // longer one byte.
        if (options & kXMP_ReadOnlyPacket)
            trailer[trailer.size() - 4] = 'r';
    }

    // The byte order mark in the packet header is converted with the rest and so takes the form of
    // the target encoding. After the first swap, converted still holds the old UTF-8 text, so the
    // second call relies on the conversion replacing its target's contents.
    if (unitSize != 1) {
        XMP_VarString converted;
        if (unitSize == 2) {
            ToUTF16(reinterpret_cast<const UTF8Unit*>(out.data()), out.size(), &converted, !littleEndian);
            out.swap(converted);
            ToUTF16(reinterpret_cast<const UTF8Unit*>(trailer.data()), trailer.size(), &converted, !littleEndian);
        } else {
            ToUTF32(reinterpret_cast<const UTF8Unit*>(out.data()), out.size(), &converted, !littleEndian);
            out.swap(converted);
            ToUTF32(reinterpret_cast<const UTF8Unit*>(trailer.data()), trailer.size(), &converted, !littleEndian);
        }
        trailer.swap(converted);
    }

    // Measured after conversion, since the requested size is in bytes. For a size of 4096 with
    // 2000 bytes of text and a 19-byte trailer, 2077 bytes of padding remain.
    if (options & kXMP_ExactPacketLength) {
        const size_t needed = out.size() + trailer.size();
        if (pad < needed)
            XMP_Throw("Can't fit into specified packet size", kXMPErr_BadSerialize);
        pad -= needed;
    }
    AppendPadding(&out, pad, newlineStr, unitSize, littleEndian);
    out += trailer;
}
