/*
 * Turns each image service call into a filled operation record and passes it, with the path name
 * of the service operation, to performImageOperation, which does the sending. Arguments are
 * checked first; a refused call hands its error to the completion handler through
 * callCompletionHandler, with a null operation, and returns nullptr, while describePSD throws
 * instead. Numeric choices become the service's words through the convert functions, and input
 * hrefs are given a leading slash. The handler is moved on each path, so every refusal has to
 * return straight after handing it over.
 */
#include "model/assets/psd/imageservice/VoruzaImageSession.h"

#include "model/network/base/VoruzaNetworkError.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/net/URLError.h"

#include <cmath>
#include <iterator>

namespace {

using Resource = VoruzaImageSession::Resource;

// The position in the list is the numeric value, so inserting or reordering names changes what
// existing callers send. With the crop sort names, 2 gives "saliency", while 4 and -1 give
// nullopt.
std::optional<std::string> nameIn(std::initializer_list<const char*> names, long type)
{
    // The negative test has to come first: cast to size_t, -1 would become a huge number, and the
    // comparison is only meant for real positions.
    if (type < 0 || std::size_t(type) >= names.size())
        return std::nullopt;
    return std::string(*(names.begin() + type));
}

// Code 0 marks an error raised here before sending. The domain is the caller's choice: render and
// createLN pass the URL error domain, the other operations the network one.
ns::ErrorPtr refusal(const char* domain, const std::string& message)
{
    return ns::Error::create(domain, 0, ns::Dictionary::create({{ns::kLocalizedDescriptionKey, message}}));
}

// A copy whose href starts with "/"; the caller's resource is left alone.
Resource rooted(const Resource& resource)
{
    // The copy is what makes it possible to change the href without the caller seeing it. A
    // resource without an href, such as a local file, is copied unchanged; "a/b.psd" becomes
    // "/a/b.psd", and "/a/b.psd" stays as it is. The empty test guards front(), which must not be
    // called on an empty string.
    auto copy = std::static_pointer_cast<VoruzaStorageResourceItem>(resource->copy());
    if (copy->href() && (copy->href()->empty() || copy->href()->front() != '/'))
        copy->setHref("/" + *copy->href());
    return copy;
}

// Text form of one layer id for the joined list in render. Strings pass through untouched and a
// value that is neither text nor number gives an empty string.
std::string textOf(const ns::Value& value)
{
    if (const std::string* text = value.string())
        return *text;
    // Unsigned values are taken before the integer test so that those above the signed 64-bit
    // maximum keep their value.
    if (value.kind() == ns::Value::Kind::Unsigned)
        return std::to_string(value.unsignedValue());
    if (value.isInteger())
        return std::to_string(value.integerValue());
    if (value.isNumber()) {
        double number = value.doubleValue();
        // Whole doubles are written without decimals, so an id held as 12.0 gives "12" and not
        // "12.000000". The 1e15 bound keeps the cast to int64 within range; fractions, larger
        // numbers and non-finite ones go to the general form below, where 1.5 gives "1.500000".
        if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 1e15)
            return std::to_string(std::int64_t(number));
        return std::to_string(number);
    }
    return {};
}

} // namespace

// Checked by autoCrop before it builds its options; a nullopt there ends the call.
std::optional<std::string> VoruzaImageSession::convertCropSortType(long type)
{
    return nameIn({"all", "composition", "saliency", "cutThrough"}, type);
}

// "all" is the last value here, 4, whereas it is 0 for the crop sort and calibrate types, so the
// numbers can't be exchanged between these enumerations.
std::optional<std::string> VoruzaImageSession::convertAdjustType(long type)
{
    return nameIn({"full", "eye_level", "no_perspective", "rectification", "all"}, type);
}

std::optional<std::string> VoruzaImageSession::convertCalibrateType(long type)
{
    return nameIn({"all", "allfix_cop", "allfix_k"}, type);
}

// Zero is a real choice, sent as "nocrop", not a sign that the option is absent.
std::optional<std::string> VoruzaImageSession::convertCropType(long type)
{
    return nameIn({"nocrop", "cropToFit", "smartFill"}, type);
}

std::optional<std::string> VoruzaImageSession::convertFillType(long type)
{
    return nameIn({"regular", "gb", "gbl", "lbc"}, type);
}

// Covers 0 to 6. The absent mode is dealt with in render, which does not call this without a
// value.
std::optional<std::string> VoruzaImageSession::convertFitModeType(long type)
{
    return nameIn({"fit", "constrain", "crop", "wrap", "stretch", "hfit", "vfit"}, type);
}

VoruzaImageSession::RequestPtr VoruzaImageSession::autoCrop(const Resource& image, std::int32_t numSuggestions,
                                                            bool detectFaces, const ns::Value& aspectRatios,
                                                            bool perAspectRatio, long sortType, const OutputPtr& output,
                                                            long requestPriority, const QueuePtr& queue,
                                                            Completion completionHandler)
{
    if (!image || !imageInputIsValid(*image)) {
        callCompletionHandler(std::move(completionHandler), queue, nullptr,
                              refusal(VoruzaNetworkErrorDomain, "image nil or invalid"));
        return nullptr;
    }
    VoruzaImageOperation operation;
    operation.inputs["image"] = rooted(image);
    // The name is looked up before any option is set, so the dereference further down can't meet
    // an empty optional.
    auto sort = convertCropSortType(sortType);
    if (!sort) {
        callCompletionHandler(std::move(completionHandler), queue, nullptr,
                              refusal(VoruzaNetworkErrorDomain, "Unknown autoCrop sort type"));
        return nullptr;
    }
    operation.options = ns::Dictionary::create({{"numSuggestions", numSuggestions}, {"faceDetect", detectFaces}});
    // These three options travel together: the ratios decide whether the other two are sent at
    // all.
    if (!aspectRatios.isNull()) {
        operation.options->setObject(aspectRatios, "aspectRatios");
        operation.options->setObject(perAspectRatio, "perAspectRatio");
        operation.options->setObject(*sort, "sortType");
    }
    // A null output adds no entry. The key is "output" here and in describePSD, but "image" for
    // the operations that give back a picture, so it can't be shared blindly.
    if (output)
        operation.outputDispositions["output"] = output;
    return performImageOperation("autocrop", operation, requestPriority, queue, std::move(completionHandler));
}

VoruzaImageSession::RequestPtr VoruzaImageSession::autoTone(const Resource& image, bool detectFaces, bool exportCurve,
                                                            const OutputPtr& output, long requestPriority,
                                                            const QueuePtr& queue, Completion completionHandler)
{
    if (!image || !imageInputIsValid(*image)) {
        callCompletionHandler(std::move(completionHandler), queue, nullptr,
                              refusal(VoruzaNetworkErrorDomain, "image nil or invalid"));
        return nullptr;
    }
    VoruzaImageOperation operation;
    operation.inputs["image"] = rooted(image);
    // applyCurve follows from the output: it is true only for an output whose disposition is not
    // 0. Asking for the curve with a null output thus sends exportCurve true and applyCurve false.
    operation.options = ns::Dictionary::create({{"faceDetect", detectFaces},
                                                {"exportCurve", exportCurve},
                                                {"applyCurve", output && output->disposition != 0}});
    // An output with disposition 0 is still registered, though applyCurve is false for it.
    if (output)
        operation.outputDispositions["image"] = output;
    return performImageOperation("autotone", operation, requestPriority, queue, std::move(completionHandler));
}

VoruzaImageSession::RequestPtr VoruzaImageSession::upright(const Resource& image, long adjust, long calibrate,
                                                           float focalLength, bool detectFaces, long crop,
                                                           const OutputPtr& output, long requestPriority,
                                                           const QueuePtr& queue, Completion completionHandler)
{
    if (!image || !imageInputIsValid(*image)) {
        callCompletionHandler(std::move(completionHandler), queue, nullptr,
                              refusal(VoruzaNetworkErrorDomain, "image nil or invalid"));
        return nullptr;
    }
    VoruzaImageOperation operation;
    operation.inputs["image"] = rooted(image);
    auto adjustName = convertAdjustType(adjust);
    auto calibrateName = convertCalibrateType(calibrate);
    auto cropName = convertCropType(crop);
    // The first unknown name in the order adjust, calibrate, crop decides the message. With adjust
    // 1, calibrate 9 and crop 9 the handler gets the calibrate message and the bad crop is not
    // mentioned. Past the check below, all three optionals hold a value.
    const char* unknown = !adjustName      ? "Unknown adjust type"
                          : !calibrateName ? "Unknown caliber type"
                          : !cropName      ? "Unknown crop type"
                                           : nullptr;
    if (unknown) {
        callCompletionHandler(std::move(completionHandler), queue, nullptr, refusal(VoruzaNetworkErrorDomain, unknown));
        return nullptr;
    }
    // applyMatrix is derived from the output in the way autoTone derives applyCurve: null or
    // disposition 0 gives false.
    operation.options = ns::Dictionary::create({{"adjust", *adjustName},
                                                {"calibrate", *calibrateName},
                                                {"f", focalLength},
                                                {"faceDetect", detectFaces},
                                                {"crop", *cropName},
                                                {"applyMatrix", output && output->disposition != 0}});
    if (output)
        operation.outputDispositions["image"] = output;
    return performImageOperation("upright", operation, requestPriority, queue, std::move(completionHandler));
}

VoruzaImageSession::RequestPtr VoruzaImageSession::deblur(const Resource& image, std::int32_t noiseLevel,
                                                          std::int32_t kernelSize, std::int32_t maxKernels,
                                                          std::int32_t kernelIndex, bool optimized,
                                                          const OutputPtr& output, long requestPriority,
                                                          const QueuePtr& queue, Completion completionHandler)
{
    if (!image || !imageInputIsValid(*image)) {
        callCompletionHandler(std::move(completionHandler), queue, nullptr,
                              refusal(VoruzaNetworkErrorDomain, "image nil or invalid"));
        return nullptr;
    }
    // Unlike the other operations, this one can't run without a real output, so a null one and one
    // with disposition 0 are both refused before anything is built.
    if (!output || output->disposition == 0) {
        callCompletionHandler(std::move(completionHandler), queue, nullptr,
                              refusal(VoruzaNetworkErrorDomain, "Disposition type no allowed"));
        return nullptr;
    }
    VoruzaImageOperation operation;
    operation.inputs["image"] = rooted(image);
    operation.options = ns::Dictionary::create({{"noiseLevel", noiseLevel},
                                                {"kernelSize", kernelSize},
                                                {"maxKernels", maxKernels},
                                                {"kernelIndex", kernelIndex},
                                                {"optimized", optimized}});
    // The key depends on how many kernels were asked for, not on kernelIndex: maxKernels 1
    // registers "image", 3 registers "images".
    if (output)
        operation.outputDispositions[maxKernels > 1 ? "images" : "image"] = output;
    return performImageOperation("deblur", operation, requestPriority, queue, std::move(completionHandler));
}

VoruzaImageSession::RequestPtr VoruzaImageSession::contentAwareFill(const Resource& image, const Resource& maskImage,
                                                                    long fillType, const OutputPtr& output,
                                                                    const OutputPtr& nnfOutput, long requestPriority,
                                                                    const QueuePtr& queue, Completion completionHandler)
{
    if (!image || !imageInputIsValid(*image)) {
        callCompletionHandler(std::move(completionHandler), queue, nullptr,
                              refusal(VoruzaNetworkErrorDomain, "image nil or invalid"));
        return nullptr;
    }
    VoruzaImageOperation operation;
    operation.inputs["image"] = rooted(image);
    // An unusable mask is left out.
    if (maskImage && imageInputIsValid(*maskImage))
        operation.inputs["mask"] = rooted(maskImage);
    // The fill type is refused only after the image has passed, so a call with both wrong reports
    // the image.
    auto fill = convertFillType(fillType);
    if (!fill) {
        callCompletionHandler(std::move(completionHandler), queue, nullptr,
                              refusal(VoruzaNetworkErrorDomain, "Unknown fill type"));
        return nullptr;
    }
    // One flag decides both the option sent and whether the nnf output is registered below, which
    // keeps the two in agreement. An nnf output with disposition 0 counts as not wanted.
    bool outputNNF = nnfOutput && nnfOutput->disposition != 0;
    operation.options = ns::Dictionary::create(
        {{"fillType", *fill}, {"outputNNF", outputNNF}, {"outputImage", output && output->disposition != 0}});
    if (output)
        operation.outputDispositions["image"] = output;
    if (outputNNF) {
        // This writes to the caller's own object, not to a copy, so the "*" range stays on it
        // after the call.
        nnfOutput->mediaRange = "*";
        operation.outputDispositions["nnf"] = nnfOutput;
    }
    return performImageOperation("contentawarefill", operation, requestPriority, queue, std::move(completionHandler));
}

VoruzaImageSession::RequestPtr VoruzaImageSession::describePSD(const Resource& psd, const ns::Value& layerCompId,
                                                               const OutputPtr& output, long requestPriority,
                                                               const QueuePtr& queue, Completion completionHandler)
{
    // The null test has to precede the validity test, which dereferences the pointer. On either
    // exception the completion handler is not called, so callers can't rely on it to learn of a
    // bad PSD.
    if (!psd)
        throw ns::InvalidArgumentException("Argument 'psd' must not be nil.");
    if (!imageInputIsValid(*psd))
        throw ns::InvalidArgumentException("psd is invalid");
    VoruzaImageOperation operation;
    operation.inputs["image"] = rooted(psd);
    // With a null id the operation's options are left as constructed, with no dictionary set.
    if (!layerCompId.isNull())
        operation.options = ns::Dictionary::create({{"layerCompId", layerCompId}});
    if (output)
        operation.outputDispositions["output"] = output;
    return performImageOperation("introspect", operation, requestPriority, queue, std::move(completionHandler));
}

VoruzaImageSession::RequestPtr VoruzaImageSession::render(
    const Resource& psd, const ns::Value& layerID, const ns::Value& layerName, const ns::Value& scale,
    const ns::Value& width, const ns::Value& height, std::optional<long> fitMode, const ns::Value&,
    const ns::Value& layerCompIndex, const ns::Value& layerCompID, const ns::Value& layerCompName,
    const std::optional<std::vector<ns::Value>>& layerIDs, unsigned long layerTypes, const OutputPtr& output,
    long requestPriority, const QueuePtr& queue, Completion completionHandler)
{
    if (!psd || !imageInputIsValid(*psd)) {
        callCompletionHandler(std::move(completionHandler), queue, nullptr,
                              refusal(ns::kURLErrorDomain, "image nil or invalid"));
        return nullptr;
    }
    VoruzaImageOperation operation;
    operation.inputs["image"] = rooted(psd);
    auto options = ns::Dictionary::create();
    // Skips null values so that an argument not given leaves no key behind, rather than a key with
    // a null value.
    auto given = [&](const char* key, const ns::Value& value) {
        if (!value.isNull())
            options->setObject(value, key);
    };
    given("scale", scale);
    given("width", width);
    given("height", height);
    // An absent mode is simply left out, but a present one must have a name: 1 sends "constrain",
    // while 7 ends the call with an error.
    if (fitMode) {
        auto fit = convertFitModeType(*fitMode);
        if (!fit) {
            callCompletionHandler(std::move(completionHandler), queue, nullptr,
                                  refusal(ns::kURLErrorDomain, "Unknown fit type"));
            return nullptr;
        }
        options->setObject(*fit, "fit");
    }
    given("layerID", layerID);
    given("layerName", layerName);
    given("layerCompIndex", layerCompIndex);
    given("layerCompID", layerCompID);
    given("layerCompName", layerCompName);
    // The ids go as one string, not as an array: 5, 7.0 and "x" become "5, 7, x". A missing list
    // and an empty one are treated alike and send no key.
    if (layerIDs && !layerIDs->empty()) {
        std::string joined;
        for (const auto& id : *layerIDs)
            joined += (joined.empty() ? "" : ", ") + textOf(id);
        options->setObject(joined, "exportLayerIDs");
    }
    // Zero means no layer types were chosen, and the key is then left out.
    if (layerTypes != 0)
        options->setObject(layerTypes, "exportLayerTypes");
    // Set even when nothing was given, so the operation then carries an empty dictionary, unlike
    // in describePSD.
    operation.options = options;
    if (output)
        operation.outputDispositions["image"] = output;
    return performImageOperation("render", operation, requestPriority, queue, std::move(completionHandler));
}

VoruzaImageSession::RequestPtr VoruzaImageSession::createLN(const OutputPtr& output,
                                                            const std::optional<std::vector<Resource>>& withImages,
                                                            long requestPriority, const QueuePtr& queue,
                                                            Completion completionHandler)
{
    // The tests run in this order because front() needs a non-empty list and the list needs a
    // present optional.
    if (!withImages || withImages->empty() || !withImages->front()) {
        callCompletionHandler(std::move(completionHandler), queue, nullptr, refusal(ns::kURLErrorDomain, "image nil"));
        return nullptr;
    }
    // The input is the first entry's href as plain text, not a resource as in the other
    // operations, so the slash is added to a local string and the resource stays untouched: "a/b"
    // is sent as "/a/b".
    std::string href = withImages->front()->href().value_or("");
    if (href.empty() || href.front() != '/')
        href = "/" + href;
    VoruzaImageOperation operation;
    operation.inputs["manifest"] = href;
    // The result is registered under "lnfile"; a null output registers nothing, and the operation
    // is still sent.
    if (output)
        operation.outputDispositions["lnfile"] = output;
    return performImageOperation("createln", operation, requestPriority, queue, std::move(completionHandler));
}
