// The class factory of one page class: creates its page objects, and its
// lock keeps the library in use (see module_use.h).
#ifndef ZELVO_COMPONENT_CLASS_FACTORY_H_
#define ZELVO_COMPONENT_CLASS_FACTORY_H_

#include "component/class_table.h"
#include "component/zelvo_qx.h"

namespace zelvo {

// A new factory of page_class with one reference.
zq_class_factory* NewClassFactory(const PageClass& page_class);

}  // namespace zelvo

#endif  // ZELVO_COMPONENT_CLASS_FACTORY_H_
