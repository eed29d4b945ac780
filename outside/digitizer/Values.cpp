/*
 * Checks and writes attribute values held as a variant of six engine value types. `validateValue`
 * first checks that the variant's type matches the attribute. It then checks either the allowed
 * names of a string attribute or the numeric range, and fails on the first problem. `writeValue`
 * picks the engine setter that matches the alternative held. `applyChanges` validates every
 * change, then coerces each one per channel, and only then writes, so a failed check leaves the
 * settings untouched. `copyString` applies the sizing and truncation rule for string outputs.
 */
#include "Values.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace hsdig::sim {

ViInt32 iviTypeOf(const Value& v) {
  // Ordered as the alternatives of `Value`, so `index()` maps each alternative to its engine type
  // code; reordering either one breaks the type check in `validateValue`.
  static constexpr ViInt32 types[] = {IVI_VAL_INT32,   IVI_VAL_INT64,   IVI_VAL_REAL64,
                                      IVI_VAL_BOOLEAN, IVI_VAL_SESSION, IVI_VAL_STRING};
  return types[v.index()];
}

std::string describeValue(const Value& v) {
  return std::visit(
      [](const auto& x) -> std::string {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::string>) {
          return "\"" + x + "\"";
        } else if constexpr (std::is_same_v<T, ViReal64>) {
          char buf[40];
          // Ten significant digits keep messages short, so 0.1 prints as 0.1.
          std::snprintf(buf, sizeof buf, "%.10g", x);
          return buf;
        } else {
          return std::to_string(x);
        }
      },
      v);
}

bool isChannelName(const Digitizer& d, const std::string& s) {
  // Accepts one to three decimal digits whose value is below the model's channel count, so on a
  // four-channel model "3" and "03" pass and "4" does not.
  if (s.empty() || s.size() > 3) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return std::atoi(s.c_str()) < d.model.channels;
}

bool validTriggerSource(const Digitizer& d, const std::string& s, ViInt32 type) {
  static const char* digital[] = {"PFI0",  "PFI1",  "Trig0", "Trig1", "Trig2",
                                  "Trig3", "Trig4", "Trig5", "Trig6", "Trig7"};
  for (const char* n : digital) {
    if (s == n) return true;
  }
  // A digital trigger type takes only the digital lines. Any other type, including the 0 that
  // `validateValue` passes, also takes channel names and "External".
  if (type == HSDIG_VAL_DIGITAL_TRIGGER) return false;
  return isChannelName(d, s) || s == "External";
}

bool validTerminal(const std::string& s) {
  static const char* terminals[] = {"None",  "PFI0",  "PFI1",  "ClkOut", "Trig0", "Trig1",
                                    "Trig2", "Trig3", "Trig4", "Trig5",  "Trig6", "Trig7"};
  for (const char* n : terminals) {
    if (s == n) return true;
  }
  return false;
}

void validateValue(const Digitizer& d, const AttributeInfo& a, const Value& v) {
  const std::string name = std::string("HSDIG_ATTR_") + a.name;
  if (iviTypeOf(v) != a.type) {
    fail(HSDIG_ERROR_ATTRIBUTE_TYPE, name + " is not of the type this function writes.");
  }
  if (const auto* text = std::get_if<std::string>(&v)) {
    // Returns on the first match. The list of names is built along the way, so it is complete only
    // when nothing matched and the failure is reported.
    auto oneOf = [&](std::initializer_list<const char*> allowed) {
      std::string list;
      for (const char* n : allowed) {
        if (*text == n) return;
        list += std::string(list.empty() ? "" : ", ") + "\"" + n + "\"";
      }
      fail(HSDIG_ERROR_VALUE_OUT_OF_RANGE,
           name + " cannot be \"" + *text + "\"; it takes " + list + ".");
    };
    switch (a.id) {
      case HSDIG_ATTR_TRIGGER_SOURCE:
        if (!validTriggerSource(d, *text, 0)) {
          fail(HSDIG_ERROR_INVALID_TRIGGER_SOURCE,
               "\"" + *text + "\" is not a trigger source of the " + d.model.name + ".");
        }
        break;
      case HSDIG_ATTR_INPUT_CLOCK_SOURCE:
        oneOf({"Internal", "ClkIn", "RefIn"});
        break;
      case HSDIG_ATTR_OUTPUT_CLOCK_SOURCE:
        oneOf({"None", "ClkOut", "RefOut"});
        break;
      case HSDIG_ATTR_CLOCK_SYNC_PULSE_SOURCE:
        oneOf({"None", "SyncIn", "PFI0", "PFI1"});
        break;
      case HSDIG_ATTR_EXPORTED_REF_CLOCK_TERMINAL:
      case HSDIG_ATTR_EXPORTED_START_TRIGGER_TERMINAL:
      case HSDIG_ATTR_EXPORTED_REF_TRIGGER_TERMINAL:
      case HSDIG_ATTR_EXPORTED_END_OF_RECORD_TERMINAL:
      case HSDIG_ATTR_EXPORTED_READY_FOR_START_TERMINAL:
        if (!validTerminal(*text)) {
          fail(HSDIG_ERROR_INVALID_TRIGGER_SOURCE, "\"" + *text + "\" is not an output terminal.");
        }
        break;
      default:
        // String attributes without a list of names are limited only in length.
        if (text->size() > 255)
          fail(HSDIG_ERROR_VALUE_OUT_OF_RANGE, name + " holds at most 255 characters.");
        break;
    }
    return;
  }
  const double x = std::visit(
      [](const auto& y) -> double {
        // Never taken, since strings returned above; the branch only lets the visit compile for
        // every alternative.
        if constexpr (std::is_same_v<std::decay_t<decltype(y)>, std::string>) {
          return 0;
        } else {
          return static_cast<double>(y);
        }
      },
      v);
  // Written as a negation so that NaN, for which both comparisons are false, is rejected too.
  if (!(x >= a.min && x <= a.max)) {
    char range[96];
    std::snprintf(range, sizeof range, "[%.10g, %.10g]", a.min, a.max);
    fail(HSDIG_ERROR_VALUE_OUT_OF_RANGE,
         name + " = " + describeValue(v) + " is outside " + range + ".");
  }
  // Any impedance between the bounds passes the range check, yet only the two offered values are
  // accepted.
  if (a.id == HSDIG_ATTR_INPUT_IMPEDANCE && x != 50.0 && x != 1.0e6) {
    fail(HSDIG_ERROR_VALUE_OUT_OF_RANGE,
         name + " = " + describeValue(v) + "; the inputs offer 50 or 1e6 ohms.");
  }
}

void writeValue(ViSession vi, const char* ch, ViAttr id, const Value& v, ViInt32 flags) {
  ViStatus st = std::visit(
      [&](const auto& x) -> ViStatus {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, ViInt32>)
          return Ivi_SetAttributeViInt32(vi, ch, id, flags, x);
        if constexpr (std::is_same_v<T, ViInt64>)
          return Ivi_SetAttributeViInt64(vi, ch, id, flags, x);
        if constexpr (std::is_same_v<T, ViReal64>)
          return Ivi_SetAttributeViReal64(vi, ch, id, flags, x);
        if constexpr (std::is_same_v<T, ViBoolean>)
          return Ivi_SetAttributeViBoolean(vi, ch, id, flags, x);
        if constexpr (std::is_same_v<T, ViSession>)
          return Ivi_SetAttributeViSession(vi, ch, id, flags, x);
        if constexpr (std::is_same_v<T, std::string>)
          return Ivi_SetAttributeViString(vi, ch, id, flags, x.c_str());
      },
      v);
  checkEngine(st, "Writing attribute " + std::to_string(id) + ".");
}

void applyChanges(Digitizer& d, const std::vector<int>& channels,
                  const std::vector<Change>& changes) {
  for (const Change& c : changes) {
    const AttributeInfo* a = findAttribute(c.id);
    // An unknown id fails in this first pass, before any coercion or write.
    if (!a) fail(HSDIG_ERROR_INTERNAL, "Attribute " + std::to_string(c.id) + " is not defined.");
    validateValue(d, *a, c.value);
  }
  // Every value as the hardware takes it, per channel, before anything is
  // written.
  struct Write {
    int channel;
    ViAttr id;
    Value value;
  };
  std::vector<Write> writes;
  for (const Change& c : changes) {
    // Not null here: the first loop already failed on any unknown id.
    const AttributeInfo* a = findAttribute(c.id);
    if (a->perChannel) {
      // Coercion sees the whole change list, so an offset is checked against a range set in the
      // same call rather than the current one.
      for (int ch : channels) writes.push_back({ch, c.id, coerceValue(d, ch, *a, c.value, changes)});
    } else {
      writes.push_back({-1, c.id, coerceValue(d, -1, *a, c.value, changes)});
    }
  }
  for (const Write& w : writes) {
    // The temporary name from `channelName` lives until the end of this statement, which covers
    // the engine call.
    writeValue(d.vi, w.channel < 0 ? "" : channelName(w.channel).c_str(), w.id, w.value,
               IVI_VAL_DIRECT_USER_CALL);
  }
}

void requirePointer(const void* p, const char* name) {
  if (!p)
    fail(HSDIG_ERROR_NULL_POINTER, std::string("The argument ") + name + " is a null pointer.");
}

ViStatus copyString(const std::string& text, ViInt32 bufferSize, ViChar* buffer, const char* name) {
  // The needed size counts the terminator. "abc" needs 4, so a buffer of 2 receives "a" and the
  // call returns 4; a size of 0 returns 4 without touching the buffer.
  const ViInt32 needed = static_cast<ViInt32>(text.size() + 1);
  if (bufferSize < 0) {
    fail(HSDIG_ERROR_VALUE_OUT_OF_RANGE,
         std::string("The buffer size for ") + name + " is negative.");
  }
  if (bufferSize == 0) return needed;
  requirePointer(buffer, name);
  const size_t n = std::min<size_t>(text.size(), static_cast<size_t>(bufferSize - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  // A positive result above `bufferSize` signals truncation; `VI_SUCCESS` means the whole text
  // fit.
  return needed > bufferSize ? needed : VI_SUCCESS;
}

}  // namespace hsdig::sim
