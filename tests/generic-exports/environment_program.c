/* A program that plays the graphical development environment: it loads its
 * runtime (libqlrt.so), hands it to the library, opens Dev2 with the
 * environment's open, acquires two records, fetches them into the
 * environment's cluster arrays and closes with the environment's close. It
 * prints what it got, then "done". */
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

#include "hsdigRemote/hsdigRemote.h"
#include "qlruntime/QLRuntime.h"

static int fail(const char* what, ViStatus status, const char* text) {
  printf("%s: status 0x%08X %s\n", what, (unsigned)status, text);
  return 1;
}

int main(void) {
  /* By its path: a sanitizer's dlopen does not search this program's
   * RUNPATH. */
  void* runtime = dlopen(QLRT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (runtime == NULL) return fail("runtime", 0, dlerror());
  SetQLRTModule(runtime);
  QLNewHandleFn newHandle = (QLNewHandleFn)dlsym(runtime, "DSNewHandle");
  QLDisposeHandleFn dispose = (QLDisposeHandleFn)dlsym(runtime, "DSDisposeHandle");

  ViChar text[1024] = "";
  ViChar resource[] = "Dev2";
  ViSession vi = 0;
  ViStatus status =
      hsdigRemote_QLInitWithOptions(resource, VI_FALSE, VI_FALSE, "", &vi, sizeof text, text);
  if (status != 0) return fail("open", status, text);
  status = hsdigRemote_ConfigureHorizontalTiming(vi, 100.0e6, 1000, 50.0, 2, VI_TRUE);
  if (status == 0) status = hsdigRemote_InitiateAcquisition(vi);
  if (status != 0) return fail("acquire", status, "");

  hsdigQLHandle infos = newHandle(8);
  hsdigQLHandle clusters = newHandle(8);
  status = hsdigRemote_QLGenericMultiFetchCluster(vi, "0", 5.0, 1000, 2, 0, infos, clusters);
  if (status != 0) return fail("fetch", status, "");
  const int32_t records = *(int32_t*)*clusters;
  const hsdigQLWaveformCluster* entries =
      (const hsdigQLWaveformCluster*)((const char*)*clusters + 8);
  printf("records %d, points %d and %d, dt %g\n", records, *(int32_t*)*entries[0].samples,
         *(int32_t*)*entries[1].samples, entries[0].dt);
  for (int i = 0; i < records; ++i) dispose(entries[i].samples);
  dispose(clusters);
  dispose(infos);

  status = hsdigRemote_QLClose(vi, sizeof text, text);
  if (status != 0) return fail("close", status, text);
  printf("done\n");
  return 0;
}
