#pragma once

#include "platform/foundation/UUID.h"
#include "platform/ui/Geometry.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class VoruzaDeviceStravenShapeView;

// The shape views built from one pack, in the pack's order.
class VoruzaDeviceStravenPackShapeViewCollection {
public:
    virtual ~VoruzaDeviceStravenPackShapeViewCollection() = default;
    // The pack's default shape for none or an unknown identifier.
    virtual std::shared_ptr<VoruzaDeviceStravenShapeView> getShapeByID(const std::optional<ns::UUID>& shapeID) = 0;
    // Wrapping at both ends.
    virtual std::shared_ptr<VoruzaDeviceStravenShapeView>
    getNextShape(const std::shared_ptr<VoruzaDeviceStravenShapeView>& shape) = 0;
    virtual std::shared_ptr<VoruzaDeviceStravenShapeView>
    getPreviousShape(const std::shared_ptr<VoruzaDeviceStravenShapeView>& shape) = 0;
};

// A set of shapes the ruler offers.
class VoruzaDeviceStravenPack {
public:
    virtual ~VoruzaDeviceStravenPack() = default;
    virtual std::string packID() const = 0;
    // Whether the pen traces the pack's shapes (else they are only stamped).
    virtual bool traceable() const = 0;
    virtual std::shared_ptr<VoruzaDeviceStravenPackShapeViewCollection>
    getShapeViewCollectionWithBasicShapeFrame(const ui::Rect& basicShapeFrame, const ui::Rect& lineFrame,
                                              const ui::Rect& shapeFrame) = 0;

    // The pack the ruler view starts on. Until the built-in pack is here, whoever has one installs it.
    using Factory = std::function<std::shared_ptr<VoruzaDeviceStravenPack>()>;
    static void setBasicPackFactory(Factory factory);
    // None without a factory.
    static std::shared_ptr<VoruzaDeviceStravenPack> basicStravenPack();
};

// The straight edge of the basic pack, where the ruler view starts.
extern const char* const kVoruzaDeviceStravenPackBasicLineShapeID;
