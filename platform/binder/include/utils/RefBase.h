// Intrusive strong reference counting. Every counted class derives
// (virtually, where bases meet) from RefBase; sp<T> holds one strong
// reference and the object deletes itself when the last one goes.
#ifndef HANDSET_UTILS_REFBASE_H
#define HANDSET_UTILS_REFBASE_H

#include <stdint.h>

#include <atomic>
#include <cstddef>
#include <utility>

namespace android {

// Keeps the reference count inside the object, so separate sp handles made from the same raw
// pointer share it. Copying an sp adds a reference, moving one hands it over, and destroying or
// clearing one gives it back. The count starts at 0, so the first sp made from a new object
// becomes its owner.
class RefBase {
 public:
  void incStrong() const;
  void decStrong() const;
  int32_t getStrongCount() const;

  RefBase(const RefBase &) = delete;
  RefBase &operator=(const RefBase &) = delete;

 protected:
  RefBase();
  // Virtual because decStrong deletes through RefBase and must destroy the whole derived object.
  virtual ~RefBase();

 private:
  // Mutable so that an sp to a const object can still count.
  mutable std::atomic<int32_t> mStrong;
};

template <typename T>
class sp {
 public:
  sp() : m_ptr(nullptr) {}
  sp(std::nullptr_t) : m_ptr(nullptr) {}
  sp(T *other) : m_ptr(other) { acquire(); }
  sp(const sp &other) : m_ptr(other.m_ptr) { acquire(); }
  sp(sp &&other) noexcept : m_ptr(other.m_ptr) { other.m_ptr = nullptr; }
  template <typename U>
  sp(U *other) : m_ptr(other) {
    acquire();
  }
  template <typename U>
  sp(const sp<U> &other) : m_ptr(other.get()) {
    acquire();
  }
  ~sp() { release(); }

  sp &operator=(const sp &other) {
    // The new reference is taken before the old one goes: self-assignment at count 1 goes to 2 and
    // back, not through 0.
    sp tmp(other);
    swap(tmp);
    return *this;
  }
  sp &operator=(sp &&other) noexcept {
    sp tmp(std::move(other));
    swap(tmp);
    return *this;
  }
  sp &operator=(T *other) {
    sp tmp(other);
    swap(tmp);
    return *this;
  }

  void clear() {
    sp tmp;
    swap(tmp);
  }
  void swap(sp &other) noexcept { std::swap(m_ptr, other.m_ptr); }

  T *get() const { return m_ptr; }
  T &operator*() const { return *m_ptr; }
  T *operator->() const { return m_ptr; }
  explicit operator bool() const { return m_ptr != nullptr; }

  template <typename U>
  bool operator==(const sp<U> &o) const {
    return m_ptr == o.get();
  }
  bool operator==(const T *o) const { return m_ptr == o; }
  bool operator==(std::nullptr_t) const { return m_ptr == nullptr; }

 private:
  void acquire() {
    if (m_ptr) m_ptr->incStrong();
  }
  void release() {
    if (m_ptr) m_ptr->decStrong();
    m_ptr = nullptr;
  }
  T *m_ptr;
};

}  // namespace android

#endif
