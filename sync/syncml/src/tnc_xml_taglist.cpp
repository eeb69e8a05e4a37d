// The tag-list codec's reader: splits a flat XML text in place into the
// elements its tag table names.
#include <string.h>

#include "tnc_log.h"
#include "tnc_mem.h"
#include "tnc_str.h"
#include "tnc_xml_codec.h"

namespace {

// Moves one cursor through the text and cuts it, by writing NULs, into names, attributes and
// values that the list's items point at, so the text must outlive the list. While no value is
// open, a start tag is looked up in the caller's table and becomes an item. Depending on the tag's
// type the item then has no value, a raw value, or one that is unescaped once its end tag is
// found. An error gives up the list and returns null, with the text already cut up to that point.
bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

const TncXmlDecodeTag *findTag(const TncXmlDecodeTag *table, const char *name) {
  // The table must end with an entry whose name is null; the first match wins.
  for (const TncXmlDecodeTag *t = table; t->name != nullptr; ++t)
    if (tncStrICmp(t->name, name) == 0) return t;
  return nullptr;
}

// The end tag of `name` in `from`: "</name" then blanks and '>'; NULL if none.
char *findEndTag(char *from, const char *name) {
  uint32_t n = tncStrLen(name);
  for (char *p = strstr(from, "</"); p != nullptr; p = strstr(p + 2, "</")) {
    // The name may be just the beginning of a longer one: for "Data", the end tag of "DataStore"
    // passes this test but fails below, where 'S' stands in place of a blank or '>'.
    if (strncmp(p + 2, name, n) != 0) continue;
    char *q = p + 2 + n;
    while (isBlank(*q)) ++q;
    if (*q == '>') return p;
  }
  return nullptr;
}

TncList *fail(TncList *list) {
  if (list != nullptr) tncListDestroy(list, nullptr);
  return nullptr;
}

}  // namespace

TncList *tncXmlDecoderGetTagList(char *xml, const TncXmlDecodeTag *table) {
  if (xml == nullptr || table == nullptr) {
    tncLogText("ERROR : tncXmlDecoderGetTagList not data");
    return nullptr;
  }
  TncList *list = nullptr;
  TncXmlTagItem *open = nullptr;  // item whose value is being read
  char *p = xml;
  while (*p != '\0') {
    if (isBlank(*p)) {
      ++p;
      continue;
    }
    if (open == nullptr && *p == '<') {
      if (p[1] == '/') {
        // An end tag with no open value is passed over; the rest of it is skipped byte by byte.
        p += 2;
        continue;
      }
      char *close = strchr(p, '>');
      if (close == nullptr) {
        tncLogText("ERROR :  have not > szTagTemp");
        return fail(list);
      }
      char *name = p + 1;
      *close = '\0';
      char *attribute = nullptr;
      for (char *q = name; *q != '\0'; ++q) {
        if (isBlank(*q)) {
          *q = '\0';
          // All that follows the first blank is kept as one string, not split into single
          // attributes.
          attribute = q + 1;
          break;
        }
      }
      const TncXmlDecodeTag *tag = findTag(table, name);
      if (tag == nullptr) {
        tncLogPrint("ERROR : tncXmlDecoderGetTagList unknown Tag = %s", name);
        return fail(list);
      }
      auto *item = static_cast<TncXmlTagItem *>(tncMemAlloc(sizeof(TncXmlTagItem)));
      if (item == nullptr) return fail(list);
      item->name = name;
      item->attribute = attribute;
      item->type = tag->type;
      item->destination = tag->destination;
      TncErrorCode rc = list == nullptr ? tncListCreate(&list, item) : tncListAppend(list, item);
      if (rc != 0) {
        // The item did not get into the list, so it has to be freed apart from it.
        tncMemFree(item);
        return fail(list);
      }
      p = close + 1;
      if (tag->type <= TNC_XML_TYPE_END_TAG) continue;
      item->value = p;
      if (tag->type == TNC_XML_TYPE_FLAGS) {
        // This value stays raw, nested markup and references included, and ends at the first
        // matching end tag.
        char *end = findEndTag(p, name);
        if (end == nullptr) {
          tncLogPrint("ERROR : tncXmlDecoderGetTagList broken = %s", name);
          return fail(list);
        }
        *end = '\0';
        // The '>' is certain to be there, since findEndTag returns only end tags that have one.
        p = strchr(end + 1, '>') + 1;
        continue;
      }
      open = item;
      continue;
    }
    // Steps over the section so that a "</" inside it does not end the value; its wrapper is
    // removed later by the unescaping.
    if (open != nullptr && strncmp(p, "<![CDATA[", 9) == 0) {
      char *end = strstr(p + 9, "]]>");
      if (end == nullptr) {
        tncLogPrint("ERROR : tncXmlDecoderGetTagList broken = %s", open->name);
        return fail(list);
      }
      p = end + 3;
      continue;
    }
    if (open != nullptr && p[0] == '<' && p[1] == '/') {
      char *close = strchr(p, '>');
      if (close == nullptr) {
        tncLogText("ERROR :  have not > szTagTemp");
        return fail(list);
      }
      *p = '\0';  // the value ends at the '<'
      char *name = p + 2;
      char *last = close;
      while (last > name && isBlank(last[-1])) --last;
      *last = '\0';
      tncLogPrint("szTagTemp = %s", name);
      if (tncStrCmp(name, open->name) != 0) {
        tncLogPrint("ERROR : tncXmlDecoderGetTagList unknown Tag = %s", name);
        return fail(list);
      }
      // Shortening the value leaves the cursor valid, because reading resumes behind the end tag.
      uint32_t length = tncXmlUnescapeInPlace(open->value);
      tncLogPrint("ptTagItem->pValue len = %u", length);
      open = nullptr;
      p = close + 1;
      continue;
    }
    ++p;
  }
  if (open != nullptr) {
    tncLogPrint("ERROR : tncXmlDecoderGetTagList broken = %s", open->name);
    return fail(list);
  }
  // Also null when the text held no start tag, as the list is created with its first item.
  return list;
}
