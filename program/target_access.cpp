/*
 * Defines the one hook table that users of TargetAccess share.
 */
#include "program/target_access.h"

namespace program {

TargetAccessTable TargetAccess;

}  // namespace program
