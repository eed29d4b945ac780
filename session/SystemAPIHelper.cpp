/*
 * Forwards each typed read or write to the owned bag's function table. It answers
 * CVSYS_E_INVALID_ARGUMENT when the helper holds no bag, and otherwise the library's own status.
 */
#include "session/SystemAPIHelper.h"

#include <algorithm>

namespace hsdig {

cvsysStatus SystemAPIHelper::getString(uint32_t id, std::string& value) const {
  cvsysPropertyBag* bag = bag_.get();
  if (!bag) return CVSYS_E_INVALID_ARGUMENT;
  size_t length = 0;
  // This call only asks for the length. A too-small-buffer answer is expected, since the buffer
  // size is 0.
  cvsysStatus status = bag->vtbl->getString(bag, id, nullptr, 0, &length);
  if (status != CVSYS_OK && status != CVSYS_E_BUFFER_TOO_SMALL) return status;
  // One byte beyond the length leaves room for the terminator. Example: length 5 gives a 6-byte
  // buffer, later resized to 5.
  std::string text(length + 1, '\0');
  status = bag->vtbl->getString(bag, id, text.data(), text.size(), &length);
  if (status != CVSYS_OK) return status;
  // Clamped so that a reported length cannot exceed the filled text; value is replaced only on
  // success.
  text.resize(std::min(length, text.size() - 1));
  value = std::move(text);
  return CVSYS_OK;
}

cvsysStatus SystemAPIHelper::getUInt32(uint32_t id, uint32_t& value) const {
  cvsysPropertyBag* bag = bag_.get();
  return bag ? bag->vtbl->getUInt32(bag, id, &value) : CVSYS_E_INVALID_ARGUMENT;
}

cvsysStatus SystemAPIHelper::getInt64(uint32_t id, int64_t& value) const {
  cvsysPropertyBag* bag = bag_.get();
  return bag ? bag->vtbl->getInt64(bag, id, &value) : CVSYS_E_INVALID_ARGUMENT;
}

cvsysStatus SystemAPIHelper::getBoolean(uint32_t id, bool& value) const {
  cvsysPropertyBag* bag = bag_.get();
  if (!bag) return CVSYS_E_INVALID_ARGUMENT;
  int32_t flag = 0;
  const cvsysStatus status = bag->vtbl->getBoolean(bag, id, &flag);
  // value is written only on success, and any nonzero library value counts as true.
  if (status == CVSYS_OK) value = flag != 0;
  return status;
}

cvsysStatus SystemAPIHelper::getIdentifier(uint32_t id, DeviceIdentifier& value) const {
  cvsysPropertyBag* bag = bag_.get();
  return bag ? bag->vtbl->getIdentifier(bag, id, value.data()) : CVSYS_E_INVALID_ARGUMENT;
}

cvsysStatus SystemAPIHelper::setString(uint32_t id, const std::string& value) {
  cvsysPropertyBag* bag = bag_.get();
  return bag ? bag->vtbl->setString(bag, id, value.c_str()) : CVSYS_E_INVALID_ARGUMENT;
}

}  // namespace hsdig
