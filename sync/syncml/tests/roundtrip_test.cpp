// Records through the encoder and back through the decoder come out equal,
// for every command kind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "encode_script.h"
#include "record_text.h"
#include "sample_records.h"

namespace {

// Sends sample records through the encoder and the decoder and compares their texts. The expected
// text is taken before encoding, because the encoder takes over the records it is given. The
// decoder's trace lists the header, the start of the message, its commands and the end, so a lone
// command is at index 2. The simple kinds run from a table of type-erased factories and text
// functions, while containers and anchor data have their own tests.
struct Case {
  const char *name;
  Kind kind;
  void *(*make)();
  std::string (*text)(const void *);
};

// Restores the type that the table erased. The cast is unchecked, so T must be the record type
// that the same row's make returns.
template <typename T>
std::string textOf(const void *r) {
  return recordText(static_cast<const T *>(r));
}
// The row holds a plain function pointer, which has no room for a name, so the name is compiled in
// as a template argument. A string literal is not allowed there, hence the named arrays below.
template <const char *Name, typename T>
std::string namedText(const void *r) {
  return recordText(Name, static_cast<const T *>(r));
}
constexpr char kAdd[] = "Add", kReplace[] = "Replace", kCopy[] = "Copy", kMove[] = "Move",
               kGet[] = "Get", kPut[] = "Put";

// The lambdas capture nothing and so convert to plain function pointers, and each call builds a
// fresh record. Add, Replace, Copy and Move share one record type, so kind, name and text function
// have to agree within a row.
const Case kCases[] = {
    {"Alert", K_ALERT, [] { return static_cast<void *>(sampleAlert("1")); }, textOf<TncWbxmlAlert>},
    {"Status", K_STATUS, [] { return static_cast<void *>(sampleStatus("1")); },
     textOf<TncWbxmlStatus>},
    {"Add", K_ADD, [] { return static_cast<void *>(sampleAdd("1", 3)); },
     namedText<kAdd, TncWbxmlAdd>},
    {"Replace", K_REPLACE, [] { return static_cast<void *>(sampleAdd("1", 2)); },
     namedText<kReplace, TncWbxmlAdd>},
    {"Copy", K_COPY, [] { return static_cast<void *>(sampleAdd("1", 1)); },
     namedText<kCopy, TncWbxmlAdd>},
    {"Move", K_MOVE, [] { return static_cast<void *>(sampleAdd("1", 1)); },
     namedText<kMove, TncWbxmlAdd>},
    {"Delete", K_DELETE, [] { return static_cast<void *>(sampleDelete("1")); },
     textOf<TncWbxmlDelete>},
    {"Get", K_GET, [] { return static_cast<void *>(sampleGet("1")); },
     namedText<kGet, TncWbxmlGet>},
    {"Put", K_PUT, [] { return static_cast<void *>(sampleGet("1")); },
     namedText<kPut, TncWbxmlGet>},
    {"Results", K_RESULTS, [] { return static_cast<void *>(sampleResults("1")); },
     textOf<TncWbxmlResults>},
    {"Map", K_MAP, [] { return static_cast<void *>(sampleMap("1")); }, textOf<TncWbxmlMap>},
    {"Exec", K_EXEC, [] { return static_cast<void *>(sampleExec("1")); }, textOf<TncWbxmlExec>},
    {"Search", K_SEARCH, [] { return static_cast<void *>(sampleSearch("1")); },
     textOf<TncWbxmlSearch>},
};

TEST(RoundTrip, EveryCommandKind) {
  for (const Case &c : kCases) {
    void *record = c.make();
    std::string expected = c.text(record);
    EncodeScript sc;
    sc.header = sampleSyncHdr();
    std::string header = recordText(sc.header);
    sc.add(c.kind, record);
    Bytes m;
    // The samples carry the 1.2 elements here, such as Correlator and the parents, although the
    // version is 1.1; equality requires these to come back as well.
    ASSERT_EQ(encodeScript(sc, TNC_SYNCML_11, &m), 0) << c.name;
    DecodeTrace t;
    ASSERT_EQ(decodeBytes(m, TNC_SYNCML_11, &t), 0) << c.name;
    // Stops the test before the fixed indexes below could run past a shorter trace.
    ASSERT_EQ(t.calls.size(), 4u) << c.name;
    EXPECT_EQ(t.calls[0], header) << c.name;
    EXPECT_EQ(t.calls[2], expected) << c.name;
  }
}

TEST(RoundTrip, ContainersWithTheirCommands) {
  EncodeScript sc;
  sc.header = sampleSyncHdr();
  TncWbxmlSync *sync = sampleSync("1");
  std::string syncText = recordText(sync);
  TncWbxmlAtomic *atomic = sampleAtomic("2");
  std::string atomicText = recordText(atomic);
  TncWbxmlSequence *sequence = sampleSequence("3");
  std::string sequenceText = recordText(sequence);
  TncWbxmlAdd *add = sampleAdd("4", 2);
  std::string addText = recordText("Add", add);
  // The script gives only a flat sequence of kinds; the nesting appears when the encoder asks for
  // commands inside each open container. The trace therefore closes in reverse order, Sequence
  // first and Sync last.
  sc.add(K_SYNC, sync);
  sc.add(K_ATOMIC, atomic);
  sc.add(K_SEQUENCE, sequence);
  sc.add(K_ADD, add);
  Bytes m;
  ASSERT_EQ(encodeScript(sc, TNC_SYNCML_12, &m), 0);
  DecodeTrace t;
  ASSERT_EQ(decodeBytes(m, TNC_SYNCML_12, &t), 0);
  // Sync holds the Atomic, which holds the Sequence, which holds the Add.
  EXPECT_THAT(t.calls,
              ::testing::ElementsAre(::testing::_, "StartSyncml", "Start" + syncText,
                                     "Start" + atomicText, "Start" + sequenceText, addText,
                                     "EndSequence", "EndAtomic", "EndSync", "EndSyncml Final"));
}

TEST(RoundTrip, AnchorExtensionDataComesBack) {
  EncodeScript sc;
  sc.header = sampleSyncHdr();
  TncWbxmlAlert *alert = alloc<TncWbxmlAlert>();
  alert->CmdID = s("1");
  TncWbxmlItem *item = alloc<TncWbxmlItem>();
  item->Data = alloc<TncWbxmlPcdata>();
  // The value sits in the extension record, while content and length stay unset. That is why the
  // expected text shows length 0 followed directly by the anchor.
  item->Data->kind = TNC_PCDATA_EXTENSION;
  item->Data->extension = alloc<TncWbxmlAnchor>();
  item->Data->extension->Next = s("5");
  alert->ItemList = listOf({item});
  sc.add(K_ALERT, alert);
  Bytes m;
  ASSERT_EQ(encodeScript(sc, TNC_SYNCML_11, &m), 0);
  DecodeTrace t;
  ASSERT_EQ(decodeBytes(m, TNC_SYNCML_11, &t), 0);
  EXPECT_EQ(t.calls[2], "Alert{CmdID=1 Item{Data2(0)=Anchor{Next=5}}}");
}

}  // namespace
