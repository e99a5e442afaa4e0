/*
 * Holds the theme records and moves them between four forms: the service's JSON, dictionaries,
 * keyed archives and deep copies. JSON comes in through themesFromAnswer, which builds each theme
 * with packageTintaraTheme and puts it in a VoruzaTintaraThemes list. The key strings tie the
 * methods together: what encodeWithCoder writes is read by the decoder of the same class in
 * registerAll. Input that is absent or of the wrong type mostly becomes 0, no value or a default
 * record, not an error. The list guards its vector with a mutex and replaces it whole on each
 * change, so a pointer already handed out keeps its contents.
 */
#include "color/firstgen/VoruzaTintaraThemes.h"

#include "platform/foundation/dates/DateFormatter.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cstdlib>
#include <functional>

namespace {

// Numbers are not turned into text; a value that is not a string gives no value, which callers
// keep distinct from an empty string.
std::optional<std::string> stringOf(const ns::Value& value)
{
    if (const std::string* text = value.string()) {
        return *text;
    }
    return std::nullopt;
}

// A JSON number or a numeric string; 0 otherwise.
std::int64_t integerOf(const ns::Value& value)
{
    if (value.isNumber()) {
        return value.integerValue();
    }
    // Leading spaces and tabs are skipped because from_chars does not skip them itself. " 42"
    // gives 42 and "42px" also gives 42, as trailing text is ignored. "px", an empty string and a
    // number too large for 64 bits give 0.
    if (const std::string* text = value.string()) {
        std::int64_t out = 0;
        const char* begin = text->data();
        while (begin < text->data() + text->size() && (*begin == ' ' || *begin == '\t')) {
            ++begin;
        }
        auto [end, error] = std::from_chars(begin, text->data() + text->size(), out);
        (void)end;
        return error == std::errc() ? out : 0;
    }
    return 0;
}

// Accepts a null dictionary, so the objectFromDictionary methods can be given a nested dictionary
// that was not there and still return a record. The null value is static because a reference to it
// is returned.
const ns::Value& member(const ns::DictionaryPtr& dictionary, const std::string& key)
{
    static const ns::Value none;
    return dictionary ? dictionary->objectForKey(key) : none;
}

// The value at a dotted key path of nested dictionaries; null where a step is missing.
const ns::Value& atPath(const ns::Value& root, const std::string& path)
{
    static const ns::Value none;
    const ns::Value* here = &root;
    std::size_t start = 0;
    while (true) {
        // For "harmony.mood" the first dot is at 7, so the first pass looks up "harmony" and start
        // becomes 8; the second finds no dot, looks up "mood" and returns it. The reference points
        // into root, which must outlive its use.
        const std::size_t dot = path.find('.', start);
        auto dictionary = here->dictionary();
        if (!dictionary) {
            return none;
        }
        here =
            &dictionary->objectForKey(path.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) {
            return *here;
        }
        start = dot + 1;
    }
}

// A text with no value writes no key, so the decoder gets no value back instead of an empty
// string. An empty string is written.
void encodeString(ns::KeyedArchiver& coder, const std::optional<std::string>& text, const std::string& key)
{
    if (text) {
        coder.encodeObject(ns::Value(*text), key);
    }
}

// The dictionary counterpart of encodeString, with the same rule: no value, no key.
void putString(const ns::DictionaryPtr& out, const std::string& key, const std::optional<std::string>& text)
{
    if (text) {
        out->setObject(ns::Value(*text), key);
    }
}

// Deep, so that a record and a dictionary or copy made from it do not share one array that either
// could change. Null stays null.
ns::ArrayPtr copyArray(const ns::ArrayPtr& array)
{
    return array ? ns::Value(array).deepCopy().array() : nullptr;
}

// Gives null when the key is absent or holds an object of another class, so a decoded theme may
// lack any of its records. Casting away const is allowed because the decoders create the objects
// as non-const.
template <class T> std::shared_ptr<T> decodeRecord(ns::KeyedUnarchiver& coder, const std::string& key)
{
    // Our own decoders made the object just now: nobody else holds it.
    return std::const_pointer_cast<T>(std::dynamic_pointer_cast<const T>(coder.decodeCodingObject(key)));
}

// A null record becomes a null value, which the theme's dictionaryRepresentation then leaves out.
template <class T> ns::Value dictionaryOf(const std::shared_ptr<T>& record)
{
    return record ? ns::Value(record->dictionaryRepresentation()) : ns::Value();
}

// The swatch colour, archived under the platform colour's class name with our keys.
class ArchivedColor : public ns::Coding {
public:
    explicit ArchivedColor(cg::Color color) : color(color) {}
    cg::Color color;
    // The decoder is registered under this same name, and the name is stored in the archive;
    // changing it on one side would leave stored colours without a decoder.
    std::string archiveClassName() const override { return "UIColor"; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override
    {
        coder.encodeDouble(color.red, "red");
        coder.encodeDouble(color.green, "green");
        coder.encodeDouble(color.blue, "blue");
        coder.encodeDouble(color.alpha, "alpha");
    }
    ns::CodingPtr copyObject() const override { return std::make_shared<ArchivedColor>(color); }
};

} // namespace

// Decoders of every record class, registered once.
struct VoruzaTintaraCoding {
    // Reads the records' fields directly, including swatchHex_, which is otherwise set through
    // setSwatchHex.
    static void registerAll();
};

// The keys here must stay equal to those in each encodeWithCoder; a key renamed on one side reads
// back as 0 or no value. The objects come from make_shared and not from create, so they start
// without the default records and the five empty swatches that create would add.
void VoruzaTintaraCoding::registerAll()
{
    using C = ns::KeyedUnarchiver;
    C::registerClass("UIColor", [](C& c) -> ns::CodingPtr {
        // An archive without an alpha is read as opaque; the other three components have no such
        // fallback here.
        return std::make_shared<ArchivedColor>(
            cg::Color{c.decodeDouble("red"), c.decodeDouble("green"), c.decodeDouble("blue"),
                      c.containsValueForKey("alpha") ? c.decodeDouble("alpha") : 1.0});
    });
    C::registerClass("VoruzaTintaraOwner", [](C& c) -> ns::CodingPtr {
        auto r = std::make_shared<VoruzaTintaraOwner>();
        // The owner's texts are plain strings, not optionals, so an absent one becomes empty.
        r->ownerName = c.decodeString("ownerName").value_or("");
        r->ownerVoruzaId = c.decodeString("ownerVoruzaId").value_or("");
        r->ownerVersion = c.decodeInteger("ownerVersion");
        return r;
    });
    C::registerClass("VoruzaTintaraHarmony", [](C& c) -> ns::CodingPtr {
        auto r = std::make_shared<VoruzaTintaraHarmony>();
        r->harmonyBaseSwatchIndex = c.decodeInteger("harmonyBaseSwatchIndex");
        r->harmonyRule = c.decodeString("harmonyRule");
        r->harmonySourceURL = c.decodeString("harmonySourceURL");
        r->harmonyMood = c.decodeString("harmonyMood");
        return r;
    });
    C::registerClass("VoruzaTintaraTag", [](C& c) -> ns::CodingPtr {
        auto r = std::make_shared<VoruzaTintaraTag>();
        r->tagId = c.decodeInteger("tagId");
        r->tagArray = c.decodeValue("tagArray").array();
        return r;
    });
    C::registerClass("VoruzaTintaraSwatch", [](C& c) -> ns::CodingPtr {
        auto r = std::make_shared<VoruzaTintaraSwatch>();
        r->swatchName = c.decodeString("swatchName");
        r->swatchMode = c.decodeString("swatchMode");
        // Set directly, because setSwatchHex would also derive a colour. On decoding, the colour
        // comes from the archived swatchColor alone.
        r->swatchHex_ = c.decodeString("swatchHex");
        if (auto colour = std::dynamic_pointer_cast<const ArchivedColor>(c.decodeCodingObject("swatchColor"))) {
            r->swatchColor = colour->color;
        }
        r->swatchColorComponentValues = c.decodeValue("swatchColorComponentValues").array();
        return r;
    });
    C::registerClass("VoruzaTintaraSwatches", [](C& c) -> ns::CodingPtr {
        auto r = std::make_shared<VoruzaTintaraSwatches>();
        r->totalCountSwatches = c.decodeInteger("totalCountSwatches");
        r->swatchSelected = c.decodeInteger("swatchSelected");
        // An entry of another class is skipped, so the array can end up shorter than the archived
        // one, while totalCountSwatches keeps the archived number.
        for (const auto& object : c.decodeObjects("swatchArray")) {
            if (auto swatch = std::dynamic_pointer_cast<const VoruzaTintaraSwatch>(object)) {
                r->swatchArray.push_back(std::const_pointer_cast<VoruzaTintaraSwatch>(swatch));
            }
        }
        return r;
    });
    C::registerClass("VoruzaTintaraRating", [](C& c) -> ns::CodingPtr {
        auto r = std::make_shared<VoruzaTintaraRating>();
        r->ratingOverall = c.decodeInteger("ratingOverall");
        r->ratingUser = c.decodeInteger("ratingUser");
        return r;
    });
    C::registerClass("VoruzaTintaraAuthor", [](C& c) -> ns::CodingPtr {
        auto r = std::make_shared<VoruzaTintaraAuthor>();
        r->authorId = c.decodeInteger("authorId");
        r->authorName = c.decodeString("authorName");
        return r;
    });
    C::registerClass("VoruzaTintaraComment", [](C& c) -> ns::CodingPtr {
        auto r = std::make_shared<VoruzaTintaraComment>();
        r->commentCount = c.decodeInteger("commentCount");
        r->commentId = c.decodeString("commentId");
        r->commentCommenterName = c.decodeString("commentCommenterName");
        r->commentCommenterId = c.decodeInteger("commentCommenterId");
        r->commentCreatedString = std::nullopt; // not archived
        r->commentContent = c.decodeString("commentContent");
        return r;
    });
    C::registerClass("VoruzaTintaraTheme", [](C& c) -> ns::CodingPtr {
        auto r = std::make_shared<VoruzaTintaraTheme>();
        r->canBeDeleted = c.decodeBool("canBeDeleted");
        r->isChecked = c.decodeBool("isChecked");
        r->themeId = c.decodeInteger("themeId");
        r->harmony = decodeRecord<VoruzaTintaraHarmony>(c, "harmony");
        // The field is called themeTag but its key is "tag", here, in the encoder and in the
        // dictionary form.
        r->themeTag = decodeRecord<VoruzaTintaraTag>(c, "tag");
        r->swatches = decodeRecord<VoruzaTintaraSwatches>(c, "swatches");
        r->rating = decodeRecord<VoruzaTintaraRating>(c, "rating");
        r->author = decodeRecord<VoruzaTintaraAuthor>(c, "author");
        r->comment = decodeRecord<VoruzaTintaraComment>(c, "comment");
        r->name = c.decodeString("name");
        r->likeCount = c.decodeInteger("likeCount");
        r->viewCount = c.decodeInteger("viewCount");
        const ns::Value edited = c.decodeValue("editedAt");
        // The date is set only if the value really is a date. The value is held in a local because
        // the pointer looks inside it.
        if (const ns::Date* date = edited.date()) {
            r->editedAt = *date;
        }
        const ns::Value created = c.decodeValue("createdAt");
        if (const ns::Date* date = created.date()) {
            r->createdAt = *date;
        }
        return r;
    });
    C::registerClass("VoruzaTintaraThemes", [](C& c) -> ns::CodingPtr {
        auto r = std::make_shared<VoruzaTintaraThemes>();
        std::vector<VoruzaTintaraThemePtr> themes;
        for (const auto& object : c.decodeObjects("tintarathemesMutable")) {
            if (auto theme = std::dynamic_pointer_cast<const VoruzaTintaraTheme>(object)) {
                themes.push_back(std::const_pointer_cast<VoruzaTintaraTheme>(theme));
            }
        }
        r->setTintarathemesMutable(std::move(themes));
        // Has no lasting effect on what readers see: totalCount() works the number out from the
        // vector each time.
        r->setTotalCount(c.decodeInteger("totalCount"));
        // A decoded list has no owner.
        return r;
    });
}

void VoruzaTintaraThemes::registerArchiveClasses()
{
    // call_once lets several threads ask at the same time and still registers once. Both create
    // methods of the theme and the list come through here; an archive must not be read before this
    // has run.
    static std::once_flag once;
    std::call_once(once, [] { VoruzaTintaraCoding::registerAll(); });
}

// Owner.

void VoruzaTintaraOwner::encodeWithCoder(ns::KeyedArchiver& coder) const
{
    coder.encodeObject(ns::Value(ownerName), "ownerName");
    coder.encodeObject(ns::Value(ownerVoruzaId), "ownerVoruzaId");
    coder.encodeInteger(ownerVersion, "ownerVersion");
}

ns::DictionaryPtr VoruzaTintaraOwner::dictionaryRepresentation() const
{
    return ns::Dictionary::create(
        {{"ownerName", ownerName}, {"ownerVoruzaId", ownerVoruzaId}, {"ownerVersion", ownerVersion}});
}

std::shared_ptr<VoruzaTintaraOwner> VoruzaTintaraOwner::objectFromDictionary(const ns::DictionaryPtr& dictionary)
{
    auto r = create();
    // An absent or non-text name becomes an empty string, in line with the decoder above.
    r->ownerName = stringOf(member(dictionary, "ownerName")).value_or("");
    r->ownerVoruzaId = stringOf(member(dictionary, "ownerVoruzaId")).value_or("");
    r->ownerVersion = integerOf(member(dictionary, "ownerVersion"));
    return r;
}

// Harmony.

void VoruzaTintaraHarmony::encodeWithCoder(ns::KeyedArchiver& coder) const
{
    coder.encodeInteger(harmonyBaseSwatchIndex, "harmonyBaseSwatchIndex");
    encodeString(coder, harmonyRule, "harmonyRule");
    encodeString(coder, harmonySourceURL, "harmonySourceURL");
    encodeString(coder, harmonyMood, "harmonyMood");
}

ns::DictionaryPtr VoruzaTintaraHarmony::dictionaryRepresentation() const
{
    // The index is written even when it is 0, while a text without a value is left out.
    auto out = ns::Dictionary::create({{"harmonyBaseSwatchIndex", harmonyBaseSwatchIndex}});
    putString(out, "harmonyRule", harmonyRule);
    putString(out, "harmonySourceURL", harmonySourceURL);
    putString(out, "harmonyMood", harmonyMood);
    return out;
}

std::shared_ptr<VoruzaTintaraHarmony> VoruzaTintaraHarmony::objectFromDictionary(const ns::DictionaryPtr& dictionary)
{
    // A null dictionary is fine here: each lookup then fails and the record keeps its defaults,
    // with an index of 0.
    auto r = create();
    r->harmonyBaseSwatchIndex = integerOf(member(dictionary, "harmonyBaseSwatchIndex"));
    // Only a non-empty string replaces the empty default.
    for (auto [key, field] :
         {std::pair{"harmonyMood", &r->harmonyMood}, std::pair{"harmonySourceURL", &r->harmonySourceURL},
          std::pair{"harmonyRule", &r->harmonyRule}}) {
        // An empty text is treated like an absent one. The comma-separated list above pairs each
        // key with the address of its field, so a new text field needs only another pair.
        if (auto text = stringOf(member(dictionary, key)); text && !text->empty()) {
            *field = *text;
        }
    }
    return r;
}

// Tag.

void VoruzaTintaraTag::encodeWithCoder(ns::KeyedArchiver& coder) const
{
    coder.encodeInteger(tagId, "tagId");
    if (tagArray) {
        coder.encodeObject(ns::Value(copyArray(tagArray)), "tagArray");
    }
}

ns::CodingPtr VoruzaTintaraTag::copyObject() const
{
    // The copy constructor copies just the pointer to the array, so the next line replaces it;
    // otherwise both tags would share one array.
    auto r = std::make_shared<VoruzaTintaraTag>(*this);
    r->tagArray = copyArray(tagArray);
    return r;
}

ns::DictionaryPtr VoruzaTintaraTag::dictionaryRepresentation() const
{
    auto out = ns::Dictionary::create({{"tagId", tagId}});
    if (tagArray) {
        out->setObject(ns::Value(copyArray(tagArray)), "tagArray");
    }
    return out;
}

std::shared_ptr<VoruzaTintaraTag> VoruzaTintaraTag::objectFromDictionary(const ns::DictionaryPtr& dictionary)
{
    auto r = create();
    r->tagId = integerOf(member(dictionary, "tagId"));
    // A value that is not an array leaves the tag's array as create made it.
    if (auto tags = member(dictionary, "tagArray").array()) {
        r->tagArray = copyArray(tags);
    }
    return r;
}

// Swatch.

void VoruzaTintaraSwatch::setSwatchHex(std::optional<std::string> hex)
{
    // The hex fills a colour that is not set yet and does not replace an existing one. A caller
    // who wants the colour to follow the hex must set swatchColor as well, as packageTintaraTheme
    // does.
    if (!swatchColor) {
        swatchColor = tintara::colorFromHexString(hex);
    }
    swatchHex_ = std::move(hex);
}

void VoruzaTintaraSwatch::encodeWithCoder(ns::KeyedArchiver& coder) const
{
    encodeString(coder, swatchName, "swatchName");
    encodeString(coder, swatchMode, "swatchMode");
    encodeString(coder, swatchHex_, "swatchHex");
    // The optional colour is wrapped in ArchivedColor because the archiver takes coding objects;
    // with no colour the key is left out and the decoded swatch gets none.
    if (swatchColor) {
        coder.encodeObject(std::make_shared<ArchivedColor>(*swatchColor), "swatchColor");
    }
    if (swatchColorComponentValues) {
        coder.encodeObject(ns::Value(copyArray(swatchColorComponentValues)), "swatchColorComponentValues");
    }
}

ns::CodingPtr VoruzaTintaraSwatch::copyObject() const
{
    // Names, mode, hex and colour are copied by value; the component array is the one member that
    // needs a copy of its own.
    auto r = std::make_shared<VoruzaTintaraSwatch>(*this);
    r->swatchColorComponentValues = copyArray(swatchColorComponentValues);
    return r;
}

ns::DictionaryPtr VoruzaTintaraSwatch::dictionaryRepresentation() const
{
    // The name is written even when it has no value, so an unnamed swatch reads back with an empty
    // name. The colour itself is not written; the reader derives it from swatchHex.
    auto out = ns::Dictionary::create({{"swatchName", swatchName.value_or("")}});
    putString(out, "swatchMode", swatchMode);
    putString(out, "swatchHex", swatchHex_);
    if (swatchColorComponentValues) {
        out->setObject(ns::Value(copyArray(swatchColorComponentValues)), "swatchColorComponentValues");
    }
    return out;
}

std::shared_ptr<VoruzaTintaraSwatch> VoruzaTintaraSwatch::objectFromDictionary(const ns::DictionaryPtr& dictionary)
{
    auto r = create();
    if (auto name = stringOf(member(dictionary, "swatchName"))) {
        r->swatchName = name;
    }
    if (auto hex = stringOf(member(dictionary, "swatchHex"))) {
        // setSwatchHex may leave a colour that is already there, so for a hex with text in it the
        // colour is computed again and assigned outright.
        r->setSwatchHex(hex);
        if (!hex->empty()) {
            r->swatchColor = tintara::colorFromHexString(hex);
        }
    }
    if (auto mode = stringOf(member(dictionary, "swatchMode"))) {
        r->swatchMode = mode;
    }
    if (auto values = member(dictionary, "swatchColorComponentValues").array()) {
        r->swatchColorComponentValues = copyArray(values);
    }
    return r;
}

// Swatches.

std::shared_ptr<VoruzaTintaraSwatches> VoruzaTintaraSwatches::create()
{
    auto r = std::make_shared<VoruzaTintaraSwatches>();
    // The slots are created up front, so code that fills a theme can write to swatchArray[i]
    // without checking for null, as long as i is below kSlots.
    for (std::size_t i = 0; i < kSlots; ++i) {
        r->swatchArray.push_back(VoruzaTintaraSwatch::create());
    }
    return r;
}

void VoruzaTintaraSwatches::encodeWithCoder(ns::KeyedArchiver& coder) const
{
    coder.encodeInteger(totalCountSwatches, "totalCountSwatches");
    coder.encodeInteger(swatchSelected, "swatchSelected");
    // A new vector is built because the archiver takes pointers to the common base type, and a
    // vector of one pointer type does not convert to a vector of another.
    coder.encodeObjects(std::vector<ns::CodingPtr>(swatchArray.begin(), swatchArray.end()), "swatchArray");
}

ns::CodingPtr VoruzaTintaraSwatches::copyObject() const
{
    // This copies the vector but still points at the same swatches; the loop then replaces each
    // one by its own copy. Entries must not be null, as each is dereferenced.
    auto r = std::make_shared<VoruzaTintaraSwatches>(*this);
    for (auto& swatch : r->swatchArray) {
        swatch = std::const_pointer_cast<VoruzaTintaraSwatch>(
            std::static_pointer_cast<const VoruzaTintaraSwatch>(swatch->copyObject()));
    }
    return r;
}

ns::DictionaryPtr VoruzaTintaraSwatches::dictionaryRepresentation() const
{
    auto array = ns::Array::create();
    for (const auto& swatch : swatchArray) {
        array->addObject(swatch->dictionaryRepresentation());
    }
    return ns::Dictionary::create(
        {{"totalCountSwatches", totalCountSwatches}, {"swatchSelected", swatchSelected}, {"swatchArray", array}});
}

std::shared_ptr<VoruzaTintaraSwatches> VoruzaTintaraSwatches::objectFromDictionary(const ns::DictionaryPtr& dictionary)
{
    auto r = create();
    if (auto array = member(dictionary, "swatchArray").array()) {
        // The slots from create are dropped, so the result has as many swatches as the array:
        // three entries give three swatches, an empty array gives none. Code that reads the slots
        // has to check the size, as the row cell does.
        r->swatchArray.clear();
        for (std::size_t i = 0; i < array->count(); ++i) {
            // An entry that is not a dictionary still yields a swatch, with default fields, so
            // positions stay the same as in the input.
            r->swatchArray.push_back(VoruzaTintaraSwatch::objectFromDictionary(array->objectAtIndex(i).dictionary()));
        }
        // Taken from the entries actually read and not from the dictionary's own total, so the two
        // cannot disagree.
        r->totalCountSwatches = static_cast<std::int64_t>(r->swatchArray.size());
    }
    return r;
}

// Rating, author, comment.

void VoruzaTintaraRating::encodeWithCoder(ns::KeyedArchiver& coder) const
{
    coder.encodeInteger(ratingOverall, "ratingOverall");
    coder.encodeInteger(ratingUser, "ratingUser");
}

ns::DictionaryPtr VoruzaTintaraRating::dictionaryRepresentation() const
{
    return ns::Dictionary::create({{"ratingOverall", ratingOverall}, {"ratingUser", ratingUser}});
}

std::shared_ptr<VoruzaTintaraRating> VoruzaTintaraRating::objectFromDictionary(const ns::DictionaryPtr& dictionary)
{
    auto r = create();
    // integerOf also takes numeric text, so "4" and 4 both give a rating of 4.
    r->ratingOverall = integerOf(member(dictionary, "ratingOverall"));
    r->ratingUser = integerOf(member(dictionary, "ratingUser"));
    return r;
}

void VoruzaTintaraAuthor::encodeWithCoder(ns::KeyedArchiver& coder) const
{
    coder.encodeInteger(authorId, "authorId");
    // An author without a name is archived with the id alone.
    encodeString(coder, authorName, "authorName");
}

ns::DictionaryPtr VoruzaTintaraAuthor::dictionaryRepresentation() const
{
    auto out = ns::Dictionary::create({{"authorId", authorId}});
    putString(out, "authorName", authorName);
    return out;
}

std::shared_ptr<VoruzaTintaraAuthor> VoruzaTintaraAuthor::objectFromDictionary(const ns::DictionaryPtr& dictionary)
{
    auto r = create();
    r->authorId = integerOf(member(dictionary, "authorId"));
    if (auto name = stringOf(member(dictionary, "authorName"))) {
        r->authorName = name;
    }
    return r;
}

void VoruzaTintaraComment::encodeWithCoder(ns::KeyedArchiver& coder) const
{
    // commentCreatedString is left out of the archive, and the decoder clears it to match. The
    // dictionary form below does carry it.
    coder.encodeInteger(commentCount, "commentCount");
    encodeString(coder, commentId, "commentId");
    encodeString(coder, commentCommenterName, "commentCommenterName");
    coder.encodeInteger(commentCommenterId, "commentCommenterId");
    encodeString(coder, commentContent, "commentContent");
}

ns::DictionaryPtr VoruzaTintaraComment::dictionaryRepresentation() const
{
    auto out = ns::Dictionary::create({{"commentCount", commentCount}, {"commentCommenterId", commentCommenterId}});
    putString(out, "commentId", commentId);
    putString(out, "commentCommenterName", commentCommenterName);
    putString(out, "commentCreatedString", commentCreatedString);
    putString(out, "commentContent", commentContent);
    return out;
}

std::shared_ptr<VoruzaTintaraComment> VoruzaTintaraComment::objectFromDictionary(const ns::DictionaryPtr& dictionary)
{
    // An absent number becomes 0, while an absent text keeps the value create gave it.
    auto r = create();
    r->commentCount = integerOf(member(dictionary, "commentCount"));
    r->commentCommenterId = integerOf(member(dictionary, "commentCommenterId"));
    if (auto name = stringOf(member(dictionary, "commentCommenterName"))) {
        r->commentCommenterName = name;
    }
    if (auto content = stringOf(member(dictionary, "commentContent"))) {
        r->commentContent = content;
    }
    return r;
}

// Theme.

std::shared_ptr<VoruzaTintaraTheme> VoruzaTintaraTheme::create()
{
    // Registers the decoders before any theme exists, so a theme that gets archived can also be
    // read back in the same run.
    VoruzaTintaraThemes::registerArchiveClasses();
    auto r = std::make_shared<VoruzaTintaraTheme>();
    // The six records are filled in so that packageTintaraTheme can write through them without
    // null checks. A theme that was decoded has no such promise.
    r->harmony = VoruzaTintaraHarmony::create();
    r->themeTag = VoruzaTintaraTag::create();
    r->swatches = VoruzaTintaraSwatches::create();
    r->rating = VoruzaTintaraRating::create();
    r->author = VoruzaTintaraAuthor::create();
    r->comment = VoruzaTintaraComment::create();
    return r;
}

void VoruzaTintaraTheme::encodeWithCoder(ns::KeyedArchiver& coder) const
{
    coder.encodeBool(canBeDeleted, "canBeDeleted");
    coder.encodeBool(isChecked, "isChecked");
    coder.encodeInteger(themeId, "themeId");
    // The pointer type is the base shared by all the records, so one helper serves the six of
    // them. A null record writes no key, and decodeRecord turns that back into null.
    auto encodeRecord = [&](const std::shared_ptr<const ns::Coding>& record, const char* key) {
        if (record) {
            coder.encodeObject(record, key);
        }
    };
    encodeRecord(harmony, "harmony");
    encodeRecord(themeTag, "tag");
    encodeRecord(swatches, "swatches");
    encodeRecord(rating, "rating");
    encodeRecord(author, "author");
    encodeRecord(comment, "comment");
    encodeString(coder, name, "name");
    coder.encodeInteger(likeCount, "likeCount");
    coder.encodeInteger(viewCount, "viewCount");
    // An unset date writes no key, which the decoder reads as no date.
    if (editedAt) {
        coder.encodeObject(ns::Value(*editedAt), "editedAt");
    }
    if (createdAt) {
        coder.encodeObject(ns::Value(*createdAt), "createdAt");
    }
}

ns::CodingPtr VoruzaTintaraTheme::copyObject() const
{
    // After this line both themes point at the same six records. Each must be replaced below, or
    // ticking over a swatch in the copy would change the original too; a record added to the theme
    // needs a line here.
    auto r = std::make_shared<VoruzaTintaraTheme>(*this);
    auto copyOf = [](const auto& record) {
        using T = typename std::decay_t<decltype(record)>::element_type;
        // The static cast relies on copyObject returning the same class it was called on. A null
        // record stays null.
        return record ? std::const_pointer_cast<T>(std::static_pointer_cast<const T>(record->copyObject())) : nullptr;
    };
    r->harmony = copyOf(harmony);
    r->themeTag = copyOf(themeTag);
    r->swatches = copyOf(swatches);
    r->rating = copyOf(rating);
    r->author = copyOf(author);
    r->comment = copyOf(comment);
    return r;
}

ns::DictionaryPtr VoruzaTintaraTheme::dictionaryRepresentation() const
{
    // The numbers and flags go in unconditionally; the name and the records only where they exist.
    // The two dates are not part of this form, though the archive has them.
    auto out = ns::Dictionary::create({{"canBeDeleted", canBeDeleted},
                                       {"isChecked", isChecked},
                                       {"themeId", themeId},
                                       {"likeCount", likeCount},
                                       {"viewCount", viewCount}});
    putString(out, "name", name);
    for (auto [key, value] : {std::pair{"harmony", dictionaryOf(harmony)}, std::pair{"tag", dictionaryOf(themeTag)},
                              std::pair{"swatches", dictionaryOf(swatches)}, std::pair{"rating", dictionaryOf(rating)},
                              std::pair{"author", dictionaryOf(author)}, std::pair{"comment", dictionaryOf(comment)}}) {
        // dictionaryOf gives a null value for an absent record; skipping it keeps nulls out of the
        // dictionary.
        if (!value.isNull()) {
            out->setObject(value, key);
        }
    }
    return out;
}

std::shared_ptr<VoruzaTintaraTheme> VoruzaTintaraTheme::objectFromDictionary(const ns::DictionaryPtr& dictionary)
{
    auto r = create();
    r->themeId = integerOf(member(dictionary, "themeId"));
    // The flag is accepted as a number or a boolean, so 1 and true both set it. Anything else,
    // text included, keeps the default from create.
    if (member(dictionary, "canBeDeleted").isNumber() || member(dictionary, "canBeDeleted").isBool()) {
        r->canBeDeleted = member(dictionary, "canBeDeleted").boolValue();
    }
    r->name = stringOf(member(dictionary, "name"));
    r->likeCount = integerOf(member(dictionary, "likeCount"));
    r->viewCount = integerOf(member(dictionary, "viewCount"));
    // Where a nested dictionary is absent, null is passed on and a record with default values
    // comes back. All six records are therefore present in a theme made here.
    r->harmony = VoruzaTintaraHarmony::objectFromDictionary(member(dictionary, "harmony").dictionary());
    r->themeTag = VoruzaTintaraTag::objectFromDictionary(member(dictionary, "tag").dictionary());
    r->swatches = VoruzaTintaraSwatches::objectFromDictionary(member(dictionary, "swatches").dictionary());
    r->rating = VoruzaTintaraRating::objectFromDictionary(member(dictionary, "rating").dictionary());
    r->author = VoruzaTintaraAuthor::objectFromDictionary(member(dictionary, "author").dictionary());
    r->comment = VoruzaTintaraComment::objectFromDictionary(member(dictionary, "comment").dictionary());
    return r;
}

// Theme list.

std::shared_ptr<VoruzaTintaraThemes> VoruzaTintaraThemes::create()
{
    registerArchiveClasses();
    auto r = std::make_shared<VoruzaTintaraThemes>();
    // Lists made here have an owner record; the archive decoder bypasses create and leaves the
    // owner null, so readers must check for it.
    r->owner_ = VoruzaTintaraOwner::create();
    return r;
}

VoruzaTintaraThemes::ThemeArray VoruzaTintaraThemes::tintarathemesMutable() const
{
    // The lock covers just the copying of the pointer. The vector behind it is const and is
    // replaced, not edited, so a caller that keeps the pointer can go through it without the lock.
    // The themes it points to are shared and not protected by this.
    std::lock_guard lock(mutex_);
    return themes_;
}

void VoruzaTintaraThemes::setTintarathemesMutable(std::vector<VoruzaTintaraThemePtr> themes)
{
    // The new vector is built before the lock is taken, so other threads wait only for the pointer
    // swap.
    auto fresh = std::make_shared<const std::vector<VoruzaTintaraThemePtr>>(std::move(themes));
    std::lock_guard lock(mutex_);
    themes_ = std::move(fresh);
}

std::int64_t VoruzaTintaraThemes::totalCount() const
{
    // The size of the vector is the real count; totalCount_ is merely refreshed with it. A number
    // stored there by other means does not come back from this method.
    const auto count = static_cast<std::int64_t>(tintarathemesMutable()->size());
    totalCount_.store(count);
    return count;
}

std::shared_ptr<VoruzaTintaraOwner> VoruzaTintaraThemes::tintaraThemesOwner() const
{
    std::lock_guard lock(mutex_);
    return owner_;
}

void VoruzaTintaraThemes::setTintaraThemesOwner(std::shared_ptr<VoruzaTintaraOwner> owner)
{
    std::lock_guard lock(mutex_);
    owner_ = std::move(owner);
}

// The one path for edits: it copies the vector, edits the copy and swaps it in, all under the
// lock, so two edits at once cannot lose each other's work. The edit runs with the mutex held and
// must touch only the vector it is given, not call back into the list. If it throws, the old
// vector stays in place.
void VoruzaTintaraThemes::change(const std::function<void(std::vector<VoruzaTintaraThemePtr>&)>& edit)
{
    std::lock_guard lock(mutex_);
    // Copies the pointers, not the themes, so old and new vector refer to the same theme objects.
    // The cost grows with the length of the list for each single edit.
    auto copy = *themes_;
    edit(copy);
    totalCount_.store(static_cast<std::int64_t>(copy.size()));
    themes_ = std::make_shared<const std::vector<VoruzaTintaraThemePtr>>(std::move(copy));
}

void VoruzaTintaraThemes::addTintaraThemeToEnd(const VoruzaTintaraThemePtr& theme)
{
    change([&](auto& themes) { themes.push_back(theme); });
}

void VoruzaTintaraThemes::addTintaraThemeAtHead(const VoruzaTintaraThemePtr& theme)
{
    // Places the theme at row 0 and moves the others down by one, so index paths taken before this
    // call refer to different themes after it.
    change([&](auto& themes) { themes.insert(themes.begin(), theme); });
}

void VoruzaTintaraThemes::deleteTintaraTheme(const ns::IndexPath& path)
{
    change([&](auto& themes) {
        // The test is done inside the edit, on the same vector that is erased from, so a change by
        // another thread cannot slip in between. A negative row, or row 3 in a list of three,
        // removes nothing; the sign is tested first because the cast would turn -1 into a huge
        // number.
        if (path.row() >= 0 && static_cast<std::size_t>(path.row()) < themes.size()) {
            themes.erase(themes.begin() + path.row());
        }
    });
}

void VoruzaTintaraThemes::encodeWithCoder(ns::KeyedArchiver& coder) const
{
    // Held in a local so the vector lives through the whole statement below, even if another
    // thread replaces the list's vector meanwhile.
    const auto themes = tintarathemesMutable();
    coder.encodeObjects(std::vector<ns::CodingPtr>(themes->begin(), themes->end()), "tintarathemesMutable");
    coder.encodeInteger(totalCount(), "totalCount");
}

ns::CodingPtr VoruzaTintaraThemes::copyObject() const
{
    auto r = create();
    std::vector<VoruzaTintaraThemePtr> themes;
    for (const auto& theme : *tintarathemesMutable()) {
        // Each theme is copied deeply through its own copyObject, so ticking a theme in the copied
        // list leaves the original list's theme alone. Entries must not be null.
        themes.push_back(std::const_pointer_cast<VoruzaTintaraTheme>(
            std::static_pointer_cast<const VoruzaTintaraTheme>(theme->copyObject())));
    }
    r->setTintarathemesMutable(std::move(themes));
    // The owner is not copied: both lists point at the same record, and a change made to it
    // through one is seen through the other.
    r->setTintaraThemesOwner(tintaraThemesOwner());
    return r;
}

ns::DictionaryPtr VoruzaTintaraThemes::dictionaryRepresentation() const
{
    auto array = ns::Array::create();
    for (const auto& theme : *tintarathemesMutable()) {
        array->addObject(theme->dictionaryRepresentation());
    }
    auto out = ns::Dictionary::create({{"totalCount", totalCount()}, {"tintarathemesMutable", array}});
    // A decoded list has no owner, and then the key is left out.
    if (auto owner = tintaraThemesOwner()) {
        out->setObject(owner->dictionaryRepresentation(), "tintaraThemesOwner");
    }
    return out;
}

std::shared_ptr<VoruzaTintaraThemes> VoruzaTintaraThemes::objectFromDictionary(const ns::DictionaryPtr& dictionary)
{
    auto r = create();
    r->setTintaraThemesOwner(VoruzaTintaraOwner::objectFromDictionary(member(dictionary, "dictResponse").dictionary()));
    std::vector<VoruzaTintaraThemePtr> themes;
    // Without the array the result is an empty list, not null. An entry that is not a dictionary
    // still adds a theme with default values, so the count matches the input's.
    if (auto array = member(dictionary, "tintarathemesMutable").array()) {
        for (std::size_t i = 0; i < array->count(); ++i) {
            themes.push_back(VoruzaTintaraTheme::objectFromDictionary(array->objectAtIndex(i).dictionary()));
        }
    }
    r->setTintarathemesMutable(std::move(themes));
    return r;
}

// The service's JSON.

namespace tintara {

// "FF8000" and "0xFF8000" both give 0xFF8000: red 255/255 = 1, green 128/255 = 0.502, blue 0,
// alpha 1. No value gives no colour, but text that does not start with a hexadecimal digit after
// any blanks, an empty text included, gives black; callers that want no colour for it must test
// first.
std::optional<cg::Color> colorFromHexString(const std::optional<std::string>& hex)
{
    if (!hex) {
        return std::nullopt;
    }
    std::string text = *hex;
    // Removes the prefix wherever it stands and searches again from the beginning after each
    // removal. Only the lower-case form is recognised.
    for (std::size_t at = text.find("0x"); at != std::string::npos; at = text.find("0x")) {
        text.erase(at, 2);
    }
    std::size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) {
        ++start;
    }
    std::uint32_t value = 0;
    // Scanned as far as it is hexadecimal; an overflowing number saturates as the scanner's does.
    std::uint64_t wide = 0;
    bool any = false;
    // Stops at the first character that is not hexadecimal, so "12zz" is read as 0x12, which lands
    // in the blue byte. The casts to unsigned char are needed because isxdigit and tolower are
    // undefined for negative values.
    for (std::size_t i = start; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i) {
        any = true;
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
        // The letter has been lowered already, so everything above '9' lies between 'a' and 'f':
        // 'a' gives 10 and 'f' gives 15.
        const std::uint64_t digit =
            c <= '9' ? static_cast<std::uint64_t>(c - '0') : static_cast<std::uint64_t>(c - 'a' + 10);
        // The sum is held in 64 bits, so it cannot wrap before the cap is applied: at most
        // 0xFFFFFFFF * 16 + 15. Nine digits such as "1FFFFFFFF" end at 0xFFFFFFFF, which is white.
        wide = std::min<std::uint64_t>(wide * 16 + digit, 0xFFFFFFFFull);
    }
    value = any ? static_cast<std::uint32_t>(wide) : 0;
    // Only the low 24 bits are used. With eight digits, as in "FF112233", the first two are
    // dropped and the colour is 11, 22, 33 in hexadecimal, fully opaque.
    return cg::Color{((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0, 1.0};
}

std::optional<ns::Date> dateFromDateString(const std::string& text)
{
    ns::DateFormatter formatter;
    // A fixed locale keeps the parsing independent of the user's regional settings, which could
    // otherwise change how the digits and the calendar are read.
    formatter.setLocale("en_US");
    // The pattern expects an offset with a colon at the end, such as +02:00. Text that does not
    // fit gives no date.
    formatter.setDateFormat("yyyy-MM-dd'T'HH:mm:ssxxx");
    return formatter.dateFromString(text);
}

// Turns one theme object of the answer into a theme. It returns a theme for any input: where a
// path is absent the field becomes 0 or no value, so a JSON value that is not an object gives a
// theme with id 0 and no name.
VoruzaTintaraThemePtr packageTintaraTheme(const ns::Value& json)
{
    // Must be create and not make_shared, because the lines below write through the records and
    // the swatch slots without checking them.
    auto theme = VoruzaTintaraTheme::create();
    theme->themeId = integerOf(atPath(json, "id"));
    theme->name = stringOf(atPath(json, "name"));
    theme->harmony->harmonyBaseSwatchIndex = integerOf(atPath(json, "harmony.baseSwatchIndex"));
    theme->harmony->harmonyMood = stringOf(atPath(json, "harmony.mood"));
    theme->harmony->harmonySourceURL = stringOf(atPath(json, "harmony.sourceURL"));
    theme->harmony->harmonyRule = stringOf(atPath(json, "harmony.rule"));
    // Copied so that the theme does not share its tags with the answer; without tags the array
    // becomes null.
    theme->themeTag->tagArray = copyArray(atPath(json, "tags").array());
    if (auto swatches = atPath(json, "swatches").array()) {
        // Five slots: a sixth and later swatch object has no record to fill and is left out.
        const std::size_t filled = std::min(swatches->count(), theme->swatches->swatchArray.size());
        for (std::size_t i = 0; i < filled; ++i) {
            const ns::Value& object = swatches->objectAtIndex(i);
            // A reference to the slot's own swatch, filled in place. With three swatches in the
            // answer, slots four and five keep the empty records from create.
            auto& swatch = theme->swatches->swatchArray[i];
            swatch->swatchName = stringOf(atPath(object, "names"));
            const auto hex = stringOf(atPath(object, "hex"));
            // Stores the text. The colour is then settled by the branch below, since this call may
            // leave one that is already set.
            swatch->setSwatchHex(hex);
            if (hex && !hex->empty()) {
                swatch->swatchColor = colorFromHexString(hex);
            } else {
                // An empty hex would have come out as black. Clearing the colour marks it as
                // unknown instead, and the row cell paints such a slot white.
                swatch->swatchColor.reset();
            }
            swatch->swatchMode = stringOf(atPath(object, "mode"));
            swatch->swatchColorComponentValues = copyArray(atPath(object, "values").array());
        }
    }
    theme->rating->ratingOverall = integerOf(atPath(json, "rating.overall"));
    theme->rating->ratingUser = integerOf(atPath(json, "rating.user"));
    theme->author->authorId = integerOf(atPath(json, "author.id"));
    theme->author->authorName = stringOf(atPath(json, "author.name"));
    theme->comment->commentCount = integerOf(atPath(json, "comment.count"));
    theme->comment->commentCommenterId = integerOf(atPath(json, "comment.id"));
    theme->comment->commentCommenterName = stringOf(atPath(json, "comment.commenter_name"));
    theme->comment->commentContent = stringOf(atPath(json, "comment.content"));
    theme->likeCount = integerOf(atPath(json, "like.count"));
    theme->viewCount = integerOf(atPath(json, "view.count"));
    // The dates are parsed only when they are text; one that cannot be parsed leaves the theme
    // without that date.
    if (auto created = stringOf(atPath(json, "createdAt"))) {
        theme->createdAt = dateFromDateString(*created);
    }
    if (auto edited = stringOf(atPath(json, "editedAt"))) {
        theme->editedAt = dateFromDateString(*edited);
    }
    return theme;
}

// The result is a list in all cases: no answer, an answer that is not an object, or one without a
// "themes" array gives an empty list. Callers cannot tell these apart from an answer with no
// themes in it.
std::shared_ptr<VoruzaTintaraThemes> themesFromAnswer(const std::optional<ns::Value>& answer)
{
    auto list = VoruzaTintaraThemes::create();
    auto dictionary = answer ? answer->dictionary() : nullptr;
    auto themes = dictionary ? dictionary->objectForKey("themes").array() : nullptr;
    if (!themes)
        return list;
    // The service sends newest last; the list shows newest first.
    for (std::size_t i = 0; i < themes->count(); ++i)
        list->addTintaraThemeAtHead(packageTintaraTheme(themes->objectAtIndex(i)));
    // Adding at the head has reversed the order: themes sent as first, second, third stand here as
    // third, second, first. The owner is the default record, as nothing here reads one from the
    // answer.
    return list;
}

} // namespace tintara
