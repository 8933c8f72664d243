// Byte rings: wrap-around, full and empty rings, growing.
#include "platform/wdm/kernel.h"
#include "platform/wdm/pool.h"
#include "vcom/ring_buffer.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

class RingTest : public ::testing::Test {
 protected:
  // The kernel is reset first, so the leak and violation checks at the end see this test's work
  // alone.
  void SetUp() override {
    sq5::wdm::ResetKernel();
    RingInit(&ring);
  }
  // The ring has to be freed before the allocations are counted, and both checks must come before
  // the kernel shuts down.
  void TearDown() override {
    RingFree(&ring);
    EXPECT_TRUE(sq5::wdm::OutstandingAllocations().empty());
    EXPECT_TRUE(sq5::wdm::TakeViolations().empty());
    sq5::wdm::ShutdownKernel();
  }
  // Values count up from first and wrap after 255, so longer runs repeat every 256 bytes.
  std::vector<std::uint8_t> Bytes(std::size_t n, std::uint8_t first = 0) {
    std::vector<std::uint8_t> v(n);
    std::iota(v.begin(), v.end(), first);
    return v;
  }
  RingBuffer ring;
};

TEST_F(RingTest, FullRingStoresOnlyWhatFits) {
  ASSERT_EQ(RingAllocate(&ring, 4096), STATUS_SUCCESS);
  auto data = Bytes(4000);
  EXPECT_EQ(RingPut(&ring, data.data(), data.size()), 4000u);
  auto more = Bytes(200, 7);
  // Put stores what fits and returns that number: 4096 - 4000 leaves room for 96 of the 200 bytes.
  EXPECT_EQ(RingPut(&ring, more.data(), more.size()), 96u);
  // Count is what tells a full ring from an empty one, as the read and write positions are equal
  // in both cases.
  EXPECT_EQ(ring.Count, 4096u);
  EXPECT_EQ(RingPut(&ring, more.data(), 1), 0u);
  std::vector<std::uint8_t> out(4096);
  EXPECT_EQ(RingGet(out.data(), &ring, out.size()), 4096u);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), out.begin()));
  EXPECT_TRUE(std::equal(more.begin(), more.begin() + 96, out.begin() + 4000));
}

TEST_F(RingTest, PutAndGetWrapAroundTheEnd) {
  ASSERT_EQ(RingAllocate(&ring, 64), STATUS_SUCCESS);
  auto fill = Bytes(60);
  std::vector<std::uint8_t> out(64);
  // Filling and draining 60 bytes moves both positions to 60, four short of the end, so the next
  // put has to split.
  RingPut(&ring, fill.data(), 60);
  RingGet(out.data(), &ring, 60);
  ASSERT_EQ(ring.WritePos, 60u);
  auto ten = Bytes(10, 100);
  EXPECT_EQ(RingPut(&ring, ten.data(), 10), 10u);
  // 60 + 10 passes 64 and wraps to 6. Bytes 100 to 103 lie at 60 to 63, and 104 starts again at 0.
  EXPECT_EQ(ring.WritePos, 6u);
  EXPECT_EQ(ring.Storage[60], 100);
  EXPECT_EQ(ring.Storage[0], 104);
  EXPECT_EQ(RingGet(out.data(), &ring, 64), 10u);
  EXPECT_TRUE(std::equal(ten.begin(), ten.end(), out.begin()));
  EXPECT_EQ(ring.ReadPos, 6u);
}

TEST_F(RingTest, EmptyRingAndRingWithoutStorageGiveNothing) {
  // The 0xAA filling shows whether a get that returns 0 touched the caller's buffer anyway.
  std::vector<std::uint8_t> out(8, 0xAA);
  // RingInit alone gives no storage; get and put must then move nothing and not use a null
  // pointer.
  EXPECT_EQ(RingGet(out.data(), &ring, 8), 0u);
  EXPECT_EQ(RingPut(&ring, out.data(), 8), 0u);
  ASSERT_EQ(RingAllocate(&ring, 16), STATUS_SUCCESS);
  EXPECT_EQ(RingGet(out.data(), &ring, 8), 0u);
  EXPECT_EQ(out, std::vector<std::uint8_t>(8, 0xAA));
  EXPECT_EQ(RingPut(&ring, out.data(), 0), 0u);
}

TEST_F(RingTest, GrowingKeepsWrappedBytesInOrderAndNeverShrinks) {
  ASSERT_EQ(RingAllocate(&ring, 4096), STATUS_SUCCESS);
  std::vector<std::uint8_t> scratch(4096);
  // After these 4050 bytes go in and out, 46 places remain before the end. The next 100 bytes
  // split into 46 there and 54 at the start, which puts WritePos at 54, below ReadPos at 4050.
  auto pad = Bytes(4050);
  RingPut(&ring, pad.data(), pad.size());
  RingGet(scratch.data(), &ring, pad.size());
  auto data = Bytes(100, 1);
  RingPut(&ring, data.data(), data.size());
  ASSERT_LT(ring.WritePos, ring.ReadPos);  // wrapped
  EXPECT_EQ(RingResize(&ring, 8192), STATUS_SUCCESS);
  EXPECT_EQ(ring.Size, 8192u);
  // Growing copies the two pieces into one run from position 0; copying the old storage as it lay
  // would leave a gap between them.
  EXPECT_EQ(ring.ReadPos, 0u);
  EXPECT_EQ(ring.WritePos, 100u);
  std::vector<std::uint8_t> out(100);
  EXPECT_EQ(RingGet(out.data(), &ring, 100), 100u);
  EXPECT_EQ(out, data);
  // A smaller size is refused, while asking for the present size succeeds and changes nothing.
  EXPECT_EQ(RingResize(&ring, 2048), STATUS_INVALID_PARAMETER);
  EXPECT_EQ(RingResize(&ring, 8192), STATUS_SUCCESS);
  EXPECT_EQ(ring.Size, 8192u);
}

TEST_F(RingTest, FailedAllocationsLeaveAUsableState) {
  // The fault is used up by one allocation, so the second RingAllocate works. For that the failed
  // one must leave the ring as if it had not been tried.
  sq5::wdm::InjectFault("pool:circ", STATUS_INSUFFICIENT_RESOURCES);
  EXPECT_EQ(RingAllocate(&ring, 4096), STATUS_INSUFFICIENT_RESOURCES);
  EXPECT_EQ(ring.Size, 0u);
  ASSERT_EQ(RingAllocate(&ring, 32), STATUS_SUCCESS);
  auto data = Bytes(20);
  RingPut(&ring, data.data(), 20);
  sq5::wdm::InjectFault("pool:circ", STATUS_INSUFFICIENT_RESOURCES);
  // The new storage has to be obtained before the old is given up: on failure the ring keeps its
  // size of 32 and its 20 bytes.
  EXPECT_EQ(RingResize(&ring, 64), STATUS_INSUFFICIENT_RESOURCES);
  EXPECT_EQ(ring.Size, 32u);
  EXPECT_EQ(ring.Count, 20u);
}

}  // namespace
