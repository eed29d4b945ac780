/* Opens a session on Dev1, sets up the timing and reads the sample rate back,
 * shows the error text of a call the digitizer refuses, and closes. */
#include <stdio.h>

#include "hsdigRemote/hsdigRemote.h"

static void show_error(ViSession vi, const char* what) {
  ViStatus code = 0;
  ViChar text[1024] = "";
  hsdigRemote_GetError(vi, &code, (ViInt32)sizeof text, text);
  printf("%s: status 0x%08X\n  %s\n", what, (unsigned)code, text);
  hsdigRemote_ClearError(vi);
}

int main(void) {
  ViChar resource[] = "Dev1";
  ViSession vi = VI_NULL;
  ViStatus status = hsdigRemote_InitWithOptions(resource, VI_FALSE, VI_FALSE, "", &vi);
  if (status < 0) {
    show_error(vi, "open");
    if (vi != VI_NULL) hsdigRemote_close(vi);
    return 1;
  }

  /* At least 100 MS/s and 1000 points, trigger at 50 %, one record, real time. */
  ViReal64 rate = 0.0;
  status = hsdigRemote_ConfigureHorizontalTiming(vi, 100.0e6, 1000, 50.0, 1, VI_TRUE);
  if (status >= 0) status = hsdigRemote_SampleRate(vi, &rate);
  if (status < 0) {
    show_error(vi, "timing");
    hsdigRemote_close(vi);
    return 1;
  }
  printf("sample rate: %.0f S/s\n", rate);

  /* Channel 9 does not exist (range 2 V, offset 0, coupling 1 = DC, probe 1x):
   * the call fails, and the session keeps its text. */
  status = hsdigRemote_ConfigureVertical(vi, "9", 2.0, 0.0, 1, 1.0, VI_TRUE);
  if (status < 0) show_error(vi, "refused");

  /* The text of any status code, without a session. */
  ViChar message[256] = "";
  hsdigRemote_GetErrorMessage(VI_NULL, status, (ViInt32)sizeof message, message);
  printf("message: %s\n", message);

  status = hsdigRemote_close(vi);
  if (status < 0) {
    show_error(VI_NULL, "close");
    return 1;
  }
  printf("closed\n");
  return 0;
}
