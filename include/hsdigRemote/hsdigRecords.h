/* The driver's records that the fetch family and the coefficient queries
 * fill, the same for hsdig_ and hsdigRemote_ callers. */
#ifndef HSDIGREMOTE_HSDIGRECORDS_H
#define HSDIGREMOTE_HSDIGRECORDS_H

#include "hsdigRemote/vitypes.h"

/* Timing and scaling of one fetched record (waveform). The fetch functions
 * fill one entry per record; an entry left all zero means "no record".
 * volts = sample x gain + offset for the binary formats; gain 1 and offset 0
 * for the scaled ones. Times in seconds: relativeInitialX is the time of the
 * first sample relative to the trigger, absoluteInitialX the same instant
 * relative to the start of the session. */
typedef struct hsdigWfmInfo {
  ViReal64 absoluteInitialX;
  ViReal64 relativeInitialX;
  ViReal64 xIncrement;
  ViInt32 actualSamples;
  ViInt32 reservedPadding; /* always 0 */
  ViReal64 offset;
  ViReal64 gain;
  ViReal64 reserved1;
  ViReal64 reserved2;
} hsdigWfmInfo;

/* One set of scaling or normalization coefficients: value = code x gain +
 * offset. */
typedef struct hsdigCoefficientInfo {
  ViReal64 offset;
  ViReal64 gain;
  ViReal64 reserved1;
  ViReal64 reserved2;
} hsdigCoefficientInfo;

#ifdef __cplusplus
#include <cstddef>
static_assert(sizeof(hsdigWfmInfo) == 64, "the timing record is 64 bytes");
static_assert(offsetof(hsdigWfmInfo, absoluteInitialX) == 0 &&
                  offsetof(hsdigWfmInfo, relativeInitialX) == 8 &&
                  offsetof(hsdigWfmInfo, xIncrement) == 16 &&
                  offsetof(hsdigWfmInfo, actualSamples) == 24 &&
                  offsetof(hsdigWfmInfo, offset) == 32 && offsetof(hsdigWfmInfo, gain) == 40 &&
                  offsetof(hsdigWfmInfo, reserved1) == 48 &&
                  offsetof(hsdigWfmInfo, reserved2) == 56,
              "timing record layout");
static_assert(sizeof(hsdigCoefficientInfo) == 32 && offsetof(hsdigCoefficientInfo, gain) == 8 &&
                  offsetof(hsdigCoefficientInfo, reserved2) == 24,
              "coefficient record layout");
#else
_Static_assert(sizeof(hsdigWfmInfo) == 64, "the timing record is 64 bytes");
_Static_assert(sizeof(hsdigCoefficientInfo) == 32, "the coefficient record is 32 bytes");
#endif

#endif /* HSDIGREMOTE_HSDIGRECORDS_H */
