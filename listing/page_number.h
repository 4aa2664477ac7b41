// The `page` request item of the paged listings, read as the page to show.
//
// Absent (Empty) means page 1. Otherwise the text must be a decimal number:
// blanks (U+0020) around it, an optional sign, digits with an optional
// fraction ("2", "-3", "2.5", ".5", "3."), no exponent. It is rounded to a
// whole number, halves going to the even neighbour, exactly (from the
// digits, not through a binary fraction), and must fit a signed 16-bit
// integer. Anything else gives Empty, which the paging rules treat as 0.
#ifndef ZELVO_LISTING_PAGE_NUMBER_H_
#define ZELVO_LISTING_PAGE_NUMBER_H_

#include "values/variant.h"

namespace zelvo {

Variant ReadPageNumber(const Variant& page_item);

}  // namespace zelvo

#endif  // ZELVO_LISTING_PAGE_NUMBER_H_
