// smartm_ptr<T>: the reference-counted storage under every string. An object
// is empty, borrows a foreign zero-terminated text (never freed), or owns a
// share of a buffer through a control block {buffer, refCount} that copies
// share. The last share frees the buffer (through the virtual freeBuffer of the
// most derived class) and then the control block.
//
// The reference count is a plain int: objects sharing a buffer are used by one
// thread at a time, under their owner's lock.
//
// capacity is the number of characters, terminator included, that in-place
// writers may use; wrapped texts get their length, so they never grow in place.
#pragma once
#include <cstdint>

#include "foundation/tracked_alloc.h"

template <typename T>
class smartm_ptr {
 public:
  smartm_ptr() = default;
  explicit smartm_ptr(smartm_allocator* allocator) : allocator_(allocator) {}
  // Shares other's buffer or borrowed text, and its allocator.
  smartm_ptr(const smartm_ptr& other);
  // Self-assignment changes nothing; else release, then share as a copy does.
  smartm_ptr& operator=(const smartm_ptr& other);
  // Derived classes release in their own destructors, so that their freeBuffer
  // is the one that runs; this one then finds the object empty.
  ~smartm_ptr() { release(); }

  // Drops this object's share and leaves it empty; the allocator is kept.
  void release();

  [[nodiscard]] uint32_t capacity() const { return capacity_; }
  [[nodiscard]] smartm_allocator* allocator() const { return allocator_; }
  [[nodiscard]] bool isOwning() const { return control_ != nullptr; }
  [[nodiscard]] bool isBorrowing() const { return borrowed_ != nullptr; }
  // Holders of the owned buffer; 0 when not owning.
  [[nodiscard]] int useCount() const { return control_ != nullptr ? control_->refCount : 0; }
  // The owned buffer or the borrowed text; null when empty.
  [[nodiscard]] T* rawText() const { return control_ != nullptr ? control_->buffer : borrowed_; }

 protected:
  struct Control {
    T* buffer;
    int refCount;
  };

  // Releases a buffer of this class: the allocator's free when one is set, else
  // trackedFree. A null buffer does nothing.
  virtual void freeBuffer(T* buffer);

  // Takes ownership of `buffer` (not null) with a new control block. When the
  // control block cannot be allocated the buffer is freed through freeBuffer
  // and the object is left empty; returns false then.
  bool own(T* buffer, uint32_t capacity);
  // Releases, then borrows `text` (null gives the empty state).
  void borrow(T* text, uint32_t capacity);
  // True when this object is the only holder of an owned buffer.
  [[nodiscard]] bool isSoleOwner() const { return control_ != nullptr && control_->refCount == 1; }
  void setAllocator(smartm_allocator* allocator) { allocator_ = allocator; }

 private:
  void freeControl(Control* control);

  Control* control_ = nullptr;
  T* borrowed_ = nullptr;
  uint32_t capacity_ = 0;
  smartm_allocator* allocator_ = nullptr;
};

extern template class smartm_ptr<char>;
extern template class smartm_ptr<char16_t>;
