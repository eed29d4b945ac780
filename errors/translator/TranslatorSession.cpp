/*
 * Renders a Status or a code with its JSON description into text, through translators cached per
 * session. Built-in translators are taken from a process-wide idle pool keyed by shared folder and
 * name, and are handed back when the session ends. A manager session, when one could be made,
 * supplies the translators instead. `render` parses the description once; `renderDescription` then
 * runs a list of attempts, each looser than the one before, until one succeeds. Every
 * TranslationFailure and other std::exception is turned into text, while std::bad_alloc is
 * rethrown for `translate` to report in `result`.
 */
#include "errors/translator/TranslatorSession.h"

#include <rapidjson/document.h>

#include <mutex>
#include <new>

#include "errors/ErrorDescription.h"
#include "errors/translator/Json1Formatter.h"
#include "errors/translator/ManagerLibrary.h"
#include "errors/translator/SharedFolder.h"
#include "errors/translator/Translator.h"
#include "errors/StatusCodes.h"

namespace hsdig::translator {

namespace {

// Idle translators, keyed by shared folder and translator name. Guarded by
// `mutex`; a translator in the pool belongs to no session.
struct Pool {
  std::mutex mutex;
  // The key comes from poolKey. Each vector works as a stack: takeFromPool pops from the back and
  // giveToPool pushes onto it.
  std::map<std::string, std::vector<std::unique_ptr<Translator>>> idle;
};

Pool& pool() {
  // Never destroyed: sessions may end during static destruction.
  static Pool* instance = new Pool;
  return *instance;
}

std::string poolKey(const std::string& folder, const std::string& name) {
  // For example, folder "/s" and name "mxlator_hsdig" give the key "/s\nmxlator_hsdig".
  return folder + '\n' + name;
}

std::unique_ptr<Translator> takeFromPool(const std::string& key) {
  std::lock_guard lock(pool().mutex);
  auto found = pool().idle.find(key);
  // A key whose vector has been emptied stays in the map. A nullptr tells the caller to build a
  // new Translator.
  if (found == pool().idle.end() || found->second.empty()) return nullptr;
  auto translator = std::move(found->second.back());
  found->second.pop_back();
  return translator;
}

void giveToPool(const std::string& key, std::unique_ptr<Translator> translator) {
  std::unique_ptr<Translator> surplus;
  std::lock_guard lock(pool().mutex);
  auto& list = pool().idle[key];
  // At most kPoolLimit (4) translators stay idle per key; a fifth one handed back is destroyed
  // instead.
  if (list.size() < kPoolLimit) {
    list.push_back(std::move(translator));
  } else {
    surplus = std::move(translator);  // destroyed after the lock is released
  }
}

enum class Form { Full, StaticOnly, CodeOnly };

std::string unreadableText(const description::ReadProblem& problem) {
  return "error description unreadable at byte " + std::to_string(problem.offset) + ": " +
         problem.reason;
}

struct Attempt {
  uint32_t flags;
  Form form;
};

}  // namespace

TranslatorSession::TranslatorSession(TranslatorOptions options) : options_(std::move(options)) {
  // The folder is resolved before any pool key is made, so taking and giving back use the same
  // key.
  if (options_.sharedFolder.empty()) options_.sharedFolder = installSharedFolder();
  if (options_.builtInOnly) return;
  ManagerLibrary& library =
      options_.managerLibrary ? *options_.managerLibrary : ManagerLibrary::process();
  // With no library, or when ManagerSession throws TranslationFailure, manager_ stays null and
  // every xlator call goes to the built-in translator. Any other exception leaves the constructor.
  if (!library.available()) return;
  try {
    manager_ = std::make_unique<ManagerSession>(library);
  } catch (const TranslationFailure&) {
    // The built-in translator stands in for a manager that cannot serve.
  }
}

TranslatorSession::~TranslatorSession() {
  // Managed translators come from manager_, so they end first. Built-in translators then return to
  // the pool under the key they were taken with.
  managedXlators_.clear();
  manager_.reset();
  for (auto& [name, translator] : translators_) {
    giveToPool(poolKey(options_.sharedFolder, name), std::move(translator));
  }
}

XlatorInterface& TranslatorSession::xlator(const std::string& name) {
  if (!manager_) return translator(name);
  auto found = managedXlators_.find(name);
  if (found != managedXlators_.end()) return *found->second;
  // If createXlator throws, nothing is inserted, and the next call for that name tries again.
  return *managedXlators_.emplace(name, manager_->createXlator(name)).first->second;
}

Translator& TranslatorSession::translator(const std::string& name) {
  auto found = translators_.find(name);
  if (found != translators_.end()) return *found->second;
  // Only the built-in name can be created here; any other name that is not already cached throws.
  if (name != kBuiltInTranslatorName) {
    throw TranslationFailure(status::kInternalError, "unknown translator: " + name);
  }
  auto translator = takeFromPool(poolKey(options_.sharedFolder, name));
  if (!translator)
    translator = std::make_unique<Translator>(kTranslatorSettings, options_.sharedFolder);
  return *translators_.emplace(name, std::move(translator)).first->second;
}

Translation TranslatorSession::render(int32_t code, std::string_view descriptionJson, int language,
                                      uint32_t flags, std::string_view format) {
  // Code 0 gives a default Translation: empty text, complete, and zero attempts.
  if (code == 0) return {};
  if (descriptionJson.empty()) return renderDescription(code, nullptr, {}, language, flags, format);
  rapidjson::Document description;
  description::ReadProblem problem;
  // A parse failure does not throw here. Its reason travels as `unreadable`, so only the attempts
  // that need the description fail.
  if (!description::read(descriptionJson, description, problem)) {
    return renderDescription(code, nullptr, unreadableText(problem), language, flags, format);
  }
  return renderDescription(code, &description, {}, language, flags, format);
}

Translation TranslatorSession::renderDescription(int32_t code,
                                                 const rapidjson::Document* description,
                                                 const std::string& unreadable, int language,
                                                 uint32_t flags, std::string_view format) {
  Translation out;
  if (code == 0) return out;
  // An unreadable description still counts as present, so the Full and StaticOnly attempts fail
  // with its reason while CodeOnly can succeed.
  const bool hasDescription = description != nullptr || !unreadable.empty();

  // For example, flags 0x9 (plain and debug) give four attempts: {0x9 Full}, {0x1 Full}, {0x1
  // StaticOnly}, {0x1 CodeOnly}. Flags 0 give only one attempt.
  std::vector<Attempt> attempts{{flags, Form::Full}};
  if (flags & kFlagDebug) attempts.push_back({flags & ~kFlagDebug, Form::Full});
  if (flags & kFlagPlain) {
    attempts.push_back({kFlagPlain, Form::StaticOnly});
    attempts.push_back({kFlagPlain, Form::CodeOnly});
  }

  std::string lastPartial;
  for (const Attempt& attempt : attempts) {
    ++out.attempts;
    try {
      // StaticOnly still reads the translator name from the description. Only CodeOnly falls back
      // to the built-in name.
      bool withDescription = hasDescription && attempt.form != Form::CodeOnly;
      std::string name = kBuiltInTranslatorName;
      if (withDescription) {
        if (description == nullptr) throw TranslationFailure(status::kInternalError, unreadable);
        if (!description->IsObject()) {
          throw TranslationFailure(status::kInternalError, "could not find translator key in json");
        }
        auto key = description->FindMember("translator");
        if (key == description->MemberEnd() || !key->value.IsString()) {
          throw TranslationFailure(status::kInternalError, "could not find translator key in json");
        }
        name.assign(key->value.GetString(), key->value.GetStringLength());
      }
      XlatorInterface& t = xlator(name);
      if (attempt.form == Form::Full) {
        Json1Request request{language, 0, (attempt.flags & kFlagDebug) != 0, format};
        out.text = renderJson1(t, code, withDescription ? description : nullptr, request);
      } else {
        out.text = t.getStaticDesc(code, language, 0);
      }
      out.complete = true;
      out.failure.reset();
      break;
    } catch (const TranslationFailure& failure) {
      out.complete = false;
      out.failure = failure.status();
      lastPartial = failure.partialText();
      // Each failure overwrites text, failure and lastPartial, so after the loop they hold the
      // last attempt's values.
      out.text = failure.what();
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception& e) {
      out.complete = false;
      out.failure = Status(status::kInternalError);
      description::addInternalError(out.failure, "std", 0, e.what());
      lastPartial.clear();
      out.text = e.what();
    }
    // Only a failed attempt gets here; a successful one has left the loop.
    if (out.attempts == 1) out.firstFailure = out.text;
  }
  if (!out.complete) {
    // At worst the static description, or the not-found text, followed by
    // what went wrong.
    std::string message = std::move(out.text);
    // For example, with no partial text and the message "boom", the result is "Error description
    // not found\n\nboom".
    out.text = lastPartial.empty() ? std::string(kDescriptionNotFound) : lastPartial;
    if (!message.empty()) out.text += "\n\n" + message;
  }
  // Texts are UTF-8 from the tables to here, which is also the system code
  // page that kFlagCodePage asks for: no conversion remains to be made.
  return out;
}

void TranslatorSession::translate(const Status& status, int language, uint32_t flags,
                                  std::string& text, Status& result) {
  try {
    // A description built in memory is written out as JSON text, which
    // recurses over it: one nested too deep is refused before.
    if (description::withinDepthLimit(status.description())) {
      // `render` is called with its default format, "json1".
      text = render(status.code(), status.descriptionJson(), language, flags).text;
    } else {
      // A description nested too deep is never serialized. The attempts that need it fail with the
      // depth reason, and the CodeOnly attempt can still produce the code's text.
      text = renderDescription(status.code(), nullptr,
                               "error description " + description::tooDeepReason(), language, flags,
                               "json1")
                 .text;
    }
  } catch (const std::bad_alloc&) {
    // Only memory exhaustion reaches `result`. Assigning the message can itself throw; the inner
    // catch swallows that and leaves `text` as it was.
    result.set(status::kOutOfMemory);
    try {
      text = "failed to allocate memory";
    } catch (...) {
    }
  }
}

std::string TranslatorSession::staticDescription(int32_t code, int language, bool* known) {
  // Set to false first, so a thrown failure leaves it false.
  if (known) *known = false;
  try {
    std::string text = xlator(kBuiltInTranslatorName).getStaticDesc(code, language, 0);
    // This is an exact comparison with the not-found text, so a table entry holding that text
    // counts as unknown.
    if (known) *known = text != kDescriptionNotFound;
    return text;
  } catch (const TranslationFailure& failure) {
    // This builds the same fallback text as renderDescription: the partial text or the not-found
    // text, two line breaks, then the message.
    std::string text = failure.partialText().empty() ? kDescriptionNotFound : failure.partialText();
    return text + "\n\n" + failure.what();
  }
}

std::vector<std::pair<int32_t, std::string>> TranslatorSession::listStaticDescriptions(
    int language) {
  // This always uses the built-in translator, even in a managed session, since only Translator
  // offers listStaticDescs.
  return translator(kBuiltInTranslatorName).listStaticDescs(language);
}

void clearTranslatorPool() {
  std::map<std::string, std::vector<std::unique_ptr<Translator>>> dropped;
  {
    std::lock_guard lock(pool().mutex);
    // The states are swapped out under the lock, and `dropped` destroys them when the function
    // returns, after the lock is released.
    dropped.swap(pool().idle);
  }
}

}  // namespace hsdig::translator
