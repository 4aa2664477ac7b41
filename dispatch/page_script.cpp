/*
 * Runs one page by late-bound calls. RunPageScript opens the call scope, creates the page, assigns
 * the properties in order and then calls AspClassInit. The first failure ends the sequence, and an
 * exception counts as one.
 */
#include "dispatch/page_script.h"

#include "component/abi_value.h"

namespace zelvo {
namespace {

// Calls the member called name as kind with args, as a late-bound script does.
bool CallByName(zq_dispatch* page, const char* name, uint32_t kind, zq_variant* args,
                uint32_t arg_count) {
  int32_t id = -1;
  if (page->vtbl->id_of_name(page, name, &id) != ZQ_OK) return false;
  return page->vtbl->invoke(page, id, kind, args, arg_count, nullptr, nullptr) == ZQ_OK;
}

}  // namespace

bool RunPageScript(const PageFactory& factory, std::shared_ptr<ObjectContext> context,
                   const PageProperties& properties) noexcept {
  try {
    // Declared before page so that it is destroyed after it: the page is released while the scope
    // is still open.
    CallScope call(std::move(context));
    InterfaceRef<zq_dispatch> page = factory.Create();
    if (!page) return false;
    for (const auto& [name, value] : properties) {
      AbiVariant arg(value);
      if (!CallByName(page.get(), name.c_str(), ZQ_INVOKE_LET, arg.get(), 1)) return false;
    }
    return CallByName(page.get(), "AspClassInit", ZQ_INVOKE_METHOD, nullptr, 0);
  } catch (...) {
    return false;
  }
}

}  // namespace zelvo
