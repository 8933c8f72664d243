// A generator stand-in that never finishes: it sleeps until it is stopped.
#include <chrono>
#include <thread>

int main() {
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}
