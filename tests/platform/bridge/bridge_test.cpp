/*
 * Calls Java-shaped classes by name, with a NullDevice standing where the phone would be. A call
 * goes from a JavaClass or JavaObject, by method name and argument list, to the registered class,
 * which acts on the installed device. The tests then read what the device recorded. Wrong use
 * surfaces as a BridgeError, whose text is checked word for word. Handles are counted, and every
 * test of the fixture has to end with none open.
 */
#include "platform/bridge/bridge.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/bridge/null/null_device.h"
#include "platform/core/statics.h"

namespace engine::bridge {
namespace {

class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Statics::ResetAll();
        device_ = std::make_shared<NullDevice>();
        // The fixture keeps its own pointer to the device, through which the tests read the toasts
        // and vibrations afterwards.
        Install(device_);
    }
    // Runs after the test body has ended, when its local classes and objects are gone, so a count
    // above zero is a handle that outlived its owner.
    void TearDown() override { EXPECT_EQ(OpenHandles(), 0) << "a handle was not released"; }

    std::shared_ptr<NullDevice> device_;
};

TEST_F(BridgeTest, ToastIsMadeWithTheActivityAndShownThroughTheDevice) {
    {
        const JavaClass toast("android.widget.Toast");
        const JavaObject made =
            toast
                .CallStatic("makeText", {CurrentActivity(), "No internet connection. Try again",
                                         toast.GetStatic("LENGTH_SHORT")})
                .AsObject();
        EXPECT_EQ(made.className(), "android.widget.Toast");
        EXPECT_TRUE(device_->toasts().empty()) << "made is not shown";
        made.Call("show");
        // Shows that the count does rise while objects live; otherwise the zero expected in
        // TearDown would prove nothing.
        EXPECT_GT(OpenHandles(), 0);
    }
    // The inner block has ended and its handles are closed, yet the record stays with the device.
    ASSERT_EQ(device_->toasts().size(), 1u);
    EXPECT_EQ(device_->toasts()[0].text, "No internet connection. Try again");
    EXPECT_EQ(device_->toasts()[0].length, ToastLength::Short);
}

// A headless run that vibrates for hours must not keep every vibration: the twin keeps the latest.
TEST(NullDeviceRecord, KeepsOnlyTheLatestVibrationsAndToasts) {
    NullDevice device;
    // Ten more than the device keeps. Numbering starts at 1, so entries 1 to 10 are dropped and 11
    // is the oldest left.
    const int asked = static_cast<int>(NullDevice::kKept) + 10;
    for (int i = 1; i <= asked; ++i) {
        device.Vibrate(i, 1);
        device.ShowToast(std::to_string(i), ToastLength::Short);
    }
    ASSERT_EQ(device.vibrations().size(), NullDevice::kKept);
    EXPECT_EQ(device.vibrations().front().milliseconds, 11);
    EXPECT_EQ(device.vibrations().back().milliseconds, asked);
    ASSERT_EQ(device.toasts().size(), NullDevice::kKept);
    EXPECT_EQ(device.toasts().back().text, std::to_string(asked));
}

TEST_F(BridgeTest, MakersLibraryVibratesWithDurationAndAmplitude) {
    const JavaClass library("com.quorbel.utilslibrary.Utils");
    const JavaObject plugin = library.CallStatic("createInstance", {CurrentActivity()}).AsObject();
    plugin.Call("Vibrate", {40, 100});
    // Nothing to vibrate for no time; amplitudes are kept within Android's scale.
    plugin.Call("Vibrate", {0, 0});
    plugin.Call("Vibrate", {6, 300});
    // Three calls but two records, since the one with zero duration leaves none. The amplitude 300
    // of the last call is recorded as 255.
    ASSERT_EQ(device_->vibrations().size(), 2u);
    EXPECT_EQ(device_->vibrations()[0].milliseconds, 40);
    EXPECT_EQ(device_->vibrations()[0].amplitude, 100);
    EXPECT_EQ(device_->vibrations()[1].amplitude, 255);

    VibrateDefault();
    EXPECT_EQ(device_->vibrations().back().milliseconds, kDefaultVibrationMilliseconds);
    EXPECT_EQ(device_->vibrations().back().amplitude, kDefaultAmplitude);
}

TEST_F(BridgeTest, SdkLevelFollowsTheDeviceAndDefaultsAbove25) {
    // The class is looked up again after SetSdkLevel, and the new lookup has to give the level set
    // on the device.
    EXPECT_GT(JavaClass("android.os.Build$VERSION").GetStatic("SDK_INT").AsInt(), 25);
    device_->SetSdkLevel(25);
    EXPECT_EQ(JavaClass("android.os.Build$VERSION").GetStatic("SDK_INT").AsInt(), 25);
}

TEST_F(BridgeTest, LaunchIntentAnswersWhetherTheApplicationIsInstalled) {
    device_->AddInstalled("com.example.puzzle");
    const JavaObject manager = CurrentActivity().Call("getPackageManager").AsObject();
    EXPECT_FALSE(manager.Call("getLaunchIntentForPackage", {"com.example.puzzle"}).IsNull());
    EXPECT_TRUE(manager.Call("getLaunchIntentForPackage", {"com.example.other"}).IsNull());
    // A well-formed id that is not installed gives a null object, as above. Names with a slash or
    // backslash, "..", and the empty name throw instead.
    for (const char* refused : {"../com.example.puzzle", "a/b", "a\\b", "..", ""}) {
        EXPECT_THROW(manager.Call("getLaunchIntentForPackage", {refused}), BridgeError) << refused;
    }
}

// Each wrong use names what was wrong.
TEST_F(BridgeTest, ErrorsNameTheClassMethodOrArgument) {
    // Runs the call and returns the text of its BridgeError. A call that does not throw yields "no
    // error", so the comparison fails with a readable difference. Other exception types are not
    // caught and fail the test.
    const auto message = [](auto&& call) {
        try {
            call();
        } catch (const BridgeError& error) {
            return std::string(error.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message([] { JavaClass("android.widget.Nothing"); }),
              "no Java class 'android.widget.Nothing'");
    EXPECT_EQ(message([] { JavaClass("android.widget.Toast").GetStatic("LENGTH_MEDIUM"); }),
              "Java class 'android.widget.Toast' has no static field 'LENGTH_MEDIUM'");
    EXPECT_EQ(message([] { JavaClass("android.widget.Toast").CallStatic("make"); }),
              "Java class 'android.widget.Toast' has no static method 'make'");
    EXPECT_EQ(message([] { CurrentActivity().Call("finish"); }),
              "Java class 'android.app.Activity' has no method 'finish'");
    EXPECT_EQ(message([] {
                  // The first argument should be the activity. Messages count arguments from 1.
                  JavaClass("android.widget.Toast").CallStatic("makeText", {1, "t", 0});
              }),
              "android.widget.Toast.makeText: argument 1 must be an object, not int");
    EXPECT_EQ(
        message([] {
            JavaClass("android.widget.Toast").CallStatic("makeText", {CurrentActivity(), "t"});
        }),
        "android.widget.Toast.makeText: takes 3 argument(s), was given 2");
    // A default-constructed JavaObject is null, and calling it has to throw an error that names
    // the method.
    EXPECT_EQ(message([] { JavaObject().Call("show"); }), "call of 'show' on a null Java object");
    EXPECT_EQ(message([] { JavaValue("x").AsInt(); }),
              "expected an int from the Java side, got string");
}

TEST_F(BridgeTest, RegisteredClassesAnswerAndReplaceEarlierOnes) {
    // A class is described by its name, its static fields and its static methods. The field is
    // given as a function that returns the value.
    RegisterClass({"org.example.Echo",
                   {{"GREETING", [] { return JavaValue("hello"); }}},
                   {{"echo", [](const CallSite& call) {
                         call.Expect(1);
                         // String counts arguments from 0, unlike the messages, so this is the
                         // first and only one.
                         return JavaValue(call.String(0) + "!");
                     }}}});
    ASSERT_TRUE(IsRegistered("org.example.Echo"));
    const JavaClass echo("org.example.Echo");
    EXPECT_EQ(echo.GetStatic("GREETING").AsString(), "hello");
    EXPECT_EQ(echo.CallStatic("echo", {"hi"}).AsString(), "hi!");

    // The reset drops the class registered by this test, while the toast class is still there
    // afterwards.
    Statics::ResetAll();
    EXPECT_FALSE(IsRegistered("org.example.Echo"));
    EXPECT_TRUE(IsRegistered("android.widget.Toast"));
}

// Objects made before a new device is installed speak to the new one.
TEST_F(BridgeTest, InstallRebindsEarlierObjects) {
    const JavaObject plugin = JavaClass("com.quorbel.utilslibrary.Utils")
                                  .CallStatic("createInstance", {CurrentActivity()})
                                  .AsObject();
    auto other = std::make_shared<NullDevice>();
    Install(other);
    plugin.Call("Vibrate", {20, 40});
    // The vibration has to reach the new device alone, not both.
    EXPECT_TRUE(device_->vibrations().empty());
    EXPECT_EQ(other->vibrations().size(), 1u);
}

}  // namespace
}  // namespace engine::bridge
