// Sharing and release of reference-counted character buffers.
#include "foundation/smartm_ptr.h"

#include <new>

#include "foundation/foundation_texts.h"

namespace alloc_tag = foundation_texts::alloc_tag;

template <typename T>
smartm_ptr<T>::smartm_ptr(const smartm_ptr& other)
    : control_(other.control_), borrowed_(other.borrowed_), capacity_(other.capacity_), allocator_(other.allocator_) {
  // An empty or borrowing source has no control block and so no count: the copy just holds the
  // same pointer, and a borrowed text must outlive both.
  if (control_ != nullptr) ++control_->refCount;
}

template <typename T>
smartm_ptr<T>& smartm_ptr<T>::operator=(const smartm_ptr& other) {
  if (this == &other) return *this;
  // Take the new share first: other may be the last holder besides this one of
  // a buffer that release would otherwise free.
  if (other.control_ != nullptr) ++other.control_->refCount;
  // If both objects already share one buffer, its count goes for example 2, 3, 2 and cannot reach
  // zero in release.
  Control* const control = other.control_;
  T* const borrowed = other.borrowed_;
  const uint32_t capacity = other.capacity_;
  smartm_allocator* const allocator = other.allocator_;
  // Runs before allocator_ is replaced, since the old buffer and control block must go back
  // through the allocator they came from.
  release();
  control_ = control;
  borrowed_ = borrowed;
  capacity_ = capacity;
  allocator_ = allocator;
  return *this;
}

template <typename T>
void smartm_ptr<T>::release() {
  // The fields are emptied before anything is freed, so a second release finds no control block
  // and returns. allocator_ stays, because the free functions below read it.
  Control* const control = control_;
  control_ = nullptr;
  borrowed_ = nullptr;
  capacity_ = 0;
  if (control == nullptr) return;
  if (--control->refCount == 0) {
    // The buffer pointer lives in the control block, so the block goes last.
    freeBuffer(control->buffer);
    freeControl(control);
  }
}

template <typename T>
void smartm_ptr<T>::freeBuffer(T* buffer) {
  if (buffer == nullptr) return;
  if (allocator_ != nullptr) {
    allocator_->free(buffer);
  } else {
    trackedFree(alloc_tag::kSmartmPtrBufferFree.file, alloc_tag::kSmartmPtrBufferFree.line, buffer);
  }
}

template <typename T>
void smartm_ptr<T>::freeControl(Control* control) {
  if (allocator_ != nullptr) {
    allocator_->free(control);
  } else {
    trackedFree(alloc_tag::kControlBlockFree.file, alloc_tag::kControlBlockFree.line, control);
  }
}

template <typename T>
bool smartm_ptr<T>::own(T* buffer, uint32_t capacity) {
  // buffer must not be the one this object already holds: as the last share it would be freed here
  // and then wrapped again.
  release();
  void* block = allocator_ != nullptr
                    ? allocator_->alloc(sizeof(Control))
                    : trackedAlloc(alloc_tag::kControlBlockAlloc.file, alloc_tag::kControlBlockAlloc.line,
                                   sizeof(Control), alloc_tag::kAlignment, alloc_tag::kTag, alloc_tag::kFlags);
  if (block == nullptr) {
    // The buffer was ours from the moment it was obtained (or adopted): give it
    // back rather than lose it.
    freeBuffer(buffer);
    return false;
  }
  // Built in place in raw memory. Control has no destructor work, so freeControl can hand the
  // block back without destroying it.
  control_ = new (block) Control{buffer, 1};
  capacity_ = capacity;
  return true;
}

template <typename T>
void smartm_ptr<T>::borrow(T* text, uint32_t capacity) {
  release();
  borrowed_ = text;
  capacity_ = text != nullptr ? capacity : 0;
}

// The member bodies are visible in this source file alone, so a further character type needs its
// own instantiation here to link.
template class smartm_ptr<char>;
template class smartm_ptr<char16_t>;
