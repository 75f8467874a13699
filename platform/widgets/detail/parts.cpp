#include "platform/widgets/detail/parts.h"

#include <unordered_map>

namespace engine::widgets::detail {
namespace {

std::uint64_t gTreeVersion = 0;

// Follows the live components themselves (they add and remove their own entries), so it has no
// reset of its own: a reset of the process's statics leaves the objects that are alive in place.
std::unordered_map<const Component*, PartKind>& Kinds() {
    static std::unordered_map<const Component*, PartKind> kinds;
    return kinds;
}

}  // namespace

std::uint64_t TreeVersion() {
    return gTreeVersion;
}

void MarkTreeChanged() {
    ++gTreeVersion;
}

void AddPart(const Component& part, PartKind kind) {
    Kinds()[&part] = kind;
    MarkTreeChanged();
}

void RemovePart(const Component& part) {
    Kinds().erase(&part);
    MarkTreeChanged();
}

PartKind KindOf(const Component& component) {
    const auto& kinds = Kinds();
    const auto found = kinds.find(&component);
    return found == kinds.end() ? PartKind::None : found->second;
}

}  // namespace engine::widgets::detail
