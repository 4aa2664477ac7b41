/*
 * Holds the fixed table that ties each page class to its address, names, identities, variables and
 * methods, and looks entries up by address, name or identity. Each method is reached through a
 * small adapter with one common signature, so a caller holding only a PageObject and a span of
 * values can run it by its position in the class's list. The same table supplies the default
 * routes and variable names against which settings are loaded.
 */
#include "component/class_table.h"

#include "pages/allmovie.h"
#include "pages/class.h"
#include "pages/default.h"
#include "pages/look.h"
#include "pages/movie.h"
#include "pages/newmovie.h"
#include "pages/search.h"
#include "pages/tjmovie.h"
#include "values/utf8.h"

namespace zelvo {
namespace {

// One instantiation per class gives the table a plain function pointer that makes the right page
// type.
template <class T>
std::unique_ptr<PageObject> Create() {
  return std::make_unique<T>();
}

Variant CallAspClassInit(PageObject& page, std::span<const Variant>) {
  page.AspClassInit();
  return {};
}
// The cast is unchecked, here and in the adapters below: the page must have been made by the
// create function of the same table entry as the method.
template <class T>
Variant CallGettipnum1(PageObject& page, std::span<const Variant>) {
  return static_cast<T&>(page).gettipnum1();
}
template <class T>
Variant CallTodays(PageObject& page, std::span<const Variant>) {
  return static_cast<T&>(page).todays();
}
template <class T>
Variant CallShowContent(PageObject& page, std::span<const Variant>) {
  static_cast<T&>(page).showContent();
  return {};
}
// Reads three arguments without looking at the span's size. InvokeMember compares the count with
// the table's `parameters` first, so that number and the indexes used here must change together.
template <class T>
Variant CallShowpage(PageObject& page, std::span<const Variant> a) {
  return static_cast<T&>(page).showpage(a[0], a[1], a[2]);
}
template <class T>
Variant CallShowpage1(PageObject& page, std::span<const Variant> a) {
  return static_cast<T&>(page).showpage1(a[0], a[1], a[2]);
}

// Needs no template, as AspClassInit is called through PageObject itself; every list below starts
// with it.
constexpr PageMethod kAspClassInit{"AspClassInit", 0, false, &CallAspClassInit};

// The methods of the pages with the two catalogue counters.
template <class T>
constexpr PageMethod kCounterPageMethods[] = {
    kAspClassInit,
    {"gettipnum1", 0, true, &CallGettipnum1<T>},
    {"todays", 0, true, &CallTodays<T>},
};

// A method's position in its list is the index InvokeMember uses to find it, so the order is part
// of the interface and not a matter of style.
constexpr PageMethod kClass3Methods[] = {
    kAspClassInit,
    {"showContent", 0, false, &CallShowContent<Class3>},
    {"gettipnum1", 0, true, &CallGettipnum1<Class3>},
    {"todays", 0, true, &CallTodays<Class3>},
    {"showpage", 3, true, &CallShowpage<Class3>},
    {"showpage1", 3, true, &CallShowpage1<Class3>},
};

// This page offers no counters, content or pager to callers, only the initialisation.
constexpr PageMethod kClass4Methods[] = {kAspClassInit};

// The methods of the two paged pages without the total counter.
template <class T>
constexpr PageMethod kPagedPageMethods[] = {
    kAspClassInit,
    {"showContent", 0, false, &CallShowContent<T>},
    {"todays", 0, true, &CallTodays<T>},
    {"showpage", 3, true, &CallShowpage<T>},
    {"showpage1", 3, true, &CallShowpage1<T>},
};

// Takes the variable names from the page type itself, so they cannot drift from the class. GuidOf
// throws on a malformed identity, which would happen while kClasses is being initialised, before
// any lookup could succeed. The entry only views its texts and lists, which therefore have to be
// static data like the literals and arrays here.
template <class T>
PageClass Entry(std::string_view page, std::string_view class_name, std::string_view class_id,
                std::string_view interface_name, std::string_view interface_id,
                std::span<const PageMethod> methods) {
  return PageClass{page,    class_name,      GuidOf(class_id), interface_name,
                   GuidOf(interface_id), T::kVariableNames, methods, &Create<T>};
}

// Factories and page instances keep pointers to these entries, so the table must stay constant and
// in place for as long as the library is loaded. The type given to Entry and the one given to the
// method list must be the same, or the adapters would cast to the wrong class.
const PageClass kClasses[] = {
    Entry<Class1>("movie.asp", "zelvo_qx.Class1", "B845B604-9EB3-44C8-8C65-9C0A57EF143D",
                  "_Class1", "EFA13507-3956-43D7-9138-4A7B148AC318", kCounterPageMethods<Class1>),
    Entry<Class2>("allmovie.asp", "zelvo_qx.Class2", "A4C35EC3-8946-48EB-85DD-9FC727271B37",
                  "_Class2", "4BACFA73-A05D-4347-AC5B-79C39EC8E22D", kCounterPageMethods<Class2>),
    Entry<Class3>("class.asp", "zelvo_qx.Class3", "133B72E2-2C83-4361-A782-F96791D13EF1",
                  "_Class3", "3A729216-B9BE-465B-9605-7433619D9B35", kClass3Methods),
    Entry<Class4>("look.asp", "zelvo_qx.Class4", "73F4358A-3DDC-4706-BADC-D9F3946D9BFD",
                  "_Class4", "D5C48B9D-8212-46DE-B60D-E8DD603E3CAA", kClass4Methods),
    Entry<Class5>("search.asp", "zelvo_qx.Class5", "E67F666C-B3EF-4752-BD06-712992276A28",
                  "_Class5", "B48B8522-0B73-44C7-8509-AE9AF20B6E14", kCounterPageMethods<Class5>),
    Entry<Class6>("default.asp", "zelvo_qx.Class6", "2C8A7A23-93DE-4E02-B5F5-59455A36E36E",
                  "_Class6", "FDD3FB4B-CFCD-4146-AB68-6D58F786C243", kCounterPageMethods<Class6>),
    Entry<Class7>("tjmovie.asp", "zelvo_qx.Class7", "1067D107-92AC-4F42-BCDC-A3202B9C6A27",
                  "_Class7", "6FB0F4B1-5821-41BB-B1EC-41FBD5AAD3B6", kPagedPageMethods<Class7>),
    Entry<Class8>("newmovie.asp", "zelvo_qx.Class8", "230F84B9-2B77-4045-83B9-8516B502F58E",
                  "_Class8", "C7032523-7AAB-41A3-9401-FA8256CC0B2F", kPagedPageMethods<Class8>),
};

}  // namespace

std::span<const PageClass> PageClasses() { return kClasses; }

// Returns null when no entry matches. "MOVIE.ASP" finds the entry of "movie.asp", whose class is
// zelvo_qx.Class1.
const PageClass* FindPageClass(std::string_view page) {
  for (const PageClass& c : kClasses) {
    if (EqualsIgnoreCase(c.page, page)) return &c;
  }
  return nullptr;
}

const PageClass* FindClassByName(std::string_view class_name) {
  for (const PageClass& c : kClasses) {
    if (EqualsIgnoreCase(c.class_name, class_name)) return &c;
  }
  return nullptr;
}

// Identities are compared as binary values, so the letter case of the literals in the table plays
// no part.
const PageClass* FindClassById(const Guid& class_id) {
  for (const PageClass& c : kClasses) {
    if (c.class_id == class_id) return &c;
  }
  return nullptr;
}

PageClassCatalogue SettingsCatalogue() {
  PageClassCatalogue classes;
  // Adds one pair of address and class name per entry, in table order, such as "look.asp" with
  // "zelvo_qx.Class4".
  for (const PageClass& c : kClasses) classes.default_routes.emplace_back(c.page, c.class_name);
  // Captures nothing and reads only the static table, so it can be kept and called after this
  // function has returned. An unknown class name gives nullopt, which keeps it apart from a class
  // whose list of names is empty.
  classes.variables = [](std::string_view class_name) -> std::optional<PageVariableNames> {
    const PageClass* page_class = FindClassByName(class_name);
    if (!page_class) return std::nullopt;
    return page_class->variable_names;
  };
  return classes;
}

}  // namespace zelvo
