/*
 * Declares the damage records, the listener that fills them and the two collectors that decide how
 * many there are. The listener depends only on the BaseCollector interface: it asks for a record
 * per graphic, returns it when the last holder leaves and notifies when a round of changes begins.
 * Each collector owns its listener, which refers back to it. Clients set a root and a delegate,
 * call update() before reading damage, and reset() once it has been used.
 */
#pragma once

#include "engine/base/events/Closure.h"
#include "engine/geom/Box.h"
#include "engine/graphics/Events.h"

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <set>

namespace graphics {

class Graphic;
class Group;

// What changed in a subtree since the last redraw, collected from the scene graph's events.
class Damage {
public:
    // The largest unsigned value, so the first real position to be compared is lower.
    static constexpr unsigned kNoPosition = std::numeric_limits<unsigned>::max();

    // One damage record.
    struct Set {
        // Number of listener entries pointing here; at zero the record is released.
        unsigned holders = 0;
        const Graphic* owner = nullptr;
        // Given from outside through restrictDamageFor(); 0 until then.
        unsigned position = 0;
        geom::Box<float> box = geom::Box<float>::empty();
        // Lowest position at which something changed since the last reset.
        unsigned firstChanged = kNoPosition;
        unsigned notices = 0;
        // The part of notices that came from the owner itself rather than from a graphic below it.
        unsigned ownerNotices = 0;
        unsigned additiveNotices = 0;

        void notice(const Graphic& graphic, const geom::Box<float>& oldBox, const geom::Box<float>& newBox,
                    bool additive);
        // Keeps the minimum: positions 7, 3 and 5 in turn leave 3.
        void lowerFirstChanged() { firstChanged = position < firstChanged ? position : firstChanged; }
        // Box, first changed and the counts.
        void reset();
    };

    class BaseCollector {
    public:
        virtual ~BaseCollector() = default;
        // Drops the records themselves, while resetSets() keeps them and empties their contents.
        virtual void clearSets() = 0;
        virtual void resetSets() = 0;
        // A null parent stands for the root. The reference must stay valid until releaseSet() or
        // clearSets().
        virtual Set& acquireSet(const Graphic& graphic, const Group* parent) = 0;
        virtual void releaseSet(Set& set) = 0;
        virtual void notify() = 0;
    };

    using Delegate = base::closure<BaseCollector>;

    // Watches a subtree and writes into its collector's records.
    class Listener {
    public:
        // Only stores the reference, because the collectors pass themselves in while still being
        // constructed.
        explicit Listener(BaseCollector& collector) : collector_(collector) {}
        ~Listener();
        Listener(const Listener&) = delete;
        Listener& operator=(const Listener&) = delete;

        void setRoot(Graphic* root);
        Graphic* root() const;
        void update();
        void reset();
        // Null for a graphic outside the tree or once the root has died.
        Set* damageSet(const Graphic& graphic) const;

        void handleAdding(const Adding& event);
        void handleRemoving(const Removing& event);
        void handleChanging(const Changing& event);

    private:
        struct Entry {
            Set* set = nullptr;
            std::uint8_t state = 1; // 0 measured, 1 to be measured, 2 changed in a known area
            bool additive = false;  // a new graphic's first notice is not taken as additive
            // Page bounds at the last update, needed to redraw the place that a graphic has left.
            geom::Box<float> lastBounds = geom::Box<float>::empty();
        };

        void add(Graphic& graphic, const Group* parent);
        void remove(Graphic& graphic);
        void listen(Graphic& root, bool on);
        void event();
        void forget();

        BaseCollector& collector_;
        // Weak, so that watching a tree does not keep it alive.
        std::weak_ptr<Graphic> root_;
        // Tells a root that has died from none ever set, since the weak pointer is empty in both
        // cases.
        bool rooted_ = false;
        // Bare pointers that update() follows, so an entry has to go before its graphic does.
        std::map<const Graphic*, Entry> entries_;
        // Events since the last update(); zero means there is nothing to measure.
        int pending_ = 0;
    };

    // One record for the whole subtree.
    class SingularCollector : public BaseCollector {
    public:
        SingularCollector() : listener_(*this) {}
        void setDelegate(const Delegate& delegate) { delegate_ = delegate; }
        Listener& listener() { return listener_; }
        const Set& damage() const { return set_; }
        void apply(const geom::Box<float>& box);

        // Unlike reset(), this also clears the owner, the holder count and the position.
        void clearSets() override { set_ = Set(); }
        void resetSets() override { set_.reset(); }
        Set& acquireSet(const Graphic& graphic, const Group* parent) override;
        // The single record is a member, so there is nothing to free.
        void releaseSet(Set&) override {}
        void notify() override;

    private:
        Delegate delegate_;
        Set set_;
        Listener listener_;
    };

    // One record per child of the subtree's root.
    class ChildCollector : public BaseCollector {
    public:
        class SetFactory {
        public:
            ~SetFactory() { clear(); }
            Set& createSet(const Graphic& owner);
            // Throws std::logic_error "Damage::SetFactory::disposeSet" for a record it does not own.
            void disposeSet(Set& set);
            void clear();
            const std::set<Set*>& sets() const { return sets_; }

        private:
            // Owns the records through raw pointers; clear() and disposeSet() delete them.
            std::set<Set*> sets_;
        };

        ChildCollector() : listener_(*this) {}
        // Stops listening while the factory and the listener both still exist, as detaching a live
        // root clears the records too.
        ~ChildCollector() override { listener_.setRoot(nullptr); }
        void setDelegate(const Delegate& delegate) { delegate_ = delegate; }
        Listener& listener() { return listener_; }
        void apply(const geom::Box<float>& box);
        // Gives a shared empty record for an unknown graphic, so the result can be read without a
        // check.
        const Set& damageFor(const Graphic& graphic) const;
        // Returns null for an unknown graphic, unlike damageFor().
        Set* restrictDamageFor(const Graphic& graphic, unsigned position);

        void clearSets() override { factory_.clear(); }
        void resetSets() override;
        Set& acquireSet(const Graphic& graphic, const Group* parent) override;
        void releaseSet(Set& set) override { factory_.disposeSet(set); }
        void notify() override;

    private:
        Delegate delegate_;
        SetFactory factory_;
        Listener listener_;
    };
};

} // namespace graphics
