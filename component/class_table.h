// The eight page classes of the component: for each its default page
// address, class name, identities, page variables and methods, and how to
// make its page object.
#ifndef ZELVO_COMPONENT_CLASS_TABLE_H_
#define ZELVO_COMPONENT_CLASS_TABLE_H_

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "component/guid.h"
#include "host/page_object.h"
#include "host/settings.h"

namespace zelvo {

// A method of a class's default interface.
struct PageMethod {
  std::string_view name;
  uint32_t parameters;  // 0, or the pager's three (totalnumber, maxperpage, filename)
  bool has_result;      // a variant; none for AspClassInit and showContent
  // Calls the method on a page object of its class; args holds `parameters` values.
  Variant (*call)(PageObject& page, std::span<const Variant> args);
};

struct PageClass {
  std::string_view page;            // the address it serves by default: "allmovie.asp"
  std::string_view class_name;      // "zelvo_qx.Class2"
  Guid class_id;
  std::string_view interface_name;  // its default interface: "_Class2"
  Guid interface_id;
  std::span<const std::string_view> variable_names;  // in property order
  std::span<const PageMethod> methods;               // in declaration order
  std::unique_ptr<PageObject> (*create)();
};

// All eight, Class1 to Class8.
std::span<const PageClass> PageClasses();

// The class serving a page file name by default, compared without regard to case.
const PageClass* FindPageClass(std::string_view page);

// The class of a class name ("zelvo_qx.Class2"), compared without regard to case.
const PageClass* FindClassByName(std::string_view class_name);

// The class of a class identity.
const PageClass* FindClassById(const Guid& class_id);

// The eight as the configuration is checked against them: their default
// addresses as the routes, and their page variables by class name.
PageClassCatalogue SettingsCatalogue();

}  // namespace zelvo

#endif  // ZELVO_COMPONENT_CLASS_TABLE_H_
