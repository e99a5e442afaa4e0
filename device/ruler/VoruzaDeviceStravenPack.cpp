/*
 * Turns lists of shape entries into shape views and sorts the packs that hold them into sections.
 * An entry keeps a kind, an identifier and possibly geometry; a pack asks each entry for its view
 * and hands it to a new collection, which refuses an entry that gave none. The manager files a
 * pack by its traceable flag into one of two lists and then rebuilds the sections, which point at
 * those lists. Several lookups answer a miss with a default instead of null, so a result does not
 * prove a match.
 */
#include "device/ruler/VoruzaDeviceStravenPack.h"

#include "device/kit/core/VoruzaDeviceBundleManager.h"
#include "device/ruler/VoruzaDeviceStravenShapeViewLine.h"
#include "device/ruler/VoruzaDeviceStravenShapeViewPath.h"
#include "device/vector/VoruzaDeviceVectorPath.h"
#include "platform/ca/Transform3D.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/urls/URL.h"

#include <algorithm>

// Each of these has to parse as a UUID in constantID. They are what the basic pack and its shapes
// are looked up by, so after a change an identifier saved under the old value no longer matches.
const char* const kVoruzaDeviceStravenPackBasicID = "543D83F9-87E8-496C-BC94-CAFE9C111638";
const char* const kVoruzaDeviceStravenPackBasicLineShapeID = "ADAD5663-C079-4368-8119-5C5592030425";
const char* const kVoruzaDeviceStravenPackBasicCircleShapeID = "DE8CEC35-ED42-48EB-B701-C0EFD0650F8A";
const char* const kVoruzaDeviceStravenPackBasicSquareShapeID = "6D1A8579-F6BA-480B-969C-FC217FF03EE7";
const char* const kVoruzaDeviceStravenPackBasicTriangleShapeID = "E848E5FB-6140-42D5-8768-4CC76A4030CE";

namespace {

ns::UUID constantID(const char* text)
{
    // The constants are well formed; a fresh identifier would only hide a typing mistake, so it is logged.
    if (auto id = ns::UUID::fromString(text)) {
        return *id;
    }
    ns::logError(std::string("A ruler pack constant is not an identifier: ") + text);
    return ns::UUID::create();
}

} // namespace

// The collection.

void VoruzaDeviceStravenPackShapeViewCollection::addShape(const std::shared_ptr<VoruzaDeviceStravenShapeView>& shape,
                                                          const std::optional<ns::UUID>& shapeID)
{
    // Both arguments are checked before either container changes.
    // getShapeViewCollectionWithBasicShapeFrame relies on this to leave out entries without a
    // view.
    if (!shape || !shapeID) {
        ns::logWarning("Tried adding invalid shape in -[VoruzaDeviceStravenPackShapeViewCollection addShape:shapeID:]");
        return;
    }
    // The list keeps each view added, the map only the last one per identifier. Two views under
    // one identifier are both stepped through, but getShapeByID returns the second.
    shapesList_.push_back(shape);
    shapesByID_[*shapeID] = shape;
}

std::shared_ptr<VoruzaDeviceStravenShapeView> VoruzaDeviceStravenPackShapeViewCollection::defaultShape() const
{
    return shapesList_.empty() ? nullptr : shapesList_.front();
}

// A miss returns the first view, so a caller that must know whether the identifier exists has to
// look in shapesByID.
std::shared_ptr<VoruzaDeviceStravenShapeView>
VoruzaDeviceStravenPackShapeViewCollection::getShapeByID(const std::optional<ns::UUID>& shapeID) const
{
    if (!shapeID) {
        return defaultShape();
    }
    const auto at = shapesByID_.find(*shapeID);
    if (at == shapesByID_.end()) {
        ns::logWarning("shape not found for ID " + shapeID->UUIDString());
        return defaultShape();
    }
    return at->second;
}

std::shared_ptr<VoruzaDeviceStravenShapeView> VoruzaDeviceStravenPackShapeViewCollection::getNextShape(
    const std::shared_ptr<VoruzaDeviceStravenShapeView>& shape) const
{
    // The empty test also protects the modulo by size() below.
    if (!shape || shapesList_.empty()) {
        return defaultShape();
    }
    const auto at = std::find(shapesList_.begin(), shapesList_.end(), shape);
    if (at == shapesList_.end()) {
        return shapesList_.front();
    }
    const std::size_t i = static_cast<std::size_t>(at - shapesList_.begin());
    // With three views, index 2 gives 3 % 3 = 0 and wraps to the first; a single view is its own
    // successor.
    return shapesList_[(i + 1) % shapesList_.size()];
}

std::shared_ptr<VoruzaDeviceStravenShapeView> VoruzaDeviceStravenPackShapeViewCollection::getPreviousShape(
    const std::shared_ptr<VoruzaDeviceStravenShapeView>& shape) const
{
    const auto at = std::find(shapesList_.begin(), shapesList_.end(), shape);
    // An empty list ends up here too, since find returns end(), and defaultShape then gives null.
    if (!shape || at == shapesList_.end()) {
        return defaultShape();
    }
    const std::size_t i = static_cast<std::size_t>(at - shapesList_.begin());
    // Index 0 is handled apart because the index is unsigned: 0 - 1 would become a huge value
    // instead of -1.
    return i == 0 ? shapesList_.back() : shapesList_[i - 1];
}

// Pack entries.

VoruzaDeviceStravenPackShape::VoruzaDeviceStravenPackShape(std::int64_t shapeType, ns::UUID shapeID,
                                                           std::shared_ptr<VoruzaDeviceVectorShape> shape)
    : shapeType_(shapeType), shapeID_(shapeID), shape_(std::move(shape))
{
}

// The URL's path goes to the coordinate file reader, and the geometry is stored without any
// fitting. Without a URL the entry gets a shape with no paths, which is what line, circle, square
// and triangle entries carry.
std::shared_ptr<VoruzaDeviceStravenPackShape>
VoruzaDeviceStravenPackShape::initWithShapeType(std::int64_t shapeType, ns::UUID shapeID,
                                                const std::optional<ns::URL>& svgUrl)
{
    auto shape = svgUrl ? VoruzaDeviceVectorShape::shapeFromCoordFile(svgUrl->path())
                        : VoruzaDeviceVectorShape::shapeWithPaths({});
    return std::make_shared<VoruzaDeviceStravenPackShape>(shapeType, shapeID, std::move(shape));
}

std::shared_ptr<VoruzaDeviceStravenPackShape>
VoruzaDeviceStravenPackShape::initPathShapeWithUUID(ns::UUID shapeID, const std::optional<ns::URL>& svgUrl)
{
    return initWithShapeType(Path, shapeID, svgUrl);
}

std::shared_ptr<VoruzaDeviceStravenPackShape>
VoruzaDeviceStravenPackShape::initPathShapeWithUUID(ns::UUID shapeID,
                                                    const std::shared_ptr<VoruzaDeviceVectorShape>& shape)
{
    // A null shape still makes an entry, which numShapes counts, but it yields no view and so is
    // absent from the collection.
    if (!shape) {
        return std::make_shared<VoruzaDeviceStravenPackShape>(Path, shapeID, nullptr);
    }
    const cg::Rect box = shape->boundingBox();
    // One factor taken from the larger side serves both axes and keeps the proportions; 95 leaves
    // 2.5 free at each end of the 100 box.
    const double side = std::max(box.width(), box.height());
    // A shape of a single point is only centred: there is no size to scale.
    const double s = side > 0 ? 95 / side : 1;
    const double cx = box.minX() + box.width() / 2, cy = box.minY() + box.height() / 2;
    // The order is fixed: bring the centre to the origin, scale there, then move to (50, 50). For
    // a box from (10, 20) to (210, 120), s is 95 / 200 = 0.475 and the centre is (110, 70), so the
    // corner (10, 20) becomes (-100, -50), then (-47.5, -23.75), then (2.5, 26.25).
    const ca::Transform3D fit = ca::Transform3D::makeTranslation(-cx, -cy, 0)
                                    .concat(ca::Transform3D::makeScale(s, s, 1))
                                    .concat(ca::Transform3D::makeTranslation(50, 50, 0));
    return std::make_shared<VoruzaDeviceStravenPackShape>(Path, shapeID, shape->copyWithTransform(fit));
}

// For this and the next three kinds only the type and identifier matter later: their views are
// built from a frame, and shape_ is not read.
std::shared_ptr<VoruzaDeviceStravenPackShape> VoruzaDeviceStravenPackShape::initLineShapeWithUUID(ns::UUID shapeID)
{
    return initWithShapeType(Line, shapeID, std::nullopt);
}

std::shared_ptr<VoruzaDeviceStravenPackShape> VoruzaDeviceStravenPackShape::initCircleShapeWithUUID(ns::UUID shapeID)
{
    return initWithShapeType(Circle, shapeID, std::nullopt);
}

std::shared_ptr<VoruzaDeviceStravenPackShape> VoruzaDeviceStravenPackShape::initSquareShapeWithUUID(ns::UUID shapeID)
{
    return initWithShapeType(Square, shapeID, std::nullopt);
}

std::shared_ptr<VoruzaDeviceStravenPackShape> VoruzaDeviceStravenPackShape::initTriangleShapeWithUUID(ns::UUID shapeID)
{
    return initWithShapeType(Triangle, shapeID, std::nullopt);
}

// Each kind uses just one of the three frames: a path takes shapeFrame, a line lineFrame and the
// other three basicShapeFrame. A kind added to ShapeType needs its own case here, or its entries
// produce no view.
std::shared_ptr<VoruzaDeviceStravenShapeView>
VoruzaDeviceStravenPackShape::getShapeViewWithBasicShapeFrame(const ui::Rect& basicShapeFrame,
                                                              const ui::Rect& lineFrame, const ui::Rect& shapeFrame,
                                                              const ns::UUID& shapeID, bool traceable) const
{
    const auto trace = traceable ? VoruzaDeviceStravenShapeTraceable::Yes : VoruzaDeviceStravenShapeTraceable::No;
    switch (shapeType_) {
    case Path:
        if (!shape_) {
            return nullptr;
        }
        return VoruzaDeviceStravenShapeViewPath::pathToolFromShape(shape_, shapeFrame, shapeID, trace);
    case Line:
        return VoruzaDeviceStravenShapeViewLine::lineToolWithFrame(lineFrame, shapeID, trace);
    case Circle:
        return VoruzaDeviceStravenShapeViewCircle::circleToolWithFrame(basicShapeFrame, shapeID, trace);
    case Square:
        return VoruzaDeviceStravenShapeViewSquare::squareToolWithFrame(basicShapeFrame, shapeID, trace);
    case Triangle:
        return VoruzaDeviceStravenShapeViewTriangle::triangleToolWithFrame(basicShapeFrame, shapeID, trace);
    // shapeType_ is a plain integer, so a value outside the enum, such as 5, can be stored and
    // arrives here.
    default:
        ns::logWarning("Invalid shape type encountered: " + std::to_string(shapeType_));
        return nullptr;
    }
}

// Packs.

VoruzaDeviceStravenPack::VoruzaDeviceStravenPack(ns::UUID packID, std::optional<std::string> name, cg::Image icon,
                                                 bool traceable)
    : packID_(packID), name_(std::move(name)), traceable_(traceable)
{
    // Goes through the setter so that the first icon gets template rendering just like a later
    // one.
    setIcon(std::move(icon));
}

std::shared_ptr<VoruzaDeviceStravenPack>
VoruzaDeviceStravenPack::initWithUUID(const std::optional<ns::UUID>& uuid, std::optional<std::string> name,
                                      cg::Image icon, VoruzaDeviceStravenPackTraceable traceable)
{
    // The constructor is protected, hence new instead of make_shared. value_or has its argument
    // evaluated beforehand, so a fresh UUID is generated even when uuid is given, and is then
    // discarded.
    return std::shared_ptr<VoruzaDeviceStravenPack>(
        new VoruzaDeviceStravenPack(uuid.value_or(ns::UUID::create()), std::move(name), std::move(icon),
                                    traceable == VoruzaDeviceStravenPackTraceable::Yes));
}

void VoruzaDeviceStravenPack::setIcon(cg::Image icon)
{
    // An empty image is stored as empty, without asking it for a template version.
    icon_ = icon ? icon.imageWithRenderingMode(cg::ImageRenderingMode::AlwaysTemplate) : cg::Image();
}

// The order of adding matters, here and in the other add methods: the first entry that yields a
// view becomes the collection's default shape, and stepping to the next or previous view follows
// the same order.
ns::UUID VoruzaDeviceStravenPack::addLineShapeWithUUID(ns::UUID uuid)
{
    shapes_.push_back(VoruzaDeviceStravenPackShape::initLineShapeWithUUID(uuid));
    return shapes_.back()->shapeID();
}

ns::UUID VoruzaDeviceStravenPack::addCircleShapeWithUUID(ns::UUID uuid)
{
    shapes_.push_back(VoruzaDeviceStravenPackShape::initCircleShapeWithUUID(uuid));
    return shapes_.back()->shapeID();
}

ns::UUID VoruzaDeviceStravenPack::addSquareShapeWithUUID(ns::UUID uuid)
{
    shapes_.push_back(VoruzaDeviceStravenPackShape::initSquareShapeWithUUID(uuid));
    return shapes_.back()->shapeID();
}

ns::UUID VoruzaDeviceStravenPack::addTriangleShapeWithUUID(ns::UUID uuid)
{
    shapes_.push_back(VoruzaDeviceStravenPackShape::initTriangleShapeWithUUID(uuid));
    return shapes_.back()->shapeID();
}

ns::UUID VoruzaDeviceStravenPack::addPathShapeWithUUID(ns::UUID uuid, const ns::URL& svgUrl)
{
    // Geometry read from a file keeps its own coordinates, whereas the overload taking a shape
    // fits it into the 100 x 100 box.
    shapes_.push_back(VoruzaDeviceStravenPackShape::initPathShapeWithUUID(uuid, std::optional<ns::URL>(svgUrl)));
    return shapes_.back()->shapeID();
}

ns::UUID VoruzaDeviceStravenPack::addPathShapeWithUUID(ns::UUID uuid,
                                                       const std::shared_ptr<VoruzaDeviceVectorShape>& shape)
{
    shapes_.push_back(VoruzaDeviceStravenPackShape::initPathShapeWithUUID(uuid, shape));
    return shapes_.back()->shapeID();
}

// The pack's traceable flag is applied to each view as it is built, so a later setTraceable
// reaches only collections made afterwards.
std::shared_ptr<VoruzaDeviceStravenPackShapeViewCollection>
VoruzaDeviceStravenPack::getShapeViewCollectionWithBasicShapeFrame(const ui::Rect& basicShapeFrame,
                                                                   const ui::Rect& lineFrame,
                                                                   const ui::Rect& shapeFrame)
{
    auto collection = std::make_shared<VoruzaDeviceStravenPackShapeViewCollection>();
    for (const auto& entry : shapes_) {
        const auto view = entry->getShapeViewWithBasicShapeFrame(basicShapeFrame, lineFrame, shapeFrame,
                                                                 entry->shapeID(), traceable_);
        // Refused views make positions differ: if the second of three entries yields none, the
        // third sits at index 1 in the collection but at index 2 for
        // vectorShapeForPathShapeAtIndex.
        collection->addShape(view, entry->shapeID());
    }
    return collection;
}

// The index counts entries of every kind, not just paths: in the basic pack index 0 is the line,
// whose shape has no paths. A path entry made from a null shape gives null even within range.
std::shared_ptr<VoruzaDeviceVectorShape>
VoruzaDeviceStravenPack::vectorShapeForPathShapeAtIndex(std::size_t index) const
{
    return index < shapes_.size() ? shapes_[index]->shape() : nullptr;
}

std::shared_ptr<VoruzaDeviceStravenPack> VoruzaDeviceStravenPackBasic::basicStravenPack()
{
    auto pack = VoruzaDeviceStravenPack::initWithUUID(
        constantID(kVoruzaDeviceStravenPackBasicID),
        VoruzaDeviceBundleManager::localizedString("IDS_STRAVEN_PRELOADED_STRAVENPACK_NAME_BASIC_SHAPES"),
        VoruzaDeviceBundleManager::getImage("basic_shapes", "png"), VoruzaDeviceStravenPackTraceable::Yes);
    // The line is added first, which puts it at the front of the collection and so makes it the
    // default shape.
    pack->addLineShapeWithUUID(constantID(kVoruzaDeviceStravenPackBasicLineShapeID));
    pack->addCircleShapeWithUUID(constantID(kVoruzaDeviceStravenPackBasicCircleShapeID));
    pack->addSquareShapeWithUUID(constantID(kVoruzaDeviceStravenPackBasicSquareShapeID));
    pack->addTriangleShapeWithUUID(constantID(kVoruzaDeviceStravenPackBasicTriangleShapeID));
    return pack;
}

// The manager.

void VoruzaDeviceStravenPackManager::addStravenPack(const std::shared_ptr<VoruzaDeviceStravenPack>& pack)
{
    // The traceable flag is read only at this point, so calling setTraceable later does not move
    // the pack to the other list. Duplicates are not checked: the same pack added twice takes two
    // rows.
    if (!pack) {
        ns::logWarning("Not adding nil Straven Pack");
        return;
    }
    (pack->traceable() ? tracePacks_ : stampPacks_).push_back(pack);
    // Has to follow each addition, since the first pack of a kind makes its section appear.
    updateSections();
}

// A section exists only if its list holds packs, so section indexes can shift: stamp packs alone
// are section 0, and the first trace pack moves them to section 1. Sections store the address of
// the member lists, not of their elements, so growth of a list leaves the pointers valid.
void VoruzaDeviceStravenPackManager::updateSections()
{
    sections_.clear();
    if (!tracePacks_.empty()) {
        sections_.push_back(
            {VoruzaDeviceBundleManager::localizedString("IDS_STRAVEN_PACK_TITLE_TRACE_PACKS"), &tracePacks_});
    }
    if (!stampPacks_.empty()) {
        sections_.push_back(
            {VoruzaDeviceBundleManager::localizedString("IDS_STRAVEN_PACK_TITLE_STAMP_PACKS"), &stampPacks_});
    }
}

std::optional<std::string> VoruzaDeviceStravenPackManager::nameOfSection(std::size_t index) const
{
    return index < sections_.size() ? std::optional<std::string>(sections_[index].name) : std::nullopt;
}

std::size_t VoruzaDeviceStravenPackManager::numPacksInSection(std::size_t index) const
{
    // An index past the end counts as an empty section.
    return index < sections_.size() ? sections_[index].packs->size() : 0;
}

std::shared_ptr<VoruzaDeviceStravenPack> VoruzaDeviceStravenPackManager::getDefaultPack() const
{
    if (!tracePacks_.empty()) {
        return tracePacks_.front();
    }
    return stampPacks_.empty() ? nullptr : stampPacks_.front();
}

std::shared_ptr<VoruzaDeviceStravenPack> VoruzaDeviceStravenPackManager::getPackByIndexPath(const IndexPath& path) const
{
    // The section has to be tested first, because the row test already reads
    // sections_[path.section].
    if (path.section >= sections_.size() || path.row >= sections_[path.section].packs->size()) {
        return getDefaultPack();
    }
    return (*sections_[path.section].packs)[path.row];
}

// An unknown identifier gives the default pack, so compare packID on the result to learn whether
// it was found; null comes back only from an empty manager. If both lists hold the identifier, the
// trace pack wins.
std::shared_ptr<VoruzaDeviceStravenPack> VoruzaDeviceStravenPackManager::getStravenPackByID(const ns::UUID& uuid) const
{
    for (const auto* list : {&tracePacks_, &stampPacks_}) {
        for (const auto& pack : *list) {
            if (pack->packID() == uuid) {
                return pack;
            }
        }
    }
    return getDefaultPack();
}

VoruzaDeviceStravenPackManager::IndexPath
VoruzaDeviceStravenPackManager::getIndexPathForPack(const std::shared_ptr<VoruzaDeviceStravenPack>& pack) const
{
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        const auto& packs = *sections_[s].packs;
        // Compares pointers, so a different pack object with the same packID does not match.
        const auto at = std::find(packs.begin(), packs.end(), pack);
        if (at != packs.end()) {
            return {s, static_cast<std::size_t>(at - packs.begin())};
        }
    }
    // This is also the position of the very first pack, so the result alone does not tell a
    // missing pack from that one. Passed to getPackByIndexPath, it leads to the default pack.
    return {};
}
