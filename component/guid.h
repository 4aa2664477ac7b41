// Identities of classes, interfaces and the type library, as C++ values:
// comparison and the registry's text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#ifndef ZELVO_COMPONENT_GUID_H_
#define ZELVO_COMPONENT_GUID_H_

#include <optional>
#include <string>
#include <string_view>

#include "component/zelvo_qx.h"

namespace zelvo {

using Guid = zq_guid;

bool operator==(const Guid& a, const Guid& b);

// Upper-case hexadecimal in braces.
std::string GuidText(const Guid& id);

// Reads the text form, with or without braces, in either case; nullopt
// for anything else.
std::optional<Guid> ParseGuid(std::string_view text);

// The identity a literal text names; for the component's own tables.
Guid GuidOf(std::string_view text);

}  // namespace zelvo

#endif  // ZELVO_COMPONENT_GUID_H_
