/*
 * Loads the translator manager shared library and exposes the translators it creates through
 * XlatorInterface. ManagerLibrary resolves the four session and translator entry points; on
 * failure it records a message in failure_ instead of throwing, and handle_ is not set.
 * ManagerSession owns a session made through those entry points. Its createXlator wraps each
 * translator struct in a ManagerXlator, which keeps the library and session and destroys the
 * translator through the manager. A session therefore has to outlive its translators.
 */
#include "errors/translator/ManagerLibrary.h"
#include "errors/StatusCodes.h"

#include <dlfcn.h>

namespace hsdig::translator {

namespace {

// Casts the dlsym result to the field's function pointer type; false when the symbol is missing.
template <typename Fn>
bool resolve(void* handle, const char* name, Fn& out) {
  out = reinterpret_cast<Fn>(dlsym(handle, name));
  return out != nullptr;
}

// A translator of the manager library; destroyed through the manager.
class ManagerXlator : public XlatorInterface {
 public:
  // The manager's translator struct is held by value.
  ManagerXlator(ManagerLibrary& library, void* session, const cvxlatormgr_Xlator& xlator)
      : library_(library), session_(session), xlator_(xlator) {}
  ~ManagerXlator() override { library_.destroyXlator(session_, &xlator_); }

  // A missing entry point throws rather than calling through a null pointer.
  std::string getStaticDesc(int32_t code, int language, int ade) override {
    if (xlator_.getStaticDesc == nullptr) {
      throw TranslationFailure(status::kInternalError, "xlator doesn't support getStaticDesc");
    }
    char* text = nullptr;
    int32_t status = xlator_.getStaticDesc(xlator_.handle, code, language, ade, &text);
    return finish(status, text, "getStaticDesc failed");
  }

  std::string getDynamicDesc(std::string_view errjson, int language, int ade,
                             std::string_view format) override {
    if (xlator_.getDynamicDesc == nullptr) {
      throw TranslationFailure(status::kInternalError, "xlator doesn't support getDynamicDesc");
    }
    // The copies give the C interface null-terminated strings.
    std::string json(errjson), fmt(format);
    char* text = nullptr;
    int32_t status =
        xlator_.getDynamicDesc(xlator_.handle, json.c_str(), language, ade, fmt.c_str(), &text);
    return finish(status, text, "getDynamicDesc failed");
  }

 private:
  // Takes over the manager's text; a failure becomes a TranslationFailure.
  std::string finish(int32_t status, char* text, const char* fallback) {
    // The text is copied before it is freed, and it is freed only when the manager provides
    // freeText. A negative status throws with the manager's text, or with the fallback when that
    // text is empty. Otherwise the text is returned, and a null text gives "".
    std::string out = text ? std::string(text) : std::string();
    if (text && xlator_.freeText) xlator_.freeText(text);
    if (status < 0) throw TranslationFailure(status, out.empty() ? std::string(fallback) : out);
    return out;
  }

  ManagerLibrary& library_;
  void* session_;
  cvxlatormgr_Xlator xlator_;
};

}  // namespace

ManagerLibrary::ManagerLibrary(const std::string& path) {
  // RTLD_NOW resolves every symbol at load, so an unresolved dependency fails here; RTLD_LOCAL
  // keeps the library's symbols out of the global scope.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    failure_ = "failed to cvdynlib_load library";
    return;
  }
  // The check stops at the first missing symbol, and the library is closed again.
  if (!resolve(handle, "cvxlatormgr_createSession", createSession) ||
      !resolve(handle, "cvxlatormgr_destroySession", destroySession) ||
      !resolve(handle, "cvxlatormgr_createXlator", createXlator) ||
      !resolve(handle, "cvxlatormgr_destroyXlator", destroyXlator)) {
    failure_ = "cvdynlib_symbol";
    dlclose(handle);
    return;
  }
  handle_ = handle;
}

ManagerLibrary::~ManagerLibrary() {
  if (handle_) dlclose(handle_);
}

// The static pointer is initialized once, even when the first calls come together. A load failure
// stays inside the instance instead of being thrown.
ManagerLibrary& ManagerLibrary::process() {
  // Loaded once; never unloaded, since sessions may end during static
  // destruction.
  static ManagerLibrary* instance = new ManagerLibrary(kManagerLibraryName);
  return *instance;
}

ManagerSession::ManagerSession(ManagerLibrary& library) : library_(library) {
  // A negative status and a null session both count as failure, reported as out of memory.
  if (library_.createSession(&session_) < 0 || session_ == nullptr) {
    throw TranslationFailure(status::kOutOfMemory, "failed to allocate Session memory");
  }
}

ManagerSession::~ManagerSession() {
  library_.destroySession(session_);
}

std::unique_ptr<XlatorInterface> ManagerSession::createXlator(const std::string& name) {
  // Zero-initialized, so entry points the manager leaves unset read as null, which the wrapper
  // checks.
  cvxlatormgr_Xlator xlator{};
  int32_t status = library_.createXlator(session_, name.c_str(), &xlator);
  // The manager's negative status becomes the failure code.
  if (status < 0) throw TranslationFailure(status, "failed to create translator " + name);
  return std::make_unique<ManagerXlator>(library_, session_, xlator);
}

}  // namespace hsdig::translator
