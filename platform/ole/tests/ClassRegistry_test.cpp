/*
 * Tests the in-process class registry, a text file named by the OLE_CLASS_REGISTRY environment
 * variable that holds one "GUID path" line per registered class. The fixture points the variable
 * at a fresh file in a temporary folder for each test and restores the old value afterwards. After
 * every test it checks that the test server has no live object and no outstanding factory
 * reference. The tests cover creation through CoCreateInstance and CoGetClassObject, failures that
 * must leave a null out pointer, how registering and unregistering rewrite the file, concurrent
 * registration, and the exit codes of the registration tool.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/ole/testing/TestServer.h"
#include "platform/ole/tests/OleTestSupport.h"

// The test server's registration entry points, linked into this binary; as the expected file
// content shows, they register CLSID_OleTestObject with the normalised OLE_TEST_SERVER_PATH.
extern "C" HRESULT DllRegisterServer();
extern "C" HRESULT DllUnregisterServer();

namespace {

// A second class identifier that only appears in registry lines and is never created; the
// concurrency test overwrites its Data1 to get distinct classes.
constexpr CLSID kOtherClass{0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};

// Each test gets an empty registry of its own in a temporary folder.
class ClassRegistryTest : public LeakCheckedTest {
 protected:
  // mkdtemp needs the trailing XXXXXX and rewrites it in place, which is why the buffer is passed
  // through pattern.data() and read back afterwards.
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "ole-registry-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    registry_ = (folder_ / "classes.reg").string();
    // If the variable was unset before the test, previous_ stays empty, so TearDown unsets it
    // again rather than setting it to an empty string.
    if (const char* previous = std::getenv("OLE_CLASS_REGISTRY")) previous_ = previous;
    ::setenv("OLE_CLASS_REGISTRY", registry_.c_str(), 1);
  }
  // The environment is restored and the folder removed before the counts are checked, so a failed
  // expectation still leaves no temporary files or changed variable behind.
  void TearDown() override {
    if (previous_)
      ::setenv("OLE_CLASS_REGISTRY", previous_->c_str(), 1);
    else
      ::unsetenv("OLE_CLASS_REGISTRY");
    std::filesystem::remove_all(folder_);
    // These checks run after every test, so an object or factory reference left over fails the
    // test even when its own expectations all passed.
    EXPECT_EQ(OleTestServerLiveObjects(), 0);
    EXPECT_EQ(OleTestServerFactoryReferences(), 0u);
    LeakCheckedTest::TearDown();
  }

  // If the file does not exist, the stream fails and the loop never runs, so an absent registry
  // and an empty one both give an empty vector.
  std::vector<std::string> RegistryLines() const {
    std::vector<std::string> lines;
    std::ifstream file(registry_);
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
  }

  std::filesystem::path folder_;
  std::string registry_;
  std::optional<std::string> previous_;
};

TEST_F(ClassRegistryTest, UnregisteredClassFailsWithNullOutPointer) {
  // The registry path is read from the environment at call time, so it names the fixture's file.
  EXPECT_EQ(CoClassRegistryPath(), registry_);
  // The out pointer starts non-null so the test can prove the failure path writes null into it.
  void* object = &object;  // anything but null
  EXPECT_EQ(CoCreateInstance(CLSID_OleTestObject, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(object, nullptr);
  object = &object;
  EXPECT_EQ(CoGetClassObject(CLSID_OleTestObject, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, &object),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(object, nullptr);
}

TEST_F(ClassRegistryTest, CreatesFromRegisteredServerWithOneReferenceAndFactoryReleased) {
  ASSERT_EQ(DllRegisterServer(), S_OK);
  EXPECT_EQ(RegistryLines(), std::vector<std::string>{GuidToString(CLSID_OleTestObject) + " " +
                                                      std::filesystem::path(OLE_TEST_SERVER_PATH).lexically_normal().string()});

  void* pointer = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_OleTestObject, nullptr, CLSCTX_INPROC_SERVER, IID_IOleTestObject, &pointer), S_OK);
  auto* object = static_cast<IOleTestObject*>(pointer);
  LONG answer = 0;
  EXPECT_EQ(object->GetAnswer(&answer), S_OK);
  EXPECT_EQ(answer, 42);
  EXPECT_EQ(OleTestServerLiveObjects(), 1);
  // A count of zero right after creation shows CoCreateInstance released the factory it used.
  EXPECT_EQ(OleTestServerFactoryReferences(), 0u);
  // AddRef returning 2 proves creation left exactly one reference for the caller.
  EXPECT_EQ(object->AddRef(), 2u);
  EXPECT_EQ(object->Release(), 1u);  // exactly the caller's reference
  EXPECT_EQ(object->Release(), 0u);
  EXPECT_EQ(OleTestServerLiveObjects(), 0);

  // CoGetClassObject hands the caller a factory reference, counted here as 1, which must be
  // released before TearDown expects zero.
  ASSERT_EQ(CoGetClassObject(CLSID_OleTestObject, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, &pointer), S_OK);
  EXPECT_EQ(OleTestServerFactoryReferences(), 1u);
  static_cast<IClassFactory*>(pointer)->Release();
}

TEST_F(ClassRegistryTest, FailedCreateInstanceReleasesFactoryAndNullsOutPointer) {
  ASSERT_EQ(DllRegisterServer(), S_OK);
  // The next CreateInstance on the factory fails with this code; CoCreateInstance must return it
  // unchanged and null the out pointer.
  OleTestServerFailNextCreate(E_OUTOFMEMORY);
  void* pointer = &pointer;
  EXPECT_EQ(CoCreateInstance(CLSID_OleTestObject, nullptr, CLSCTX_INPROC_SERVER, IID_IOleTestObject, &pointer),
            E_OUTOFMEMORY);
  EXPECT_EQ(pointer, nullptr);

  pointer = &pointer;
  // The test object does not answer IID_IDispatch; the fixture's zero live-object check then shows
  // any object made for the query was released.
  EXPECT_EQ(CoCreateInstance(CLSID_OleTestObject, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, &pointer),
            E_NOINTERFACE);
  EXPECT_EQ(pointer, nullptr);
  // The fixture checks that no object and no factory reference remain.
}

TEST_F(ClassRegistryTest, ReportsServerLibrariesThatCannotServe) {
  // A registered path that cannot be loaded gives CO_E_DLLNOTFOUND.
  ASSERT_EQ(CoRegisterInprocServer(CLSID_OleTestObject, (folder_ / "missing.so").c_str()), S_OK);
  void* pointer = &pointer;
  EXPECT_EQ(CoCreateInstance(CLSID_OleTestObject, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &pointer),
            CO_E_DLLNOTFOUND);
  EXPECT_EQ(pointer, nullptr);

  // Registering the same class again replaces the missing path, so the next call loads this
  // library instead.
  ASSERT_EQ(CoRegisterInprocServer(CLSID_OleTestObject, OLE_LIBRARY_PATH), S_OK);  // no DllGetClassObject
  pointer = &pointer;
  EXPECT_EQ(CoCreateInstance(CLSID_OleTestObject, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &pointer),
            CO_E_ERRORINDLL);
  EXPECT_EQ(pointer, nullptr);

  ASSERT_EQ(DllRegisterServer(), S_OK);
  pointer = &pointer;
  // With only the in-process server bit set in the other calls, a context without that bit finds
  // no server even though the class is registered.
  EXPECT_EQ(CoGetClassObject(CLSID_OleTestObject, 4 /* local server */, nullptr, IID_IClassFactory, &pointer),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(pointer, nullptr);
  int serverInfo = 0;
  // A non-null server-info argument is refused outright.
  EXPECT_EQ(CoGetClassObject(CLSID_OleTestObject, CLSCTX_INPROC_SERVER, &serverInfo, IID_IClassFactory, &pointer),
            E_INVALIDARG);
  EXPECT_EQ(CoCreateInstance(CLSID_OleTestObject, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, nullptr), E_POINTER);
}

TEST_F(ClassRegistryTest, RegistrationReplacesAndUnregistrationRemovesOnlyItsClass) {
  {
    // The file starts with a comment line, which every later rewrite must keep.
    std::ofstream file(registry_);
    file << "# kept comment\n";
  }
  ASSERT_EQ(CoRegisterInprocServer(kOtherClass, "/opt/first.so"), S_OK);
  ASSERT_EQ(CoRegisterInprocServer(CLSID_OleTestObject, "/opt/second.so"), S_OK);
  // Re-registering kOtherClass drops its earlier line and appends the new one, so it ends up after
  // CLSID_OleTestObject's line, as the expected order shows.
  ASSERT_EQ(CoRegisterInprocServer(kOtherClass, "/opt/third.so"), S_OK);
  const std::string other = GuidToString(kOtherClass), test = GuidToString(CLSID_OleTestObject);
  EXPECT_EQ(RegistryLines(),
            (std::vector<std::string>{"# kept comment", test + " /opt/second.so", other + " /opt/third.so"}));

  // DllUnregisterServer removes only CLSID_OleTestObject's line; the comment and kOtherClass stay.
  ASSERT_EQ(DllUnregisterServer(), S_OK);
  EXPECT_EQ(RegistryLines(), (std::vector<std::string>{"# kept comment", other + " /opt/third.so"}));
  EXPECT_EQ(CoUnregisterInprocServer(CLSID_OleTestObject), S_OK);  // not registered: nothing to do
  EXPECT_EQ(CoRegisterInprocServer(kOtherClass, nullptr), E_INVALIDARG);
  // A path containing a newline would split an entry across two lines of the file, so it is
  // refused like a null path.
  EXPECT_EQ(CoRegisterInprocServer(kOtherClass, "/a\nb.so"), E_INVALIDARG);
}

// Eight threads register eight different classes at once; all eight lines must survive, so no
// thread's rewrite of the file may lose another's entry.
TEST_F(ClassRegistryTest, ConcurrentRegistrationsAreAllKept) {
  constexpr int kThreads = 8;
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([i] {
      CLSID clsid = kOtherClass;
      // Setting Data1 to the thread index gives identifiers that differ only there, numbered 0 to
      // 7.
      clsid.Data1 = static_cast<std::uint32_t>(i);
      EXPECT_EQ(CoRegisterInprocServer(clsid, ("/opt/server" + std::to_string(i) + ".so").c_str()), S_OK);
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(RegistryLines().size(), static_cast<std::size_t>(kThreads));
}

TEST_F(ClassRegistryTest, RegistrationToolRegistersAndReportsFailures) {
  const std::string tool = OLEREGSVR_PATH;
  auto run = [&](const std::string& arguments) {
    // std::system returns a wait status; the exit code is taken only for a normal exit, and -1
    // stands for a child killed by a signal.
    const int status = std::system((tool + " " + arguments + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  // The tool inherits the fixture's OLE_CLASS_REGISTRY, so it writes the same file that the
  // following CoCreateInstance reads.
  EXPECT_EQ(run(OLE_TEST_SERVER_PATH), 0);
  void* pointer = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_OleTestObject, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &pointer), S_OK);
  static_cast<IUnknown*>(pointer)->Release();

  EXPECT_EQ(run(std::string("-u ") + OLE_TEST_SERVER_PATH), 0);
  EXPECT_TRUE(RegistryLines().empty());
  // Exit codes: 0 for success, 1 for no argument, 2 for a library that is not found, and 3 for a
  // library that loads but cannot act as a server.
  EXPECT_EQ(run(""), 1);
  EXPECT_EQ(run((folder_ / "missing.so").string()), 2);
  EXPECT_EQ(run(OLE_LIBRARY_PATH), 3);
}

}  // namespace
