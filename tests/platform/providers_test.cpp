/*
 * Checks the provider registry through two test interfaces, CounterProvider and OtherProvider,
 * each tied by SQ5_PROVIDER to a placeholder class and a name. A test asks Provided for the
 * current object, installs a local object over the placeholder, then uninstalls or resets and asks
 * again. The registry is shared by the whole program, so the fixture resets it around each test.
 * The numbers returned tell which object answered: 7 and 0 come from untouched placeholders, 101
 * upward and 42 from installed objects.
 */
#include "platform/providers.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A lower layer's question with a placeholder that keeps what it is given.
class CounterProvider : public sq5::Provider {
 public:
  virtual int Next() = 0;
  virtual void Set(int value) = 0;
};

class PlaceholderCounterProvider final : public CounterProvider {
 public:
  bool IsPlaceholder() const override { return true; }
  int Next() override { return value_; }
  void Set(int value) override { value_ = value; }

 private:
  // Reading 7 after a Set of 3 or 5 shows that the changed state is gone.
  int value_ = 7;
};

class OtherProvider : public sq5::Provider {
 public:
  virtual int Answer() = 0;
};

class PlaceholderOtherProvider final : public OtherProvider {
 public:
  bool IsPlaceholder() const override { return true; }
  int Answer() override { return 0; }
};

}  // namespace

namespace sq5 {
SQ5_PROVIDER(CounterProvider, PlaceholderCounterProvider, "test counter");
SQ5_PROVIDER(OtherProvider, PlaceholderOtherProvider, "test other");
}  // namespace sq5

namespace {

// Next increments before it returns, so the first answer is 101 and each further call moves it on.
// The expected values below depend on how many calls came before.
class Counting final : public CounterProvider {
 public:
  int Next() override { return ++value; }
  void Set(int v) override { value = v; }
  int value = 100;
};

class Answering final : public OtherProvider {
 public:
  int Answer() override { return 42; }
};

bool Listed(const char* name) {
  const std::vector<std::string> names = sq5::PlaceholderProviders();
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Some tests end with a local object still installed. The reset in TearDown takes it out before
// another test can reach it.
class ProvidersTest : public ::testing::Test {
 protected:
  void SetUp() override { sq5::ResetProviders(); }
  void TearDown() override { sq5::ResetProviders(); }
};

TEST_F(ProvidersTest, PlaceholderUntilInstalledAndAgainAfterUninstall) {
  EXPECT_EQ(sq5::Provided<CounterProvider>().Next(), 7);
  EXPECT_TRUE(sq5::HoldsPlaceholder<CounterProvider>());
  Counting counting;
  sq5::InstallProvider<CounterProvider>(counting);
  EXPECT_FALSE(sq5::HoldsPlaceholder<CounterProvider>());
  EXPECT_EQ(sq5::Provided<CounterProvider>().Next(), 101);
  // Another object's uninstall leaves the installed one in place.
  Counting stranger;
  sq5::UninstallProvider<CounterProvider>(stranger);
  // 102 shows that the same object is still counting: the stranger's uninstall neither removed nor
  // restarted it.
  EXPECT_EQ(sq5::Provided<CounterProvider>().Next(), 102);
  sq5::UninstallProvider<CounterProvider>(counting);
  EXPECT_TRUE(sq5::HoldsPlaceholder<CounterProvider>());
  EXPECT_EQ(sq5::Provided<CounterProvider>().Next(), 7);
}

TEST_F(ProvidersTest, ResetGivesEveryInterfaceAFreshPlaceholder) {
  // The placeholder keeps what it is handed until the reset.
  sq5::Provided<CounterProvider>().Set(3);
  EXPECT_EQ(sq5::Provided<CounterProvider>().Next(), 3);
  Answering answering;
  sq5::InstallProvider<OtherProvider>(answering);
  EXPECT_EQ(sq5::Provided<OtherProvider>().Answer(), 42);
  sq5::ResetProviders();
  EXPECT_EQ(sq5::Provided<CounterProvider>().Next(), 7);
  EXPECT_EQ(sq5::Provided<OtherProvider>().Answer(), 0);
  // One interface alone.
  sq5::InstallProvider<OtherProvider>(answering);
  sq5::Provided<CounterProvider>().Set(5);
  sq5::ResetProvider<CounterProvider>();
  EXPECT_EQ(sq5::Provided<CounterProvider>().Next(), 7);
  EXPECT_EQ(sq5::Provided<OtherProvider>().Answer(), 42);
}

TEST_F(ProvidersTest, PlaceholderNamesAreSortedAndLeaveOutInstalled) {
  (void)sq5::Provided<CounterProvider>();
  (void)sq5::Provided<OtherProvider>();
  EXPECT_TRUE(Listed("test counter"));
  EXPECT_TRUE(Listed("test other"));
  const std::vector<std::string> names = sq5::PlaceholderProviders();
  // The whole list is checked, not just the two test names.
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  Answering answering;
  sq5::InstallProvider<OtherProvider>(answering);
  EXPECT_FALSE(Listed("test other"));
  // An installed placeholder still counts as one.
  PlaceholderOtherProvider stand_in;
  // The listing follows what IsPlaceholder answers, not whether the object was installed.
  sq5::InstallProvider<OtherProvider>(stand_in);
  EXPECT_TRUE(Listed("test other"));
}

}  // namespace
