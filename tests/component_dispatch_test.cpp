// The page objects through the component's C interface: the identities and
// member layout a dispatch caller relies on, values crossing the interface,
// the errors of a dispatch call, and the reference counts DllCanUnloadNow
// reports.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "component/abi_value.h"
#include "component/call_context.h"
#include "component/class_table.h"
#include "component/guid.h"
#include "component/interface_ref.h"
#include "component/type_library.h"
#include "component/zelvo_qx.h"
#include "host/error_log.h"

namespace zelvo {
namespace {

// Page functions called outside a request log that; into a folder of the test's.
class ComponentTest : public ::testing::Test {
 protected:
  // The process id in the path keeps test programs running at the same time apart. Within one
  // process each test gets the same path again, made here and removed in TearDown, so no test sees
  // another's log.
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("zelvo-component-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    SetLogDirectory(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Log folder of the running test, made in SetUp and deleted with its contents in TearDown.
  std::filesystem::path dir_;
};

// Asks the library's export for the factory, as an outside caller would. The check is an EXPECT
// because an ASSERT cannot be used in a function that returns a value, so a failure is recorded
// and the test goes on with whatever reference came back.
InterfaceRef<zq_class_factory> FactoryOf(const Guid& class_id) {
  InterfaceRef<zq_class_factory> factory;
  EXPECT_EQ(DllGetClassObject(&class_id, &ZQ_IID_CLASS_FACTORY, factory.out()), ZQ_OK);
  return factory;
}

// Goes from the name to the class id, from there to the factory, and from the factory to a new
// object asked for as zq_dispatch. The name must be one the class table holds, since the entry
// found is used at once. The factory reference ends on return, so the page has to live without it.
// A null second argument means that no outer object is passed.
InterfaceRef<zq_dispatch> Create(std::string_view class_name) {
  const PageClass* c = FindClassByName(class_name);
  InterfaceRef<zq_dispatch> page;
  auto factory = FactoryOf(c->class_id);
  EXPECT_EQ(factory->vtbl->create_instance(factory.get(), nullptr, &ZQ_IID_DISPATCH, page.out()),
            ZQ_OK);
  return page;
}

// Looks the name up on the live object rather than in the class table. A failed lookup is recorded
// under the name and the test continues with the id as the call left it, which for an unknown name
// is -1.
int32_t IdOf(const InterfaceRef<zq_dispatch>& page, const char* name) {
  int32_t id = 0;
  EXPECT_EQ(page->vtbl->id_of_name(page.get(), name, &id), ZQ_OK) << name;
  return id;
}

// The argument structs are copied plainly into the vector, which takes no reference and copies no
// text, so whoever made a value still owns it and must keep it alive during the call. Leaving out
// the result passes null, for calls where only the status matters.
zq_status Call(const InterfaceRef<zq_dispatch>& page, int32_t id, uint32_t kind,
               std::vector<zq_variant> args = {}, zq_variant* result = nullptr) {
  return page->vtbl->invoke(page.get(), id, kind, args.data(), static_cast<uint32_t>(args.size()),
                            result, nullptr);
}

// Identities and counts as the component is registered under them.
struct ClassCase {
  const char* name;
  // Both ids are written without braces; the tests add them before comparing with GuidText.
  const char* class_id;
  const char* interface_name;
  const char* interface_id;
  // Number of variables. Their identifiers run upwards from 0x40030000, so 13 of them end at
  // 0x4003000C.
  size_t properties;
  // The order matters: the position of a name gives its identifier, counted from 0x60030002.
  std::vector<std::string> methods;
};

// Built once, on the first call. The order is that of the type library, with Class2 before Class1,
// and the type library test compares by position, so the rows cannot be sorted.
const std::vector<ClassCase>& Classes() {
  static const std::vector<ClassCase> kCases = {
      {"zelvo_qx.Class2", "A4C35EC3-8946-48EB-85DD-9FC727271B37", "_Class2",
       "4BACFA73-A05D-4347-AC5B-79C39EC8E22D", 13, {"AspClassInit", "gettipnum1", "todays"}},
      {"zelvo_qx.Class1", "B845B604-9EB3-44C8-8C65-9C0A57EF143D", "_Class1",
       "EFA13507-3956-43D7-9138-4A7B148AC318", 19, {"AspClassInit", "gettipnum1", "todays"}},
      {"zelvo_qx.Class3", "133B72E2-2C83-4361-A782-F96791D13EF1", "_Class3",
       "3A729216-B9BE-465B-9605-7433619D9B35", 22,
       {"AspClassInit", "showContent", "gettipnum1", "todays", "showpage", "showpage1"}},
      {"zelvo_qx.Class4", "73F4358A-3DDC-4706-BADC-D9F3946D9BFD", "_Class4",
       "D5C48B9D-8212-46DE-B60D-E8DD603E3CAA", 14, {"AspClassInit"}},
      {"zelvo_qx.Class5", "E67F666C-B3EF-4752-BD06-712992276A28", "_Class5",
       "B48B8522-0B73-44C7-8509-AE9AF20B6E14", 23, {"AspClassInit", "gettipnum1", "todays"}},
      {"zelvo_qx.Class6", "2C8A7A23-93DE-4E02-B5F5-59455A36E36E", "_Class6",
       "FDD3FB4B-CFCD-4146-AB68-6D58F786C243", 19, {"AspClassInit", "gettipnum1", "todays"}},
      {"zelvo_qx.Class7", "1067D107-92AC-4F42-BCDC-A3202B9C6A27", "_Class7",
       "6FB0F4B1-5821-41BB-B1EC-41FBD5AAD3B6", 23,
       {"AspClassInit", "showContent", "todays", "showpage", "showpage1"}},
      {"zelvo_qx.Class8", "230F84B9-2B77-4045-83B9-8516B502F58E", "_Class8",
       "C7032523-7AAB-41A3-9401-FA8256CC0B2F", 23,
       {"AspClassInit", "showContent", "todays", "showpage", "showpage1"}},
  };
  return kCases;
}

// The sizes are asserted before the loop because the loop indexes both lists with the same
// counter.
TEST_F(ComponentTest, TypeLibraryHoldsTheClassesInItsOrderUnderTheirIdentities) {
  const TypeLibrary& lib = ComponentTypeLibrary();
  EXPECT_EQ(lib.name, "zelvo_qx");
  EXPECT_EQ(GuidText(lib.id), "{A3C06AC9-4695-489B-A087-FA2F49B4675D}");
  EXPECT_EQ(lib.major_version, 2);
  EXPECT_EQ(lib.minor_version, 0);
  ASSERT_EQ(lib.classes.size(), Classes().size());
  for (size_t i = 0; i < Classes().size(); ++i) {
    const ClassCase& want = Classes()[i];
    const PageClass& c = *lib.classes[i];
    EXPECT_EQ(c.class_name, want.name);
    EXPECT_EQ(GuidText(c.class_id), "{" + std::string(want.class_id) + "}") << want.name;
    EXPECT_EQ(c.interface_name, want.interface_name);
    EXPECT_EQ(GuidText(c.interface_id), "{" + std::string(want.interface_id) + "}") << want.name;
  }
}

// Callers may keep identifiers as plain numbers, so they are pinned by position. Class3, for
// example, has 22 variables at 0x40030000 to 0x40030015 and six methods at 0x60030002 to
// 0x60030007. Adding or moving a member in the middle of a class would shift those after it.
TEST_F(ComponentTest, DispatchEveryMemberHasItsIdentifierOnALiveObject) {
  for (const ClassCase& want : Classes()) {
    SCOPED_TRACE(want.name);
    const PageClass& c = *FindClassByName(want.name);
    auto page = Create(want.name);
    ASSERT_TRUE(page);
    ASSERT_EQ(c.variable_names.size(), want.properties);
    for (size_t p = 0; p < c.variable_names.size(); ++p) {
      // The temporary string gives the lookup a terminated name and lives until the whole
      // statement is done.
      EXPECT_EQ(IdOf(page, std::string(c.variable_names[p]).c_str()), 0x40030000 + int32_t(p));
    }
    ASSERT_EQ(c.methods.size(), want.methods.size());
    for (size_t m = 0; m < want.methods.size(); ++m) {
      EXPECT_EQ(c.methods[m].name, want.methods[m]);
      EXPECT_EQ(IdOf(page, want.methods[m].c_str()), 0x60030002 + int32_t(m));
    }
    // Names are found whatever their case. One number fits every class because AspClassInit comes
    // first in each list of methods.
    EXPECT_EQ(IdOf(page, "ASPCLASSINIT"), 0x60030002);
    // The default interface is the dispatch interface itself.
    const Guid iid = c.interface_id;
    InterfaceRef<zq_dispatch> same;
    // Asking for the class's own interface must give the very same pointer, not a second object.
    // The extra reference is held by same and given back at the end of the loop pass.
    EXPECT_EQ(page->vtbl->query_interface(page.get(), &iid, same.out()), ZQ_OK);
    EXPECT_EQ(same.get(), page.get());
  }
  // The same name can have different numbers in different classes: todays is the third method of
  // Class1 but the fourth of Class3, after showContent. In Class7 gettipnum1 is the last of 23
  // variables, so its number is 0x40030000 + 22.
  EXPECT_EQ(IdOf(Create("zelvo_qx.Class1"), "todays"), 0x60030004);
  EXPECT_EQ(IdOf(Create("zelvo_qx.Class3"), "todays"), 0x60030005);
  EXPECT_EQ(IdOf(Create("zelvo_qx.Class7"), "gettipnum1"), 0x40030016);  // a variable there
}

// The length is counted in bytes, so Chinese text is passed whole. The caller clears the value
// with ZqxVariantClear when done, as the pager test does.
zq_variant Text(const char* text) {
  zq_variant v{};
  ZqxVariantSetText(&v, text, std::strlen(text));
  return v;
}

// Sends one value of each listed kind through the C interface and back on a single property, so
// each let also has to replace a value of another kind left by the pass before.
TEST_F(ComponentTest, DispatchALetThenAGetGivesTheValueBack) {
  auto page = Create("zelvo_qx.Class6");
  const int32_t id = IdOf(page, "flashurl1");
  const Variant values[] = {Variant("movie.asp?id=1"), Variant("电影"), Variant(int64_t{-7}),
                            Variant(2.5), Variant(true), Variant(Date{2024, 5, 1, 10, 20, 30}),
                            Variant::Null(), Variant()};
  for (const Variant& value : values) {
    // arg owns what the plain copy in args points to, so it has to outlive the call.
    AbiVariant arg(value), back;
    std::vector<zq_variant> args = {*arg};
    ASSERT_EQ(Call(page, id, ZQ_INVOKE_LET, args), ZQ_OK);
    ASSERT_EQ(Call(page, id, ZQ_INVOKE_GET, {}, back.get()), ZQ_OK);
    const std::optional<Variant> got = FromAbi(*back);
    ASSERT_TRUE(got);
    // The kind is compared first, so that a number coming back as text of the same look would not
    // pass.
    EXPECT_EQ(got->kind(), value.kind());
    // Comparing Null with Null does not come out true, so that pair is accepted by its own test.
    EXPECT_TRUE(Equal(*got, value).truth() || (value.is_null() && got->is_null()));
  }
  // A script's call of a property reads it.
  AbiVariant back;
  // With both flags set the call is a read. The method flag alone on a property is refused, as the
  // table of wrong calls below shows.
  EXPECT_EQ(Call(page, id, ZQ_INVOKE_METHOD | ZQ_INVOKE_GET, {}, back.get()), ZQ_OK);
}

// An object from outside the library, counting its references.
struct CountedObject {
  // Has to stay the first member: the functions below get only a pointer to it and cast that to
  // the whole object.
  zq_unknown iface;
  // Starts at one for the test's own reference. The object lives on the test's stack, so the count
  // is only a number to check and nothing is freed when it falls.
  uint32_t refs = 1;
};
// Offers no interface at all and clears the pointer, so a page that accepts this object has to
// manage with the plain zq_unknown it was handed.
zq_status CountedQueryInterface(zq_unknown*, const zq_guid*, void** out) {
  *out = nullptr;
  return ZQ_E_NO_INTERFACE;
}
uint32_t CountedAddRef(zq_unknown* self) { return ++reinterpret_cast<CountedObject*>(self)->refs; }
uint32_t CountedRelease(zq_unknown* self) { return --reinterpret_cast<CountedObject*>(self)->refs; }
// Filled by position, so the order must be that of the fields in zq_unknown_vtbl.
const zq_unknown_vtbl kCountedVtbl = {&CountedQueryInterface, &CountedAddRef, &CountedRelease};

// Follows the count through the calls: 1 at the start, 2 when the page holds the object, 3 with
// the value read back, 2 after Set Nothing, 3 when it is set again, and 1 when the block has
// ended.
TEST_F(ComponentTest, DispatchASetTakesAnObjectAndHoldsItUntilThePageGoes) {
  // Declared outside the block so that it outlives the page and the value read back, both of which
  // still call its release function.
  CountedObject object{{&kCountedVtbl}};
  {
    auto page = Create("zelvo_qx.Class2");
    const int32_t id = IdOf(page, "rst");
    // A bare struct, not an AbiVariant: it lends the pointer and counts nothing, so a rise in the
    // count comes from the component.
    zq_variant arg{};
    arg.kind = ZQ_OBJECT;
    arg.u.object = &object.iface;
    ASSERT_EQ(Call(page, id, ZQ_INVOKE_SET, {arg}), ZQ_OK);
    EXPECT_EQ(object.refs, 2u);
    AbiVariant back;
    ASSERT_EQ(Call(page, id, ZQ_INVOKE_GET, {}, back.get()), ZQ_OK);
    ASSERT_EQ((*back).kind, ZQ_OBJECT);
    EXPECT_EQ((*back).u.object, &object.iface);
    EXPECT_EQ(object.refs, 3u);
    // Let of an object and set of a value are both refused.
    EXPECT_EQ(Call(page, id, ZQ_INVOKE_LET, {arg}), ZQ_E_TYPE_MISMATCH);
    zq_variant number{};
    number.kind = ZQ_INTEGER;
    EXPECT_EQ(Call(page, id, ZQ_INVOKE_SET, {number}), ZQ_E_TYPE_MISMATCH);
    // Set Nothing lets the object go.
    zq_variant nothing{};
    // An object value with a null pointer is what Nothing looks like on this interface.
    nothing.kind = ZQ_OBJECT;
    ASSERT_EQ(Call(page, id, ZQ_INVOKE_SET, {nothing}), ZQ_OK);
    EXPECT_EQ(object.refs, 2u);
    // Set once more so that the page still holds the object when it is destroyed, which is the
    // case the last check is about.
    ASSERT_EQ(Call(page, id, ZQ_INVOKE_SET, {arg}), ZQ_OK);
  }
  EXPECT_EQ(object.refs, 1u);  // the page and the value read back gave theirs back
}

// Each wrong call has its own status: a member that does not exist or does not allow that kind of
// call gives ZQ_E_MEMBER_NOT_FOUND, and a wrong number of arguments on a permitted call gives
// ZQ_E_BAD_PARAM_COUNT.
TEST_F(ComponentTest, DispatchRefusesWhatADispatchCallerGetsWrong) {
  auto page = Create("zelvo_qx.Class3");
  int32_t id = 0;
  EXPECT_EQ(page->vtbl->id_of_name(page.get(), "nosuch", &id), ZQ_E_UNKNOWN_NAME);
  // The identifier is overwritten with -1, so a caller that ignores the status does not go on with
  // its old number.
  EXPECT_EQ(id, -1);
  const int32_t property = IdOf(page, "typeid"), init = IdOf(page, "AspClassInit"),
                pager = IdOf(page, "showpage1");
  zq_variant one{};
  one.kind = ZQ_INTEGER;
  one.u.integer = 1;
  // The first two cases use the numbers just past the ends: Class3's 22 variables stop at
  // 0x40030015 and its six methods at 0x60030007. They need changing when the class gains a
  // member.
  struct Case {
    const char* what;
    int32_t id;
    uint32_t kind;
    std::vector<zq_variant> args;
    zq_status expected;
  } cases[] = {
      {"an identifier of no member", 0x40030016, ZQ_INVOKE_GET, {}, ZQ_E_MEMBER_NOT_FOUND},
      {"an identifier of no method", 0x60030008, ZQ_INVOKE_METHOD, {}, ZQ_E_MEMBER_NOT_FOUND},
      {"the creation event's identifier", 0x60030000, ZQ_INVOKE_METHOD, {}, ZQ_E_MEMBER_NOT_FOUND},
      {"a property called as a method", property, ZQ_INVOKE_METHOD, {}, ZQ_E_MEMBER_NOT_FOUND},
      {"a method read as a property", init, ZQ_INVOKE_GET, {}, ZQ_E_MEMBER_NOT_FOUND},
      {"a let of a method", init, ZQ_INVOKE_LET, {one}, ZQ_E_MEMBER_NOT_FOUND},
      {"a get with an argument", property, ZQ_INVOKE_GET, {one}, ZQ_E_BAD_PARAM_COUNT},
      {"a let without a value", property, ZQ_INVOKE_LET, {}, ZQ_E_BAD_PARAM_COUNT},
      {"a let of two values", property, ZQ_INVOKE_LET, {one, one}, ZQ_E_BAD_PARAM_COUNT},
      {"AspClassInit with an argument", init, ZQ_INVOKE_METHOD, {one}, ZQ_E_BAD_PARAM_COUNT},
      {"the pager with two of its three", pager, ZQ_INVOKE_METHOD, {one, one},
       ZQ_E_BAD_PARAM_COUNT},
  };
  for (Case& c : cases) EXPECT_EQ(Call(page, c.id, c.kind, c.args), c.expected) << c.what;
}

TEST_F(ComponentTest, DispatchRefusesACallFromAnotherThread) {
  auto page = Create("zelvo_qx.Class2");
  const int32_t id = IdOf(page, "sql");
  // Starts as ZQ_OK so that the expected error can only come from the call. The thread is joined
  // before the value is read.
  zq_status from_other = ZQ_OK;
  std::thread([&] { from_other = Call(page, id, ZQ_INVOKE_GET); }).join();
  EXPECT_EQ(from_other, ZQ_E_WRONG_THREAD);
  // The refusal leaves the object usable on the thread that created it.
  EXPECT_EQ(Call(page, id, ZQ_INVOKE_GET), ZQ_OK);
}

// 30 movies at 14 to a page fill two pages and leave two over, so the pager must show 3 pages and
// link the last as page=3. The typeid in that link is empty, since the test never sets one.
TEST_F(ComponentTest, DispatchThePagerTakesItsThreeArgumentsByReference) {
  auto response = std::make_shared<Response>();
  // Puts an empty request and the test's response in place until the test ends. The test keeps its
  // own pointer to the response in order to read what the page wrote.
  CallScope call(MakeCallContext(
      Backend::kSqlite,
      std::make_shared<Request>(Request::Pairs{}, Request::Pairs{}, Request::Pairs{},
                                Request::Pairs{}),
      response));
  auto page = Create("zelvo_qx.Class3");
  zq_variant total{}, per{}, file = Text("class.asp");
  total.kind = per.kind = ZQ_INTEGER;
  total.u.integer = 30;
  per.u.integer = 14;
  std::vector<zq_variant> args(3);
  // The arguments only point at these three local values, which therefore have to stay alive until
  // the call returns.
  zq_variant* values[] = {&total, &per, &file};
  for (int i = 0; i < 3; ++i) {
    args[i].kind = ZQ_REF;
    args[i].u.ref = values[i];
  }
  EXPECT_EQ(Call(page, IdOf(page, "showpage1"), ZQ_INVOKE_METHOD, args), ZQ_OK);
  EXPECT_NE(response->body().find(R"(共有影片：<font face="arial" color="red">30</font>)"),
            std::string::npos) << response->body();
  EXPECT_NE(response->body().find(R"(共<font face="arial" color="red">3</font>页)"),
            std::string::npos);
  EXPECT_NE(response->body().find("<a href=class.asp?typeid=&page=3>尾页</a>"), std::string::npos);
  ZqxVariantClear(&file);
}

// Three things keep the library in use: a factory, an object and a lock. Each is tested with the
// others gone, and this requires that earlier tests have released all of theirs, which the first
// line asserts.
TEST_F(ComponentTest, ExportsCountObjectsFactoriesAndLocksForDllCanUnloadNow) {
  ASSERT_EQ(DllCanUnloadNow(), ZQ_OK);
  const Guid class2 = FindClassByName("zelvo_qx.Class2")->class_id;
  {
    auto factory = FactoryOf(class2);
    EXPECT_EQ(DllCanUnloadNow(), ZQ_FALSE);
    InterfaceRef<zq_dispatch> page;
    ASSERT_EQ(factory->vtbl->create_instance(factory.get(), nullptr, &ZQ_IID_DISPATCH, page.out()),
              ZQ_OK);
    // Assigning an empty reference releases the factory, so from here only the page is counted.
    factory = {};
    EXPECT_EQ(DllCanUnloadNow(), ZQ_FALSE);  // the object
    // The object still works after the factory that made it is gone.
    EXPECT_EQ(Call(page, IdOf(page, "AspClassInit"), ZQ_INVOKE_METHOD), ZQ_OK);
  }
  EXPECT_EQ(DllCanUnloadNow(), ZQ_OK);
  {
    auto factory = FactoryOf(class2);
    EXPECT_EQ(factory->vtbl->lock_server(factory.get(), 1), ZQ_OK);
    factory = {};
    EXPECT_EQ(DllCanUnloadNow(), ZQ_FALSE);  // the lock
    // The lock belongs to the library and not to the factory that took it, so a new factory can
    // undo it.
    factory = FactoryOf(class2);
    EXPECT_EQ(factory->vtbl->lock_server(factory.get(), 0), ZQ_OK);
    // An unlock with no lock left still answers ZQ_OK and must not leave the count in a state that
    // blocks unloading.
    EXPECT_EQ(factory->vtbl->lock_server(factory.get(), 0), ZQ_OK);  // one unlock too many
  }
  EXPECT_EQ(DllCanUnloadNow(), ZQ_OK);
  {
    auto factory = FactoryOf(class2);
    EXPECT_EQ(factory->vtbl->lock_server(factory.get(), 1), ZQ_OK);
    EXPECT_EQ(factory->vtbl->lock_server(factory.get(), 0), ZQ_OK);
  }
  EXPECT_EQ(DllCanUnloadNow(), ZQ_OK);  // the extra unlock did not eat this lock
}

TEST_F(ComponentTest, ExportsRefuseUnknownClassesInterfacesAndAggregation) {
  const Guid nosuch = GuidOf("00000000-0000-0000-0000-000000000001");
  // Points at itself just to start out not null, so the null seen after the refused call shows
  // that the export cleared it.
  void* out = &out;
  EXPECT_EQ(DllGetClassObject(&nosuch, &ZQ_IID_CLASS_FACTORY, &out), ZQ_E_CLASS_NOT_AVAILABLE);
  EXPECT_EQ(out, nullptr);
  const Guid class4 = FindClassByName("zelvo_qx.Class4")->class_id;
  // The class is known here, but the export hands out its factory, and a factory is no dispatch
  // interface.
  EXPECT_EQ(DllGetClassObject(&class4, &ZQ_IID_DISPATCH, &out), ZQ_E_NO_INTERFACE);
  auto factory = FactoryOf(class4);
  CountedObject outer{{&kCountedVtbl}};
  // A non-null outer object asks for aggregation, which is refused even though the interface asked
  // for is the basic one.
  EXPECT_EQ(factory->vtbl->create_instance(factory.get(), &outer.iface, &ZQ_IID_UNKNOWN, &out),
            ZQ_E_NO_AGGREGATION);
  // A genuine id of this library, but of another class: an object answers for its own class's
  // interface only.
  const Guid other_interface = FindClassByName("zelvo_qx.Class1")->interface_id;
  EXPECT_EQ(factory->vtbl->create_instance(factory.get(), nullptr, &other_interface, &out),
            ZQ_E_NO_INTERFACE);
  // Releases the test's own factory first, so that anything still counted afterwards must come
  // from a refused call.
  factory = {};
  EXPECT_EQ(DllCanUnloadNow(), ZQ_OK);  // nothing leaked on the refusals
}

}  // namespace
}  // namespace zelvo
