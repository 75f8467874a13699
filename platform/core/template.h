// Templates: object trees read from resources/<path>.json (the same format as scene files, with one
// root object), copied into the world with Instantiate. See docs/data-formats.md.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/error.h"

namespace engine {

namespace detail {
struct TemplateData;
}

class Template {
public:
    ~Template();
    Template(Template&&) noexcept;
    Template& operator=(Template&&) noexcept;

    // Reads a template from JSON text; `source` names it in errors. The failure names the source,
    // the object and the field.
    static Result<std::unique_ptr<Template>> Parse(std::string_view json, std::string_view source);

    const std::string& source() const;
    const std::string& rootName() const;
    std::size_t objectCount() const;

    const detail::TemplateData& data() const { return *data_; }

private:
    explicit Template(std::unique_ptr<detail::TemplateData> data);
    std::unique_ptr<detail::TemplateData> data_;
};

}  // namespace engine
