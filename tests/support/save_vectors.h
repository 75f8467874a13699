// What each shared save file (../shared/vectors/saves/) holds, field by field, for tests that read
// them through a record type of their own.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct SavedProfile {
    std::string stem;  // saves/<stem>.sav and saves/<stem>.json
    int nCoins;
    int level;
    int playCount;
    std::string firstTime;
    std::vector<std::string> skins;
    int currentSkin;
};

inline const std::vector<SavedProfile>& SavedProfiles() {
    static const std::vector<SavedProfile> saves = {
        {"01-fresh-level1", 0, 1, 0, "12/23/2026 03:39:42", {"Boy"}, 0},
        {"02-level57-three-skins",
         48210,
         57,
         913,
         "07/04/2026 18:05:09",
         {"Boy", "Ninja", "Zo\xc3\xab \xf0\x9f\x90\xb1"},
         2},
        {"03-negative-coins", -250, 3, 12, "01/05/2027 00:00:00", {"Boy", "Girl"}, 1},
        {"04-current-skin-out-of-range", 120, 8, 40, "11/30/2026 23:59:59", {"Boy"}, 5},
        {"05-keys-reordered", 999, 12, 77, "03/15/2027 12:00:00", {"Girl", "Boy"}, 0},
        {"06-extra-unknown-key", 10, 2, 3, "12/24/2026 08:15:30", {"Boy"}, 0},
    };
    return saves;
}

// A record type with the six fields, filled from `save`.
template <class Record>
Record ToRecord(const SavedProfile& save) {
    Record record;
    record.nCoins = save.nCoins;
    record.level = save.level;
    record.playCount = save.playCount;
    record.firstTime = save.firstTime;
    record.skins = save.skins;
    record.currentSkin = save.currentSkin;
    return record;
}

}  // namespace testing_support
