// Build, duplicate and delete of every record kind: copies are deep and
// equal, and releasing the source leaves the copy intact (LeakSanitizer
// checks that every delete releases all it owns).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>

#include "record_text.h"
#include "sample_records.h"
#include "tnc_log.h"
#include "tnc_wbxml_devinf.h"

namespace {

// Checks who owns what in the record functions: a copy is made, its source deleted, and the copy's
// text compared with text taken while the source lived. A field the copy still shared would then
// be read after its release, or be released twice. The comparison sees only what recordText
// prints, so the borrowed commands of a Sequence have a test of their own. The later tests cover
// null arguments, payloads counted by length, the log lines of deletes and where the DevInf
// release stops.
template <typename T>
void expectDeepCopy(T *src, void (*dup)(T *, const T *), void (*del)(T *),
                    std::string (*text)(const T *)) {
  T *copy = alloc<T>();
  dup(copy, src);
  // The text must be taken now, because the source no longer exists after the delete below.
  std::string before = text(src);
  EXPECT_EQ(text(copy), before);
  del(src);
  EXPECT_EQ(text(copy), before);
  del(copy);
}

// Passing plain lets the compiler deduce T from the other arguments and so pick the recordText
// overload. Add and Get records need a name as well, which is why they have wrappers of their own.
template <typename T>
std::string plain(const T *r) {
  return recordText(r);
}
std::string addText(const TncWbxmlAdd *r) {
  return recordText("Add", r);
}
std::string getText(const TncWbxmlGet *r) {
  return recordText("Get", r);
}

// Replace, Copy and Move share the Add record, and Put the Get record, so both sides of a
// comparison print the same name whichever functions are under test.
TEST(Records, EveryCommandDuplicatesDeeply) {
  expectDeepCopy(sampleSyncHdr(), tncWbxmlDuplicateSyncHdr, tncWbxmlDeleteSyncHdr, plain);
  expectDeepCopy(sampleAlert("1"), tncWbxmlDuplicateAlert, tncWbxmlDeleteAlert, plain);
  expectDeepCopy(sampleStatus("1"), tncWbxmlDuplicateStatus, tncWbxmlDeleteStatus, plain);
  expectDeepCopy(sampleAdd("1", 3), tncWbxmlDuplicateAdd, tncWbxmlDeleteAdd, addText);
  expectDeepCopy(sampleAdd("1", 1), tncWbxmlDuplicateReplace, tncWbxmlDeleteReplace, addText);
  expectDeepCopy(sampleAdd("1", 1), tncWbxmlDuplicateCopy, tncWbxmlDeleteCopy, addText);
  expectDeepCopy(sampleAdd("1", 1), tncWbxmlDuplicateMove, tncWbxmlDeleteMove, addText);
  expectDeepCopy(sampleDelete("1"), tncWbxmlDuplicateDelete, tncWbxmlDeleteDelete, plain);
  expectDeepCopy(sampleGet("1"), tncWbxmlDuplicateGet, tncWbxmlDeleteGet, getText);
  expectDeepCopy(sampleGet("1"), tncWbxmlDuplicatePut, tncWbxmlDeletePut, getText);
  expectDeepCopy(sampleResults("1"), tncWbxmlDuplicateResults, tncWbxmlDeleteResults, plain);
  expectDeepCopy(sampleMap("1"), tncWbxmlDuplicateMap, tncWbxmlDeleteMap, plain);
  // sampleExec leaves Meta unset, so it is filled here to have the nested record copied too.
  TncWbxmlExec *exec = sampleExec("1");
  exec->Meta = sampleMeta("x");
  expectDeepCopy(exec, tncWbxmlDuplicateExec, tncWbxmlDeleteExec, plain);
  expectDeepCopy(sampleSearch("1"), tncWbxmlDuplicateSearch, tncWbxmlDeleteSearch, plain);
  expectDeepCopy(sampleSync("1"), tncWbxmlDuplicateSync, tncWbxmlDeleteSync, plain);
  expectDeepCopy(sampleAtomic("1"), tncWbxmlDuplicateAtomic, tncWbxmlDeleteAtomic, plain);
}

// The parents are filled only while gSampleSyncml12Elements is true, its initial value; a test
// that clears the flag must set it again or these comparisons meet null.
TEST(Records, ItemKeepsBothParents) {
  TncWbxmlItem *item = sampleItem("./x", "data");
  TncWbxmlItem *copy = alloc<TncWbxmlItem>();
  tncWbxmlDuplicateItem(copy, item);
  tncWbxmlDeleteItem(item);
  EXPECT_STREQ(copy->TargetParent, "./parent/t");
  EXPECT_STREQ(copy->SourceParent, "./parent/s");
  tncWbxmlDeleteItem(copy);
}

TEST(Records, OpaqueCopyKeepsEmbeddedZeroBytes) {
  TncWbxmlPcdata src{};
  // A copy that stopped at the first zero would keep one byte of the five. The source and its
  // buffer live on the stack, so only the copy is deleted.
  uint8_t bytes[6] = {1, 0, 2, 0, 3, 0};
  src.content = bytes;
  src.length = 5;
  src.kind = TNC_PCDATA_OPAQUE;
  TncWbxmlPcdata *copy = alloc<TncWbxmlPcdata>();
  tncWbxmlDuplicatePcdata(copy, &src);
  EXPECT_EQ(copy->length, 5u);
  EXPECT_EQ(memcmp(copy->content, bytes, 6), 0);  // the five bytes and a NUL
  tncWbxmlDeletePcdata(copy);
}

// The list in each sequence holds the same Add pointer, and neither delete releases it. The test
// therefore remains the owner and deletes the Add itself, after both sequences are gone.
TEST(Records, SequenceSharesItsBorrowedCommands) {
  TncWbxmlAdd *add = sampleAdd("9", 1);
  TncWbxmlSequence *seq = sampleSequence("1");
  seq->CmdList = listOf({add});
  TncWbxmlSequence *copy = alloc<TncWbxmlSequence>();
  tncWbxmlDuplicateSequence(copy, seq);
  void *first = nullptr;
  tncListGetFirst(copy->CmdList, &first);
  EXPECT_EQ(first, add);
  tncWbxmlDeleteSequence(seq);
  tncWbxmlDeleteSequence(copy);
  EXPECT_STREQ(add->CmdID, "9");  // still alive
  tncWbxmlDeleteAdd(add);
}

TEST(Records, NullSourcesAndRecords) {
  TncWbxmlMeta m{};
  tncWbxmlDuplicateMeta(&m, nullptr);
  EXPECT_EQ(m.Type, nullptr);
  tncWbxmlDuplicateSyncHdr(nullptr, nullptr);
  // The output starts as a non-null dummy value, so the check proves that the call stores null and
  // does not merely leave the variable alone.
  TncList *out = reinterpret_cast<TncList *>(1);
  tncWbxmlDuplicateItemList(&out, nullptr);
  EXPECT_EQ(out, nullptr);
  tncWbxmlDeleteItem(nullptr);
  tncWbxmlDeleteStatus(nullptr);
  tncWbxmlDeleteSequence(nullptr);
  tncWbxmlDeleteDevinf12(nullptr);
  tncWbxmlDeleteElseList(nullptr);
}

// The log lines of the deletes run while it lives, read from a log file of
// its own.
class DeleteLog {
 public:
  DeleteLog() {
    const char *old = getenv("HANDSET_LOG");
    // The value is copied into a string because the pointer from getenv may not survive the setenv
    // below. hadOld_ is set even for an empty value, so that the destructor can tell empty from
    // unset.
    if (old != nullptr) old_ = old, hadOld_ = true;
    // mkstemp writes the final name over the X characters, so this has to be a writable array. The
    // descriptor is closed at once, since the log is given the file by name.
    char path[] = "/tmp/records_test_log_XXXXXX";
    int fd = mkstemp(path);
    if (fd >= 0) close(fd);
    path_ = path;
    setenv("HANDSET_LOG", path_.c_str(), 1);
  }
  ~DeleteLog() {
    // The environment is restored before the empty log call, because that call must already find
    // the old destination when it lets go of the temporary file.
    if (hadOld_)
      setenv("HANDSET_LOG", old_.c_str(), 1);
    else
      unsetenv("HANDSET_LOG");
    tncLogText("");  // the log leaves the file before it goes
    unlink(path_.c_str());
  }
  std::vector<std::string> lines() const {
    std::ifstream in(path_);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) {
      // Cutting each line at the function name drops whatever the log puts before it, and lines
      // that do not mention a delete are skipped. Call this while the object lives, as the
      // destructor removes the file.
      size_t at = line.find("tncWbxmlDelete");
      if (at != std::string::npos) out.push_back(line.substr(at));
    }
    return out;
  }

 private:
  std::string path_, old_;
  bool hadOld_ = false;
};

TEST(Records, DeletesNameOnlyTheRecordsPresent) {
  // The log must exist before the first delete, or that delete's line goes elsewhere.
  DeleteLog log;
  TncWbxmlAdd *add = alloc<TncWbxmlAdd>();
  add->CmdID = s("4");
  TncWbxmlItem *item = alloc<TncWbxmlItem>();
  item->Source = alloc<TncWbxmlSource>();
  item->Source->LocURI = s("7");
  item->Data = tncWbxmlNewPcdata("text");
  tncListCreate(&add->ItemList, item);
  tncWbxmlDeleteAdd(add);
  tncWbxmlDeleteMeta(nullptr);
  tncWbxmlDeletePcdata(nullptr);
  // A record is named before those it contains, and siblings follow as Source, then Data. The two
  // null deletes add no line, nor do the plain strings and the list.
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{"tncWbxmlDeleteAdd", "tncWbxmlDeleteItem",
                                      "tncWbxmlDeleteSource", "tncWbxmlDeletePcdata"}));
}

TEST(Records, PcdataStrings) {
  TncWbxmlPcdata *p = tncWbxmlNewPcdata("hello");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->length, 5u);
  // The returned string is a separate allocation that the caller frees; p keeps its own content
  // and is deleted at the end.
  char *text = tncWbxmlGetPcdataString(p);
  EXPECT_STREQ(text, "hello");
  tncMemFree(text);
  // Only the kind changes while the five bytes stay, so the null result below depends on the kind
  // and not on missing content.
  p->kind = TNC_PCDATA_OPAQUE;
  EXPECT_EQ(tncWbxmlGetPcdataString(p), nullptr);
  EXPECT_EQ(tncWbxmlGetPcdataString(nullptr), nullptr);
  tncWbxmlDeletePcdata(p);
}

// Every store gets lists at several depths, so one that the delete passes over shows up as a leak.
// The count indexes DataStore directly and must stay within that array; 12 is the largest used
// here.
TncWbxmlDevInf12 *devinf12WithStores(int stores) {
  TncWbxmlDevInf12 *d = alloc<TncWbxmlDevInf12>();
  for (int i = 0; i < stores; ++i) {
    TncWbxmlDataStore12 &ds = d->DataStore[i];
    TNC_DEVINF_SET(ds.store.SourceRef, "./s");
    TNC_DEVINF_SET(ds.CTCap.Property[0].PropName, "N");
    ds.CTCap.Property[0].ValEnumList = listOf({s("a"), s("b")});
    TncWbxmlPropParam12 *pp = alloc<TncWbxmlPropParam12>();
    pp->ValEnumList = listOf({s("x")});
    ds.CTCap.Property[0].PropParamList = listOf({pp});
    TncWbxmlFilterCap12 *fc = alloc<TncWbxmlFilterCap12>();
    fc->FilterKeywordList = listOf({s("k")});
    fc->PropNameList = listOf({s("p")});
    ds.FilterCapList = listOf({fc});
    ds.FilterRxList = listOf({alloc<TncWbxmlContentType>()});
  }
  return d;
}

TEST(Records, DevInf12ReleasesTheStoresInUse) {
  // Twelve stores in use are all released; with four, the fifth (empty) ends them.
  tncWbxmlDeleteDevinf12(devinf12WithStores(12));
  tncWbxmlDeleteDevinf12(devinf12WithStores(4));
  // A CTCap whose first property is unnamed releases no properties.
  TncWbxmlCtCap12 cap{};
  // The name sits in the second property while the first stays empty, so a release that looked
  // past the empty entry would reach the list stored below.
  TNC_DEVINF_SET(cap.Property[1].PropName, "N");
  TncList *values = listOf({s("kept")});
  cap.Property[1].ValEnumList = values;
  tncWbxmlDeleteDevinfCtCap12(&cap);
  EXPECT_EQ(cap.Property[1].ValEnumList, values);
  tncListDestroy(values, nullptr);
}

TEST(Records, FixedFieldsAreCutAndTerminated) {
  char field[5];
  // Filling the field with x leaves no zero byte in it, so the terminator found later must come
  // from the macro. Of the eight letters, four fit beside it.
  memset(field, 'x', sizeof field);
  TNC_DEVINF_SET(field, "abcdefgh");
  EXPECT_STREQ(field, "abcd");
  TNC_DEVINF_SET(field, nullptr);
  EXPECT_STREQ(field, "");
}

}  // namespace
