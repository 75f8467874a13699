// Audio clips: sound files of the resources folder, decoded once by the installed backend and
// shared by every source that plays them.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/audio/mixer.h"
#include "platform/base/error.h"

namespace engine {

class AudioClip {
public:
    // The clip of resources/<resourcePath> ("sounds/kick.wav"), decoded on first use and kept for
    // the run; never null. A file that is missing or unreadable fails with one line naming the
    // file and the reason.
    static Result<std::shared_ptr<const AudioClip>> Load(std::string_view resourcePath);

    AudioClip(std::string name, std::shared_ptr<const audio::ClipData> data);

    // The file's name without its folder and extension ("kick").
    const std::string& name() const { return name_; }
    // Seconds at pitch 1.
    float length() const { return static_cast<float>(data_->seconds()); }
    const std::shared_ptr<const audio::ClipData>& data() const { return data_; }

private:
    std::string name_;
    std::shared_ptr<const audio::ClipData> data_;
};

using AudioClipRef = std::shared_ptr<const AudioClip>;

}  // namespace engine
