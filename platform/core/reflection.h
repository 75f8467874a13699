// The reflection registry: each component type registers its name, a factory, the fields that scene
// and template files may set, and the operations that may be called by name (delayed calls,
// animation events, button listeners in data). The scene loader, Invoke and SendMessage all use it.
//
//   engine::TypeRegistry::RegisterEnum<Side>("Side", {{"User", Side::User}, {"Opponent",
//   Side::Opponent}}); engine::TypeRegistry::Register<Cell>("Cell")
//       .Field("index", &Cell::index)
//       .Field("side", &Cell::side)
//       .Field("highlight", &Cell::highlight)     // Ref<SceneObject>
//       .Operation("Clear", &Cell::Clear);
//
// Register before loading anything that names the type (each module offers a Register...Types()).
// Registering a type again replaces its entry.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace engine {

class Component;
class SceneObject;
class Transform;

enum class FieldKind {
    Bool,
    Int,
    Float,
    String,
    Vector2,
    Vector3,
    Rotation,  // Quat in memory, Euler degrees in files
    Color,
    Enum,
    ObjectRef,     // Ref<SceneObject>
    TransformRef,  // Ref<Transform>
    ComponentRef,  // Ref<C>
    List,          // std::vector<any of the above>
};
std::string_view ToString(FieldKind kind);

struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, int>> values;

    std::optional<int> ValueOf(std::string_view valueName) const;
    const std::string* NameOf(int value) const;
};

// How to read and write one field's storage without knowing its C++ type.
struct FieldType {
    FieldKind kind = FieldKind::Int;
    // Enum
    const EnumInfo* enumInfo = nullptr;
    void (*writeEnum)(void* field, int value) = nullptr;
    int (*readEnum)(const void* field) = nullptr;
    // ComponentRef: the target type, a test, and access to the Ref.
    std::type_index target = typeid(void);
    bool (*accepts)(const Component* candidate) = nullptr;
    void (*writeComponent)(void* field, Component* value) = nullptr;  // value already accepted
    Component* (*readComponent)(const void* field) = nullptr;
    // List
    std::shared_ptr<const FieldType> element;
    std::size_t (*listSize)(const void* list) = nullptr;
    void (*listResize)(void* list, std::size_t size) = nullptr;
    void* (*listAt)(void* list, std::size_t index) = nullptr;
    const void* (*listAtConst)(const void* list, std::size_t index) = nullptr;

    // "int", "list of Ref<Cell>", ... for error messages.
    std::string Describe() const;
};

struct FieldInfo {
    std::string name;
    FieldType type;
    std::function<void*(Component&)> address;
};

enum class ArgumentKind { None, Int, Float, String };

// The argument of an operation called by name. A missing or mismatched argument is converted:
// int <-> float, none -> 0 or "".
struct OperationArgument {
    std::variant<std::monostate, int, float, std::string> value;

    OperationArgument() = default;
    OperationArgument(int v) : value(v) {}
    OperationArgument(float v) : value(v) {}
    OperationArgument(std::string v) : value(std::move(v)) {}
    OperationArgument(const char* v) : value(std::string(v)) {}

    int AsInt() const;
    float AsFloat() const;
    std::string AsString() const;
};

struct OperationInfo {
    std::string name;
    ArgumentKind argument = ArgumentKind::None;
    std::function<void(Component&, const OperationArgument&)> call;
};

class TypeInfo {
public:
    const std::string& name() const { return name_; }
    std::type_index type() const { return type_; }
    const TypeInfo* base() const { return base_; }

    // nullptr for a type registered without a factory (abstract bases).
    std::unique_ptr<Component> Create() const;
    bool canCreate() const { return static_cast<bool>(factory_); }
    bool IsInstance(const Component& component) const { return isInstance_(&component); }
    // One unattached instance made on first use, for type tests when no instance exists yet (a
    // reference field in a file naming a component type); nullptr for types without a factory.
    const Component* prototype() const;

    // Own and inherited (through Base<>()) entries; own ones win.
    const FieldInfo* FindField(std::string_view name) const;
    const OperationInfo* FindOperation(std::string_view name) const;
    // Base fields first.
    std::vector<const FieldInfo*> AllFields() const;

    // Used by TypeBuilder.
    void AddField(FieldInfo field);
    void AddOperation(OperationInfo operation);
    void SetBase(const TypeInfo* base) { base_ = base; }

private:
    friend class TypeRegistry;
    TypeInfo(std::string name, std::type_index type) : name_(std::move(name)), type_(type) {}

    std::string name_;
    std::type_index type_;
    const TypeInfo* base_ = nullptr;
    std::function<std::unique_ptr<Component>()> factory_;
    bool (*isInstance_)(const Component*) = nullptr;
    std::vector<FieldInfo> fields_;
    std::vector<OperationInfo> operations_;
    // Deliberately never freed: it may outlive the statics that a game type's destructor touches.
    mutable Component* prototype_ = nullptr;
};

namespace detail {
template <class M>
FieldType FieldTypeOf();
}

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(&info) {}

    template <class M, class C>
    TypeBuilder& Field(std::string name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>, "the field must belong to the type or a base");
        info_->AddField(
            {std::move(name), detail::FieldTypeOf<M>(),
             [member](Component& c) -> void* { return &(static_cast<T&>(c).*member); }});
        return *this;
    }

    template <class C>
    TypeBuilder& Operation(std::string name, void (C::*method)()) {
        static_assert(std::is_base_of_v<C, T>);
        return Add(
            std::move(name), ArgumentKind::None,
            [method](Component& c, const OperationArgument&) { (static_cast<T&>(c).*method)(); });
    }
    template <class C>
    TypeBuilder& Operation(std::string name, void (C::*method)(int)) {
        static_assert(std::is_base_of_v<C, T>);
        return Add(std::move(name), ArgumentKind::Int,
                   [method](Component& c, const OperationArgument& a) {
                       (static_cast<T&>(c).*method)(a.AsInt());
                   });
    }
    template <class C>
    TypeBuilder& Operation(std::string name, void (C::*method)(float)) {
        static_assert(std::is_base_of_v<C, T>);
        return Add(std::move(name), ArgumentKind::Float,
                   [method](Component& c, const OperationArgument& a) {
                       (static_cast<T&>(c).*method)(a.AsFloat());
                   });
    }
    template <class C>
    TypeBuilder& Operation(std::string name, void (C::*method)(const std::string&)) {
        static_assert(std::is_base_of_v<C, T>);
        return Add(std::move(name), ArgumentKind::String,
                   [method](Component& c, const OperationArgument& a) {
                       (static_cast<T&>(c).*method)(a.AsString());
                   });
    }
    template <class C>
    TypeBuilder& Operation(std::string name, void (C::*method)(std::string)) {
        static_assert(std::is_base_of_v<C, T>);
        return Add(std::move(name), ArgumentKind::String,
                   [method](Component& c, const OperationArgument& a) {
                       (static_cast<T&>(c).*method)(a.AsString());
                   });
    }
    // Any other callable taking (T&) or (T&, const OperationArgument&).
    TypeBuilder& Operation(std::string name, ArgumentKind argument,
                           std::function<void(T&, const OperationArgument&)> call) {
        return Add(std::move(name), argument,
                   [call = std::move(call)](Component& c, const OperationArgument& a) {
                       call(static_cast<T&>(c), a);
                   });
    }

    // Inherit the fields and operations of an already registered base.
    template <class B>
    TypeBuilder& Base();

    TypeInfo& info() const { return *info_; }

private:
    TypeBuilder& Add(std::string name, ArgumentKind argument,
                     std::function<void(Component&, const OperationArgument&)> call) {
        info_->AddOperation({std::move(name), argument, std::move(call)});
        return *this;
    }
    TypeInfo* info_;
};

class TypeRegistry {
public:
    template <class T>
    static TypeBuilder<T> Register(std::string name) {
        static_assert(std::is_base_of_v<Component, T>, "only components are registered");
        std::function<std::unique_ptr<Component>()> factory;
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
            factory = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
        }
        TypeInfo& info =
            Add(std::move(name), typeid(T), std::move(factory),
                [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; });
        return TypeBuilder<T>(info);
    }

    template <class E>
    static void RegisterEnum(std::string name,
                             std::initializer_list<std::pair<const char*, E>> values) {
        static_assert(std::is_enum_v<E> && sizeof(E) <= sizeof(int));
        EnumInfo info{std::move(name), {}};
        for (const auto& [valueName, value] : values) {
            info.values.emplace_back(valueName, static_cast<int>(value));
        }
        AddEnum(typeid(E), std::move(info));
    }

    static const TypeInfo* Find(std::string_view name);
    static const TypeInfo* Find(std::type_index type);
    // The entry of the component's own (most derived) type.
    static const TypeInfo* Of(const Component& component);
    static const EnumInfo* FindEnum(std::type_index type);

    // The operation `name` of the component's type, or nullptr.
    static const OperationInfo* FindOperation(const Component& component, std::string_view name);
    // Calls it; false when the type has no such operation.
    static bool Call(Component& component, std::string_view name,
                     const OperationArgument& argument = {});

private:
    static TypeInfo& Add(std::string name, std::type_index type,
                         std::function<std::unique_ptr<Component>()> factory,
                         bool (*isInstance)(const Component*));
    static void AddEnum(std::type_index type, EnumInfo info);
};

template <class T>
template <class B>
TypeBuilder<T>& TypeBuilder<T>::Base() {
    static_assert(std::is_base_of_v<B, T>);
    const TypeInfo* base = TypeRegistry::Find(typeid(B));
    if (!base) {
        throw std::logic_error("register the base type before " + info_->name());
    }
    info_->SetBase(base);
    return *this;
}

namespace detail {

template <class M>
struct IsRef : std::false_type {};
template <class U>
struct IsRef<Ref<U>> : std::true_type {
    using Target = U;
};
template <class M>
struct IsVector : std::false_type {};
template <class U, class A>
struct IsVector<std::vector<U, A>> : std::true_type {
    using Element = U;
};

[[noreturn]] void UnsupportedField(const char* typeName);

template <class M>
FieldType FieldTypeOf() {
    FieldType t;
    if constexpr (std::is_same_v<M, bool>) {
        t.kind = FieldKind::Bool;
    } else if constexpr (std::is_same_v<M, int>) {
        t.kind = FieldKind::Int;
    } else if constexpr (std::is_same_v<M, float>) {
        t.kind = FieldKind::Float;
    } else if constexpr (std::is_same_v<M, std::string>) {
        t.kind = FieldKind::String;
    } else if constexpr (std::is_same_v<M, Vec2>) {
        t.kind = FieldKind::Vector2;
    } else if constexpr (std::is_same_v<M, Vec3>) {
        t.kind = FieldKind::Vector3;
    } else if constexpr (std::is_same_v<M, Quat>) {
        t.kind = FieldKind::Rotation;
    } else if constexpr (std::is_same_v<M, Color>) {
        t.kind = FieldKind::Color;
    } else if constexpr (std::is_enum_v<M>) {
        static_assert(sizeof(M) <= sizeof(int), "enum fields hold 32-bit values");
        t.kind = FieldKind::Enum;
        t.enumInfo = TypeRegistry::FindEnum(typeid(M));
        if (!t.enumInfo) {
            UnsupportedField(typeid(M).name());
        }
        t.writeEnum = [](void* f, int v) { *static_cast<M*>(f) = static_cast<M>(v); };
        t.readEnum = [](const void* f) { return static_cast<int>(*static_cast<const M*>(f)); };
    } else if constexpr (IsRef<M>::value) {
        using U = typename IsRef<M>::Target;
        if constexpr (std::is_same_v<U, SceneObject>) {
            t.kind = FieldKind::ObjectRef;
        } else if constexpr (std::is_same_v<U, Transform>) {
            t.kind = FieldKind::TransformRef;
        } else {
            static_assert(std::is_base_of_v<Component, U>,
                          "Ref fields name objects, transforms or components");
            t.kind = FieldKind::ComponentRef;
            t.target = typeid(U);
            t.accepts = [](const Component* c) { return dynamic_cast<const U*>(c) != nullptr; };
            t.writeComponent = [](void* f, Component* c) {
                *static_cast<Ref<U>*>(f) = Ref<U>(static_cast<U*>(dynamic_cast<U*>(c)));
            };
            t.readComponent = [](const void* f) -> Component* {
                return static_cast<const Ref<U>*>(f)->get();
            };
        }
    } else if constexpr (IsVector<M>::value) {
        using U = typename IsVector<M>::Element;
        static_assert(!IsVector<U>::value, "lists of lists are not supported");
        static_assert(!std::is_same_v<U, bool>, "use std::vector<int> for a list of flags");
        t.kind = FieldKind::List;
        t.element = std::make_shared<const FieldType>(FieldTypeOf<U>());
        t.listSize = [](const void* l) { return static_cast<const M*>(l)->size(); };
        t.listResize = [](void* l, std::size_t n) { static_cast<M*>(l)->resize(n); };
        t.listAt = [](void* l, std::size_t i) -> void* { return &(*static_cast<M*>(l))[i]; };
        t.listAtConst = [](const void* l, std::size_t i) -> const void* {
            return &(*static_cast<const M*>(l))[i];
        };
    } else {
        static_assert(!sizeof(M*), "unsupported field type");
    }
    return t;
}

}  // namespace detail
}  // namespace engine
