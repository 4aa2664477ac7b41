// The request object of the page's call: what the visitor sent.
//
// Every collection holds decoded UTF-8 text; names compare without regard to
// case. A name that occurs several times gives its values joined by ", ".
// An absent name gives Empty; a present one with no value gives "".
#ifndef ZELVO_PLATFORM_REQUEST_H_
#define ZELVO_PLATFORM_REQUEST_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "values/variant.h"

namespace zelvo {

class Request : public Object {
 public:
  using Pairs = std::vector<std::pair<std::string, std::string>>;

  Request(Pairs query, Pairs form, Pairs cookies, Pairs server_variables)
      : query_(std::move(query)),
        form_(std::move(form)),
        cookies_(std::move(cookies)),
        server_variables_(std::move(server_variables)) {}

  // The combined lookup: query string, form fields, cookies, server
  // variables, in this order; the first collection that has the name answers.
  Variant Item(std::string_view name) const;

  Variant QueryString(std::string_view name) const { return Lookup(query_, name); }
  Variant Form(std::string_view name) const { return Lookup(form_, name); }
  Variant Cookies(std::string_view name) const { return Lookup(cookies_, name); }
  Variant ServerVariables(std::string_view name) const { return Lookup(server_variables_, name); }

 private:
  static Variant Lookup(const Pairs& pairs, std::string_view name);

  Pairs query_, form_, cookies_, server_variables_;
};

}  // namespace zelvo

#endif  // ZELVO_PLATFORM_REQUEST_H_
