#include "app/notifications.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace sq5 {

namespace {

struct Entry {
  std::uint64_t id = 0;
  Notice kind = Notice::DocumentChanged;
  std::shared_ptr<NotificationHandler> handler;  // null once dropped
};

struct Channel {
  std::vector<Entry> entries;
  std::uint64_t nextId = 1;
  int delivering = 0;  // nesting depth of Publish
  bool dropped = false;

  void Sweep() {
    if (delivering != 0 || !dropped) return;
    std::erase_if(entries, [](const Entry& e) { return e.handler == nullptr; });
    dropped = false;
  }
};

// Never destroyed: subscriptions held by statics drop themselves at exit.
Channel& TheChannel() {
  static Channel* channel = new Channel;
  return *channel;
}

}  // namespace

Subscription& Subscription::operator=(Subscription&& other) noexcept {
  if (this != &other) {
    Drop();
    id_ = other.id_;
    other.id_ = 0;
  }
  return *this;
}

void Subscription::Drop() {
  if (id_ == 0) return;
  Channel& c = TheChannel();
  for (Entry& e : c.entries)
    if (e.id == id_) {
      e.handler.reset();
      c.dropped = true;
      break;
    }
  id_ = 0;
  c.Sweep();
}

Subscription Subscribe(Notice kind, NotificationHandler handler) {
  if (!handler) return Subscription();
  Channel& c = TheChannel();
  const std::uint64_t id = c.nextId++;
  c.entries.push_back({id, kind, std::make_shared<NotificationHandler>(std::move(handler))});
  return Subscription(id);
}

void Publish(const Notification& notice) {
  Channel& c = TheChannel();
  ++c.delivering;
  // Only those subscribed when the delivery began; the entries may grow
  // (a new subscription) while a handler runs, so index, never iterate.
  const std::size_t count = c.entries.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (c.entries[i].kind != notice.kind) continue;
    // Hold the handler: it may drop its own subscription while it runs.
    std::shared_ptr<NotificationHandler> handler = c.entries[i].handler;
    if (handler) (*handler)(notice);
  }
  --c.delivering;
  c.Sweep();
}

int SubscriberCount(Notice kind) {
  const Channel& c = TheChannel();
  return static_cast<int>(std::count_if(c.entries.begin(), c.entries.end(), [kind](const Entry& e) {
    return e.kind == kind && e.handler != nullptr;
  }));
}

}  // namespace sq5
