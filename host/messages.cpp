/*
 * Finds numbered texts by binary search in two sorted UTF-8 tables, the command table only after
 * the main one misses, and hands out cached CP932 copies.
 */
#include "host/messages.h"

#include <algorithm>
#include <map>
#include <string>

#include "host/codepage.h"
#include "host/message_texts.h"

namespace host {
namespace {

// Texts are kept in UTF-8 in the source and converted to CP932 the first time they are asked for.
std::map<int, std::string>& ConvertedTexts() {
  static std::map<int, std::string> converted;
  return converted;
}

}  // namespace

const char* StringResource(int id) {
  auto& cache = ConvertedTexts();
  auto hit = cache.find(id);
  if (hit != cache.end()) return hit->second.c_str();
  auto find = [id](const StringEntry* begin, const StringEntry* end) -> const StringEntry* {
    const StringEntry* entry =
        std::lower_bound(begin, end, id, [](const StringEntry& e, int key) { return e.id < key; });
    // With ids 3 and 7, asking for 5 lands on 7, which must count as missing.
    return entry == end || entry->id != id ? nullptr : entry;
  };
  const StringEntry* entry = find(kStringTable, kStringTable + kStringTableSize);
  if (!entry) entry = find(kCommandStringTable, kCommandStringTable + kCommandStringTableSize);
  if (!entry) return nullptr;
  // Map entries stay put as others are added, so pointers given out earlier remain valid.
  return cache.emplace(id, Utf8ToCp932(entry->utf8)).first->second.c_str();
}

const char* MessageText(MessageId n) {
  const char* text = StringResource(n + 1);
  return text ? text : "";
}

}  // namespace host
