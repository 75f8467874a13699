/*
 * Describes component types at run time, so that components can be created, their fields listed
 * and their operations called by name. Registration fills one set of tables through Add and
 * AddEnum, and AddField and AddOperation then fill in the entry. Look-ups find a TypeInfo by name
 * or by C++ type, and its own Find functions climb the chain of base types. No lock guards the
 * tables, so registration must not overlap with look-ups on another thread.
 */
#include "platform/core/reflection.h"

#include <map>
#include <unordered_map>

#include "platform/core/component.h"
#include "platform/core/log.h"

namespace engine {

std::string_view ToString(FieldKind kind) {
    switch (kind) {
        case FieldKind::Bool:
            return "bool";
        case FieldKind::Int:
            return "int";
        case FieldKind::Float:
            return "float";
        case FieldKind::String:
            return "string";
        case FieldKind::Vector2:
            return "Vec2";
        case FieldKind::Vector3:
            return "Vec3";
        case FieldKind::Rotation:
            return "rotation";
        case FieldKind::Color:
            return "Color";
        case FieldKind::Enum:
            return "enum";
        case FieldKind::ObjectRef:
            return "object reference";
        case FieldKind::TransformRef:
            return "transform reference";
        case FieldKind::ComponentRef:
            return "component reference";
        case FieldKind::List:
            return "list";
    }
    return "?";
}

std::optional<int> EnumInfo::ValueOf(std::string_view valueName) const {
    for (const auto& [n, v] : values) {
        if (n == valueName) {
            return v;
        }
    }
    return std::nullopt;
}

const std::string* EnumInfo::NameOf(int value) const {
    for (const auto& [n, v] : values) {
        if (v == value) {
            // If several names share a value, the first one listed is returned. The pointer
            // reaches into values, so it must not outlive this EnumInfo.
            return &n;
        }
    }
    return nullptr;
}

std::string FieldType::Describe() const {
    switch (kind) {
        case FieldKind::Enum:
            return "enum " + (enumInfo ? enumInfo->name : std::string("?"));
        case FieldKind::ComponentRef: {
            const TypeInfo* info = TypeRegistry::Find(target);
            return "reference to a " + (info ? info->name() : std::string("component"));
        }
        case FieldKind::List:
            // Recurses into the element type, so a list of int lists reads "list of list of int".
            return "list of " + (element ? element->Describe() : std::string("?"));
        default:
            return std::string(ToString(kind));
    }
}

int OperationArgument::AsInt() const {
    if (auto* i = std::get_if<int>(&value)) {
        return *i;
    }
    if (auto* f = std::get_if<float>(&value)) {
        // Truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
        return static_cast<int>(*f);
    }
    return 0;
}

float OperationArgument::AsFloat() const {
    if (auto* f = std::get_if<float>(&value)) {
        return *f;
    }
    if (auto* i = std::get_if<int>(&value)) {
        return static_cast<float>(*i);
    }
    return 0;
}

std::string OperationArgument::AsString() const {
    if (auto* s = std::get_if<std::string>(&value)) {
        return *s;
    }
    // Numbers are not turned into text: an argument holding 5 gives an empty string.
    return {};
}

// TypeInfo -----------------------------------------------------------------------------------

std::unique_ptr<Component> TypeInfo::Create() const {
    return factory_ ? factory_() : nullptr;
}

const Component* TypeInfo::prototype() const {
    // Kept in a list that is never destroyed, so that no game destructor runs at exit.
    static auto* prototypes = new std::vector<Component*>();
    // Built on the first call and cached, so later calls share one instance. Without a factory the
    // result stays null, which callers must allow for.
    if (!prototype_ && factory_) {
        prototype_ = factory_().release();
        prototypes->push_back(prototype_);
    }
    return prototype_;
}

const FieldInfo* TypeInfo::FindField(std::string_view name) const {
    // Starting at the type itself lets its own field win over a base field of the same name. The
    // result points into the entry's field list, which AddField changes, so take such pointers
    // only once registration is finished.
    for (const TypeInfo* t = this; t; t = t->base_) {
        for (const FieldInfo& field : t->fields_) {
            if (field.name == name) {
                return &field;
            }
        }
    }
    return nullptr;
}

const OperationInfo* TypeInfo::FindOperation(std::string_view name) const {
    for (const TypeInfo* t = this; t; t = t->base_) {
        for (const OperationInfo& operation : t->operations_) {
            if (operation.name == name) {
                return &operation;
            }
        }
    }
    return nullptr;
}

std::vector<const FieldInfo*> TypeInfo::AllFields() const {
    std::vector<const FieldInfo*> result;
    if (base_) {
        // Base fields come first. With base fields a and b and own fields a and c, the result is
        // b, a, c, where a is the type's own.
        result = base_->AllFields();
    }
    for (const FieldInfo& field : fields_) {
        // An own field of the same name hides the base's.
        std::erase_if(result, [&](const FieldInfo* f) { return f->name == field.name; });
        result.push_back(&field);
    }
    return result;
}

void TypeInfo::AddField(FieldInfo field) {
    // The last registration of a name wins, and the field moves to the end of the list.
    std::erase_if(fields_, [&](const FieldInfo& f) { return f.name == field.name; });
    fields_.push_back(std::move(field));
}

void TypeInfo::AddOperation(OperationInfo operation) {
    std::erase_if(operations_, [&](const OperationInfo& o) { return o.name == operation.name; });
    operations_.push_back(std::move(operation));
}

// TypeRegistry -------------------------------------------------------------------------------

namespace {
struct TypeTables {
    // Entries are never freed: a parsed template keeps pointers to them, and registering a type
    // again (as test fixtures do) only redirects the look-ups to a fresh entry.
    std::vector<std::unique_ptr<TypeInfo>> all;
    // std::less<> lets Find search with a string_view without building a std::string.
    std::map<std::string, TypeInfo*, std::less<>> byName;
    std::unordered_map<std::type_index, TypeInfo*> byType;
    std::vector<std::unique_ptr<EnumInfo>> enums;
    std::unordered_map<std::type_index, EnumInfo*> enumByType;
};
TypeTables& TheTypeTables() {
    // Built on first use, so a static initialiser in another file can register types whatever
    // order the files start in.
    static TypeTables registry;
    return registry;
}
}  // namespace

TypeInfo& TypeRegistry::Add(std::string name, std::type_index type,
                            std::function<std::unique_ptr<Component>()> factory,
                            bool (*isInstance)(const Component*)) {
    auto& registry = TheTypeTables();
    auto named = registry.byName.find(name);
    if (named != registry.byName.end() && named->second->type() != type) {
        // Two types under one name is a mistake in a game, but test programs reuse short names.
        Log::Warning("component type name '" + name + "' now names another type");
    }
    auto typed = registry.byType.find(type);
    if (typed != registry.byType.end() && typed->second->name() != name) {
        registry.byName.erase(typed->second->name());
    }
    // std::unique_ptr<TypeInfo>(new ...): the constructor is private to the registry.
    registry.all.push_back(std::unique_ptr<TypeInfo>(new TypeInfo(name, type)));
    TypeInfo* info = registry.all.back().get();
    info->factory_ = std::move(factory);
    info->isInstance_ = isInstance;
    // From here look-ups return the new entry. Add copies no fields or operations from an earlier
    // entry, so the caller must add them again, and types whose base_ is the earlier entry keep
    // pointing to it.
    registry.byName[name] = info;
    registry.byType[type] = info;
    return *info;
}

void TypeRegistry::AddEnum(std::type_index type, EnumInfo info) {
    auto& registry = TheTypeTables();
    // Each EnumInfo has its own allocation, so the pointers in enumByType stay valid when the
    // vector grows.
    registry.enums.push_back(std::make_unique<EnumInfo>(std::move(info)));
    registry.enumByType[type] = registry.enums.back().get();
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    auto& registry = TheTypeTables();
    auto it = registry.byName.find(name);
    return it == registry.byName.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) {
    auto& registry = TheTypeTables();
    auto it = registry.byType.find(type);
    return it == registry.byType.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Of(const Component& component) {
    // The match is exact: an unregistered type gives null even if its base is registered.
    return Find(typeid(component));
}

const EnumInfo* TypeRegistry::FindEnum(std::type_index type) {
    auto& registry = TheTypeTables();
    auto it = registry.enumByType.find(type);
    return it == registry.enumByType.end() ? nullptr : it->second;
}

const OperationInfo* TypeRegistry::FindOperation(const Component& component,
                                                 std::string_view name) {
    const TypeInfo* type = Of(component);
    return type ? type->FindOperation(name) : nullptr;
}

// Returns false both for an unregistered component type and for an unknown operation name. True
// means only that the operation ran; the argument's type is not checked here.
bool TypeRegistry::Call(Component& component, std::string_view name,
                        const OperationArgument& argument) {
    const OperationInfo* operation = FindOperation(component, name);
    if (!operation) {
        return false;
    }
    operation->call(component, argument);
    return true;
}

namespace detail {
// Always throws, so the caller never goes on with a field of unknown kind. An enum must therefore
// be registered before a field that uses it.
void UnsupportedField(const char* typeName) {
    throw std::logic_error(std::string("field type ") + typeName +
                           " is not registered (call TypeRegistry::RegisterEnum first)");
}
}  // namespace detail

}  // namespace engine
