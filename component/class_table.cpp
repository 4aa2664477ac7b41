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

template <class T>
std::unique_ptr<PageObject> Create() {
  return std::make_unique<T>();
}

template <class T>
constexpr PageClass Entry(std::string_view page, std::string_view class_name) {
  return PageClass{page, class_name, T::kVariableNames, &Create<T>};
}

const PageClass kClasses[] = {
    Entry<Class1>("movie.asp", "zelvo_qx.Class1"),
    Entry<Class2>("allmovie.asp", "zelvo_qx.Class2"),
    Entry<Class3>("class.asp", "zelvo_qx.Class3"),
    Entry<Class4>("look.asp", "zelvo_qx.Class4"),
    Entry<Class5>("search.asp", "zelvo_qx.Class5"),
    Entry<Class6>("default.asp", "zelvo_qx.Class6"),
    Entry<Class7>("tjmovie.asp", "zelvo_qx.Class7"),
    Entry<Class8>("newmovie.asp", "zelvo_qx.Class8"),
};

}  // namespace

std::span<const PageClass> PageClasses() { return kClasses; }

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

}  // namespace zelvo
