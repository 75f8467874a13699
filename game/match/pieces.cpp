/*
 * Reacts to collisions by tag: Glass compares with a fixed tag and starts a routine that switches
 * its object off without destroying it, while Stick compares with a field registered for templates
 * to set. A Stick without a Rigidbody reports that and is otherwise left as it was.
 */
#include "game/match/pieces.h"

#include "platform/core/reflection.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collision.h"
#include "platform/physics/rigidbody.h"

#include "game/match/required.h"

void Glass::OnCollisionEnter(engine::Collision& collision) {
    if (collision.CompareTag("Field")) {
        StartRoutine(Vanish());
    }
}

engine::Routine Glass::Vanish() {
    co_await engine::WaitForSeconds(1.0f);
    object().SetActive(false);
}

void Stick::OnCollisionEnter(engine::Collision& collision) {
    if (!collision.CompareTag(StuckObject)) {
        return;
    }
    if (auto* body = GetComponent<engine::Rigidbody>()) {
        body->SetIsKinematic(true);
    } else {
        match::ReportMissing(*this, "Stick", "Rigidbody");
    }
}

namespace match {

void RegisterPieceTypes() {
    engine::TypeRegistry::Register<Glass>("Glass");
    engine::TypeRegistry::Register<Stick>("Stick").Field("StuckObject", &Stick::StuckObject);
}

}  // namespace match
