#pragma once
// The job windows and the copy wizard reach the placed controls of the common library here.
#include "common/placed_controls.h"
