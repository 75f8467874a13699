// The device bridge: Java classes by name, their static fields and methods, and the objects they
// hand back, the way the Android build reaches its host. Every other build answers with classes of
// our own, installed in a registry: the standard ones (the host activity, the SDK level, the toast,
// the maker's vibration library) are bound to a Device, whose desktop backend rumbles a game
// controller and draws toasts, and whose null twin (null/null_device.h) only records.
//
//     engine::bridge::JavaClass toast("android.widget.Toast");
//     engine::bridge::JavaObject activity = engine::bridge::CurrentActivity();
//     toast.CallStatic("makeText", {activity, "Saved", toast.GetStatic("LENGTH_SHORT")})
//         .AsObject()
//         .Call("show");
//
// An unknown class, field or method, or an argument of the wrong kind, raises BridgeError naming
// it. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/base/error.h"

namespace engine::bridge {

class BridgeError : public Error {
public:
    using Error::Error;
};

class ObjectPeer;
class JavaValue;

// A handle to an object on the Java side; empty stands for Java's null. Copies share the handle,
// which is released with the last copy.
class JavaObject {
public:
    JavaObject() = default;
    explicit JavaObject(std::shared_ptr<ObjectPeer> peer);

    bool IsNull() const { return !holder_; }
    explicit operator bool() const { return !IsNull(); }
    // The class name of the object ("" for null).
    std::string className() const;
    // BridgeError on a null handle or a method the object does not have.
    JavaValue Call(std::string_view method) const;
    JavaValue Call(std::string_view method, const std::vector<JavaValue>& arguments) const;

private:
    struct Holder;
    std::shared_ptr<Holder> holder_;
};

// A value crossing the bridge: null, a boolean, an int, a float, a string or an object.
class JavaValue {
public:
    using Storage = std::variant<std::monostate, bool, int, float, std::string, JavaObject>;

    JavaValue() = default;
    JavaValue(bool v) : value_(v) {}
    JavaValue(int v) : value_(v) {}
    JavaValue(float v) : value_(v) {}
    JavaValue(std::string v) : value_(std::move(v)) {}
    JavaValue(std::string_view v) : value_(std::string(v)) {}
    JavaValue(const char* v) : value_(std::string(v)) {}
    JavaValue(JavaObject v);

    bool IsNull() const;
    // The value as that kind; BridgeError naming the kind it holds otherwise (an object result
    // may be null: AsObject gives an empty handle for it).
    bool AsBool() const;
    int AsInt() const;
    float AsFloat() const;
    std::string AsString() const;
    JavaObject AsObject() const;
    // "int", "string", "object android.widget.Toast", "null", ...
    std::string Describe() const;

private:
    Storage value_;
};

using Arguments = std::vector<JavaValue>;

// What an implementation of a field or method is given: where it was called (for messages) and
// its arguments, read through checked accessors.
class CallSite {
public:
    CallSite(std::string where, const Arguments& arguments)
        : where_(std::move(where)), arguments_(arguments) {}

    const std::string& where() const { return where_; }
    // BridgeError unless exactly `count` arguments came.
    void Expect(std::size_t count) const;
    int Int(std::size_t index) const;
    std::string String(std::size_t index) const;
    // A non-null object.
    JavaObject Object(std::size_t index) const;
    [[noreturn]] void Fail(std::string_view why) const;

private:
    const JavaValue& At(std::size_t index) const;

    std::string where_;
    const Arguments& arguments_;
};

using Method = std::function<JavaValue(const CallSite&)>;

// The Java side of an object: its class name and its instance methods.
class ObjectPeer {
public:
    ObjectPeer(std::string className, std::map<std::string, Method, std::less<>> methods);
    const std::string& className() const { return className_; }
    JavaValue Call(std::string_view method, const Arguments& arguments);

private:
    std::string className_;
    std::map<std::string, Method, std::less<>> methods_;
};

JavaObject MakeObject(std::string className, std::map<std::string, Method, std::less<>> methods);

// A class as the registry holds it: static fields (read when asked, so they may follow a device)
// and static methods.
struct ClassDefinition {
    std::string name;
    std::map<std::string, std::function<JavaValue()>, std::less<>> staticFields;
    std::map<std::string, Method, std::less<>> staticMethods;
};

// Installs a class, replacing one of the same name. The statics reset puts back the standard
// classes on the null device.
void RegisterClass(ClassDefinition definition);
bool IsRegistered(std::string_view className);

// A class looked up by name, held while the handle lives (Java's local class reference).
class JavaClass {
public:
    // BridgeError "no Java class 'NAME'" when none is registered under that name.
    explicit JavaClass(std::string_view className);
    ~JavaClass();
    JavaClass(const JavaClass&) = delete;
    JavaClass& operator=(const JavaClass&) = delete;

    const std::string& name() const;
    JavaValue GetStatic(std::string_view field) const;
    JavaValue CallStatic(std::string_view method, Arguments arguments = {}) const;

private:
    std::shared_ptr<const ClassDefinition> definition_;
};

// Class and object handles open right now; 0 once every one has been released.
int OpenHandles();

// The device the standard classes speak to.
enum class ToastLength { Short = 0, Long = 1 };

class Device {
public:
    virtual ~Device() = default;
    // A one-shot vibration of `milliseconds`, at `amplitude` on Android's scale of 1 to 255, or
    // kDefaultAmplitude for the device's own strength.
    virtual void Vibrate(int milliseconds, int amplitude) = 0;
    virtual void ShowToast(std::string_view text, ToastLength length) = 0;
    // Whether an application with this id can be launched. The id has been checked: not empty, no
    // path separator, no "..".
    virtual bool CanLaunch(std::string_view applicationId) = 0;
    // The Android API level the build reports (android.os.Build$VERSION.SDK_INT).
    virtual int SdkLevel() = 0;
};

inline constexpr int kDefaultAmplitude = -1;
// The platform's default vibration: this long, at the device's own strength.
inline constexpr int kDefaultVibrationMilliseconds = 400;

// The build setting for the SDK level both backends report (NOUGHTS_ANDROID_SDK_LEVEL).
int BuildSdkLevel();

// Binds the standard classes to `device` (null: the null twin). The standard classes:
//   kHostActivityClass      static "currentActivity": the activity, whose "getPackageManager"
//                           gives the package manager with "getLaunchIntentForPackage(id)" (an
//                           intent, or null when nothing of that id can be launched; an id with a
//                           path separator or ".." is refused with BridgeError)
//   "android.os.Build$VERSION"          static int "SDK_INT"
//   "android.widget.Toast"              static "LENGTH_SHORT", "LENGTH_LONG",
//                                       "makeText(context, text, length)"; "show()" on the result
//   "com.quorbel.utilslibrary.Utils"    static "createInstance(activity)"; "Vibrate(ms, amplitude)"
void Install(std::shared_ptr<Device> device);
Device& CurrentDevice();

inline constexpr std::string_view kHostActivityClass = "org.noughts.host.GameActivity";

// The activity of kHostActivityClass (the game's own host).
JavaObject CurrentActivity();
// The platform's default vibration (not a Java call on Android either).
void VibrateDefault();

}  // namespace engine::bridge
