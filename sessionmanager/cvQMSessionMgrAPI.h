/* The out-of-process session manager: starts the driver session of a
 * resource in a host process of its own and ends it again. The client
 * library calls these two functions; a session manager library implements
 * them (outside/session-manager is the stand-in).
 *
 * Every function takes a status as its last argument. A status that already
 * holds an error on entry makes the function do nothing; otherwise the
 * function leaves its result there: code 0 for success, a negative code and
 * a text that says what went wrong for a failure. */
#ifndef CVQM_SESSION_MGR_API_H
#define CVQM_SESSION_MGR_API_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define CVQM_SESSION_NAME_SIZE 256
#define CVQM_STATUS_TEXT_SIZE 1024

typedef struct cvQMSessionMgrStatus {
  int32_t code;
  char text[CVQM_STATUS_TEXT_SIZE]; /* NUL-terminated; empty on success */
} cvQMSessionMgrStatus;

/* Failure codes. */
#define CVQM_ERROR_INVALID_ARGUMENT (-251001) /* a null or malformed argument */
#define CVQM_ERROR_HOST_NOT_FOUND (-251002)   /* no host program beside the library */
#define CVQM_ERROR_HOST_EXITED (-251003)      /* the host ended before it served */
#define CVQM_ERROR_TIMEOUT (-251004)          /* not served within the time-out */
#define CVQM_ERROR_SYSTEM (-251005)           /* a system call failed (errno in the text) */
#define CVQM_ERROR_UNKNOWN_SESSION (-251006)  /* release of a name this process never started */

/* Starts (or joins) the host that serves `resourceName` and waits, at most
 * `timeoutMs` milliseconds, until its pipe accepts connections.
 * `sessionName` (CVQM_SESSION_NAME_SIZE bytes) names the new session: the
 * caller's text is kept when it is not empty, else a name is made and
 * written there. `driverIdentifier` names the driver the host opens,
 * `optionString` its option string; `extra` is reserved (""). On success
 * `hostProcess` receives the host's process id. */
void cvQMSessionMgrAPI_InitializeSessionOutOfProcess(
    char* sessionName, const char* driverIdentifier, const char* resourceName, int resetDevice,
    int idQuery, const char* optionString, const char* extra, int32_t timeoutMs,
    uint64_t* hostProcess, cvQMSessionMgrStatus* status);

/* Ends this process's use of the session `sessionName`. The host ends when
 * the last session of every process is released, or its process ended. */
void cvQMSessionMgrAPI_ReleaseSessionOutOfProcess(const char* sessionName, int32_t timeoutMs,
                                                  cvQMSessionMgrStatus* status);

#ifdef __cplusplus
}
#endif

#endif
