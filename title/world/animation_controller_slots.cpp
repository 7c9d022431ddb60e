// The animation members' virtual tables in the image: the slots a character's drawing calls on
// its animation driver (the member its slot 35 answers) for the pose to draw its model in. What
// the image holds there nothing describes beyond that call, and it stands in: the driver's slot 7
// answers its animation controller, and the controller's slot 10 the no-animation player, so that
// the model is drawn in its rest pose.
#include <cstddef>

#include "host/runtime/bind.h"
#include "host/runtime/stand_in.h"
#include "title/animation/animation.h"
#include "title/world/animation_controller.h"

namespace world {
namespace {

constexpr uint32_t kDriverPoseObjectSlot = 7, kControllerPoseValueSlot = 10;

GUEST_IMAGE_VTABLE(kAnimationDriverVtable, "AnimationDriver",
                   guest::Slot<guest::Thiscall, uint32_t(uint32_t self)>(kDriverPoseObjectSlot,
                                                                         "AnimationDriver slot 7 (pose object)"));
GUEST_IMAGE_VTABLE(kAnimationControllerVtable, "AnimationController",
                   guest::Slot<guest::Thiscall, uint32_t(uint32_t self)>(kControllerPoseValueSlot,
                                                                         "AnimationController slot 10 (pose value)"));

uint32_t DriverPoseObject(uint32_t self) { return self + uint32_t(offsetof(AnimationDriver, controller)); }
uint32_t ControllerRestPose(uint32_t) { return animation::kNullPlayer; }

}  // namespace

GUEST_STAND_IN_VIRTUAL(kAnimationDriverVtable, kDriverPoseObjectSlot, DriverPoseObject, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kAnimationControllerVtable, kControllerPoseValueSlot, ControllerRestPose, guest::Thiscall);

}  // namespace world
