#include "common/json.hpp"

#include <charconv>
#include <cmath>
#include <vector>

namespace vaskel {

namespace {

void write_double(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char buffer[32];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
  const std::string_view text(buffer, static_cast<std::size_t>(written.ptr - buffer));
  out += text;
  if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
}

// Strings, integers, booleans and null as nlohmann writes them.
void write_scalar(std::string& out, const OrderedJson& value) {
  if (value.is_number_float()) {
    write_double(out, value.get<double>());
  } else {
    out += value.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
  }
}

void write_key(std::string& out, const std::string& key) {
  out += OrderedJson(key).dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
  out += ':';
}

struct Frame {
  const OrderedJson* container;
  OrderedJson::const_iterator next;
  bool first = true;
};

}  // namespace

std::string compact_json(const OrderedJson& value) {
  std::string out;
  std::vector<Frame> open;
  const auto enter = [&](const OrderedJson& node) {
    if (node.is_object() || node.is_array()) {
      out += node.is_object() ? '{' : '[';
      open.push_back({&node, node.cbegin()});
    } else {
      write_scalar(out, node);
    }
  };
  enter(value);
  while (!open.empty()) {
    Frame& frame = open.back();
    if (frame.next == frame.container->cend()) {
      out += frame.container->is_object() ? '}' : ']';
      open.pop_back();
      continue;
    }
    if (!frame.first) out += ',';
    frame.first = false;
    const auto member = frame.next++;
    if (frame.container->is_object()) write_key(out, member.key());
    enter(*member);  // may grow `open`; `frame` is not used after this
  }
  return out;
}

}  // namespace vaskel
