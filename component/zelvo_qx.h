/* The component's C interface: reference-counted objects, the dispatch
 * interface of the page objects, class factories and the library's exports.
 * A caller written in C or C++ can use it through dlopen and dlsym alone.
 *
 * Objects. Every object is reached through an interface pointer: a pointer
 * to a struct whose first member points to a table of functions, the first
 * three of which are the same for every interface:
 *   query_interface  gives another interface of the same object by its
 *                    identity (with a new reference), or ZQ_E_NO_INTERFACE;
 *   add_ref          takes one more reference, returns the new count;
 *   release          gives one back, returns the count left; the object is
 *                    destroyed when it reaches 0.
 * Every interface pointer a function hands out carries one reference, which
 * the receiver gives back with release.
 *
 * Page objects. A page object (zelvo_qx.Class1 to zelvo_qx.Class8) offers
 * ZQ_IID_UNKNOWN, ZQ_IID_DISPATCH and its default interface _ClassN, all
 * answered by the dispatch interface below. Its members:
 *   page variables  property get, let and set under 0x40030000 + position;
 *   methods         under 0x60030002 upward, in declaration order
 *                   (AspClassInit first).
 * A page object must be created, called and released on one thread, inside
 * the call whose request it answers (apartment threading).
 *
 * Values cross the interface as zq_variant. Text is UTF-8, allocated with
 * malloc and owned by the variant; an object reference holds one reference.
 * ZqxVariantClear frees both and leaves the variant empty.
 *
 * Status codes are 32-bit: 0 (and 1 for "no") is success, a negative value
 * is a failure. */
#ifndef ZELVO_COMPONENT_ZELVO_QX_H_
#define ZELVO_COMPONENT_ZELVO_QX_H_

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t zq_status;

#define ZQ_OK ((zq_status)0)
#define ZQ_FALSE ((zq_status)1)
#define ZQ_E_NOT_IMPLEMENTED ((zq_status)0x80004001)
#define ZQ_E_NO_INTERFACE ((zq_status)0x80004002)
#define ZQ_E_POINTER ((zq_status)0x80004003)
#define ZQ_E_FAIL ((zq_status)0x80004005)
#define ZQ_E_OUT_OF_MEMORY ((zq_status)0x8007000E)
#define ZQ_E_INVALID_ARG ((zq_status)0x80070057)
#define ZQ_E_MEMBER_NOT_FOUND ((zq_status)0x80020003) /* no such identifier, or wrong kind */
#define ZQ_E_TYPE_MISMATCH ((zq_status)0x80020005)    /* let of an object, set of a non-object */
#define ZQ_E_UNKNOWN_NAME ((zq_status)0x80020006)
#define ZQ_E_EXCEPTION ((zq_status)0x80020009)        /* the member failed; see zq_fault */
#define ZQ_E_BAD_PARAM_COUNT ((zq_status)0x8002000E)
#define ZQ_E_NO_AGGREGATION ((zq_status)0x80040110)
#define ZQ_E_CLASS_NOT_AVAILABLE ((zq_status)0x80040111)
#define ZQ_E_REGISTRY ((zq_status)0x80040201)         /* the registration cannot be written */
#define ZQ_E_WRONG_THREAD ((zq_status)0x8001010E)     /* a page object called off its thread */

/* An identity of a class, interface or type library. */
typedef struct zq_guid {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];
} zq_guid;

/* The identities every object model caller knows. */
extern const zq_guid ZQ_IID_UNKNOWN;
extern const zq_guid ZQ_IID_DISPATCH;
extern const zq_guid ZQ_IID_CLASS_FACTORY;

/* ---- Values ---- */

typedef enum zq_kind {
  ZQ_EMPTY = 0,   /* never assigned */
  ZQ_NULL = 1,    /* an SQL NULL */
  ZQ_INTEGER = 2, /* u.integer */
  ZQ_DOUBLE = 3,  /* u.number */
  ZQ_TEXT = 4,    /* u.text: UTF-8, malloc'd, owned */
  ZQ_DATE = 5,    /* u.date: local date and time */
  ZQ_BOOLEAN = 6, /* u.boolean: 0 or 1 */
  ZQ_OBJECT = 7,  /* u.object: one reference, or NULL for Nothing */
  ZQ_REF = 8      /* u.ref: an argument passed by reference (never owned) */
} zq_kind;

typedef struct zq_unknown zq_unknown;

typedef struct zq_variant {
  int32_t kind; /* a zq_kind */
  union {
    int64_t integer;
    double number;
    struct {
      char* bytes;
      size_t size;
    } text;
    struct {
      int32_t year, month, day, hour, minute, second;
    } date;
    int32_t boolean;
    zq_unknown* object;
    struct zq_variant* ref;
  } u;
} zq_variant;

/* Frees the text or releases the object the variant holds; leaves it empty. */
void ZqxVariantClear(zq_variant* value);
/* Clears the variant, then makes it hold a copy of size bytes of text. */
zq_status ZqxVariantSetText(zq_variant* value, const char* text, size_t size);

/* What a member that failed reports (ZQ_E_EXCEPTION): the failure's number
 * and its description (UTF-8, malloc'd, owned). */
typedef struct zq_fault {
  int32_t number;
  char* description;
} zq_fault;

void ZqxFaultClear(zq_fault* fault);

/* ---- Interfaces ---- */

typedef struct zq_unknown_vtbl {
  zq_status (*query_interface)(zq_unknown* self, const zq_guid* iid, void** out);
  uint32_t (*add_ref)(zq_unknown* self);
  uint32_t (*release)(zq_unknown* self);
} zq_unknown_vtbl;

struct zq_unknown {
  const zq_unknown_vtbl* vtbl;
};

/* Invoke kinds; ZQ_INVOKE_METHOD | ZQ_INVOKE_GET calls a method or reads a
 * property, whichever the identifier names. */
#define ZQ_INVOKE_METHOD 1u
#define ZQ_INVOKE_GET 2u
#define ZQ_INVOKE_LET 4u
#define ZQ_INVOKE_SET 8u

typedef struct zq_dispatch zq_dispatch;

typedef struct zq_dispatch_vtbl {
  zq_status (*query_interface)(zq_dispatch* self, const zq_guid* iid, void** out);
  uint32_t (*add_ref)(zq_dispatch* self);
  uint32_t (*release)(zq_dispatch* self);
  /* The identifier of a member name, compared without regard to case;
   * ZQ_E_UNKNOWN_NAME (and *id -1) when the object has no such member. */
  zq_status (*id_of_name)(zq_dispatch* self, const char* name, int32_t* id);
  /* Calls member id. args[0] is the first argument; an argument of kind
   * ZQ_REF refers to the caller's own variant (the pager methods declare
   * theirs by reference; none of the members assigns to its arguments).
   * result may be NULL; otherwise it is cleared and receives the member's
   * value (empty for a let, a set and a method without result). fault may
   * be NULL; on ZQ_E_EXCEPTION it receives the member's failure.
   * Errors: ZQ_E_MEMBER_NOT_FOUND for an unknown identifier or a kind the
   * member does not have, ZQ_E_BAD_PARAM_COUNT for a wrong number of
   * arguments, ZQ_E_TYPE_MISMATCH for a let of an object reference or a set
   * of anything else, ZQ_E_EXCEPTION when the member itself failed,
   * ZQ_E_WRONG_THREAD when called on another thread than the one that
   * created the object (its request and page context live there). */
  zq_status (*invoke)(zq_dispatch* self, int32_t id, uint32_t kind, zq_variant* args,
                      uint32_t arg_count, zq_variant* result, zq_fault* fault);
} zq_dispatch_vtbl;

struct zq_dispatch {
  const zq_dispatch_vtbl* vtbl;
};

typedef struct zq_class_factory zq_class_factory;

typedef struct zq_class_factory_vtbl {
  zq_status (*query_interface)(zq_class_factory* self, const zq_guid* iid, void** out);
  uint32_t (*add_ref)(zq_class_factory* self);
  uint32_t (*release)(zq_class_factory* self);
  /* Creates one object of the factory's class on this thread and gives its
   * interface iid. outer must be NULL (ZQ_E_NO_AGGREGATION otherwise). */
  zq_status (*create_instance)(zq_class_factory* self, zq_unknown* outer, const zq_guid* iid,
                               void** out);
  /* lock != 0 keeps the library in use until a matching unlock (lock == 0). */
  zq_status (*lock_server)(zq_class_factory* self, int32_t lock);
} zq_class_factory_vtbl;

struct zq_class_factory {
  const zq_class_factory_vtbl* vtbl;
};

/* ---- The library's exports ---- */

/* Writes the library's registration (type library, interfaces, the eight
 * classes with this library's path and threading model "Apartment") into
 * the registry folder: ZELVO_REGISTRY, else the user's state folder
 * ($XDG_STATE_HOME or ~/.local/state, then zelvo_qx/registry). Registering
 * again rewrites the same file. ZQ_E_REGISTRY when it cannot be written. */
zq_status DllRegisterServer(void);
/* Removes the registration this library wrote; ZQ_OK also when there was
 * none. A registration of the same classes by another library file is left. */
zq_status DllUnregisterServer(void);
/* The class factory of a class identity, as interface iid;
 * ZQ_E_CLASS_NOT_AVAILABLE for a class the library does not hold. */
zq_status DllGetClassObject(const zq_guid* clsid, const zq_guid* iid, void** out);
/* ZQ_OK when no object, no factory and no factory lock is alive, else ZQ_FALSE. */
zq_status DllCanUnloadNow(void);

/* ---- A call without a web server ---- */

/* Reads the configuration file (TOML, as the site's programs read it) and
 * installs its catalogue, site and log settings. On failure *fault (when
 * given) names the file, line and key. Once, before any page is created. */
zq_status ZqxConfigure(const char* config_file, zq_fault* fault);

/* One request answered on the calling thread: created with its query
 * string items (UTF-8 name and value pairs: query[2i], query[2i+1]), it is
 * the current call of the thread until ZqxCallEnd. */
typedef struct zq_call zq_call;
zq_call* ZqxCallBegin(const char* const* query, size_t pair_count);
/* Ends the call and gives the page's body as sent: GB2312 (GBK) bytes,
 * malloc'd, *size long. */
zq_status ZqxCallEnd(zq_call* call, char** body, size_t* size);

#ifdef __cplusplus
}
#endif

#endif /* ZELVO_COMPONENT_ZELVO_QX_H_ */
