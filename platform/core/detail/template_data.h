// The parsed form of a scene or template file (or of a live tree being copied): what Build() turns
// into objects. Values are converted and references resolved to indices when the file is read, so
// that building a copy does no look-ups.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/base/error.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/reflection.h"
#include "platform/core/scene_object.h"

namespace engine::detail {

struct ObjectIndex {
    std::int32_t index;
};
struct ComponentIndex {
    std::int32_t object;
    std::int32_t component;
};

struct Value;
using ValueList = std::vector<Value>;
// monostate: an empty reference. Ref<...>: a reference out of a copied live tree, kept as it is.
struct Value {
    std::variant<std::monostate, bool, int, float, std::string, Vec2, Vec3, Quat, Color,
                 ObjectIndex, ComponentIndex, Ref<SceneObject>, Ref<Component>, ValueList>
        v;
};

struct FieldValue {
    const FieldInfo* field;
    Value value;
};

struct ComponentData {
    const TypeInfo* type;
    bool enabled = true;
    std::vector<FieldValue> fields;
};

struct ObjectData {
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    std::int32_t parent = -1;  // always an earlier object
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1, 1, 1};
    std::vector<ComponentData> components;
};

struct TemplateData {
    std::string source;
    std::vector<ObjectData> objects;  // pre-order: parents before children
};

// template_reader.cpp. Fails on bad input with "<source>: object 'A/B': component 'T': field 'f':
// expected ..., got ...". `singleRoot` is for templates.
Result<std::unique_ptr<TemplateData>> ReadTemplate(std::string_view text, const std::string& source,
                                                   bool singleRoot);

// template.cpp: writes a value into a field's storage; `objects`/`components` are the built copy.
void WriteValue(const FieldType& type, void* field, const Value& value,
                const std::vector<SceneObject*>& objects,
                const std::vector<std::vector<Component*>>& components);
// A live tree as data (registered component types and fields only).
TemplateData Capture(const SceneObject& root);

}  // namespace engine::detail
