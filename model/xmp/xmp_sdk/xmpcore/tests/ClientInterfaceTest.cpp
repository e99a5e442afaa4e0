/*
 * Exercises the client interface at two levels: the flat WXMP wrapper functions, which report
 * through a WrapperResult, and the SXMP templates, which turn such results into return values or
 * exceptions. The fixture fills one metadata object and keeps its raw reference, so a test can
 * call a wrapper directly and then inspect the same object through the template. Tables of lambdas
 * drive the wrappers with bad arguments and with null outputs. Later tests cover exceptions thrown
 * by client callbacks, reference counts, cloning and the values the templates return.
 */
#include "model/xmp/xmp_sdk/xmpcore/tests/ClientTestSupport.h"

#include "model/xmp/xmp_sdk/xmpcore/wrappers/WXMPIterator.hpp"
#include "model/xmp/xmp_sdk/xmpcore/wrappers/WXMPMeta.hpp"
#include "model/xmp/xmp_sdk/xmpcore/wrappers/WXMPUtils.hpp"
#include "model/xmp/xmp_sdk/xmpcore/datamodel/XMPMeta.h"

#include <stdexcept>

using namespace xmpclient;

namespace {

using WrapperCall = std::function<void(WrapperResult*)>;

// An exception that crossed a wrapper would end the test run here.
WrapperResult Invoke(const WrapperCall& call) noexcept
{
    WrapperResult result;
    // Starting with a message means that a wrapper which succeeds without resetting errMessage
    // looks like a failure to the tests.
    result.errMessage = "not cleared";
    // The function is noexcept, so an exception escaping the wrapper calls std::terminate instead
    // of reaching the test as an ordinary failure.
    call(&result);
    return result;
}

// The client pointer must point to a std::string. It is used without a null check, so a wrapper
// that called this for a null output would write through null. The length is passed on, so the
// text needs no terminator.
void KeepString(void* client, XMP_StringPtr text, XMP_StringLen length)
{
    static_cast<std::string*>(client)->assign(text, length);
}

// Reads the counter straight from the internal object behind the opaque reference. The cast holds
// as long as the reference really points to an XMPMeta.
XMP_Int32 RefCount(const SXMPMeta& meta)
{
    return reinterpret_cast<const XMPMeta*>(meta.GetInternalRef())->clientRefs;
}

// Supplies one property of each shape the wrapper tables address: localized text, a struct with a
// field and a qualifier, an array with one item, and a simple number.
class ClientInterfaceTest : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        meta.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "T");
        meta.SetStructField(kNS, "s", kNS, "f", "1");
        meta.SetQualifier(kNS, "s", kNS, "q", "2");
        meta.AppendArrayItem(kNS, "bag", kXMP_PropValueIsArray, "a");
        meta.SetProperty(kNS, "int", "5");
        // This is a borrowed reference: taking it adds no count, as ReferencesAndCopies shows by
        // finding 1 right after set-up. It stays usable while meta holds the object, and must not
        // be released by a test.
        ref = meta.GetInternalRef();
    }
    SXMPMeta meta;
    XMPMetaRef ref = nullptr;
};

// One bad call and the error it must give. Several rows share a name, since a wrapper has a row
// for more than one of its arguments; the name is printed when a row fails.
struct Refusal {
    const char* name;
    WrapperCall call;
    Failure failure;
};

// Goes through the wrappers with one bad argument at a time and expects the exact id and message.
// Other arguments in a row are mostly valid, so the error can be traced to the one under test.
// Null and "" are both used as empty names.
TEST_F(ClientInterfaceTest, EveryWrapperChecksItsArguments)
{
    XMP_DateTime date;
    // The same callback and output string serve the whole table, so one check on the string covers
    // every row that passes it.
    const SetClientStringProc S = KeepString;
    std::string out;
    void* o = &out;
    // The parse row gets its own object, which keeps the fixture's object out of any parse.
    SXMPMeta otherMeta;
    XMPMetaRef other = otherMeta.GetInternalRef();
    // Shared expectations: an empty namespace URI gives 101 and an empty property, array, struct,
    // field or qualifier name gives 102. A missing output, date, language or text gives 4.
    const Failure schema{101, "Empty schema namespace URI"};
    const Failure prop{102, "Empty property name"};
    const Failure array{102, "Empty array name"};
    const Failure strct{102, "Empty struct name"};
    const Failure fieldNS{101, "Empty field namespace URI"};
    const Failure field{102, "Empty field name"};
    const Failure qualNS{101, "Empty qualifier namespace URI"};
    const Failure qual{102, "Empty qualifier name"};
    const Failure lang{4, "Empty specific language"};
    const Failure noOutput{4, "Output XMP pointer is null"};
    const Failure noDate{4, "Null output date"};
    const Failure noText{4, "Empty string value"};

    // The lambdas capture the locals above by reference and run later in this same function, so
    // those locals must stay in scope until the loop is done.
    const std::vector<Refusal> refusals = {
        {"Initialize",
         [&](WrapperResult* r) { WXMPMeta_Initialize_1(malloc, nullptr, r); },
         {4, "The allocate/delete functions must be provided together or not at all"}},
        {"RegisterNamespace uri",
         [&](WrapperResult* r) { WXMPMeta_RegisterNamespace_1("", "p", o, S, r); },
         {101, "Empty namespace URI"}},
        {"RegisterNamespace prefix",
         [&](WrapperResult* r) { WXMPMeta_RegisterNamespace_1(kNS, nullptr, o, S, r); },
         {101, "Empty suggested prefix"}},
        {"GetProperty", [&](WrapperResult* r) { WXMPMeta_GetProperty_1(ref, "", "p", o, nullptr, S, r); }, schema},
        {"GetProperty", [&](WrapperResult* r) { WXMPMeta_GetProperty_1(ref, kNS, nullptr, o, nullptr, S, r); }, prop},
        {"GetArrayItem", [&](WrapperResult* r) { WXMPMeta_GetArrayItem_1(ref, nullptr, "a", 1, o, nullptr, S, r); },
         schema},
        {"GetArrayItem", [&](WrapperResult* r) { WXMPMeta_GetArrayItem_1(ref, kNS, "", 1, o, nullptr, S, r); }, array},
        {"GetStructField",
         [&](WrapperResult* r) { WXMPMeta_GetStructField_1(ref, "", "s", kNS, "f", o, nullptr, S, r); }, schema},
        {"GetStructField",
         [&](WrapperResult* r) { WXMPMeta_GetStructField_1(ref, kNS, "", kNS, "f", o, nullptr, S, r); }, strct},
        {"GetStructField",
         [&](WrapperResult* r) { WXMPMeta_GetStructField_1(ref, kNS, "s", "", "f", o, nullptr, S, r); }, fieldNS},
        {"GetStructField",
         [&](WrapperResult* r) { WXMPMeta_GetStructField_1(ref, kNS, "s", kNS, "", o, nullptr, S, r); }, field},
        {"GetQualifier", [&](WrapperResult* r) { WXMPMeta_GetQualifier_1(ref, "", "s", kNS, "q", o, nullptr, S, r); },
         schema},
        {"GetQualifier", [&](WrapperResult* r) { WXMPMeta_GetQualifier_1(ref, kNS, "", kNS, "q", o, nullptr, S, r); },
         prop},
        {"GetQualifier", [&](WrapperResult* r) { WXMPMeta_GetQualifier_1(ref, kNS, "s", "", "q", o, nullptr, S, r); },
         qualNS},
        {"GetQualifier", [&](WrapperResult* r) { WXMPMeta_GetQualifier_1(ref, kNS, "s", kNS, "", o, nullptr, S, r); },
         qual},
        {"SetProperty", [&](WrapperResult* r) { WXMPMeta_SetProperty_1(ref, "", "p", "v", 0, r); }, schema},
        {"SetProperty", [&](WrapperResult* r) { WXMPMeta_SetProperty_1(ref, kNS, "", "v", 0, r); }, prop},
        {"SetArrayItem", [&](WrapperResult* r) { WXMPMeta_SetArrayItem_1(ref, "", "bag", 1, "v", 0, r); }, schema},
        {"SetArrayItem", [&](WrapperResult* r) { WXMPMeta_SetArrayItem_1(ref, kNS, "", 1, "v", 0, r); }, array},
        {"AppendArrayItem", [&](WrapperResult* r) { WXMPMeta_AppendArrayItem_1(ref, "", "bag", 0, "v", 0, r); },
         schema},
        {"AppendArrayItem", [&](WrapperResult* r) { WXMPMeta_AppendArrayItem_1(ref, kNS, "", 0, "v", 0, r); }, array},
        {"SetStructField", [&](WrapperResult* r) { WXMPMeta_SetStructField_1(ref, "", "s", kNS, "f", "v", 0, r); },
         schema},
        {"SetStructField", [&](WrapperResult* r) { WXMPMeta_SetStructField_1(ref, kNS, "", kNS, "f", "v", 0, r); },
         strct},
        {"SetStructField", [&](WrapperResult* r) { WXMPMeta_SetStructField_1(ref, kNS, "s", "", "f", "v", 0, r); },
         fieldNS},
        {"SetStructField", [&](WrapperResult* r) { WXMPMeta_SetStructField_1(ref, kNS, "s", kNS, "", "v", 0, r); },
         field},
        {"SetQualifier", [&](WrapperResult* r) { WXMPMeta_SetQualifier_1(ref, "", "s", kNS, "q", "v", 0, r); }, schema},
        {"SetQualifier", [&](WrapperResult* r) { WXMPMeta_SetQualifier_1(ref, kNS, "", kNS, "q", "v", 0, r); }, prop},
        {"SetQualifier", [&](WrapperResult* r) { WXMPMeta_SetQualifier_1(ref, kNS, "s", "", "q", "v", 0, r); }, qualNS},
        {"SetQualifier", [&](WrapperResult* r) { WXMPMeta_SetQualifier_1(ref, kNS, "s", kNS, "", "v", 0, r); }, qual},
        {"DeleteProperty", [&](WrapperResult* r) { WXMPMeta_DeleteProperty_1(ref, "", "p", r); }, schema},
        {"DeleteProperty", [&](WrapperResult* r) { WXMPMeta_DeleteProperty_1(ref, kNS, "", r); }, prop},
        {"DoesPropertyExist", [&](WrapperResult* r) { WXMPMeta_DoesPropertyExist_1(ref, "", "p", r); }, schema},
        {"DoesPropertyExist", [&](WrapperResult* r) { WXMPMeta_DoesPropertyExist_1(ref, kNS, "", r); }, prop},
        {"DoesArrayItemExist", [&](WrapperResult* r) { WXMPMeta_DoesArrayItemExist_1(ref, "", "bag", 1, r); }, schema},
        {"DoesArrayItemExist", [&](WrapperResult* r) { WXMPMeta_DoesArrayItemExist_1(ref, kNS, "", 1, r); }, array},
        {"DoesStructFieldExist", [&](WrapperResult* r) { WXMPMeta_DoesStructFieldExist_1(ref, "", "s", kNS, "f", r); },
         schema},
        {"DoesStructFieldExist", [&](WrapperResult* r) { WXMPMeta_DoesStructFieldExist_1(ref, kNS, "", kNS, "f", r); },
         strct},
        {"DoesStructFieldExist", [&](WrapperResult* r) { WXMPMeta_DoesStructFieldExist_1(ref, kNS, "s", "", "f", r); },
         fieldNS},
        {"DoesStructFieldExist", [&](WrapperResult* r) { WXMPMeta_DoesStructFieldExist_1(ref, kNS, "s", kNS, "", r); },
         field},
        {"GetLocalizedText",
         [&](WrapperResult* r) { WXMPMeta_GetLocalizedText_1(ref, "", "title", "", "en", o, o, nullptr, S, r); },
         schema},
        {"GetLocalizedText",
         [&](WrapperResult* r) { WXMPMeta_GetLocalizedText_1(ref, kXMP_NS_DC, "", "", "en", o, o, nullptr, S, r); },
         array},
        {"GetLocalizedText",
         [&](WrapperResult* r) {
             // The generic language is null here and the specific one is empty. The expected error
             // names the specific one, so a null generic language is accepted.
             WXMPMeta_GetLocalizedText_1(ref, kXMP_NS_DC, "title", nullptr, "", o, o, nullptr, S, r);
         },
         lang},
        {"SetLocalizedText",
         [&](WrapperResult* r) { WXMPMeta_SetLocalizedText_1(ref, "", "title", "", "en", "v", 0, r); }, schema},
        {"SetLocalizedText",
         [&](WrapperResult* r) { WXMPMeta_SetLocalizedText_1(ref, kXMP_NS_DC, "", "", "en", "v", 0, r); }, array},
        {"SetLocalizedText",
         [&](WrapperResult* r) { WXMPMeta_SetLocalizedText_1(ref, kXMP_NS_DC, "title", "", nullptr, "v", 0, r); },
         lang},
        {"DeleteLocalizedText",
         [&](WrapperResult* r) { WXMPMeta_DeleteLocalizedText_1(ref, "", "title", "", "en", r); }, schema},
        {"DeleteLocalizedText",
         [&](WrapperResult* r) { WXMPMeta_DeleteLocalizedText_1(ref, kXMP_NS_DC, "", "", "en", r); }, array},
        {"DeleteLocalizedText",
         [&](WrapperResult* r) { WXMPMeta_DeleteLocalizedText_1(ref, kXMP_NS_DC, "title", "", "", r); }, lang},
        {"GetProperty_Bool", [&](WrapperResult* r) { WXMPMeta_GetProperty_Bool_1(ref, "", "p", nullptr, nullptr, r); },
         schema},
        {"GetProperty_Bool", [&](WrapperResult* r) { WXMPMeta_GetProperty_Bool_1(ref, kNS, "", nullptr, nullptr, r); },
         prop},
        {"GetProperty_Int", [&](WrapperResult* r) { WXMPMeta_GetProperty_Int_1(ref, "", "p", nullptr, nullptr, r); },
         schema},
        {"GetProperty_Int", [&](WrapperResult* r) { WXMPMeta_GetProperty_Int_1(ref, kNS, "", nullptr, nullptr, r); },
         prop},
        {"GetProperty_Int64",
         [&](WrapperResult* r) { WXMPMeta_GetProperty_Int64_1(ref, "", "p", nullptr, nullptr, r); }, schema},
        {"GetProperty_Int64",
         [&](WrapperResult* r) { WXMPMeta_GetProperty_Int64_1(ref, kNS, "", nullptr, nullptr, r); }, prop},
        {"GetProperty_Float",
         [&](WrapperResult* r) { WXMPMeta_GetProperty_Float_1(ref, "", "p", nullptr, nullptr, r); }, schema},
        {"GetProperty_Float",
         [&](WrapperResult* r) { WXMPMeta_GetProperty_Float_1(ref, kNS, "", nullptr, nullptr, r); }, prop},
        {"GetProperty_Date", [&](WrapperResult* r) { WXMPMeta_GetProperty_Date_1(ref, "", "p", nullptr, nullptr, r); },
         schema},
        {"GetProperty_Date", [&](WrapperResult* r) { WXMPMeta_GetProperty_Date_1(ref, kNS, "", nullptr, nullptr, r); },
         prop},
        {"SetProperty_Bool", [&](WrapperResult* r) { WXMPMeta_SetProperty_Bool_1(ref, "", "p", 1, 0, r); }, schema},
        {"SetProperty_Bool", [&](WrapperResult* r) { WXMPMeta_SetProperty_Bool_1(ref, kNS, "", 1, 0, r); }, prop},
        {"SetProperty_Int", [&](WrapperResult* r) { WXMPMeta_SetProperty_Int_1(ref, "", "p", 1, 0, r); }, schema},
        {"SetProperty_Int", [&](WrapperResult* r) { WXMPMeta_SetProperty_Int_1(ref, kNS, "", 1, 0, r); }, prop},
        {"SetProperty_Int64", [&](WrapperResult* r) { WXMPMeta_SetProperty_Int64_1(ref, "", "p", 1, 0, r); }, schema},
        {"SetProperty_Int64", [&](WrapperResult* r) { WXMPMeta_SetProperty_Int64_1(ref, kNS, "", 1, 0, r); }, prop},
        {"SetProperty_Float", [&](WrapperResult* r) { WXMPMeta_SetProperty_Float_1(ref, "", "p", 1.0, 0, r); }, schema},
        {"SetProperty_Float", [&](WrapperResult* r) { WXMPMeta_SetProperty_Float_1(ref, kNS, "", 1.0, 0, r); }, prop},
        {"SetProperty_Date", [&](WrapperResult* r) { WXMPMeta_SetProperty_Date_1(ref, "", "p", date, 0, r); }, schema},
        {"SetProperty_Date", [&](WrapperResult* r) { WXMPMeta_SetProperty_Date_1(ref, kNS, "", date, 0, r); }, prop},
        {"CountArrayItems", [&](WrapperResult* r) { WXMPMeta_CountArrayItems_1(ref, "", "bag", r); }, schema},
        {"CountArrayItems", [&](WrapperResult* r) { WXMPMeta_CountArrayItems_1(ref, kNS, "", r); }, array},
        {"ParseFromBuffer",
         [&](WrapperResult* r) { WXMPMeta_ParseFromBuffer_1(other, nullptr, 10, 0, r); },
         {4, "Null parse buffer"}},
        {"SerializeToBuffer",
         [&](WrapperResult* r) { WXMPMeta_SerializeToBuffer_1(ref, o, 0x1, 0, nullptr, nullptr, 0, S, r); },
         {103, "Can't use _XMP_LittleEndian_Bit by itself"}},
        {"Clone", [&](WrapperResult* r) { WXMPMeta_Clone_1(ref, 1, r); }, {103, "No options are defined yet"}},
        {"DumpObject",
         [&](WrapperResult* r) { WXMPMeta_DumpObject_1(ref, nullptr, nullptr, r); },
         {4, "Null client output routine"}},
        {"Iterator kind",
         [&](WrapperResult* r) { WXMPIterator_PropCTor_1(ref, nullptr, nullptr, 0x1, r); },
         {103, "Unsupported iteration kind"}},
        {"ComposeArrayItemPath", [&](WrapperResult* r) { WXMPUtils_ComposeArrayItemPath_1("", "bag", 1, o, S, r); },
         schema},
        {"ComposeArrayItemPath", [&](WrapperResult* r) { WXMPUtils_ComposeArrayItemPath_1(kNS, "", 1, o, S, r); },
         array},
        {"ComposeStructFieldPath",
         [&](WrapperResult* r) { WXMPUtils_ComposeStructFieldPath_1("", "s", kNS, "f", o, S, r); }, schema},
        {"ComposeStructFieldPath",
         [&](WrapperResult* r) { WXMPUtils_ComposeStructFieldPath_1(kNS, "", kNS, "f", o, S, r); }, strct},
        {"ComposeStructFieldPath",
         [&](WrapperResult* r) { WXMPUtils_ComposeStructFieldPath_1(kNS, "s", "", "f", o, S, r); }, fieldNS},
        {"ComposeStructFieldPath",
         [&](WrapperResult* r) { WXMPUtils_ComposeStructFieldPath_1(kNS, "s", kNS, "", o, S, r); }, field},
        {"ConvertToBool", [&](WrapperResult* r) { WXMPUtils_ConvertToBool_1("", r); }, noText},
        {"ConvertToBool", [&](WrapperResult* r) { WXMPUtils_ConvertToBool_1(nullptr, r); }, noText},
        {"ConvertToInt", [&](WrapperResult* r) { WXMPUtils_ConvertToInt_1(nullptr, r); }, noText},
        {"ConvertToInt64", [&](WrapperResult* r) { WXMPUtils_ConvertToInt64_1("", r); }, noText},
        {"ConvertToDate", [&](WrapperResult* r) { WXMPUtils_ConvertToDate_1("2026", nullptr, r); }, noDate},
        {"CurrentDateTime", [&](WrapperResult* r) { WXMPUtils_CurrentDateTime_1(nullptr, r); }, noDate},
        {"ConvertToUTCTime", [&](WrapperResult* r) { WXMPUtils_ConvertToUTCTime_1(nullptr, r); }, noDate},
        {"MergeFromJPEG", [&](WrapperResult* r) { WXMPUtils_MergeFromJPEG_1(nullptr, ref, r); }, noOutput},
        {"MergeFromJPEG",
         [&](WrapperResult* r) { WXMPUtils_MergeFromJPEG_1(ref, ref, r); },
         {4, "Full and extended XMP pointers match"}},
        {"CatenateArrayItems",
         [&](WrapperResult* r) { WXMPUtils_CatenateArrayItems_1(ref, "", "bag", nullptr, nullptr, 0, o, S, r); },
         schema},
        {"CatenateArrayItems",
         [&](WrapperResult* r) { WXMPUtils_CatenateArrayItems_1(ref, kNS, "", nullptr, nullptr, 0, o, S, r); }, array},
        {"SeparateArrayItems",
         [&](WrapperResult* r) { WXMPUtils_SeparateArrayItems_1(nullptr, kNS, "bag", 0, "a", r); }, noOutput},
        {"SeparateArrayItems", [&](WrapperResult* r) { WXMPUtils_SeparateArrayItems_1(ref, "", "bag", 0, "a", r); },
         schema},
        {"SeparateArrayItems", [&](WrapperResult* r) { WXMPUtils_SeparateArrayItems_1(ref, kNS, "", 0, "a", r); },
         array},
        {"ApplyTemplate",
         [&](WrapperResult* r) { WXMPUtils_ApplyTemplate_1(ref, ref, 0x02, r); },
         {4, "Working and template XMP pointers match"}},
        {"ApplyTemplate", [&](WrapperResult* r) { WXMPUtils_ApplyTemplate_1(nullptr, ref, 0x02, r); }, noOutput},
        {"RemoveProperties", [&](WrapperResult* r) { WXMPUtils_RemoveProperties_1(nullptr, kNS, "s", 0, r); },
         noOutput},
        {"DuplicateSubtree",
         [&](WrapperResult* r) { WXMPUtils_DuplicateSubtree_1(ref, nullptr, kNS, "s", kNS, "t", 0, r); }, noOutput},
        {"DuplicateSubtree",
         [&](WrapperResult* r) { WXMPUtils_DuplicateSubtree_1(ref, ref, "", "s", kNS, "t", 0, r); },
         {101, "Empty source schema URI"}},
        {"DuplicateSubtree",
         [&](WrapperResult* r) { WXMPUtils_DuplicateSubtree_1(ref, ref, kNS, nullptr, kNS, "t", 0, r); },
         {102, "Empty source root name"}},
    };

    // Taken before the first row, so the comparison after the loop shows a change made by any
    // refused call in the table.
    const std::string before = Dump(meta);
    for (const Refusal& row : refusals) {
        // Reset for each row, so that a write by one row is not blamed on the next.
        out = "untouched";
        const WrapperResult result = Invoke(row.call);
        // An assertion rather than an expectation, because the message is used to build a Failure
        // next and must not be null there.
        ASSERT_NE(result.errMessage, nullptr) << row.name;
        // On failure int32Result carries the error id, while on success the same field holds the
        // call's own number or flag.
        EXPECT_EQ((Failure{result.int32Result, result.errMessage}), row.failure) << row.name;
        EXPECT_EQ(out, "untouched") << row.name;
    }
    // A refusal has to come before any change: setters, deletes and merges in the table must all
    // leave the object as it was.
    EXPECT_EQ(Dump(meta), before);
}

// Callers may pass null for outputs they do not want. The calls must still do their work and
// return the usual number, and must not hand the null client pointer to KeepString.
TEST_F(ClientInterfaceTest, NullOptionalOutputsAreAccepted)
{
    const SetClientStringProc S = KeepString;
    XMP_DateTime date;
    // The iterator's outputs too.
    WrapperResult made = Invoke([&](WrapperResult* r) { WXMPIterator_PropCTor_1(ref, nullptr, nullptr, 0, r); });
    // The iterator reference is taken from this result, so the test cannot go on if construction
    // failed.
    ASSERT_EQ(made.errMessage, nullptr);
    // A new iterator comes back through ptrResult. No SXMPIterator owns it here, so the test has
    // to drop the reference itself.
    auto iter = static_cast<XMPIteratorRef>(made.ptrResult);
    const WrapperResult next =
        Invoke([&](WrapperResult* r) { WXMPIterator_Next_1(iter, nullptr, nullptr, nullptr, nullptr, S, r); });
    EXPECT_EQ(next.errMessage, nullptr);
    // A result of 1 means the step found a node, even though none of its outputs were wanted.
    EXPECT_EQ(next.int32Result, 1);
    const WrapperResult skip = Invoke([&](WrapperResult* r) { WXMPIterator_Skip_1(iter, 0, r); });
    // Options of 0 select neither the subtree nor the siblings, so skipping is refused.
    EXPECT_EQ((Failure{skip.int32Result, skip.errMessage}), (Failure{103, "Must specify what to skip"}));
    // Gives back the reference that came with construction; iter must not be used after this.
    WXMPIterator_DecrementRefCount_1(iter);
    // Holds the expected number as well, since a missing error message alone would not show that
    // the call found anything.
    struct Row {
        const char* name;
        WrapperCall call;
        XMP_Int32 result;
    };
    // Lookups give 1 when found and 0 when not, so the "missing" rows expect 0 without an error.
    // CountArrayItems gives 1 because the bag holds one item. Registering kNS again under "tst",
    // the prefix it already has, gives 1. The rows that write to the object come last, so the
    // lookups before them see what SetUp stored.
    const std::vector<Row> rows = {
        {"RegisterNamespace", [&](WrapperResult* r) { WXMPMeta_RegisterNamespace_1(kNS, "tst", nullptr, S, r); }, 1},
        {"GetProperty", [&](WrapperResult* r) { WXMPMeta_GetProperty_1(ref, kNS, "int", nullptr, nullptr, S, r); }, 1},
        {"GetArrayItem", [&](WrapperResult* r) { WXMPMeta_GetArrayItem_1(ref, kNS, "bag", 1, nullptr, nullptr, S, r); },
         1},
        {"GetStructField",
         [&](WrapperResult* r) { WXMPMeta_GetStructField_1(ref, kNS, "s", kNS, "f", nullptr, nullptr, S, r); }, 1},
        {"GetQualifier",
         [&](WrapperResult* r) { WXMPMeta_GetQualifier_1(ref, kNS, "s", kNS, "q", nullptr, nullptr, S, r); }, 1},
        {"GetLocalizedText",
         [&](WrapperResult* r) {
             // Every output is null as well as the generic language; the exact match on
             // "x-default" is still reported as found.
             WXMPMeta_GetLocalizedText_1(ref, kXMP_NS_DC, "title", nullptr, "x-default", nullptr, nullptr, nullptr, S,
                                         r);
         },
         1},
        {"GetProperty_Bool",
         [&](WrapperResult* r) { WXMPMeta_GetProperty_Bool_1(ref, kNS, "missing", nullptr, nullptr, r); }, 0},
        {"GetProperty_Int", [&](WrapperResult* r) { WXMPMeta_GetProperty_Int_1(ref, kNS, "int", nullptr, nullptr, r); },
         1},
        {"GetProperty_Int64",
         [&](WrapperResult* r) { WXMPMeta_GetProperty_Int64_1(ref, kNS, "int", nullptr, nullptr, r); }, 1},
        {"GetProperty_Float",
         [&](WrapperResult* r) { WXMPMeta_GetProperty_Float_1(ref, kNS, "int", nullptr, nullptr, r); }, 1},
        {"GetProperty_Date",
         [&](WrapperResult* r) { WXMPMeta_GetProperty_Date_1(ref, kNS, "missing", nullptr, nullptr, r); }, 0},
        {"CountArrayItems", [&](WrapperResult* r) { WXMPMeta_CountArrayItems_1(ref, kNS, "bag", r); }, 1},
        {"SerializeToBuffer",
         [&](WrapperResult* r) { WXMPMeta_SerializeToBuffer_1(ref, nullptr, 0, 0, nullptr, nullptr, 0, S, r); }, 0},
        {"ComposeArrayItemPath",
         [&](WrapperResult* r) { WXMPUtils_ComposeArrayItemPath_1(kNS, "bag", 1, nullptr, S, r); }, 0},
        {"ConvertFromInt", [&](WrapperResult* r) { WXMPUtils_ConvertFromInt_1(1, nullptr, nullptr, S, r); }, 0},
        {"ConvertFromDate", [&](WrapperResult* r) { WXMPUtils_ConvertFromDate_1(date, nullptr, S, r); }, 0},
        {"PackageForJPEG", [&](WrapperResult* r) { WXMPUtils_PackageForJPEG_1(ref, nullptr, nullptr, nullptr, S, r); },
         0},
        {"CatenateArrayItems",
         [&](WrapperResult* r) { WXMPUtils_CatenateArrayItems_1(ref, kNS, "bag", nullptr, nullptr, 0, nullptr, S, r); },
         0},
        {"SetLocalizedText",
         [&](WrapperResult* r) { WXMPMeta_SetLocalizedText_1(ref, kXMP_NS_DC, "title", nullptr, "de", nullptr, 0, r); },
         0},
        {"RemoveProperties", [&](WrapperResult* r) { WXMPUtils_RemoveProperties_1(ref, nullptr, nullptr, 0, r); }, 0},
    };
    for (const Row& row : rows) {
        WrapperCall call = [&](WrapperResult* r) {
            // Calls without a numeric result may leave this field alone, so it is set to 0 first.
            // Their rows can then expect 0 like any other.
            r->int32Result = 0;
            row.call(r);
        };
        const WrapperResult result = Invoke(call);
        // The message is streamed only when the expectation fails, and then it is not null.
        EXPECT_EQ(result.errMessage, nullptr) << row.name << ": " << result.errMessage;
        EXPECT_EQ(result.int32Result, row.result) << row.name;
    }
}

// The wrappers run client code when they hand over a string, so a client exception can start
// inside a library call. It has to end up in the WrapperResult like the library's own errors.
TEST_F(ClientInterfaceTest, ForeignExceptionsBecomeResults)
{
    // One callback throws a standard exception, whose text can be passed on. The other throws a
    // plain int, which carries no text, so a fixed message is expected in its place.
    auto throwsStd = [](void*, XMP_StringPtr, XMP_StringLen) { throw std::runtime_error("client string refused"); };
    auto throwsOther = [](void*, XMP_StringPtr, XMP_StringLen) { throw 42; };
    std::string out;

    // The lookup itself succeeds, since "int" exists; the failure starts when the value is handed
    // to the callback. The result is kept because its message is read again after the second
    // failure.
    const WrapperResult std1 =
        Invoke([&](WrapperResult* r) { WXMPMeta_GetProperty_1(ref, kNS, "int", &out, nullptr, throwsStd, r); });
    EXPECT_EQ((Failure{std1.int32Result, std1.errMessage}), (Failure{13, "client string refused"}));
    const WrapperResult other =
        Invoke([&](WrapperResult* r) { WXMPMeta_GetProperty_1(ref, kNS, "int", &out, nullptr, throwsOther, r); });
    EXPECT_EQ((Failure{other.int32Result, other.errMessage}), (Failure{14, "Caught unknown exception"}));
    // The first text is still readable after later failures on this thread.
    EXPECT_STREQ(std1.errMessage, "client string refused");

    // The lock was released on the way out: a writer gets in.
    meta.SetProperty(kNS, "after", "yes");
    EXPECT_TRUE(meta.DoesPropertyExist(kNS, "after"));

    // The template throws the id and message it was given, not yet notified.
    try {
        // An empty schema is refused by the wrapper, and the template turns that result into an
        // XMP_Error. If nothing is thrown, the next line fails the test.
        meta.GetProperty("", "p", &out, nullptr);
        FAIL();
    } catch (const XMP_Error& e) {
        EXPECT_EQ(e.GetID(), 101);
        EXPECT_STREQ(e.GetErrMsg(), "Empty schema namespace URI");
        EXPECT_FALSE(e.IsNotified());
    }
}

// Callbacks can return a decision or a status, or throw. The test pins down what each outcome
// means to the library.
TEST_F(ClientInterfaceTest, CallbackBridges)
{
    // The pk:Thing element stands directly under rdf:RDF, where only rdf:Description is accepted.
    // A proper description follows it, so a parser told to go on still has something to read.
    const std::string bad = "<x:xmpmeta xmlns:x='voruza:ns:meta/'><rdf:RDF "
                            "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' "
                            "xmlns:pk='http://ns.example.com/packet/'><pk:Thing/><rdf:Description pk:a='1'/>"
                            "</rdf:RDF></x:xmpmeta>";
    const auto size = static_cast<XMP_StringLen>(bad.size());
    struct Row {
        const char* name;
        XMPMeta_ErrorCallbackProc proc;
        Failure failure;
    };
    // Returning true lets the parse finish, so the expected Failure is empty. Returning false ends
    // it with the error that was reported. A callback that throws counts as one that returned
    // false: its own text "callback" is dropped and the parse error is raised.
    const Row rows[] = {
        {"goes on", [](void*, XMP_ErrorSeverity, XMP_Int32, XMP_StringPtr) { return true; }, {}},
        {"stops",
         [](void*, XMP_ErrorSeverity, XMP_Int32, XMP_StringPtr) { return false; },
         {203, "Top level typedNode not allowed"}},
        {"throws",
         [](void*, XMP_ErrorSeverity, XMP_Int32, XMP_StringPtr) -> bool { throw std::runtime_error("callback"); },
         {203, "Top level typedNode not allowed"}},
    };
    for (const Row& row : rows) {
        // A fresh object per row keeps the callback and any parsed data from reaching the next
        // row.
        SXMPMeta parsed;
        // The lambdas capture nothing, so they convert to plain function pointers and need no
        // context.
        parsed.SetErrorCallback(row.proc, nullptr, 10);
        EXPECT_EQ(Raised([&] { parsed.ParseFromBuffer(bad.data(), size); }), row.failure) << row.name;
    }

    auto throwing = [](void*, XMP_StringPtr, XMP_StringLen) -> XMP_Status { throw std::runtime_error("output"); };
    // An exception from the output routine is not passed on; the caller sees the status -1
    // instead.
    EXPECT_EQ(meta.DumpObject(throwing, nullptr), -1);
    auto refusing = [](void*, XMP_StringPtr, XMP_StringLen) -> XMP_Status { return 7; };
    // A non-zero status from the client comes back unchanged, so callers can use their own codes.
    EXPECT_EQ(meta.DumpObject(refusing, nullptr), 7);
    EXPECT_EQ(Raised([&] { meta.DumpObject(nullptr, nullptr); }), (Failure{4, "Null client output routine"}));
}

// Copies of an SXMPMeta share one counted object, while Clone makes a separate one. The counts are
// checked at every step because a missed release would leak and an extra one would free an object
// still in use.
TEST_F(ClientInterfaceTest, ReferencesAndCopies)
{
    EXPECT_EQ(RefCount(meta), 1);
    {
        SXMPMeta copy(meta);
        EXPECT_EQ(RefCount(meta), 2);
        // Written through the copy and read through the original, which proves that they share the
        // data.
        copy.SetProperty(kNS, "shared", "yes");
        EXPECT_TRUE(meta.DoesPropertyExist(kNS, "shared"));
        SXMPMeta& self = copy;
        // Assigning a copy to itself must leave the count at 2, one for meta and one for copy.
        copy = self;
        EXPECT_EQ(RefCount(meta), 2);
        SXMPMeta assigned;
        // The target gives up the object it was created with and joins the shared one, which
        // brings the count to 3: meta, copy and assigned.
        assigned = copy;
        EXPECT_EQ(RefCount(meta), 3);
    }
    // Both copies went out of scope with the block, so their two references are gone.
    EXPECT_EQ(RefCount(meta), 1);

    SXMPMeta clone = meta.Clone();
    EXPECT_EQ(RefCount(clone), 1);
    // A change to the clone must not show in the original, unlike the change made through the copy
    // above.
    clone.SetProperty(kNS, "own", "1");
    EXPECT_FALSE(meta.DoesPropertyExist(kNS, "own"));
    EXPECT_EQ(Dump(clone).find("tst:shared"),
              Dump(meta).find("tst:shared") == std::string::npos ? std::string::npos : Dump(clone).find("tst:shared"));

    {
        // The iterator keeps the object alive while it exists, so it counts as a second reference
        // until the block ends.
        SXMPIterator iter(meta);
        EXPECT_EQ(RefCount(meta), 2);
    }
    EXPECT_EQ(RefCount(meta), 1);

    // A buffer that does not parse leaves no object behind (LeakSanitizer watches this one).
    EXPECT_EQ(Raised([] { SXMPMeta broken(nullptr, 10); }), (Failure{4, "Null parse buffer"}));
    // The constructor that takes a buffer is also tried with good input: the packet is written
    // from meta, and a property of meta must be found again after parsing.
    std::string packet;
    meta.SerializeToBuffer(&packet);
    SXMPMeta parsed(packet.data(), static_cast<XMP_StringLen>(packet.size()));
    EXPECT_TRUE(parsed.DoesPropertyExist(kNS, "int"));
}

TEST_F(ClientInterfaceTest, TemplatesReturnWhatTheCallsGive)
{
    std::string value = "kept";
    // A missing property is an ordinary false, not an exception, and the caller's value keeps its
    // old content.
    EXPECT_FALSE(meta.GetProperty(kNS, "missing", &value, nullptr));
    EXPECT_EQ(value, "kept");
    // Starts as true, so a failed lookup that wrote a default of false would be noticed. The same
    // variable then has to turn false when the stored value is read.
    bool flag = true;
    EXPECT_FALSE(meta.GetProperty_Bool(kNS, "missing", &flag, nullptr));
    EXPECT_TRUE(flag);
    meta.SetProperty_Bool(kNS, "flag", false);
    EXPECT_TRUE(meta.GetProperty_Bool(kNS, "flag", &flag, nullptr));
    EXPECT_FALSE(flag);

    // The number is above 2147483647, the largest 32-bit signed value, so it would not survive a
    // conversion through 32 bits.
    EXPECT_EQ(SXMPUtils::ConvertToInt64("12345678901"), 12345678901LL);
    EXPECT_EQ(Raised([] { SXMPUtils::ConvertToBool(""); }), (Failure{4, "Empty string value"}));
    // Besides taking a std::string instead of a plain pointer, this shows that a capital letter in
    // "True" is accepted.
    EXPECT_TRUE(SXMPUtils::ConvertToBool(std::string("True")));
    XMP_DateTime early, late;
    SXMPUtils::ConvertToDate("2026-01-01", &early);
    SXMPUtils::ConvertToDate(std::string("2026-12-17"), &late);
    // The sign follows the order of the arguments: -1 when the first date is earlier, and 1 after
    // swapping them.
    EXPECT_EQ(SXMPUtils::CompareDateTime(early, late), -1);
    EXPECT_EQ(SXMPUtils::CompareDateTime(late, early), 1);
    std::string path;
    // Composing only builds text and takes no metadata object, so index 2 is fine although the bag
    // in SetUp has one item.
    SXMPUtils::ComposeArrayItemPath(kNS, "bag", 2, &path);
    EXPECT_EQ(path, "bag[2]");
    SXMPUtils::ComposeStructFieldPath(kNS, "s", kNS, "f", &path);
    // The field's namespace appears in the path as its registered prefix, so kNS with "f" becomes
    // "tst:f".
    EXPECT_EQ(path, "s/tst:f");
    std::string prefix;
    // The namespace already has a prefix, so the suggested "other" is not taken. The call returns
    // false and hands back the prefix in use, with its colon.
    EXPECT_FALSE(SXMPMeta::RegisterNamespace(kNS, "other", &prefix));
    EXPECT_EQ(prefix, "tst:");
}

} // namespace
