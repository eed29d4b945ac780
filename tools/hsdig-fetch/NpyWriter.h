// NumPy .npy files (format version 1.0) of the fetched samples, readable by
// numpy.load.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "Waveforms.h"

namespace hsdig::fetch {

// The NumPy type of a sample format: "<f8", "<i2" or "|i1".
const char* npyType(SampleFormat format);

// The whole header of a C-order array of `rows` x `columns` elements of
// type `descr`: the magic "\x93NUMPY", version 1.0, the header length
// (little-endian 16 bits) and the dictionary
// "{'descr': '<f8', 'fortran_order': False, 'shape': (2, 1000), }",
// padded with spaces and ended by a newline so that the data starts at a
// multiple of 64 bytes. Version 1.0 holds headers up to 65535 bytes; the
// dictionary of two 64-bit dimensions is far below.
std::string npyHeader(const std::string& descr, std::uint64_t rows, std::uint64_t columns);

// Writes the header and every sample as fetched, shape (channels x
// records, samples), row c x records + r for record r of channels[c].
// Returns false when a write fails (errno tells why).
bool writeNpy(std::FILE* out, const Waveforms& waveforms);

}  // namespace hsdig::fetch
