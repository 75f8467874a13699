// Reading and checking animator controller files. Every rule of docs/data-formats.md that a file
// can break is checked here, so that a controller which loads is one the playback can trust.
#include "platform/anim/controller.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "platform/anim/detail/slerp.h"
#include "platform/core/json/json_document.h"
#include "platform/core/text.h"

namespace engine {

namespace {

using Json = detail::json::Value;

// Carries a finished message ("file: item: problem") out of the nested readers.
class FormatError : public Error {
public:
    using Error::Error;
};

// Typed access to JSON values. A failed check throws through Fail, so callers use the results
// without testing them. The item argument says where in the file the value sits.
class Reader {
public:
    explicit Reader(std::string_view fileName) : file_(fileName) {}

    // Joins file, item and problem: for file "door.json", item "state 2" and problem "must be an
    // object" the text is "door.json: state 2: must be an object". An empty item, used for the
    // root, is left out along with its colon.
    [[noreturn]] void Fail(const std::string& item, const std::string& problem) const {
        std::string message = file_;
        if (!item.empty()) {
            message += ": " + item;
        }
        message += ": " + problem;
        throw FormatError(message);
    }

    Json Object(const Json& value, const std::string& item) const {
        if (!value.isObject()) {
            Fail(item, "must be an object");
        }
        return value;
    }

    // Rejecting unknown fields turns a misspelt optional field into an error; otherwise the item
    // would quietly keep its default.
    void AllowFields(const Json& object, const std::string& item,
                     std::initializer_list<std::string_view> allowed) const {
        for (const Json& member : object) {
            if (std::find(allowed.begin(), allowed.end(), member.key()) == allowed.end()) {
                Fail(item, "unknown field " + engine::Quoted(member.key()));
            }
        }
    }

    // The member, or an empty value.
    Json Optional(const Json& object, const char* field) const { return object.Find(field); }

    Json Required(const Json& object, const char* field, const std::string& item) const {
        const Json value = Optional(object, field);
        if (!value) {
            Fail(item, std::string("missing field \"") + field + "\"");
        }
        return value;
    }

    std::string String(const Json& value, const std::string& item, const char* field) const {
        if (!value.isString()) {
            Fail(item, std::string("\"") + field + "\" must be a string");
        }
        return std::string(value.asString());
    }

    std::string Name(const Json& object, const std::string& item) const {
        std::string name = String(Required(object, "name", item), item, "name");
        if (name.empty()) {
            Fail(item, "\"name\" must not be empty");
        }
        return name;
    }

    float Number(const Json& value, const std::string& item, const char* field) const {
        if (!value.isNumber()) {
            Fail(item, std::string("\"") + field + "\" must be a number");
        }
        // The limit lies just under the largest float, about 3.4e38, so the cast below cannot
        // overflow. A value such as 1e39 is finite as a double but is refused here.
        double number = value.asDouble();
        if (!std::isfinite(number) || std::fabs(number) > 3.0e38) {
            Fail(item, std::string("\"") + field + "\" must be a finite number");
        }
        return static_cast<float>(number);
    }

    float NonNegative(const Json& value, const std::string& item, const char* field) const {
        float number = Number(value, item, field);
        if (number < 0.0f) {
            Fail(item, std::string("\"") + field + "\" must not be negative");
        }
        return number;
    }

    bool Bool(const Json& value, const std::string& item, const char* field) const {
        if (!value.isBool()) {
            Fail(item, std::string("\"") + field + "\" must be true or false");
        }
        return value.asBool();
    }

    Json Array(const Json& value, const std::string& item, const char* field) const {
        if (!value.isArray()) {
            Fail(item, std::string("\"") + field + "\" must be an array");
        }
        return value;
    }

private:
    std::string file_;
};

std::string Named(std::string_view kind, std::string_view name) {
    return std::string(kind) + " " + engine::Quoted(name);
}

// Reads and checks a controller; throws FormatError on the first fault.
class ControllerReader {
public:
    // Fills the controller in place, because later items look up earlier ones by index. After a
    // throw it is left half filled, and the caller must discard it.
    ControllerReader(std::string_view fileName, AnimatorController& out)
        : r_(fileName), out_(out) {}

    // The order here is fixed by the lookups, whatever the order in the file: states refer to
    // clips, the default state and transitions refer to states, and conditions refer to
    // parameters.
    void Read(const Json& root) {
        r_.Object(root, "");
        r_.AllowFields(root, "", {"parameters", "clips", "states", "defaultState", "transitions"});
        if (const Json parameters = r_.Optional(root, "parameters")) {
            for (const Json& parameter : r_.Array(parameters, "", "parameters")) {
                ReadParameter(parameter);
            }
        }
        if (const Json clips = r_.Optional(root, "clips")) {
            for (const Json& clip : r_.Array(clips, "", "clips")) {
                ReadClip(clip);
            }
        }
        const Json states = r_.Array(r_.Required(root, "states", ""), "", "states");
        if (states.size() == 0) {
            r_.Fail("", "\"states\" must list at least one state");
        }
        for (const Json& state : states) {
            ReadState(state);
        }
        if (const Json defaultState = r_.Optional(root, "defaultState")) {
            std::string name = r_.String(defaultState, "", "defaultState");
            // FindState gives -1 for an unknown name, but the check below throws in that case, so
            // the value does not reach a finished controller.
            out_.defaultState = out_.FindState(name);
            if (out_.defaultState < 0) {
                r_.Fail("defaultState", "unknown state " + engine::Quoted(name));
            }
        }
        if (const Json transitions = r_.Optional(root, "transitions")) {
            for (const Json& transition : r_.Array(transitions, "", "transitions")) {
                ReadTransition(transition);
            }
        }
    }

private:
    void ReadParameter(const Json& json) {
        // Until the name has been read, the item is called by its one-based position: with two
        // parameters stored, the next is "parameter 3". Clips and states are labelled the same
        // way.
        std::string item = "parameter " + std::to_string(out_.parameters.size() + 1);
        r_.Object(json, item);
        AnimatorParameter parameter;
        parameter.name = r_.Name(json, item);
        item = Named("parameter", parameter.name);
        r_.AllowFields(json, item, {"name", "type", "default"});
        // Tested before the new entry is added, so it cannot match itself. Lookups return the
        // first match, so a second entry of the same name could not be reached.
        if (out_.FindParameter(parameter.name) >= 0) {
            r_.Fail(item, "is declared twice");
        }
        std::string type = r_.String(r_.Required(json, "type", item), item, "type");
        if (type == "bool") {
            parameter.type = AnimatorParameterType::Bool;
        } else if (type == "trigger") {
            parameter.type = AnimatorParameterType::Trigger;
        } else if (type == "int") {
            parameter.type = AnimatorParameterType::Int;
        } else if (type == "float") {
            parameter.type = AnimatorParameterType::Float;
        } else {
            r_.Fail(item,
                    "unknown type " + engine::Quoted(type) + " (bool, trigger, int or float)");
        }
        if (const Json value = r_.Optional(json, "default")) {
            switch (parameter.type) {
                case AnimatorParameterType::Bool:
                    // Defaults of all types share one number field, so true is stored as 1 and
                    // false as 0.
                    parameter.defaultValue = r_.Bool(value, item, "default") ? 1.0f : 0.0f;
                    break;
                case AnimatorParameterType::Trigger:
                    // Fail does not return, so this case cannot run on into the int case below.
                    r_.Fail(item, "a trigger has no \"default\"");
                case AnimatorParameterType::Int:
                    if (!value.isInt()) {
                        r_.Fail(item, "\"default\" must be a whole number");
                    }
                    parameter.defaultValue = r_.Number(value, item, "default");
                    break;
                case AnimatorParameterType::Float:
                    parameter.defaultValue = r_.Number(value, item, "default");
                    break;
            }
        }
        out_.parameters.push_back(std::move(parameter));
    }

    // A linear search that gives -1 for an unknown name; ReadClip uses it to find duplicates and
    // ReadState to resolve the clip.
    int FindClip(std::string_view name) const {
        for (size_t i = 0; i < out_.clips.size(); ++i) {
            if (out_.clips[i].name == name) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    // Returns the path's index in the controller's shared list, adding it on first use, so curves
    // of different clips on one object get the same index. With "body" and "arm" listed, "body"
    // gives 0 and a new "leg" gives 2. An empty path is allowed and means the animator's own
    // object.
    int Binding(const std::string& path, const std::string& item) {
        // Refuses paths with an empty segment, such as "/arm", "arm/" or "body//arm".
        bool malformed = !path.empty() && (path.front() == '/' || path.back() == '/' ||
                                           path.find("//") != std::string::npos);
        if (malformed) {
            r_.Fail(item, "malformed path " + engine::Quoted(path));
        }
        auto it = std::find(out_.paths.begin(), out_.paths.end(), path);
        if (it != out_.paths.end()) {
            return static_cast<int>(it - out_.paths.begin());
        }
        out_.paths.push_back(path);
        return static_cast<int>(out_.paths.size()) - 1;
    }

    // Curves and events are read before the length, because the length is checked against, or
    // derived from, the latest time among them.
    void ReadClip(const Json& json) {
        std::string item = "clip " + std::to_string(out_.clips.size() + 1);
        r_.Object(json, item);
        AnimationClip clip;
        clip.name = r_.Name(json, item);
        item = Named("clip", clip.name);
        r_.AllowFields(json, item, {"name", "length", "loop", "curves", "events"});
        if (FindClip(clip.name) >= 0) {
            r_.Fail(item, "is declared twice");
        }
        if (const Json loop = r_.Optional(json, "loop")) {
            clip.loop = r_.Bool(loop, item, "loop");
        }
        // Raised by ReadCurve and ReadEvent through the reference they receive. With a last key at
        // 0.8 and an event at 1.2 it ends at 1.2: a missing "length" becomes 1.2, and a given
        // length of 1.0 is refused.
        float lastTime = 0.0f;
        if (const Json curves = r_.Optional(json, "curves")) {
            for (const Json& curve : r_.Array(curves, item, "curves")) {
                ReadCurve(curve, clip, item, lastTime);
            }
        }
        if (const Json events = r_.Optional(json, "events")) {
            for (const Json& event : r_.Array(events, item, "events")) {
                ReadEvent(event, clip, item, lastTime);
            }
        }
        if (const Json length = r_.Optional(json, "length")) {
            clip.length = r_.Number(length, item, "length");
            if (clip.length <= 0.0f) {
                r_.Fail(item, "\"length\" must be above 0");
            }
            if (lastTime > clip.length) {
                r_.Fail(item, "a key or event lies after \"length\"");
            }
        } else {
            // A pose (every key at 0) still needs a length for normalized time and exit times.
            clip.length = lastTime > 0.0f ? lastTime : 1.0f;
        }
        // Puts events in time order whatever their order in the file; the stable sort keeps events
        // of equal time in file order. Sorting comes after reading, so the numbers in error
        // messages match the file.
        std::stable_sort(
            clip.events.begin(), clip.events.end(),
            [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
        out_.clips.push_back(std::move(clip));
    }

    // Reads one animated property of one path. Values go into rotations for a rotation and into
    // vectors otherwise, one per entry of times, so the same index finds a key's time and value.
    void ReadCurve(const Json& json, AnimationClip& clip, const std::string& clipItem,
                   float& lastTime) {
        std::string item = clipItem + ": curve " + std::to_string(clip.curves.size() + 1);
        r_.Object(json, item);
        r_.AllowFields(json, item, {"path", "property", "keys"});
        AnimationCurve curve;
        std::string path = r_.String(r_.Required(json, "path", item), item, "path");
        std::string property = r_.String(r_.Required(json, "property", item), item, "property");
        if (property == "position") {
            curve.property = AnimatedProperty::Position;
        } else if (property == "rotation") {
            curve.property = AnimatedProperty::Rotation;
        } else if (property == "scale") {
            curve.property = AnimatedProperty::Scale;
        } else {
            r_.Fail(item, "unknown property " + engine::Quoted(property) +
                              " (position, rotation or scale)");
        }
        curve.binding = Binding(path, item);
        // A channel has room for one curve per clip: IndexChannels would let a second curve for
        // the same path and property replace the first.
        for (const AnimationCurve& other : clip.curves) {
            if (other.binding == curve.binding && other.property == curve.property) {
                r_.Fail(item, engine::Quoted(path) + " " + property + " is keyed twice");
            }
        }
        const Json keys = r_.Array(r_.Required(json, "keys", item), item, "keys");
        if (keys.size() == 0) {
            r_.Fail(item, "\"keys\" must not be empty");
        }
        for (const Json& key : keys) {
            std::string keyItem = item + ": key " + std::to_string(curve.times.size() + 1);
            r_.Object(key, keyItem);
            r_.AllowFields(key, keyItem, {"time", "value"});
            float time = r_.NonNegative(r_.Required(key, "time", keyItem), keyItem, "time");
            // Equal times are refused as well, so the gap between neighbouring keys is above zero
            // and can be divided by.
            if (!curve.times.empty() && time <= curve.times.back()) {
                r_.Fail(keyItem, "times must ascend");
            }
            curve.times.push_back(time);
            lastTime = std::max(lastTime, time);
            const Json value = r_.Array(r_.Required(key, "value", keyItem), keyItem, "value");
            float v[4] = {};
            bool rotation = curve.property == AnimatedProperty::Rotation;
            // Also guards the loop below: v has four places, and no more than four values get past
            // this check.
            bool sizeOk = value.size() == 3 || (rotation && value.size() == 4);
            if (!sizeOk) {
                r_.Fail(keyItem, rotation ? "\"value\" must hold 3 Euler angles in degrees or a "
                                            "quaternion [x, y, z, w]"
                                          : "\"value\" must hold 3 numbers");
            }
            for (std::uint32_t i = 0; i < value.size(); ++i) {
                v[i] = r_.Number(value[i], keyItem, "value");
            }
            if (!rotation) {
                curve.vectors.emplace_back(v[0], v[1], v[2]);
            } else if (value.size() == 3) {
                // Three numbers are Euler angles in degrees, turned into a quaternion here so that
                // the curve holds a single kind of rotation.
                curve.rotations.push_back(Euler(Vec3(v[0], v[1], v[2])));
            } else {
                // The constructor takes w first, while the file lists x, y, z, w: [0, 0, 0, 1]
                // becomes Quat(1, 0, 0, 0), the identity.
                Quat q(v[3], v[0], v[1], v[2]);
                float norm = glm::length(q);
                // Tested before the division below, which brings the rotation to unit length: [0,
                // 0, 0, 2] has norm 2 and is stored with w = 1. A norm near zero has no direction
                // to keep.
                if (norm < 1.0e-6f) {
                    r_.Fail(keyItem, "the quaternion must not be zero");
                }
                curve.rotations.push_back(q / norm);
            }
        }
        clip.curves.push_back(std::move(curve));
    }

    // Reads one event with at most one argument. The function name is not checked against any
    // component here; Animator::Dispatch warns when nothing answers it.
    void ReadEvent(const Json& json, AnimationClip& clip, const std::string& clipItem,
                   float& lastTime) {
        std::string item = clipItem + ": event " + std::to_string(clip.events.size() + 1);
        r_.Object(json, item);
        r_.AllowFields(json, item, {"time", "function", "int", "float", "string"});
        AnimationEvent event;
        event.time = r_.NonNegative(r_.Required(json, "time", item), item, "time");
        // An event after the last key extends a clip that gives no "length", so that it lies
        // within the clip.
        lastTime = std::max(lastTime, event.time);
        event.function = r_.String(r_.Required(json, "function", item), item, "function");
        if (event.function.empty()) {
            r_.Fail(item, "\"function\" must not be empty");
        }
        // Counts the argument fields because each one present overwrites argumentType; without the
        // count, the last of several would win unnoticed.
        int arguments = 0;
        if (const Json value = r_.Optional(json, "int")) {
            if (!value.isInt()) {
                r_.Fail(item, "\"int\" must be a whole number");
            }
            event.argumentType = EventArgumentType::Int;
            event.intArgument = static_cast<int>(value.asInt());
            ++arguments;
        }
        if (const Json value = r_.Optional(json, "float")) {
            event.argumentType = EventArgumentType::Float;
            event.floatArgument = r_.Number(value, item, "float");
            ++arguments;
        }
        if (const Json value = r_.Optional(json, "string")) {
            event.argumentType = EventArgumentType::String;
            event.stringArgument = r_.String(value, item, "string");
            ++arguments;
        }
        if (arguments > 1) {
            r_.Fail(item, "an event takes at most one of \"int\", \"float\" and \"string\"");
        }
        clip.events.push_back(std::move(event));
    }

    // Adds the state without its transitions. ReadTransition attaches those later, once all states
    // can be looked up by name.
    void ReadState(const Json& json) {
        std::string item = "state " + std::to_string(out_.states.size() + 1);
        r_.Object(json, item);
        AnimatorStateDef state;
        state.name = r_.Name(json, item);
        item = Named("state", state.name);
        r_.AllowFields(json, item, {"name", "clip", "speed"});
        // In a transition's "from", StateRef reads "*" as any state, so a state of that name could
        // not be told apart from it.
        if (state.name == "*") {
            r_.Fail(item, "\"*\" stands for any state and cannot name one");
        }
        if (out_.FindState(state.name) >= 0) {
            r_.Fail(item, "is declared twice");
        }
        if (const Json clip = r_.Optional(json, "clip")) {
            std::string name = r_.String(clip, item, "clip");
            state.clip = FindClip(name);
            if (state.clip < 0) {
                r_.Fail(item, "unknown clip " + engine::Quoted(name));
            }
        }
        if (const Json speed = r_.Optional(json, "speed")) {
            state.speed = r_.NonNegative(speed, item, "speed");
        }
        out_.states.push_back(std::move(state));
    }

    // Resolves a state name to its index. A result of -1 can only mean "*", since an unknown name
    // throws. Where "*" is not allowed it goes through the normal lookup and fails there, as no
    // state may carry that name.
    int StateRef(const Json& json, const char* field, const std::string& item, bool allowAny) {
        std::string name = r_.String(r_.Required(json, field, item), item, field);
        if (allowAny && name == "*") {
            return -1;
        }
        int index = out_.FindState(name);
        if (index < 0) {
            r_.Fail(item, std::string("\"") + field + "\": unknown state " + engine::Quoted(name));
        }
        return index;
    }

    void ReadTransition(const Json& json) {
        std::string item = "transition " + std::to_string(out_.transitions.size() + 1);
        r_.Object(json, item);
        r_.AllowFields(
            json, item,
            {"from", "to", "conditions", "exitTime", "duration", "offset", "canTransitionToSelf"});
        AnimatorTransition transition;
        transition.from = StateRef(json, "from", item, true);
        transition.to = StateRef(json, "to", item, false);
        // Adds the two ends to the label for all later messages, for example "transition 3 (* ->
        // run)". The test on from is needed because -1 must not be used as an index.
        item += " (" +
                (transition.from < 0 ? std::string("*") : out_.states[transition.from].name) +
                " -> " + out_.states[transition.to].name + ")";
        if (const Json conditions = r_.Optional(json, "conditions")) {
            for (const Json& condition : r_.Array(conditions, item, "conditions")) {
                transition.conditions.push_back(ReadCondition(
                    condition,
                    item + ": condition " + std::to_string(transition.conditions.size() + 1)));
            }
        }
        if (const Json exitTime = r_.Optional(json, "exitTime")) {
            // An exit time refers to the progress of the source state, and a transition from any
            // state names no such state.
            if (transition.from < 0) {
                r_.Fail(item, "a transition from any state has no \"exitTime\"");
            }
            transition.exitTime = r_.NonNegative(exitTime, item, "exitTime");
        }
        if (const Json duration = r_.Optional(json, "duration")) {
            transition.duration = r_.NonNegative(duration, item, "duration");
        }
        if (const Json offset = r_.Optional(json, "offset")) {
            transition.offset = r_.NonNegative(offset, item, "offset");
            // NonNegative has already set the lower bound, so only the upper one is left to test;
            // exactly 1 is accepted.
            if (transition.offset > 1.0f) {
                r_.Fail(item, "\"offset\" must lie between 0 and 1");
            }
        }
        if (const Json toSelf = r_.Optional(json, "canTransitionToSelf")) {
            if (transition.from >= 0) {
                r_.Fail(item, "\"canTransitionToSelf\" applies to transitions from \"*\" only");
            }
            transition.canTransitionToSelf = r_.Bool(toSelf, item, "canTransitionToSelf");
        }
        // Conditions and exit time are both optional, but one of them has to be there. An
        // "exitTime" of 0 counts as present, because the test is for presence and not for the
        // value.
        if (transition.conditions.empty() && !transition.exitTime) {
            // It would be taken on every frame.
            r_.Fail(item, "needs \"conditions\" or an \"exitTime\"");
        }
        // Taken before the append at the end, when the size equals the new entry's index. The
        // lists hold indexes and not pointers, so they stay valid while the transitions vector
        // grows, and they keep file order.
        int index = static_cast<int>(out_.transitions.size());
        if (transition.from < 0) {
            out_.anyStateTransitions.push_back(index);
        } else {
            out_.states[transition.from].transitions.push_back(index);
        }
        out_.transitions.push_back(std::move(transition));
    }

    // Reads one test on a parameter in two steps: first find the operator field, then check that
    // it suits the parameter's type. An unsuitable operator gets a message saying what the type
    // accepts.
    AnimatorCondition ReadCondition(const Json& json, const std::string& item) {
        r_.Object(json, item);
        r_.AllowFields(json, item, {"parameter", "is", "greater", "less", "equals", "notEquals"});
        std::string name = r_.String(r_.Required(json, "parameter", item), item, "parameter");
        AnimatorCondition condition;
        condition.parameter = out_.FindParameter(name);
        if (condition.parameter < 0) {
            r_.Fail(item, "unknown parameter " + engine::Quoted(name));
        }
        AnimatorParameterType type = out_.parameters[condition.parameter].type;
        static constexpr std::pair<const char*, ConditionOp> kOperators[] = {
            {"is", ConditionOp::If},
            {"greater", ConditionOp::Greater},
            {"less", ConditionOp::Less},
            {"equals", ConditionOp::Equals},
            {"notEquals", ConditionOp::NotEquals},
        };
        const char* found = nullptr;
        // Goes through all operators without stopping at the first one found, so that a second
        // one, such as "greater" together with "less", is reported and not ignored. A range needs
        // two conditions.
        for (const auto& [field, op] : kOperators) {
            const Json value = r_.Optional(json, field);
            if (!value) {
                continue;
            }
            if (found != nullptr) {
                r_.Fail(item,
                        std::string("\"") + found + "\" and \"" + field + "\" cannot be combined");
            }
            found = field;
            condition.op = op;
            if (op == ConditionOp::If) {
                // The operator is If at this point; "is": false turns it into IfNot, so no
                // threshold is needed for a bool.
                if (!r_.Bool(value, item, field)) {
                    condition.op = ConditionOp::IfNot;
                }
            } else {
                // Refuses a fraction for an int: a test such as equals 2.5 could never hold.
                if (type == AnimatorParameterType::Int && !value.isInt()) {
                    r_.Fail(item,
                            std::string("\"") + field + "\" of an int must be a whole number");
                }
                condition.threshold = r_.Number(value, item, field);
            }
        }
        bool fits = false;
        switch (type) {
            case AnimatorParameterType::Trigger:
                // A trigger names no operator at all, so the presence of any operator field makes
                // it unfit.
                fits = found == nullptr;
                break;
            case AnimatorParameterType::Bool:
                // Relies on the order of ConditionOp: If and IfNot must come before the
                // comparisons. The int case below relies on the same order, so "is" on an int
                // gives a value below Greater and is refused. Keep this in mind when adding an
                // operator.
                fits = found != nullptr && condition.op <= ConditionOp::IfNot;
                break;
            case AnimatorParameterType::Int:
                fits = found != nullptr && condition.op >= ConditionOp::Greater;
                break;
            case AnimatorParameterType::Float:
                // Floats take no test for equality, as computed values seldom match exactly.
                fits = condition.op == ConditionOp::Greater || condition.op == ConditionOp::Less;
                fits = fits && found != nullptr;
                break;
        }
        if (!fits) {
            // Indexed by the parameter type's numeric value, so the texts must stay in the order
            // of AnimatorParameterType.
            static constexpr const char* kExpected[] = {
                "a bool takes \"is\": true or false",
                "a trigger takes no comparison",
                "an int takes \"greater\", \"less\", \"equals\" or \"notEquals\"",
                "a float takes \"greater\" or \"less\"",
            };
            r_.Fail(item, Named("parameter", name) + ": " + kExpected[static_cast<int>(type)]);
        }
        if (type == AnimatorParameterType::Trigger) {
            // No operator field was read for a trigger, so the operator is set here: the condition
            // asks for the trigger to be set.
            condition.op = ConditionOp::If;
        }
        return condition;
    }

    Reader r_;
    AnimatorController& out_;
};

// Indexes each clip's curves by channel and works out what each rotation curve holds after its
// last key.
void IndexChannels(AnimatorController& controller) {
    // Must run after all clips are read, since the channel count depends on the complete path list
    // and a clip read later may add paths.
    for (AnimationClip& clip : controller.clips) {
        // Every clip gets a full table, with -1 for the channels it does not animate, so a lookup
        // needs no search through its curves.
        clip.channelCurve.assign(static_cast<size_t>(controller.channelCount()), -1);
        for (size_t i = 0; i < clip.curves.size(); ++i) {
            AnimationCurve& curve = clip.curves[i];
            // Position and scale curves have no rotations and skip this; calling back() on the
            // empty vector would be undefined.
            if (!curve.rotations.empty()) {
                curve.held =
                    detail::ShortestSlerp(curve.rotations.back(), curve.rotations.back(), 0.0f);
            }
            // With three properties, binding 2 and property number 1 give channel 7.
            // Animator::ApplyPose reads its flags in the same layout, so the two must change
            // together.
            int channel = curve.binding * kAnimatedPropertyCount + static_cast<int>(curve.property);
            clip.channelCurve[static_cast<size_t>(channel)] = static_cast<int>(i);
        }
    }
}

}  // namespace

// Exact, case-sensitive match by linear search, -1 for none. Names are unique in a loaded
// controller, so the first match is the only one.
int AnimatorController::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Works like FindParameter. Animator::Play uses it at run time, and the reader uses it for
// duplicates, the default state and transition ends.
int AnimatorController::FindState(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Parses the text, reads it into a new controller, then builds the channel tables. Faults in the
// JSON or in the format come back as a Failure whose message begins with the file name.
Result<std::shared_ptr<const AnimatorController>> ParseAnimatorController(
    std::string_view json, std::string_view fileName) {
    detail::json::Document document;
    if (const Result<> parsed = document.Parse(json); !parsed) {
        return Failure{std::string(fileName) + ": not valid JSON: " + parsed.error()};
    }
    const Json root = document.root();
    auto controller = std::make_shared<AnimatorController>();
    controller->fileName = std::string(fileName);
    // FormatError is private to this file and is turned into a result here. Other exceptions, such
    // as running out of memory, pass through to the caller.
    try {
        ControllerReader(fileName, *controller).Read(root);
    } catch (const FormatError& error) {
        return Failure{error.what()};
    }
    IndexChannels(*controller);
    // Handed out as const, since several animators may share one controller; what changes during
    // play is kept in each animator's own playback.
    return std::shared_ptr<const AnimatorController>(std::move(controller));
}

}  // namespace engine
