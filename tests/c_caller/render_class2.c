/* A caller written in C: loads the component library, creates
 * zelvo_qx.Class2 through its exports, calls AspClassInit through the
 * dispatch interface inside a call of its own and writes the page's body
 * (GB2312 bytes) to standard output. Exit status 0 only when every step
 * succeeded and the library could be unloaded afterwards.
 *
 * usage: render_class2 LIBRARY CONFIG */
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>

#include "component/zelvo_qx.h"

static const zq_guid kClass2 = {0xA4C35EC3, 0x8946, 0x48EB,
                                {0x85, 0xDD, 0x9F, 0xC7, 0x27, 0x27, 0x1B, 0x37}};

/* Exits with 2 on a missing symbol, so callers can use the result unchecked. Steps that fail later
   make main return 1 instead. */
static void* Need(void* library, const char* name) {
  void* symbol = dlsym(library, name);
  if (!symbol) {
    fprintf(stderr, "render_class2: no %s\n", name);
    exit(2);
  }
  return symbol;
}

static int Check(zq_status status, const char* what) {
  if (status != ZQ_OK) fprintf(stderr, "render_class2: %s: 0x%08X\n", what, (unsigned)status);
  return status == ZQ_OK;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: render_class2 LIBRARY CONFIG\n");
    return 2;
  }
  /* RTLD_NOW makes an unresolved function fail here and not in the middle of a call. RTLD_LOCAL
     keeps the library's names out of the global scope, so everything is fetched through Need. */
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    fprintf(stderr, "render_class2: %s\n", dlerror());
    return 2;
  }
  zq_status (*get_class_object)(const zq_guid*, const zq_guid*, void**) =
      (zq_status (*)(const zq_guid*, const zq_guid*, void**))Need(library, "DllGetClassObject");
  zq_status (*can_unload_now)(void) = (zq_status (*)(void))Need(library, "DllCanUnloadNow");
  zq_status (*configure)(const char*, zq_fault*) =
      (zq_status (*)(const char*, zq_fault*))Need(library, "ZqxConfigure");
  zq_call* (*call_begin)(const char* const*, size_t) =
      (zq_call * (*)(const char* const*, size_t)) Need(library, "ZqxCallBegin");
  zq_status (*call_end)(zq_call*, char**, size_t*) =
      (zq_status (*)(zq_call*, char**, size_t*))Need(library, "ZqxCallEnd");
  /* These two exports are data, so the symbol's address is already the pointer to the identifier. */
  const zq_guid* iid_factory = (const zq_guid*)Need(library, "ZQ_IID_CLASS_FACTORY");
  const zq_guid* iid_dispatch = (const zq_guid*)Need(library, "ZQ_IID_DISPATCH");

  zq_fault fault = {0, NULL};
  if (!Check(configure(argv[2], &fault), "ZqxConfigure")) {
    fprintf(stderr, "%s\n", fault.description ? fault.description : "");
    return 1;
  }

  zq_class_factory* factory = NULL;
  if (!Check(get_class_object(&kClass2, iid_factory, (void**)&factory), "DllGetClassObject")) {
    return 1;
  }
  /* The call is opened before the page object exists and ended after its release, so the object's
     whole life lies inside it. */
  zq_call* call = call_begin(NULL, 0);
  zq_dispatch* page = NULL;
  /* From here ok guards each step: if creation fails, page stays NULL and the short circuit skips
     the calls through it. */
  int ok = call != NULL &&
           Check(factory->vtbl->create_instance(factory, NULL, iid_dispatch, (void**)&page),
                 "create_instance");
  /* Released whether or not creation worked, since a reference left here could keep the library
     from unloading. */
  factory->vtbl->release(factory);

  int32_t init = -1;
  ok = ok && Check(page->vtbl->id_of_name(page, "AspClassInit", &init), "id_of_name");
  ok = ok && Check(page->vtbl->invoke(page, init, ZQ_INVOKE_METHOD, NULL, 0, NULL, &fault),
                   "AspClassInit");
  /* release returns the references that remain, so anything but 0 means another holder. */
  if (page && page->vtbl->release(page) != 0) {
    fprintf(stderr, "render_class2: the page object outlived its last reference\n");
    ok = 0;
  }

  char* body = NULL;
  size_t size = 0;
  /* ok stands last so that call_end runs for every call that began, even after a failed step.
     Placed first, it would leave the call open. */
  ok = call && Check(call_end(call, &body, &size), "ZqxCallEnd") && ok;
  if (ok) fwrite(body, 1, size, stdout);
  /* The caller owns the body; free accepts the NULL left when no body was produced. */
  free(body);
  /* Asked last, once the factory, the page and the call are gone. */
  if (!Check(can_unload_now(), "DllCanUnloadNow")) ok = 0;
  return ok ? 0 : 1;
}
