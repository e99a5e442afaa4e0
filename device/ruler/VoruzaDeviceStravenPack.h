#pragma once

#include "platform/foundation/objects/UUID.h"
#include "platform/graphics/Image.h"
#include "platform/ui/kernel/Geometry.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ns {
class URL;
}
class VoruzaDeviceStravenShapeView;
class VoruzaDeviceVectorShape;

struct VoruzaDeviceStravenUUIDLess {
    bool operator()(const ns::UUID& a, const ns::UUID& b) const { return a.bytes() < b.bytes(); }
};

// The shape views built from one pack, looked up by shape ID and stepped through in the pack's order.
class VoruzaDeviceStravenPackShapeViewCollection {
public:
    // Both must be given; otherwise nothing is stored and a message is written.
    void addShape(const std::shared_ptr<VoruzaDeviceStravenShapeView>& shape, const std::optional<ns::UUID>& shapeID);
    // The default shape for none, and (with a message) for an identifier nothing is stored under.
    std::shared_ptr<VoruzaDeviceStravenShapeView> getShapeByID(const std::optional<ns::UUID>& shapeID) const;
    // Wrapping; the first for a view not in the list, the default for none.
    std::shared_ptr<VoruzaDeviceStravenShapeView>
    getNextShape(const std::shared_ptr<VoruzaDeviceStravenShapeView>& shape) const;
    // Wrapping; the default for a view not in the list or none.
    std::shared_ptr<VoruzaDeviceStravenShapeView>
    getPreviousShape(const std::shared_ptr<VoruzaDeviceStravenShapeView>& shape) const;
    // The first view; none while the collection is empty.
    std::shared_ptr<VoruzaDeviceStravenShapeView> defaultShape() const;

    const std::vector<std::shared_ptr<VoruzaDeviceStravenShapeView>>& shapesList() const { return shapesList_; }
    const std::map<ns::UUID, std::shared_ptr<VoruzaDeviceStravenShapeView>, VoruzaDeviceStravenUUIDLess>&
    shapesByID() const
    {
        return shapesByID_;
    }

private:
    std::vector<std::shared_ptr<VoruzaDeviceStravenShapeView>> shapesList_;
    std::map<ns::UUID, std::shared_ptr<VoruzaDeviceStravenShapeView>, VoruzaDeviceStravenUUIDLess> shapesByID_;
};

// One entry of a pack; it knows which shape view its kind makes.
class VoruzaDeviceStravenPackShape {
public:
    enum ShapeType : std::int64_t { Path = 0, Line = 1, Circle = 2, Square = 3, Triangle = 4 };

    // The shape is read from the coordinate file at the URL; without one it has no paths.
    static std::shared_ptr<VoruzaDeviceStravenPackShape> initWithShapeType(std::int64_t shapeType, ns::UUID shapeID,
                                                                           const std::optional<ns::URL>& svgUrl);
    static std::shared_ptr<VoruzaDeviceStravenPackShape> initPathShapeWithUUID(ns::UUID shapeID,
                                                                               const std::optional<ns::URL>& svgUrl);
    // The given geometry fitted into the 100 x 100 box, centred on (50, 50), its larger side 95 long.
    static std::shared_ptr<VoruzaDeviceStravenPackShape>
    initPathShapeWithUUID(ns::UUID shapeID, const std::shared_ptr<VoruzaDeviceVectorShape>& shape);
    static std::shared_ptr<VoruzaDeviceStravenPackShape> initLineShapeWithUUID(ns::UUID shapeID);
    static std::shared_ptr<VoruzaDeviceStravenPackShape> initCircleShapeWithUUID(ns::UUID shapeID);
    static std::shared_ptr<VoruzaDeviceStravenPackShape> initSquareShapeWithUUID(ns::UUID shapeID);
    static std::shared_ptr<VoruzaDeviceStravenPackShape> initTriangleShapeWithUUID(ns::UUID shapeID);

    std::int64_t shapeType() const { return shapeType_; }
    const ns::UUID& shapeID() const { return shapeID_; }
    const std::shared_ptr<VoruzaDeviceVectorShape>& shape() const { return shape_; }

    // None for a path entry without a shape and for an unknown kind.
    std::shared_ptr<VoruzaDeviceStravenShapeView>
    getShapeViewWithBasicShapeFrame(const ui::Rect& basicShapeFrame, const ui::Rect& lineFrame,
                                    const ui::Rect& shapeFrame, const ns::UUID& shapeID, bool traceable) const;

    VoruzaDeviceStravenPackShape(std::int64_t shapeType, ns::UUID shapeID,
                                 std::shared_ptr<VoruzaDeviceVectorShape> shape);

private:
    std::int64_t shapeType_;
    ns::UUID shapeID_;
    std::shared_ptr<VoruzaDeviceVectorShape> shape_;
};

enum class VoruzaDeviceStravenPackTraceable { No, Yes };

// A set of shapes the ruler offers: a trace pack the pen follows, or a stamp pack.
class VoruzaDeviceStravenPack {
public:
    // A nil UUID gets a fresh random one.
    static std::shared_ptr<VoruzaDeviceStravenPack> initWithUUID(const std::optional<ns::UUID>& uuid,
                                                                 std::optional<std::string> name, cg::Image icon,
                                                                 VoruzaDeviceStravenPackTraceable traceable);
    virtual ~VoruzaDeviceStravenPack() = default;

    const ns::UUID& packID() const { return packID_; }
    void setPackID(ns::UUID id) { packID_ = id; }
    const std::optional<std::string>& name() const { return name_; }
    void setName(std::optional<std::string> name) { name_ = std::move(name); }
    // Kept in template rendering, drawn in the tint colour.
    const cg::Image& icon() const { return icon_; }
    void setIcon(cg::Image icon);
    bool traceable() const { return traceable_; }
    void setTraceable(bool traceable) { traceable_ = traceable; }
    std::vector<std::shared_ptr<VoruzaDeviceStravenPackShape>>& shapes() { return shapes_; }
    const std::vector<std::shared_ptr<VoruzaDeviceStravenPackShape>>& shapes() const { return shapes_; }

    // Each appends an entry (same identifiers are not checked) and returns its identifier.
    ns::UUID addLineShapeWithUUID(ns::UUID uuid);
    ns::UUID addCircleShapeWithUUID(ns::UUID uuid);
    ns::UUID addSquareShapeWithUUID(ns::UUID uuid);
    ns::UUID addTriangleShapeWithUUID(ns::UUID uuid);
    ns::UUID addPathShapeWithUUID(ns::UUID uuid, const ns::URL& svgUrl);
    ns::UUID addPathShapeWithUUID(ns::UUID uuid, const std::shared_ptr<VoruzaDeviceVectorShape>& shape);

    // A new collection of the entries' views; entries that make none are left out.
    virtual std::shared_ptr<VoruzaDeviceStravenPackShapeViewCollection>
    getShapeViewCollectionWithBasicShapeFrame(const ui::Rect& basicShapeFrame, const ui::Rect& lineFrame,
                                              const ui::Rect& shapeFrame);
    std::size_t numShapes() const { return shapes_.size(); }
    // The shape identifiers a pack loader recorded, in the order it read them; none for other packs.
    const std::optional<std::vector<ns::UUID>>& shapeIDs() const { return shapeIDs_; }
    void setShapeIDs(std::optional<std::vector<ns::UUID>> ids) { shapeIDs_ = std::move(ids); }
    // None past the end.
    std::shared_ptr<VoruzaDeviceVectorShape> vectorShapeForPathShapeAtIndex(std::size_t index) const;

protected:
    VoruzaDeviceStravenPack(ns::UUID packID, std::optional<std::string> name, cg::Image icon, bool traceable);

private:
    ns::UUID packID_;
    std::optional<std::string> name_;
    cg::Image icon_;
    bool traceable_;
    std::vector<std::shared_ptr<VoruzaDeviceStravenPackShape>> shapes_;
    std::optional<std::vector<ns::UUID>> shapeIDs_;
};

// The built-in pack: the straight edge, the circle, the square and the triangle.
struct VoruzaDeviceStravenPackBasic {
    // A new pack each call, always with the same identifiers.
    static std::shared_ptr<VoruzaDeviceStravenPack> basicStravenPack();
};

// The packs known, as a trace section and a stamp section.
class VoruzaDeviceStravenPackManager {
public:
    struct Section {
        std::string name;
        // The manager's own list.
        const std::vector<std::shared_ptr<VoruzaDeviceStravenPack>>* packs;
    };
    struct IndexPath {
        std::size_t section = 0, row = 0;
        bool operator==(const IndexPath&) const = default;
    };

    VoruzaDeviceStravenPackManager() = default;
    // The sections point into the manager's own lists.
    VoruzaDeviceStravenPackManager(const VoruzaDeviceStravenPackManager&) = delete;
    VoruzaDeviceStravenPackManager& operator=(const VoruzaDeviceStravenPackManager&) = delete;

    // None is refused with a message.
    void addStravenPack(const std::shared_ptr<VoruzaDeviceStravenPack>& pack);
    void updateSections();
    std::size_t numSections() const { return sections_.size(); }
    std::optional<std::string> nameOfSection(std::size_t index) const;
    std::size_t numPacksInSection(std::size_t index) const;
    // The first trace pack, else the first stamp pack; none for an empty manager.
    std::shared_ptr<VoruzaDeviceStravenPack> getDefaultPack() const;
    // The default pack out of range.
    std::shared_ptr<VoruzaDeviceStravenPack> getPackByIndexPath(const IndexPath& path) const;
    std::shared_ptr<VoruzaDeviceStravenPack> getStravenPackByID(const ns::UUID& uuid) const;
    // (0, 0) for a pack no section holds.
    IndexPath getIndexPathForPack(const std::shared_ptr<VoruzaDeviceStravenPack>& pack) const;

    const std::vector<std::shared_ptr<VoruzaDeviceStravenPack>>& tracePacks() const { return tracePacks_; }
    const std::vector<std::shared_ptr<VoruzaDeviceStravenPack>>& stampPacks() const { return stampPacks_; }
    const std::vector<Section>& sections() const { return sections_; }

private:
    std::vector<std::shared_ptr<VoruzaDeviceStravenPack>> tracePacks_, stampPacks_;
    std::vector<Section> sections_;
};

extern const char* const kVoruzaDeviceStravenPackBasicID;
extern const char* const kVoruzaDeviceStravenPackBasicLineShapeID;
extern const char* const kVoruzaDeviceStravenPackBasicCircleShapeID;
extern const char* const kVoruzaDeviceStravenPackBasicSquareShapeID;
extern const char* const kVoruzaDeviceStravenPackBasicTriangleShapeID;
