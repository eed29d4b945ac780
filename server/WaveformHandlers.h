// The hand-written handlers whose replies the driver fills through buffers
// the handler sizes: the revision and self-test texts, the coefficient
// sets, the array measurement and the waveform fetch or read. Each runs the
// handler frame with the privilege code 0xBFFA402E and the secondary code
// 0xBFFA40BA.
//
// Buffers are sized from the driver's own counts before it is called; a
// request whose reply could not travel in one frame is refused
// (0xBFFA9152) before anything is allocated.
#pragma once

#include <cstdint>
#include <string>

#include "hsdig_types.h"

namespace hsdig::server {

void serveRevisionQuery(RetRevisionQuery& reply, int32_t clientID);
void serveSelfTest(RetSelfTest& reply, int32_t clientID);
void serveCoefficients(RetCoefficients& reply, int32_t clientID, const std::string& channelList,
                       int32_t bufferSize, bool isNormalization);
void serveArrayMeasurement(RetWfmRecords& reply, int32_t clientID, const std::string& channelList,
                           double timeout, int32_t arrayMeasFunction, int32_t measWfmSize,
                           bool allowMultipleRecords);
void serveReadOrFetch(RetWfmRecords& reply, int32_t clientID, const std::string& channelList,
                      double timeout, int32_t numSamples, int32_t dataType, bool isFetch,
                      bool allowMultipleRecords, bool isInterleaved);

}  // namespace hsdig::server
