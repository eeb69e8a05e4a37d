// The phone's MMS from the PC side end to end: windowed reads against the
// bytes the stand-in holds, an abort in the middle of a read, the header
// listing, write, send, delete and transfer control.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mobex_system.h"
#include "mobex_tlv_decode.h"

using namespace obex_client;
using namespace pcsuite;
using namespace e2e_mobex;

namespace {

// kLocation and kId travel as number fields; kRaw instead opens a block of tag, 32-bit length and
// that many bytes, which puts eight bytes in front of a message.
constexpr uint32_t kLocation = 0x81080202, kId = 0x81080201, kRaw = 0x81000215;

std::string message(size_t n, int seed) {
  std::string m(n, '\0');
  // i * 251 alone repeats after 256 bytes, so i >> 9 shifts the pattern at each 512: with seed 1,
  // indexes 0 and 256 both give 13 but 512 gives 14. A 10240-byte stretch sent twice therefore
  // shows up.
  for (size_t i = 0; i < n; ++i) m[i] = static_cast<char>((i * 251 + seed * 13 + (i >> 9)) & 0xFF);
  return m;
}

// The phone has to be up before the session opens. addMms puts messages straight into the
// provider, and the tests then ask for them over OBEX.
class MobexMms : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(phone.start()) << phone.logs();
    ASSERT_TRUE(phone.openSession()) << phone.logs();
  }
  void TearDown() override { EXPECT_TRUE(phone.closeSession()) << phone.logs(); }
  int32_t addMms(const std::string &box, const std::string &bytes) {
    int32_t id = 0;
    phone.provider().withPhone([&](phonedata::Phone &p) {
      id = p.nextMms++;
      phonedata::Mms &m = p.mms[id];
      m.box = box;
      m.bytes = bytes;
      for (size_t i = 0; i < 18; ++i)
        m.header[i] = i < 6 ? "text " + std::to_string(i) : std::to_string(i);
    });
    return id;
  }
  std::vector<Header> readHeaders(int32_t id) {
    return {textHeader(obex_client::kType, "m-obex/mms/msgread"),
            bytesHeader(obex_client::kAppParams,
                        cat({num(kLocation, 1), num(kId, static_cast<uint32_t>(id))}))};
  }
  MobexSystem phone;
};

TEST_F(MobexMms, ReadsGiveTheHeadAndExactlyTheMessage) {
  // The lengths lie on both sides of 10240 and of 10248, which is 10240 plus the eight-byte head,
  // and at or just past 20480, where mixing up message bytes and body bytes would show.
  const size_t lengths[] = {1, 10239, 10240, 10241, 10248, 10249, 20480, 20484, 25000};
  int seed = 0;
  for (size_t n : lengths) {
    SCOPED_TRACE(n);
    std::string m = message(n, ++seed);
    obex_client::Exchange x = phone.obex().get(readHeaders(addMms("inbox", m)));
    ASSERT_TRUE(x.complete);
    EXPECT_EQ(x.last.code, obex_client::kSuccess);
    Response head = parseResponse(x.responses[0]);
    const obex_client::Header *length = head.find(obex_client::kLength);
    ASSERT_NE(length, nullptr);
    // The Length header counts the message without its head: for n = 1 it says 1 while the body
    // has 9 bytes.
    EXPECT_EQ(length->number, n);
    ASSERT_EQ(x.body.size(), n + 8);
    EXPECT_EQ(readU32(x.body, 0), kRaw);
    EXPECT_EQ(readU32(x.body, 4), n);
    EXPECT_TRUE(std::string(x.body.begin() + 8, x.body.end()) == m);
  }
  // ABORT after the first packet of a long read; the next read starts over
  // with its own head.
  int32_t longOne = addMms("inbox", message(25000, 50));
  std::string other = message(5000, 51);
  int32_t next = addMms("inbox", other);
  // A single request is built by hand here because get() runs a read to its end, leaving nothing
  // to abort.
  obex_client::Response r = phone.obex().request(
      PacketBuilder(obex_client::kGetFinal)
          .text(obex_client::kType, "m-obex/mms/msgread", true)
          .bytes(obex_client::kAppParams,
                 cat({num(kLocation, 1), num(kId, static_cast<uint32_t>(longOne))}))
          .build());
  EXPECT_EQ(r.code, obex_client::kContinue);
  EXPECT_EQ(phone.obex().request(abortRequest()).code, obex_client::kSuccess);
  obex_client::Exchange x = phone.obex().get(readHeaders(next));
  // 5000 message bytes and the eight of the head; a read that went on from the aborted one would
  // give 25000 as the length.
  ASSERT_EQ(x.body.size(), 5008u);
  EXPECT_EQ(readU32(x.body, 4), 5000u);
  EXPECT_TRUE(std::string(x.body.begin() + 8, x.body.end()) == other);
}

TEST_F(MobexMms, ListingWriteSendDeleteAndTransfer) {
  for (int i = 0; i < 12; ++i) addMms("inbox", "m");
  std::vector<MessagePage> pages = phone.mobex().listMessages(
      "m-obex/mms/hdrlist", cat({num(kLocation, 1), text(0x81018001, "SECRET-MARK-31")}));
  ASSERT_EQ(pages.size(), 3u);
  std::vector<Bytes> bodies;
  for (const MessagePage &p : pages) bodies.push_back(p.body);
  std::vector<std::vector<Field>> decoded = decode(bodies);
  EXPECT_EQ(decoded[0][0].tag, 0x81080217u);
  EXPECT_EQ(decoded[0][0].value, 12u);
  // Twelve messages in pages of five make 5, 5 and 2. Counting kId fields counts the messages on a
  // page.
  const size_t counts[] = {5, 5, 2};
  for (size_t p = 0; p < 3; ++p) {
    size_t headers = 0, last = 0;
    for (const Field &f : decoded[p]) {
      headers += f.tag == kId;
      if (f.tag == 0x81027f04) last = f.value;
    }
    EXPECT_EQ(headers, counts[p]) << p;
    EXPECT_EQ(last, p == 2 ? 3u : 2u);
    // 0x90 is OBEX Continue and 0xA0 Success, so the packet code agrees with the page's own field:
    // 2 while more follows, 3 on the last.
    EXPECT_EQ(pages[p].lastCode, p == 2 ? 0xA0 : 0x90);
  }
  EXPECT_EQ(phone.agentLog().find("SECRET-MARK-31"), std::string::npos);

  std::vector<Field> info = decodeOne(phone.mobex().get("m-obex/mms/info").body);
  ASSERT_EQ(info.size(), 7u);
  EXPECT_TRUE(info[0].isText && info[0].text.empty());
  std::vector<Field> h = decodeOne(
      phone.mobex().get("m-obex/mms/hdrinfo", cat({num(kLocation, 1), num(kId, 3)})).body);
  ASSERT_FALSE(h.empty());
  EXPECT_EQ(h[0].tag, kLocation);

  std::string big = message(600 * 1024, 9);
  // Id 0 goes in with the new message, and the reply's one field is the number it was stored
  // under, which the snapshot is then searched for.
  MobexReply w = phone.mobex().put(
      "m-obex/mms/msgwrite", {},
      cat({num(kLocation, 4), num(kId, 0), u32(kRaw), u32(static_cast<uint32_t>(big.size())),
           Bytes(big.begin(), big.end())}));
  std::vector<Field> wf = decodeOne(w.appParams);
  ASSERT_EQ(wf.size(), 1u);
  phonedata::Phone snap = phone.provider().snapshot();
  ASSERT_EQ(snap.mms.count(static_cast<int32_t>(wf[0].value)), 1u);
  EXPECT_TRUE(snap.mms[static_cast<int32_t>(wf[0].value)].bytes == big);

  // This send carries its own four-byte message instead of naming a stored one. substr(8) passes
  // over the bytes ahead of the text and throws if there are fewer than eight.
  MobexReply s = phone.mobex().put("m-obex/mms/msgsend", {},
                                   cat({num(kLocation, 0), num(kId, 0xFFFFFFFFu), u32(kRaw), u32(4),
                                        Bytes{'m', 'm', 's', '!'}}));
  EXPECT_EQ(str(s.appParams).substr(8), "ERROR:0");
  // The script has to be in place before the send it answers. On this failure the error text is
  // the whole of the parameters, with nothing ahead of it.
  phone.provider().script("1\n.\n");
  EXPECT_EQ(str(phone.mobex()
                    .put("m-obex/mms/msgsend", {}, cat({num(kLocation, 1), num(kId, 2)}))
                    .appParams),
            "ERROR:516");

  MobexReply del =
      phone.mobex().put("m-obex/mms/msgdel", {}, cat({num(kLocation, 1), num(kId, 1)}));
  EXPECT_TRUE(del.appParams.empty());
  EXPECT_EQ(phone.provider().requests().back(), "0361\r\n\n");
  EXPECT_EQ(phone.provider().snapshot().mms.count(1), 0u);

  MobexReply t = phone.mobex().put(
      "m-obex/mms/transctrl", {},
      cat({num(0x81087f01, 7), num(0x81087f05, 1), num(kLocation, 1), num(kId, 2)}));
  std::vector<Field> tf = decodeOne(t.appParams);
  ASSERT_EQ(tf.size(), 1u);
  EXPECT_EQ(tf[0].tag, 0x81087f02u);
  // With 3 in the first field the operation answers with no parameters, where 7 brought one field
  // back.
  EXPECT_TRUE(phone.mobex().put("m-obex/mms/transctrl", {}, num(0x81087f01, 3)).appParams.empty());
}

TEST_F(MobexMms, AWriteOverTheBodyCapFailsAndTheNextOperationWorks) {
  // 17825792 bytes, past the body cap. The put must still complete, with an error and nothing
  // stored, and the info read afterwards shows that the session is still usable.
  std::string huge(17u << 20, 'z');
  MobexReply w = phone.mobex().put(
      "m-obex/mms/msgwrite", {},
      cat({num(kLocation, 4), num(kId, 0), u32(kRaw), u32(static_cast<uint32_t>(huge.size())),
           Bytes(huge.begin(), huge.end())}));
  EXPECT_TRUE(w.complete);
  EXPECT_EQ(str(w.appParams), "ERROR:1");
  EXPECT_TRUE(phone.provider().snapshot().mms.empty());
  std::vector<Field> info = decodeOne(phone.mobex().get("m-obex/mms/info").body);
  EXPECT_EQ(info.size(), 7u);
}

}  // namespace
