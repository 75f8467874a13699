// noughts-save: reads and writes the game's enciphered save files.
//
//   noughts-save decode [--passphrase P] FILE        the text the file holds, exactly, on stdout
//   noughts-save encode [--passphrase P] FILE|- [--out PATH]
//   noughts-save show [--data-dir DIR] [--passphrase P]
//
// Exit status: 0 done, 1 a file that cannot be read or written, 2 a bad command line.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <tuple>

#include <CLI/CLI.hpp>

#include "platform/core/text.h"
#include "platform/crypto/crypto_error.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/files.h"
#include "platform/storage/json.h"
#include "platform/storage/record.h"
#include "platform/storage/storage_error.h"

#include "game/data/profile.h"
#include "game/data/save_passphrase.h"
#include "game/data/security.h"

namespace {

using engine::crypto::CryptoError;
using engine::crypto::CryptoErrorKind;
using engine::storage::JsonValue;
using engine::storage::StorageError;

constexpr int kDone = 0;
constexpr int kUnreadable = 1;
constexpr int kBadCommandLine = 2;

int Fail(const std::string& message) {
    std::cerr << "noughts-save: " << message << '\n';
    return kUnreadable;
}

std::string WhyUnreadable(const CryptoError& error) {
    switch (error.Kind()) {
        case CryptoErrorKind::Base64Character:
        case CryptoErrorKind::Base64Padding:
        case CryptoErrorKind::Base64Length:
            return std::string("not Base64: ") + error.what();
        default:
            return error.what();
    }
}

// The whole file, or standard input for "-".
std::string ReadInput(const std::string& path) {
    if (path != "-") {
        return engine::storage::ReadTextFile(path, engine::kSaveFileLimit);
    }
    // Within the bound of a file: more than a save file may hold would give a save that the game
    // refuses, and a pipe that never ends would never end the tool.
    std::string all;
    char buffer[16384];
    while (std::cin.read(buffer, sizeof buffer) || std::cin.gcount() > 0) {
        all.append(buffer, static_cast<std::size_t>(std::cin.gcount()));
        if (all.size() > engine::kSaveFileLimit.bytes) {
            throw StorageError("standard input holds more than the " +
                               std::to_string(engine::kSaveFileLimit.bytes) + " bytes " +
                               std::string(engine::kSaveFileLimit.kind) + " may hold");
        }
    }
    if (std::cin.bad()) {
        throw StorageError("cannot read standard input");
    }
    return all;
}

// The text as a JSON object, or nothing when it is not one.
std::optional<JsonValue> ParseRecord(const std::string& text) {
    try {
        JsonValue json = engine::storage::ParseJson(text);
        if (json.kind() == JsonValue::Kind::Object) {
            return json;
        }
    } catch (const engine::storage::JsonError&) {
    }
    return std::nullopt;
}

bool WriteStdout(const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
           std::fflush(stdout) == 0;
}

int Decode(const std::string& file, const std::string& pass) {
    try {
        const std::string text = Corvane::Security::Decrypt(ReadInput(file), pass);
        if (!WriteStdout(text)) {
            return Fail("cannot write to standard output");
        }
        return kDone;
    } catch (const StorageError& error) {
        return Fail(error.what());
    } catch (const CryptoError& error) {
        return Fail(file + ": " + WhyUnreadable(error));
    }
}

int Encode(const std::string& file, const std::string& pass, const std::string& out) {
    try {
        const std::string text = ReadInput(file);
        if (!ParseRecord(text)) {
            std::cerr << "noughts-save: note: " << (file == "-" ? "the input" : file)
                      << " is not a JSON object; the game will read this save as unreadable\n";
        }
        const std::string save = Corvane::Security::Encrypt(text, pass);
        if (out.empty()) {
            return WriteStdout(save) ? kDone : Fail("cannot write to standard output");
        }
        engine::storage::WriteTextFileAtomic(out, save);
        return kDone;
    } catch (const StorageError& error) {
        return Fail(error.what());
    } catch (const CryptoError& error) {
        return Fail(std::string("cannot encipher: ") + error.what());
    }
}

// A stored value as the record holds it: strings bare, anything else as JSON.
std::string Stored(const JsonValue& value) {
    return value.kind() == JsonValue::Kind::String ? value.AsString()
                                                   : engine::storage::ToJson(value);
}

// One field of the record, as stored, or its default when the record lacks it.
void ShowField(const JsonValue& record, const char* key, const char* label,
               const std::string& fallback) {
    const JsonValue* value = record.Find(key);
    std::cout << label
              << (value != nullptr ? Stored(*value) : fallback + " (not stored; the default)")
              << '\n';
}

bool IsRecordKey(const std::string& key) {
    return std::apply([&key](const auto&... fields) { return ((fields.name == key) || ...); },
                      Corvane::Profile::UserData::JsonFields());
}

// Prints the record readably, noting what the game repairs or ignores when it loads it.
void PrintRecord(const std::string& path, const JsonValue& record) {
    std::cout << "Save file    " << path << '\n';
    ShowField(record, "level", "Level        ", "1");
    if (const JsonValue* level = record.Find("level");
        level != nullptr && level->kind() == JsonValue::Kind::Integer && level->AsInteger() < 1) {
        std::cout << "             (below 1: the game starts at level 1)\n";
    }
    ShowField(record, "nCoins", "Coins        ", "0");
    ShowField(record, "playCount", "Play count   ", "0");
    ShowField(record, "firstTime", "First start  ", "(none)");

    const JsonValue* skinsValue = record.Find("skins");
    const JsonValue::Array* skins =
        skinsValue != nullptr && skinsValue->kind() == JsonValue::Kind::Array
            ? &skinsValue->AsArray()
            : nullptr;
    std::cout << "Skins        ";
    if (skins == nullptr || skins->empty()) {
        std::cout << (skinsValue != nullptr && skins == nullptr ? Stored(*skinsValue) + " " : "")
                  << "(none; the game gives \"Boy\")\n";
    } else {
        for (std::size_t i = 0; i < skins->size(); ++i) {
            std::cout << (i > 0 ? ", " : "") << i << ": " << Stored((*skins)[i]);
        }
        std::cout << '\n';
    }

    std::cout << "Selected     ";
    const JsonValue* selected = record.Find("currentSkin");
    if (selected == nullptr) {
        std::cout << "0 (not stored; the default)\n";
    } else if (selected->kind() != JsonValue::Kind::Integer) {
        std::cout << Stored(*selected) << '\n';
    } else {
        const std::int64_t index = selected->AsInteger();
        const bool inList =
            skins != nullptr && index >= 0 && static_cast<std::uint64_t>(index) < skins->size();
        std::cout << index << " ("
                  << (inList ? Stored((*skins)[static_cast<std::size_t>(index)])
                             : std::string("outside the skin list: no skin selected"))
                  << ")\n";
    }

    std::string others;
    for (const auto& [key, value] : record.AsObject()) {
        if (!IsRecordKey(key)) {
            others += (others.empty() ? "" : ", ") + key;
        }
    }
    if (!others.empty()) {
        std::cout << "Ignored keys " << others << '\n';
    }
}

int Show(const std::string& dataDir, const std::string& pass) {
    std::string path;
    try {
        const std::filesystem::path folder =
            dataDir.empty() ? engine::storage::DefaultDataFolder() : std::filesystem::path(dataDir);
        // SaveFile is appended to the folder, so it starts with the separator.
        path = (folder / Corvane::Profile::SaveFile.substr(1)).string();
        const std::optional<std::string> save =
            engine::storage::ReadTextFileIfExists(path, engine::kSaveFileLimit);
        if (!save) {
            return Fail("no save file at " + path + " (the game has not saved there yet)");
        }
        const std::string text = Corvane::Security::Decrypt(*save, pass);
        const std::optional<JsonValue> record = ParseRecord(text);
        if (!record) {
            return Fail(path +
                        ": deciphers, but not to a record; the game would start afresh. Text: " +
                        engine::Quoted(text));
        }
        // Read exactly as the game reads it, so that what the game would throw away is not shown
        // as a valid save.
        try {
            (void)engine::storage::ReadRecord<Corvane::Profile::UserData>(text);
        } catch (const engine::storage::JsonError& error) {
            PrintRecord(path, *record);
            return Fail(path +
                        ": the game discards this record and starts afresh: " + error.what());
        }
        PrintRecord(path, *record);
        return kDone;
    } catch (const StorageError& error) {
        return Fail(error.what());
    } catch (const CryptoError& error) {
        return Fail(path + ": " + WhyUnreadable(error));
    }
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Reads and writes the enciphered save files of Noughts & Shots.", "noughts-save"};
    app.require_subcommand(1);
    std::string pass(Corvane::SavePassphrase());
    const std::string passHelp = "Pass phrase of the save file (default: the game's own)";

    std::string decodeFile;
    auto* decode =
        app.add_subcommand("decode", "Write the text a save file holds to standard output");
    decode->add_option("--passphrase", pass, passHelp);
    decode->add_option("FILE", decodeFile, "Save file to read")->required();

    std::string encodeFile;
    std::string out;
    auto* encode = app.add_subcommand(
        "encode",
        "Encipher a text (a JSON record) into a save file, on standard output by default");
    encode->add_option("--passphrase", pass, passHelp);
    encode->add_option("FILE", encodeFile, "Text to encipher; - reads standard input")->required();
    encode->add_option("--out", out, "Write the save to PATH, replacing it atomically");

    std::string dataDir;
    auto* show = app.add_subcommand("show", "Print the record of the game's save file readably");
    show->add_option("--data-dir", dataDir, "Data folder of the game (default: the XDG one)");
    show->add_option("--passphrase", pass, passHelp);

    // Say plainly when the first word names no command; CLI11 would only ask for one.
    const std::string first = argc > 1 ? argv[1] : "-";
    if (first[0] != '-' && first != "decode" && first != "encode" && first != "show") {
        std::cerr << "noughts-save: unknown command '" << first
                  << "' (decode, encode or show)\nRun 'noughts-save --help' for usage.\n";
        return kBadCommandLine;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& done) {
        return app.exit(done);
    } catch (const CLI::ParseError& error) {
        std::cerr << "noughts-save: " << error.what() << "\nRun 'noughts-save --help' for usage.\n";
        return kBadCommandLine;
    }
    if (decode->parsed()) {
        return Decode(decodeFile, pass);
    }
    if (show->count("--data-dir") > 0 && dataDir.empty()) {
        // An unset variable in a bot's command line must not fall back to the player's own save.
        std::cerr << "noughts-save: --data-dir needs a folder, not an empty text\n";
        return kBadCommandLine;
    }
    if (encode->parsed()) {
        if (encode->count("--out") > 0 && out.empty()) {
            std::cerr << "noughts-save: --out needs a path\n";
            return kBadCommandLine;
        }
        return Encode(encodeFile, pass, out);
    }
    return Show(dataDir, pass);
}
