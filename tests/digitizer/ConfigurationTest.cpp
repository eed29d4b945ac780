// Configuration: attributes of all six types, channel lists, the string size
// protocol, retrieval modes, models, export and import.
#include <cstdio>
#include <fstream>
#include <functional>
#include <variant>

#include "DigitizerTestSupport.h"

namespace hsdig::test {
namespace {

using ConfigurationTest = DigitizerTest;

// Each block sets one attribute through the setter for its type and reads it back through the
// matching getter, so a fault in any one of the six typed paths fails only its own block.
// Per-channel attributes name a channel; session-wide ones pass an empty channel string.
TEST_F(ConfigurationTest, EveryTypeRoundTrips) {
  {
    ASSERT_EQ(hsdig_SetAttributeViReal64(vi, "1", HSDIG_ATTR_VERTICAL_RANGE, 5.0), VI_SUCCESS);
    EXPECT_EQ(real(HSDIG_ATTR_VERTICAL_RANGE, "1"), 5.0);
    // Channel 0 still reads 1.0, the default range, which shows that the set on channel "1" was
    // stored for that channel alone and not for the whole session.
    EXPECT_EQ(real(HSDIG_ATTR_VERTICAL_RANGE, "0"), 1.0) << "other channels keep their value";
  }
  {
    ASSERT_EQ(hsdig_SetAttributeViInt32(vi, "", HSDIG_ATTR_RECORD_LENGTH, 4096), VI_SUCCESS);
    EXPECT_EQ(integer(HSDIG_ATTR_RECORD_LENGTH), 4096);
  }
  {
    // A negative value shows that the sign survives the 64-bit path.
    ASSERT_EQ(hsdig_SetAttributeViInt64(vi, "", HSDIG_ATTR_FETCH_OFFSET, -12345), VI_SUCCESS);
    ViInt64 v = 0;
    ASSERT_EQ(hsdig_GetAttributeViInt64(vi, "", HSDIG_ATTR_FETCH_OFFSET, &v), VI_SUCCESS);
    EXPECT_EQ(v, -12345);
  }
  {
    ASSERT_EQ(hsdig_SetAttributeViBoolean(vi, "2", HSDIG_ATTR_CHANNEL_ENABLED, VI_FALSE),
              VI_SUCCESS);
    ViBoolean v = VI_TRUE;
    ASSERT_EQ(hsdig_GetAttributeViBoolean(vi, "2", HSDIG_ATTR_CHANNEL_ENABLED, &v), VI_SUCCESS);
    EXPECT_EQ(v, VI_FALSE);
  }
  {
    ASSERT_EQ(hsdig_SetAttributeViSession(vi, "", HSDIG_ATTR_REFERENCE_SESSION, 77), VI_SUCCESS);
    ViSession v = 0;
    ASSERT_EQ(hsdig_GetAttributeViSession(vi, "", HSDIG_ATTR_REFERENCE_SESSION, &v), VI_SUCCESS);
    EXPECT_EQ(v, 77u);
  }
  {
    ASSERT_EQ(hsdig_SetAttributeViString(vi, "3", HSDIG_ATTR_CHANNEL_LABEL, "probe on U7"),
              VI_SUCCESS);
    EXPECT_EQ(text(HSDIG_ATTR_CHANNEL_LABEL, "3"), "probe on U7");
  }
}

// The accepted list syntax covers a single name, a comma list, a dash range and a colon range, and
// whitespace around the names is ignored. Each list gets its own range value, so a named channel
// can only pass if this call, and not an earlier case, set it.
TEST_F(ConfigurationTest, ChannelListsNameOneOrSeveralChannels) {
  struct Case {
    const char* list;
    std::vector<int> channels;
  };
  const Case cases[] = {
      {"0", {0}}, {"0,1", {0, 1}}, {"0-3", {0, 1, 2, 3}}, {" 2 , 3 ", {2, 3}}, {"1:2", {1, 2}}};
  // Ranges the front end offers, a different one per list.
  const double ranges[] = {0.1, 0.2, 0.5, 2.0, 5.0};
  // The pointer walks ranges in step with cases; both arrays hold five entries.
  const double* next = ranges;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    const double value = *next++;
    ASSERT_EQ(hsdig_ConfigureVertical(vi, c.list, value, 0.0, HSDIG_VAL_DC, 1.0, VI_TRUE),
              VI_SUCCESS);
    // Only the named channels are checked, because the unnamed ones may still hold values left by
    // earlier cases.
    for (int ch = 0; ch < 4; ++ch) {
      bool named = std::find(c.channels.begin(), c.channels.end(), ch) != c.channels.end();
      if (named) {
        EXPECT_EQ(real(HSDIG_ATTR_VERTICAL_RANGE, std::to_string(ch).c_str()), value);
      }
    }
    // The count is taken after expansion, so "0-3" gives 4 and " 2 , 3 " gives 2.
    ViInt32 count = 0;
    ASSERT_EQ(hsdig_ParseNumberOfChannels(vi, c.list, &count), VI_SUCCESS);
    EXPECT_EQ(count, static_cast<ViInt32>(c.channels.size()));
  }
  // The rejected lists are an empty string, "4" (past the last channel, since these sessions have
  // channels 0 to 3), a duplicate, a non-number, a range running past the last channel and a
  // trailing comma. Each one must return INVALID_CHANNEL and leave it as the session's primary
  // error.
  for (const char* bad : {"", "4", "0,0", "x", "0-9", "1,"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(hsdig_ConfigureVertical(vi, bad, 1.0, 0.0, HSDIG_VAL_DC, 1.0, VI_TRUE),
              HSDIG_ERROR_INVALID_CHANNEL);
    // Reading the error also clears it. Without this, the first bad list's error would stay in
    // place and hide whether later lists recorded their own.
    EXPECT_EQ(takeError(vi).primary, HSDIG_ERROR_INVALID_CHANNEL);
  }
}

// The size protocol works like this: size 0 with a null buffer returns the size needed, including
// the terminator. A smaller buffer is filled up to its size and the needed size is still returned.
// A buffer of exactly the needed size returns VI_SUCCESS.
TEST_F(ConfigurationTest, StringGettersFollowTheSizeProtocol) {
  ASSERT_EQ(hsdig_SetAttributeViString(vi, "0", HSDIG_ATTR_CHANNEL_LABEL, "abcdefgh"), VI_SUCCESS);
  // "abcdefgh" has 8 characters, so with the terminator it needs 9.
  EXPECT_EQ(hsdig_GetAttributeViString(vi, "0", HSDIG_ATTR_CHANNEL_LABEL, 0, nullptr), 9);
  char small[5] = {'x', 'x', 'x', 'x', 'x'};
  char guard[4] = {'g', 'g', 'g', 'g'};
  // With size 4, the call writes three characters and a terminator ("abc") and returns 9, so the
  // caller can retry with a large enough buffer.
  EXPECT_EQ(hsdig_GetAttributeViString(vi, "0", HSDIG_ATTR_CHANNEL_LABEL, 4, small), 9);
  EXPECT_STREQ(small, "abc");
  // small[4] starts as 'x', and size 4 only allows indices 0 to 3.
  EXPECT_EQ(small[4], 'x') << "nothing past the given size is written";
  EXPECT_EQ(guard[0], 'g');
  char exact[9];
  EXPECT_EQ(hsdig_GetAttributeViString(vi, "0", HSDIG_ATTR_CHANNEL_LABEL, 9, exact), VI_SUCCESS);
  EXPECT_STREQ(exact, "abcdefgh");
  // The retrieval-mode getter follows the same protocol; 6 is the default model's five-character
  // name plus the terminator.
  EXPECT_EQ(hsdig_GetAttributeWithOptionsViString(vi, "", HSDIG_ATTR_MODEL,
                                                  HSDIG_VAL_RETRIEVE_CURRENT, 0, nullptr),
            6);
  // Indices 1 to 4 expand to the names "0,1,2,3": 7 characters plus the terminator gives 8.
  EXPECT_EQ(hsdig_GetChannelNameFromString(vi, "1-4", 0, nullptr), 8);
  char names[8];
  EXPECT_EQ(hsdig_GetChannelNameFromString(vi, "1-4", 8, names), VI_SUCCESS);
  EXPECT_STREQ(names, "0,1,2,3");
  // Only size 0 is a size query; a non-zero size with a null buffer is a null-pointer error.
  EXPECT_EQ(hsdig_GetAttributeViString(vi, "0", HSDIG_ATTR_CHANNEL_LABEL, 4, nullptr),
            HSDIG_ERROR_NULL_POINTER);
}

// After the set, CURRENT returns 25, while DEFAULT, MIN and MAX return the attribute's own default
// of 50 and its range of 0 to 100, whatever the current value is.
TEST_F(ConfigurationTest, RetrievalModesGiveCurrentDefaultAndRange) {
  ASSERT_EQ(hsdig_SetAttributeViReal64(vi, "", HSDIG_ATTR_REF_POSITION, 25.0), VI_SUCCESS);
  struct Case {
    ViInt32 mode;
    double expected;
  };
  for (const Case& c :
       {Case{HSDIG_VAL_RETRIEVE_CURRENT, 25.0}, Case{HSDIG_VAL_RETRIEVE_DEFAULT, 50.0},
        Case{HSDIG_VAL_RETRIEVE_MIN, 0.0}, Case{HSDIG_VAL_RETRIEVE_MAX, 100.0}}) {
    SCOPED_TRACE(c.mode);
    ViReal64 v = -1;
    ASSERT_EQ(hsdig_GetAttributeWithOptionsViReal64(vi, "", HSDIG_ATTR_REF_POSITION, c.mode, &v),
              VI_SUCCESS);
    EXPECT_EQ(v, c.expected);
  }
  ViInt32 i = 0;
  // 9 is not one of the retrieval modes, so the mode itself is refused as out of range.
  EXPECT_EQ(hsdig_GetAttributeWithOptionsViInt32(vi, "", HSDIG_ATTR_RECORD_LENGTH, 9, &i),
            HSDIG_ERROR_VALUE_OUT_OF_RANGE);
}

// An attribute never written reports set-by-user false. Setting it turns the flag on, and
// ResetAttribute brings back the default of 0.0 and clears the flag again.
TEST_F(ConfigurationTest, ResetAndSetByUser) {
  ViBoolean set = VI_TRUE;
  ASSERT_EQ(hsdig_AttributeWasSetByUser(vi, "1", HSDIG_ATTR_VERTICAL_OFFSET, &set), VI_SUCCESS);
  EXPECT_EQ(set, VI_FALSE);
  ASSERT_EQ(hsdig_SetAttributeViReal64(vi, "1", HSDIG_ATTR_VERTICAL_OFFSET, 0.25), VI_SUCCESS);
  ASSERT_EQ(hsdig_AttributeWasSetByUser(vi, "1", HSDIG_ATTR_VERTICAL_OFFSET, &set), VI_SUCCESS);
  EXPECT_EQ(set, VI_TRUE);
  ASSERT_EQ(hsdig_ResetAttribute(vi, "1", HSDIG_ATTR_VERTICAL_OFFSET), VI_SUCCESS);
  EXPECT_EQ(real(HSDIG_ATTR_VERTICAL_OFFSET, "1"), 0.0);
  ASSERT_EQ(hsdig_AttributeWasSetByUser(vi, "1", HSDIG_ATTR_VERTICAL_OFFSET, &set), VI_SUCCESS);
  EXPECT_EQ(set, VI_FALSE);
  // The per-channel default frequency survives a reset.
  ASSERT_EQ(hsdig_SetAttributeViReal64(vi, "2", HSDIG_ATTR_SIGNAL_FREQUENCY, 5e3), VI_SUCCESS);
  ASSERT_EQ(hsdig_ResetAllAttributes(vi), VI_SUCCESS);
  // The 5e3 set on channel 2 is gone, and the channel reads its own default of 3e6.
  EXPECT_EQ(real(HSDIG_ATTR_SIGNAL_FREQUENCY, "2"), 3e6);

  ViInt32 flags = -1;
  ViBoolean supported = VI_FALSE;
  // The flags call returns VI_SUCCESS even for an unknown id such as 999 and reports it through
  // supported. Callers must therefore check supported, not the status.
  ASSERT_EQ(hsdig_GetAttributeFlags(vi, HSDIG_ATTR_MODEL, &flags, &supported), VI_SUCCESS);
  EXPECT_EQ(supported, VI_TRUE);
  EXPECT_TRUE(flags & IVI_VAL_NOT_USER_WRITABLE);
  ASSERT_EQ(hsdig_GetAttributeFlags(vi, 999, &flags, &supported), VI_SUCCESS);
  EXPECT_EQ(supported, VI_FALSE);
}

// Without a Model in the DriverSetup, a device of the system configuration
// (the stand-in's default database: Dev3 an HSD-1, Dev4 an HSD-8) is its
// recorded model, any other resource the default HSD-4.
TEST(DigitizerModels, DriverSetupOrTheSystemConfigurationChoosesTheModelAndChannelCount) {
  // The cases show the following rules. The option string may carry other options beside
  // DriverSetup. DriverSetup keys are separated by ';', with optional spaces, and keys other than
  // Model are ignored. The model name matches regardless of case ("hsd-2" reads back as "HSD-2").
  // An explicit Model overrides the model recorded for a device, as Dev4 shows.
  struct Case {
    const char* resource;
    const char* options;
    const char* model;
    ViInt32 channels;
  };
  const Case cases[] = {{"SIM::DIGITIZER0", "", "HSD-4", 4},
                        {"SIM::DIGITIZER0", "Simulate=1,DriverSetup=Model:HSD-1", "HSD-1", 1},
                        {"SIM::DIGITIZER0", "DriverSetup=Model:hsd-2; Serial:A17", "HSD-2", 2},
                        {"SIM::DIGITIZER0", "DriverSetup=Language:en;Model:HSD-8", "HSD-8", 8},
                        {"Dev4", "", "HSD-8", 8},
                        {"Dev3", "DriverSetup=Language:fr", "HSD-1", 1},
                        {"Dev4", "DriverSetup=Model:HSD-2", "HSD-2", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.resource) + " " + c.options);
    // Each case opens its own session and closes it at the end of the case, so models never mix.
    ViSession vi = openSession(c.options, c.resource);
    ASSERT_NE(vi, 0u);
    char model[16];
    ASSERT_EQ(hsdig_GetAttributeViString(vi, "", HSDIG_ATTR_MODEL, sizeof model, model),
              VI_SUCCESS);
    EXPECT_STREQ(model, c.model);
    ViInt32 count = 0;
    ASSERT_EQ(hsdig_GetAttributeViInt32(vi, "", IVI_ATTR_CHANNEL_COUNT, &count), VI_SUCCESS);
    EXPECT_EQ(count, c.channels);
    // Channel names start at 0, so the channel count names one past the last channel and must be
    // refused; a one-channel model accepts only "0" and refuses "1".
    std::string last = std::to_string(c.channels);
    EXPECT_EQ(hsdig_ParseNumberOfChannels(vi, last.c_str(), &count), HSDIG_ERROR_INVALID_CHANNEL);
    EXPECT_EQ(hsdig_close(vi), VI_SUCCESS);
  }
  ViSession vi = 0;
  // A failed init leaves vi at 0 and records its error where takeError(0) finds it, since there is
  // no session to hold it.
  EXPECT_EQ(hsdig_InitWithOptions(const_cast<ViRsrc>("SIM"), VI_FALSE, VI_FALSE,
                                  "DriverSetup=Model:XYZ", &vi),
            HSDIG_ERROR_INVALID_MODEL);
  EXPECT_EQ(vi, 0u);
  EXPECT_EQ(takeError(0).primary, HSDIG_ERROR_INVALID_MODEL);
  // An option key the driver does not know is refused as an option-string error rather than
  // ignored.
  EXPECT_EQ(hsdig_InitWithOptions(const_cast<ViRsrc>("SIM"), VI_FALSE, VI_FALSE, "Bogus=1", &vi),
            HSDIG_ERROR_OPTION_STRING);
}

// A distinctive configuration, and a check that it is in force.
void configure(ViSession vi) {
  // The arguments after the list are range, offset, coupling and probe attenuation, as
  // expectConfigured reads them back: range 5 and AC coupling on channel 1, offset 0.5 and
  // attenuation 10 on channel 0.
  ASSERT_EQ(hsdig_ConfigureVertical(vi, "0-1", 5.0, 0.5, HSDIG_VAL_AC, 10.0, VI_TRUE), VI_SUCCESS);
  ASSERT_EQ(hsdig_ConfigureHorizontalTiming(vi, 50e6, 2048, 10.0, 3, VI_FALSE), VI_SUCCESS);
  ASSERT_EQ(hsdig_ConfigureTriggerEdge(vi, "1", 0.2, HSDIG_VAL_NEGATIVE,
                                       HSDIG_VAL_TRIGGER_COUPLING_AC, 1e-6, 2e-6),
            VI_SUCCESS);
  // The label holds spaces, commas and a newline, so export and import must carry text that a
  // line- or comma-separated format would otherwise split.
  ASSERT_EQ(hsdig_SetAttributeViString(vi, "2", HSDIG_ATTR_CHANNEL_LABEL,
                                       "with spaces, commas\nand a newline"),
            VI_SUCCESS);
  ASSERT_EQ(hsdig_SetAttributeViInt64(vi, "", HSDIG_ATTR_FETCH_OFFSET, 17), VI_SUCCESS);
}
// This fixture checks the values configure sets and the defaults it overwrites, and fetches an
// export buffer by the size protocol.
class ExportImportTest : public DigitizerTest {
 protected:
  void expectConfigured() {
    EXPECT_EQ(real(HSDIG_ATTR_VERTICAL_RANGE, "1"), 5.0);
    EXPECT_EQ(real(HSDIG_ATTR_VERTICAL_OFFSET, "0"), 0.5);
    EXPECT_EQ(integer(HSDIG_ATTR_VERTICAL_COUPLING, "1"), HSDIG_VAL_AC);
    EXPECT_EQ(real(HSDIG_ATTR_PROBE_ATTENUATION, "0"), 10.0);
    EXPECT_EQ(real(HSDIG_ATTR_SAMPLE_RATE), 50e6);
    EXPECT_EQ(integer(HSDIG_ATTR_RECORD_LENGTH), 2048);
    EXPECT_EQ(integer(HSDIG_ATTR_NUM_RECORDS), 3);
    EXPECT_EQ(integer(HSDIG_ATTR_TRIGGER_TYPE), HSDIG_VAL_EDGE_TRIGGER);
    EXPECT_EQ(text(HSDIG_ATTR_TRIGGER_SOURCE), "1");
    EXPECT_EQ(real(HSDIG_ATTR_TRIGGER_HOLDOFF), 1e-6);
    EXPECT_EQ(text(HSDIG_ATTR_CHANNEL_LABEL, "2"), "with spaces, commas\nand a newline");
  }
  // expectDefaults takes one vertical, one horizontal, one trigger and one label value, each
  // different from what configure sets, so a reset that missed any of these groups would show.
  void expectDefaults() {
    EXPECT_EQ(real(HSDIG_ATTR_VERTICAL_RANGE, "1"), 1.0);
    EXPECT_EQ(integer(HSDIG_ATTR_RECORD_LENGTH), 1000);
    EXPECT_EQ(integer(HSDIG_ATTR_TRIGGER_TYPE), HSDIG_VAL_IMMEDIATE_TRIGGER);
    EXPECT_EQ(text(HSDIG_ATTR_CHANNEL_LABEL, "2"), "");
  }
  std::vector<ViInt8> exportBuffer() {
    // With size 0 and a null buffer, the call returns the byte count as its status.
    ViStatus size = hsdig_ExportAttributeConfigurationBuffer(vi, 0, nullptr);
    EXPECT_GT(size, 0);
    std::vector<ViInt8> buffer(static_cast<size_t>(size));
    // Unlike the string getters, a buffer one byte short is an error here, not a truncated
    // success.
    EXPECT_EQ(hsdig_ExportAttributeConfigurationBuffer(vi, size - 1, buffer.data()),
              HSDIG_ERROR_BUFFER_TOO_SMALL);
    // This clears the deliberate error, so later checks see only new errors.
    takeError(vi);
    EXPECT_EQ(hsdig_ExportAttributeConfigurationBuffer(vi, size, buffer.data()), VI_SUCCESS);
    return buffer;
  }
};

// Three round trips are tested: a buffer restored after hsdig_reset, a file restored after
// ResetAllAttributes, and SaveAttributes/RestoreAttributes restored after ResetAllAttributes.
TEST_F(ExportImportTest, ImportOfAnExportRestoresTheConfiguration) {
  configure(vi);
  std::vector<ViInt8> buffer = exportBuffer();
  ASSERT_EQ(hsdig_reset(vi), VI_SUCCESS);
  expectDefaults();
  ASSERT_EQ(hsdig_ImportAttributeConfigurationBuffer(vi, static_cast<ViInt32>(buffer.size()),
                                                     buffer.data()),
            VI_SUCCESS);
  expectConfigured();

  // The process id in the name keeps concurrent test runs from sharing one file.
  const std::string path =
      ::testing::TempDir() + "hsdig_config_" + std::to_string(::getpid()) + ".txt";
  ASSERT_EQ(hsdig_ExportAttributeConfigurationFile(vi, path.c_str()), VI_SUCCESS);
  ASSERT_EQ(hsdig_ResetAllAttributes(vi), VI_SUCCESS);
  ASSERT_EQ(hsdig_ImportAttributeConfigurationFile(vi, path.c_str()), VI_SUCCESS);
  expectConfigured();
  std::remove(path.c_str());

  ASSERT_EQ(hsdig_SaveAttributes(vi), VI_SUCCESS);
  ASSERT_EQ(hsdig_ResetAllAttributes(vi), VI_SUCCESS);
  ASSERT_EQ(hsdig_RestoreAttributes(vi), VI_SUCCESS);
  expectConfigured();
}

TEST_F(ExportImportTest, ExportAttributesReachAnotherSessionOfTheSameInstrument) {
  configure(vi);
  // The exported configuration is found by a second session opened on the same resource name,
  // while a session on a resource that never exported finds nothing.
  ASSERT_EQ(hsdig_ExportAttributes(vi), VI_SUCCESS);
  ViSession other = openSession("", "SIM::DIGITIZER0");
  // The fixture helpers read through vi, so swapping makes them read the new session. Swapping
  // back returns vi to the fixture's own session before other is closed.
  std::swap(vi, other);
  expectDefaults();
  ASSERT_EQ(hsdig_ImportAttributes(vi), VI_SUCCESS);
  expectConfigured();
  std::swap(vi, other);
  EXPECT_EQ(hsdig_close(other), VI_SUCCESS);
  ViSession elsewhere = openSession("", "SIM::NEVER-EXPORTED");
  EXPECT_EQ(hsdig_ImportAttributes(elsewhere), HSDIG_ERROR_CONFIGURATION_DATA);
  EXPECT_EQ(hsdig_close(elsewhere), VI_SUCCESS);
}

// Every damaged input must be refused with CONFIGURATION_DATA and a non-empty elaboration, and
// must change nothing.
TEST_F(ExportImportTest, ADamagedImportFailsCleanlyAndChangesNothing) {
  configure(vi);
  std::vector<ViInt8> good = exportBuffer();
  ASSERT_EQ(hsdig_reset(vi), VI_SUCCESS);
  // 0.2 differs from both the default 1.0 and the exported 5.0, so a partial import of either
  // value would show.
  ASSERT_EQ(hsdig_SetAttributeViReal64(vi, "1", HSDIG_ATTR_VERTICAL_RANGE, 0.2), VI_SUCCESS);
  std::string text(good.begin(), good.end());
  // This edits a copy of the exported text. If the marker is missing, the EXPECT_NE check reports
  // the case and the unchanged copy is returned.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = text;
    size_t at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? t : t.replace(at, from.size(), to);
  };
  struct Case {
    const char* what;
    std::string data;
  };
  // "one byte flipped" changes one value but keeps the rest, so the checksum must catch it.
  // "checksum removed" cuts the text at the last "checksum". "another model" must be refused
  // because the session's model is a different one.
  const Case cases[] = {
      {"empty", ""},
      {"truncated", text.substr(0, text.size() / 2)},
      {"one byte flipped", replaced("RECORD_LENGTH - 2048", "RECORD_LENGTH - 2049")},
      {"checksum removed", text.substr(0, text.rfind("checksum"))},
      {"another model", replaced("model HSD-4", "model HSD-2")},
      {"garbage", std::string(300, '\xff')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(
        hsdig_ImportAttributeConfigurationBuffer(vi, static_cast<ViInt32>(c.data.size()),
                                                 reinterpret_cast<const ViInt8*>(c.data.data())),
        HSDIG_ERROR_CONFIGURATION_DATA);
    ErrorInfo e = takeError(vi);
    EXPECT_EQ(e.primary, HSDIG_ERROR_CONFIGURATION_DATA);
    EXPECT_FALSE(e.elaboration.empty());
    EXPECT_EQ(real(HSDIG_ATTR_VERTICAL_RANGE, "1"), 0.2);
    // Record length stays at the default 1000, not the exported 2048, so no import applied any
    // part of its data.
    EXPECT_EQ(integer(HSDIG_ATTR_RECORD_LENGTH), 1000);
  }
  // A path that cannot be opened is a file-access error, not a configuration-data error.
  EXPECT_EQ(hsdig_ImportAttributeConfigurationFile(vi, "/nonexistent/dir/config.txt"),
            HSDIG_ERROR_FILE_ACCESS);
}

TEST_F(ConfigurationTest, RegistersCoefficientsAndQueries) {
  ASSERT_EQ(hsdig_WriteRegister(vi, 4, 0x40, 0x12345678), VI_SUCCESS);
  ViInt32 v = 0;
  // A 4-byte write of 0x12345678 at 0x40 followed by a 2-byte read at 0x42 gives 0x1234, so the
  // upper half sits at the higher address.
  ASSERT_EQ(hsdig_ReadRegister(vi, 2, 0x42, &v), VI_SUCCESS);
  EXPECT_EQ(v, 0x1234);
  ASSERT_EQ(hsdig_ReadRegister(vi, 4, HSDIG_REG_ID, &v), VI_SUCCESS);
  EXPECT_EQ(v, 0x48534447);
  // The ID register can be read but not written.
  EXPECT_EQ(hsdig_WriteRegister(vi, 4, HSDIG_REG_ID, 1), HSDIG_ERROR_INVALID_REGISTER);
  // A 4-byte read at the odd offset 0x41 and an access width of 3 are both refused.
  EXPECT_EQ(hsdig_ReadRegister(vi, 4, 0x41, &v), HSDIG_ERROR_INVALID_REGISTER);
  EXPECT_EQ(hsdig_ReadRegister(vi, 3, 0x40, &v), HSDIG_ERROR_INVALID_REGISTER);
  // This clears the register errors so they do not hide later ones.
  takeError(vi);

  ASSERT_EQ(hsdig_ConfigureVertical(vi, "2", 2.0, 0.25, HSDIG_VAL_DC, 1.0, VI_TRUE), VI_SUCCESS);
  hsdigCoefficientInfo c[4]{};
  ViInt32 count = 0;
  // Results follow list order, so c[1] belongs to channel "2". Its gain is the range over 65536
  // (2.0 / 65536), and its offset is the vertical offset, 0.25.
  ASSERT_EQ(hsdig_GetScalingCoefficients(vi, "1,2", 4, c, &count), VI_SUCCESS);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(c[1].gain, 2.0 / 65536);
  EXPECT_EQ(c[1].offset, 0.25);
  // A null array with size 0 still reports how many channels the list names.
  ASSERT_EQ(hsdig_GetNormalizationCoefficients(vi, "0-3", 0, nullptr, &count), VI_SUCCESS);
  EXPECT_EQ(count, 4);

  const double eq[3] = {0.25, 0.5, 0.25};
  ASSERT_EQ(hsdig_ConfigureEqualizationFilterCoefficients(vi, "0", 3, eq), VI_SUCCESS);
  double back[5] = {9, 9, 9, 9, 9};
  // Three taps read back into five slots leave the unused slots at 0.0, not at their old value of
  // 9.
  ASSERT_EQ(hsdig_GetEqualizationFilterCoefficients(vi, "0", 5, back), VI_SUCCESS);
  EXPECT_EQ(back[1], 0.5);
  EXPECT_EQ(back[4], 0.0);

  double f[101], a[101], p[101];
  ViInt32 points = 0;
  ASSERT_EQ(hsdig_GetFrequencyResponse(vi, "0", 101, f, a, p, &points), VI_SUCCESS);
  EXPECT_EQ(points, 101);
  EXPECT_NEAR(a[50], -3.0103, 1e-3) << "-3 dB at the bandwidth";

  char driverRev[256], instrRev[256];
  ASSERT_EQ(hsdig_revision_query(vi, driverRev, instrRev), VI_SUCCESS);
  EXPECT_NE(std::string(instrRev).find("HSD-4"), std::string::npos);
  ViInt16 result = -1;
  char message[256];
  ASSERT_EQ(hsdig_self_test(vi, &result, message), VI_SUCCESS);
  EXPECT_EQ(result, 0);

  ViInt32 handle = 0;
  // DataStream3 is accepted and DataStream4 is out of range.
  ASSERT_EQ(hsdig_GetStreamEndpointHandle(vi, "DataStream3", &handle), VI_SUCCESS);
  EXPECT_NE(handle, 0);
  EXPECT_EQ(hsdig_GetStreamEndpointHandle(vi, "DataStream4", &handle),
            HSDIG_ERROR_VALUE_OUT_OF_RANGE);

  ASSERT_EQ(hsdig_ExportSignal(vi, HSDIG_VAL_REF_TRIGGER, "", "PFI1"), VI_SUCCESS);
  EXPECT_EQ(text(HSDIG_ATTR_EXPORTED_REF_TRIGGER_TERMINAL), "PFI1");
  // An unknown terminal is refused with the same error as an unknown trigger source.
  EXPECT_EQ(hsdig_ExportSignal(vi, HSDIG_VAL_REF_TRIGGER, "", "Nowhere"),
            HSDIG_ERROR_INVALID_TRIGGER_SOURCE);
  ASSERT_EQ(hsdig_ConfigureClock(vi, "RefIn", "ClkOut", "SyncIn", VI_TRUE), VI_SUCCESS);
  EXPECT_EQ(text(HSDIG_ATTR_INPUT_CLOCK_SOURCE), "RefIn");
  ASSERT_EQ(hsdig_RequestPrivilege(vi, HSDIG_VAL_PRIVILEGE_OBSERVE), VI_SUCCESS);
  EXPECT_EQ(integer(HSDIG_ATTR_PRIVILEGE_LEVEL), 1);
  ASSERT_EQ(hsdig_ProbeCompensationSignalStart(vi), VI_SUCCESS);
  ViBoolean on = VI_FALSE;
  ASSERT_EQ(hsdig_GetAttributeViBoolean(vi, "", HSDIG_ATTR_PROBE_COMPENSATION_ENABLED, &on),
            VI_SUCCESS);
  EXPECT_EQ(on, VI_TRUE);
}

// Each lambda captures vi by reference and configures one trigger kind; the trigger type attribute
// must then follow it.
TEST_F(ConfigurationTest, EveryTriggerKindIsConfigured) {
  struct Case {
    const char* name;
    std::function<ViStatus()> configure;
    ViInt32 type;
  };
  const Case cases[] = {
      {"edge",
       [&] { return hsdig_ConfigureTriggerEdge(vi, "0", 0.1, HSDIG_VAL_POSITIVE, 1, 0, 0); },
       HSDIG_VAL_EDGE_TRIGGER},
      {"hysteresis",
       [&] {
         return hsdig_ConfigureTriggerHysteresis(vi, "1", 0.1, 0.05, HSDIG_VAL_POSITIVE, 1, 0, 0);
       },
       HSDIG_VAL_HYSTERESIS_TRIGGER},
      {"window",
       [&] {
         return hsdig_ConfigureTriggerWindow(vi, "External", -0.1, 0.1, HSDIG_VAL_ENTERING_WINDOW,
                                             1, 0, 0);
       },
       HSDIG_VAL_WINDOW_TRIGGER},
      {"width",
       [&] {
         return hsdig_ConfigureTriggerWidth(vi, "0", 0.0, 1e-7, 1e-6, 0, HSDIG_VAL_WITHIN, 1, 0, 0);
       },
       HSDIG_VAL_WIDTH_TRIGGER},
      {"runt", [&] { return hsdig_ConfigureTriggerRunt(vi, "0", -0.1, 0.3, 0, 1, 0, 0); },
       HSDIG_VAL_RUNT_TRIGGER},
      {"glitch",
       [&] {
         return hsdig_ConfigureTriggerGlitch(vi, "0", 0.0, 1e-8, 0, HSDIG_VAL_LESS_THAN, 1, 0, 0);
       },
       HSDIG_VAL_GLITCH_TRIGGER},
      {"video",
       [&] {
         return hsdig_ConfigureTriggerVideo(vi, "0", VI_TRUE, HSDIG_VAL_PAL,
                                            HSDIG_VAL_VIDEO_LINE_NUMBER, 600, 0, 1, 0, 0);
       },
       HSDIG_VAL_VIDEO_TRIGGER},
      {"digital",
       [&] { return hsdig_ConfigureTriggerDigital(vi, "PFI0", HSDIG_VAL_POSITIVE, 0, 0); },
       HSDIG_VAL_DIGITAL_TRIGGER},
      {"software", [&] { return hsdig_ConfigureTriggerSoftware(vi, 0, 0); },
       HSDIG_VAL_SOFTWARE_TRIGGER},
      {"immediate", [&] { return hsdig_ConfigureTriggerImmediate(vi); },
       HSDIG_VAL_IMMEDIATE_TRIGGER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.configure(), VI_SUCCESS);
    EXPECT_EQ(integer(HSDIG_ATTR_TRIGGER_TYPE), c.type);
  }
  // Runt is the last accepted configuration, and both calls after it must be refused and leave it
  // in place.
  ASSERT_EQ(hsdig_ConfigureTriggerRunt(vi, "0", -0.1, 0.3, 0, 1, 0, 0), VI_SUCCESS);
  EXPECT_EQ(real(HSDIG_ATTR_TRIGGER_HIGH_LEVEL), 0.3);
  // A digital trigger needs a digital terminal, so the analog channel "0" is refused.
  EXPECT_EQ(hsdig_ConfigureTriggerDigital(vi, "0", HSDIG_VAL_POSITIVE, 0, 0),
            HSDIG_ERROR_INVALID_TRIGGER_SOURCE);
  EXPECT_EQ(hsdig_ConfigureTriggerVideo(vi, "0", VI_TRUE, HSDIG_VAL_NTSC,
                                        HSDIG_VAL_VIDEO_LINE_NUMBER, 600, 0, 1, 0, 0),
            HSDIG_ERROR_VALUE_OUT_OF_RANGE);
  EXPECT_EQ(integer(HSDIG_ATTR_TRIGGER_TYPE), HSDIG_VAL_RUNT_TRIGGER)
      << "a refused configuration changes nothing";
}

}  // namespace
}  // namespace hsdig::test
