/*
 * Wraps a page object in a reference-counted dispatch interface, through which callers turn a name
 * into an identifier and then invoke the member behind it. Invoke checks the thread and the
 * arguments, finds the member, and hands over to a variable access or a method adapter from the
 * class table. Values are converted on the way in and out, and exceptions from the page become a
 * status with an optional fault record.
 */
#include "component/page_instance.h"

#include <atomic>
#include <exception>
#include <thread>
#include <vector>

#include "component/abi_value.h"
#include "component/module_use.h"
#include "component/ref_counted.h"
#include "component/type_library.h"
#include "values/failure.h"

namespace zelvo {
namespace {

struct PageInstance {
  // Has to remain first, because From casts the interface pointer to the whole object.
  zq_dispatch iface;
  std::atomic<uint32_t> refs{1};
  const PageClass* page_class;
  std::unique_ptr<PageObject> page;  // its destruction releases the PageContext, then the variables
  std::thread::id apartment = std::this_thread::get_id();  // the thread it lives on

  static bool Offers(const PageInstance& instance, const zq_guid& iid) {
    return iid == ZQ_IID_UNKNOWN || iid == ZQ_IID_DISPATCH ||
           iid == instance.page_class->interface_id;
  }
};

using Counted = RefCounted<PageInstance, zq_dispatch>;
PageInstance* From(zq_dispatch* self) { return Counted::From(self); }

zq_status IdOfName(zq_dispatch* self, const char* name, int32_t* id) {
  if (!name || !id) return ZQ_E_POINTER;
  if (auto found = MemberId(*From(self)->page_class, name)) {
    *id = *found;
    return ZQ_OK;
  }
  *id = -1;
  // The identifier is set to -1 as well, so a caller that ignores the status does not go on with
  // an old one.
  return ZQ_E_UNKNOWN_NAME;
}

// A let or set of page variable `position` from one argument.
zq_status Assign(PageObject& page, size_t position, uint32_t kind, const zq_variant& arg) {
  std::optional<Variant> value = FromAbi(arg);
  if (!value) return ZQ_E_INVALID_ARG;
  const bool object = value->is_object();
  // With both kinds asked for, the value chooses.
  const bool set = (kind & ZQ_INVOKE_SET) && (object || !(kind & ZQ_INVOKE_LET));
  // With both kinds given, an object is set and anything else is let, so this cannot fail. With
  // one kind it must fit the value: a set of text or a let of an object is refused, and the
  // variable is left unchanged.
  if (set != object) return ZQ_E_TYPE_MISMATCH;
  if (set) {
    page.Set(position, std::move(*value));
  } else {
    page.Let(position, std::move(*value));
  }
  return ZQ_OK;
}

zq_status InvokeMember(PageInstance& instance, const InterfaceMember& member, uint32_t kind,
                       zq_variant* args, uint32_t arg_count, zq_variant* result) {
  PageObject& page = *instance.page;
  if (member.kind == InterfaceMember::Kind::kProperty) {
    // Tested before the get, so a request that combines get with let or set is treated as an
    // assignment and needs its one argument.
    if (kind & (ZQ_INVOKE_LET | ZQ_INVOKE_SET)) {
      if (arg_count != 1) return ZQ_E_BAD_PARAM_COUNT;
      return Assign(page, member.index, kind, args[0]);
    }
    if (!(kind & ZQ_INVOKE_GET)) return ZQ_E_MEMBER_NOT_FOUND;
    if (arg_count != 0) return ZQ_E_BAD_PARAM_COUNT;
    // Without a place for the result the variable is not read at all, and the call still succeeds.
    return result ? ToAbi(page.Get(member.index), result) : ZQ_OK;
  }
  const PageMethod& method = instance.page_class->methods[member.index];
  if (!(kind & ZQ_INVOKE_METHOD)) return ZQ_E_MEMBER_NOT_FOUND;
  if (arg_count != method.parameters) return ZQ_E_BAD_PARAM_COUNT;
  // All arguments are converted before the method runs, so one of an unknown kind means that the
  // method is never started.
  std::vector<Variant> values;
  values.reserve(arg_count);
  for (uint32_t i = 0; i < arg_count; ++i) {
    std::optional<Variant> value = FromAbi(args[i]);
    if (!value) return ZQ_E_INVALID_ARG;
    values.push_back(std::move(*value));
  }
  Variant value = method.call(page, values);
  // For a method without a result, *result stays as Invoke cleared it.
  return result && method.has_result ? ToAbi(value, result) : ZQ_OK;
}

zq_status Invoke(zq_dispatch* self, int32_t id, uint32_t kind, zq_variant* args,
                 uint32_t arg_count, zq_variant* result, zq_fault* fault) {
  PageInstance& instance = *From(self);
  // Called from another thread, the page would work on that thread's
  // request: refused, as an apartment refuses a call from outside it.
  if (std::this_thread::get_id() != instance.apartment) return ZQ_E_WRONG_THREAD;
  // Clearing reads the old content, so the caller must pass an initialised variant. It also
  // happens before the arguments are read, so result must not point at one of them.
  if (result) ZqxVariantClear(result);
  if (arg_count > 0 && !args) return ZQ_E_POINTER;
  const std::optional<InterfaceMember> member = MemberOf(*instance.page_class, id);
  if (!member) return ZQ_E_MEMBER_NOT_FOUND;
  try {
    // Refusals come back as plain statuses; only a thrown failure fills the fault and gives
    // ZQ_E_EXCEPTION. A Failure keeps its own number, and everything else is reported as 440.
    return InvokeMember(instance, *member, kind, args, arg_count, result);
  } catch (const Failure& f) {
    SetFault(fault, f.number(), f.description());
  } catch (const std::exception& e) {
    SetFault(fault, 440, e.what());
  } catch (...) {
    SetFault(fault, 440, "Unknown failure");
  }
  return ZQ_E_EXCEPTION;
}

const zq_dispatch_vtbl kVtbl = {&Counted::QueryInterface, &Counted::AddRef, &Counted::Release,
                                &IdOfName, &Invoke};

}  // namespace

zq_dispatch* NewPageInstance(const PageClass& page_class) {
  // The page starts out null and is created in a second step, so that a failure there can be
  // handled with the instance already allocated.
  auto* instance = new PageInstance{{&kVtbl}, {1}, &page_class, nullptr};
  try {
    instance->page = page_class.create();
  } catch (...) {
    // Deleted directly, not through Release, which would count down an object that has not been
    // counted yet.
    delete instance;
    throw;
  }
  ObjectCreated();
  return &instance->iface;
}

}  // namespace zelvo
