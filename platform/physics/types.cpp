/*
 * Registers the rigid body, the colliders and the capsule's direction enum with the TypeRegistry,
 * tying string names to data members so that code holding only a name can find them.
 */
#include "platform/core/reflection.h"
#include "platform/physics/physics.h"

namespace engine {

void RegisterPhysicsTypes() {
    // Naming private members compiles because Rigidbody declares this function a friend. The
    // pointers lead to the data itself, so access through them does not run SetMass or
    // SetIsKinematic. Velocities, pending forces and slot_ are left out.
    TypeRegistry::Register<Rigidbody>("Rigidbody")
        .Field("mass", &Rigidbody::mass_)
        .Field("isKinematic", &Rigidbody::isKinematic_)
        .Field("useGravity", &Rigidbody::useGravity_);

    TypeRegistry::Register<BoxCollider>("BoxCollider")
        .Field("enabled", &BoxCollider::enabled_)
        .Field("isTrigger", &BoxCollider::isTrigger_)
        .Field("center", &BoxCollider::center_)
        .Field("size", &BoxCollider::size_);
    TypeRegistry::Register<SphereCollider>("SphereCollider")
        .Field("enabled", &SphereCollider::enabled_)
        .Field("isTrigger", &SphereCollider::isTrigger_)
        .Field("center", &SphereCollider::center_)
        .Field("radius", &SphereCollider::radius_);
    // Registered ahead of the capsule, whose direction field is tied to a member that takes these
    // values.
    TypeRegistry::RegisterEnum<CapsuleCollider::Direction>("CapsuleDirection",
                                                           {{"X", CapsuleCollider::Direction::X},
                                                            {"Y", CapsuleCollider::Direction::Y},
                                                            {"Z", CapsuleCollider::Direction::Z}});
    TypeRegistry::Register<CapsuleCollider>("CapsuleCollider")
        .Field("enabled", &CapsuleCollider::enabled_)
        .Field("isTrigger", &CapsuleCollider::isTrigger_)
        .Field("center", &CapsuleCollider::center_)
        .Field("radius", &CapsuleCollider::radius_)
        .Field("height", &CapsuleCollider::height_)
        .Field("direction", &CapsuleCollider::direction_);
}

}  // namespace engine
