// The player's persistent data: level, coins, plays, first start, skins. Loaded from the save file
// when the profile is created, written back whole at most once per frame after a change, and also
// when the application pauses or quits, so that a change made in the last frame is not lost.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/storage/record.h"

#include "game/frame/singleton.h"

namespace engine::storage {
class FileStore;
}

namespace Corvane {

class Profile : public Singleton<Profile> {
public:
    // The stored record. Its fields are the JSON keys, written in this order.
    class UserData {
    public:
        int nCoins = 0;
        int level = 1;
        int playCount = 0;
        std::string firstTime;  // "MM/dd/yyyy HH:mm:ss", see local_time.h
        std::vector<std::string> skins;
        int currentSkin = 0;

        static constexpr auto JsonFields() {
            using engine::storage::Field;
            return std::tuple{Field("nCoins", &UserData::nCoins),
                              Field("level", &UserData::level),
                              Field("playCount", &UserData::playCount),
                              Field("firstTime", &UserData::firstTime),
                              Field("skins", &UserData::skins),
                              Field("currentSkin", &UserData::currentSkin)};
        }
        bool operator==(const UserData&) const = default;
    };

    // The build's pass phrase (CMake cache variable NOUGHTS_SAVE_PASSPHRASE).
    static const std::string Passphase;
    // Appended to the data folder.
    static constexpr std::string_view SaveFile = "/save.dat";

    // Static members reach the live profile, creating it on first use. Without one (the application
    // quitting) getters give level 1, no coins, no plays, skin index 0, no skin list and the empty
    // skin name, and setters do nothing.

    static int Level();
    // Values below 1 store 1.
    static void SetLevel(int value);
    static int CoinAmount();
    // Announces CoinAmountChanged on every call, also when the value is unchanged.
    static void SetCoinAmount(int value);
    static int PlayCount();
    static void SetPlayCount(int value);
    // Lives only while the process runs. Announces VipChanged when the value changes.
    static bool Vip();
    static void SetVip(bool value);
    // The live list itself; nullptr without a profile.
    static std::vector<std::string>* Skins();
    // Appends and selects a skin not yet unlocked; an empty or known name does nothing, and a name
    // that is not UTF-8 is refused with an error (the save could not hold it).
    static void UnlockSkin(std::string_view skin);
    static int CurrentSkinIndex();
    // Accepted only within the skin list.
    static void SetCurrentSkinIndex(int value);
    // The first start as stored; now, when it is missing or unreadable.
    static std::chrono::local_seconds FirstOpenTime();

    // The selected skin's name, or empty when the index is outside the list.
    std::string CurrentSkin() const;
    // Selects a skin by name; an unknown name is ignored.
    void SetCurrentSkin(std::string_view skin);

    void Awake() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;

protected:
    void OnInstanceQuit() override;
    void OnInstanceDestroy() override;

private:
    static Profile* Live();
    static void RequestSave();
    void LoadLocal();
    void SaveLocal();
    // Writes now if a change is waiting.
    void SavePending();
    void Unreadable(std::string_view why, const std::string& bytes);
    // A save file refused unread (not a regular file, or far too large) is moved aside whole.
    void SetAside(std::string_view why, engine::storage::FileStore& files);

    std::optional<UserData> _data;
    bool _vip = false;
    bool _modifed = false;
    // A save file that could be neither read nor kept aside is left alone for the rest of the run.
    bool saveBlocked_ = false;
    // Failed writes are logged once until a write succeeds again.
    bool lastSaveFailed_ = false;
};

}  // namespace Corvane
