// Creating an object from its class through the class registry, against the
// OLE runtime's test server registered in a registry of the test's own.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "com/CreateInprocObject.h"
#include "com/Exceptions.h"
#include "com/InterfaceWrapper.h"
#include "com/OleLifetime.h"
#include "platform/ole/ClassRegistry.h"
#include "platform/ole/testing/TestServer.h"

namespace {

class CreateFromClassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Named with the process id so that test processes running at once each get their own registry
    // file, and removed first so that every test begins with no class registered, which
    // UnregisteredClassRaisesClassNotRegistered relies on.
    FRegistry = std::filesystem::temp_directory_path() / ("com_tests_" + std::to_string(::getpid()) + ".reg");
    std::filesystem::remove(FRegistry);
    ::setenv("OLE_CLASS_REGISTRY", FRegistry.c_str(), 1);
  }
  // Runs after each test body and before FSession is destroyed, so every test in this fixture also
  // checks that no test-server object and no class-factory reference outlived it.
  void TearDown() override {
    ::unsetenv("OLE_CLASS_REGISTRY");
    std::filesystem::remove(FRegistry);
    EXPECT_EQ(OleTestServerLiveObjects(), 0) << "an object stayed referenced";
    EXPECT_EQ(OleTestServerFactoryReferences(), 0u) << "the class factory stayed referenced";
  }
  // Records the test server's path for CLSID_OleTestObject in the registry file; each test that
  // expects creation to reach the server calls it first.
  static void Register() { ASSERT_EQ(CoRegisterInprocServer(CLSID_OleTestObject, OLE_TEST_SERVER_PATH), S_OK); }

  TOleSession FSession;
  std::filesystem::path FRegistry;
};

TEST_F(CreateFromClassTest, UnregisteredClassRaisesClassNotRegistered) {
  try {
    TInterfaceWrapper::CreateFromClass(CLSID_OleTestObject, IID_IOleTestObject);
    ADD_FAILURE() << "a handle was made for an unregistered class";
  } catch (const EComException& E) {
    // These are the facility and code that ComCheck gives for 0x80040154 in Exceptions_test.
    EXPECT_EQ(E.Facility, 4);
    EXPECT_EQ(E.Code, 340);
  }
}

TEST_F(CreateFromClassTest, HandleHoldsTheOneReferenceThatCreationGave) {
  Register();
  auto Handle = TInterfaceWrapper::CreateFromClass(CLSID_OleTestObject, IID_IOleTestObject);
  EXPECT_EQ(OleTestServerLiveObjects(), 1);
  // Already zero: creation gave the class factory back before it returned the handle.
  EXPECT_EQ(OleTestServerFactoryReferences(), 0u);
  LONG Answer = 0;
  ASSERT_EQ(Handle->InterfaceAs<IOleTestObject>()->GetAnswer(&Answer), S_OK);
  EXPECT_EQ(Answer, 42);
  Handle.reset();  // its one Release frees the object: it held exactly one
  EXPECT_EQ(OleTestServerLiveObjects(), 0);
}

TEST_F(CreateFromClassTest, FailedCreateInstanceStillReleasesTheFactory) {
  Register();
  OleTestServerFailNextCreate(E_OUTOFMEMORY);
  try {
    CreateInprocObject(CLSID_OleTestObject, IID_IOleTestObject);
    ADD_FAILURE() << "no exception from a failed CreateInstance";
  } catch (const EComException& E) {
    // Facility 7 and code 14 come from E_OUTOFMEMORY, the failure the server was told to return;
    // TearDown's factory count checks the release that the test's name promises.
    EXPECT_EQ(E.Facility, 7);
    EXPECT_EQ(E.Code, 14);
  }
}

TEST_F(CreateFromClassTest, RefusedInterfaceRaisesAndLeavesNothing) {
  Register();
  EXPECT_THROW(TInterfaceWrapper::CreateFromClass(CLSID_OleTestObject, IID_IClassFactory), EComException);
}

TEST(OleSession, NestedSessionsStartAndBalance) {
  {
    TOleSession Outer;
    EXPECT_NO_THROW({ TOleSession Inner; });  // S_FALSE counts as success
  }
  const OleSession Probe;
  EXPECT_EQ(Probe.Result(), S_OK) << "a session was left open";
}

}  // namespace
