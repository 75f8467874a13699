/*
 * Plays the Java side of the Android bridge in C++: a registry of classes whose static fields and
 * methods are functions found by name. A call looks up its function, wraps the arguments in a
 * CallSite that checks their count and kinds, and runs it; an unknown name or a wrong argument
 * throws BridgeError. The registry and the current device live in one state that fills itself on
 * first use, with the null device until another is installed. The standard classes ask for the
 * device at the moment of each call, and a separate counter tracks the handles still open.
 */
#include "platform/bridge/bridge.h"

#include <utility>

#include "platform/bridge/null/null_device.h"
#include "platform/core/statics.h"

namespace engine::bridge {

namespace {

// One for each live Holder and each JavaClass made from a name. It is kept apart from State, so
// that resetting the state does not forget handles that are still held.
int& OpenHandleCount() {
    static int count = 0;
    return count;
}

using Registry = std::map<std::string, std::shared_ptr<const ClassDefinition>, std::less<>>;

// A null device marks a state that is not filled yet; InstallStandard sets it together with the
// standard classes.
struct State {
    Registry classes;
    std::shared_ptr<Device> device;
};

void InstallStandard(State& state, std::shared_ptr<Device> device);

State& Current() {
    static State state;
    // The callback drops every class, those added through RegisterClass included, and starts again
    // from the standard ones on the null device.
    static const StaticReset reset([] {
        state = {};
        InstallStandard(state, nullptr);
    });
    if (!state.device)
        InstallStandard(state, nullptr);
    return state;
}

}  // namespace

// JavaObject ------------------------------------------------------------------------------------

struct JavaObject::Holder {
    // The count follows the Holder and not the peer: two JavaObjects made separately from one peer
    // count as two handles. Copying is deleted so that each increment has exactly one decrement.
    explicit Holder(std::shared_ptr<ObjectPeer> p) : peer(std::move(p)) { ++OpenHandleCount(); }
    ~Holder() { --OpenHandleCount(); }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    std::shared_ptr<ObjectPeer> peer;
};

// A null peer leaves holder_ empty. That is the null object: it counts as no handle, its class
// name is empty and a call on it throws.
JavaObject::JavaObject(std::shared_ptr<ObjectPeer> peer) {
    if (peer)
        holder_ = std::make_shared<Holder>(std::move(peer));
}

std::string JavaObject::className() const {
    return holder_ ? holder_->peer->className() : std::string();
}

JavaValue JavaObject::Call(std::string_view method) const {
    return Call(method, {});
}

JavaValue JavaObject::Call(std::string_view method, const std::vector<JavaValue>& arguments) const {
    if (!holder_)
        throw BridgeError("call of '" + std::string(method) + "' on a null Java object");
    return holder_->peer->Call(method, arguments);
}

ObjectPeer::ObjectPeer(std::string className, std::map<std::string, Method, std::less<>> methods)
    : className_(std::move(className)), methods_(std::move(methods)) {}

JavaValue ObjectPeer::Call(std::string_view method, const Arguments& arguments) {
    // The map's std::less<> compares a string_view directly, so the lookup builds no temporary
    // string.
    const auto found = methods_.find(method);
    if (found == methods_.end())
        throw BridgeError("Java class '" + className_ + "' has no method '" + std::string(method) +
                          "'");
    // The joined name, such as "android.widget.Toast.show", becomes the prefix of any error the
    // CallSite reports.
    return found->second(CallSite(className_ + "." + std::string(method), arguments));
}

JavaObject MakeObject(std::string className, std::map<std::string, Method, std::less<>> methods) {
    return JavaObject(std::make_shared<ObjectPeer>(std::move(className), std::move(methods)));
}

// JavaValue -------------------------------------------------------------------------------------

JavaValue::JavaValue(JavaObject v) {
    // A null object is stored as no value at all, so that IsNull() has a single case to test and
    // Describe() says "null" for it.
    if (!v.IsNull())
        value_ = std::move(v);
}

bool JavaValue::IsNull() const {
    return std::holds_alternative<std::monostate>(value_);
}

std::string JavaValue::Describe() const {
    // The numbers are the positions of the alternatives in value_'s variant; a change of their
    // order has to be made here too.
    switch (value_.index()) {
        case 0:
            return "null";
        case 1:
            return "boolean";
        case 2:
            return "int";
        case 3:
            return "float";
        case 4:
            return "string";
        default:
            return "object " + std::get<JavaObject>(value_).className();
    }
}

namespace {
// Being [[noreturn]], it lets the As functions below end without a return value.
[[noreturn]] void WrongKind(const JavaValue& value, std::string_view wanted) {
    throw BridgeError("expected " + std::string(wanted) + " from the Java side, got " +
                      value.Describe());
}
}  // namespace

// No conversion from numbers: an int 1 is refused as a boolean.
bool JavaValue::AsBool() const {
    if (const bool* v = std::get_if<bool>(&value_))
        return *v;
    WrongKind(*this, "a boolean");
}

int JavaValue::AsInt() const {
    if (const int* v = std::get_if<int>(&value_))
        return *v;
    WrongKind(*this, "an int");
}

float JavaValue::AsFloat() const {
    if (const float* v = std::get_if<float>(&value_))
        return *v;
    // An int is accepted where a float is wanted, though not the reverse. Above 2^24 the result
    // may be rounded: 16777217 becomes 16777216.
    if (const int* v = std::get_if<int>(&value_))
        return static_cast<float>(*v);
    WrongKind(*this, "a float");
}

std::string JavaValue::AsString() const {
    if (const std::string* v = std::get_if<std::string>(&value_))
        return *v;
    WrongKind(*this, "a string");
}

// Null is a valid answer here and gives the null object, so a caller that needs a real one must
// check for it; CallSite::Object does.
JavaObject JavaValue::AsObject() const {
    if (IsNull())
        return {};
    if (const JavaObject* v = std::get_if<JavaObject>(&value_))
        return *v;
    WrongKind(*this, "an object");
}

// CallSite --------------------------------------------------------------------------------------

void CallSite::Fail(std::string_view why) const {
    throw BridgeError(where_ + ": " + std::string(why));
}

void CallSite::Expect(std::size_t count) const {
    if (arguments_.size() != count)
        Fail("takes " + std::to_string(count) + " argument(s), was given " +
             std::to_string(arguments_.size()));
}

const JavaValue& CallSite::At(std::size_t index) const {
    if (index >= arguments_.size())
        Fail("argument " + std::to_string(index + 1) + " is missing");
    // Indexes count from 0 but messages from 1: with no arguments, At(0) reports that argument 1
    // is missing.
    return arguments_[index];
}

// When the argument is missing, At throws inside the try, and the second At in the handler throws
// the same "is missing" error again before the "must be an int" message is built. Only an argument
// of the wrong kind gets that message. String works the same way.
int CallSite::Int(std::size_t index) const {
    try {
        return At(index).AsInt();
    } catch (const BridgeError&) {
        Fail("argument " + std::to_string(index + 1) + " must be an int, not " +
             At(index).Describe());
    }
}

std::string CallSite::String(std::size_t index) const {
    try {
        return At(index).AsString();
    } catch (const BridgeError&) {
        Fail("argument " + std::to_string(index + 1) + " must be a string, not " +
             At(index).Describe());
    }
}

JavaObject CallSite::Object(std::size_t index) const {
    // Outside the try, so that a missing argument keeps its own message.
    const JavaValue& value = At(index);
    JavaObject object;
    try {
        object = value.AsObject();
    } catch (const BridgeError&) {
    }
    // Reached with a null object both for a null argument and for one of another kind, since the
    // handler above leaves object untouched; one message serves both.
    if (object.IsNull())
        Fail("argument " + std::to_string(index + 1) + " must be an object, not " +
             value.Describe());
    return object;
}

// Registry and classes --------------------------------------------------------------------------

void RegisterClass(ClassDefinition definition) {
    // Copied first, because the definition itself is moved into the map's value.
    std::string name = definition.name;
    // Registering a name again replaces its entry. A JavaClass made earlier keeps the definition
    // it found, as it shares ownership of it.
    Current().classes[std::move(name)] =
        std::make_shared<const ClassDefinition>(std::move(definition));
}

bool IsRegistered(std::string_view className) {
    const Registry& classes = Current().classes;
    return classes.find(className) != classes.end();
}

JavaClass::JavaClass(std::string_view className) {
    const Registry& classes = Current().classes;
    const auto found = classes.find(className);
    if (found == classes.end())
        throw BridgeError("no Java class '" + std::string(className) + "'");
    definition_ = found->second;
    // Counted last: if the lookup throws, the destructor will not run, and an earlier increment
    // would never be taken back.
    ++OpenHandleCount();
}

JavaClass::~JavaClass() {
    --OpenHandleCount();
}

const std::string& JavaClass::name() const {
    return definition_->name;
}

JavaValue JavaClass::GetStatic(std::string_view field) const {
    const auto found = definition_->staticFields.find(field);
    if (found == definition_->staticFields.end())
        throw BridgeError("Java class '" + definition_->name + "' has no static field '" +
                          std::string(field) + "'");
    // A static field is a function run on each read, so SDK_INT follows the current device instead
    // of a value stored at registration.
    return found->second();
}

JavaValue JavaClass::CallStatic(std::string_view method, Arguments arguments) const {
    const auto found = definition_->staticMethods.find(method);
    if (found == definition_->staticMethods.end())
        throw BridgeError("Java class '" + definition_->name + "' has no static method '" +
                          std::string(method) + "'");
    return found->second(CallSite(definition_->name + "." + std::string(method), arguments));
}

int OpenHandles() {
    return OpenHandleCount();
}

// The standard classes --------------------------------------------------------------------------

namespace {

// Application ids name a .desktop entry or a package; anything that could leave the folder it is
// looked up in is refused.
bool IsSafeApplicationId(std::string_view id) {
    // "com.example.game" passes, while "../game" and "a..b" are refused. A NUL is refused because
    // code that takes the id as a C string would see it cut short there.
    return !id.empty() && id.find('/') == std::string_view::npos &&
           id.find('\\') == std::string_view::npos && id.find("..") == std::string_view::npos &&
           id.find('\0') == std::string_view::npos;
}

// Works on the state it is given, as Current() calls it while that state has no device and calling
// back would recurse without end. Running it again overwrites the standard classes by name and
// leaves other registered ones in place; a null device means a new NullDevice.
void InstallStandard(State& state, std::shared_ptr<Device> device) {
    if (!device)
        device = std::make_shared<NullDevice>();
    state.device = device;
    // The methods reach the device through CurrentDevice() when called, so that objects made
    // before a later Install speak to the new device.
    auto add = [&state](ClassDefinition definition) {
        std::string name = definition.name;
        state.classes[std::move(name)] =
            std::make_shared<const ClassDefinition>(std::move(definition));
    };

    const auto packageManager = [] {
        return MakeObject("android.content.pm.PackageManager",
                          {{"getLaunchIntentForPackage", [](const CallSite& call) -> JavaValue {
                                call.Expect(1);
                                const std::string id = call.String(0);
                                if (!IsSafeApplicationId(id))
                                    call.Fail("refused application id '" + id + "'");
                                // An application that cannot be launched gives null, which the
                                // caller can test, whereas a refused id throws.
                                if (!CurrentDevice().CanLaunch(id))
                                    return {};
                                // The intent has no methods: being non-null is all it tells, and
                                // any call on it throws.
                                return MakeObject("android.content.Intent", {});
                            }}});
    };
    // The activity lives on the Java side for the whole run; each read of the field is a new
    // handle to it, released by whoever read it.
    const auto activity = std::make_shared<ObjectPeer>(
        "android.app.Activity", std::map<std::string, Method, std::less<>>{
                                    {"getPackageManager", [packageManager](const CallSite& call) {
                                         call.Expect(0);
                                         return JavaValue(packageManager());
                                     }}});
    add({std::string(kHostActivityClass),
         {{"currentActivity", [activity] { return JavaValue(JavaObject(activity)); }}},
         {}});

    add({"android.os.Build$VERSION",
         {{"SDK_INT", [] { return JavaValue(CurrentDevice().SdkLevel()); }}},
         {}});

    add({"android.widget.Toast",
         {{"LENGTH_SHORT", [] { return JavaValue(static_cast<int>(ToastLength::Short)); }},
          {"LENGTH_LONG", [] { return JavaValue(static_cast<int>(ToastLength::Long)); }}},
         {{"makeText", [](const CallSite& call) {
               call.Expect(3);
               // The result is dropped on purpose: the call only checks that a non-null object was
               // passed.
               call.Object(0);
               const std::string text = call.String(1);
               const int length = call.Int(2);
               // Checked when the toast is made, so that the cast back to ToastLength in show can
               // only meet one of the two known values.
               if (length != static_cast<int>(ToastLength::Short) &&
                   length != static_cast<int>(ToastLength::Long))
                   call.Fail("unknown toast length " + std::to_string(length));
               // Nothing is shown yet. The text and length are copied into the show method, which
               // may run long after this call's arguments are gone, and more than once.
               return JavaValue(MakeObject("android.widget.Toast",
                                           {{"show", [text, length](const CallSite& show) {
                                                 show.Expect(0);
                                                 CurrentDevice().ShowToast(
                                                     text, static_cast<ToastLength>(length));
                                                 return JavaValue();
                                             }}}));
           }}}});

    add({"com.quorbel.utilslibrary.Utils",
         {},
         {{"createInstance", [](const CallSite& call) {
               call.Expect(1);
               call.Object(0);
               return JavaValue(MakeObject(
                   "com.quorbel.utilslibrary.Utils",
                   {{"Vibrate", [](const CallSite& vibrate) {
                         vibrate.Expect(2);
                         const int milliseconds = vibrate.Int(0);
                         // Brought into 1 to 255 before it reaches the device: 0 becomes 1 and 300
                         // becomes 255.
                         const int amplitude = vibrate.Int(1);
                         // The library makes a one-shot vibration; nothing to make of no time.
                         if (milliseconds > 0)
                             CurrentDevice().Vibrate(
                                 milliseconds,
                                 amplitude < 1 ? 1 : (amplitude > 255 ? 255 : amplitude));
                         return JavaValue();
                     }}}));
           }}}});
}

}  // namespace

void Install(std::shared_ptr<Device> device) {
    // If this is the first use of the bridge, Current() sets up the null device first and the
    // given one then replaces it.
    InstallStandard(Current(), std::move(device));
}

// The reference is good only while that device stays installed, so fetch it again for each use
// instead of keeping it across an Install or a reset.
Device& CurrentDevice() {
    return *Current().device;
}

// Fixed when the program is built; the level of the running device is what SDK_INT gives.
int BuildSdkLevel() {
    return NOUGHTS_ANDROID_SDK_LEVEL;
}

JavaObject CurrentActivity() {
    // This class handle is released on return, while the activity handle stays counted until the
    // caller lets go of it. Going through the registry means that a host class registered again
    // takes effect here.
    const JavaClass host(kHostActivityClass);
    return host.GetStatic("currentActivity").AsObject();
}

void VibrateDefault() {
    // Goes straight to the device, without the Utils class and its limits on time and amplitude.
    CurrentDevice().Vibrate(kDefaultVibrationMilliseconds, kDefaultAmplitude);
}

}  // namespace engine::bridge
