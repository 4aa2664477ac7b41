// The eight page classes of the component, by page address and class name.
#ifndef ZELVO_COMPONENT_CLASS_TABLE_H_
#define ZELVO_COMPONENT_CLASS_TABLE_H_

#include <memory>
#include <span>
#include <string_view>

#include "host/page_object.h"

namespace zelvo {

struct PageClass {
  std::string_view page;        // "allmovie.asp"
  std::string_view class_name;  // "zelvo_qx.Class2"
  std::span<const std::string_view> variable_names;
  std::unique_ptr<PageObject> (*create)();
};

// All eight, Class1 to Class8.
std::span<const PageClass> PageClasses();

// The class serving a page file name, compared without regard to case.
const PageClass* FindPageClass(std::string_view page);

// The class of a class name ("zelvo_qx.Class2"), compared without regard to case.
const PageClass* FindClassByName(std::string_view class_name);

}  // namespace zelvo

#endif  // ZELVO_COMPONENT_CLASS_TABLE_H_
