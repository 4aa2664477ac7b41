// What keeps the library in use: its live objects (page objects, class
// factories, object handles) and the lock count of its factories. The
// library may be unloaded only when both are 0.
#ifndef ZELVO_COMPONENT_MODULE_USE_H_
#define ZELVO_COMPONENT_MODULE_USE_H_

namespace zelvo {

// One object of the library comes to life, or ends.
void ObjectCreated();
void ObjectDestroyed();

// A factory lock taken or given back; an unlock without a lock is ignored,
// so the count never goes below 0.
void LockModule();
void UnlockModule();

bool ModuleInUse();

}  // namespace zelvo

#endif  // ZELVO_COMPONENT_MODULE_USE_H_
