/*
 * Converts values between the library's Variant and the plain C structs that cross its boundary,
 * and manages the memory and references those structs own. Text is copied in both directions, so
 * neither side depends on the other's buffers. Objects cross as counted interface pointers: a
 * library object goes out inside a handle, an outside one comes in inside a wrapper, and each is
 * unwrapped when it travels back. The exported clear functions release what the conversions and
 * setters put into a struct.
 */
#include "component/abi_value.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "component/guid.h"
#include "component/module_use.h"
#include "component/ref_counted.h"

extern "C" {
const zq_guid ZQ_IID_UNKNOWN = {0x00000000, 0x0000, 0x0000,
                                {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const zq_guid ZQ_IID_DISPATCH = {0x00020400, 0x0000, 0x0000,
                                 {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const zq_guid ZQ_IID_CLASS_FACTORY = {0x00000001, 0x0000, 0x0000,
                                      {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
}

namespace zelvo {
namespace {

// An object from outside the library, held in a Variant.
class ForeignObject : public Object {
 public:
  // Takes a reference of its own, given back by the destructor, so the caller's reference is
  // untouched. p must not be null.
  explicit ForeignObject(zq_unknown* p) : p_(p) { p_->vtbl->add_ref(p_); }
  ~ForeignObject() override { p_->vtbl->release(p_); }
  zq_unknown* get() const { return p_; }

 private:
  zq_unknown* p_;
};

// An object of the library (a connection, a recordset ...) handed out: it
// answers only the unknown interface and keeps the object alive.
struct ObjectHandle {
  // Must stay the first member: ObjectFromAbi casts the interface pointer straight back to the
  // handle.
  zq_unknown iface;
  std::atomic<uint32_t> refs{1};
  std::shared_ptr<Object> object;

  static bool Offers(const ObjectHandle&, const zq_guid& iid) { return iid == ZQ_IID_UNKNOWN; }
};

using CountedHandle = RefCounted<ObjectHandle, zq_unknown>;
// The address of this table also marks the library's own handles: ObjectFromAbi compares against
// it to tell them from outside objects.
const zq_unknown_vtbl kHandleVtbl = {&CountedHandle::QueryInterface, &CountedHandle::AddRef,
                                     &CountedHandle::Release};

// Uses malloc because the clear functions give the bytes back with free. The terminator is extra:
// "abc" takes 4 bytes, while callers record a size of 3.
char* CopyText(std::string_view text) {
  char* bytes = static_cast<char*>(std::malloc(text.size() + 1));
  if (!bytes) throw std::bad_alloc();
  std::memcpy(bytes, text.data(), text.size());
  bytes[text.size()] = '\0';
  return bytes;
}

// The result carries one reference that belongs to the receiver: an added one for an outside
// object, the initial one for a new handle. Each call makes a new handle for a library object, so
// two pointers to the same object can differ.
zq_unknown* ObjectToAbi(const std::shared_ptr<Object>& object) {
  if (!object) return nullptr;
  if (auto* foreign = dynamic_cast<ForeignObject*>(object.get())) {
    foreign->get()->vtbl->add_ref(foreign->get());
    return foreign->get();
  }
  auto* handle = new ObjectHandle{{&kHandleVtbl}, {1}, object};
  // Counted only after new has succeeded, so a failed allocation leaves no count behind.
  ObjectCreated();
  return &handle->iface;
}

std::shared_ptr<Object> ObjectFromAbi(zq_unknown* p) {
  if (!p) return nullptr;
  if (p->vtbl == &kHandleVtbl) return reinterpret_cast<ObjectHandle*>(p)->object;
  return std::make_shared<ForeignObject>(p);
}

}  // namespace

zq_status ToAbi(const Variant& value, zq_variant* out) {
  // Clearing reads the old kind and frees what it owns, so out must already hold a valid or zeroed
  // value.
  ZqxVariantClear(out);
  try {
    switch (value.kind()) {
      case Variant::Kind::kEmpty:
        break;
      case Variant::Kind::kNull:
        out->kind = ZQ_NULL;
        break;
      case Variant::Kind::kInteger:
        out->kind = ZQ_INTEGER;
        out->u.integer = value.integer_value();
        break;
      case Variant::Kind::kDouble:
        out->kind = ZQ_DOUBLE;
        out->u.number = value.double_value();
        break;
      case Variant::Kind::kText:
        // The kind is set last: if the copy runs out of memory, out is still empty and a later
        // clear frees nothing.
        out->u.text.bytes = CopyText(value.text_value());
        out->u.text.size = value.text_value().size();
        out->kind = ZQ_TEXT;
        break;
      case Variant::Kind::kDate: {
        const Date d = value.date_value();
        out->kind = ZQ_DATE;
        out->u.date = {d.year, d.month, d.day, d.hour, d.minute, d.second};
        break;
      }
      case Variant::Kind::kBoolean:
        out->kind = ZQ_BOOLEAN;
        out->u.boolean = value.bool_value() ? 1 : 0;
        break;
      case Variant::Kind::kObject:
        out->u.object = ObjectToAbi(value.object());
        out->kind = ZQ_OBJECT;
        break;
    }
    return ZQ_OK;
  } catch (const std::bad_alloc&) {
    return ZQ_E_OUT_OF_MEMORY;
  }
}

std::optional<Variant> FromAbi(const zq_variant& value) {
  switch (value.kind) {
    case ZQ_EMPTY:
      return Variant();
    case ZQ_NULL:
      return Variant::Null();
    case ZQ_INTEGER:
      return Variant(value.u.integer);
    case ZQ_DOUBLE:
      return Variant(value.u.number);
    case ZQ_TEXT:
      // Null bytes pass as the empty text only when the size is 0.
      if (!value.u.text.bytes && value.u.text.size) return std::nullopt;
      return Variant(std::string(value.u.text.bytes ? value.u.text.bytes : "", value.u.text.size));
    case ZQ_DATE: {
      const auto& d = value.u.date;
      return Variant(Date{d.year, d.month, d.day, d.hour, d.minute, d.second});
    }
    case ZQ_BOOLEAN:
      return Variant(value.u.boolean != 0);
    case ZQ_OBJECT:
      return Variant(ObjectFromAbi(value.u.object));
    case ZQ_REF:
      // One level of reference is followed: a reference to the integer 5 gives 5, a reference to
      // another reference gives no value, so the recursion ends after one step.
      if (!value.u.ref || value.u.ref->kind == ZQ_REF) return std::nullopt;
      return FromAbi(*value.u.ref);
    default:
      return std::nullopt;
  }
}

void SetFault(zq_fault* fault, int32_t number, std::string_view description) {
  if (!fault) return;
  ZqxFaultClear(fault);
  // Set before the text is copied, so the number survives when memory for the description runs
  // out.
  fault->number = number;
  try {
    fault->description = CopyText(description);
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace zelvo

extern "C" {

// Leaves the struct zeroed, so clearing it again does nothing. A ZQ_REF target is not touched, as
// the struct does not own it.
void ZqxVariantClear(zq_variant* value) {
  if (!value) return;
  if (value->kind == ZQ_TEXT) std::free(value->u.text.bytes);
  if (value->kind == ZQ_OBJECT && value->u.object) {
    value->u.object->vtbl->release(value->u.object);
  }
  *value = zq_variant{};
}

zq_status ZqxVariantSetText(zq_variant* value, const char* text, size_t size) {
  if (!value || (!text && size)) return ZQ_E_POINTER;
  // Comes after the argument check, so a refused call leaves the old value in place. The old text
  // is freed before the copy, so text must not point into it.
  ZqxVariantClear(value);
  try {
    value->u.text.bytes = zelvo::CopyText(std::string_view(text ? text : "", size));
  } catch (const std::bad_alloc&) {
    return ZQ_E_OUT_OF_MEMORY;
  }
  value->u.text.size = size;
  value->kind = ZQ_TEXT;
  return ZQ_OK;
}

void ZqxFaultClear(zq_fault* fault) {
  if (!fault) return;
  std::free(fault->description);
  *fault = zq_fault{};
}

}  // extern "C"
