/*
 * Parses hsdig-host's command line in one pass. Help returns at once with the usage and help
 * texts, each option takes the next argument as its value, and the single positional argument is
 * the resource. Checks that involve several arguments come after the loop. Every error returns a
 * usage error carrying its message and no run.
 */
#include "Arguments.h"

namespace hsdig::host {

namespace {

constexpr const char* kUsage =
    "usage: hsdig-host RESOURCE [--options STRING | --model HSD-1|HSD-2|HSD-4|HSD-8]\n"
    "                  [--sessions SOCKET --lock FILE]\n"
    "       hsdig-host --help\n";

constexpr const char* kHelp =
    "Opens a session of the simulated digitizer and serves it to the remote\n"
    "clients of libhsdigRemote.so under RESOURCE, until SIGINT (Ctrl-C) or\n"
    "SIGTERM.\n"
    "\n"
    "  RESOURCE          the resource name that clients open; the driver\n"
    "                    session is opened with it too\n"
    "  --options STRING  the driver's option string, as it stands\n"
    "                    (default \"Simulate=1,DriverSetup=Model:HSD-4\")\n"
    "  --model MODEL     the simulated model: HSD-1, HSD-2, HSD-4 or HSD-8\n"
    "                    (the option string \"Simulate=1,DriverSetup=Model:MODEL\")\n"
    "  --sessions SOCKET, --lock FILE\n"
    "                    how the session manager starts a host: every session\n"
    "                    of a client is a connection to SOCKET, and the host\n"
    "                    ends when the last one closes (FILE is the lock the\n"
    "                    session manager starts hosts under)\n"
    "  --help            this text\n"
    "\n"
    "Once clients can connect, one line on standard output:\n"
    "  hsdig-host: serving RESOURCE on PIPE-PATH, pid PID\n"
    "\n"
    "Exit status: 0 after SIGINT or SIGTERM; 1 when the session cannot be\n"
    "opened or served (the status and its text on standard error); 2 for bad\n"
    "usage.\n";

// Hands this program's name and usage text to tools::usageError.
Arguments usageError(const std::string& problem) {
  return tools::usageError<Options>("hsdig-host", problem, kUsage);
}

}  // namespace

// Example: "HSD-2" gives "Simulate=1,DriverSetup=Model:HSD-2". The name is not checked against the
// listed models.
std::string simulatedModel(const std::string& model) {
  return "Simulate=1,DriverSetup=Model:" + model;
}

Arguments readArguments(const std::vector<std::string>& args) {
  Arguments arguments;
  bool haveResource = false, haveOptions = false, haveModel = false;
  std::string model = kDefaultModel;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Help wins wherever it stands: arguments before it are not checked, and those after it are
    // not read.
    if (arg == "--help" || arg == "-h") {
      arguments.out = std::string(kUsage) + "\n" + kHelp;
      return arguments;
    }
    if (arg == "--options" || arg == "--model" || arg == "--sessions" || arg == "--lock") {
      // A value is taken even when it starts with a dash, so "--options --help" uses "--help" as
      // the option string.
      if (i + 1 >= args.size()) return usageError(arg + " needs a value");
      const std::string& value = args[++i];
      if (arg == "--sessions" || arg == "--lock") {
        // Given twice, the later path replaces the earlier one.
        if (value.empty()) return usageError(arg + " needs a path");
        (arg == "--sessions" ? arguments.options.sessionSocket : arguments.options.startLock) =
            value;
      } else if (arg == "--options") {
        haveOptions = true;
        // An empty option string is accepted as given, and it still counts as --options for the
        // conflict with --model.
        arguments.options.optionString = value;
      } else {
        if (value.empty()) return usageError("--model needs a model name");
        haveModel = true;
        model = value;
      }
    } else if (!arg.empty() && arg[0] == '-') {
      // Any other argument starting with a dash is unknown, including a lone "-".
      return usageError("unknown option '" + arg + "'");
    } else if (haveResource) {
      // Only one resource is accepted.
      return usageError("unexpected argument '" + arg + "' after the resource");
    } else if (arg.empty()) {
      return usageError("the resource name is empty");
    } else {
      haveResource = true;
      arguments.options.resource = arg;
    }
  }
  // The model lives in the option string: taking both would leave one of
  // them silently unused.
  if (haveOptions && haveModel) return usageError("--options and --model cannot both be given");
  if (!haveResource) return usageError("no resource name given");
  // Both or neither: a managed host needs the socket and the lock together.
  if (arguments.options.sessionSocket.empty() != arguments.options.startLock.empty()) {
    return usageError("--sessions and --lock go together");
  }
  // The default model, HSD-4, applies only when neither --options nor --model appeared.
  if (!haveOptions) arguments.options.optionString = simulatedModel(model);
  arguments.run = true;
  return arguments;
}

}  // namespace hsdig::host
