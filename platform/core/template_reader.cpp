// Reads scene and template files (JSON) into TemplateData. The format is docs/data-formats.md.
// Every error names the file, the object (by its path in the file), the component and the field.
#include <charconv>
#include <string>
#include <unordered_map>

#include "platform/core/detail/template_data.h"
#include "platform/core/json/json_document.h"
#include "platform/core/text.h"

namespace engine::detail {
namespace {

using json::Type;
using JsonValue = json::Value;

// Carries a fault out of the nested readers to ReadTemplate, which adds where it was found.
class ReadError : public Error {
public:
    using Error::Error;
};

// A name or key from the file, as error messages show it: cut and escaped.
std::string Name(std::string_view text) {
    // The limit counts characters, not bytes, so a very long name from the file cannot swamp the
    // message.
    return Quoted(text, 80, '\'');
}

// Words for the value that was found, to follow "got" in a message. Scalars show their value and
// strings are cut at 40 characters, while a list shows only its length, so [1, 2] becomes "a list
// of 2" however large its elements are.
std::string Kind(const JsonValue& value) {
    switch (value.type()) {
        case Type::Null:
            return "null";
        case Type::Bool:
            return value.asBool() ? "true" : "false";
        case Type::Int:
            return "the number " + std::to_string(value.asInt());
        case Type::Float: {
            char buffer[32];
            // to_chars writes no terminator, so the string is built from the range that ends at
            // `end`. On an error that range is made empty.
            auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value.asDouble());
            return "the number " + std::string(buffer, ec == std::errc() ? end : buffer);
        }
        case Type::String:
            return "the string " + Quoted(value.asString(), 40);
        case Type::Array:
            return "a list of " + std::to_string(value.size());
        case Type::Object:
            return "an object";
    }
    return "a value of another kind";
}

// Being noreturn, this lets functions such as Convert and ReadColor end in a failing call without
// returning a value. ReadTemplate catches ReadError alone, so an exception of another type passes
// through it to the caller.
[[noreturn]] void Fail(std::string message) {
    throw ReadError(message);
}

[[noreturn]] void Expected(const std::string& what, const JsonValue& got) {
    Fail("expected " + what + ", got " + Kind(got));
}

// `what` describes the whole value that was wanted, not one element: for a position of [1, "a", 2]
// the message asks for [x, y, z] and then reports the string "a".
float Number(const JsonValue& value, const char* what) {
    if (!value.isNumber()) {
        Expected(what, value);
    }
    return static_cast<float>(value.asDouble());
}

Vec3 ReadVec3(const JsonValue& value, const char* what) {
    // The size is tested before the walk, so each Next below has an element to return. The braces
    // in the return evaluate left to right, which makes the first bad element the one reported.
    if (!value.isArray() || value.size() != 3) {
        Expected(what, value);
    }
    const JsonValue x = value.First(), y = x.Next(), z = y.Next();
    return {Number(x, what), Number(y, what), Number(z, what)};
}

// Gives nullopt for anything that is not "#rrggbb" or "#rrggbbaa" instead of failing, so that
// ReadColor can go on to try the text as a colour name.
std::optional<Color> ParseHex(std::string_view text) {
    if (text.empty() || text.front() != '#' || (text.size() != 7 && text.size() != 9)) {
        return std::nullopt;
    }
    // Alpha starts opaque and is overwritten only by the nine-character form.
    float channels[4] = {0, 0, 0, 1};
    // The digit pairs start at 1, 3, 5 and 7, and i / 2 turns these into channels 0 to 3. For
    // "#ff8000" the loop stops after i = 5, having stored 1, 128 / 255 (about 0.502) and 0.
    for (std::size_t i = 1; i + 1 < text.size(); i += 2) {
        unsigned byte = 0;
        auto [end, ec] = std::from_chars(text.data() + i, text.data() + i + 2, byte, 16);
        // from_chars succeeds as soon as it has read one digit, so "1g" would pass as 1 without
        // the test that both characters were used.
        if (ec != std::errc() || end != text.data() + i + 2) {
            return std::nullopt;
        }
        channels[i / 2] = static_cast<float>(byte) / 255.0f;
    }
    return Color(channels[0], channels[1], channels[2], channels[3]);
}

// Builds one TemplateData from one JSON text. While it works it keeps its position (object,
// component, field, list indices) in members; a nested reader just throws, and Context later turns
// those members into text. Each step must therefore set its position before it can fail and clear
// it when done. An instance serves a single Read, because the result is moved out and the path
// tables are not reset.
class Reader {
public:
    Reader(const std::string& source, bool singleRoot) : source_(source), singleRoot_(singleRoot) {}

    // Runs three passes over the objects: names, parents and transforms, then component types,
    // then field values. Fields come last because a reference may point to any object of the file,
    // including a later one, and a component reference needs the target's component list to be
    // complete.
    std::unique_ptr<TemplateData> Read(std::string_view text) {
        json::Document document;
        if (const Result<> parsed = document.Parse(text); !parsed) {
            Fail("not JSON (" + parsed.error() + ")");
        }
        const JsonValue top = document.root();
        if (!top.isObject()) {
            Expected("an object with \"objects\"", top);
        }
        // Unknown keys are errors here and in the nested objects, so a misspelt key is reported
        // rather than silently ignored.
        for (JsonValue member = top.First(); member; member = member.Next()) {
            if (member.key() != "objects") {
                Fail("unknown key " + Quoted(member.key()) + " at the top level");
            }
        }
        const JsonValue objects = top.Find("objects");
        if (!objects || !objects.isArray()) {
            Fail("expected a list \"objects\" at the top level");
        }
        data_ = std::make_unique<TemplateData>();
        data_->source = source_;
        data_->objects.reserve(objects.size());
        // Keeps the JSON entries for the later passes. ReadObject either adds exactly one object
        // or throws, so entries[i] always describes data_->objects[i].
        std::vector<JsonValue> entries;
        entries.reserve(objects.size());
        for (JsonValue entry = objects.First(); entry; entry = entry.Next()) {
            entries.push_back(entry);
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
                    // Points Context at the second root. All paths are known by now, so the
                    // message shows its path instead of the last object read.
                    object_ = static_cast<std::int32_t>(i);
                    Fail("a template has one root object; this is a second one");
                }
            }
        }
        for (std::size_t i = 0; i < entries.size(); ++i) {
            object_ = static_cast<std::int32_t>(i);
            ReadComponentTypes(i, entries[i]);
        }
        for (std::size_t i = 0; i < entries.size(); ++i) {
            object_ = static_cast<std::int32_t>(i);
            ReadFields(i, entries[i]);
        }
        // data_ is a member, not a local, so it has to be moved explicitly; a plain return would
        // try to copy the unique_ptr.
        return std::move(data_);
    }

    // Where the reader was when it failed: "object 'A/B': component 'T': field 'f'[2]".
    std::string Context() const {
        // Runs after the exception has unwound Read, when the JSON document is already destroyed.
        // Everything used here must be owned by the reader or the type registry; a view into the
        // document would dangle.
        std::string context;
        // An object has an entry in paths_ once ReadObject has finished it. Before that its
        // pending name is used, and without even a name its position, counted from 1: a third
        // entry that is a number is reported as "object #3".
        if (object_ >= 0 && static_cast<std::size_t>(object_) < paths_.size()) {
            context = "object " + Name(paths_[static_cast<std::size_t>(object_)]);
        } else if (!pendingName_.empty()) {
            context = "object " + Name(pendingName_);
        } else if (object_ >= 0) {
            context = "object #" + std::to_string(object_ + 1);
        }
        if (component_) {
            context += ": component " + Name(component_->name());
        }
        if (!field_.empty()) {
            context += ": field " + Name(field_);
            for (std::size_t index : listIndices_) {
                context += "[" + std::to_string(index) + "]";
            }
        }
        return context;
    }

private:
    // First pass for one object: checks its keys and stores everything but the components. The
    // name and parent are looked up first, whatever their order in the file, because the other
    // errors quote the resulting path.
    void ReadObject(const JsonValue& entry) {
        const std::size_t index = data_->objects.size();
        object_ = static_cast<std::int32_t>(index);
        // Drops the previous object's name, which an error about this entry would otherwise show.
        pendingName_.clear();
        if (!entry.isObject()) {
            Expected("an object", entry);
        }
        ObjectData object;
        const JsonValue name = entry.Find("name");
        if (!name || !name.isString()) {
            Fail("expected a \"name\" string");
        }
        object.name = std::string(name.asString());
        // Until the parent is resolved the bare name must do, so a bad parent is reported under
        // "B" and a later bad key under "A/B".
        pendingName_ = object.name;
        std::string path = object.name;
        if (const JsonValue parent = entry.Find("parent"); parent && !parent.isNull()) {
            if (!parent.isString()) {
                Expected("a \"parent\" path", parent);
            }
            // byPath_ holds only the objects read so far, so this accepts earlier objects alone.
            // That rules out cycles and an object being its own parent, and guarantees that a
            // parent's index is lower than its child's.
            const std::int32_t found = Resolve(parent.asString());
            if (found < 0) {
                Fail("parent " + Name(parent.asString()) + " is not an earlier object of the file");
            }
            object.parent = found;
            path = paths_[static_cast<std::size_t>(found)] + "/" + object.name;
        }
        pendingName_ = path;
        for (JsonValue member = entry.First(); member; member = member.Next()) {
            const std::string_view key = member.key();
            // The first two are handled above; "components" waits for the later passes.
            if (key == "name" || key == "parent" || key == "components") {
                continue;
            } else if (key == "tag") {
                if (!member.isString()) {
                    Expected("a \"tag\" string", member);
                }
                object.tag = std::string(member.asString());
            } else if (key == "layer") {
                if (!member.isInt()) {
                    Expected("an integer \"layer\"", member);
                }
                object.layer = static_cast<int>(member.asInt());
            } else if (key == "active") {
                if (!member.isBool()) {
                    Expected("true or false for \"active\"", member);
                }
                object.active = member.asBool();
            } else if (key == "transform") {
                ReadTransform(member, object);
            } else {
                Fail("unknown key " + Quoted(key));
            }
        }
        data_->objects.push_back(std::move(object));
        // The first object with a path is the one that path names.
        byPath_.try_emplace(path, static_cast<std::int32_t>(index));
        // Every object gets a path here, even one whose path is a duplicate, which keeps paths_ in
        // step with data_->objects. The move must come after byPath_ has taken its copy.
        paths_.push_back(std::move(path));
    }

    // Keys that are absent leave the object's position, rotation or scale at its initial value.
    void ReadTransform(const JsonValue& value, ObjectData& object) {
        if (!value.isObject()) {
            Expected("a \"transform\" object", value);
        }
        for (JsonValue member = value.First(); member; member = member.Next()) {
            const std::string_view key = member.key();
            if (key == "position") {
                object.position = ReadVec3(member, "[x, y, z] for \"position\"");
            } else if (key == "rotation") {
                object.rotation =
                    Euler(ReadVec3(member, "Euler degrees [x, y, z] for \"rotation\""));
            } else if (key == "scale") {
                object.scale = ReadVec3(member, "[x, y, z] for \"scale\"");
            } else {
                Fail("unknown key " + Quoted(key) + " in \"transform\"");
            }
        }
    }

    // Gives -1 for an unknown path. Matching is exact and uses the full path from the root, so "B"
    // does not find "A/B".
    std::int32_t Resolve(std::string_view path) const {
        auto it = byPath_.find(path);
        return it == byPath_.end() ? -1 : it->second;
    }

    // Second pass: records the type and enabled state of each component, in file order. Fields are
    // left empty, since a reference among them may need the components of an object not yet
    // visited.
    void ReadComponentTypes(std::size_t index, const JsonValue& entry) {
        const JsonValue components = entry.Find("components");
        if (!components || components.isNull()) {
            return;
        }
        if (!components.isArray()) {
            Expected("a list \"components\"", components);
        }
        ObjectData& object = data_->objects[index];
        object.components.reserve(components.size());
        for (JsonValue c = components.First(); c; c = c.Next()) {
            if (!c.isObject()) {
                Expected("a component object", c);
            }
            const JsonValue type = c.Find("type");
            if (!type || !type.isString()) {
                Fail("a component without a \"type\" string");
            }
            const TypeInfo* info = TypeRegistry::Find(type.asString());
            if (!info) {
                Fail("unknown component type " + Name(type.asString()));
            }
            // Set before the next check so that its message names the type. Errors above this line
            // can name only the object.
            component_ = info;
            if (!info->canCreate()) {
                Fail("the type cannot be created (it is abstract)");
            }
            ComponentData data{info, true, {}};
            for (JsonValue member = c.First(); member; member = member.Next()) {
                const std::string_view key = member.key();
                // "fields" is passed over here and read by ReadFields once every object has its
                // components.
                if (key == "type" || key == "fields") {
                    continue;
                }
                if (key == "enabled") {
                    if (!member.isBool()) {
                        Expected("true or false for \"enabled\"", member);
                    }
                    data.enabled = member.asBool();
                } else {
                    Fail("unknown key " + Quoted(key) + " (fields go in \"fields\")");
                }
            }
            object.components.push_back(std::move(data));
            // Cleared so that an error in the next entry, before its type is known, is not blamed
            // on this component.
            component_ = nullptr;
        }
    }

    // Third pass: fills the fields of the components that ReadComponentTypes created. It relies on
    // that pass for the check that "components" is a list of objects, and repeats only the test
    // for an absent or null list.
    void ReadFields(std::size_t index, const JsonValue& entry) {
        const JsonValue components = entry.Find("components");
        if (!components || components.isNull()) {
            return;
        }
        ObjectData& object = data_->objects[index];
        std::size_t c = 0;
        for (JsonValue component = components.First(); component;
             component = component.Next(), ++c) {
            // The previous pass added one ComponentData for each list entry, so counting along
            // with the JSON walk finds the matching one.
            ComponentData& data = object.components[c];
            component_ = data.type;
            const JsonValue fields = component.Find("fields");
            if (fields && !fields.isNull()) {
                if (!fields.isObject()) {
                    Expected("a \"fields\" object", fields);
                }
                data.fields.reserve(fields.size());
                for (JsonValue member = fields.First(); member; member = member.Next()) {
                    const FieldInfo* field = data.type->FindField(member.key());
                    if (!field) {
                        Fail("unknown field " + Name(member.key()));
                    }
                    field_ = field->name;  // the registry outlives the document
                    data.fields.push_back({field, Convert(field->type, member)});
                    // Reached only when Convert succeeds; on a failure the name stays set for
                    // Context.
                    field_ = {};
                }
            }
            component_ = nullptr;
        }
    }

    static bool FitsInt32(std::int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

    // Turns a JSON value into the Value for a field of the given type, calling itself for list
    // elements. References become indices into the file's objects, not pointers. Every path
    // returns a value or throws.
    Value Convert(const FieldType& type, const JsonValue& value) {
        switch (type.kind) {
            case FieldKind::Bool:
                if (!value.isBool()) {
                    Expected("true or false", value);
                }
                return {value.asBool()};
            case FieldKind::Int: {
                if (value.isInt() && FitsInt32(value.asInt())) {
                    return {static_cast<int>(value.asInt())};
                }
                // A number written with a fraction part is accepted if it is whole: 3.0 gives 3,
                // while 2.5 becomes 2 when cast, no longer compares equal and is refused. The
                // range is tested first because casting an out-of-range double to an integer is
                // undefined.
                if (value.type() == Type::Float) {
                    const double d = value.asDouble();
                    if (d >= INT32_MIN && d <= INT32_MAX &&
                        d == static_cast<double>(static_cast<std::int64_t>(d))) {
                        return {static_cast<int>(d)};
                    }
                }
                Expected("a 32-bit integer", value);
            }
            case FieldKind::Float:
                return {Number(value, "a number")};
            case FieldKind::String:
                if (!value.isString()) {
                    Expected("a string", value);
                }
                return {std::string(value.asString())};
            case FieldKind::Vector2: {
                if (!value.isArray() || value.size() != 2) {
                    Expected("[x, y]", value);
                }
                const JsonValue x = value.First(), y = x.Next();
                return {Vec2(Number(x, "[x, y]"), Number(y, "[x, y]"))};
            }
            case FieldKind::Vector3:
                return {ReadVec3(value, "[x, y, z]")};
            case FieldKind::Rotation:
                return {Euler(ReadVec3(value, "Euler degrees [x, y, z]"))};
            case FieldKind::Color:
                return {ReadColor(value)};
            case FieldKind::Enum: {
                const EnumInfo& info = *type.enumInfo;
                if (value.isString()) {
                    if (auto v = info.ValueOf(value.asString())) {
                        return {*v};
                    }
                    // Lists the known names in the message, so the reader of the error sees what
                    // could have been written.
                    std::string names;
                    for (const auto& [n, v] : info.values) {
                        names += (names.empty() ? "" : ", ") + n;
                    }
                    Fail(Name(value.asString()) + " is not a value of " + info.name + " (" + names +
                         ")");
                }
                // An integer is stored as given, without being looked up among the named values.
                if (value.isInt() && FitsInt32(value.asInt())) {
                    return {static_cast<int>(value.asInt())};
                }
                Expected("a value name of " + info.name + " or an integer", value);
            }
            case FieldKind::ObjectRef:
            case FieldKind::TransformRef:
                if (value.isNull()) {
                    return {};
                }
                if (!value.isString()) {
                    Expected("a path to an object of the file, or null", value);
                }
                return {ObjectIndex{ResolveOrFail(value.asString())}};
            case FieldKind::ComponentRef:
                return ReadComponentRef(type, value);
            case FieldKind::List: {
                if (!value.isArray()) {
                    Expected("a list", value);
                }
                ValueList list;
                list.reserve(value.size());
                // One entry for each level of nesting. Because it is advanced only after an
                // element has converted, a failure leaves it at the faulty element: a bad third
                // element is shown as [2], and in a list of lists as [1][2].
                listIndices_.push_back(0);
                for (JsonValue element = value.First(); element; element = element.Next()) {
                    list.push_back(Convert(*type.element, element));
                    ++listIndices_.back();
                }
                listIndices_.pop_back();
                return {std::move(list)};
            }
        }
        // Reached only for a kind that has no case above.
        Fail("unsupported field");
    }

    // Tries the forms in turn: a list of numbers, hex digits, then a name. List channels are used
    // as written, not divided by 255 as hex ones are.
    Color ReadColor(const JsonValue& value) {
        static constexpr const char* kWhat =
            "a colour: [r, g, b], [r, g, b, a], \"#rrggbb\", \"#rrggbbaa\" or a colour name";
        if (value.isArray() && (value.size() == 3 || value.size() == 4)) {
            // With three elements `a` tests false, and the colour becomes opaque: [1, 0.5, 0]
            // gives alpha 1.
            const JsonValue r = value.First(), g = r.Next(), b = g.Next(), a = b.Next();
            return Color(Number(r, kWhat), Number(g, kWhat), Number(b, kWhat),
                         a ? Number(a, kWhat) : 1.0f);
        }
        if (value.isString()) {
            if (auto c = ParseHex(value.asString())) {
                return *c;
            }
            if (auto c = Color::FromName(value.asString())) {
                return *c;
            }
        }
        Expected(kWhat, value);
    }

    std::int32_t ResolveOrFail(std::string_view path) const {
        const std::int32_t found = Resolve(path);
        if (found < 0) {
            Fail("no object " + Name(path) + " in the file");
        }
        return found;
    }

    // Finds the component a reference means and returns the index of its object and its index
    // within that object. A bare path takes the first component the field's type accepts; the
    // object form can narrow this with "component". It reads component types of any object, so it
    // may run only after ReadComponentTypes has covered them all.
    Value ReadComponentRef(const FieldType& type, const JsonValue& value) {
        if (value.isNull()) {
            return {};
        }
        std::string_view path;
        const TypeInfo* wanted = nullptr;
        if (value.isString()) {
            path = value.asString();
        } else if (value.isObject()) {
            for (JsonValue member = value.First(); member; member = member.Next()) {
                if (member.key() != "object" && member.key() != "component") {
                    Fail("unknown key " + Quoted(member.key()) + " in a component reference");
                }
            }
            const JsonValue object = value.Find("object");
            if (!object || !object.isString()) {
                Fail("expected {\"object\": path, \"component\": type} or a path");
            }
            path = object.asString();
            if (const JsonValue component = value.Find("component")) {
                if (!component.isString()) {
                    Expected("a component type name", component);
                }
                wanted = TypeRegistry::Find(component.asString());
                if (!wanted) {
                    Fail("unknown component type " + Name(component.asString()));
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
            // A named type must match exactly; a component of a type derived from it is passed
            // over.
            if (wanted && candidate != wanted) {
                continue;
            }
            // The prototype stands in for the real component, which does not exist yet while the
            // file is being read.
            if (type.accepts(candidate->prototype())) {
                return {ComponentIndex{target, static_cast<std::int32_t>(c)}};
            }
        }
        // Looked up only to word the error; a target the registry does not know gets a general
        // phrase instead.
        const TypeInfo* targetType = TypeRegistry::Find(type.target);
        const std::string targetName =
            targetType ? targetType->name() : std::string("component of the field's type");
        Fail("object " + Name(path) + " has no " +
             (wanted ? "'" + wanted->name() + "' that is a " + targetName : targetName));
    }

    // A reference, so the caller's string must outlive the reader, as ReadTemplate's parameter
    // does.
    const std::string& source_;
    bool singleRoot_;
    std::unique_ptr<TemplateData> data_;
    std::vector<std::string> paths_;
    // With is_transparent here and in std::equal_to<>, byPath_ can be searched by string_view
    // without building a std::string for each lookup.
    struct PathHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    std::unordered_map<std::string, std::int32_t, PathHash, std::equal_to<>> byPath_;
    // Error context, turned into text only on failure.
    std::int32_t object_ = -1;
    std::string pendingName_;
    const TypeInfo* component_ = nullptr;
    // A view without its own copy, so it may refer only to names in the registry, never to a key
    // of the JSON document.
    std::string_view field_;
    std::vector<std::size_t> listIndices_;
};

}  // namespace

Result<std::unique_ptr<TemplateData>> ReadTemplate(std::string_view text, const std::string& source,
                                                   bool singleRoot) {
    // Declared outside the try block so that the reader, and the position it holds, is still alive
    // in the handler.
    Reader reader(source, singleRoot);
    try {
        return reader.Read(text);
    } catch (const ReadError& e) {
        const std::string context = reader.Context();
        // Joins source, position and fault, as in "a.json: object 'A/B': component 'T': field
        // 'f'[2]: expected a number, got null". The position is left out for faults at the top
        // level of the file.
        return Failure{source + ": " + (context.empty() ? "" : context + ": ") + e.what()};
    }
}

}  // namespace engine::detail
