// Values across the C interface: a Variant to and from its zq_variant form.
//
// Object references keep their identity both ways: an object of the
// library crosses as a handle that holds it, an object from outside is held
// in a Variant by one reference of its own, and each comes back as itself.
#ifndef ZELVO_COMPONENT_ABI_VALUE_H_
#define ZELVO_COMPONENT_ABI_VALUE_H_

#include <optional>

#include "component/zelvo_qx.h"
#include "values/variant.h"

namespace zelvo {

// Clears *out and gives it value (text copied, an object with a new reference).
zq_status ToAbi(const Variant& value, zq_variant* out);

// The value a zq_variant holds, following a ZQ_REF; nullopt for a kind
// that is none of the value kinds.
std::optional<Variant> FromAbi(const zq_variant& value);

// A zq_variant that is cleared when it goes.
class AbiVariant {
 public:
  AbiVariant() = default;
  explicit AbiVariant(const Variant& value) { ToAbi(value, &v_); }
  AbiVariant(const AbiVariant&) = delete;
  AbiVariant& operator=(const AbiVariant&) = delete;
  ~AbiVariant() { ZqxVariantClear(&v_); }

  zq_variant* get() { return &v_; }
  const zq_variant& operator*() const { return v_; }

 private:
  zq_variant v_{};
};

// Fills *fault (when given) with a failure's number and description.
void SetFault(zq_fault* fault, int32_t number, std::string_view description);

}  // namespace zelvo

#endif  // ZELVO_COMPONENT_ABI_VALUE_H_
