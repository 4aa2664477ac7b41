// The search box of the sidebar and the home page: a form posting `keyword`
// and `typeid` (片名 or 演员) to search.asp, laid out in a 230-wide table.
#ifndef ZELVO_CHROME_SEARCH_FORM_H_
#define ZELVO_CHROME_SEARCH_FORM_H_

#include <string_view>

#include "host/page_object.h"

namespace zelvo {

// Writes the form's table; table_attributes follow the standard ones
// (e.g. a background the page gives it).
void WriteSearchFormTable(PageObject& page, std::string_view table_attributes = {});

}  // namespace zelvo

#endif  // ZELVO_CHROME_SEARCH_FORM_H_
