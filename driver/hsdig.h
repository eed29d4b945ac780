/* The digitizer driver's C interface as the remoting server calls it: the
 * 103 hsdig_ functions (the table in hsdigFunctions.h), the two records
 * that cross the interface, the attribute ids, values and measurement ids
 * (hsdigAttributes.h) and the status codes (hsdigErrors.h).
 *
 * libhsdig.so, the simulated digitizer in outside/digitizer, implements it;
 * its README describes the models, the signals and the behaviour behind
 * these declarations. Sessions are IVI engine sessions: each function takes
 * the engine's session lock for its whole run, so calls on one session are
 * serialised and calls on different sessions run in parallel. */
#ifndef HSDIG_H
#define HSDIG_H

#include "hsdigAttributes.h"
#include "hsdigErrors.h"
#include "hsdigFunctions.h"
#include "hsdigRemote/hsdigRecords.h"
#include "hsdigRemote/vitypes.h"

#ifdef __cplusplus
extern "C" {
#endif

#define HSDIG_DRIVER_API __attribute__((visibility("default")))

#define HSDIG_DECLARE(name, params, args) HSDIG_DRIVER_API ViStatus hsdig_##name params;
HSDIG_DRIVER_FUNCTIONS(HSDIG_DECLARE)
HSDIG_HOST_FUNCTIONS(HSDIG_DECLARE)
#undef HSDIG_DECLARE

/* The number of functions in HSDIG_DRIVER_FUNCTIONS. */
#define HSDIG_DRIVER_FUNCTION_COUNT 103

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* HSDIG_H */
