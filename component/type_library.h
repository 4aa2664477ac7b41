// The component's type library: its name, identity and version, the
// class/interface pairs it holds, and the member layout of each default
// interface as dispatch callers see it.
//
// Member layout of a default interface, after the dispatch members:
//   - per page variable at position p (from 0): property get, let and set,
//     all three under identifier 0x40030000 + p;
//   - the methods in declaration order from 0x60030002 (the two
//     identifiers below it belong to the creation and destruction events,
//     which the interface does not show).
#ifndef ZELVO_COMPONENT_TYPE_LIBRARY_H_
#define ZELVO_COMPONENT_TYPE_LIBRARY_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "component/class_table.h"
#include "component/guid.h"

namespace zelvo {

struct TypeLibrary {
  std::string_view name;  // "zelvo_qx"
  Guid id;
  uint16_t major_version, minor_version;  // 2.0
  // For each page class its creatable class and its default interface, in
  // the library's order: Class2, Class1, then Class3 to Class8.
  std::span<const PageClass* const> classes;
};

const TypeLibrary& ComponentTypeLibrary();

inline constexpr int32_t kFirstPropertyId = 0x40030000;
inline constexpr int32_t kFirstMethodId = 0x60030002;

// A member of a default interface: a page variable (its position) or a
// method (its index in declaration order).
struct InterfaceMember {
  enum class Kind { kProperty, kMethod } kind;
  size_t index;
};

// The identifier of a member name, compared without regard to case.
std::optional<int32_t> MemberId(const PageClass& page_class, std::string_view name);

// The member an identifier names.
std::optional<InterfaceMember> MemberOf(const PageClass& page_class, int32_t id);

}  // namespace zelvo

#endif  // ZELVO_COMPONENT_TYPE_LIBRARY_H_
