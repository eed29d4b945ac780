// Every export that is one remote call, against a real Server on a real
// pipe: the method called, the arguments and null flags that arrived, the
// outputs copied into the caller's memory, an error reply and a warning.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "driver/hsdig.h"
#include "hsdigRemote/hsdigRemote.h"

// Every export has exactly the driver function's signature.
#define HSDIG_SAME_SIGNATURE(Name, params, args)                                  \
  static_assert(std::is_same_v<decltype(hsdigRemote_##Name), decltype(hsdig_##Name)>, \
                "hsdigRemote_" #Name " differs from the driver's signature");
HSDIG_DRIVER_CALL_FUNCTIONS(HSDIG_SAME_SIGNATURE)
#undef HSDIG_SAME_SIGNATURE

namespace hsdig::test {
namespace {

// The wire name of a driver function: its name with a lower-case first
// letter, except for the three whose names already are.
std::string wireNameOf(const std::string& driverName) {
  std::string wire = driverName;
  wire[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(wire[0])));
  return wire;
}

// The argument that counts the elements of an export's input array.
std::string inputCountOf(const std::string& driverName) {
  if (driverName == "ConfigureEqualizationFilterCoefficients") return "numberOfCoefficients";
  if (driverName == "ImportAttributeConfigurationBuffer") return "sizeInBytes";
  return "";
}

// The parameter names of "(vi, a, b)".
std::vector<std::string> namesOf(std::string list) {
  std::vector<std::string> names;
  std::string current;
  for (char c : list) {
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
      current += c;
    } else if (!current.empty()) {
      names.push_back(current);
      current.clear();
    }
  }
  return names;
}

// One call of an export with made-up arguments: what it sent, and what the
// caller's memory holds afterwards, each by parameter name, as text.
struct Call {
  ViStatus result = 0;
  std::map<std::string, std::string> sent;       // input parameters
  std::map<std::string, std::string> received;   // output parameters
  // ViReal64 outputs read as one value, for those that are not arrays.
  std::map<std::string, std::string> receivedScalar;
  std::map<std::string, int> counts;             // the caller's size arguments
};

constexpr std::size_t kBufferElements = 300;
constexpr unsigned char kUntouched = 0xEE;

class Caller {
 public:
  Caller(ViSession session, std::string driverName, std::string names)
      : session_(session), driverName_(std::move(driverName)), names_(namesOf(std::move(names))) {}

  template <class... Parameters>
  Call operator()(ViStatus (*function)(Parameters...)) {
    return invoke(function, std::index_sequence_for<Parameters...>{});
  }

 private:
  template <class... Parameters, std::size_t... I>
  Call invoke(ViStatus (*function)(Parameters...), std::index_sequence<I...>) {
    Call call;
    // Braced: the arguments are made in order.
    std::tuple<Parameters...> arguments{make<Parameters>(I, call)...};
    call.result = std::apply(function, arguments);
    (read(I, std::get<I>(arguments), call), ...);
    return call;
  }

  template <class Parameter>
  Parameter make(std::size_t position, Call& call) {
    const std::string& name = names_.at(position);
    if constexpr (std::is_same_v<Parameter, ViConstString>) {
      strings_.push_back(std::make_unique<std::string>(name + "-in"));
      call.sent[name] = text(*strings_.back());
      return strings_.back()->c_str();
    } else if constexpr (std::is_pointer_v<Parameter>) {
      // Input arrays and every output: a buffer of kBufferElements elements,
      // inputs filled with values, outputs with a pattern nothing writes.
      using Element = std::remove_const_t<std::remove_pointer_t<Parameter>>;
      buffers_.emplace_back(kBufferElements * sizeof(Element), kUntouched);
      auto* data = reinterpret_cast<Element*>(buffers_.back().data());
      if constexpr (std::is_const_v<std::remove_pointer_t<Parameter>>) {
        for (std::size_t i = 0; i < kBufferElements; ++i) data[i] = static_cast<Element>(i + 1);
      }
      return data;
    } else if (position == 0) {
      return session_;
    } else if constexpr (std::is_floating_point_v<Parameter>) {
      const Parameter value = static_cast<Parameter>(position) + 0.25;
      call.sent[name] = text(value);
      return value;
    } else {
      // Small positive values, so that a size argument asks for a few
      // elements.
      const Parameter value = static_cast<Parameter>(position + 2);
      call.sent[name] = text(value);
      call.counts[name] = static_cast<int>(value);
      return value;
    }
  }

  template <class Parameter>
  void read(std::size_t position, Parameter argument, Call& call) {
    const std::string& name = names_.at(position);
    if constexpr (std::is_pointer_v<Parameter> && !std::is_const_v<std::remove_pointer_t<Parameter>>) {
      using Element = std::remove_pointer_t<Parameter>;
      if constexpr (std::is_same_v<Element, ViChar>) {
        call.received[name] = bytesOf(reinterpret_cast<const unsigned char*>(argument));
      } else if constexpr (std::is_same_v<Element, ViInt8>) {
        call.received[name] = bytesOf(reinterpret_cast<const unsigned char*>(argument));
      } else if constexpr (std::is_same_v<Element, ViReal64>) {
        std::vector<double> values;
        for (std::size_t i = 0; i < kBufferElements; ++i) {
          unsigned char first;
          std::memcpy(&first, &argument[i], 1);
          if (first == kUntouched) break;
          values.push_back(argument[i]);
        }
        call.received[name] = text(values);
        call.receivedScalar[name] = text(*argument);
      } else {
        call.received[name] = text(*argument);
      }
    } else if constexpr (std::is_pointer_v<Parameter> && !std::is_same_v<Parameter, ViConstString>) {
      // An input array: what the caller's count allows of it.
      using Element = std::remove_const_t<std::remove_pointer_t<Parameter>>;
      const int count = call.counts.at(inputCountOf(driverName_));
      call.sent[name] = text(std::vector<Element>(argument, argument + count));
    }
  }

  // The bytes written into a byte buffer, up to the first untouched one.
  static std::string bytesOf(const unsigned char* data) {
    std::vector<int8_t> bytes;
    for (std::size_t i = 0; i < kBufferElements && data[i] != kUntouched; ++i) {
      bytes.push_back(static_cast<int8_t>(data[i]));
    }
    return text(bytes);
  }

  ViSession session_;
  std::string driverName_;
  std::vector<std::string> names_;
  std::vector<std::unique_ptr<std::string>> strings_;
  std::vector<std::vector<unsigned char>> buffers_;
};

struct ExportRow {
  const char* driverName;
  const char* parameterNames;
  std::function<Call(Caller&)> call;
};

const ExportRow kExports[] = {
#define HSDIG_EXPORT_ROW(Name, params, args) \
  {#Name, #args, [](Caller& caller) { return caller(&hsdigRemote_##Name); }},
    HSDIG_DRIVER_CALL_FUNCTIONS(HSDIG_EXPORT_ROW)
#undef HSDIG_EXPORT_ROW
};

class FrameExports : public ::testing::TestWithParam<ExportRow> {
 protected:
  static void SetUpTestSuite() {
    served_ = new ServedResource("PXI9::FrameExports");
    session_ = new ClientSession(served_->resource());
  }
  static void TearDownTestSuite() {
    delete session_;
    delete served_;
  }
  Call call(const Answer& answer) {
    served_->handler->setAnswer(answer);
    Caller caller(session_->handle(), GetParam().driverName, GetParam().parameterNames);
    return GetParam().call(caller);
  }
  RecordedCall lastCall() { return served_->handler->calls().back(); }

  static ServedResource* served_;
  static ClientSession* session_;
};
ServedResource* FrameExports::served_ = nullptr;
ClientSession* FrameExports::session_ = nullptr;

// What the caller must hold for an output: the reply's value, for arrays
// and byte lists only as much as the caller's size argument allows, and for
// strings the 256-byte rule.
std::string expectedOutput(const std::string& replied, int allowed) {
  if (replied.empty() || replied[0] != '[') return replied;
  std::vector<std::string> elements;
  std::string inner = replied.substr(1, replied.size() - 2), current;
  for (char c : inner + " ") {
    if (c == ' ') {
      if (!current.empty()) elements.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  std::string out = "[";
  for (int i = 0; i < allowed && i < static_cast<int>(elements.size()); ++i) {
    out += (i ? " " : "") + elements[static_cast<std::size_t>(i)];
  }
  return out + "]";
}

TEST_P(FrameExports, SendsTheArgumentsAndCopiesTheReply) {
  // One element more than asked for: the caller's size argument holds.
  Answer answer;
  answer.extraElements = 1;
  const Call made = call(answer);
  EXPECT_EQ(made.result, 0);
  const RecordedCall recorded = lastCall();
  EXPECT_EQ(recorded.method, wireNameOf(GetParam().driverName));
  EXPECT_EQ(recorded.fields.count("vi") ? recorded.fields.at("vi")
                                        : recorded.fields.at("clientID"),
            "7")
      << "the session sent is the server's id of this client";
  for (const auto& [name, value] : made.sent) {
    ASSERT_TRUE(recorded.fields.count(name)) << name;
    EXPECT_EQ(recorded.fields.at(name), value) << name;
  }
  for (const auto& [name, value] : recorded.fields) {
    if (name.rfind("nulls.", 0) == 0) {
      EXPECT_EQ(value, "false") << name;
    }
  }
  int allowed = 0;
  for (const auto& [name, count] : made.counts) {
    if (name == "bufSize" || name == "bufferSize" || name == "numberOfCoefficients" ||
        name == "sizeInBytes") {
      allowed = count;
    }
  }
  for (const auto& [name, value] : made.received) {
    ASSERT_TRUE(recorded.fields.count("reply." + name)) << name;
    const std::string replied = recorded.fields.at("reply." + name);
    if (replied.rfind("\"", 0) == 0) {
      // driverRev, instrRev, testMessage: the text and its terminator.
      EXPECT_EQ(value, text(std::vector<int8_t>{'a', 'n', 's', 'w', 'e', 'r', 0})) << name;
    } else if (replied.rfind("[", 0) == 0) {
      EXPECT_EQ(value, expectedOutput(replied, allowed)) << name;
    } else {
      EXPECT_EQ(made.receivedScalar.count(name) ? made.receivedScalar.at(name) : value, replied)
          << name;
    }
  }
}

TEST_P(FrameExports, AnErrorReplyStillCopiesItsOutputsAndReturnsItsCode) {
  Answer answer;
  answer.code = -1074001234;
  answer.text = "the server's own text";
  const Call made = call(answer);
  EXPECT_EQ(made.result, -1074001234);
  const RecordedCall recorded = lastCall();
  for (const auto& [name, value] : made.received) {
    EXPECT_NE(value, "[]") << name << " was not copied";
  }
  ViStatus code = 0;
  char description[512] = {};
  EXPECT_EQ(hsdigRemote_GetError(session_->handle(), &code, sizeof description, description), 0);
  EXPECT_EQ(code, -1074001234);
  EXPECT_NE(std::string(description).find("the server's own text"), std::string::npos)
      << description;
}

TEST_P(FrameExports, AWarningIsReturnedByItsCallOnly) {
  Answer warning;
  warning.code = 0x3FFA5000;
  warning.text = "clipped";
  EXPECT_EQ(call(warning).result, 0x3FFA5000);
  EXPECT_EQ(call(Answer{}).result, 0);
}

void PrintTo(const ExportRow& row, std::ostream* out) {
  *out << row.driverName;
}

std::string rowName(const ::testing::TestParamInfo<ExportRow>& info) {
  return info.param.driverName;
}
INSTANTIATE_TEST_SUITE_P(EveryExport, FrameExports, ::testing::ValuesIn(kExports), rowName);

}  // namespace
}  // namespace hsdig::test
