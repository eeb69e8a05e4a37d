// The MMS adapter and the m-obex MMS handlers against the stand-in
// provider: the windowed read as the OBEX server asks for it, the header
// listing, write, send, delete and transfer control.
#include <string>

#include "mobex_fixture.h"
#include "mobex_tlv_reader.h"
#include "smlds_mms_adapter.h"
#include "smlds_mobex_message.h"
#include "smlds_obex_services.h"

namespace {

constexpr uint32_t kLocation = 0x81080202, kId = 0x81080201, kRaw = 0x81000215;

// 131 is odd, so the bytes run through 256 different values, zero and line feed among them, before
// they repeat, and the seed shifts the start. Seed 1 begins 7, 138, 13.
std::string message(size_t n, int seed) {
  std::string m(n, '\0');
  for (size_t i = 0; i < n; ++i) m[i] = static_cast<char>((i * 131 + seed * 7) & 0xFF);
  return m;
}

class MobexMms : public MobexTest {
 protected:
  // These two services span several GETs. Disconnecting them here keeps a listing or read that a
  // failed assertion left half done from reaching the next test.
  ~MobexMms() override {
    smldsMObexHandlerDisconnect("m-obex/mms/hdrlist", nullptr);
    smldsMObexHandlerDisconnect("m-obex/mms/msgread", nullptr);
  }
  int32_t addMms(const std::string &box, const std::string &bytes) {
    int32_t id = 0;
    provider.withPhone([&](phonedata::Phone &p) {
      id = p.nextMms++;
      phonedata::Mms &m = p.mms[id];
      m.box = box;
      m.bytes = bytes;
      // Values 0 to 5 are texts and the rest are numbers equal to their own position, so a swapped
      // field shows up. Value 2 is empty because the listing must still carry an empty text as a
      // field.
      for (size_t i = 0; i < 18; ++i)
        m.header[i] = i < 6 ? (i == 2 ? "" : "t" + std::to_string(i)) : std::to_string(i);
    });
    return id;
  }
  // One read as the OBEX server drives it: a new GET, then more while
  // fewer bytes than the announced length were sent.
  struct Read {
    Bytes body;
    // Taken from the first reply alone; it counts the message bytes without the eight bytes of tag
    // and length that lead the body.
    uint32_t total = 0;
    size_t calls = 0;
    std::string params;
  };
  Read read(int32_t id) {
    Read out;
    MobexResult first = getNamed("m-obex/mms/msgread", {}, 1,
                                 join({num(kLocation, 1), num(kId, static_cast<uint32_t>(id))}));
    out.total = first.total;
    out.body = first.body;
    out.params = first.paramsText();
    out.calls = 1;
    // The body includes the eight lead bytes but the total does not, so the loop can stop up to
    // eight bytes early. At 10241 bytes a first reply of 8 + 10240 already satisfies it, and the
    // last byte must therefore come in that same reply. The cap of 100 calls ends the loop if a
    // handler keeps returning empty bodies.
    while (out.total && out.body.size() < out.total && out.calls < 100) {
      // The follow-up GET names no message; the handler must remember which one is being read.
      MobexResult more = getNamed("m-obex/mms/msgread", {}, 2);
      out.body.insert(out.body.end(), more.body.begin(), more.body.end());
      ++out.calls;
    }
    return out;
  }
};

TEST_F(MobexMms, ReadDeliversEveryByteWhateverTheLength) {
  // Lengths on both sides of the 10240-byte window. 10241, 10248 and 20484 end within eight bytes
  // after a window, where the server stops asking, while 10249 is the first length that needs a
  // second GET.
  const size_t lengths[] = {1, 10239, 10240, 10241, 10248, 10249, 20480, 20484, 25000};
  int seed = 0;
  for (size_t n : lengths) {
    SCOPED_TRACE(n);
    std::string m = message(n, ++seed);
    Read r = read(addMms("inbox", m));
    EXPECT_EQ(r.total, n);
    ASSERT_EQ(r.body.size(), n + 8);
    EXPECT_EQ(u32At(r.body, 0), kRaw);
    EXPECT_EQ(u32At(r.body, 4), n);
    EXPECT_EQ(std::string(r.body.begin() + 8, r.body.end()), m);
    // A finished read has to leave the shared offset at zero.
    EXPECT_EQ(g_nMmsOffset, 0u);
  }
  // A read left in the middle, then a new GET: the new message from its head.
  std::string a = message(25000, 1), b = message(300, 2);
  int32_t ia = addMms("inbox", a), ib = addMms("inbox", b);
  MobexResult first = getNamed("m-obex/mms/msgread", {}, 1,
                               join({num(kLocation, 1), num(kId, static_cast<uint32_t>(ia))}));
  EXPECT_EQ(first.body.size(), 8u + 10240u);
  EXPECT_NE(g_nMmsOffset, 0u);
  Read next = read(ib);
  ASSERT_EQ(next.body.size(), 308u);
  EXPECT_EQ(u32At(next.body, 4), 300u);
  EXPECT_EQ(std::string(next.body.begin() + 8, next.body.end()), b);
  // A read of a message the provider does not have.
  Read missing = read(999);
  // The error travels in the reply parameters, and the total of 0 keeps read from asking again.
  EXPECT_EQ(missing.params, "ERROR:1");
  EXPECT_EQ(missing.total, 0u);
}

TEST_F(MobexMms, HeaderListingComesFivePerPage) {
  // Twelve messages make pages of 5, 5 and 2. The one in the inbox must not be counted or listed.
  for (int i = 0; i < 12; ++i) addMms("sent", "x");
  addMms("inbox", "y");
  std::vector<std::vector<Field>> pages;
  std::vector<uint32_t> totals;
  for (int guard = 0; guard < 10; ++guard) {
    // The same request is repeated for each page, and the handler moves on by itself. A total of
    // 0xFFFFFFFF says that more pages follow.
    MobexResult got = get("m-obex/mms/hdrlist", join({num(kLocation, 8), text(0x81018001, "pw")}));
    pages.push_back(fields(got.body));
    totals.push_back(got.total);
    if (got.total != 0xFFFFFFFFu) break;
  }
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(totals, (std::vector<uint32_t>{0xFFFFFFFFu, 0xFFFFFFFFu, 0}));
  EXPECT_EQ(pages[0][0].tag, 0x81080217u);
  EXPECT_EQ(pages[0][0].value, 12u);
  // 2 + 6 + 3 + 6 + 3 + 1 = 21 fields: id and location, the 18 header values, then the marker. The
  // count field leads the first page only, so the pages hold 106, 105 and 42 fields.
  const size_t perHeader = 2 + 6 + 3 + 6 + 3 + 1;  // id .. last number, marker
  const size_t counts[] = {5, 5, 2};
  for (size_t p = 0; p < 3; ++p) {
    size_t lead = p == 0 ? 1 : 0;
    ASSERT_EQ(pages[p].size(), lead + counts[p] * perHeader) << p;
    for (size_t h = 0; h < counts[p]; ++h) {
      const Field *f = &pages[p][lead + h * perHeader];
      EXPECT_EQ(f[0].tag, kId);
      EXPECT_EQ(f[1].tag, kLocation);
      EXPECT_EQ(f[1].value, 8u);
      EXPECT_EQ(f[2].tag, 0x81010203u);
      EXPECT_EQ(f[4].tag, 0x81010205u);
      EXPECT_EQ(f[4].text, "");  // an empty text the provider gave is still there
      EXPECT_EQ(f[perHeader - 1].tag, 0x81027f04u);
      // Marker 3 belongs to the last message of the whole listing, not of a page; the others carry
      // 2.
      EXPECT_EQ(f[perHeader - 1].value, p == 2 && h == 1 ? 3u : 2u);
    }
  }
  EXPECT_EQ(root.log().find("pw"), std::string::npos);
  // An empty box answers the count 0 alone.
  MobexResult none = get("m-obex/mms/hdrlist", num(kLocation, 4));
  std::vector<Field> f = fields(none.body);
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].value, 0u);
  EXPECT_EQ(none.total, 0u);
}

TEST_F(MobexMms, InfoHeaderWriteSendDeleteAndTransfer) {
  std::vector<Field> info = fields(get("m-obex/mms/info").body);
  ASSERT_EQ(info.size(), 7u);
  EXPECT_EQ(info[0].text, "");
  EXPECT_EQ(info[2].value, 120u);
  EXPECT_EQ(info[3].value, 176u);
  EXPECT_EQ(info[4].value, 220u);
  EXPECT_EQ(info[5].value, 1u);
  EXPECT_EQ(info[6].value, 2u);

  int32_t id = addMms("inbox", "abc");
  std::vector<Field> h = fields(
      get("m-obex/mms/hdrinfo", join({num(kLocation, 1), num(kId, static_cast<uint32_t>(id))}))
          .body);
  ASSERT_FALSE(h.empty());
  EXPECT_EQ(h[0].tag, kLocation);
  EXPECT_EQ(h.back().tag, 0x81080214u);
  // The last of the 18 values equals its position, 17. Unlike the listing, this reply has no
  // marker after it.
  EXPECT_EQ(h.back().value, 17u);

  // Longer than 65535 bytes, so a length cut to 16 bits would store only 4464 of them.
  std::string m = message(70000, 3);
  // A raw block is the tag, a four-byte length and the bare bytes, without the encoding and
  // closing zero of a text field. The id 0 asks for a new message, and the reply names the id it
  // was given.
  MobexResult w = put("m-obex/mms/msgwrite", {},
                      join({num(kLocation, 4), num(kId, 0), be32(kRaw),
                            be32(static_cast<uint32_t>(m.size())), textBytes(m)}));
  std::vector<Field> wf = fields(w.appParams);
  ASSERT_EQ(wf.size(), 1u);
  EXPECT_EQ(wf[0].tag, kId);
  phonedata::Phone snap = provider.snapshot();
  // Checked before the lookups below, because operator[] on the map would quietly create a missing
  // message.
  ASSERT_EQ(snap.mms.count(static_cast<int32_t>(wf[0].value)), 1u);
  EXPECT_EQ(snap.mms[static_cast<int32_t>(wf[0].value)].bytes, m);
  EXPECT_EQ(snap.mms[static_cast<int32_t>(wf[0].value)].box, "drafts");
  EXPECT_EQ(put("m-obex/mms/msgwrite", {}, join({num(kLocation, 4), num(kId, 0)})).paramsText(),
            "ERROR:1");  // no raw block

  // Id 0xFFFFFFFF with a raw block stores the message first and then sends it, so the reply holds
  // the new id ahead of the result text. nextMms - 1 is the id just handed out.
  MobexResult s =
      put("m-obex/mms/msgsend", {},
          join({num(kLocation, 0), num(kId, 0xFFFFFFFFu), be32(kRaw), be32(3), textBytes("new")}));
  Bytes expectSent = join(
      {num(kId, static_cast<uint32_t>(provider.snapshot().nextMms - 1)), textBytes("ERROR:0")});
  EXPECT_EQ(s.appParams, expectSent);
  EXPECT_EQ(lastRequest(), request("037" + std::to_string(provider.snapshot().nextMms - 1)));
  // Makes the provider answer the next request with result 1, which the handler turns into
  // ERROR:516.
  provider.script("1\n.\n");
  EXPECT_EQ(put("m-obex/mms/msgsend", {}, join({num(kLocation, 1), num(kId, 1)})).paramsText(),
            "ERROR:516");

  MobexResult del = put("m-obex/mms/msgdel", {}, join({num(kLocation, 1), num(kId, 1)}));
  EXPECT_TRUE(del.appParams.empty());
  EXPECT_EQ(lastRequest(), request("0361"));
  EXPECT_EQ(provider.snapshot().mms.count(1), 0u);
  EXPECT_EQ(put("m-obex/mms/msgdel", {}, join({num(kLocation, 1), num(kId, 1)})).paramsText(),
            "ERROR:1");  // already gone

  EXPECT_TRUE(
      put("m-obex/mms/msgchif", {}, join({num(kLocation, 1), num(kId, 2), text(0x81010204, "s")}))
          .appParams.empty());

  // Status 3 is set to show that the reply below reports the result of the call, not the transfer
  // status of the phone.
  provider.withPhone([](phonedata::Phone &p) { p.mmsTransferStatus = 3; });
  MobexResult t =
      put("m-obex/mms/transctrl", {},
          join({num(0x81087f01, 7), num(0x81087f05, 1), num(kLocation, 1), num(kId, 2)}));
  std::vector<Field> tf = fields(t.appParams);
  ASSERT_EQ(tf.size(), 1u);
  EXPECT_EQ(tf[0].tag, 0x81087f02u);
  EXPECT_EQ(tf[0].value, 0u);  // the call succeeded
  // Control value 3 must be answered with no parameters and without a provider request.
  size_t before = requests().size();
  EXPECT_TRUE(put("m-obex/mms/transctrl", {}, num(0x81087f01, 3)).appParams.empty());
  EXPECT_EQ(requests().size(), before);
}

}  // namespace
