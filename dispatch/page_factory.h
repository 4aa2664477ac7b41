// A page class as the page scripts reach it: by class name through the
// component registry. The registered library is loaded once per process
// (and kept), its class factory asked once per class and held; each
// request then creates its page object from that factory.
#ifndef ZELVO_DISPATCH_PAGE_FACTORY_H_
#define ZELVO_DISPATCH_PAGE_FACTORY_H_

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "component/interface_ref.h"
#include "component/zelvo_qx.h"

namespace zelvo {

class ComponentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class PageFactory {
 public:
  // The factory of class_name as registry_folder registers it. Throws
  // ComponentError, naming the class and the folder, when the class is not
  // registered there, and naming the library when it cannot be loaded or
  // does not give the class.
  static std::shared_ptr<const PageFactory> Load(const std::filesystem::path& registry_folder,
                                                 std::string_view class_name);

  const std::string& class_name() const { return class_name_; }

  // A new page object of the class on this thread, by its dispatch
  // interface; an empty reference when the factory refuses.
  InterfaceRef<zq_dispatch> Create() const;

 private:
  PageFactory(std::string class_name, InterfaceRef<zq_class_factory> factory)
      : class_name_(std::move(class_name)), factory_(std::move(factory)) {}

  std::string class_name_;
  InterfaceRef<zq_class_factory> factory_;
};

}  // namespace zelvo

#endif  // ZELVO_DISPATCH_PAGE_FACTORY_H_
