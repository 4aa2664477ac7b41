// The server object of the page's call: creates the data-access objects.
#ifndef ZELVO_PLATFORM_SERVER_OBJECT_H_
#define ZELVO_PLATFORM_SERVER_OBJECT_H_

#include <string_view>

#include "platform/data_source.h"
#include "values/variant.h"

namespace zelvo {

class Server : public Object {
 public:
  explicit Server(Backend backend) : backend_(backend) {}

  // Creates the object of a class identity, compared without regard to case:
  // "adodb.connection" gives a Connection on this server's backend,
  // "adodb.recordset" a closed Recordset. Fails (429) for any other identity.
  Variant CreateObject(std::string_view class_identity) const;

 private:
  Backend backend_;
};

// The application and session objects: bound for every call, used by no page.
class Application : public Object {};
class Session : public Object {};

}  // namespace zelvo

#endif  // ZELVO_PLATFORM_SERVER_OBJECT_H_
