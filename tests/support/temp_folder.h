// Temporary folders for tests: a fresh one removed with everything in it afterwards, and the name
// of a running test's own.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace testing_support {

// The folder of one running test under the system's temporary folder, named by `kind`, the process
// and the test's name. A parameterised test's name holds a "/", which would make the folder two
// deep and leave its parent behind; it becomes a ".".
inline std::filesystem::path TestFolderPath(const std::string& kind, std::string testName) {
    std::replace(testName.begin(), testName.end(), '/', '.');
    return std::filesystem::temp_directory_path() /
           (kind + "-" + std::to_string(::getpid()) + "-" + testName);
}

}  // namespace testing_support

namespace engine::storage::testing {

class TempFolder {
public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "storage-test-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (::mkdtemp(buffer.data()) == nullptr) {
            throw std::runtime_error("cannot make a temporary folder");
        }
        path_ = buffer.data();
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    // The names of the entries in the folder, sorted.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path path_;
};

}  // namespace engine::storage::testing
