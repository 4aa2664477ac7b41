/*
 * Turns a class identity given as text into a newly made data-access object, handed back in a
 * Variant as a shared Object; an identity that matches neither known name ends in a thrown
 * Failure.
 */
#include "platform/server_object.h"

#include <memory>
#include <string>

#include "platform/connection.h"
#include "platform/recordset.h"
#include "values/utf8.h"

namespace zelvo {

Variant Server::CreateObject(std::string_view class_identity) const {
  if (EqualsIgnoreCase(class_identity, "adodb.connection")) {
    return Variant(std::shared_ptr<Object>(std::make_shared<Connection>(backend_)));
  }
  if (EqualsIgnoreCase(class_identity, "adodb.recordset")) {
    return Variant(std::shared_ptr<Object>(std::make_shared<Recordset>()));
  }
  throw Failure(429, "ActiveX component can't create object: " + std::string(class_identity));
}

}  // namespace zelvo
