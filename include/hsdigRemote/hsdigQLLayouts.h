/* The graphical development environment's data as the generic fetch and
 * read exports write it. A handle is the environment's memory-manager
 * handle (a pointer to the pointer to a block that grows to fit). An array
 * block starts with a 32-bit element count and holds its elements from
 * byte 8; a two-dimensional array block starts with the row count and the
 * column count (32 bits each) and holds its elements row by row from byte 8. */
#ifndef HSDIGREMOTE_HSDIGQLLAYOUTS_H
#define HSDIGREMOTE_HSDIGQLLAYOUTS_H

#include <stdint.h>

#include "hsdigRemote/vitypes.h"

typedef void** hsdigQLHandle;

/* One record's timing and scaling, 64 bytes. */
typedef struct hsdigQLInfoCluster {
  ViInt32 actualSamples;
  ViInt32 unused; /* 0 */
  ViReal64 absoluteInitialX;
  ViReal64 relativeInitialX;
  ViReal64 xIncrement;
  ViReal64 offset;
  ViReal64 gain;
  ViReal64 reserved1;
  ViReal64 reserved2;
} hsdigQLInfoCluster;

/* One waveform, 24 bytes: the time of its first sample relative to the
 * trigger, the time between samples, and an array handle of its samples. */
typedef struct hsdigQLWaveformCluster {
  ViReal64 t0;
  ViReal64 dt;
  hsdigQLHandle samples;
} hsdigQLWaveformCluster;

#ifdef __cplusplus
static_assert(sizeof(hsdigQLInfoCluster) == 64, "the information cluster is 64 bytes");
static_assert(sizeof(hsdigQLWaveformCluster) == 24, "the waveform cluster is 24 bytes");
#endif

#endif
