// A page object as the object model offers it: reference counted, with
// the dispatch interface that reaches its page variables and methods by
// name and identifier (see zelvo_qx.h and type_library.h).
#ifndef ZELVO_COMPONENT_PAGE_INSTANCE_H_
#define ZELVO_COMPONENT_PAGE_INSTANCE_H_

#include "component/class_table.h"
#include "component/zelvo_qx.h"

namespace zelvo {

// Creates a page object of page_class on this thread (which binds the
// thread's PageContext) and gives its dispatch interface with one reference.
// Throws what the allocation throws.
zq_dispatch* NewPageInstance(const PageClass& page_class);

}  // namespace zelvo

#endif  // ZELVO_COMPONENT_PAGE_INSTANCE_H_
