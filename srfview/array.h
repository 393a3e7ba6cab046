// srfview: a growable array of plain values, for the model's long lists. It grows with
// std::realloc, which on most systems moves a large block by remapping its pages rather than
// copying them, and the elements it grows by are left unwritten until they are written.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

namespace srfview {

template <typename T>
class Array {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                "elements are moved as bytes");

 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  Array() = default;
  Array(std::initializer_list<T> values) { append(values.begin(), values.size()); }
  Array(const Array& other) { append(other.data_, other.size_); }
  Array(Array&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  Array& operator=(Array other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    return *this;
  }
  ~Array() { std::free(data_); }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }

  void push_back(const T& value) {
    if (size_ == capacity_)
      grow(size_ + 1);
    data_[size_++] = value;
  }

  // The first `count` elements kept (the memory of the rest too, for what comes next).
  void truncate(std::size_t count) { size_ = std::min(size_, count); }
  void clear() { size_ = 0; }

  // `count` elements, those past the old size unwritten: each must be written before it is
  // read.
  void resize_for_overwrite(std::size_t count) {
    if (count > capacity_)
      grow(count);
    size_ = count;
  }

  bool operator==(const Array& other) const {
    return size_ == other.size_ && std::equal(begin(), end(), other.begin());
  }

 private:
  static constexpr std::size_t kFirstCapacity = 16;

  // Room for at least `wanted` elements, at least twice the room there was.
  void grow(std::size_t wanted) {
    std::size_t capacity = std::max({wanted, 2 * capacity_, kFirstCapacity});
    if (capacity > std::numeric_limits<std::size_t>::max() / sizeof(T))
      throw std::bad_alloc();
    void* grown = std::realloc(data_, capacity * sizeof(T));
    if (grown == nullptr)
      throw std::bad_alloc();
    data_ = static_cast<T*>(grown);
    capacity_ = capacity;
  }

  void append(const T* values, std::size_t count) {
    if (count == 0)
      return;
    resize_for_overwrite(size_ + count);
    std::memcpy(data_ + size_ - count, values, count * sizeof(T));
  }

  T* data_ = nullptr;
  std::size_t size_ = 0, capacity_ = 0;
};

}  // namespace srfview
