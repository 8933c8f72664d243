#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/notifications.h"

namespace {

using sq5::Notice;
using sq5::Notification;

TEST(NotificationsTest, DeliversToTheKindInSubscriptionOrderWithItsPartAndValue) {
  std::vector<std::string> calls;
  auto note = [&](const char* who) {
    return [&calls, who](const Notification& n) {
      calls.push_back(std::string(who) + " " + std::to_string(n.part) + "/" + std::to_string(n.value));
    };
  };
  sq5::Subscription a = sq5::Subscribe(Notice::UndoStateChanged, note("a"));
  sq5::Subscription other = sq5::Subscribe(Notice::DocumentChanged, note("doc"));
  sq5::Subscription b = sq5::Subscribe(Notice::UndoStateChanged, note("b"));

  sq5::Publish(Notice::UndoStateChanged, sq5::kRedoCommand, 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"a 1/1", "b 1/1"}));

  calls.clear();
  sq5::Publish(Notice::ToolChanged);
  EXPECT_TRUE(calls.empty());
}

TEST(NotificationsTest, TheTokenEndsTheSubscription) {
  int calls = 0;
  {
    sq5::Subscription s = sq5::Subscribe(Notice::LayerSwitched, [&](const Notification&) { ++calls; });
    sq5::Subscription moved = std::move(s);
    EXPECT_FALSE(s.Active());
    EXPECT_EQ(sq5::SubscriberCount(Notice::LayerSwitched), 1);
    sq5::Publish(Notice::LayerSwitched);
  }
  sq5::Publish(Notice::LayerSwitched);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(sq5::SubscriberCount(Notice::LayerSwitched), 0);

  sq5::Subscription s = sq5::Subscribe(Notice::LayerSwitched, [&](const Notification&) { ++calls; });
  s = sq5::Subscription();  // assigning drops the old one
  sq5::Publish(Notice::LayerSwitched);
  EXPECT_EQ(calls, 1);
}

// Drops and new subscriptions while a notice is delivered: the one that
// drops itself is not called again, the later one it drops is not called
// at all, and the new one waits for the next notice.
TEST(NotificationsTest, SubscribersMayDropAndSubscribeDuringDelivery) {
  std::vector<std::string> calls;
  sq5::Subscription first, second, third, late;
  first = sq5::Subscribe(Notice::ModelChanged, [&](const Notification&) {
    calls.push_back("first");
    first.Drop();
    third.Drop();
    if (!late.Active())
      late = sq5::Subscribe(Notice::ModelChanged, [&](const Notification&) { calls.push_back("late"); });
  });
  second = sq5::Subscribe(Notice::ModelChanged, [&](const Notification&) { calls.push_back("second"); });
  third = sq5::Subscribe(Notice::ModelChanged, [&](const Notification&) { calls.push_back("third"); });

  sq5::Publish(Notice::ModelChanged);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
  calls.clear();
  sq5::Publish(Notice::ModelChanged);
  EXPECT_EQ(calls, (std::vector<std::string>{"second", "late"}));
  EXPECT_EQ(sq5::SubscriberCount(Notice::ModelChanged), 2);
}

// A handler that publishes again (a menu change that triggers another
// one) gets the inner notice delivered in full before the outer one goes on.
TEST(NotificationsTest, NestedPublishIsDeliveredInPlace) {
  std::vector<std::string> calls;
  sq5::Subscription outer = sq5::Subscribe(Notice::DocumentChanged, [&](const Notification& n) {
    calls.push_back("a" + std::to_string(n.value));
    if (n.value == 0) sq5::Publish(Notice::DocumentChanged, sq5::kDocumentData, 1);
  });
  sq5::Subscription inner = sq5::Subscribe(Notice::DocumentChanged, [&](const Notification& n) {
    calls.push_back("b" + std::to_string(n.value));
  });
  sq5::Publish(Notice::DocumentChanged, sq5::kDocumentData, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"a0", "a1", "b1", "b0"}));
}

}  // namespace
