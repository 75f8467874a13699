/*
 * Keeps the player's record in memory and mirrors it to an encrypted JSON file. Awake loads the
 * record or starts a fresh one; setters change it and raise a flag, and Update, also run on pause,
 * quit and destruction, lowers the flag and writes the whole record. When an existing file cannot
 * be used, it is kept under a second name, or else saving is blocked for the run so that it is not
 * overwritten.
 */
#include "game/data/profile.h"

#include <algorithm>
#include <exception>

#include "platform/core/log.h"
#include "platform/core/text.h"
#include "platform/crypto/crypto_error.h"
#include "platform/storage/file_store.h"
#include "platform/storage/json.h"
#include "platform/storage/storage_error.h"

#include "game/data/event_manager.h"
#include "game/data/local_time.h"
#include "game/data/save_passphrase.h"
#include "game/data/security.h"

namespace Corvane {
namespace {

using engine::Log;
using engine::storage::FileStore;
using engine::storage::RefusedFileError;
using engine::storage::StorageError;

// The name of the save file among the data files, and of the last unreadable one kept aside.
const std::string kSaveName(Profile::SaveFile.substr(1));
// "/save.dat" without its slash gives "save.dat", and so "save.dat.unreadable" here.
const std::string kUnreadableName = kSaveName + ".unreadable";

}  // namespace

const std::string Profile::Passphase(SavePassphrase());

// Asks for a loaded record as well as an instance, so callers may use _data without another check
// once the result is not null.
Profile* Profile::Live() {
    Profile* profile = Instance();
    return profile != nullptr && profile->_data ? profile : nullptr;
}

void Profile::RequestSave() {
    if (Profile* profile = Instance()) {
        // Only raises the flag; several changes within one frame end in a single write by Update.
        profile->_modifed = true;
    }
}

int Profile::Level() {
    const Profile* profile = Live();
    return profile != nullptr ? profile->_data->level : 1;
}

void Profile::SetLevel(int value) {
    if (Profile* profile = Live()) {
        profile->_data->level = std::max(value, 1);
        RequestSave();
    }
}

int Profile::CoinAmount() {
    const Profile* profile = Live();
    return profile != nullptr ? profile->_data->nCoins : 0;
}

void Profile::SetCoinAmount(int value) {
    if (Profile* profile = Live()) {
        profile->_data->nCoins = value;
        // The event carries no amount. It is queued after the new value is stored, so a receiver
        // that calls CoinAmount() does not see the old one.
        EventManager::Annouce(EventType::CoinAmountChanged);
        RequestSave();
    }
}

int Profile::PlayCount() {
    const Profile* profile = Live();
    return profile != nullptr ? profile->_data->playCount : 0;
}

void Profile::SetPlayCount(int value) {
    if (Profile* profile = Live()) {
        profile->_data->playCount = value;
        RequestSave();
    }
}

bool Profile::Vip() {
    // Instance() is enough here, because the flag is not part of the stored record; for the same
    // reason SetVip requests no save.
    const Profile* profile = Instance();
    return profile != nullptr && profile->_vip;
}

void Profile::SetVip(bool value) {
    Profile* profile = Instance();
    if (profile != nullptr && profile->_vip != value) {
        profile->_vip = value;
        EventManager::Annouce(EventType::VipChanged);
    }
}

std::vector<std::string>* Profile::Skins() {
    Profile* profile = Live();
    // Changes made through this pointer do not raise the save flag; they reach the file with the
    // next save that something else requests.
    return profile != nullptr ? &profile->_data->skins : nullptr;
}

void Profile::UnlockSkin(std::string_view skin) {
    Profile* profile = Live();
    if (profile == nullptr || skin.empty()) {
        return;
    }
    if (!engine::IsValidUtf8(skin)) {
        // The save is JSON text: a name that is not UTF-8 would make every later save fail.
        Log::Error("UnlockSkin: the skin name " + engine::Quoted(skin) +
                   " is not UTF-8 text; it is not unlocked");
        return;
    }
    std::vector<std::string>& skins = profile->_data->skins;
    // A skin that is already unlocked is not selected either; the current index stays as it was.
    if (std::find(skins.begin(), skins.end(), skin) != skins.end()) {
        return;
    }
    // The size before appending is the new skin's index: with two skins stored, the third gets
    // index 2. Swapping these two lines would select a position past the end.
    profile->_data->currentSkin = static_cast<int>(skins.size());
    skins.emplace_back(skin);
    RequestSave();
}

int Profile::CurrentSkinIndex() {
    const Profile* profile = Live();
    return profile != nullptr ? profile->_data->currentSkin : 0;
}

void Profile::SetCurrentSkinIndex(int value) {
    Profile* profile = Live();
    if (profile != nullptr && value >= 0 &&
        static_cast<std::size_t>(value) < profile->_data->skins.size()) {
        profile->_data->currentSkin = value;
        RequestSave();
    }
}

std::chrono::local_seconds Profile::FirstOpenTime() {
    if (const Profile* profile = Live()) {
        if (const auto stored = ParseLocalTime(profile->_data->firstTime)) {
            return *stored;
        }
    }
    return LocalNow();
}

std::string Profile::CurrentSkin() const {
    // Loading does not check the stored index against the list, so it is checked here: index 3
    // with a single skin gives an empty name.
    if (!_data || _data->currentSkin < 0 ||
        static_cast<std::size_t>(_data->currentSkin) >= _data->skins.size()) {
        return {};
    }
    return _data->skins[static_cast<std::size_t>(_data->currentSkin)];
}

void Profile::SetCurrentSkin(std::string_view skin) {
    if (!_data) {
        return;
    }
    const auto found = std::find(_data->skins.begin(), _data->skins.end(), skin);
    if (found != _data->skins.end()) {
        _data->currentSkin = static_cast<int>(found - _data->skins.begin());
        RequestSave();
    }
}

void Profile::Awake() {
    LoadLocal();
}

void Profile::Update() {
    if (_modifed) {
        // Lowered before the write and not raised again on failure, so a failing disk is not tried
        // on every frame but at the next change.
        _modifed = false;
        SaveLocal();
    }
}

void Profile::OnApplicationPause(bool paused) {
    if (paused) {
        SavePending();
    }
}

void Profile::OnInstanceQuit() {
    SavePending();
}

// May follow OnInstanceQuit: the flag is already down then, and nothing is written twice.
void Profile::OnInstanceDestroy() {
    SavePending();
}

void Profile::SavePending() {
    Update();
}

// The profile may be created while Instance() is still finding it, so the steps below mark the
// save on this profile directly instead of through RequestSave.
void Profile::LoadLocal() {
    // Stays null when the store cannot be opened; reading is then skipped and the steps at the end
    // build a fresh record.
    FileStore* files = nullptr;
    try {
        files = &engine::storage::DataFiles();
    } catch (const StorageError& error) {
        Log::Error(std::string(error.what()) + "; the profile is kept in memory");
        // The problem has just been logged, so it counts as a failed write: SaveLocal keeps quiet
        // about further failures and reports the first success. Saving is not blocked and is still
        // attempted.
        lastSaveFailed_ = true;
    }
    if (files != nullptr) {
        std::optional<std::string> bytes;
        try {
            bytes = files->Read(kSaveName, engine::kSaveFileLimit);
        } catch (const RefusedFileError& error) {
            SetAside(error.what(), *files);
        } catch (const StorageError& error) {
            // Bytes that cannot even be read cannot be kept aside, so they must not be replaced.
            Log::Error(std::string(error.what()) +
                       "; starting a fresh profile that is not saved in this run");
            saveBlocked_ = true;
        }
        if (bytes) {
            try {
                // _data is assigned only after both decryption and parsing succeed, so either
                // failure leaves it empty and a fresh record follows below.
                _data = engine::storage::ReadRecord<UserData>(Security::Decrypt(*bytes, Passphase));
            } catch (const engine::crypto::CryptoError& error) {
                Unreadable(error.what(), *bytes);
            } catch (const engine::storage::JsonError& error) {
                Unreadable(std::string("it holds no profile record: ") + error.what(), *bytes);
            }
        }
    }
    // Reached with no save file as well as after each failure above. The flag asks for a write on
    // the next Update, which SaveLocal skips if saving is blocked.
    if (!_data) {
        _data = UserData{};
        _data->firstTime = FormatLocalTime(LocalNow());
        _modifed = true;
    }
    // Applies to loaded records too. It gives a fresh profile its first skin and resets the index
    // to match the one-entry list.
    if (_data->skins.empty()) {
        _data->skins.push_back("Boy");
        _data->currentSkin = 0;
        _modifed = true;
    }
    // Repairs a stored level such as 0 or -3 to 1, the same lower limit that SetLevel keeps.
    if (_data->level <= 0) {
        _data->level = 1;
        _modifed = true;
    }
}

// Copies the bytes already read to the second name. The save file itself stays in place until the
// next SaveLocal replaces it, which is why a failed copy must block saving.
void Profile::Unreadable(std::string_view why, const std::string& bytes) {
    FileStore& files = engine::storage::DataFiles();
    const std::string problem =
        "the save file " + files.Where(kSaveName) + " is unreadable (" + std::string(why) + ")";
    try {
        files.Write(kUnreadableName, bytes);
        Log::Warning(problem + "; kept it as " + files.Where(kUnreadableName) +
                     " and started a fresh profile");
    } catch (const StorageError& error) {
        Log::Error(problem + " and cannot be kept aside (" + error.what() +
                   "); starting a fresh profile that is not saved in this run");
        saveBlocked_ = true;
    }
}

void Profile::SetAside(std::string_view why, FileStore& files) {
    try {
        // A rename needs none of the content, which was not read here. Afterwards the save name is
        // free for the fresh profile.
        files.Rename(kSaveName, kUnreadableName);
        Log::Warning(std::string(why) + "; kept it as " + files.Where(kUnreadableName) +
                     " and started a fresh profile");
    } catch (const StorageError& error) {
        Log::Error(std::string(why) + " and it cannot be kept aside (" + error.what() +
                   "); starting a fresh profile that is not saved in this run");
        saveBlocked_ = true;
    }
}

void Profile::SaveLocal() {
    // While saving is blocked, changes live in memory only and are gone when the process ends.
    if (!_data || saveBlocked_) {
        return;
    }
    try {
        // Encoding and encryption happen inside the try as well, so their failures are handled
        // like a failed write, and the file is not touched before the full text is ready.
        const std::string text = Security::Encrypt(engine::storage::WriteRecord(*_data), Passphase);
        engine::storage::DataFiles().Write(kSaveName, text);
        if (lastSaveFailed_) {
            Log::Info("the save file is written again");
        }
        lastSaveFailed_ = false;
    } catch (const std::exception& error) {
        // Only the first failure in a row is logged; the next success lowers the mark, and a later
        // failure is then reported again.
        if (!lastSaveFailed_) {
            Log::Error(std::string("cannot write the save file: ") + error.what() +
                       "; the profile is kept in memory and written at its next change");
        }
        lastSaveFailed_ = true;
    }
}

}  // namespace Corvane
