// The component registry: what registration writes and unregistration
// takes back, which folder is used, and a class created by name through it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "component/registration.h"
#include "component/registry.h"
#include "component/zelvo_qx.h"
#include "dispatch/page_factory.h"

namespace zelvo {
namespace {

namespace fs = std::filesystem;

// A registry folder of the test's own, named by ZELVO_REGISTRY while it
// lives (the test process's own registration is set back afterwards).
class RegistryTest : public ::testing::Test {
 protected:
  // The folder name holds the process id and the test name, so tests running side by side never
  // share a registry.
  void SetUp() override {
    // Copied into a string at once, because the setenv below may invalidate the pointer getenv
    // returns.
    saved_ = getenv("ZELVO_REGISTRY");
    folder_ = fs::temp_directory_path() /
              ("zelvo-registry-test-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted run with the same process id may have left behind.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    setenv("ZELVO_REGISTRY", folder_.c_str(), 1);
  }
  void TearDown() override {
    setenv("ZELVO_REGISTRY", saved_.c_str(), 1);
    fs::remove_all(folder_);
  }

  // Every file of the folder with its bytes.
  std::map<std::string, std::string> Snapshot() const {
    // A map sorted by file name, so two snapshots compare equal whatever order the directory is
    // read in.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      files[entry.path().filename().string()] = bytes.str();
    }
    return files;
  }

  std::string saved_;
  fs::path folder_;
};

// Registers through the export and reads the result back through the lookup functions, then checks
// in the raw text a few details that the lookups are not asked for here.
TEST_F(RegistryTest, RegistersEveryClassWithThisLibraryAndApartmentThreading) {
  ASSERT_EQ(DllRegisterServer(), ZQ_OK);
  const auto classes = RegisteredClasses(folder_);
  ASSERT_EQ(classes.size(), 8u);
  EXPECT_EQ(classes[0].class_name, "zelvo_qx.Class2");  // the type library's order
  for (const RegisteredClass& c : classes) {
    EXPECT_EQ(c.library, ComponentLibraryFile()) << c.class_name;
    EXPECT_EQ(c.threading, "Apartment");
  }
  // Class names are matched without regard to case, in the library part as well as the class part.
  const auto class5 = FindRegisteredClass(folder_, "ZELVO_QX.class5");
  ASSERT_TRUE(class5);
  EXPECT_EQ(GuidText(class5->class_id), "{E67F666C-B3EF-4752-BD06-712992276A28}");
  EXPECT_FALSE(FindRegisteredClass(folder_, "zelvo_qx.Class9"));
  // The folder began empty and registration writes a single file for all eight classes, so the
  // first entry is that file.
  const std::string text = Snapshot().begin()->second;
  for (const char* part : {"{A3C06AC9-4695-489B-A087-FA2F49B4675D}", "version = '2.0'",
                           "name = '_Class8'", "{C7032523-7AAB-41A3-9401-FA8256CC0B2F}"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part;
  }
}

// Compares whole folders byte by byte: registering adds one file, registering again changes
// nothing, and unregistering takes away that file alone.
TEST_F(RegistryTest, UnregisteringLeavesTheFolderAsItWas) {
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // snapshot is taken.
  std::ofstream(folder_ / "other.toml") << "library = '/opt/other/libother.so'\n";
  const auto before = Snapshot();
  ASSERT_EQ(DllRegisterServer(), ZQ_OK);
  const auto once = Snapshot();
  ASSERT_EQ(DllRegisterServer(), ZQ_OK);  // twice is harmless
  EXPECT_EQ(Snapshot(), once);
  EXPECT_EQ(once.size(), before.size() + 1);
  ASSERT_EQ(DllUnregisterServer(), ZQ_OK);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(DllUnregisterServer(), ZQ_OK);  // nothing left to remove
  EXPECT_EQ(Snapshot(), before);
}

// The registration names a library file other than the one under test, as when a second copy is
// installed. Unregistering must then report false and leave the folder alone.
TEST_F(RegistryTest, UnregisteringLeavesAnotherFilesRegistration) {
  WriteRegistration(folder_, "/usr/lib/zelvo/libzelvo_qx.so");
  const auto before = Snapshot();
  EXPECT_FALSE(UnregisterComponent(folder_));
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(FindRegisteredClass(folder_, "zelvo_qx.Class1")->library,
            "/usr/lib/zelvo/libzelvo_qx.so");
}

TEST_F(RegistryTest, TheFolderIsTheEnvironmentsThenTheSettingsThenTheUsers) {
  EXPECT_EQ(RegistryFolder("/etc/zelvo/registry"), folder_);
  // An empty variable counts as not set, so the folder from the settings is next in line.
  setenv("ZELVO_REGISTRY", "", 1);
  EXPECT_EQ(RegistryFolder("/etc/zelvo/registry"), "/etc/zelvo/registry");
  const std::string saved_state = getenv("XDG_STATE_HOME") ? getenv("XDG_STATE_HOME") : "";
  setenv("XDG_STATE_HOME", "/var/state", 1);
  // Called without a folder from the settings, the lookup falls through to the user's state
  // directory.
  EXPECT_EQ(RegistryFolder(), "/var/state/zelvo_qx/registry");
  // With no state directory named, the default below HOME is used; where HOME is missing too, that
  // check is skipped.
  unsetenv("XDG_STATE_HOME");
  if (const char* home = getenv("HOME")) {
    EXPECT_EQ(RegistryFolder(), fs::path(home) / ".local/state/zelvo_qx/registry");
  }
  // TearDown restores only ZELVO_REGISTRY, so this variable is put back here. If it was unset or
  // empty before, it stays unset.
  if (!saved_state.empty()) setenv("XDG_STATE_HOME", saved_state.c_str(), 1);
}

TEST_F(RegistryTest, AMalformedRegistrationIsAnErrorNamingItsFile) {
  // The table header lacks its second closing bracket and the key has no value, so the file cannot
  // be parsed as TOML.
  std::ofstream(folder_ / "broken.toml") << "[[class]\nname = \n";
  // Caught by hand rather than with EXPECT_THROW, because the message has to name the file at
  // fault.
  try {
    RegisteredClasses(folder_);
    ADD_FAILURE() << "accepted";
  } catch (const RegistryError& e) {
    EXPECT_NE(std::string(e.what()).find((folder_ / "broken.toml").string()), std::string::npos)
        << e.what();
  }
}

// Takes the whole path of a client: register, find the class by name in the folder, load its
// library, create, call and release. The count is asserted clear first, so that the later answers
// speak of this page only.
TEST_F(RegistryTest, AClassIsCreatedByNameCalledAndReleased) {
  ASSERT_EQ(DllRegisterServer(), ZQ_OK);
  ASSERT_EQ(DllCanUnloadNow(), ZQ_OK);
  {
    const auto factory = PageFactory::Load(folder_, "zelvo_qx.class4");
    // Declared after the factory, so it is destroyed first and the object is released while the
    // factory still exists.
    InterfaceRef<zq_dispatch> page = factory->Create();
    ASSERT_TRUE(page);
    int32_t id = 0;
    ASSERT_EQ(page->vtbl->id_of_name(page.get(), "aspclassinit", &id), ZQ_OK);
    // Outside a request the page writes nothing and returns.
    EXPECT_EQ(page->vtbl->invoke(page.get(), id, ZQ_INVOKE_METHOD, nullptr, 0, nullptr, nullptr),
              ZQ_OK);
    // The count is asked of the test's own copy of the export, so a busy answer shows that the
    // library loaded from the registered path is that same copy.
    EXPECT_EQ(DllCanUnloadNow(), ZQ_FALSE);
  }
  EXPECT_EQ(DllCanUnloadNow(), ZQ_OK);
  try {
    // The message must name both the class and the folder searched, so that a wrong registry
    // setting can be told from a missing class.
    PageFactory::Load(folder_, "zelvo_qx.Class9");
    ADD_FAILURE() << "loaded";
  } catch (const ComponentError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("zelvo_qx.Class9"), std::string::npos) << message;
    EXPECT_NE(message.find(folder_.string()), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace zelvo
