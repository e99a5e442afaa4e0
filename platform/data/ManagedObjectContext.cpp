#include "platform/data/ManagedObjectContext.h"

#include "platform/data/SQLiteStatement.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/archives/JSON.h"

#include <algorithm>
#include <limits>

namespace ns {

namespace detail {
bool normalizeAttributeValue(const AttributeDescription& attribute, const Value& value, Value& out);
}

using detail::quoted;
using detail::SQLiteStatement;

namespace {

// A value as it is bound for its column.
Value columnForm(const Value& v)
{
    if (v.isBool())
        return Value(std::int64_t(v.boolValue() ? 1 : 0));
    if (auto* d = v.date())
        return Value(d->timeIntervalSince1970());
    return v;
}

void bind(SQLiteStatement& statement, int index, const Value& value)
{
    Value v = columnForm(value);
    switch (v.kind()) {
    case Value::Kind::Null:
        statement.bindNull(index);
        break;
    case Value::Kind::Signed:
    case Value::Kind::Unsigned:
        statement.bindInt(index, v.integerValue());
        break;
    case Value::Kind::Real:
        statement.bindDouble(index, v.doubleValue());
        break;
    default:
        statement.bindText(index, v.stringOr());
        break;
    }
}

Value readColumn(sqlite3_stmt* statement, int column, AttributeType type)
{
    if (sqlite3_column_type(statement, column) == SQLITE_NULL)
        return Value();
    switch (type) {
    case AttributeType::String: {
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        return Value(std::string(text, std::size_t(sqlite3_column_bytes(statement, column))));
    }
    case AttributeType::Integer:
        return Value(std::int64_t(sqlite3_column_int64(statement, column)));
    case AttributeType::Boolean:
        return Value(sqlite3_column_int64(statement, column) != 0);
    case AttributeType::Date:
        return Value(Date::dateWithTimeIntervalSince1970(sqlite3_column_double(statement, column)));
    case AttributeType::Double:
        return Value(sqlite3_column_double(statement, column));
    }
    return Value();
}

// The order of two attribute values as the store sorts them: no value first, then numbers (dates by their
// time) by size, strings by their bytes.
int compareValues(const Value& a, const Value& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    if (a.isString() && b.isString())
        return a.stringOr().compare(b.stringOr()) < 0 ? -1 : (a.stringOr() == b.stringOr() ? 0 : 1);
    const double x = columnForm(a).doubleValue(), y = columnForm(b).doubleValue();
    return x < y ? -1 : (x > y ? 1 : 0);
}

// The statement with the condition's values bound; none (and the error) when it cannot be prepared.
std::unique_ptr<SQLiteStatement> preparedWithBindings(sqlite3* db, const std::string& sql,
                                                      const std::vector<Value>& bindings, const char* what,
                                                      ErrorPtr* error)
{
    auto statement = std::make_unique<SQLiteStatement>(db, sql);
    if (!statement->ok()) {
        if (error)
            *error = PersistentStoreCoordinator::sqliteError(db, statement->prepareResult(),
                                                             kPersistentStoreOperationError, what);
        return nullptr;
    }
    for (std::size_t i = 0; i < bindings.size(); ++i)
        bind(*statement, int(i + 1), bindings[i]);
    return statement;
}

ErrorPtr saveError(sqlite3* db, const std::string& what)
{
    return PersistentStoreCoordinator::sqliteError(db, sqlite3_errcode(db), kPersistentStoreSaveError, what);
}

} // namespace

struct ManagedObjectContext::Compiled {
    std::string sql;
    std::vector<Value> bindings;
};

ManagedObjectContext::ManagedObjectContext(PersistentStoreCoordinatorPtr coordinator)
    : coordinator_(std::move(coordinator)), thread_(std::this_thread::get_id())
{
}

void ManagedObjectContext::checkThread() const
{
    if (std::this_thread::get_id() != thread_)
        raise(kInternalInconsistencyException, "A managed object context is used off the thread that made it.");
}

void ManagedObjectContext::markUpdated(ManagedObject& object)
{
    if (object.state_ != ManagedObject::State::Clean)
        return;
    object.state_ = ManagedObject::State::Updated;
    updated_.push_back(object.shared_from_this());
}

ManagedObjectPtr ManagedObjectContext::insertNewObjectForEntityForName(const std::string& entityName)
{
    checkThread();
    auto* entity = coordinator_->managedObjectModel()->entity(entityName);
    if (!entity)
        raise(kInvalidArgumentException, "The model has no entity '%@'.", {entityName});
    auto object = std::make_shared<ManagedObject>(*entity, weak_from_this());
    for (std::size_t i = 0; i < entity->attributes().size(); ++i)
        detail::normalizeAttributeValue(entity->attributes()[i], entity->attributes()[i].defaultValue,
                                        object->values_[i]);
    object->state_ = ManagedObject::State::Inserted;
    object->insertionOrder_ = ++insertions_;
    inserted_.push_back(object);
    return object;
}

void ManagedObjectContext::deleteObject(const ManagedObjectPtr& object)
{
    checkThread();
    if (!object || object->isDeleted() || object->context_.lock().get() != this)
        return;
    // Whoever names it loses it, saved rows included: they are brought in and changed here.
    for (auto& entity : coordinator_->managedObjectModel()->entities()) {
        for (auto& relation : entity->relationships()) {
            if (relation.toMany || relation.destinationEntity != object->entity().name())
                continue;
            FetchRequest request{entity->name(), Predicate::relatedTo(relation.name, object)};
            if (auto referring = executeFetchRequest(request))
                for (auto& other : *referring)
                    other->setObject(nullptr, relation.name);
        }
    }
    if (object->isInserted())
        inserted_.erase(std::find(inserted_.begin(), inserted_.end(), object));
    else
        deleted_.push_back(object);
    if (object->isUpdated())
        updated_.erase(std::find(updated_.begin(), updated_.end(), object));
    object->state_ = ManagedObject::State::Deleted;
}

bool ManagedObjectContext::hasPendingChanges(const EntityDescription& entity) const
{
    for (auto* list : {&inserted_, &updated_, &deleted_})
        for (auto& o : *list)
            if (&o->entity() == &entity)
                return true;
    return false;
}

bool ManagedObjectContext::hasChanges() const
{
    return !inserted_.empty() || !updated_.empty() || !deleted_.empty();
}

void ManagedObjectContext::reset()
{
    checkThread();
    registered_.clear();
    inserted_.clear();
    updated_.clear();
    deleted_.clear();
}

void ManagedObjectContext::compile(const Predicate& p, const EntityDescription& entity, Compiled& out) const
{
    auto attributeOf = [&](const std::string& key) -> const AttributeDescription& {
        if (auto* a = entity.attribute(key))
            return *a;
        raise(kInvalidArgumentException, "Entity '%@' has no attribute '%@'.", {entity.name(), key});
    };
    auto bindValue = [&](Value v) {
        out.bindings.push_back(std::move(v));
        out.sql += "?" + std::to_string(out.bindings.size());
    };
    switch (p.kind()) {
    case Predicate::Kind::Equal: {
        auto& attribute = attributeOf(p.key());
        Value v;
        if (!detail::normalizeAttributeValue(attribute, p.values().front(), v))
            out.sql += "0";
        else if (v.isNull())
            out.sql += quoted(p.key()) + " IS NULL";
        else {
            out.sql += quoted(p.key()) + " = ";
            bindValue(columnForm(v));
        }
        break;
    }
    case Predicate::Kind::NotEqual:
    case Predicate::Kind::GreaterOrEqual:
    case Predicate::Kind::Less: {
        auto& attribute = attributeOf(p.key());
        Value v;
        const bool fits = detail::normalizeAttributeValue(attribute, p.values().front(), v);
        if (p.kind() == Predicate::Kind::NotEqual) {
            if (!fits)
                out.sql += "1";
            else if (v.isNull())
                out.sql += quoted(p.key()) + " IS NOT NULL";
            else {
                out.sql += quoted(p.key()) + " IS NOT ";
                bindValue(columnForm(v));
            }
        } else if (!fits || v.isNull()) {
            out.sql += "0";
        } else {
            out.sql += quoted(p.key()) + (p.kind() == Predicate::Kind::Less ? " < " : " >= ");
            bindValue(columnForm(v));
        }
        break;
    }
    case Predicate::Kind::In: {
        auto& attribute = attributeOf(p.key());
        // One parameter holding the whole set, so a set of any size binds the same way.
        auto set = Array::create();
        for (auto& value : p.values()) {
            Value v;
            if (detail::normalizeAttributeValue(attribute, value, v) && !v.isNull())
                set->addObject(columnForm(v));
        }
        out.sql += quoted(p.key()) + " IN (SELECT value FROM json_each(";
        bindValue(Value(JSONSerialization::dataWithJSONObject(Value(set)).value_or("[]")));
        out.sql += "))";
        break;
    }
    case Predicate::Kind::IsTrue:
        attributeOf(p.key());
        out.sql += "coalesce(" + quoted(p.key()) + ", 0) != 0";
        break;
    case Predicate::Kind::Present:
        if (!entity.attribute(p.key()) && !entity.relationship(p.key()))
            attributeOf(p.key());
        if (auto* r = entity.relationship(p.key()); r && r->toMany)
            raise(kInvalidArgumentException, "A to-many relation cannot be tested for presence.");
        out.sql += quoted(p.key()) + " IS NOT NULL";
        break;
    case Predicate::Kind::RelatedTo: {
        auto* r = entity.relationship(p.key());
        if (!r || r->toMany)
            raise(kInvalidArgumentException, "Entity '%@' has no to-one relation '%@'.", {entity.name(), p.key()});
        if (!p.object())
            out.sql += quoted(p.key()) + " IS NULL";
        else if (p.object()->primaryKey() == 0 || p.object()->isDeleted())
            out.sql += "0";
        else {
            out.sql += quoted(p.key()) + " = ";
            bindValue(Value(p.object()->primaryKey()));
        }
        break;
    }
    case Predicate::Kind::And:
    case Predicate::Kind::Or: {
        if (p.subpredicates().empty()) {
            out.sql += p.kind() == Predicate::Kind::And ? "1" : "0";
            break;
        }
        out.sql += "(";
        for (std::size_t i = 0; i < p.subpredicates().size(); ++i) {
            if (i)
                out.sql += p.kind() == Predicate::Kind::And ? " AND " : " OR ";
            out.sql += "(";
            compile(*p.subpredicates()[i], entity, out);
            out.sql += ")";
        }
        out.sql += ")";
        break;
    }
    }
}

bool ManagedObjectContext::evaluate(const Predicate& p, const ManagedObject& object) const
{
    auto& entity = object.entity();
    switch (p.kind()) {
    case Predicate::Kind::Equal: {
        Value v;
        if (!detail::normalizeAttributeValue(*entity.attribute(p.key()), p.values().front(), v))
            return false;
        return object.valueForKey(p.key()) == v && object.valueForKey(p.key()).isNull() == v.isNull();
    }
    case Predicate::Kind::NotEqual:
    case Predicate::Kind::GreaterOrEqual:
    case Predicate::Kind::Less: {
        Value v;
        const bool fits = detail::normalizeAttributeValue(*entity.attribute(p.key()), p.values().front(), v);
        auto& current = object.valueForKey(p.key());
        if (p.kind() == Predicate::Kind::NotEqual)
            return !fits || current.isNull() != v.isNull() || (!v.isNull() && compareValues(current, v) != 0);
        if (!fits || v.isNull() || current.isNull())
            return false;
        const int order = compareValues(current, v);
        return p.kind() == Predicate::Kind::Less ? order < 0 : order >= 0;
    }
    case Predicate::Kind::In: {
        auto& current = object.valueForKey(p.key());
        if (current.isNull())
            return false;
        for (auto& value : p.values()) {
            Value v;
            if (detail::normalizeAttributeValue(*entity.attribute(p.key()), value, v) && current == v)
                return true;
        }
        return false;
    }
    case Predicate::Kind::IsTrue:
        return object.valueForKey(p.key()).boolValue();
    case Predicate::Kind::Present:
        if (entity.attribute(p.key()))
            return !object.valueForKey(p.key()).isNull();
        return !object.toOnes_[object.relationshipIndex(p.key(), false)].empty();
    case Predicate::Kind::RelatedTo: {
        auto& ref = object.toOnes_[object.relationshipIndex(p.key(), false)];
        if (!p.object())
            return ref.empty();
        if (auto target = ref.object.lock())
            return target == p.object();
        return ref.primaryKey != 0 && ref.primaryKey == p.object()->primaryKey();
    }
    case Predicate::Kind::And:
        for (auto& sub : p.subpredicates())
            if (!evaluate(*sub, object))
                return false;
        return true;
    case Predicate::Kind::Or:
        for (auto& sub : p.subpredicates())
            if (evaluate(*sub, object))
                return true;
        return false;
    }
    return false;
}

std::optional<std::vector<ManagedObjectPtr>> ManagedObjectContext::executeFetchRequest(const FetchRequest& request,
                                                                                       ErrorPtr* error)
{
    checkThread();
    auto* entity = coordinator_->managedObjectModel()->entity(request.entityName);
    if (!entity)
        raise(kInvalidArgumentException, "The model has no entity '%@'.", {request.entityName});

    Compiled where;
    if (request.predicate)
        compile(*request.predicate, *entity, where);

    const bool pending = hasPendingChanges(*entity);

    std::string sql = "SELECT " + quoted(detail::kPrimaryKeyColumn);
    for (auto& a : entity->attributes())
        sql += ", " + quoted(a.name);
    for (auto& r : entity->relationships())
        if (!r.toMany)
            sql += ", " + quoted(r.name);
    sql += " FROM " + quoted(entity->name());
    if (!where.sql.empty())
        sql += " WHERE " + where.sql;
    sql += " ORDER BY ";
    for (auto& sort : request.sortDescriptors) {
        if (!entity->attribute(sort.key))
            raise(kInvalidArgumentException, "Entity '%@' has no attribute '%@'.", {entity->name(), sort.key});
        sql += quoted(sort.key) + (sort.ascending ? " ASC, " : " DESC, ");
    }
    sql += quoted(detail::kPrimaryKeyColumn);
    if (request.fetchLimit && !pending)
        sql += " LIMIT " + std::to_string(request.fetchLimit);

    std::vector<ManagedObjectPtr> result;
    sqlite3* db = coordinator_->connection(error);
    if (!db)
        return std::nullopt;
    auto prepared = preparedWithBindings(db, sql, where.bindings, "The fetch could not be run", error);
    if (!prepared)
        return std::nullopt;
    SQLiteStatement& statement = *prepared;
    int rc;
    while ((rc = statement.step()) == SQLITE_ROW) {
        std::int64_t key = sqlite3_column_int64(statement.get(), 0);
        auto& slot = registered_[{entity->name(), key}];
        // Changed objects answer from memory, below.
        if (slot && slot->state_ != ManagedObject::State::Clean)
            continue;
        if (!slot) {
            slot = std::make_shared<ManagedObject>(*entity, weak_from_this());
            slot->primaryKey_ = key;
        }
        int column = 1;
        for (std::size_t i = 0; i < entity->attributes().size(); ++i)
            slot->values_[i] = readColumn(statement.get(), column++, entity->attributes()[i].type);
        for (std::size_t i = 0; i < entity->relationships().size(); ++i) {
            if (entity->relationships()[i].toMany)
                continue;
            std::int64_t target = sqlite3_column_int64(statement.get(), column++);
            auto& ref = slot->toOnes_[i];
            auto current = ref.object.lock();
            if (ref.primaryKey != target || !current || current->primaryKey_ != target)
                ref = {target, {}};
        }
        result.push_back(slot);
    }
    if (rc != SQLITE_DONE) {
        if (error)
            *error = PersistentStoreCoordinator::sqliteError(db, rc, kPersistentStoreOperationError,
                                                             "The fetch could not be run");
        return std::nullopt;
    }
    if (pending) {
        for (auto* list : {&updated_, &inserted_})
            for (auto& o : *list)
                if (&o->entity() == entity && (!request.predicate || evaluate(*request.predicate, *o)))
                    result.push_back(o);
        std::stable_sort(result.begin(), result.end(), [](const ManagedObjectPtr& a, const ManagedObjectPtr& b) {
            auto rank = [](const ManagedObjectPtr& o) {
                return o->primaryKey_ ? std::pair<std::uint64_t, std::uint64_t>(0, std::uint64_t(o->primaryKey_))
                                      : std::pair<std::uint64_t, std::uint64_t>(1, o->insertionOrder_);
            };
            return rank(a) < rank(b);
        });
        if (!request.sortDescriptors.empty())
            std::stable_sort(result.begin(), result.end(), [&](const ManagedObjectPtr& a, const ManagedObjectPtr& b) {
                for (auto& sort : request.sortDescriptors) {
                    const int order = compareValues(a->valueForKey(sort.key), b->valueForKey(sort.key));
                    if (order != 0)
                        return sort.ascending ? order < 0 : order > 0;
                }
                return false;
            });
        if (request.fetchLimit && result.size() > request.fetchLimit)
            result.resize(request.fetchLimit);
    }
    return result;
}

std::optional<std::size_t> ManagedObjectContext::countForFetchRequest(const FetchRequest& request, ErrorPtr* error)
{
    checkThread();
    auto* entity = coordinator_->managedObjectModel()->entity(request.entityName);
    if (!entity)
        raise(kInvalidArgumentException, "The model has no entity '%@'.", {request.entityName});
    const bool pending = hasPendingChanges(*entity);
    if (pending) {
        // Unsaved changes count as the fetch sees them.
        auto found = executeFetchRequest(request, error);
        return found ? std::optional<std::size_t>(found->size()) : std::nullopt;
    }
    Compiled where;
    if (request.predicate)
        compile(*request.predicate, *entity, where);
    std::string sql = "SELECT count(*) FROM " + quoted(entity->name());
    if (!where.sql.empty())
        sql += " WHERE " + where.sql;
    sqlite3* db = coordinator_->connection(error);
    if (!db)
        return std::nullopt;
    auto statement = preparedWithBindings(db, sql, where.bindings, "The count could not be run", error);
    if (!statement)
        return std::nullopt;
    const int rc = statement->step();
    if (rc != SQLITE_ROW) {
        if (error)
            *error = PersistentStoreCoordinator::sqliteError(db, rc, kPersistentStoreOperationError,
                                                             "The count could not be run");
        return std::nullopt;
    }
    const auto count = std::size_t(sqlite3_column_int64(statement->get(), 0));
    return request.fetchLimit ? std::min(count, request.fetchLimit) : count;
}

ManagedObjectPtr ManagedObjectContext::objectWithPrimaryKey(const EntityDescription& entity, std::int64_t key,
                                                            ErrorPtr* error)
{
    auto it = registered_.find({entity.name(), key});
    if (it != registered_.end() && it->second)
        return it->second->isDeleted() ? nullptr : it->second;
    sqlite3* db = coordinator_->connection(error);
    if (!db)
        return nullptr;
    std::string select = "SELECT " + quoted(detail::kPrimaryKeyColumn);
    for (auto& a : entity.attributes())
        select += ", " + quoted(a.name);
    for (auto& r : entity.relationships())
        if (!r.toMany)
            select += ", " + quoted(r.name);
    select += " FROM " + quoted(entity.name()) + " WHERE " + quoted(detail::kPrimaryKeyColumn) + " = ?1";
    SQLiteStatement row(db, select);
    if (!row.ok())
        return nullptr;
    row.bindInt(1, key);
    if (row.step() != SQLITE_ROW)
        return nullptr;
    auto object = std::make_shared<ManagedObject>(entity, weak_from_this());
    object->primaryKey_ = key;
    int column = 1;
    for (std::size_t i = 0; i < entity.attributes().size(); ++i)
        object->values_[i] = readColumn(row.get(), column++, entity.attributes()[i].type);
    for (std::size_t i = 0; i < entity.relationships().size(); ++i)
        if (!entity.relationships()[i].toMany)
            object->toOnes_[i] = {sqlite3_column_int64(row.get(), column++), {}};
    registered_[{entity.name(), key}] = object;
    return object;
}

bool ManagedObjectContext::writeChanges(sqlite3* db, ErrorPtr* error)
{
    auto model = coordinator_->managedObjectModel();
    for (auto& entity : model->entities())
        if (!insertNewRows(db, *entity, error))
            return false;
    // Relations go in once every new row has its key.
    for (auto& entity : model->entities()) {
        if (!hasColumnsToSet(*entity))
            continue;
        if (!relateNewRows(db, *entity, error) || !updateChangedRows(db, *entity, error))
            return false;
    }
    return deleteRows(db, error);
}

// An entity of no attributes and no to-one relations has no column but its key: nothing to relate or update.
bool ManagedObjectContext::hasColumnsToSet(const EntityDescription& entity)
{
    if (!entity.attributes().empty())
        return true;
    for (auto& r : entity.relationships())
        if (!r.toMany)
            return true;
    return false;
}

// The entity's new rows, each given the key its row took.
bool ManagedObjectContext::insertNewRows(sqlite3* db, const EntityDescription& entity, ErrorPtr* error)
{
    std::string table = quoted(entity.name());
    std::string columns, placeholders;
    int n = 0;
    for (auto& a : entity.attributes()) {
        columns += (n ? ", " : "") + quoted(a.name);
        placeholders += (n ? ", ?" : "?") + std::to_string(n + 1);
        ++n;
    }
    std::unique_ptr<SQLiteStatement> insert;
    for (auto& o : inserted_) {
        if (&o->entity() != &entity)
            continue;
        if (!insert) {
            std::string sql = columns.empty()
                                  ? "INSERT INTO " + table + " DEFAULT VALUES"
                                  : "INSERT INTO " + table + " (" + columns + ") VALUES (" + placeholders + ")";
            insert = std::make_unique<SQLiteStatement>(db, sql);
            if (!insert->ok()) {
                *error = saveError(db, "The changes could not be saved");
                return false;
            }
        }
        int index = 1;
        for (auto& v : o->values_)
            bind(*insert, index++, v);
        if (insert->step() != SQLITE_DONE) {
            *error = saveError(db, "The changes could not be saved");
            return false;
        }
        insert->reset();
        o->primaryKey_ = sqlite3_last_insert_rowid(db);
    }
    return true;
}

// New rows take their relations here, once every new row has its key.
bool ManagedObjectContext::relateNewRows(sqlite3* db, const EntityDescription& entity, ErrorPtr* error)
{
    std::string table = quoted(entity.name());
    std::string assignments;
    int n = 0;
    auto assign = [&](const std::string& column) {
        assignments += (n ? ", " : "") + quoted(column) + " = ?" + std::to_string(n + 1);
        ++n;
    };
    for (auto& a : entity.attributes())
        assign(a.name);
    for (auto& r : entity.relationships())
        if (!r.toMany)
            assign(r.name);
    std::unique_ptr<SQLiteStatement> update;
    // New rows take their relations here.
    for (auto& o : inserted_) {
        if (&o->entity() != &entity)
            continue;
        if (!update) {
            update = std::make_unique<SQLiteStatement>(db, "UPDATE " + table + " SET " + assignments + " WHERE " +
                                                               quoted(detail::kPrimaryKeyColumn) + " = ?" +
                                                               std::to_string(n + 1));
            if (!update->ok()) {
                *error = saveError(db, "The changes could not be saved");
                return false;
            }
        }
        int index = 1;
        for (auto& v : o->values_)
            bind(*update, index++, v);
        for (std::size_t i = 0; i < entity.relationships().size(); ++i) {
            if (entity.relationships()[i].toMany)
                continue;
            std::int64_t target = o->targetKey(i);
            if (target)
                update->bindInt(index++, target);
            else
                update->bindNull(index++);
        }
        update->bindInt(index, o->primaryKey_);
        if (update->step() != SQLITE_DONE) {
            *error = saveError(db, "The changes could not be saved");
            return false;
        }
        update->reset();
    }
    return true;
}

// A changed row writes only the columns set since it was read.
bool ManagedObjectContext::updateChangedRows(sqlite3* db, const EntityDescription& entity, ErrorPtr* error)
{
    std::string table = quoted(entity.name());
    for (auto& o : updated_) {
        if (&o->entity() != &entity)
            continue;
        std::string changed;
        std::vector<Value> values;
        const std::size_t attributes = entity.attributes().size();
        for (std::size_t i = 0; i < o->changed_.size(); ++i) {
            if (!o->changed_[i])
                continue;
            const bool isAttribute = i < attributes;
            const std::string& column =
                isAttribute ? entity.attributes()[i].name : entity.relationships()[i - attributes].name;
            changed += (values.empty() ? "" : ", ") + quoted(column) + " = ?" + std::to_string(values.size() + 1);
            if (isAttribute)
                values.push_back(o->values_[i]);
            else if (std::int64_t target = o->targetKey(i - attributes))
                values.push_back(Value(target));
            else
                values.push_back(Value());
        }
        if (values.empty())
            continue;
        SQLiteStatement row(db, "UPDATE " + table + " SET " + changed + " WHERE " + quoted(detail::kPrimaryKeyColumn) +
                                    " = ?" + std::to_string(values.size() + 1));
        if (!row.ok()) {
            *error = saveError(db, "The changes could not be saved");
            return false;
        }
        int index = 1;
        for (auto& v : values)
            bind(row, index++, v);
        row.bindInt(index, o->primaryKey_);
        if (row.step() != SQLITE_DONE) {
            *error = saveError(db, "The changes could not be saved");
            return false;
        }
    }
    return true;
}

bool ManagedObjectContext::deleteRows(sqlite3* db, ErrorPtr* error)
{
    for (auto& o : deleted_) {
        SQLiteStatement remove(db, "DELETE FROM " + quoted(o->entity().name()) + " WHERE " +
                                       quoted(detail::kPrimaryKeyColumn) + " = ?1");
        if (!remove.ok()) {
            *error = saveError(db, "The changes could not be saved");
            return false;
        }
        remove.bindInt(1, o->primaryKey_);
        if (remove.step() != SQLITE_DONE) {
            *error = saveError(db, "The changes could not be saved");
            return false;
        }
    }
    return true;
}

bool ManagedObjectContext::save(ErrorPtr* error)
{
    checkThread();
    if (!hasChanges())
        return true;
    for (auto* list : {&inserted_, &updated_}) {
        for (auto& o : *list) {
            for (std::size_t i = 0; i < o->values_.size(); ++i) {
                auto& attribute = o->entity().attributes()[i];
                if (!attribute.optional && o->values_[i].isNull()) {
                    if (error)
                        *error = Error::create(kCocoaErrorDomain, kValidationMissingMandatoryPropertyError,
                                               Dictionary::create({{kLocalizedDescriptionKey,
                                                                    "'" + attribute.name + "' of '" +
                                                                        o->entity().name() + "' has no value."}}));
                    return false;
                }
            }
        }
    }
    sqlite3* db = coordinator_->connection(error);
    if (!db)
        return false;
    ErrorPtr failure;
    bool ok = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok)
        failure = saveError(db, "The changes could not be saved");
    else if (!(ok = writeChanges(db, &failure)))
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    else if (!(ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)) {
        failure = saveError(db, "The changes could not be saved");
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    if (!ok) {
        for (auto& o : inserted_)
            o->primaryKey_ = 0;
        if (error)
            *error = failure;
        return false;
    }
    for (auto& o : inserted_) {
        o->state_ = ManagedObject::State::Clean;
        registered_[{o->entity().name(), o->primaryKey_}] = o;
    }
    for (auto* list : {&inserted_, &updated_})
        for (auto& o : *list)
            o->changed_.assign(o->changed_.size(), false);
    for (auto& o : updated_)
        o->state_ = ManagedObject::State::Clean;
    for (auto& o : deleted_)
        registered_.erase({o->entity().name(), o->primaryKey_});
    // Saved to-ones now name their targets by key as well.
    for (auto* list : {&inserted_, &updated_})
        for (auto& o : *list)
            for (std::size_t i = 0; i < o->toOnes_.size(); ++i)
                if (auto target = o->toOnes_[i].object.lock())
                    o->toOnes_[i].primaryKey = target->primaryKey_;
    inserted_.clear();
    updated_.clear();
    deleted_.clear();
    return true;
}

} // namespace ns
