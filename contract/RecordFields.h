// The wire's timing and coefficient records carry the driver's records
// field by field, under the same names (their layouts differ: the driver's
// timing record is 64 bytes with padding, the wire's is a list of fields).
// Both ends copy between them with these, never by layout.
#pragma once

#define HSDIG_WFM_INFO_FIELDS(X) \
  X(actualSamples)               \
  X(absoluteInitialX)            \
  X(relativeInitialX)            \
  X(xIncrement)                  \
  X(offset)                      \
  X(gain)                        \
  X(reserved1)                   \
  X(reserved2)

#define HSDIG_COEFFICIENT_INFO_FIELDS(X) \
  X(offset)                              \
  X(gain)                                \
  X(reserved1)                           \
  X(reserved2)

namespace hsdig {

#define HSDIG_COPY_RECORD_FIELD(name) to.name = from.name;

// Copies every field of a timing record; fields of `to` outside the list
// (the driver record's padding) are left as they are.
template <class From, class To>
void copyWfmInfoFields(const From& from, To& to) {
  HSDIG_WFM_INFO_FIELDS(HSDIG_COPY_RECORD_FIELD)
}

template <class From, class To>
void copyCoefficientFields(const From& from, To& to) {
  HSDIG_COEFFICIENT_INFO_FIELDS(HSDIG_COPY_RECORD_FIELD)
}

#undef HSDIG_COPY_RECORD_FIELD

}  // namespace hsdig
