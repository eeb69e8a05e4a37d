// Small model sets written in the engine's model format, for the matching
// tests.
#ifndef HWR_TESTS_MODEL_FIXTURE_H
#define HWR_TESTS_MODEL_FIXTURE_H

#include <array>
#include <vector>

#include "hwr/model_set.h"

struct FixtureStroke {
  uint16_t mask;
  std::vector<uint8_t> points;  // x, y pairs
};

// A model's stroke count picks its group. In a narrow set only the low bytes of code and info are
// written.
struct FixtureModel {
  uint16_t code;
  uint16_t info;
  std::vector<FixtureStroke> strokes;
};

// One model set built from templates (grouped by their stroke count) or from
// bare counts of 12-point templates.
class FixtureSet {
 public:
  FixtureSet(bool wide, const std::vector<FixtureModel> &models) : wide_(wide) {
    std::array<std::vector<const FixtureModel *>, hwr::kModelGroups> groups;
    // Each model needs 1 to kModelGroups strokes, as the count less one is used as the index
    // unchecked. The groups point into the caller's models and are done with when the constructor
    // ends.
    for (const FixtureModel &m : models) groups[m.strokes.size() - 1].push_back(&m);
    for (int g = 0; g < hwr::kModelGroups; g++) {
      StartGroup(g, static_cast<uint16_t>(groups[g].size()));
      for (size_t i = 0; i < groups[g].size(); i++) Write(static_cast<uint16_t>(i), *groups[g][i]);
    }
    Finish();
  }

  FixtureSet(bool wide, const std::array<uint16_t, hwr::kModelGroups> &counts) : wide_(wide) {
    for (int g = 0; g < hwr::kModelGroups; g++) {
      StartGroup(g, counts[g]);
      // Group g gets g + 1 strokes of 24 zero bytes, that is 12 points at the origin.
      FixtureModel blank{
          'x', 0,
          std::vector<FixtureStroke>(g + 1, FixtureStroke{0xFFFF, std::vector<uint8_t>(24, 0)})};
      for (uint16_t i = 0; i < counts[g]; i++) Write(i, blank);
    }
    Finish();
  }

  const hwr::MODELSET *set() const { return &set_; }
  uint16_t base(int g) const { return bases_[g]; }
  uint32_t bytes() const { return static_cast<uint32_t>(stream_.size()); }
  std::vector<uint8_t> &stream() { return stream_; }
  // Must follow any change to stream() that may move or resize it, since set_ holds a plain
  // pointer and length.
  void Refresh() {
    set_.stream = stream_.data();
    set_.streamBytes = bytes();
  }

 private:
  void Put16(uint16_t v) {
    stream_.push_back(static_cast<uint8_t>(v & 0xFF));
    stream_.push_back(static_cast<uint8_t>(v >> 8));
  }
  void StartGroup(int g, uint16_t count) {
    // Bases count 16-bit words, not bytes. A wide first group with one stroke of 12 points takes 2
    // + 2 + 4 + 4 + 24 = 36 bytes, so the next base is 18.
    bases_[g] = static_cast<uint16_t>(stream_.size() / 2);
    counts_[g] = count;
    Put16(count);
  }
  void Write(uint16_t number, const FixtureModel &m) {
    Put16(number);
    if (wide_) {
      Put16(m.code);
      Put16(m.info);
    } else {
      stream_.push_back(static_cast<uint8_t>(m.code));
      stream_.push_back(static_cast<uint8_t>(m.info));
    }
    for (const FixtureStroke &s : m.strokes) {
      Put16(static_cast<uint16_t>(s.points.size()));
      Put16(s.mask);
      stream_.insert(stream_.end(), s.points.begin(), s.points.end());
    }
  }
  // Comes after all writing, because growing the stream can move its data.
  void Finish() {
    set_ = hwr::MODELSET{counts_.data(), bases_.data(), stream_.data(), bytes(),
                         static_cast<uint8_t>(wide_)};
  }

  bool wide_;
  std::vector<uint8_t> stream_;
  std::array<uint16_t, hwr::kModelGroups> bases_{};
  std::array<uint16_t, hwr::kModelGroups> counts_{};
  hwr::MODELSET set_{};
};

#endif
