/*
 * Converts a session table entry between SessionInfoView and its byte record: a fixed-size header
 * of numeric fields at fixed offsets, followed by the NUL-terminated description and details
 * texts. encodeEntry writes the record, encodedLength predicts its size by the same sum, and
 * decodeEntry checks a record's length and terminators before it reads anything back.
 */
#include "session/SessionInfoEntry.h"

#include <cstring>

namespace hsdig::sessiontable {

namespace {

template <class T>
void put(std::vector<uint8_t>& out, std::size_t at, T value) {
  // memcpy writes and reads at any offset without alignment demands, in host byte order.
  std::memcpy(out.data() + at, &value, sizeof value);
}

template <class T>
T get(const uint8_t* bytes, std::size_t at) {
  T value;
  std::memcpy(&value, bytes + at, sizeof value);
  return value;
}

std::string upToNul(const std::string& text) {
  // Texts are cut at their first NUL because the record marks each text's end with one; a text
  // without a NUL is kept whole.
  return text.substr(0, text.find('\0'));
}

}  // namespace

uint64_t SessionInfoView::encodedLength() const {
  return uint64_t{kEntryFixedSize} + upToNul(description).size() + 1 + upToNul(details).size() + 1;
}

std::vector<uint8_t> encodeEntry(const SessionInfoView& entry) {
  const std::string description = upToNul(entry.description);
  const std::string details = upToNul(entry.details);
  const std::size_t length = kEntryFixedSize + description.size() + 1 + details.size() + 1;
  // The zero fill supplies both terminators and leaves the unwritten bytes 4 to 7 zero.
  std::vector<uint8_t> out(length, 0);
  put(out, 0, static_cast<uint32_t>(length));
  std::memcpy(out.data() + 8, entry.resourceId.bytes.data(), 16);
  put(out, 24, entry.key.sessionHandle);
  put(out, 32, entry.key.owner.processId);
  put(out, 40, entry.key.owner.creationTime);
  put(out, 48, entry.closeHandle);
  put(out, 56, entry.behavior);
  put(out, 60, entry.sessionKind);
  put(out, 64, entry.accessMask);
  put(out, 72, entry.extraValue);
  put(out, 80, entry.priority);
  std::memcpy(out.data() + 84, entry.clientId.data(), 16);
  put(out, 100, uint32_t{0});
  // Offsets count from the start of the text area: the description starts at 0 and the details
  // right after its terminator, so description "ab" puts the details at 3.
  put(out, 104, static_cast<uint32_t>(description.size() + 1));
  std::memcpy(out.data() + kEntryFixedSize, description.data(), description.size());
  std::memcpy(out.data() + kEntryFixedSize + description.size() + 1, details.data(),
              details.size());
  return out;
}

std::optional<SessionInfoView> decodeEntry(const uint8_t* bytes, uint64_t available) {
  if (available < kEntryMinimumSize) return std::nullopt;
  const uint32_t length = get<uint32_t>(bytes, 0);
  // The declared length must fit in the available bytes, so a truncated record is refused instead
  // of being read past its end.
  if (length < kEntryMinimumSize || length > available) return std::nullopt;
  const uint32_t descriptionOffset = get<uint32_t>(bytes, 100);
  const uint32_t detailsOffset = get<uint32_t>(bytes, 104);
  const uint32_t textBytes = length - kEntryFixedSize;
  // A record is refused unless the description starts at 0 and the details start inside the text
  // area.
  if (descriptionOffset != 0 || detailsOffset == 0 || detailsOffset >= textBytes) {
    return std::nullopt;
  }
  const auto* text = reinterpret_cast<const char*>(bytes + kEntryFixedSize);
  // The description ends exactly before the details start, the details
  // exactly at the entry's last byte.
  const void* descriptionEnd = std::memchr(text, '\0', detailsOffset);
  // For the text area "ab\0\0" with details at 3, the first NUL is at 2, just before the details,
  // and the details' NUL is at 3, the last byte, so both checks pass and the details come out
  // empty.
  if (descriptionEnd != text + detailsOffset - 1) return std::nullopt;
  const void* detailsEnd = std::memchr(text + detailsOffset, '\0', textBytes - detailsOffset);
  if (detailsEnd != text + textBytes - 1) return std::nullopt;

  SessionInfoView view;
  view.length = length;
  std::memcpy(view.resourceId.bytes.data(), bytes + 8, 16);
  view.key.sessionHandle = get<uint64_t>(bytes, 24);
  view.key.owner.processId = get<int64_t>(bytes, 32);
  view.key.owner.creationTime = get<uint64_t>(bytes, 40);
  view.closeHandle = get<uint64_t>(bytes, 48);
  view.behavior = get<uint32_t>(bytes, 56);
  view.sessionKind = get<uint32_t>(bytes, 60);
  view.accessMask = get<uint64_t>(bytes, 64);
  view.extraValue = get<uint64_t>(bytes, 72);
  view.priority = get<int32_t>(bytes, 80);
  std::memcpy(view.clientId.data(), bytes + 84, 16);
  // Both lengths leave out the terminators checked above.
  view.description.assign(text, detailsOffset - 1);
  view.details.assign(text + detailsOffset, textBytes - detailsOffset - 1);
  return view;
}

}  // namespace hsdig::sessiontable
