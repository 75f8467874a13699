// Templates: building objects from parsed data, and copying live trees.
#include "platform/core/template.h"

#include <unordered_map>

#include "platform/core/detail/template_data.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace engine {

Template::Template(std::unique_ptr<detail::TemplateData> data) : data_(std::move(data)) {}
// Defaulted in this file, where TemplateData is a complete type, because unique_ptr needs that to
// delete it. A moved-from template has no data, so its accessors must not be called.
Template::~Template() = default;
Template::Template(Template&&) noexcept = default;
Template& Template::operator=(Template&&) noexcept = default;

Result<std::unique_ptr<Template>> Template::Parse(std::string_view json, std::string_view source) {
    auto data = detail::ReadTemplate(json, std::string(source), true);
    if (!data) {
        return Failure{data.error()};
    }
    return std::unique_ptr<Template>(new Template(*std::move(data)));
}

const std::string& Template::source() const {
    return data_->source;
}
const std::string& Template::rootName() const {
    // The root is the first object, so the data must hold at least one.
    return data_->objects.front().name;
}
std::size_t Template::objectCount() const {
    return data_->objects.size();
}

namespace detail {

// Stores a parsed or captured value in the field at the given address. The value must hold the
// alternative that belongs to the field's kind, or std::get throws. The two tables list the newly
// built objects and components and turn indexes into pointers, so they must be complete before the
// first call.
void WriteValue(const FieldType& type, void* field, const Value& value,
                const std::vector<SceneObject*>& objects,
                const std::vector<std::vector<Component*>>& components) {
    const auto& v = value.v;
    switch (type.kind) {
        case FieldKind::Bool:
            *static_cast<bool*>(field) = std::get<bool>(v);
            break;
        case FieldKind::Int:
            *static_cast<int*>(field) = std::get<int>(v);
            break;
        case FieldKind::Float:
            *static_cast<float*>(field) = std::get<float>(v);
            break;
        case FieldKind::String:
            *static_cast<std::string*>(field) = std::get<std::string>(v);
            break;
        case FieldKind::Vector2:
            *static_cast<Vec2*>(field) = std::get<Vec2>(v);
            break;
        case FieldKind::Vector3:
            *static_cast<Vec3*>(field) = std::get<Vec3>(v);
            break;
        case FieldKind::Rotation:
            *static_cast<Quat*>(field) = std::get<Quat>(v);
            break;
        case FieldKind::Color:
            *static_cast<Color*>(field) = std::get<Color>(v);
            break;
        case FieldKind::Enum:
            // Enums travel as int in both directions; the type's own functions convert to and from
            // the real enum.
            type.writeEnum(field, std::get<int>(v));
            break;
        case FieldKind::ObjectRef:
        case FieldKind::TransformRef: {
            SceneObject* target = nullptr;
            // An index means an object built in the same batch: index 2 becomes objects[2]. A Ref
            // means an object outside it and is kept as it is. A value holding neither leaves the
            // target null, which clears the field.
            if (auto* index = std::get_if<ObjectIndex>(&v)) {
                target = objects[static_cast<std::size_t>(index->index)];
            } else if (auto* external = std::get_if<Ref<SceneObject>>(&v)) {
                target = external->get();
            }
            if (type.kind == FieldKind::ObjectRef) {
                *static_cast<Ref<SceneObject>*>(field) = Ref<SceneObject>(target);
            } else {
                *static_cast<Ref<Transform>*>(field) =
                    Ref<Transform>(target ? &target->transform() : nullptr);
            }
            break;
        }
        case FieldKind::ComponentRef: {
            Component* target = nullptr;
            if (auto* index = std::get_if<ComponentIndex>(&v)) {
                target = components[static_cast<std::size_t>(index->object)]
                                   [static_cast<std::size_t>(index->component)];
            } else if (auto* external = std::get_if<Ref<Component>>(&v)) {
                target = external->get();
            }
            // A component of a type the field does not accept is stored as null.
            type.writeComponent(field, target && type.accepts(target) ? target : nullptr);
            break;
        }
        case FieldKind::List: {
            const auto& list = std::get<ValueList>(v);
            // Resized first, so that every element has an address to write to. Elements go through
            // the same function, so lists may hold references or further lists.
            type.listResize(field, list.size());
            for (std::size_t i = 0; i < list.size(); ++i) {
                WriteValue(*type.element, type.listAt(field, i), list[i], objects, components);
            }
            break;
        }
    }
}

namespace {
// Maps the live objects and components of the tree being copied to their positions in the captured
// data.
struct CaptureIndex {
    std::unordered_map<const SceneObject*, std::int32_t> objects;
    std::unordered_map<const Component*, ComponentIndex> components;
};

// The counterpart of WriteValue: reads a live field into a value that no longer depends on the
// field.
Value ReadValue(const FieldType& type, const void* field, const CaptureIndex& index) {
    switch (type.kind) {
        case FieldKind::Bool:
            return {*static_cast<const bool*>(field)};
        case FieldKind::Int:
            return {*static_cast<const int*>(field)};
        case FieldKind::Float:
            return {*static_cast<const float*>(field)};
        case FieldKind::String:
            return {*static_cast<const std::string*>(field)};
        case FieldKind::Vector2:
            return {*static_cast<const Vec2*>(field)};
        case FieldKind::Vector3:
            return {*static_cast<const Vec3*>(field)};
        case FieldKind::Rotation:
            return {*static_cast<const Quat*>(field)};
        case FieldKind::Color:
            return {*static_cast<const Color*>(field)};
        case FieldKind::Enum:
            return {type.readEnum(field)};
        case FieldKind::ObjectRef:
        case FieldKind::TransformRef: {
            SceneObject* target = nullptr;
            if (type.kind == FieldKind::ObjectRef) {
                target = static_cast<const Ref<SceneObject>*>(field)->get();
            } else if (Transform* t = static_cast<const Ref<Transform>*>(field)->get()) {
                // A transform reference is kept as a reference to its object; WriteValue turns it
                // back into that object's transform.
                target = &t->object();
            }
            if (!target) {
                return {};
            }
            auto it = index.objects.find(target);
            if (it != index.objects.end()) {
                // A target inside the copied tree becomes an index, so the copy will point to its
                // own counterpart and not to the original. A target outside stays a direct
                // reference, shared by original and copy.
                return {ObjectIndex{it->second}};
            }
            return {Ref<SceneObject>(target)};
        }
        case FieldKind::ComponentRef: {
            Component* target = type.readComponent(field);
            if (!target) {
                return {};
            }
            auto it = index.components.find(target);
            if (it != index.components.end()) {
                // The same rule as for objects. A component that Capture skipped has no index, so
                // a reference to it stays a direct one.
                return {it->second};
            }
            return {Ref<Component>(target)};
        }
        case FieldKind::List: {
            ValueList list;
            const std::size_t size = type.listSize(field);
            list.reserve(size);
            for (std::size_t i = 0; i < size; ++i) {
                list.push_back(ReadValue(*type.element, type.listAtConst(field, i), index));
            }
            return {std::move(list)};
        }
    }
    return {};
}

// Lists a parent before its children, inactive objects included. The root therefore gets index 0,
// and every parent has a lower index than its children, which Build relies on.
void CollectTree(const SceneObject& object, std::vector<const SceneObject*>& out) {
    out.push_back(&object);
    for (const Transform* child : object.transform().children()) {
        CollectTree(child->object(), out);
    }
}
}  // namespace

// Works in two passes. The first gives every object and copyable component an index, the second
// reads the fields. One pass would not do, since a field may refer to an object that comes later
// in the tree.
TemplateData Capture(const SceneObject& root) {
    std::vector<const SceneObject*> tree;
    CollectTree(root, tree);
    CaptureIndex index;
    TemplateData data;
    data.source = "copy of '" + root.name() + "'";
    data.objects.resize(tree.size());
    std::vector<std::vector<std::pair<const TypeInfo*, Component*>>> kept(tree.size());
    for (std::size_t i = 0; i < tree.size(); ++i) {
        index.objects[tree[i]] = static_cast<std::int32_t>(i);
        for (Component* component : tree[i]->components()) {
            const TypeInfo* type = TypeRegistry::Of(*component);
            if (!type || !type->canCreate()) {
                Log::Warning("Instantiate: a component of '" + tree[i]->name() +
                             "' is of an unregistered type and is not copied");
                continue;
            }
            // The index counts kept components only, to match the list Build creates. If the
            // second of three components is skipped, the third gets index 1, not 2.
            index.components[component] = {static_cast<std::int32_t>(i),
                                           static_cast<std::int32_t>(kept[i].size())};
            kept[i].emplace_back(type, component);
        }
    }
    for (std::size_t i = 0; i < tree.size(); ++i) {
        const SceneObject& object = *tree[i];
        ObjectData& out = data.objects[i];
        out.name = object.name();
        out.tag = object.tag();
        out.layer = object.layer();
        // The object's own flag, not its state in the hierarchy, so copying from under an inactive
        // parent does not switch the copy off.
        out.active = object.activeSelf();
        // The root gets -1 even if it has a live parent, because that parent is outside the tree
        // and at() would throw. For a root with children A and C, and B under A, the order is
        // root, A, B, C and the parents are -1, 0, 1, 0.
        out.parent = i == 0 ? -1 : index.objects.at(&object.transform().parent()->object());
        out.position = object.transform().localPosition();
        out.rotation = object.transform().localRotation();
        out.scale = object.transform().localScale();
        for (const auto& [type, component] : kept[i]) {
            // Enabled stays true for components that are not behaviours; Build applies the flag to
            // behaviours only.
            ComponentData c{type, true, {}};
            if (Behaviour* behaviour = component->AsBehaviour()) {
                c.enabled = behaviour->enabled();
            }
            for (const FieldInfo* field : type->AllFields()) {
                c.fields.push_back(
                    {field, ReadValue(field->type, field->address(*component), index)});
            }
            out.components.push_back(std::move(c));
        }
    }
    return data;
}

}  // namespace detail

// Building -----------------------------------------------------------------------------------

std::vector<SceneObject*> World::Build(const detail::TemplateData& data) {
    // First creates all objects and components, then writes the fields, so that references can
    // point forward as well as back. Members are set directly, without the setters and their calls
    // to the world. The result is in no scene yet: the caller must link and activate it, or delete
    // it through DiscardBuilt.
    const std::size_t count = data.objects.size();
    std::vector<SceneObject*> objects(count);
    std::vector<std::vector<Component*>> components(count);
    for (std::size_t i = 0; i < count; ++i) {
        const detail::ObjectData& d = data.objects[i];
        auto* object = new SceneObject(*this, d.name);
        objects[i] = object;
        object->tag_ = d.tag;
        object->layer_ = d.layer;
        object->activeSelf_ = d.active;
        Transform& t = object->transform_;
        t.localPosition_ = d.position;
        t.localRotation_ = d.rotation;
        t.localScale_ = d.scale;
        if (d.parent >= 0) {
            // The parent must come earlier in the data, since later entries of objects are still
            // null here.
            Transform& parent = objects[static_cast<std::size_t>(d.parent)]->transform_;
            t.parent_ = &parent;
            parent.children_.push_back(&t);
        }
        components[i].reserve(d.components.size());
        object->components_.reserve(d.components.size());
        for (const detail::ComponentData& c : d.components) {
            // Ownership passes to the object's component list, whose entries the object's
            // destructor deletes.
            Component* component = c.type->Create().release();
            component->object_ = object;
            if (Behaviour* behaviour = component->AsBehaviour()) {
                behaviour->enabled_ = c.enabled;
            }
            object->components_.push_back(component);
            // Kept in the order of the data, so that components[i][c] belongs to
            // data.objects[i].components[c] in the second pass.
            components[i].push_back(component);
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        const auto& list = data.objects[i].components;
        for (std::size_t c = 0; c < list.size(); ++c) {
            for (const detail::FieldValue& value : list[c].fields) {
                detail::WriteValue(value.field->type, value.field->address(*components[i][c]),
                                   value.value, objects, components);
            }
        }
    }
    return objects;
}

void World::DiscardBuilt(std::vector<SceneObject*>& built) {
    // Nothing was attached or awoken: plain deletion, children before parents.
    for (auto it = built.rbegin(); it != built.rend(); ++it) {
        // Build lists parents first, so walking backwards reaches the children before them.
        delete *it;
    }
    built.clear();
}

// The shared end of every Instantiate: build, name, link, place, activate. A null position or
// rotation keeps the local value from the data. Activation comes last, so that whatever it sets
// off finds the whole tree built, linked and in place.
SceneObject& World::InstantiateData(const detail::TemplateData& data, Transform* parent,
                                    const Vec3* position, const Quat* rotation) {
    std::vector<SceneObject*> built = Build(data);
    SceneObject& root = *built.front();
    // Added to whatever name the data has, so a copy of "Crate(Clone)" is called
    // "Crate(Clone)(Clone)".
    root.name_ += "(Clone)";
    // The copy joins its parent's scene. Without a parent, or with one that is in no scene, it
    // goes to the active scene, which must then exist because the pointer is dereferenced below.
    Scene* scene = parent && parent->object().scene() ? parent->object().scene() : activeScene_;
    LinkRoot(root, *scene, parent);
    // Placed after linking, so that the parent is already set when the position and rotation are
    // applied.
    if (position) {
        root.transform_.SetPosition(*position);
    }
    if (rotation) {
        root.transform_.SetRotation(*rotation);
    }
    ActivateLinked(root);
    return root;
}

SceneObject& World::Instantiate(const Template& original, Transform* parent) {
    return InstantiateData(original.data(), parent, nullptr, nullptr);
}

SceneObject& World::Instantiate(const Template& original, Vec3 position, Quat rotation,
                                Transform* parent) {
    return InstantiateData(original.data(), parent, &position, &rotation);
}

SceneObject& World::Instantiate(const SceneObject& original, Transform* parent) {
    // The capture is complete before building starts, so a parent inside the original tree does
    // not make the copy contain itself. The temporary data lives until InstantiateData returns.
    return InstantiateData(detail::Capture(original), parent, nullptr, nullptr);
}

SceneObject& World::Instantiate(const SceneObject& original, Vec3 position, Quat rotation,
                                Transform* parent) {
    return InstantiateData(detail::Capture(original), parent, &position, &rotation);
}

}  // namespace engine
