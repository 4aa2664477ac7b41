// Writing from the page functions of the listing pages, which run in handler
// mode: every write goes straight to the response and a failure throws, so
// the function's handler sees it.
#ifndef ZELVO_LISTING_WRITER_H_
#define ZELVO_LISTING_WRITER_H_

#include <memory>
#include <string_view>
#include <utility>

#include "platform/recordset_access.h"
#include "platform/response.h"
#include "values/variant.h"

namespace zelvo {

class Writer {
 public:
  explicit Writer(Response& response) : response_(response) {}

  // Markup and other text, unchanged.
  void Text(std::string_view text) { response_.Write(text); }
  // Markup already in GBK.
  void Gbk(std::string_view gbk) { response_.WriteGbk(gbk); }
  // Markup in GBK that other answers share.
  void Shared(std::shared_ptr<const SharedBytes> gbk) { response_.WriteShared(std::move(gbk)); }
  // A value's text; Empty and Null write nothing.
  void Value(const Variant& value) { response_.Write(value); }
  // The text of the field of that name of the recordset rs holds, as
  // Value(Field(rs, name)) writes it, without copying the field.
  void FieldValue(const Variant& rs, std::string_view name) {
    AsRecordset(rs).UseField(name, [this](const Variant& value) { response_.Write(value); });
  }

 private:
  Response& response_;
};

}  // namespace zelvo

#endif  // ZELVO_LISTING_WRITER_H_
