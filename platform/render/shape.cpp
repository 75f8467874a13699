/*
 * Converts between shapes and their names through one table, so a shape added to the enum needs a
 * row here as well.
 */
#include "platform/render/shape.h"

#include <array>
#include <cctype>
#include <utility>

namespace engine {

namespace {
constexpr std::array<std::pair<Shape, std::string_view>, 6> kShapeNames{{
    {Shape::Box, "Box"},
    {Shape::Sphere, "Sphere"},
    {Shape::Capsule, "Capsule"},
    {Shape::Cylinder, "Cylinder"},
    {Shape::Plane, "Plane"},
    {Shape::Quad, "Quad"},
}};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The casts matter: tolower is undefined for a negative char, which a byte above 127 can
        // be.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}
}  // namespace

std::optional<Shape> ShapeFromName(std::string_view name) {
    for (const auto& [shape, shapeName] : kShapeNames) {
        if (SameIgnoringCase(name, shapeName)) {
            return shape;
        }
    }
    return std::nullopt;
}

std::string_view ShapeName(Shape shape) {
    for (const auto& [candidate, name] : kShapeNames) {
        if (candidate == shape) {
            return name;
        }
    }
    // A value without a row in the table is named as a box, whereas ShapeFromName reports an
    // unknown name as nullopt.
    return "Box";
}

}  // namespace engine
