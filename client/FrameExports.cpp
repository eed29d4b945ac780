// The exports that are one remote call each: one definition per row of the
// driver table's call functions, every one running the same frame.
#include "client/ExportFrame.h"
#include "driver/hsdigFunctions.h"
#include "hsdigRemote/hsdigRemote.h"

HSDIG_DRIVER_CALL_FUNCTIONS(HSDIG_DEFINE_FRAME_EXPORT)
