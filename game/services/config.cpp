/*
 * Holds six remotely tunable settings as statics, which can be read without an instance and keep
 * built-in defaults until remote values arrive. An Update in the Initializing state runs
 * LoadConfigs, which replaces each setting through the GetConfigValue overload for its type, then
 * announces ConfigsLoaded and starts advertising. The float and bool overloads send the current
 * value as text and parse the answer; text that can't be read leaves the setting as it was.
 */
#include "game/services/config.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "platform/sdk/sdk.h"

#include "game/data/event_manager.h"
#include "game/services/ads.h"
#include "game/services/build_settings.h"

namespace Corvane {

namespace {

constexpr float kDefaultCap = 45.0f;
// The remote key of the ad network's app key; the other keys are the service's own.
constexpr std::string_view kAdNetworkKey = "ad_network_app_key";

// The result is a view into the caller's text and must not outlive it. The cast is needed because
// std::isspace is undefined for a negative char.
std::string_view Trim(std::string_view text) {
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

}  // namespace

const std::string Config::AdNetworkAppKey = std::string(kBuiltInAdNetworkAppKey);

float Config::interstitialCappingTime_ = kDefaultCap;
float Config::firstInterstitialCappingTime_ = kDefaultCap;
float Config::interstitialRewardedVideoCappingTime_ = kDefaultCap;
std::string Config::adNetworkId_ = std::string(kBuiltInAdNetworkAppKey);
bool Config::cheatEnabled_ = true;
bool Config::bannerEnabled_ = true;

static const engine::StaticReset resetConfig([] { Config::ResetSettings(); });

// Covers the six settings only; the instance's _state stays as it is, so a reset doesn't make a
// loaded Config load again.
void Config::ResetSettings() {
    interstitialCappingTime_ = kDefaultCap;
    firstInterstitialCappingTime_ = kDefaultCap;
    interstitialRewardedVideoCappingTime_ = kDefaultCap;
    adNetworkId_ = AdNetworkAppKey;
    cheatEnabled_ = true;
    bannerEnabled_ = true;
}

void Config::Init() {
    Config* config = Instance();
    if (config == nullptr)
        return;
    if (config->_state == State::None)
        config->_state = State::Initializing;
}

bool Config::Initialized() {
    const Config* config = Instance();
    return config != nullptr && config->_state == State::Initialized;
}

void Config::Update() {
    switch (_state) {
        case State::None:
        case State::Initialized:
            return;
        case State::Initializing:
            LoadConfigs();
            return;
    }
    throw std::out_of_range("Config state " + std::to_string(static_cast<int>(_state)));
}

void Config::LoadConfigs() {
    // The load happens once: the component switches itself off, and the new state makes Update
    // return at once should it be enabled again.
    SetEnabled(false);
    _state = State::Initialized;
    adNetworkId_ = GetConfigValue(kAdNetworkKey, adNetworkId_);
    interstitialCappingTime_ =
        GetConfigValue("interstitial_capping_time", interstitialCappingTime_);
    interstitialRewardedVideoCappingTime_ =
        GetConfigValue("interstitial_reward_capping_time", interstitialRewardedVideoCappingTime_);
    firstInterstitialCappingTime_ =
        GetConfigValue("first_interstitial_capping_time", firstInterstitialCappingTime_);
    bannerEnabled_ = GetConfigValue("banner_enabled", bannerEnabled_);
    cheatEnabled_ = GetConfigValue("cheat_enabled", cheatEnabled_);
    // Comes after the state and all six settings are set, so a listener that asks Initialized() or
    // reads a setting gets the loaded values, and so does Ads::Init.
    EventManager::Annouce(EventType::ConfigsLoaded);
    if (Ads* ads = Ads::Instance())
        ads->Init();
}

std::string Config::GetConfigValue(std::string_view key, const std::string& current) const {
    return engine::sdk::Design().GetRemoteConfigValue(key, current);
}

float Config::GetConfigValue(std::string_view key, float current) const {
    // The current value serves twice, as the default sent with the key and as the result when the
    // text is no number: with 45 in place, "abc" yields 45.
    const std::string text = engine::sdk::Design().GetRemoteConfigValue(key, FormatFloat(current));
    return ParseFloat(text).value_or(current);
}

bool Config::GetConfigValue(std::string_view key, bool current) const {
    const std::string text =
        engine::sdk::Design().GetRemoteConfigValue(key, current ? "True" : "False");
    return ParseBool(text).value_or(current);
}

// Copies the text without its group separators, then has from_chars read the copy: "1,234.5"
// becomes "1234.5" and gives 1234.5. Group sizes aren't checked, so "1,2" gives 12, while "1,,2",
// ",5" and "1.5,0" give nothing.
std::optional<float> Config::ParseFloat(std::string_view text) {
    text = Trim(text);
    std::string digits;
    bool sawDigit = false;
    bool inFraction = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ',') {
            // A group separator stands between digits of the whole part only.
            const bool between = sawDigit && !inFraction && i + 1 < text.size() &&
                                 std::isdigit(static_cast<unsigned char>(text[i + 1]));
            if (!between)
                return std::nullopt;
            continue;
        }
        if (c == '.')
            inFraction = true;
        if (c == 'e' || c == 'E')
            inFraction = true;
        if (std::isdigit(static_cast<unsigned char>(c)))
            sawDigit = true;
        digits += c;
    }
    std::string_view number = digits;
    // from_chars takes no plus sign; only one sign may stand in front ("+-5" is no number).
    if (!number.empty() && number.front() == '+') {
        number.remove_prefix(1);
        if (!number.empty() && (number.front() == '-' || number.front() == '+'))
            return std::nullopt;
    }
    float value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // The whole text must be used up, so "45s" fails, as do empty text and a value too large for a
    // float. from_chars does accept "inf" and "nan"; the isfinite test turns them away.
    if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<bool> Config::ParseBool(std::string_view text) {
    text = Trim(text);
    const auto equalsIgnoringCase = [](std::string_view a, std::string_view b) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(a[i])) != b[i])
                return false;
        }
        return true;
    };
    if (equalsIgnoringCase(text, "true"))
        return true;
    if (equalsIgnoringCase(text, "false"))
        return false;
    return std::nullopt;
}

std::string Config::FormatFloat(float value) {
    char buffer[32];
    // Without a precision, to_chars writes the shortest text that from_chars reads back as the
    // same float, so a default sent out and returned unchanged loses nothing.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

}  // namespace Corvane
