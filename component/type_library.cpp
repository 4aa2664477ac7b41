/*
 * Describes the component's type library and translates between member names and dispatch
 * identifiers. MemberId and MemberOf use the same two bases plus a position, so an identifier from
 * one leads back to the same member through the other.
 */
#include "component/type_library.h"

#include <array>

#include "values/utf8.h"

namespace zelvo {

const TypeLibrary& ComponentTypeLibrary() {
  static const std::array<const PageClass*, 8> kOrder = [] {
    const auto all = PageClasses();  // Class1 to Class8
    return std::array<const PageClass*, 8>{&all[1], &all[0], &all[2], &all[3],
                                           &all[4], &all[5], &all[6], &all[7]};
  }();
  // The library keeps only a span over kOrder, which is why kOrder is static too.
  static const TypeLibrary kLibrary{"zelvo_qx", GuidOf("A3C06AC9-4695-489B-A087-FA2F49B4675D"), 2,
                                    0, kOrder};
  return kLibrary;
}

// Variables are searched before methods, so a variable wins a shared name. The variable at
// position 3 gets 0x40030003.
std::optional<int32_t> MemberId(const PageClass& page_class, std::string_view name) {
  for (size_t p = 0; p < page_class.variable_names.size(); ++p) {
    if (EqualsIgnoreCase(page_class.variable_names[p], name)) {
      return kFirstPropertyId + static_cast<int32_t>(p);
    }
  }
  for (size_t m = 0; m < page_class.methods.size(); ++m) {
    if (EqualsIgnoreCase(page_class.methods[m].name, name)) {
      return kFirstMethodId + static_cast<int32_t>(m);
    }
  }
  return std::nullopt;
}

std::optional<InterfaceMember> MemberOf(const PageClass& page_class, int32_t id) {
  // Method identifiers pass the first comparison too; their offset, 0x20000002 or more, then
  // exceeds the variable count and they fall through to the method test.
  if (id >= kFirstPropertyId &&
      static_cast<size_t>(id - kFirstPropertyId) < page_class.variable_names.size()) {
    return InterfaceMember{InterfaceMember::Kind::kProperty,
                           static_cast<size_t>(id - kFirstPropertyId)};
  }
  if (id >= kFirstMethodId &&
      static_cast<size_t>(id - kFirstMethodId) < page_class.methods.size()) {
    return InterfaceMember{InterfaceMember::Kind::kMethod, static_cast<size_t>(id - kFirstMethodId)};
  }
  return std::nullopt;
}

}  // namespace zelvo
