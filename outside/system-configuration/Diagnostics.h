/* What the stand-in system configuration tells its own tests, beyond the
 * interface of sysconfig/SystemConfiguration.h. The remoting library never
 * calls these. */
#ifndef HSDIG_OUTSIDE_SYSCONFIG_DIAGNOSTICS_H
#define HSDIG_OUTSIDE_SYSCONFIG_DIAGNOSTICS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Why the calling thread's last framework instantiation failed
 * ("<file>:<line>: <reason>" for a malformed database), "" when it did
 * not. Copies at most bufferSize - 1 bytes and a terminator; answers the
 * text's length. */
size_t cvsysLastError(char* buffer, size_t bufferSize);
/* How many framework instantiations were asked for in this process. */
uint32_t cvsysInstantiationCount(void);
/* How many objects (frameworks, bags, collections) are alive. */
int32_t cvsysLiveObjects(void);

#ifdef __cplusplus
}
#endif

#endif
