/*
 * Stores typed values behind a polymorphic base, so one map can hold strings, numbers and arrays,
 * and recovers the type by dynamic_cast on each access. setValue and setArray create an entry or
 * update the existing one, then let the subclass's isEmptyValue decide whether it may stay. Edits
 * are flagged in the entry itself, additions and removals in mStructureChanged, and the base
 * hasChanged looks at both. MetadataSet finds a block by its class.
 */
#pragma once

// A native metadata block (text chunks, LIST:INFO, bext, cart) as a map from an identifier to a typed value,
// with change tracking: a handler rewrites a block's chunk exactly when the block reports a change.

#include "model/xmp/xmp_sdk/xmpcore/XMP_Const.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

class XMP_IO;

class ValueObject {
public:
    // Makes the type polymorphic, which the dynamic_casts below need, and lets the map destroy
    // derived values through the base pointer.
    virtual ~ValueObject() = default;
    bool mValueChanged = false;
};

template <class T> class TValueObject : public ValueObject {
public:
    explicit TValueObject(const T& value) : mValue(value) {}
    T mValue;
};

template <class T> class TArrayObject : public ValueObject {
public:
    // An empty list stands for no array.
    std::vector<T> mItems;
};

class IMetadata {
public:
    IMetadata() = default;
    virtual ~IMetadata() = default;
    IMetadata(const IMetadata&) = delete;
    IMetadata& operator=(const IMetadata&) = delete;

    virtual void parse(const XMP_Uns8* data, XMP_Uns64 length);
    virtual void parse(XMP_IO* input);
    // Replaces the buffer's bytes with the block's chunk data; returns their count. 9 for no buffer.
    virtual XMP_Uns64 serialize(std::vector<XMP_Uns8>* buffer);

    virtual bool hasChanged() const;
    virtual void resetChanges();
    virtual bool isEmpty() const { return mValueMap.empty(); }
    virtual void deleteValue(XMP_Uns32 id);
    virtual void deleteAll();
    virtual bool valueExists(XMP_Uns32 id) const { return mValueMap.count(id) != 0; }
    virtual bool valueChanged(XMP_Uns32 id) const;

    template <class T> void setValue(XMP_Uns32 id, const T& value);
    template <class T> const T& getValue(XMP_Uns32 id) const;
    template <class T> void setArray(XMP_Uns32 id, const T* items, XMP_Uns32 count);
    template <class T> const T* getArray(XMP_Uns32 id, XMP_Uns32& count) const;

protected:
    // Whether a value counts as absent; an absent value set is deleted.
    virtual bool isEmptyValue(XMP_Uns32 id, ValueObject& valueObj) = 0;

    // Owns the values. The call that creates an entry fixes its type until the entry is deleted.
    std::map<XMP_Uns32, std::unique_ptr<ValueObject>> mValueMap;
    bool mStructureChanged = false;
};

[[noreturn]] void ThrowInvalidIdentifier();

template <class T> void IMetadata::setValue(XMP_Uns32 id, const T& value)
{
    auto found = mValueMap.find(id);
    ValueObject* object = nullptr;
    if (found == mValueMap.end()) {
        auto created = std::make_unique<TValueObject<T>>(value);
        object = created.get();
        mValueMap.emplace(id, std::move(created));
        mStructureChanged = true;
    } else {
        // The cast matches the exact T: an id created as XMP_Uns32 and later set as XMP_Uns16
        // throws and keeps its old value.
        auto* typed = dynamic_cast<TValueObject<T>*>(found->second.get());
        if (!typed)
            ThrowInvalidIdentifier();
        typed->mValueChanged = !(typed->mValue == value);
        typed->mValue = value;
        object = typed;
    }
    // Comes after the store because isEmptyValue judges the stored object. deleteValue frees that
    // object, so nothing may use the pointer past this point.
    if (isEmptyValue(id, *object))
        deleteValue(id);
}

// An absent id and a wrong T both throw, so callers test valueExists first. The reference points
// into the map's object and ends with the entry.
template <class T> const T& IMetadata::getValue(XMP_Uns32 id) const
{
    auto found = mValueMap.find(id);
    const auto* typed = found == mValueMap.end() ? nullptr : dynamic_cast<const TValueObject<T>*>(found->second.get());
    if (!typed)
        ThrowInvalidIdentifier();
    return typed->mValue;
}

template <class T> void IMetadata::setArray(XMP_Uns32 id, const T* items, XMP_Uns32 count)
{
    auto found = mValueMap.find(id);
    TArrayObject<T>* object = nullptr;
    bool created = false;
    if (found == mValueMap.end()) {
        auto fresh = std::make_unique<TArrayObject<T>>();
        object = fresh.get();
        mValueMap.emplace(id, std::move(fresh));
        mStructureChanged = true;
        created = true;
    } else {
        object = dynamic_cast<TArrayObject<T>*>(found->second.get());
        if (!object)
            ThrowInvalidIdentifier();
    }
    if (items && count > 0) {
        // The size test comes first and keeps std::equal inside the stored items. Elements are
        // compared as raw bytes, so T needs no operator==, but any padding takes part.
        const bool same = object->mItems.size() == count &&
                          std::equal(items, items + count, object->mItems.begin(),
                                     [](const T& a, const T& b) { return std::memcmp(&a, &b, sizeof(T)) == 0; });
        if (!same) {
            object->mItems.assign(items, items + count);
            object->mValueChanged = true;
        }
    } else {
        // Dropping items is a change only if there were some, so the flag is taken before the
        // clear.
        object->mValueChanged = !object->mItems.empty();
        object->mItems.clear();
    }
    // A new entry is already recorded in mStructureChanged; its value flag starts false, as for
    // one created by setValue.
    if (created)
        object->mValueChanged = false;
    if (isEmptyValue(id, *object))
        deleteValue(id);
}

// Gives null and a count of 0 for an empty list. The pointer lasts until the items are replaced or
// the entry is deleted.
template <class T> const T* IMetadata::getArray(XMP_Uns32 id, XMP_Uns32& count) const
{
    auto found = mValueMap.find(id);
    const auto* typed = found == mValueMap.end() ? nullptr : dynamic_cast<const TArrayObject<T>*>(found->second.get());
    if (!typed)
        ThrowInvalidIdentifier();
    count = XMP_Uns32(typed->mItems.size());
    return typed->mItems.empty() ? nullptr : typed->mItems.data();
}

// The blocks of one file, in order; the set does not own them.
class MetadataSet {
public:
    void append(IMetadata* metadata) { mMeta.push_back(metadata); }
    template <class T> T* get() const
    {
        // The first match in append order wins, which matters when T is a base shared by several
        // blocks.
        for (IMetadata* metadata : mMeta)
            if (auto* typed = dynamic_cast<T*>(metadata))
                return typed;
        return nullptr;
    }

private:
    std::vector<IMetadata*> mMeta;
};
