/* The graphical development environment's run-time functions that the
 * client library calls (found at run time by name, never linked), and the
 * symbol a runtime module carries. The stand-in (outside/ql-runtime)
 * implements them. */
#ifndef QLRUNTIME_QLRUNTIME_H
#define QLRUNTIME_QLRUNTIME_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A memory-manager handle: a pointer to the pointer to a relocatable block. */
typedef void** QLHandle;
/* Memory-manager error codes. */
typedef int32_t QLMgErr;
#define QL_MG_NO_ERR 0
#define QL_MG_FULL_ERR 2 /* not enough memory */
#define QL_MG_ZONE_ERR 3 /* the heap is damaged */
#define QL_MG_ARG_ERR 1  /* a bad argument */

/* The runtime's version (a runtime module exports it). */
#define QL_RUNTIME_VERSION_SYMBOL "gQLRTVersion"

typedef QLHandle (*QLNewHandleFn)(size_t size);
typedef int32_t (*QLGetHandleSizeFn)(QLHandle handle);
typedef QLMgErr (*QLDisposeHandleFn)(QLHandle handle);
typedef QLMgErr (*QLSetHandleSizeFn)(QLHandle handle, size_t size);
/* Pascal strings (a length byte, then the bytes): <0, 0, >0. */
typedef int32_t (*QLPStrCmpFn)(const uint8_t* a, const uint8_t* b);
/* The environment's language name ("English", "French", "German",
 * "Japanese", "Korean", "ChineseS") into buffer; returns its length. */
typedef int32_t (*QLGetLangStrFn)(char* buffer, int32_t bufferSize);

#ifdef __cplusplus
}
#endif

#endif
