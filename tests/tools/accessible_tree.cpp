// Prints what a screen reader is told about the applications on the
// accessibility bus of this session: one accessible a line, indented two
// spaces a level, as
//   role | computed-role | states | name
// where the computed role is the web engine's own attribute (empty for
// toolkit widgets) and the states are those that a tree's reader speaks.
// It is its own process because AT-SPI asks the application synchronously,
// and a test's window must keep turning its main loop to answer.
//   vaskel-accessible-tree
#include <atspi/atspi.h>

#include <cstdio>
#include <string>

#include "atspi_text.hpp"

namespace {

using vaskel::testing::one_line;
using vaskel::testing::taken;

// Bounds for a page that went wrong: a cycle or a list without end.
constexpr int kDepthLimit = 120;
constexpr int kCountLimit = 50000;

std::string computed_role(AtspiAccessible* accessible) {
  GHashTable* attributes = atspi_accessible_get_attributes(accessible, nullptr);
  if (attributes == nullptr) return "";
  const auto* value = static_cast<const char*>(g_hash_table_lookup(attributes, "computed-role"));
  std::string role = value != nullptr ? value : "";
  g_hash_table_unref(attributes);
  return role;
}

std::string states(AtspiAccessible* accessible) {
  AtspiStateSet* set = atspi_accessible_get_state_set(accessible);
  std::string spoken;
  const struct {
    AtspiStateType state;
    const char* name;
  } kSpoken[] = {{ATSPI_STATE_EXPANDABLE, "expandable"}, {ATSPI_STATE_EXPANDED, "expanded"},
                 {ATSPI_STATE_COLLAPSED, "collapsed"},   {ATSPI_STATE_SELECTED, "selected"},
                 {ATSPI_STATE_FOCUSED, "focused"},       {ATSPI_STATE_MODAL, "modal"}};
  for (const auto& [state, name] : kSpoken) {
    if (atspi_state_set_contains(set, state)) spoken += std::string(spoken.empty() ? "" : ",") + name;
  }
  g_object_unref(set);
  return spoken;
}

int printed = 0;

void print(AtspiAccessible* accessible, int depth) {
  if (depth > kDepthLimit || printed >= kCountLimit) return;
  ++printed;
  std::printf("%s%s | %s | %s | %s\n", std::string(static_cast<std::size_t>(depth) * 2, ' ').c_str(),
              taken(atspi_accessible_get_role_name(accessible, nullptr)).c_str(),
              computed_role(accessible).c_str(), states(accessible).c_str(),
              one_line(taken(atspi_accessible_get_name(accessible, nullptr))).c_str());
  const gint count = atspi_accessible_get_child_count(accessible, nullptr);
  for (gint i = 0; i < count; ++i) {
    AtspiAccessible* child = atspi_accessible_get_child_at_index(accessible, i, nullptr);
    if (child == nullptr) continue;
    print(child, depth + 1);
    g_object_unref(child);
  }
}

}  // namespace

int main() {
  if (atspi_init() < 0) {
    std::fprintf(stderr, "vaskel-accessible-tree: no accessibility bus\n");
    return 1;
  }
  // An application that does not answer is left out after this long.
  atspi_set_timeout(5000, 20000);
  AtspiAccessible* desktop = atspi_get_desktop(0);
  if (desktop == nullptr) {
    std::fprintf(stderr, "vaskel-accessible-tree: no desktop on the accessibility bus\n");
    return 1;
  }
  print(desktop, 0);
  g_object_unref(desktop);
  return 0;
}
