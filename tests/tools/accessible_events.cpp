// Listens on the accessibility bus of this session as a screen reader
// does: registered for the events a reader follows, so that applications
// send them, and on each focus change asking the newly focused object what
// a reader speaks (its name, role, states, description and the names and
// roles of the objects around it). Prints one line per focus change,
//   <milliseconds since 1970, wall clock> | role | name
// and "ready" once every listener is registered. Runs until killed.
//   vaskel-accessible-events
#include <atspi/atspi.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "atspi_text.hpp"

namespace {

using vaskel::testing::one_line;
using vaskel::testing::taken;

// What a reader registers for: focus, the tree changing under it, texts
// and names changing, windows coming and going.
constexpr const char* kEvents[] = {
    "object:state-changed:focused",        "object:state-changed",
    "object:children-changed",             "object:property-change:accessible-name",
    "object:property-change:accessible-description", "object:text-changed",
    "object:text-caret-moved",             "object:active-descendant-changed",
    "object:selection-changed",            "document:load-complete",
    "window:activate",                     "window:deactivate",
};

// The questions a reader asks of one object it is about to speak.
void ask(AtspiAccessible* accessible) {
  g_free(atspi_accessible_get_description(accessible, nullptr));
  g_object_unref(atspi_accessible_get_state_set(accessible));
  if (GHashTable* attributes = atspi_accessible_get_attributes(accessible, nullptr)) {
    g_hash_table_unref(attributes);
  }
  (void)atspi_accessible_get_child_count(accessible, nullptr);
  (void)atspi_accessible_get_index_in_parent(accessible, nullptr);
}

void on_event(AtspiEvent* event, void*) {
  if (event->source == nullptr || std::string(event->type) != "object:state-changed:focused" ||
      event->detail1 != 1) {
    return;
  }
  const double now = std::chrono::duration<double, std::milli>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  const std::string role = taken(atspi_accessible_get_role_name(event->source, nullptr));
  const std::string name = one_line(taken(atspi_accessible_get_name(event->source, nullptr)));
  ask(event->source);
  // The context a reader speaks before the object: its ancestors.
  AtspiAccessible* parent = atspi_accessible_get_parent(event->source, nullptr);
  for (int depth = 0; parent != nullptr && depth < 30; ++depth) {
    g_free(atspi_accessible_get_name(parent, nullptr));
    g_free(atspi_accessible_get_role_name(parent, nullptr));
    ask(parent);
    AtspiAccessible* next = atspi_accessible_get_parent(parent, nullptr);
    g_object_unref(parent);
    parent = next;
  }
  if (parent != nullptr) g_object_unref(parent);
  std::printf("%.3f | %s | %s\n", now, role.c_str(), name.c_str());
  std::fflush(stdout);
}

}  // namespace

int main() {
  if (atspi_init() < 0) {
    std::fprintf(stderr, "vaskel-accessible-events: no accessibility bus\n");
    return 1;
  }
  atspi_set_timeout(5000, 20000);
  AtspiEventListener* listener = atspi_event_listener_new(on_event, nullptr, nullptr);
  for (const char* event : kEvents) {
    GError* error = nullptr;
    if (!atspi_event_listener_register(listener, event, &error)) {
      std::fprintf(stderr, "vaskel-accessible-events: cannot listen to %s: %s\n", event,
                   error != nullptr ? error->message : "no reason given");
      return 1;
    }
  }
  std::printf("ready\n");
  std::fflush(stdout);
  atspi_event_main();
  return 0;
}
