// What every container reader owes its one caller, checked over each reader
// through the same table: handle checks, indexes, size query then read, a
// buffer one byte short, and every slot call failing in turn.
#include <gtest/gtest.h>

#include <functional>

#include "mem_ops.h"
#include "sreaders/saacfd.h"
#include "sreaders/samrfd.h"
#include "sreaders/savid.h"
#include "sreaders/sflacfd.h"
#include "sreaders/sflvd.h"
#include "sreaders/smkvd.h"
#include "sreaders/smp123fd.h"
#include "sreaders/smp4fd.h"
#include "sreaders/soggd.h"
#include "sreaders/swavd.h"
#include "sreaders/swmfd.h"
#include "sthmb/sthmb_tag.h"

namespace {
// One reader seen through the shared entry shape.
struct reader_api {
  // Becomes the test's name suffix through the generator at the bottom, so it must be unique in
  // the table and hold only letters, digits and underscores.
  const char *name;
  const char *fixture;
  std::function<void *(const mfal_ops *, int *)> create;
  std::function<void(void *)> destroy;
  std::function<int(void *)> stream_count;
  std::function<int(void *, int, int *)> get_format;
  // Container readers return a separate stream object here, audio readers the demuxer itself; the
  // tests close the stream before they destroy the demuxer.
  std::function<void *(void *, int, int *)> open;
  std::function<void(void *)> close;
  // A null buffer asks for the size the next read would deliver; the last argument receives the
  // size in both uses.
  std::function<int(void *, void *, int, int *)> get_frm;
  std::function<int(void *, int64_t, int)> seek;
  int bad_handle;
  // Expected when the buffer is one byte shorter than the frame. WAV leaves it 0, as its branch of
  // the test returns before the comparison.
  int too_small;
  bool seek_checks_handle = true;  // AMR's seek does nothing whatever it gets
  int block = 0;                   // WAV hands out caller-sized blocks
};

// An audio reader: the demuxer object stands in for its one stream.
template <typename R>
reader_api audio(const char *name, const char *fixture, uint32_t tag,
                 std::function<R *(const mfal_ops *, int *)> create, void (*destroy)(R *),
                 int (*get_frm)(R *, void *, int, int *, int64_t *, int64_t *),
                 int (*seek)(R *, const int64_t *, int64_t *), int (*get_fmt)(R *, void *, int *),
                 int bad_handle, int too_small) {
  // The lambdas below capture by value because the table outlives this call. The reader type is
  // erased to void * and cast back inside each one, so a handle must come from the same row's
  // create.
  reader_api r;
  r.name = name;
  r.fixture = fixture;
  r.create = [create](const mfal_ops *ops, int *err) -> void * { return create(ops, err); };
  r.destroy = [destroy](void *d) { destroy(static_cast<R *>(d)); };
  r.stream_count = [](void *) { return 1; };
  // The index and tag are checked here because the reader's own format call takes no index. The
  // bad-handle answer of get_format therefore comes from this adapter, while that of get_frm comes
  // from the reader.
  r.get_format = [tag, get_fmt, bad_handle](void *d, int i, int *len) {
    if (i != 0 || !sthmb_tag_ok(d, tag)) return bad_handle;
    *len = 0;
    // MP3 and WAV pass no format call; a valid handle then gives 0 with the length left at 0.
    return get_fmt != nullptr ? get_fmt(static_cast<R *>(d), nullptr, len) : 0;
  };
  // Stream and demuxer are one pointer after the same check. The error argument stays unwritten,
  // so a refused open shows only as null.
  r.open = [tag](void *d, int i, int *) -> void * {
    return i == 0 && sthmb_tag_ok(d, tag) ? d : nullptr;
  };
  // Freeing anything here would make the later destroy free the same object twice.
  r.close = [](void *) {};
  r.get_frm = [get_frm](void *s, void *buf, int n, int *size) {
    return get_frm(static_cast<R *>(s), buf, n, size, nullptr, nullptr);
  };
  // The time reached lands in a local that is dropped. The mode is ignored because these seeks
  // take none, so the two seeks of the slot test differ only in their time here.
  r.seek = [seek](void *s, int64_t t, int) {
    int64_t out;
    return seek(static_cast<R *>(s), &t, &out);
  };
  r.bad_handle = bad_handle;
  r.too_small = too_small;
  return r;
}

// At namespace scope, so lambdas without captures can pass its address and it is still valid when
// the tests call them.
const int64_t kNoHint = 0;

// Builds 14 rows: six in the first list, three AVI modes, MKV, FLV, ASF and two Ogg forms. With
// two tests per row that makes 28 runs. No reader is created here; the lambdas run only inside the
// tests.
std::vector<reader_api> readers() {
  reader_api mp4;
  mp4.name = "mp4";
  mp4.fixture = "h263_aac.3gp";
  mp4.create = [](const mfal_ops *ops, int *err) -> void * {
    smp4fd_info info;
    return smp4fd_create(ops, nullptr, &info, err);
  };
  mp4.destroy = [](void *d) { smp4fd_delete(static_cast<smp4fd *>(d)); };
  // Walks the index up from 0 until the info call refuses, so the count is the first refused
  // index: with 0 and 1 accepted, n ends at 2. The tests then expect get_format and open to refuse
  // that index as well.
  mp4.stream_count = [](void *d) {
    int n = 0;
    smp4fd_info_vid v;
    while (smp4fd_get_info_vid(static_cast<smp4fd *>(d), n, &v) == 0) ++n;
    return n;
  };
  mp4.get_format = [](void *d, int i, int *len) {
    return smp4fd_get_format(static_cast<smp4fd *>(d), i, nullptr, len);
  };
  mp4.open = [](void *d, int i, int *err) -> void * {
    return smp4fds_open(static_cast<smp4fd *>(d), i, err);
  };
  mp4.close = [](void *s) { smp4fds_close(static_cast<smp4fds *>(s)); };
  mp4.get_frm = [](void *s, void *buf, int n, int *size) {
    return smp4fds_get_frm(static_cast<smp4fds *>(s), buf, n, size, nullptr, nullptr);
  };
  mp4.seek = [](void *s, int64_t t, int mode) {
    int64_t out;
    return smp4fds_seek(static_cast<smp4fds *>(s), &t, &out, mode);
  };
  mp4.bad_handle = SMP4FD_ERR_HANDLE;
  mp4.too_small = SMP4FD_ERR_BUFFER;
  // The type is spelled out because it cannot be deduced from a lambda passed to a std::function
  // parameter. The null ahead of the error codes means there is no format call.
  reader_api mp3 = audio<smp123fd>(
      "mp3", "audio/mutagen_tags.mp3", SMP123FD_TAG,
      [](const mfal_ops *o, int *e) { return smp123fd_create(o, &kNoHint, nullptr, e); },
      smp123fd_delete, smp123fd_get_frm, smp123fd_seek, nullptr, SMP123FD_ERR_HANDLE,
      SMP123FD_ERR_BUFFER);
  reader_api aac = audio<saacfd>(
      "aac", "audio/adts_tags.aac", SAACFD_TAG,
      [](const mfal_ops *o, int *e) { return saacfd_create(o, &kNoHint, nullptr, e); },
      saacfd_delete, saacfd_get_frm, saacfd_seek, saacfd_get_fmt, SAACFD_ERR_HANDLE,
      SAACFD_ERR_BUFFER);
  reader_api flac = audio<sflacfd>(
      "flac", "audio/ffmpeg_cover.flac", SFLACFD_TAG,
      [](const mfal_ops *o, int *e) { return sflacfd_create(o, &kNoHint, nullptr, e); },
      sflacfd_delete, sflacfd_get_frm, sflacfd_seek, sflacfd_get_fmt, SFLACFD_ERR_HANDLE,
      SFLACFD_ERR_BUFFER);
  reader_api amr = audio<samrfd>(
      "amr", "audio/nb.amr", SAMRFD_TAG,
      [](const mfal_ops *o, int *e) { return samrfd_create(o, nullptr, nullptr, e); },
      samrfd_delete, samrfd_get_frm, samrfd_seek, samrfd_get_fmt, SAMRFD_ERR_HANDLE,
      SAMRFD_ERR_BUFFER);
  amr.seek_checks_handle = false;
  // WAV's create takes the error pointer third, so the lambda puts the arguments in its order. A
  // bad handle is expected to give SWAVD_END, and the closing 0 is never compared.
  reader_api wav = audio<swavd>(
      "wav", "audio/pcm8.wav", SWAVD_TAG,
      [](const mfal_ops *o, int *e) { return swavd_create(o, nullptr, e, nullptr); }, swavd_delete,
      swavd_get_frm, swavd_seek, nullptr, SWAVD_END, 0);
  // A nonzero block sends both tests down the caller-sized path. The fixture must be able to fill
  // 1000 bytes from its start, since the first test expects exactly that many.
  wav.block = 1000;

  // AVI in each create mode; the front end's is 2.
  std::vector<reader_api> all{mp4, mp3, aac, flac, amr, wav};
  // Static because the create lambdas keep pointers into this array and use them after this
  // function has returned; a plain local would leave them dangling.
  static const int kModes[] = {SAVID_MODE_IDX1, SAVID_MODE_NOIDX, SAVID_MODE_SEEKONLY};
  static const char *kNames[] = {"avi_idx1", "avi_noidx", "avi_seekonly"};
  for (int m = 0; m < 3; ++m) {
    reader_api avi;
    avi.name = kNames[m];
    avi.fixture = "two_audio.avi";
    const int *mode = &kModes[m];
    avi.create = [mode](const mfal_ops *ops, int *err) -> void * {
      savid_info info;
      return savid_create(ops, mode, &info, err);
    };
    avi.destroy = [](void *d) { savid_delete(static_cast<savid *>(d)); };
    // The return code is not looked at. With the info zeroed first, a call that fills nothing in
    // counts as 0 streams, which the first test rejects and the second takes as nothing to open.
    avi.stream_count = [](void *d) {
      savid_info info{};
      savid_get_info(static_cast<savid *>(d), &info);
      return info.stream_count;
    };
    avi.get_format = [](void *d, int i, int *len) {
      return savid_get_format(static_cast<savid *>(d), i, nullptr, len);
    };
    avi.open = [](void *d, int i, int *err) -> void * {
      return savids_open(static_cast<savid *>(d), i, err);
    };
    avi.close = [](void *s) { savids_close(static_cast<savids *>(s)); };
    avi.get_frm = [](void *s, void *buf, int n, int *size) {
      return savids_get_frm(static_cast<savids *>(s), buf, n, size, nullptr, nullptr);
    };
    avi.seek = [](void *s, int64_t t, int mode) {
      int64_t out;
      return savids_seek(static_cast<savids *>(s), &t, &out, mode);
    };
    avi.bad_handle = SAVID_ERR_HANDLE;
    avi.too_small = SAVID_ERR_BUFFER;
    all.push_back(avi);
  }

  reader_api mkv;
  mkv.name = "mkv";
  mkv.fixture = "mkv/mm_lacing.mkv";
  mkv.create = [](const mfal_ops *ops, int *err) -> void * {
    smkvd_info info;
    return smkvd_create(ops, nullptr, &info, err);
  };
  mkv.destroy = [](void *d) { smkvd_delete(static_cast<smkvd *>(d)); };
  mkv.stream_count = [](void *d) {
    int n = 0;
    smkvd_info_vid v;
    while (smkvd_get_info_vid(static_cast<smkvd *>(d), n, &v) == 0) ++n;
    return n;
  };
  mkv.get_format = [](void *d, int i, int *len) {
    return smkvd_get_format(static_cast<smkvd *>(d), i, nullptr, len);
  };
  mkv.open = [](void *d, int i, int *err) -> void * {
    return smkvds_open(static_cast<smkvd *>(d), i, err);
  };
  mkv.close = [](void *s) { smkvds_close(static_cast<smkvds *>(s)); };
  mkv.get_frm = [](void *s, void *buf, int n, int *size) {
    return smkvds_get_frm(static_cast<smkvds *>(s), buf, n, size, nullptr, nullptr);
  };
  mkv.seek = [](void *s, int64_t t, int mode) {
    int64_t out;
    return smkvds_seek(static_cast<smkvds *>(s), &t, &out, mode);
  };
  mkv.bad_handle = SMKVD_ERR_HANDLE;
  // A short buffer is expected to give the memory code here, not a buffer code as in the other
  // container readers.
  mkv.too_small = SMKVD_ERR_MEMORY;
  all.push_back(mkv);

  // FLV: stream 0 is the MP3 audio, whose frame is skipped with -4.
  reader_api flv;
  flv.name = "flv";
  flv.fixture = "flv/sorenson_mp3.flv";
  flv.create = [](const mfal_ops *ops, int *err) -> void * {
    sflvd_info info;
    return sflvd_create(ops, &kNoHint, &info, err);
  };
  flv.destroy = [](void *d) { sflvd_delete(static_cast<sflvd *>(d)); };
  flv.stream_count = [](void *d) {
    sflvd_info info{};
    sflvd_get_info(static_cast<sflvd *>(d), &info);
    return info.stream_count;
  };
  flv.get_format = [](void *d, int i, int *len) {
    return sflvd_get_format(static_cast<sflvd *>(d), i, nullptr, len);
  };
  flv.open = [](void *d, int i, int *err) -> void * {
    return sflvds_open(static_cast<sflvd *>(d), i, err);
  };
  flv.close = [](void *s) { sflvds_close(static_cast<sflvds *>(s)); };
  flv.get_frm = [](void *s, void *buf, int n, int *size) {
    return sflvds_get_frm(static_cast<sflvds *>(s), buf, n, size, nullptr, nullptr);
  };
  flv.seek = [](void *s, int64_t t, int mode) {
    int64_t out;
    return sflvds_seek(static_cast<sflvds *>(s), &t, &out, mode);
  };
  flv.bad_handle = SFLVD_ERR_HANDLE;
  flv.too_small = SFLVD_ERR_BUFFER;
  all.push_back(flv);

  reader_api asf;
  asf.name = "asf";
  asf.fixture = "asf/wmv2_small.wmv";
  asf.create = [](const mfal_ops *ops, int *err) -> void * {
    swmfd_info info;
    return swmfd_create(ops, nullptr, &info, err);
  };
  asf.destroy = [](void *d) { swmfd_delete(static_cast<swmfd *>(d)); };
  // Video and audio streams share one index range, so an index counts when either call accepts it
  // and the walk ends at the first one both refuse.
  asf.stream_count = [](void *d) {
    int n = 0;
    swmfd_info_vid v;
    swmfd_info_aud a;
    auto *w = static_cast<swmfd *>(d);
    while (swmfd_get_info_vid(w, n, &v) == 0 || swmfd_get_info_aud(w, n, &a) == 0) ++n;
    return n;
  };
  asf.get_format = [](void *d, int i, int *len) {
    return swmfd_get_format(static_cast<swmfd *>(d), i, nullptr, len);
  };
  asf.open = [](void *d, int i, int *err) -> void * {
    return swmfds_open(static_cast<swmfd *>(d), i, err);
  };
  asf.close = [](void *s) { swmfds_close(static_cast<swmfds *>(s)); };
  asf.get_frm = [](void *s, void *buf, int n, int *size) {
    return swmfds_get_frm(static_cast<swmfds *>(s), buf, n, size, nullptr, nullptr, nullptr);
  };
  asf.seek = [](void *s, int64_t t, int mode) {
    int64_t out;
    return swmfds_seek(static_cast<swmfds *>(s), &t, &out, mode);
  };
  asf.bad_handle = SWMFD_ERR_HANDLE;
  asf.too_small = SWMFD_ERR_BUFFER;
  all.push_back(asf);

  // Ogg in both create forms: durations from the granules, or given.
  static const int64_t kGiven[] = {0, 20000000};
  static const char *kOggNames[] = {"ogg", "ogg_duration_given"};
  for (int g = 0; g < 2; ++g) {
    reader_api ogg;
    ogg.name = kOggNames[g];
    ogg.fixture = "ogg/theora_vorbis.ogv";
    // Points at the static entry and not at the loop variable, so each row keeps its own value
    // once the loop is over.
    const int64_t *given = &kGiven[g];
    ogg.create = [given](const mfal_ops *ops, int *err) -> void * {
      soggd_info info;
      return soggd_create(ops, given, &info, err);
    };
    ogg.destroy = [](void *d) { soggd_delete(static_cast<soggd *>(d)); };
    ogg.stream_count = [](void *d) {
      soggd_info info{};
      soggd_get_info(static_cast<soggd *>(d), &info);
      return info.stream_count;
    };
    ogg.get_format = [](void *d, int i, int *len) {
      return soggd_get_format(static_cast<soggd *>(d), i, nullptr, len);
    };
    ogg.open = [](void *d, int i, int *err) -> void * {
      return soggds_open(static_cast<soggd *>(d), i, err);
    };
    ogg.close = [](void *s) { soggds_close(static_cast<soggds *>(s)); };
    ogg.get_frm = [](void *s, void *buf, int n, int *size) {
      return soggds_get_frm(static_cast<soggds *>(s), buf, n, size, nullptr, nullptr);
    };
    ogg.seek = [](void *s, int64_t t, int mode) {
      int64_t out;
      return soggds_seek(static_cast<soggds *>(s), &t, &out, mode);
    };
    ogg.bad_handle = SOGGD_ERR_HANDLE;
    ogg.too_small = SOGGD_ERR_BUFFER;
    all.push_back(ogg);
  }
  return all;
}

// Holds no shared state: each test builds its source and reader from its own row, so the rows can
// run in any order.
class ReaderContract : public ::testing::TestWithParam<reader_api> {};

TEST_P(ReaderContract, HandlesAndIndexes) {
  const reader_api &r = GetParam();
  // A readable 64-byte block that no create returned, so a handle check can look at its first
  // words without leaving the array.
  uint32_t foreign[16] = {0x464F4F00};
  foreign[1] = 0;
  int len = 0;
  int err = 0;
  EXPECT_EQ(r.get_format(nullptr, 0, &len), r.bad_handle);
  EXPECT_EQ(r.get_format(foreign, 0, &len), r.bad_handle);
  EXPECT_EQ(r.open(nullptr, 0, &err), nullptr);
  EXPECT_EQ(r.open(foreign, 0, &err), nullptr);
  // With a null buffer these look like size queries, so the handle has to be checked before a
  // query is answered.
  EXPECT_EQ(r.get_frm(nullptr, nullptr, 0, &len), r.bad_handle);
  EXPECT_EQ(r.get_frm(foreign, nullptr, 0, &len), r.bad_handle);
  if (r.seek_checks_handle) {
    EXPECT_EQ(r.seek(foreign, 0, 0), r.bad_handle);
  }
  // These calls return no code, so the check is that they come back at all. The foreign block
  // lives on the stack, and freeing it would crash or damage the heap.
  r.destroy(nullptr);
  r.destroy(foreign);
  r.close(nullptr);
  r.close(foreign);

  // Declared before the reader because the reader works through src.ops until it is destroyed.
  mem_source src(read_fixture(r.fixture));
  void *d = r.create(&src.ops, nullptr);  // err may be NULL
  ASSERT_NE(d, nullptr);
  int n = r.stream_count(d);
  ASSERT_GT(n, 0);
  // The count is one past the last valid index. Any nonzero code passes here; only a bad handle is
  // held to a fixed one.
  EXPECT_NE(r.get_format(d, n, &len), 0);
  EXPECT_EQ(r.open(d, n, nullptr), nullptr);
  void *s = r.open(d, 0, &err);
  ASSERT_NE(s, nullptr);
  if (r.block > 0) {
    // Blocks of the caller's size: the query reports what the read delivers.
    std::vector<uint8_t> block(static_cast<size_t>(r.block));
    int want = 0, got = 0;
    ASSERT_EQ(r.get_frm(s, nullptr, r.block, &want), 0);
    EXPECT_EQ(want, r.block);
    ASSERT_EQ(r.get_frm(s, block.data(), r.block, &got), 0);
    EXPECT_EQ(got, r.block);
    r.close(s);
    r.destroy(d);
    EXPECT_EQ(src.open_handles, 0);
    return;
  }
  // The two start values differ, so a query that succeeds without writing the size fails the
  // comparison. Equal answers also show that a query does not consume the frame.
  int a = -1, b = -2;
  ASSERT_EQ(r.get_frm(s, nullptr, 0, &a), 0);
  ASSERT_EQ(r.get_frm(s, nullptr, 0, &b), 0);
  EXPECT_EQ(a, b);
  // The filler makes stray writes visible. For a frame of 100 bytes the buffer has 108, the short
  // read is told 99, and byte 99 must still be 0xEE. The first frame needs at least one byte, as a
  // - 1 serves as length and index.
  std::vector<uint8_t> buf(static_cast<size_t>(a) + 8, 0xEE);
  EXPECT_EQ(r.get_frm(s, buf.data(), a - 1, &b), r.too_small);
  EXPECT_EQ(buf[static_cast<size_t>(a) - 1], 0xEE);  // nothing past the buffer
  // The size is asked for afresh after the refused read, which must leave the stream usable; the
  // full read then has to deliver just that many bytes.
  ASSERT_EQ(r.get_frm(s, nullptr, 0, &a), 0);
  EXPECT_EQ(r.get_frm(s, buf.data(), a, &b), 0);
  EXPECT_EQ(a, b);
  r.close(s);
  r.destroy(d);
  EXPECT_EQ(src.open_handles, 0);
}

// Every slot call of create, open, seek and reads fails in turn: a clean
// code, no handle left open, no leak (the sanitizer build checks memory).
TEST_P(ReaderContract, EverySlotCallFailingInTurn) {
  const reader_api &r = GetParam();
  mem_source probe(read_fixture(r.fixture));
  // One whole session on a given source. Return codes only steer it and are not asserted, because
  // any step may be the one that fails; what must hold is the handle count afterwards.
  auto run = [&](mem_source &src) {
    void *d = r.create(&src.ops, nullptr);
    // A failed create leaves no object to destroy, so it must have closed its own handles by then.
    if (d == nullptr) return;
    int n = r.stream_count(d);
    for (int i = 0; i < n; ++i) {
      void *s = r.open(d, i, nullptr);
      if (s == nullptr) continue;
      // Both seek results are ignored on purpose: the reads that follow then also run on a stream
      // whose seek has just failed.
      r.seek(s, 1000000, 0);
      r.seek(s, 0, 1);
      for (int k = 0; k < 3; ++k) {
        int size = r.block;
        // WAV skips the query and reads its fixed block. Elsewhere a nonzero code, such as the end
        // of the stream or a skipped frame, ends the reads of this stream but not the session.
        if (r.block == 0 && r.get_frm(s, nullptr, 0, &size) != 0) break;
        // The extra byte keeps data() from being null for an empty frame, which would turn the
        // read into another size query.
        std::vector<uint8_t> buf(static_cast<size_t>(size) + 1);
        if (r.get_frm(s, buf.data(), size, &size) != 0) break;
      }
      r.close(s);
    }
    r.destroy(d);
  };
  run(probe);
  int total = probe.calls;
  // Guards against an empty pass: if the good run made hardly any slot calls, the loop below would
  // prove nothing.
  ASSERT_GT(total, 10);
  // Failing calls are numbered from 1, so the last round fails the final call of the good run.
  // Each round replays the session from the start on a fresh source with its own call counter.
  for (int at = 1; at <= total; ++at) {
    mem_source src(probe.bytes);
    src.fail_at = at;
    run(src);
    EXPECT_EQ(src.open_handles, 0) << "failing call " << at;
  }
}

INSTANTIATE_TEST_SUITE_P(Readers, ReaderContract, ::testing::ValuesIn(readers()),
                         [](const auto &info) { return std::string(info.param.name); });
}  // namespace
