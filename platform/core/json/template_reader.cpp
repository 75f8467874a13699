// Reads scene and template files (JSON) into TemplateData. The format is docs/data-formats.md.
// Every error names the file, the object (by its path in the file), the component and the field.
#include <string>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "platform/core/detail/template_data.h"

namespace engine::detail {
namespace {

using nlohmann::json;

// Carries only what was wrong; where it went wrong stays in the Reader's context_, and
// ReadTemplate joins the two.
struct ReadError {
    std::string message;
};

// Words the value that was found for the "got ..." half of a message, such as "the number 3.5" or
// "a list of 2". Long strings are cut so that one bad value cannot swamp the line.
std::string Kind(const json& value) {
    switch (value.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return value.get<bool>() ? "true" : "false";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        case json::value_t::number_float:
            return "the number " + value.dump();
        case json::value_t::string: {
            std::string text = value.get<std::string>();
            if (text.size() > 40) {
                text = text.substr(0, 40) + "...";
            }
            return "the string \"" + text + "\"";
        }
        case json::value_t::array:
            return "a list of " + std::to_string(value.size());
        case json::value_t::object:
            return "an object";
        default:
            return "a value of another kind";
    }
}

// Being noreturn, it lets functions that return a value end in a call to it or to Expected, and
// lets a switch case end in one without falling into the next.
[[noreturn]] void Fail(std::string message) {
    throw ReadError{std::move(message)};
}

[[noreturn]] void Expected(const std::string& what, const json& got) {
    Fail("expected " + what + ", got " + Kind(got));
}

// `what` describes the whole value the number belongs to, so a bad element is reported against the
// full shape: [1, "x", 2] for a position says that [x, y, z] was expected and the string "x" was
// found.
float Number(const json& value, const std::string& what) {
    if (!value.is_number()) {
        Expected(what, value);
    }
    return value.get<float>();
}

Vec3 ReadVec3(const json& value, const std::string& what) {
    if (!value.is_array() || value.size() != 3) {
        Expected(what, value);
    }
    return {Number(value[0], what), Number(value[1], what), Number(value[2], what)};
}

// Returns nothing instead of failing, because the caller still wants to try the text as a colour
// name. "#ff8000" gives 255/255 = 1, 128/255 = about 0.502, and 0, with alpha left at 1.
std::optional<Color> ParseHex(std::string_view text) {
    if (text.empty() || text.front() != '#' || (text.size() != 7 && text.size() != 9)) {
        return std::nullopt;
    }
    float channels[4] = {0, 0, 0, 1};
    // Steps over digit pairs, with i + 1 skipping the '#': i is 0, 2, 4 for seven characters and
    // also 6 for nine, so i / 2 is the channel.
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        int byte = 0;
        for (char c : text.substr(i + 1, 2)) {
            // The first digit moves up one hex place before the second is added: "80" gives 8 * 16
            // + 0 = 128.
            byte *= 16;
            if (c >= '0' && c <= '9') {
                byte += c - '0';
            } else if (c >= 'a' && c <= 'f') {
                byte += c - 'a' + 10;
            } else if (c >= 'A' && c <= 'F') {
                byte += c - 'A' + 10;
            } else {
                return std::nullopt;
            }
        }
        channels[i / 2] = static_cast<float>(byte) / 255.0f;
    }
    return Color(channels[0], channels[1], channels[2], channels[3]);
}

// Reads one file in three passes: objects with their parents, then the component types of every
// object, then the field values. References need this order, since a field may point to an object,
// or to a component on it, that comes later in the file. While it works, context_ is kept at the
// place being read, so that a failure at any depth can be located without passing names down.
class Reader {
public:
    Reader(const std::string& source, bool singleRoot) : source_(source), singleRoot_(singleRoot) {}

    std::unique_ptr<TemplateData> Read(std::string_view text) {
        json document;
        try {
            document = json::parse(text.begin(), text.end());
        } catch (const json::parse_error& e) {
            // Rethrown as a ReadError while context_ is still empty, so the message has the source
            // in front and no object.
            Fail("not JSON (" + std::string(e.what()) + ")");
        }
        if (!document.is_object()) {
            Expected("an object with \"objects\"", document);
        }
        // Unknown keys are errors here and at the other levels with fixed keys, so a misspelt key
        // is reported instead of being silently ignored.
        for (const auto& [key, value] : document.items()) {
            if (key != "objects") {
                Fail("unknown key \"" + key + "\" at the top level");
            }
        }
        auto objects = document.find("objects");
        if (objects == document.end() || !objects->is_array()) {
            Fail("expected a list \"objects\" at the top level");
        }
        data_ = std::make_unique<TemplateData>();
        data_->source = source_;
        data_->objects.reserve(objects->size());
        for (const json& entry : *objects) {
            ReadObject(entry);
        }
        if (data_->objects.empty()) {
            Fail("the file holds no objects");
        }
        if (singleRoot_) {
            // Starts at 1 because the first object is bound to be a root: a parent must be an
            // earlier object, and it has none.
            for (std::size_t i = 1; i < data_->objects.size(); ++i) {
                if (data_->objects[i].parent < 0) {
                    Fail("a template has one root object, but '" + paths_[i] + "' is a second one");
                }
            }
        }
        // Every component list must be complete before any field is converted, because
        // ReadComponentRef searches the list of its target object, which may come later.
        for (std::size_t i = 0; i < objects->size(); ++i) {
            context_ = "object '" + paths_[i] + "'";
            ReadComponentTypes(i, (*objects)[i]);
        }
        for (std::size_t i = 0; i < objects->size(); ++i) {
            ReadFields(i, (*objects)[i]);
        }
        // Hands the result over and leaves the Reader without data, so a Reader serves for one
        // file.
        return std::move(data_);
    }

    const std::string& context() const { return context_; }

private:
    // Reads everything about an object but its components. The context grows more exact on the
    // way: the object's number counted from 1, then its name, then its full path once the parent
    // is known.
    void ReadObject(const json& entry) {
        const std::size_t index = data_->objects.size();
        context_ = "object #" + std::to_string(index + 1);
        if (!entry.is_object()) {
            Expected("an object", entry);
        }
        ObjectData object;
        auto name = entry.find("name");
        if (name == entry.end() || !name->is_string()) {
            Fail("expected a \"name\" string");
        }
        object.name = name->get<std::string>();
        std::string path = object.name;
        context_ = "object '" + object.name + "'";
        if (auto parent = entry.find("parent"); parent != entry.end() && !parent->is_null()) {
            if (!parent->is_string()) {
                Expected("a \"parent\" path", *parent);
            }
            // Only objects already read can be found, and this one is not yet among them. That
            // gives the rule that a parent precedes its children, and rules out cycles and an
            // object being its own parent.
            const std::int32_t found = Resolve(parent->get<std::string>());
            if (found < 0) {
                Fail("parent '" + parent->get<std::string>() +
                     "' is not an earlier object of the file");
            }
            object.parent = found;
            path = paths_[static_cast<std::size_t>(found)] + "/" + object.name;
        }
        context_ = "object '" + path + "'";
        for (const auto& [key, value] : entry.items()) {
            // The name and parent were handled above, and the components wait for the later
            // passes.
            if (key == "name" || key == "parent" || key == "components") {
                continue;
            } else if (key == "tag") {
                if (!value.is_string()) {
                    Expected("a \"tag\" string", value);
                }
                object.tag = value.get<std::string>();
            } else if (key == "layer") {
                // Only a number written as an integer passes: 2 is accepted, 2.0 is not.
                if (!value.is_number_integer()) {
                    Expected("an integer \"layer\"", value);
                }
                object.layer = value.get<int>();
            } else if (key == "active") {
                if (!value.is_boolean()) {
                    Expected("true or false for \"active\"", value);
                }
                object.active = value.get<bool>();
            } else if (key == "transform") {
                ReadTransform(value, object);
            } else {
                Fail("unknown key \"" + key + "\"");
            }
        }
        // The objects, paths_ and children_ grow together, so one index serves all three. An
        // object must also be entered under its parent or among the roots, or Resolve would not
        // find it.
        data_->objects.push_back(std::move(object));
        paths_.push_back(path);
        children_.emplace_back();
        if (data_->objects.back().parent >= 0) {
            children_[static_cast<std::size_t>(data_->objects.back().parent)].push_back(
                static_cast<std::int32_t>(index));
        } else {
            roots_.push_back(static_cast<std::int32_t>(index));
        }
    }

    // Parts that are not given keep the defaults of ObjectData: origin, no rotation, scale 1.
    void ReadTransform(const json& value, ObjectData& object) {
        if (!value.is_object()) {
            Expected("a \"transform\" object", value);
        }
        for (const auto& [key, v] : value.items()) {
            if (key == "position") {
                object.position = ReadVec3(v, "[x, y, z] for \"position\"");
            } else if (key == "rotation") {
                // The file holds Euler angles in degrees, and the object stores the quaternion
                // made from them.
                object.rotation = Euler(ReadVec3(v, "Euler degrees [x, y, z] for \"rotation\""));
            } else if (key == "scale") {
                object.scale = ReadVec3(v, "[x, y, z] for \"scale\"");
            } else {
                Fail("unknown key \"" + key + "\" in \"transform\"");
            }
        }
    }

    // "A/B/C" from the file's roots; the first match at each step. -1 if absent.
    std::int32_t Resolve(std::string_view path) const {
        // Each round matches one step among the candidates and then moves down to the children of
        // the match. "A/B" looks for A among the roots, then for B among A's children.
        const std::vector<std::int32_t>* candidates = &roots_;
        std::int32_t found = -1;
        while (true) {
            const std::size_t slash = path.find('/');
            // Without a slash the position is npos, and substr then takes all that is left as the
            // last step.
            const std::string_view step = path.substr(0, slash);
            found = -1;
            // Candidates stand in file order, so of two siblings with one name the first is taken,
            // and there is no going back: if that one lacks the next step, the path fails even
            // when the second has it. A name that itself contains '/' cannot match a step.
            for (std::int32_t candidate : *candidates) {
                if (data_->objects[static_cast<std::size_t>(candidate)].name == step) {
                    found = candidate;
                    break;
                }
            }
            if (found < 0 || slash == std::string_view::npos) {
                return found;
            }
            candidates = &children_[static_cast<std::size_t>(found)];
            path = path.substr(slash + 1);
        }
    }

    // Adds one ComponentData for each entry of the file's list, in the same order, or fails.
    // ReadFields relies on this when it pairs the two by position.
    void ReadComponentTypes(std::size_t index, const json& entry) {
        auto components = entry.find("components");
        if (components == entry.end() || components->is_null()) {
            return;
        }
        if (!components->is_array()) {
            Expected("a list \"components\"", *components);
        }
        // This reference stays valid because the object vector no longer grows after the first
        // pass.
        ObjectData& object = data_->objects[index];
        for (const json& c : *components) {
            if (!c.is_object()) {
                Expected("a component object", c);
            }
            auto type = c.find("type");
            if (type == c.end() || !type->is_string()) {
                Fail("a component without a \"type\" string");
            }
            const std::string typeName = type->get<std::string>();
            const TypeInfo* info = TypeRegistry::Find(typeName);
            if (!info) {
                Fail("unknown component type '" + typeName + "'");
            }
            if (!info->canCreate()) {
                Fail("component type '" + typeName + "' cannot be created (it is abstract)");
            }
            // Enabled unless the file says otherwise; the field list is filled by ReadFields.
            ComponentData data{info, true, {}};
            for (const auto& [key, value] : c.items()) {
                if (key == "type" || key == "fields") {
                    continue;
                }
                if (key == "enabled") {
                    if (!value.is_boolean()) {
                        Fail("component '" + typeName +
                             "': expected true or false for \"enabled\", got " + Kind(value));
                    }
                    data.enabled = value.get<bool>();
                } else {
                    Fail("component '" + typeName + "': unknown key \"" + key +
                         "\" (fields go in \"fields\")");
                }
            }
            object.components.push_back(std::move(data));
        }
    }

    // Fills in the values of components that ReadComponentTypes has already checked and listed,
    // which is why the shape of the list and its entries is not tested again.
    void ReadFields(std::size_t index, const json& entry) {
        auto components = entry.find("components");
        if (components == entry.end() || components->is_null()) {
            return;
        }
        ObjectData& object = data_->objects[index];
        for (std::size_t c = 0; c < components->size(); ++c) {
            const json& component = (*components)[c];
            // The same position in the file's list and in the object's list is the same component.
            ComponentData& data = object.components[c];
            context_ = "object '" + paths_[index] + "': component '" + data.type->name() + "'";
            auto fields = component.find("fields");
            if (fields == component.end() || fields->is_null()) {
                continue;
            }
            if (!fields->is_object()) {
                Expected("a \"fields\" object", *fields);
            }
            // Each field's context is built from this copy, so field names replace each other
            // instead of piling up.
            const std::string componentContext = context_;
            // The library keeps an object's members sorted by key, so fields are recorded by name
            // and not in the order of the file.
            for (const auto& [key, value] : fields->items()) {
                context_ = componentContext + ": field '" + key + "'";
                const FieldInfo* field = data.type->FindField(key);
                if (!field) {
                    // The message names the field itself, so the context goes back to the
                    // component to avoid naming it twice.
                    context_ = componentContext;
                    Fail("unknown field '" + key + "'");
                }
                data.fields.push_back({field, Convert(field->type, value)});
            }
        }
    }

    // Turns one JSON value into the alternative of Value that fits the field's kind, or fails. The
    // C++ type in each return picks the alternative, hence the casts to int; lists call back into
    // this function for their elements.
    Value Convert(const FieldType& type, const json& value) {
        switch (type.kind) {
            case FieldKind::Bool:
                if (!value.is_boolean()) {
                    Expected("true or false", value);
                }
                return {value.get<bool>()};
            case FieldKind::Int: {
                if (value.is_number_integer()) {
                    // Read as 64 bits so that the range can be tested before narrowing: 3000000000
                    // does not fit, and goes on to the error below.
                    const auto wide = value.get<std::int64_t>();
                    if (wide >= INT32_MIN && wide <= INT32_MAX) {
                        return {static_cast<int>(wide)};
                    }
                } else if (value.is_number_float()) {
                    // A whole number written with a point or an exponent still counts, so 3.0
                    // gives 3, while 3.5 goes on to the error.
                    const double d = value.get<double>();
                    if (d == static_cast<double>(static_cast<std::int64_t>(d)) && d >= INT32_MIN &&
                        d <= INT32_MAX) {
                        return {static_cast<int>(d)};
                    }
                }
                Expected("a 32-bit integer", value);
            }
            case FieldKind::Float:
                return {Number(value, "a number")};
            case FieldKind::String:
                if (!value.is_string()) {
                    Expected("a string", value);
                }
                return {value.get<std::string>()};
            case FieldKind::Vector2:
                if (!value.is_array() || value.size() != 2) {
                    Expected("[x, y]", value);
                }
                return {Vec2(Number(value[0], "[x, y]"), Number(value[1], "[x, y]"))};
            case FieldKind::Vector3:
                return {ReadVec3(value, "[x, y, z]")};
            case FieldKind::Rotation:
                return {Euler(ReadVec3(value, "Euler degrees [x, y, z]"))};
            case FieldKind::Color:
                return {ReadColor(value)};
            // Takes a value's name or its integer. The integer is kept without being looked up
            // among the listed values, and unlike an Int field this one refuses 3.0.
            case FieldKind::Enum: {
                const EnumInfo& info = *type.enumInfo;
                if (value.is_string()) {
                    if (auto v = info.ValueOf(value.get<std::string>())) {
                        return {*v};
                    }
                    // Lists the names the enum does have, separated by commas, so that the message
                    // shows what could be written instead.
                    std::string names;
                    for (const auto& [n, v] : info.values) {
                        names += (names.empty() ? "" : ", ") + n;
                    }
                    Fail("'" + value.get<std::string>() + "' is not a value of " + info.name +
                         " (" + names + ")");
                }
                if (value.is_number_integer()) {
                    const auto wide = value.get<std::int64_t>();
                    if (wide >= INT32_MIN && wide <= INT32_MAX) {
                        return {static_cast<int>(wide)};
                    }
                }
                Expected("a value name of " + info.name + " or an integer", value);
            }
            case FieldKind::ObjectRef:
            case FieldKind::TransformRef:
                // Null leaves the Value at monostate, the empty reference. Both kinds are stored
                // as the index of an object.
                if (value.is_null()) {
                    return {};
                }
                if (!value.is_string()) {
                    Expected("a path to an object of the file, or null", value);
                }
                return {ObjectIndex{ResolveOrFail(value.get<std::string>())}};
            case FieldKind::ComponentRef:
                return ReadComponentRef(type, value);
            case FieldKind::List: {
                if (!value.is_array()) {
                    Expected("a list", value);
                }
                ValueList list;
                list.reserve(value.size());
                // Elements add their position to the context, so a fault is reported as field
                // 'f'[2], or 'f'[2][0] in a nested list. The old context is put back for whatever
                // is read next.
                const std::string outer = context_;
                for (std::size_t i = 0; i < value.size(); ++i) {
                    context_ = outer + "[" + std::to_string(i) + "]";
                    list.push_back(Convert(*type.element, value[i]));
                }
                context_ = outer;
                return {std::move(list)};
            }
        }
        // Reached only by a kind that has no case above.
        Fail("unsupported field");
    }

    Color ReadColor(const json& value) {
        const std::string what =
            "a colour: [r, g, b], [r, g, b, a], \"#rrggbb\", \"#rrggbbaa\" or a name";
        // List channels are passed on as read, without the division by 255 that hex digits get:
        // full red is [1, 0, 0] or "#ff0000". Alpha is 1 when left out.
        if (value.is_array() && (value.size() == 3 || value.size() == 4)) {
            return Color(Number(value[0], what), Number(value[1], what), Number(value[2], what),
                         value.size() == 4 ? Number(value[3], what) : 1.0f);
        }
        if (value.is_string()) {
            const std::string text = value.get<std::string>();
            // Text that is no valid hex colour is tried as a name, and only when both attempts
            // fail is the full list of forms reported.
            if (auto c = ParseHex(text)) {
                return *c;
            }
            if (auto c = Color::FromName(text)) {
                return *c;
            }
        }
        Expected(what, value);
    }

    // Used for field references, which are read when all objects are known, so unlike a parent the
    // target may be later in the file or the object itself.
    std::int32_t ResolveOrFail(const std::string& path) {
        const std::int32_t found = Resolve(path);
        if (found < 0) {
            Fail("no object '" + path + "' in the file");
        }
        return found;
    }

    // Finds a component by the object it sits on. A plain path takes the first component the field
    // accepts; the object form can also name a type, which narrows the choice when several would
    // fit.
    Value ReadComponentRef(const FieldType& type, const json& value) {
        if (value.is_null()) {
            return {};
        }
        std::string path;
        const TypeInfo* wanted = nullptr;
        if (value.is_string()) {
            path = value.get<std::string>();
        } else if (value.is_object()) {
            auto object = value.find("object");
            auto component = value.find("component");
            if (object == value.end() || !object->is_string()) {
                Fail("expected {\"object\": path, \"component\": type} or a path");
            }
            path = object->get<std::string>();
            if (component != value.end()) {
                if (!component->is_string()) {
                    Expected("a component type name", *component);
                }
                // Looked up before the search, so a type that does not exist gets its own message
                // and is not reported as absent from the object.
                wanted = TypeRegistry::Find(component->get<std::string>());
                if (!wanted) {
                    Fail("unknown component type '" + component->get<std::string>() + "'");
                }
            }
            for (const auto& [key, v] : value.items()) {
                if (key != "object" && key != "component") {
                    Fail("unknown key \"" + key + "\" in a component reference");
                }
            }
        } else {
            Expected(
                "a path to an object of the file, {\"object\": path, \"component\": type}, or null",
                value);
        }
        const std::int32_t target = ResolveOrFail(path);
        const auto& components = data_->objects[static_cast<std::size_t>(target)].components;
        for (std::size_t c = 0; c < components.size(); ++c) {
            const TypeInfo* candidate = components[c].type;
            // The named type must be the component's own type; one derived from it does not match.
            if (wanted && candidate != wanted) {
                continue;
            }
            // No component has been built yet, so the type's prototype is tested against the
            // field. This applies to a named type too, which may exist on the object and still not
            // suit the field.
            if (type.accepts(candidate->prototype())) {
                return {ComponentIndex{target, static_cast<std::int32_t>(c)}};
            }
        }
        // The field's own type may not be registered, and the message then falls back to a general
        // wording.
        const TypeInfo* targetType = TypeRegistry::Find(type.target);
        const std::string targetName =
            targetType ? targetType->name() : std::string("component of the field's type");
        Fail("object '" + path + "' has no " +
             (wanted ? "'" + wanted->name() + "' that is a " + targetName : targetName));
    }

    // A reference, not a copy: the string passed to the constructor must outlive the Reader.
    const std::string& source_;
    bool singleRoot_;
    // The place being read, as the middle part of an error message; empty until the first object.
    std::string context_;
    std::unique_ptr<TemplateData> data_;
    // Full path of each object by index, used for messages and to build the paths of its children.
    std::vector<std::string> paths_;
    // Indices of each object's direct children in file order; with roots_ this is the tree that
    // Resolve walks.
    std::vector<std::vector<std::int32_t>> children_;
    std::vector<std::int32_t> roots_;
};

}  // namespace

// The border where the exceptions used inside become an error text. On failure it returns null and
// sets `error`; on success `error` is left untouched. Exceptions other than the two caught here
// pass through to the caller.
std::unique_ptr<TemplateData> ReadTemplate(std::string_view text, const std::string& source,
                                           bool singleRoot, std::string& error) {
    // Declared outside the try so that its context can still be read in the handlers.
    Reader reader(source, singleRoot);
    try {
        return reader.Read(text);
    } catch (const ReadError& e) {
        error =
            source + ": " + (reader.context().empty() ? "" : reader.context() + ": ") + e.message;
    } catch (const json::exception& e) {
        // Covers what the JSON library throws itself, for instance when a value is asked for as a
        // type it does not have; the library's text then stands in place of "expected ..., got
        // ...".
        error = source + ": " + reader.context() + ": " + e.what();
    }
    return nullptr;
}

}  // namespace engine::detail
