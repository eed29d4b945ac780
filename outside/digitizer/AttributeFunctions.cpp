// The attribute functions: Set, Check, Get and GetWithOptions of every type,
// ResetAttribute, AttributeWasSetByUser, GetAttributeFlags and the
// configuration export and import.
//
// Attributes of the driver's table are range-checked here and reach the
// engine as the user's settings; any other id (the engine's own attributes,
// for example IVI_ATTR_CACHE) goes to the engine unchanged.
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "Boundary.h"
#include "Values.h"

using namespace hsdig::sim;

namespace {

// Turns a null channel list into an empty string, so the blank tests below treat null and ""
// alike.
std::string channelArgument(ViConstString list) {
  return list ? list : "";
}

// True for an empty string or one made only of spaces and tabs; other whitespace, such as a
// newline, counts as text.
bool blank(const std::string& s) {
  return s.find_first_not_of(" \t") == std::string::npos;
}

// The channels an attribute call names: none for a session attribute, one
// or more for a per-channel one.
std::vector<int> channelsFor(const Digitizer& d, const AttributeInfo& a, ViConstString list,
                             bool single) {
  std::string text = channelArgument(list);
  // A session attribute must get a blank channel argument and yields an empty list; callers read
  // that empty list as "no channel name".
  if (!a.perChannel) {
    if (!blank(text)) {
      fail(HSDIG_ERROR_INVALID_CHANNEL, std::string("HSDIG_ATTR_") + a.name +
                                            " belongs to the session and takes no channel, not \"" +
                                            text + "\".");
    }
    return {};
  }
  if (blank(text)) {
    // A blank argument is accepted only on a one-channel model, where it means channel 0; on any
    // other model the call fails.
    if (d.model.channels == 1) return {0};
    fail(HSDIG_ERROR_INVALID_CHANNEL,
         std::string("HSDIG_ATTR_") + a.name + " is set per channel; name the channel.");
  }
  // Non-blank text is handed to parseChannelList, so that function decides which names and forms
  // are accepted.
  std::vector<int> channels = parseChannelList(d, list);
  // Reads pass single as true and must resolve to exactly one channel; writes may name several.
  if (single && channels.size() != 1) {
    fail(HSDIG_ERROR_INVALID_CHANNEL,
         "Reading HSDIG_ATTR_" + std::string(a.name) + " takes one channel, not \"" + text + "\".");
  }
  return channels;
}

// Called by writes, checks and resets, so a read-only attribute can never be written, checked or
// reset through these functions.
void checkWritable(const AttributeInfo& a) {
  if (a.readOnly) {
    fail(HSDIG_ERROR_ATTRIBUTE_ACCESS, std::string("HSDIG_ATTR_") + a.name + " is read-only.");
  }
}

// Only declared here; the macro below defines one specialization for each engine type, so an
// engine read or check with any other T fails to link. Strings are handled separately because the
// engine's string calls have different parameters.
template <class T>
ViStatus engineCheck(ViSession vi, const char* ch, ViAttr id, T value);
template <class T>
ViStatus engineGet(ViSession vi, const char* ch, ViAttr id, T* value);
// Pastes the type name into the engine function name, e.g. ViInt32 becomes
// Ivi_CheckAttributeViInt32, and marks each call as a direct user call.
#define HSDIG_ENGINE_ACCESS(T)                                                 \
  template <>                                                                  \
  ViStatus engineCheck<T>(ViSession vi, const char* ch, ViAttr id, T value) {  \
    return Ivi_CheckAttribute##T(vi, ch, id, IVI_VAL_DIRECT_USER_CALL, value); \
  }                                                                            \
  template <>                                                                  \
  ViStatus engineGet<T>(ViSession vi, const char* ch, ViAttr id, T* value) {   \
    return Ivi_GetAttribute##T(vi, ch, id, IVI_VAL_DIRECT_USER_CALL, value);   \
  }
HSDIG_ENGINE_ACCESS(ViInt32)
HSDIG_ENGINE_ACCESS(ViInt64)
HSDIG_ENGINE_ACCESS(ViReal64)
HSDIG_ENGINE_ACCESS(ViBoolean)
HSDIG_ENGINE_ACCESS(ViSession)
#undef HSDIG_ENGINE_ACCESS

template <class T>
ViStatus setOrCheck(Digitizer& d, ViConstString list, ViAttr id, T value, bool checkOnly) {
  // A null result means the id is not in the driver's table, so the engine's own rules apply.
  const AttributeInfo* a = findAttribute(id);
  if (!a) {
    // An engine attribute: the engine decides.
    Value v{value};
    // A check on an engine attribute goes to the engine's check function. The string case passes
    // c_str() because the engine takes a C string.
    if (checkOnly) {
      if constexpr (std::is_same_v<T, std::string>) {
        return checkEngine(
            Ivi_CheckAttributeViString(d.vi, list, id, IVI_VAL_DIRECT_USER_CALL, value.c_str()),
            "Checking attribute " + std::to_string(id) + ".");
      } else {
        return checkEngine(engineCheck<T>(d.vi, list, id, value),
                           "Checking attribute " + std::to_string(id) + ".");
      }
    }
    // Engine attributes are written with the caller's channel list unchanged, with no driver range
    // check or coercion.
    writeValue(d.vi, list, id, v, IVI_VAL_DIRECT_USER_CALL);
    return VI_SUCCESS;
  }
  Value v{value};
  // The Set or Check variant's type must match the table's type. For example, writing a ViReal64
  // attribute through the ViInt32 function fails here.
  if (iviTypeOf(v) != a->type) {
    fail(HSDIG_ERROR_ATTRIBUTE_TYPE,
         std::string("HSDIG_ATTR_") + a->name + " is not of the type this function writes.");
  }
  // Channels are resolved before the read-only and range tests, so a bad channel argument is
  // reported ahead of those errors.
  std::vector<int> channels = channelsFor(d, *a, list, false);
  checkWritable(*a);
  validateValue(d, *a, v);
  // A session attribute gets the single sentinel -1, so the loops below run once and write with an
  // empty channel name.
  if (!a->perChannel) channels = {-1};
  // Values as the hardware takes them; a check refuses what a write would.
  std::vector<Value> coerced;
  // Every channel's coerced value is computed before anything is written. A check therefore
  // refuses exactly what a write would, and a coercion failure on a later channel stops the call
  // before earlier channels are written.
  for (int c : channels) coerced.push_back(coerceValue(d, c, *a, v, {{id, v}}));
  if (checkOnly) return VI_SUCCESS;
  for (size_t i = 0; i < channels.size(); ++i) {
    // The sentinel -1 maps to the empty channel name, and the coerced value, not the caller's
    // value, is what reaches the engine.
    writeValue(d.vi, channels[i] < 0 ? "" : channelName(channels[i]).c_str(), id, coerced[i],
               IVI_VAL_DIRECT_USER_CALL);
  }
  return VI_SUCCESS;
}

// The value a retrieval mode asks for, for table attributes.
template <class T>
ViStatus getNumeric(Digitizer& d, ViConstString list, ViAttr id, ViInt32 mode, T* value) {
  // The output pointer is tested first, so a null pointer is reported even for an unknown
  // attribute.
  requirePointer(value, "value");
  const AttributeInfo* a = findAttribute(id);
  if (!a) {
    // Engine attributes have no table entry with defaults or limits, so only the current value can
    // be read.
    if (mode != HSDIG_VAL_RETRIEVE_CURRENT) {
      fail(HSDIG_ERROR_NOT_SUPPORTED,
           "Only the current value of engine attribute " + std::to_string(id) + " can be read.");
    }
    return checkEngine(engineGet<T>(d.vi, list, id, value),
                       "Reading attribute " + std::to_string(id) + ".");
  }
  // The type is compared through a default-constructed T, because the read has no value of its own
  // to test.
  if (iviTypeOf(Value{T{}}) != a->type) {
    fail(HSDIG_ERROR_ATTRIBUTE_TYPE,
         std::string("HSDIG_ATTR_") + a->name + " is not of the type this function reads.");
  }
  // Reads resolve to at most one channel; a session attribute reads with the empty channel name.
  std::vector<int> channels = channelsFor(d, *a, list, true);
  std::string ch = channels.empty() ? "" : channelName(channels[0]);
  switch (mode) {
    case HSDIG_VAL_RETRIEVE_CURRENT:
      return checkEngine(engineGet<T>(d.vi, ch.c_str(), id, value),
                         std::string("Reading HSDIG_ATTR_") + a->name + ".");
    // The table holds a single numeric default, which is cast to the requested type.
    case HSDIG_VAL_RETRIEVE_DEFAULT:
      *value = static_cast<T>(a->numericDefault);
      // Signal frequency has a per-channel default of (index + 1) MHz. For example, channel index
      // 2 gives (2 + 1) × 1.0e6 = 3.0e6.
      if (id == HSDIG_ATTR_SIGNAL_FREQUENCY && !channels.empty())
        *value = static_cast<T>((channels[0] + 1) * 1.0e6);
      return VI_SUCCESS;
    // The table's limits are cast to T. A ViBoolean or integer read of a limit therefore gets the
    // converted, possibly truncated, value.
    case HSDIG_VAL_RETRIEVE_MIN:
      *value = static_cast<T>(a->min);
      return VI_SUCCESS;
    case HSDIG_VAL_RETRIEVE_MAX:
      *value = static_cast<T>(a->max);
      return VI_SUCCESS;
    // Any other mode value is treated as out of range rather than unsupported.
    default:
      fail(HSDIG_ERROR_VALUE_OUT_OF_RANGE,
           "The retrieval mode " + std::to_string(mode) +
               " is not HSDIG_VAL_RETRIEVE_CURRENT, _DEFAULT, _MIN or _MAX.");
  }
}

ViStatus getText(Digitizer& d, ViConstString list, ViAttr id, ViInt32 mode, ViInt32 bufSize,
                 ViChar* value) {
  const AttributeInfo* a = findAttribute(id);
  std::string text;
  if (!a) {
    if (mode != HSDIG_VAL_RETRIEVE_CURRENT) {
      fail(HSDIG_ERROR_NOT_SUPPORTED,
           "Only the current value of engine attribute " + std::to_string(id) + " can be read.");
    }
    // A first call with size 0 and a null buffer asks the engine how many bytes the value needs,
    // and that count comes back as the status.
    ViStatus size =
        checkEngine(Ivi_GetAttributeViString(d.vi, list, id, IVI_VAL_DIRECT_USER_CALL, 0, nullptr),
                    "Reading attribute " + std::to_string(id) + ".");
    // At least one byte is allocated, so the engine always has room for the terminator even when
    // the reported size is 0 or less.
    text.assign(static_cast<size_t>(std::max<ViStatus>(size, 1)), '\0');
    checkEngine(Ivi_GetAttributeViString(d.vi, list, id, IVI_VAL_DIRECT_USER_CALL,
                                         static_cast<ViInt32>(text.size()), text.data()),
                "Reading attribute " + std::to_string(id) + ".");
    // Trims the string at the first NUL so the terminator and any unused bytes are not copied out.
    text.resize(std::strlen(text.c_str()));
  } else {
    // String reads go through this type test only for table attributes; engine attributes reach
    // the engine's own string call.
    if (a->type != IVI_VAL_STRING) {
      fail(HSDIG_ERROR_ATTRIBUTE_TYPE,
           std::string("HSDIG_ATTR_") + a->name + " is not a string attribute.");
    }
    std::vector<int> channels = channelsFor(d, *a, list, true);
    std::string ch = channels.empty() ? "" : channelName(channels[0]);
    if (mode == HSDIG_VAL_RETRIEVE_CURRENT) {
      text = getString(d.vi, ch.c_str(), id);
    } else if (mode == HSDIG_VAL_RETRIEVE_DEFAULT) {
      text = a->stringDefault;
    } else {
      // Min and max make no sense for strings and are reported as unsupported; any other unknown
      // mode is reported as out of range.
      fail(mode == HSDIG_VAL_RETRIEVE_MIN || mode == HSDIG_VAL_RETRIEVE_MAX
               ? HSDIG_ERROR_NOT_SUPPORTED
               : HSDIG_ERROR_VALUE_OUT_OF_RANGE,
           "String attributes have a current and a default value only.");
    }
  }
  // Every path ends in copyString, so the caller's buffer and size rules are the same for table
  // and engine attributes.
  return copyString(text, bufSize, value, "value");
}

}  // namespace

extern "C" {

// Generates the four public functions for each numeric type. Each one runs inside callDriver,
// which supplies the Digitizer for the session.
#define HSDIG_NUMERIC_ATTRIBUTE_FUNCTIONS(T)                                                       \
  ViStatus hsdig_SetAttribute##T(ViSession vi, ViConstString channelList, ViAttr attributeId,      \
                                 T value) {                                                        \
    return callDriver(vi, "hsdig_SetAttribute" #T, [&](Digitizer& d) {                             \
      return setOrCheck<T>(d, channelList, attributeId, value, false);                             \
    });                                                                                            \
  }                                                                                                \
  ViStatus hsdig_CheckAttribute##T(ViSession vi, ViConstString channelList, ViAttr attributeId,    \
                                   T value) {                                                      \
    return callDriver(vi, "hsdig_CheckAttribute" #T, [&](Digitizer& d) {                           \
      return setOrCheck<T>(d, channelList, attributeId, value, true);                              \
    });                                                                                            \
  }                                                                                                \
  ViStatus hsdig_GetAttribute##T(ViSession vi, ViConstString channelList, ViAttr attributeId,      \
                                 T* value) {                                                       \
    return callDriver(vi, "hsdig_GetAttribute" #T, [&](Digitizer& d) {                             \
      return getNumeric<T>(d, channelList, attributeId, HSDIG_VAL_RETRIEVE_CURRENT, value);        \
    });                                                                                            \
  }                                                                                                \
  ViStatus hsdig_GetAttributeWithOptions##T(ViSession vi, ViConstString channelList,               \
                                            ViAttr attributeId, ViInt32 retrievalMode, T* value) { \
    return callDriver(vi, "hsdig_GetAttributeWithOptions" #T, [&](Digitizer& d) {                  \
      return getNumeric<T>(d, channelList, attributeId, retrievalMode, value);                     \
    });                                                                                            \
  }
// These five types must match the engine specializations above, or the generated functions would
// not link.
HSDIG_NUMERIC_ATTRIBUTE_FUNCTIONS(ViInt32)
HSDIG_NUMERIC_ATTRIBUTE_FUNCTIONS(ViInt64)
HSDIG_NUMERIC_ATTRIBUTE_FUNCTIONS(ViReal64)
HSDIG_NUMERIC_ATTRIBUTE_FUNCTIONS(ViBoolean)
HSDIG_NUMERIC_ATTRIBUTE_FUNCTIONS(ViSession)
#undef HSDIG_NUMERIC_ATTRIBUTE_FUNCTIONS

ViStatus hsdig_SetAttributeViString(ViSession vi, ViConstString channelList, ViAttr attributeId,
                                    ViConstString value) {
  return callDriver(vi, "hsdig_SetAttributeViString", [&](Digitizer& d) {
    // The pointer is tested before it is turned into a std::string, because building a std::string
    // from a null pointer is undefined.
    requirePointer(value, "value");
    return setOrCheck<std::string>(d, channelList, attributeId, value, false);
  });
}

ViStatus hsdig_CheckAttributeViString(ViSession vi, ViConstString channelList, ViAttr attributeId,
                                      ViConstString value) {
  return callDriver(vi, "hsdig_CheckAttributeViString", [&](Digitizer& d) {
    // The string check takes the same path as the write but stops after coercion, so nothing
    // reaches the hardware.
    requirePointer(value, "value");
    return setOrCheck<std::string>(d, channelList, attributeId, value, true);
  });
}

ViStatus hsdig_GetAttributeViString(ViSession vi, ViConstString channelList, ViAttr attributeId,
                                    ViInt32 bufSize, ViChar value[]) {
  return callDriver(vi, "hsdig_GetAttributeViString", [&](Digitizer& d) {
    // A plain Get is the WithOptions read fixed to the current value.
    return getText(d, channelList, attributeId, HSDIG_VAL_RETRIEVE_CURRENT, bufSize, value);
  });
}

ViStatus hsdig_GetAttributeWithOptionsViString(ViSession vi, ViConstString channelList,
                                               ViAttr attributeId, ViInt32 retrievalMode,
                                               ViInt32 bufSize, ViChar value[]) {
  return callDriver(vi, "hsdig_GetAttributeWithOptionsViString", [&](Digitizer& d) {
    return getText(d, channelList, attributeId, retrievalMode, bufSize, value);
  });
}

ViStatus hsdig_ResetAttribute(ViSession vi, ViConstString channelList, ViAttr attributeId) {
  return callDriver(vi, "hsdig_ResetAttribute", [&](Digitizer& d) {
    const AttributeInfo* a = findAttribute(attributeId);
    if (!a) {
      // Engine attributes are reset by the engine, with the channel list passed through unchanged.
      return checkEngine(Ivi_ResetAttribute(d.vi, channelList, attributeId),
                         "Resetting attribute " + std::to_string(attributeId) + ".");
    }
    // Read-only attributes are refused here as well, so a reset cannot change them.
    checkWritable(*a);
    if (!a->perChannel) {
      // Called only to reject a channel given for a session attribute; the empty result is
      // discarded.
      channelsFor(d, *a, channelList, false);
      resetOne(d.vi, -1, attributeId);
      return VI_SUCCESS;
    }
    // No channel resets the attribute on every channel.
    std::vector<int> channels;
    // Unlike a read, a blank channel list on a per-channel attribute is valid here and resets
    // every channel of the model.
    if (blank(channelArgument(channelList))) {
      for (int c = 0; c < d.model.channels; ++c) channels.push_back(c);
    } else {
      channels = parseChannelList(d, channelList);
    }
    for (int c : channels) resetOne(d.vi, c, attributeId);
    return VI_SUCCESS;
  });
}

ViStatus hsdig_AttributeWasSetByUser(ViSession vi, ViConstString repCapName, ViAttr attributeId,
                                     ViBoolean* wasSetByUser) {
  return callDriver(vi, "hsdig_AttributeWasSetByUser", [&](Digitizer& d) {
    requirePointer(wasSetByUser, "wasSetByUser");
    // Engine attributes keep the caller's text as the channel name; table attributes replace it
    // with the single resolved channel below.
    std::string ch = channelArgument(repCapName);
    if (const AttributeInfo* a = findAttribute(attributeId)) {
      std::vector<int> channels = channelsFor(d, *a, repCapName, true);
      ch = channels.empty() ? "" : channelName(channels[0]);
    }
    // Validating first makes an unknown attribute or a wrong channel an error rather than a plain
    // VI_FALSE.
    checkEngine(Ivi_ValidateAttrForChannel(d.vi, ch.c_str(), attributeId),
                "Attribute " + std::to_string(attributeId) + " on \"" + ch + "\".");
    *wasSetByUser = Ivi_AttributeWasSetByUser(d.vi, ch.c_str(), attributeId) ? VI_TRUE : VI_FALSE;
    return VI_SUCCESS;
  });
}

ViStatus hsdig_GetAttributeFlags(ViSession vi, ViAttr attributeId, ViInt32* flags,
                                 ViBoolean* supported) {
  return callDriver(vi, "hsdig_GetAttributeFlags", [&](Digitizer& d) {
    ViInt32 f = 0;
    // The engine's status is not passed on. An unknown id, a failed lookup or a flag set with
    // IVI_VAL_NOT_SUPPORTED all give flags 0 and supported false, and a null output pointer is
    // simply skipped.
    ViStatus st = Ivi_GetAttributeFlags(d.vi, attributeId, &f);
    const bool known = st >= 0 && !(f & IVI_VAL_NOT_SUPPORTED);
    if (flags) *flags = known ? f : 0;
    if (supported) *supported = known ? VI_TRUE : VI_FALSE;
    return VI_SUCCESS;
  });
}

ViStatus hsdig_ExportAttributeConfigurationBuffer(ViSession vi, ViInt32 sizeInBytes,
                                                  ViInt8 configuration[]) {
  return callDriver(vi, "hsdig_ExportAttributeConfigurationBuffer", [&](Digitizer& d) -> ViStatus {
    // The configuration is serialized on every call, including size queries.
    std::string text = exportConfiguration(d);
    const ViInt32 needed = static_cast<ViInt32>(text.size());
    if (sizeInBytes < 0) fail(HSDIG_ERROR_VALUE_OUT_OF_RANGE, "sizeInBytes is negative.");
    // A size of 0 is a query that returns the needed byte count as the status. For example, a
    // configuration of 2048 bytes gives 2048, and the caller then passes a buffer of at least that
    // size.
    if (sizeInBytes == 0) return needed;
    requirePointer(configuration, "configuration");
    if (sizeInBytes < needed) {
      fail(HSDIG_ERROR_BUFFER_TOO_SMALL, "The configuration needs " + std::to_string(needed) +
                                             " bytes; the buffer holds " +
                                             std::to_string(sizeInBytes) + ".");
    }
    // Copies exactly the configuration's bytes and adds no terminator; any extra buffer space is
    // left untouched.
    std::memcpy(configuration, text.data(), text.size());
    return VI_SUCCESS;
  });
}

ViStatus hsdig_ImportAttributeConfigurationBuffer(ViSession vi, ViInt32 sizeInBytes,
                                                  const ViInt8 configuration[]) {
  return callDriver(vi, "hsdig_ImportAttributeConfigurationBuffer", [&](Digitizer& d) {
    if (sizeInBytes < 0) fail(HSDIG_ERROR_VALUE_OUT_OF_RANGE, "sizeInBytes is negative.");
    // The pointer is required only when there are bytes to read. A size of 0 with a null pointer
    // becomes an empty view passed to importConfiguration.
    if (sizeInBytes > 0) requirePointer(configuration, "configuration");
    importConfiguration(d, std::string_view(reinterpret_cast<const char*>(configuration),
                                            static_cast<size_t>(sizeInBytes)));
    return VI_SUCCESS;
  });
}

ViStatus hsdig_ExportAttributeConfigurationFile(ViSession vi, ViConstString filePath) {
  return callDriver(vi, "hsdig_ExportAttributeConfigurationFile", [&](Digitizer& d) {
    requirePointer(filePath, "filePath");
    std::string text = exportConfiguration(d);
    // Opened with trunc, so an existing file is replaced rather than partly overwritten.
    std::ofstream out(filePath, std::ios::binary | std::ios::trunc);
    // The flush is part of the test so that write errors held in the stream buffer are reported
    // here, not lost when the stream closes.
    if (!out || !out.write(text.data(), static_cast<std::streamsize>(text.size())) ||
        !out.flush()) {
      fail(HSDIG_ERROR_FILE_ACCESS,
           "Cannot write \"" + std::string(filePath) + "\": " + std::strerror(errno) + ".");
    }
    return VI_SUCCESS;
  });
}

ViStatus hsdig_ImportAttributeConfigurationFile(ViSession vi, ViConstString filePath) {
  return callDriver(vi, "hsdig_ImportAttributeConfigurationFile", [&](Digitizer& d) {
    requirePointer(filePath, "filePath");
    std::ifstream in(filePath, std::ios::binary);
    if (!in)
      fail(HSDIG_ERROR_FILE_ACCESS,
           "Cannot open \"" + std::string(filePath) + "\": " + std::strerror(errno) + ".");
    // A configuration is a few kilobytes; anything far larger is not one.
    constexpr std::streamsize kLimit = 1 << 20;
    // One byte more than the limit is read, so an oversized file can be told apart from one
    // exactly at the limit. A file of 1048576 bytes is accepted; one of 1048577 bytes is refused.
    std::string text(static_cast<size_t>(kLimit) + 1, '\0');
    in.read(text.data(), kLimit + 1);
    // Only bad() means a read error. The eof and fail bits are expected here because a normal file
    // ends before the buffer is filled.
    if (in.bad()) fail(HSDIG_ERROR_FILE_ACCESS, "Cannot read \"" + std::string(filePath) + "\".");
    if (in.gcount() > kLimit)
      fail(HSDIG_ERROR_CONFIGURATION_DATA,
           "\"" + std::string(filePath) + "\" is too large to be a configuration.");
    // Shrinks the buffer to the bytes actually read, so the padding NULs never reach
    // importConfiguration.
    text.resize(static_cast<size_t>(in.gcount()));
    importConfiguration(d, text);
    return VI_SUCCESS;
  });
}

}  // extern "C"
