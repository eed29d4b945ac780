/* The system configuration library's C interface as this system uses it:
 * the machine's hardware database, exposed as property bags.
 *
 * The library is loaded on demand by name ("libcvsysapi.so"); only the
 * three entry points below are resolved. Everything else is reached through
 * the objects they hand out, each a pointer to a table of functions
 * (a vtable) in its first member. Every object is reference counted:
 * addRef/release, and each handle handed out carries one reference that its
 * receiver releases. Objects may be used from any thread.
 *
 * Statuses: 0 success, otherwise one of the CVSYS_* codes (HRESULT-style,
 * negative as int32_t).
 */
#ifndef HSDIG_SYSCONFIG_SYSTEMCONFIGURATION_H
#define HSDIG_SYSCONFIG_SYSTEMCONFIGURATION_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t cvsysStatus;

#define CVSYS_OK 0
#define CVSYS_E_PROPERTY_MISSING ((cvsysStatus)0x80040371) /* the bag lacks the property */
#define CVSYS_E_WRONG_TYPE ((cvsysStatus)0x80040372)       /* it has another type */
#define CVSYS_E_BUFFER_TOO_SMALL ((cvsysStatus)0x80040373) /* text longer than the buffer */
#define CVSYS_E_DATABASE ((cvsysStatus)0x80040374)         /* database unreadable or malformed */
#define CVSYS_E_NOT_FOUND ((cvsysStatus)0x80040375)        /* the search found nothing */
#define CVSYS_E_INVALID_ARGUMENT ((cvsysStatus)0x80070057)
#define CVSYS_E_OUT_OF_MEMORY ((cvsysStatus)0x8007000E)
#define CVSYS_E_VERSION ((cvsysStatus)0x80040376) /* interface version not offered */

/* Search modes: 1 every filter property must match, 2 any of them. */
#define CVSYS_SEARCH_ALL 1
#define CVSYS_SEARCH_ANY 2

typedef struct cvsysPropertyBag cvsysPropertyBag;
typedef struct cvsysPropertyBagCollection cvsysPropertyBagCollection;
typedef struct cvsysFramework cvsysFramework;

typedef struct cvsysPropertyBagVtbl {
  uint32_t (*addRef)(cvsysPropertyBag* self);
  uint32_t (*release)(cvsysPropertyBag* self);
  cvsysStatus (*setString)(cvsysPropertyBag* self, uint32_t id, const char* value);
  /* Copies the text and its terminator into `buffer` when `bufferSize`
   * exceeds its length; `length` (may be NULL) receives the text's length
   * in any case. */
  cvsysStatus (*getString)(cvsysPropertyBag* self, uint32_t id, char* buffer, size_t bufferSize,
                           size_t* length);
  cvsysStatus (*getUInt32)(cvsysPropertyBag* self, uint32_t id, uint32_t* value);
  cvsysStatus (*getInt64)(cvsysPropertyBag* self, uint32_t id, int64_t* value);
  cvsysStatus (*getDouble)(cvsysPropertyBag* self, uint32_t id, double* value);
  cvsysStatus (*getBoolean)(cvsysPropertyBag* self, uint32_t id, int32_t* value);
  cvsysStatus (*getIdentifier)(cvsysPropertyBag* self, uint32_t id, uint8_t value[16]);
} cvsysPropertyBagVtbl;

struct cvsysPropertyBag {
  const cvsysPropertyBagVtbl* vtbl;
};

typedef struct cvsysPropertyBagCollectionVtbl {
  uint32_t (*addRef)(cvsysPropertyBagCollection* self);
  uint32_t (*release)(cvsysPropertyBagCollection* self);
  uint32_t (*count)(cvsysPropertyBagCollection* self);
  /* The bag at `index`, with a reference for the caller. */
  cvsysStatus (*item)(cvsysPropertyBagCollection* self, uint32_t index, cvsysPropertyBag** bag);
  cvsysStatus (*add)(cvsysPropertyBagCollection* self, cvsysPropertyBag* bag);
} cvsysPropertyBagCollectionVtbl;

struct cvsysPropertyBagCollection {
  const cvsysPropertyBagCollectionVtbl* vtbl;
};

typedef struct cvsysFrameworkVtbl {
  uint32_t (*addRef)(cvsysFramework* self);
  uint32_t (*release)(cvsysFramework* self);
  /* An empty bag, used as a search filter. */
  cvsysStatus (*createFilter)(cvsysFramework* self, cvsysPropertyBag** filter);
  /* The device bags under `path` ("//localhost/" followed by the framework
   * path) whose text properties match the filter's in `mode`. Nothing
   * matching answers CVSYS_E_NOT_FOUND. */
  cvsysStatus (*search)(cvsysFramework* self, const char* path, cvsysPropertyBag* filter,
                        int32_t mode, cvsysPropertyBagCollection** results);
} cvsysFrameworkVtbl;

struct cvsysFramework {
  const cvsysFrameworkVtbl* vtbl;
};

/* The entry points: the framework over the machine's database (version
 * 1.0, interface 2, at `frameworkPath`), the older form without a path,
 * and an empty bag collection. */
typedef cvsysStatus (*cvsysInstantiateFramework3Fn)(uint32_t major, uint32_t minor,
                                                    uint32_t interfaceVersion,
                                                    const char* frameworkPath,
                                                    cvsysFramework** framework);
typedef cvsysStatus (*cvsysInstantiateFramework2Fn)(uint32_t major, uint32_t minor,
                                                    cvsysFramework** framework);
typedef cvsysStatus (*cvsysCreatePropertyBagCollectionFn)(cvsysPropertyBagCollection** collection,
                                                          ...);

cvsysStatus cvsysInstantiateFramework3(uint32_t major, uint32_t minor, uint32_t interfaceVersion,
                                       const char* frameworkPath, cvsysFramework** framework);
cvsysStatus cvsysInstantiateFramework2(uint32_t major, uint32_t minor, cvsysFramework** framework);
cvsysStatus cvsysCreatePropertyBagCollection(cvsysPropertyBagCollection** collection, ...);

#ifdef __cplusplus
}
#endif

#endif
