// Reaching the recordset a variant holds, as page code does through a
// page variable: every access fails (91, 13) when the variable holds none.
#ifndef ZELVO_PLATFORM_RECORDSET_ACCESS_H_
#define ZELVO_PLATFORM_RECORDSET_ACCESS_H_

#include <string_view>

#include "platform/recordset.h"

namespace zelvo {

inline Recordset& AsRecordset(const Variant& holder) { return holder.as<Recordset>(); }

// The current record's field of that name.
inline Variant Field(const Variant& holder, std::string_view name) {
  return AsRecordset(holder).Field(name);
}

}  // namespace zelvo

#endif  // ZELVO_PLATFORM_RECORDSET_ACCESS_H_
